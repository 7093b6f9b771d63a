// Questions about the types and declarations of a resolved tree. A null type is one that is unknown.

#pragma once

#include <kivsonar/traversal.h>

namespace kivsonar {

// What a type comes to after its aliases: a node such as nkStructType, or a template parameter.
TNode* Definition(TNode* type);

// The definition of the type of a variable, constant, property or enumeration value.
inline TNode* TypeOfValue(const TNode& declaration) { return Definition(declaration.Target); }

// Whether a definition is of an ordinal, a float or a pointer.
bool IsSimpleType(const TNode* type);

// Whether a declaration's type is one of System's strings, which an assignment copies without running code.
bool HasStringType(const TNode& declaration);

// Whether a class, or one of its ancestors whether declared or not, has the name.
bool DescendsFrom(const TNode* type, std::string_view name);

// Whether an identifier means one of the `words` of the unit System.
bool IsSystemName(const TNode& name, std::string_view words);

// The number of type parameters that a declaration has.
inline size_t ArityOf(const TNode& declaration) { return declaration.Children(rTemplateParam).Count(); }

}  // namespace kivsonar
