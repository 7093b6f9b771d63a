#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stringmap.h>
#include <ledra/m2m.h>

#include "mapping/node.h"

namespace ledra {

// A loaded mapping document, and how it is applied to registries.
class TMappingDocument {
 public:
  // Raises ELedraMapping unless the text is a JSON object. `raiser` is the class name that starts each
  // message.
  TMappingDocument(std::string raiser, std::string_view text);
  TMappingDocument(const TMappingDocument&) = delete;
  TMappingDocument& operator=(const TMappingDocument&) = delete;

  // Checks the top level, which the functions below rely on.
  void CheckRoot() const;

  // Applies the entries of registered classes; and registers the others, given a persister class.
  void ApplyClasses(TOPRegistry& registry, TOPPersisterClass persisterClass) const;

  // Applies the entry of a class that is being registered, if it has one.
  void ApplyEntryOf(TPersisterDef& def) const;

  // Applies the relations and links whose classes are registered. If `strict`, that must be all of them.
  void ApplyRelations(TOPRegistry& registry, TOPManyToManyRegistry* links, bool strict) const;

  // The same for those of one class. After a failure, none of them is new.
  void ApplyRelationsOf(TClass type, TOPRegistry& registry, TOPManyToManyRegistry* links) const;

 private:
  class TLinker;

  // Positions in "classes" and in "manyToMany".
  struct TMentions {
    std::set<size_t> Classes;
    std::set<size_t> Links;
  };

  void IndexNames();
  const TMentions& MentionsOf(TClass type) const;
  std::string_view ClassKey(size_t position) const { return FClasses->begin()[position].key(); }
  TMappingNode ClassEntry(size_t position, std::string_view className) const;
  TPersisterDef* FindRegisteredClass(const TOPRegistry& registry, std::string_view name) const;

  std::string FRaiser;
  TJsonObject FObject;
  TMappingNode FRoot;
  const TJsonObject* FClasses;
  const TJsonArray* FLinks;

  // By plain class name, so that a registration need not read the whole document.
  TTextMap<TMentions> FMentions;
  TMentions FAll;
};

}  // namespace ledra
