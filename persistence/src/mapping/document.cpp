/*
 * Holds a parsed mapping document and applies it to registries, either as a whole or for one class
 * as it is registered. The constructor parses the text and indexes by plain class name which
 * entries and links mention a class. CheckRoot must pass before anything is applied. Classes come
 * first, since TLinker looks up both ends of a relation or link among the registered ones and
 * takes foreign key columns from their field maps.
 */
#include "mapping/document.h"

#include <kiv/core/scopeexit.h>
#include <ledra/relations.h>

#include "mapping/classentry.h"

namespace ledra {
namespace {

// Runs while the members are still being initialised, before FRoot exists, so it raises through
// `raiser` itself. A parser error becomes ELedraMapping with the parser's text in it.
TJsonObject ParseRoot(std::string_view raiser, std::string_view text) {
  std::optional<TJsonValue> root;
  try {
    root = ParseJson(text);
  } catch (const EJsonError& error) {
    LedraRaiseError<ELedraMapping>(raiser, "LoadFromStream", SErrMappingInvalidJSON, error.what());
  }
  if (!root || !root->is_object())
    LedraRaiseError<ELedraMapping>(raiser, "LoadFromStream", SErrMappingNotObject);
  return std::move(root->get_object());
}

std::string PlainName(std::string_view classKey) {
  // Without a dot, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  // "Sales.TOrder" gives "TOrder".
  return std::string(classKey.substr(classKey.rfind('.') + 1));
}

// The class that a relation or link names under `key`. Faults are reported later, where it is applied.
std::string NamedClass(const TJsonValue& value, std::string_view key) {
  return value.is_object() ? PlainName(FindString(value.get_object(), key).value_or("")) : "";
}

}  // namespace

// One pass over relations and links.
class TMappingDocument::TLinker {
 public:
  // TLinker is initialised as an aggregate, so the order of these members is the order of the
  // values in the braces.
  const TMappingDocument& Document;
  TOPRegistry& Registry;
  TOPManyToManyRegistry* Links;
  bool Strict = false;
  TClass Filter = nullptr;  // If set, only what concerns this class is applied.
  // Holds only what this pass registered, not what it found and updated, so that ApplyRelationsOf
  // can take it back.
  std::vector<const TCollectionItem*> Created;

  void Apply(const TMentions& mentions) {
    for (const size_t position : mentions.Classes) ApplyRelationsAt(position);
    // A missing link registry matters only if there are links to apply. The relations are in place
    // by then.
    if (!mentions.Links.empty() && Links == nullptr) Document.FRoot.Raise(SErrMappingNoM2MRegistry);
    for (const size_t position : mentions.Links) ApplyLink((*Document.FLinks)[position]);
  }

 private:
  bool Concerns(const TPersisterDef& one, const TPersisterDef& other) const {
    return Filter == nullptr || Filter == one.PersistedClass || Filter == other.PersistedClass;
  }

  void ApplyRelationsAt(size_t position) {
    const TPersisterDef* child = Document.FindRegisteredClass(Registry, Document.ClassKey(position));
    // Skipped even in a strict pass, which insists only on parents and on both classes of a link.
    if (child == nullptr) return;
    const std::string& childName = child->PersistedClass->Name();
    const TMappingNode entry = Document.ClassEntry(position, childName);
    const TJsonArray* relations = entry.Array("relations");
    if (relations == nullptr) return;

    for (const TJsonValue& value : *relations) {
      const TMappingNode node =
          entry.Element("relations", value, Format("a relation of class \"%s\"", childName),
                        {"parent", "foreignKey", "constraint", "dbCascade", "listProperty"});
      const std::string parentName = node.RequiredString("parent");
      const TPersisterDef* parent = Document.FindRegisteredClass(Registry, parentName);
      if (parent == nullptr && Strict) node.Raise(SErrMappingParentNotFound, parentName, childName);
      // An entry found through one of its parents may list others too. When TCustomer is
      // registered, the entry of TOrder is visited, but its relation to TProduct is left out.
      if (parent != nullptr && Concerns(*parent, *child)) SetRelation(node, parent->PersistedClass, *child);
    }
  }

