/*
 * Runs a highlighter over a source text, hands its tokens to a callback, and keeps two
 * process-wide tables: category names with their ids, and highlighter classes by language name. A
 * derived class supplies DoExecute, whose tokens reach the caller through EmitToken and the
 * callback that Execute has put in FEvent. Ids follow the order of registration, and nothing here
 * removes a name, so an id keeps its meaning while the process runs.
 */
#include <tinct/highlighter.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include <kiv/core/scopeexit.h>
#include <kiv/core/stringmap.h>

#include "tokenroom.h"

namespace tinct {
namespace {

// A category's id is one more than its index.
struct TCategories {
  // Takes no lock itself, so the caller must hold Lock. An unknown name gives 0.
  int IdOf(std::string_view name) const {
    const auto found = std::ranges::find(Names, name);
    return found != Names.end() ? static_cast<int>(found - Names.begin()) + 1 : 0;
  }

  std::mutex Lock;
  std::vector<std::string> Names;
};

TCategories& Categories() {
  static TCategories All;
  return All;
}

}  // namespace

std::string_view TSyntaxHighlightKindHelper::ToString(TSyntaxHighlightKind kind) {
  // The enumerator's value is the index, so the order here must follow the enum, with shkKey as
  // its last member.
  constexpr std::string_view Names[shkKey + 1] = {
      "Default",  "Invalid",   "Symbol",  "Keyword",   "Comment", "Directive", "Number",   "Character",
      "String",   "Assembler", "Regex",   "Command",   "Escape",  "RawString", "Template", "Interpolation",
      "Operator", "Removed",   "Changed", "Attribute", "Section", "Key"};
  return Names[kind];
}

TSyntaxTokenArray TSyntaxHighlighter::Execute(std::string_view source) {
  TSyntaxTokenArray tokens;
  tokens.reserve(TokenRoomFor(source));
  Execute(source, [&](TSyntaxToken token) { tokens.push_back(std::move(token)); });
  return tokens;
}

void TSyntaxHighlighter::Execute(std::string_view source, const TSyntaxTokenEvent& event) {
  // The capture swaps in the new callback at once and keeps the old one, which comes back even if
  // DoExecute throws or a callback runs this highlighter again.
  const kiv::TScopeExit restore([this, outer = std::exchange(FEvent, &event)] { FEvent = outer; });
  DoExecute(source);
}

void TSyntaxHighlighter::EmitToken(TSyntaxToken token) {
  if (FEvent != nullptr) (*FEvent)(std::move(token));
}

std::string_view TSyntaxHighlighter::SourceText(std::string_view source, size_t start, size_t length) {
  // Positions count from 1: in "abc", start 2 and length 5 give "bc".
  return start >= 1 && start <= source.size() ? source.substr(start - 1, length) : std::string_view();
}

int TSyntaxHighlighter::RegisterCategory(std::string_view name) {
  const std::lock_guard lock(Categories().Lock);
  if (Categories().IdOf(name) == 0) Categories().Names.emplace_back(name);
  return Categories().IdOf(name);
}

int TSyntaxHighlighter::GetRegisteredCategoryID(std::string_view name) {
  const std::lock_guard lock(Categories().Lock);
  return Categories().IdOf(name);
}

std::string TSyntaxHighlighter::GetCategoryName(int id) {
  const std::lock_guard lock(Categories().Lock);
  // Returned as a copy, since a later registration may move the strings in Names.
  return id >= 1 && id <= std::ssize(Categories().Names) ? Categories().Names[id - 1] : "";
}

TSyntaxHighlighterRegistry& TSyntaxHighlighterRegistry::Instance() {
  static TSyntaxHighlighterRegistry Registry;
  return Registry;
}

void TSyntaxHighlighterRegistry::Add(const TSyntaxHighlighterClass& highlighterClass) {
  for (const std::string& name : highlighterClass.Languages) FClasses[name] = highlighterClass;
}

const TSyntaxHighlighterClass* TSyntaxHighlighterRegistry::FindSyntaxHighlighterClass(
    std::string_view name) const {
  return kiv::FindValue(FClasses, name);
}

}  // namespace tinct
