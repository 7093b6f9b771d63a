// The message texts of the package. Each is a pattern for kiv::Format; a comment gives the order of its
// arguments where the text does not make it plain.

#pragma once

#include <string_view>

namespace ledra {

using TMessageText = std::string_view;

// ---- The object model ----

inline constexpr TMessageText SErrNotALogger = "Logger must be a TOPLogger, not a %s";
inline constexpr TMessageText SErrLoggerCreated = "An instance was already created";
inline constexpr TMessageText SErrCannotConvertNullToType = "Cannot convert null to type %s";
// The argument is the reason the undo failed. The text has no place for the failure that led to
// the undo, so that one has to be reported separately.
inline constexpr TMessageText SErrTaskUndoFailed = "Undoing the failed task failed too: %s";

// Field maps.
inline constexpr TMessageText SErrConflictingFieldOptions =
    "A field cannot be both foRequired and foNullable";
inline constexpr TMessageText SErrDuplicateSoftDeleteField = "A class can have only one foSoftDelete field";
inline constexpr TMessageText SErrDuplicateVersionField = "A class can have only one foVersion field";
// A version changes as its row is updated, while a key has to go on identifying the same row, so
// one column cannot do both jobs.
inline constexpr TMessageText SErrVersionFieldInKey = "The version property \"%s\" cannot be part of the key";
inline constexpr TMessageText SErrSoftDeleteFieldType =
    "The soft-delete property \"%s\" must be a date and time or a Boolean";
// uint64_t is left out because a database's 64-bit integer is signed: it ends at
// 9223372036854775807, about half of what uint64_t can hold. SErrQWordOutOfRange reports the same
// limit for a single value.
inline constexpr TMessageText SErrVersionFieldType =
    "The version property \"%s\" must be an integer other than uint64_t, or a string";
inline constexpr TMessageText SDuplicateFieldName = "The column \"%s\" is already mapped";
inline constexpr TMessageText SDuplicatePropertyName = "The property \"%s\" is already mapped";
inline constexpr TMessageText SErrUnknownProperty = "Unknown property: \"%s\"";

// The registry of persisters.
inline constexpr TMessageText SErrRegistryCreated = "The shared registry already exists";
inline constexpr TMessageText SErrNeedClass = "No class was given to register";
inline constexpr TMessageText SErrDuplicatePersister = "Class \"%s\" is already registered";
// Takes the class, then the text that stands directly before ID. "Order" as the second argument
// gives "name a property ID or OrderID".
inline constexpr TMessageText SErrNoPrimaryKey =
    "Class \"%s\" has no primary key: mark a field foInKey, or name a property ID or %sID";
// The parent comes first and the child second, in the order in which they must be registered.
inline constexpr TMessageText SErrParentNotRegistered =
    "The parent class \"%s\" must be registered before its child \"%s\"";
// Takes the short name once, however many classes share it. The unit name in front is what tells
// them apart.
inline constexpr TMessageText SErrAmbiguousParentClass =
    "More than one registered class is named \"%s\": use UnitName.ClassName";

// Relations and many-to-many links.
inline constexpr TMessageText SErrRelationRegistryCreated = "The shared relation registry already exists";
inline constexpr TMessageText SErrRelationParentNotRegistered = "The parent class \"%s\" is not registered";
inline constexpr TMessageText SErrRelationChildNotRegistered = "The child class \"%s\" is not registered";
inline constexpr TMessageText SErrDuplicateRelationship =
    "The parent \"%s\" already has a relation to the child \"%s\"";
// The foreign key comes first, then the class whose columns were searched for it.
inline constexpr TMessageText SErrRelationForeignKeyNotFound =
    "The foreign key \"%s\" is no column of class \"%s\"";
inline constexpr TMessageText SErrM2MRegistryCreated = "The shared many-to-many registry already exists";
inline constexpr TMessageText SErrM2MNilClassA = "The link has no class A";
inline constexpr TMessageText SErrM2MNilClassB = "The link has no class B";
inline constexpr TMessageText SErrM2MSelfRelation = "Class \"%s\" cannot be linked to itself";
inline constexpr TMessageText SErrM2MEmptyJunctionTable = "The link has no junction table";
inline constexpr TMessageText SErrM2MEmptyForeignKeyA = "The link has no foreign key for class A";
inline constexpr TMessageText SErrM2MEmptyForeignKeyB = "The link has no foreign key for class B";
inline constexpr TMessageText SErrM2MClassANotRegistered = "Class A of the link, \"%s\", is not registered";
inline constexpr TMessageText SErrM2MClassBNotRegistered = "Class B of the link, \"%s\", is not registered";
inline constexpr TMessageText SErrDuplicateM2M = "The classes \"%s\" and \"%s\" are already linked";

// Lists and the class factory.
inline constexpr TMessageText SErrListRegCreated = "The shared list registry already exists";
inline constexpr TMessageText SErrNeedListClass = "No list class was given to register";
inline constexpr TMessageText SErrNeedManipulator = "No manipulator was given for the list class";
inline constexpr TMessageText SErrDuplicateListClass = "The list class \"%s\" is already registered";
// The count comes first, then the index. Both are %u, so swapping them still gives a readable but
// wrong message: index 7 in a list of 3 must read "A list of 3 objects has no index 7".
inline constexpr TMessageText SErrListIndex = "A list of %u objects has no index %u";
inline constexpr TMessageText SErrFactoryCreated =
    "TOPClassFactory.SetInstanceClass: instance already created";
inline constexpr TMessageText SErrFactoryGaveNothing = "The factory for class \"%s\" returned no object";

// Persisters.
inline constexpr TMessageText SErrUnsupportedPropertyType = "Unsupported property type: %s";
// Class and member, joined by the dot, then the type inside the nullable.
inline constexpr TMessageText SErrUnsupportedNullableType =
    "%s.%s cannot be mapped: a nullable cannot hold a %s";
// For a text that names no value of the enumeration. SErrUnnamedEnumValue is the opposite case, a
// number without a name, and there the property comes first.
inline constexpr TMessageText SErrUnknownEnumValue = "Unknown enumeration value \"%s\" for property %s";
inline constexpr TMessageText SErrUnnamedEnumValue = "The property %s holds %d, which is no value of %s";
inline constexpr TMessageText SErrInvalidSetElement = "Invalid set element \"%s\" for field %s";
// Takes the field, the class and the size. The size is in bytes but the limit in elements: at one
// bit for each element, 32 elements fill 4 bytes, so a set of 5 bytes is already too large for the
// number. The compiler joins the two literals, and the space at the end of the first keeps the
// words apart.
inline constexpr TMessageText SErrLargeSetNeedsAsString =
    "Set field \"%s\" of class \"%s\" is %d bytes: a set of more than 32 elements cannot be stored as a "
    "number, store it as text (foAsString)";
inline constexpr TMessageText SErrCollectionNeedsFactory =
    "%s.%s holds no collection, and no factory is registered to create a %s";
inline constexpr TMessageText SErrClassDoesNotSupportIOPFieldProvider =
    "Class \"%s\" does not implement IOPFieldProvider";
// The first argument is the word for the kind of member, such as "property" or "field", and stands
// outside the quotes. The member's name and its class follow. The two OPDefault messages below
// begin with the same three.
inline constexpr TMessageText SErrSkipWithFieldName =
    "Conflicting attributes: OPSkip and OPFieldName on %s \"%s\" of class \"%s\"";
inline constexpr TMessageText SErrNullableFieldHidden =
    "The nullable field \"%s\" of class \"%s\" is not visible, so it would not be mapped. Give the class "
    "OPVisibility with its visibility, or the field OPSkip.";
// Takes the field, the class and the attribute that would have no effect.
inline constexpr TMessageText SErrNullableFieldAttribute =
    "The nullable field \"%s\" of class \"%s\" has %s, which only OPPersistKind(pkFields) or pkBoth honours";
// The first argument is the column name that both members lead to, not the name of either member.
// The class comes second.
inline constexpr TMessageText SErrDuplicateMapping =
    "Duplicate mapping: both property and field map to \"%s\" in class \"%s\". Use OPSkip on one.";
inline constexpr TMessageText SErrDefaultKind =
    "OPDefault on %s \"%s\" of class \"%s\": unsupported type kind %s";
// Takes five arguments: the kind of member, its name, the class, the default as it was written,
// and the reason the conversion failed.
inline constexpr TMessageText SErrDefaultText =
    "OPDefault on %s \"%s\" of class \"%s\": cannot convert \"%s\" - %s";
inline constexpr TMessageText SErrPrimaryKeyFieldNotFound =
    "OPPrimaryKey references field \"%s\" not found in field map for class \"%s\"";
// Takes the index, the field and the class. SErrPrimaryKeyFieldNotFound has no name to start with,
// so its field comes first.
inline constexpr TMessageText SErrIndexFieldNotFound =
    "OPIndex \"%s\" references field \"%s\" not found in field map for class \"%s\"";

// Values, and their JSON.
inline constexpr TMessageText SErrQWordOutOfRange = "%u is too large for a database's 64-bit integer";
// Takes the property, the class, the actual length and the column's length. Both lengths are in
// characters, while SErrIdentifierTooLong counts bytes. In UTF-8 "José" is 4 characters but 5
// bytes, so the two counts must not be mixed.
inline constexpr TMessageText SErrTextTooLong =
    "The text of \"%s\" of class \"%s\" is %d characters long, but its column holds %d";
// The value is the third argument and is passed as text, so one message serves numbers, dates and
// other types.
inline constexpr TMessageText SErrValueDoesNotFit =
    "\"%s\" of class \"%s\" is %s, which its column %s cannot hold";
inline constexpr TMessageText SErrUnsupportedVariantParam = "A Variant of type %d cannot be an SQL parameter";
// The counterpart of SErrUnsupportedVariantParam for a TVarRec. In TOPCriteria a comparison takes
// a TVariant, while the lists, BETWEEN and raw SQL take TVarRec elements through TOPValueList.
inline constexpr TMessageText SErrUnsupportedVarRecParam =
    "An argument of kind %d cannot be an SQL parameter";
inline constexpr TMessageText SErrSerializeNilObject = "There is no object to write";
inline constexpr TMessageText SErrDeserializeNilObject = "There is no object to fill";
inline constexpr TMessageText SErrDeserializeInvalidJSON = "Invalid JSON: %s";
// The expected type comes first, then the one that was found.
inline constexpr TMessageText SErrDeserializeTypeMismatch = "Expected a %s but found a %s";
// JSON's number syntax has no form for NaN or infinity, so there is nothing valid to write for
// them.
inline constexpr TMessageText SErrVariantNotFinite = "NaN and infinite values cannot be written as JSON";
// The date is given as its day number, since a date out of range may have no calendar form to
// print. Day 0 is 1899-12-30, 0001-01-01 is day -693593 and 9999-12-31 is day 2958465, so 2958466
// is the first whole day past the end.
inline constexpr TMessageText SErrVariantDateOutOfRange =
    "The date %s (in days since 1899-12-30) is outside the years 1 to 9999";
inline constexpr TMessageText SErrVariantType = "Unsupported variant type: %d";
inline constexpr TMessageText SErrVariantTooDeep =
    "Arrays nested more than %u deep cannot be written as JSON";
inline constexpr TMessageText SErrVariantJSONType = "Unsupported JSON type for variant conversion";
inline constexpr TMessageText SErrVariantTagWithoutValue = "Tagged value without value: %s";
inline constexpr TMessageText SErrVariantUnknownTag = "Unknown tagged value type: %s";
inline constexpr TMessageText SErrVariantDate = "Invalid date/time value: \"%s\"";

// Mementos.
inline constexpr TMessageText SErrMementoNilSubject = "The memento was given no object";
inline constexpr TMessageText SErrMementoNoClass = "The memento class %s does not say which class it is for";
// The class that the memento was made for comes first, then the class of the object it was given.
inline constexpr TMessageText SErrMementoClassMismatch = "The memento is for a %s, not a %s";

// Mapping files.
inline constexpr TMessageText SErrMappingInvalidJSON = "Invalid JSON in mapping: %s";
inline constexpr TMessageText SErrMappingNotObject = "A mapping must be a JSON object";
inline constexpr TMessageText SErrMappingVersion = "Unsupported mapping version: %d";
// Takes the key, the place in the mapping and the JSON type that is needed. The place stands
// outside the quotes, so it can be a phrase rather than a bare name. The messages for unknown and
// missing keys, options and fields end with a place in the same way.
inline constexpr TMessageText SErrMappingKeyType = "The value of \"%s\" in %s must be a JSON %s";
inline constexpr TMessageText SErrMappingUnknownKey = "Unknown key \"%s\" in %s";
inline constexpr TMessageText SErrMappingMissingKey = "Missing key \"%s\" in %s";
inline constexpr TMessageText SErrMappingClassNotFound =
    "Class \"%s\" of the mapping is not registered with RegisterClass";
// Unlike SErrMappingClassNotFound, where nothing matches, this one means too many matches, and a
// unit name in the mapping settles it.
inline constexpr TMessageText SErrMappingAmbiguousClass =
    "Class name \"%s\" of the mapping matches more than one registered class: use UnitName.ClassName";
inline constexpr TMessageText SErrMappingUnknownProperty = "Class \"%s\" has no mapped property \"%s\"";
inline constexpr TMessageText SErrMappingUnknownOption = "Unknown field option \"%s\" in %s";
inline constexpr TMessageText SErrMappingUnknownField = "Unknown field \"%s\" in %s";
inline constexpr TMessageText SErrMappingParentNotFound =
    "Parent class \"%s\" of a relation of class \"%s\" is not registered";
inline constexpr TMessageText SErrMappingNoM2MRegistry =
    "The mapping has many-to-many links, but no many-to-many registry is set";
inline constexpr TMessageText SErrMappingM2MClass = "Class \"%s\" of a many-to-many link is not registered";

// ---- SQL, schemas and migrations ----

// Names and statements.
inline constexpr TMessageText SErrUnsafeIdentifier = "\"%s\" is not safe as an SQL identifier";
inline constexpr TMessageText SErrSQLBuilderCreated = "The shared builder already exists";
inline constexpr TMessageText SErrEmptyTableName = "The table name is empty";
inline constexpr TMessageText SErrNoUpdatableFields = "Table \"%s\" has no column with foInUpdate";
// The key columns make up the condition that picks the row. SQL applies an UPDATE without a WHERE
// to the whole table, so a missing key has to stop the statement. The same holds for the DELETE
// below.
inline constexpr TMessageText SErrUpdateNoKeyFields = "An UPDATE needs a column with foInKey";
inline constexpr TMessageText SErrDeleteNoKeyFields = "A DELETE needs a column with foInKey";
// Identity columns came with Firebird 3. Before it, a generated key needs a sequence and usually a
// trigger.
inline constexpr TMessageText SErrAutoIncNeedsFirebird3 = "The auto-increment column %s needs Firebird 3";

// The executor.
inline constexpr TMessageText SErrExecutorCreated = "The shared executor already exists";
inline constexpr TMessageText SErrExecutorNilConnection = "There is no connection";
inline constexpr TMessageText SErrExecutorNilFieldMap = "The field map is empty";
inline constexpr TMessageText SErrExecutorNilManipulator = "There is no manipulator for the list";
inline constexpr TMessageText SErrExecutorNilClass = "There is no class for the items of the list";
inline constexpr TMessageText SErrExecutorEmptySQL = "The SQL text is empty";
// Takes the parameter, then the class whose fields were searched. SWarnExecutorNullParam is the
// milder form: there the statement goes on with NULL.
inline constexpr TMessageText SErrExecutorUnboundParam =
    "SQL parameter \"%s\" is not filled by any mapped field of %s";
inline constexpr TMessageText SErrExecutorMissingColumn = "The result has no column \"%s\" for property %s";
inline constexpr TMessageText SErrExecutorQueryFailed = "The query failed: %s";
inline constexpr TMessageText SErrExecutorExecFailed = "The statement failed: %s";
inline constexpr TMessageText SErrExecutorUUIDGenFailed = "Cannot generate a UUID for field \"%s\" of %s";
inline constexpr TMessageText SErrExecutorSequenceNotSupported = "The dialect %s has no sequences";
inline constexpr TMessageText SErrExecutorSequenceRetrieval = "Cannot draw from sequence \"%s\" for %s: %s";
// The number is one that the sequence gave. For an int32_t property 2147483648 is the first that
// is too large.
inline constexpr TMessageText SErrSequenceOutOfRange = "%d lies outside the range of the property";
inline constexpr TMessageText SErrExecutorCustomGenFailed = "The generator for field \"%s\" of %s failed: %s";
inline constexpr TMessageText SErrExecutorAutoIncRetrieval =
    "The generated key of %s was not returned, or does not fit";
// Here the dialect offers no way to read the key, whereas SErrExecutorAutoIncRetrieval is for a
// key that was asked for and did not arrive or did not fit.
inline constexpr TMessageText SErrExecutorAutoIncUnsupported =
    "The generated key of %s cannot be read in the dialect %s";
inline constexpr TMessageText SWarnExecutorNullParam =
    "SQL parameter \"%s\" is not filled by any field - NULL is used";
inline constexpr TMessageText SWarnBatchResetFailed =
    "Resetting the session after a failed insert batch failed: %s";

// Connection definitions.
inline constexpr TMessageText SErrCannotReplaceFile = "Cannot replace the file \"%s\"";
inline constexpr TMessageText SErrConnectionNotForIni = "Connection \"%s\" cannot be saved as INI: %s";
// The port is a %s because the text at fault may be no number at all. 65535 is the highest TCP
// port, the largest value of 16 bits.
inline constexpr TMessageText SErrConnectionPort =
    "The port \"%s\" of connection \"%s\" is no number up to 65535";

// Transactions.
inline constexpr TMessageText SErrNoActiveTransaction = "No transaction is active";
// The connection comes first, then the transaction that already runs on it.
inline constexpr TMessageText SErrConnectionTransactionActive =
    "Connection \"%s\" already runs the transaction \"%s\": end it first, or use atpJoin";
inline constexpr TMessageText SErrTransactionDoomedRollback =
    "Nothing was committed, because an inner transaction was rolled back";
// Says the same as SErrTransactionDoomedRollback and adds why the rollback failed. Keep the shared
// sentence alike in both, since it tells the caller that no change was kept.
inline constexpr TMessageText SErrTransactionDoomedRollbackFailed =
    "Nothing was committed, because an inner transaction was rolled back. Rolling back the rest failed: %s";
inline constexpr TMessageText SErrRollbackFailed = "Rollback failed: %s";
// The number that committed comes before the total: "Only 1 of 3 connections have committed". A
// commit is final, so the first connection keeps its changes while the others may not have theirs.
inline constexpr TMessageText SErrPartialCommit = "Only %d of %d connections have committed: %s";
inline constexpr TMessageText SErrPartialCommitHandler = "The OnPartialCommit handler failed: %s";
// A warning, because the data is already committed when this happens. Treating it as a failed
// commit and repeating the work would apply the changes twice.
inline constexpr TMessageText SWarnCommitReleaseFailed =
    "Commit succeeded, but restoring the connection transaction failed: %s";
inline constexpr TMessageText SWarnConnectionReset =
    "Connection %s closed and reopened after a failed rollback";
inline constexpr TMessageText SErrConnectionResetFailed =
    "Resetting the connection after a failed rollback failed: %s";

// DDL.
inline constexpr TMessageText SErrIdentifierTooLong =
    "The name \"%s\" is longer than the %d bytes that %s allows";
inline constexpr TMessageText SErrUnsupportedConstraintType = "Unsupported constraint type: %d";
inline constexpr TMessageText SErrUnsupportedIntegerBound =
    "The integer column %s.%s has the negative size %d";
inline constexpr TMessageText SErrUnsupportedFloatBound =
    "The floating-point column %s.%s has the negative size %d";
// Here a length of 0 is refused as well as a negative one, while the integer and floating-point
// messages above speak of negative sizes alone.
inline constexpr TMessageText SErrUnableToGetStringLength = "The text column %s.%s has no positive length";
inline constexpr TMessageText SErrNoFieldsForClassRefPersister =
    "Property %s refers to the unregistered class %s, so it has no column in table \"%s\"";
// Takes the property, the class it refers to, the table, and then the property of that other class
// which was followed to find a value. SErrNoFieldsForClassRefPersister stops one step earlier,
// where the class itself is not registered.
inline constexpr TMessageText SErrNoFieldsForClassRefField =
    "Property %s refers to class %s, but has no column in table \"%s\": its property %s leads to no mapped "
    "value";
inline constexpr TMessageText SErrDDLEmptyFieldMap = "A table needs at least one column";
inline constexpr TMessageText SErrIfNotExistsNotSupported =
    "The dialect %s has no CREATE TABLE IF NOT EXISTS";
inline constexpr TMessageText SErrAutoIncCompositeKey =
    "Table \"%s\" cannot have an auto-increment column in a composite key";
inline constexpr TMessageText SErrFKChildNotRegistered =
    "The child class \"%s\" of a foreign key is not registered";
inline constexpr TMessageText SErrFKParentNotRegistered =
    "The parent class \"%s\" of a foreign key is not registered";
// A foreign key refers to the parent's key column, so without one there is nothing to write after
// REFERENCES.
inline constexpr TMessageText SErrFKParentNoPrimaryKey =
    "The parent class \"%s\" of a foreign key has no key column";
inline constexpr TMessageText SErrJunctionClassANotRegistered =
    "Class A of a junction table, \"%s\", is not registered";
inline constexpr TMessageText SErrJunctionClassBNotRegistered =
    "Class B of a junction table, \"%s\", is not registered";
inline constexpr TMessageText SErrJunctionClassANoPrimaryKey =
    "Class A of a junction table, \"%s\", has no key column";
inline constexpr TMessageText SErrJunctionClassBNoPrimaryKey =
    "Class B of a junction table, \"%s\", has no key column";
// A table has to exist before a foreign key in another CREATE TABLE can refer to it. If A refers
// to B and B refers to A, no order of the two satisfies both.
inline constexpr TMessageText SErrCircularDependency = "The relations between the classes form a cycle";
// Takes the position, the total, what identifies the statement, and the reason: "Statement 2 of 5
// (...) failed". Positions count from 1, or the last one would never read "5 of 5".
inline constexpr TMessageText SErrDDLStatementFailed = "Statement %d of %d (%s) failed: %s";
inline constexpr TMessageText SErrAlterColumnNotSupported =
    "The dialect %s cannot change the column in this way";
inline constexpr TMessageText SErrAlterForeignKeyNotSupported =
    "The dialect %s cannot add or drop a foreign key of an existing table";
// In some dialects an index name is unique only within its table. MySQL, for one, wants DROP INDEX
// with ON and the table.
inline constexpr TMessageText SErrDropIndexNeedsTable =
    "Dropping index \"%s\" needs its table in the dialect %s";

// Migrations.
inline constexpr TMessageText SErrMigrationPersisterNotFound = "No class is mapped to table \"%s\"";
inline constexpr TMessageText SErrMigrationFieldNotFound =
    "No member is mapped to column \"%s\" of table \"%s\"";
inline constexpr TMessageText SErrMigrationIndexNotFound = "No index \"%s\" is declared for table \"%s\"";
inline constexpr TMessageText SErrMigrationRelationNotFound =
    "No relation has the foreign key \"%s\" of table \"%s\"";
inline constexpr TMessageText SErrMigrationM2MNotFound = "No many-to-many link has the junction table \"%s\"";
inline constexpr TMessageText SErrMigrationCallerTransaction =
    "The transaction of connection \"%s\" is active: end it before migrating, or use mtpCommitCaller";
// Takes the shared start, then both targets. Steps from 1 to 2 and from 1 to 3 give "The steps
// from version 1 lead both to 2 and to 3", and nothing says which to follow.
inline constexpr TMessageText SErrMigrationAmbiguousStep =
    "The steps from version %d lead both to %d and to %d";
// Covers a step that stays where it is, such as 3 to 3, as well as one from 3 to 2. Neither brings
// the target closer.
inline constexpr TMessageText SErrMigrationStepBackwards =
    "The step from version %d to %d does not lead forwards";
// The target comes last. With steps from 2 to 5 and a target of 4, running the step would go too
// far and leaving it out would stop at 2.
inline constexpr TMessageText SErrMigrationStepOvershoot =
    "The step from version %d to %d passes the target version %d";
// Takes the version reached, then the start of the next step. Steps from 1 to 2 and from 3 to 4
// leave the gap between 2 and 3.
inline constexpr TMessageText SErrMigrationStepGap =
    "No step leads from version %d to the one that starts at %d";

// ---- The manager and its criteria ----

// Settings and connections.
inline constexpr TMessageText SErrManagerCreated = "The shared manager already exists";
inline constexpr TMessageText SErrNoDefaultConnection = "No connection is marked as the default";
// A definition is marked as the default here but has no connection in it, while
// SErrNoDefaultConnection means that none is marked.
inline constexpr TMessageText SErrDefaultConnectionNil =
    "The default connection definition has no connection";
inline constexpr TMessageText SErrNoStateSupport = "Class \"%s\" does not implement IOPPersistenceState";
inline constexpr TMessageText SErrNoPersisterForClass = "Class \"%s\" is not registered";
inline constexpr TMessageText SErrNoPersisterClassForClass =
    "The persister definition of class \"%s\" has no persister class";

// Loading.
inline constexpr TMessageText SErrLoadNilClass = "No class was given to load";
inline constexpr TMessageText SErrLoadNoManipulator = "The list class \"%s\" has no manipulator";
inline constexpr TMessageText SErrLoadNoKeyFields = "Class \"%s\" has no key column";
inline constexpr TMessageText SErrLoadNotFound = "No row was found for the object of class \"%s\"";
// The argument is the piece of text that is not allowed. TOPCriteria is the way out because it
// turns values into parameters and never writes them into the SQL.
inline constexpr TMessageText SErrUnsafeCriteria = "The where text must not hold \"%s\": use a TOPCriteria";
inline constexpr TMessageText SErrLoadSQLEmptySQL = "The SQL text is empty";
// An odd number leaves the last name without a value: of three arguments, the third has no
// partner.
inline constexpr TMessageText SErrLoadSQLOddParamCount = "Arguments must come in pairs of a name and a value";
inline constexpr TMessageText SErrLoadSQLParamNameNotString = "The name of a parameter must be text";
inline constexpr TMessageText SErrLazyManagerFreed =
    "Cannot lazy load for an object of class \"%s\": the manager that loaded it was freed";

// Saving and deleting.
inline constexpr TMessageText SErrUnsupportedPersistenceState =
    "An object in state %d cannot be saved: it must be opsNew or opsUpdate";
// One text covers both causes, so the caller has to load the row again to learn whether it still
// exists.
inline constexpr TMessageText SErrConcurrencyConflict =
    "The row of the \"%s\" was changed or deleted by someone else";
inline constexpr TMessageText SErrAuditUserNotSet = "The property \"%s\" has %s, but no audit user is set";
inline constexpr TMessageText SErrAuditUserConversion = "The audit user does not fit the property \"%s\": %s";
inline constexpr TMessageText SErrAuditUserNoPrimaryKey =
    "An object of class \"%s\" has no integer or text key, so it cannot be the audit user";
inline constexpr TMessageText SErrDeleteNotFound = "There is no row to delete for the object of class \"%s\"";
inline constexpr TMessageText SErrCascadeCompositeKey =
    "A delete cannot cascade from class \"%s\", whose key has several columns";
// Following the relations down would never end: if A has children B and B has children A, the
// cascade comes back to A.
inline constexpr TMessageText SErrCascadeCycleDetected = "The relations below class \"%s\" lead back to it";
// The grandchildren are found by the key of the child, so a child without one cannot pass the
// delete on. A child without children of its own does not need it for this.
inline constexpr TMessageText SErrCascadeChildNoPK =
    "The child class \"%s\" has children of its own, but no key column";
// The child class comes first and the parent second, the reverse of
// SErrLoadChildrenRelationNotFound. The reason is last.
inline constexpr TMessageText SErrCascadeDeleteFailed =
    "Cannot delete the children of class \"%s\" of a \"%s\": %s";

// Children and associations.
inline constexpr TMessageText SErrLoadChildrenNoRelations = "Class \"%s\" has no child relation";
inline constexpr TMessageText SErrLoadChildrenAmbiguous =
    "Class \"%s\" has several child relations: name the child class";
// The class comes first here, but in SErrLoadChildrenPropertyNotFound just below it is the
// property. All four arguments are text, so a mix-up shows only in the wording.
inline constexpr TMessageText SErrLoadChildrenNoMatchingProperty =
    "No child relation of class \"%s\" has the list property \"%s\"";
inline constexpr TMessageText SErrLoadChildrenPropertyNotFound =
    "The property \"%s\" of class \"%s\" does not exist or holds no list";
inline constexpr TMessageText SErrLoadChildrenRelationNotFound =
    "Class \"%s\" has no relation to the child class \"%s\"";
inline constexpr TMessageText SErrM2MListIsAssociation =
    "List property \"%s\" of class \"%s\" holds many-to-many associations, not children";
inline constexpr TMessageText SErrM2MRelationNotFound = "The classes \"%s\" and \"%s\" are not linked";
inline constexpr TMessageText SErrM2MPropertyNotFound =
    "\"%s\" is no many-to-many list property of class \"%s\"";
inline constexpr TMessageText SErrM2MAmbiguousProperty =
    "The list property \"%s\" of class \"%s\" belongs to several links";
// Each class is followed by its own key, and the junction table comes last. Keys are %s, so
// integer and text keys both fit. SErrM2MAddFailed takes the same five and then the reason.
inline constexpr TMessageText SErrM2MDuplicateAssociation =
    "%s (PK=%s) and %s (PK=%s) are already associated in junction table \"%s\"";
inline constexpr TMessageText SErrM2MAddFailed =
    "Cannot add the association between %s (PK=%s) and %s (PK=%s) in junction table \"%s\": %s";

// Criteria.
inline constexpr TMessageText SErrCriteriaLikeNeedsText = "A LIKE condition on \"%s\" needs text";
// The argument is how many values were given. The text speaks of the count alone, not of the
// order: SQL reads BETWEEN 9 AND 1 as a range that holds nothing, so the lower bound has to come
// first.
inline constexpr TMessageText SErrCriteriaBetweenCount = "BETWEEN needs 2 values, not %d";
// Takes the SQL, the number of placeholders and the number of values. A "?" inside quotes is not a
// placeholder: A = ? AND B = '?' has 1 and needs one value.
inline constexpr TMessageText SErrCriteriaRawParamCount =
    "The condition \"%s\" has %d placeholders, but %d values were given";
inline constexpr TMessageText SErrCriteriaSelf = "A criteria cannot be added to itself";
inline constexpr TMessageText SErrCriteriaAlreadyOwned = "Sub-criteria was already added to this criteria";
// A criteria has at most one owner, so a sub-criteria that was handed over once can be joined
// elsewhere only as a copy. After this error, as after the ones for itself and for a cycle, the
// caller still holds the pointer.
inline constexpr TMessageText SErrCriteriaOwnedElsewhere =
    "Sub-criteria is already owned by another criteria: use AddAndCopy or AddOrCopy";
// Owners hold their sub-criteria by unique_ptr. Two that owned each other would never be freed,
// since each would wait for the other to go.
inline constexpr TMessageText SErrCriteriaOwnerCycle =
    "Sub-criteria owns this criteria: adding it would create an ownership cycle";
// Takes a word and a number for the sub-criteria, then the same for the criteria it joins: "The
// sub-criteria's limit 10 conflicts with the limit 20". It applies only where both are set and
// differ. Equal values agree, and None on one side conflicts with nothing.
inline constexpr TMessageText SErrCriteriaConflictingPaging =
    "The sub-criteria's %s %d conflicts with the %s %d";
// The argument is text given to OrderBy. "Age desc" fits the form, while "Age desc first" has a
// word too many.
inline constexpr TMessageText SErrCriteriaInvalidOrderBy =
    "\"%s\" is not a name with an optional ASC or DESC";
// Takes the word, the number and the same word again: "Invalid limit -2: use -1 for no limit". The
// -1 is TOPCriteria::None written out, so the two must stay equal. 0 is valid, and as a limit it
// gives no rows.
inline constexpr TMessageText SErrCriteriaInvalidPaging = "Invalid %s %d: use -1 for no %s";
// For text made with a field map, where the name has to be found. Names are looked up when the SQL
// is made, so a misspelt one passes Where or OrderBy and is reported by ToWhereSQL or
// ToOrderBySQL.
inline constexpr TMessageText SErrCriteriaUnknownField = "\"%s\" is no mapped property or column";
// For text made without a field map, where only the form of the name can be checked.
// "Orders.Total" is plain, but "Orders..Total" and "Total sum" are not, because single dots are
// all that may stand between the words.
inline constexpr TMessageText SErrCriteriaInvalidField = "\"%s\" is not a plain identifier";
inline constexpr TMessageText SErrLinqEmptyExpression = "The query expression is empty";

}  // namespace ledra