  void SetRelation(const TMappingNode& node, TClass parent, const TPersisterDef& child) {
    TOPRelationRegistry& relations = Registry.RelationRegistry();
    TOPRelationDef* known = relations.FindRelation(parent, child.PersistedClass);
    // Starts from the known relation, so that optional keys missing from the document keep their
    // present values. All reading is done on this copy, and a faulty value leaves the registry
    // unchanged.
    TOPRelationDef wanted = known != nullptr ? *known : TOPRelationDef();
    wanted.ParentClass = parent;
    wanted.ChildClass = child.PersistedClass;
    wanted.ForeignKey = MappedColumn(node, child, node.RequiredString("foreignKey"));
    node.Read("dbCascade", wanted.DBCascade);
    node.Read("listProperty", wanted.ListProperty);
    node.Read("constraint", wanted.ConstraintName);

    if (known == nullptr) {
      known = &relations.RegisterRelationship(parent, wanted.ChildClass, wanted.ForeignKey);
      // Noted before Assign, so that a failure there can still be undone.
      Created.push_back(known);
    }
    known->Assign(wanted);
  }

  void ApplyLink(const TJsonValue& value) {
    TMappingNode node =
        Document.FRoot.Element("manyToMany", value, "a many-to-many link",
                               {"classA", "classB", "junctionTable", "foreignKeyA", "foreignKeyB",
                                "dbCascade", "listPropertyA", "listPropertyB"});
    const std::string nameA = node.RequiredString("classA");
    const std::string nameB = node.RequiredString("classB");
    const TPersisterDef* a = Document.FindRegisteredClass(Registry, nameA);
    const TPersisterDef* b = Document.FindRegisteredClass(Registry, nameB);
    if (a == nullptr || b == nullptr) {
      // Outside a strict pass the link waits until both classes are registered. If both are
      // missing, the error names the first.
      if (Strict) node.Raise(SErrMappingM2MClass, a == nullptr ? nameA : nameB);
    } else if (Concerns(*a, *b)) {
      node.Context = Format("the many-to-many link of \"%s\" and \"%s\"", nameA, nameB);
      SetLink(node, a->PersistedClass, b->PersistedClass);
    }
  }

