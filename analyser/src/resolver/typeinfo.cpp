/*
 * Answers questions about types by following names to their resolved targets. Each loop ends after
 * MaxTypeChain steps, so declarations that refer to each other in a circle give null or false
 * instead of running forever. DescendsFrom relies on Definition to get from one ancestor to the
 * next.
 */
#include "resolver/typeinfo.h"

#include <kivsonar/limits.h>

#include "words.h"

namespace kivsonar {

TNode* Definition(TNode* type) {
  for (int step = 0; type && step < MaxTypeChain; ++step) {
    if (type->Has(nfForward)) {
      type = type->Target;
    } else if (const TNode* name = FinalName(*type)) {
      // With A = B and B = class, the name B leads to its type declaration and on to the class
      // node. A target that is no type declaration, such as a template parameter, is judged itself
      // in the next step.
      type = name->Target && name->Target->Kind == nkTypeDecl ? name->Target->Child(rType) : name->Target;
    } else {
      const bool isType =
          type->Kind == nkTemplateParam || (type->Kind >= nkScalarType && type->Kind <= nkStructType);
      return isType ? type : nullptr;
    }
  }
  return nullptr;
}

bool IsSimpleType(const TNode* type) {
  return type && type->Kind >= nkScalarType && type->Kind <= nkPointerType;
}

bool HasStringType(const TNode& declaration) {
  const TNode* type = declaration.Target;
  for (int step = 0; type && step < MaxTypeChain; ++step) {
    const TNode* name = FinalName(*type);
    if (!name || !name->Target || name->Target->Kind != nkTypeDecl) return false;
    const TNode& declared = *name->Target;
    type = declared.Child(rType);
    if (type && type->Kind == nkOpaque) {
      return IsOneOf(declared.Name,
                     "String AnsiString ShortString WideString UnicodeString UTF8String RawByteString") &&
             kiv::SameText(RootOf(declared).Name, "System");
    }
  }
  return false;
}

bool DescendsFrom(const TNode* type, std::string_view name) {
  for (int step = 0; type && step < MaxTypeChain; ++step) {
    if (kiv::SameText(type->Name, name)) return true;
    TNode* ancestor = type->Child(rAncestor);
    // The written name is compared before it is resolved, so an ancestor whose declaration is
    // unknown can still match.
    if (ancestor && kiv::SameText(FinalName(*ancestor)->Name, name)) return true;
    type = Definition(ancestor);
  }
  return false;
}

bool IsSystemName(const TNode& name, std::string_view words) {
  return name.Kind == nkIdentifier && name.Target && !OwnerOf(*name.Target) && IsOneOf(name.Name, words) &&
         kiv::SameText(RootOf(*name.Target).Name, "System");
}

}  // namespace kivsonar