  void SetLink(const TMappingNode& node, TClass classA, TClass classB) {
    TOPManyToManyDef* known = Links->FindDef(classA, classB);
    TOPManyToManyDef wanted = known != nullptr ? *known : TOPManyToManyDef();
    // The known link may have its sides the other way round. Its list properties then change
    // places, so that each stays with its class: if A was TStudent with "Courses" and the document
    // puts TCourse first, "Courses" moves to B. This must come before ClassA is overwritten. The
    // foreign keys need no swap, since both are required and read anew.
    if (wanted.ClassA != classA) std::swap(wanted.ListPropertyA, wanted.ListPropertyB);
    wanted.ClassA = classA;
    wanted.ClassB = classB;
    wanted.JunctionTable = node.RequiredString("junctionTable");
    wanted.ForeignKeyA = node.RequiredString("foreignKeyA");
    wanted.ForeignKeyB = node.RequiredString("foreignKeyB");
    node.Read("dbCascade", wanted.DBCascade);
    node.Read("listPropertyA", wanted.ListPropertyA);
    node.Read("listPropertyB", wanted.ListPropertyB);

    if (known == nullptr) {
      known = &Links->RegisterManyToMany(classA, classB, wanted.JunctionTable, wanted.ForeignKeyA,
                                         wanted.ForeignKeyB);
      Created.push_back(known);
    }
    known->Assign(wanted);
  }
};

// FRoot refers to FRaiser and FObject, and the two pointers lead into FObject, so these members
// must be declared in this order.
TMappingDocument::TMappingDocument(std::string raiser, std::string_view text)
    : FRaiser(std::move(raiser)),
      FObject(ParseRoot(FRaiser, text)),
      FRoot(FRaiser, FObject, "the mapping"),
      FClasses(FindObject(FObject, "classes")),
      FLinks(FindArray(FObject, "manyToMany")) {
  IndexNames();
}

// Files each entry under its own class and under the parents of its relations, and each link under
// both sides. If entry 0 is "Sales.TOrder" with parent "TCustomer", both TOrder and TCustomer map
// to position 0. Either one can then complete the relation when it is registered last. The sets
// keep a repeated mention from counting twice.
void TMappingDocument::IndexNames() {
  for (size_t i = 0; FClasses != nullptr && i < FClasses->size(); ++i) {
    FAll.Classes.insert(i);
    FMentions[PlainName(ClassKey(i))].Classes.insert(i);
    const TJsonObject* entry = FClasses->begin()[i].value().if_object();
    if (const TJsonArray* relations = entry != nullptr ? FindArray(*entry, "relations") : nullptr) {
      for (const TJsonValue& relation : *relations)
        FMentions[NamedClass(relation, "parent")].Classes.insert(i);
    }
  }
  for (size_t i = 0; FLinks != nullptr && i < FLinks->size(); ++i) {
    FAll.Links.insert(i);
    for (const char* side : {"classA", "classB"}) FMentions[NamedClass((*FLinks)[i], side)].Links.insert(i);
  }
}

auto TMappingDocument::MentionsOf(TClass type) const -> const TMentions& {
  static const TMentions none;
  const TMentions* mentions = FindValue(FMentions, type->Name());
  return mentions != nullptr ? *mentions : none;
}

void TMappingDocument::CheckRoot() const {
  FRoot.CheckKeys({"version", "classes", "manyToMany"});
  // A document without a version is accepted.
  if (int version = 0; FRoot.Read("version", version) && version != 1) {
    LedraRaiseError<ELedraMapping>(FRaiser, "LoadFromStream", SErrMappingVersion, version);
  }
  // Called only for the type checks. ClassEntry later dereferences the "classes" object without a
  // test.
  FRoot.Object("classes");
  FRoot.Array("manyToMany");
}

void TMappingDocument::ApplyClasses(TOPRegistry& registry, TOPPersisterClass persisterClass) const {
  for (const size_t position : FAll.Classes) {
    const std::string_view key = ClassKey(position);
    TPersisterDef* def = FindRegisteredClass(registry, key);
    const TMappingNode entry = ClassEntry(position, def != nullptr ? def->PersistedClass->Name() : key);
    if (def != nullptr) {
      ApplyClassEntry(entry, *def, &registry.RelationRegistry());
      // The entry may have changed columns or key options, so the key is worked out again.
      if (!def->FieldMap()->IsEmpty()) def->ResolvePrimaryKey();
    } else if (persisterClass != nullptr) {
      const TClass type = FindClass(key);
      if (type == nullptr) entry.Raise(SErrMappingClassNotFound, key);
      // The registration comes back to ApplyEntryOf.
      registry.RegisterPersister(type, persisterClass).FromMapping = true;
    }
  }
}

// The first qualified key wins, or else the last plain one.
void TMappingDocument::ApplyEntryOf(TPersisterDef& def) const {
  const TClass type = def.PersistedClass;
  std::optional<size_t> found;
  for (const size_t position : MentionsOf(type).Classes) {
    // The mentions also include entries that name this class only as a parent, and keys with the
    // same plain name but another qualifier.
    if (!type->HasName(ClassKey(position))) continue;
    // Overwritten until a qualified key ends the loop. For Sales.TOrder, the keys "TOrder" and
    // "Sales.TOrder" give 0 and then 1.
    found = position;
    if (SameText(ClassKey(position), type->QualifiedName())) break;
  }
  // Relations of a definition that is being replaced have their new column names already.
  if (found) ApplyClassEntry(ClassEntry(*found, type->Name()), def, nullptr);
}

void TMappingDocument::ApplyRelations(TOPRegistry& registry, TOPManyToManyRegistry* links,
                                      bool strict) const {
  TLinker{*this, registry, links, strict}.Apply(FAll);
}

void TMappingDocument::ApplyRelationsOf(TClass type, TOPRegistry& registry,
                                        TOPManyToManyRegistry* links) const {
  TLinker linker{*this, registry, links, false, type};
  // Declared after the linker, whose list it reads, and dismissed once all has been applied.
  // Relations and links that existed before are not removed.
  TScopeExit undo([&] {
    for (const TCollectionItem* item : linker.Created) item->Collection()->Remove(*item);
  });
  linker.Apply(MentionsOf(type));
  undo.Dismiss();
}

// The position must come from the index. The node may outlive the temporary parent it is made
// from, because it refers to the document's own data.
TMappingNode TMappingDocument::ClassEntry(size_t position, std::string_view className) const {
  return FRoot.Object("classes")->Child(ClassKey(position), FClasses->begin()[position].value(),
                                        Format("class \"%s\"", className));
}

TPersisterDef* TMappingDocument::FindRegisteredClass(const TOPRegistry& registry,
                                                     std::string_view name) const {
  const std::vector<TPersisterDef*> defs = registry.FindDefsByClassName(name);
  // A name that fits several registered classes is an error, since picking one could map the wrong
  // class.
  if (defs.size() > 1) FRoot.Raise(SErrMappingAmbiguousClass, name);
  return defs.empty() ? nullptr : defs.front();
}

}  // namespace ledra
