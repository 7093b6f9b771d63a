/*
 * Builds language descriptions and derives the tables the lexer scans with. Language starts a
 * description, the form functions append to it, and TCompiledLanguage then takes it over. Forms
 * keep the order of the calls and the lexer takes the first that matches, so an opener of three
 * quotes must be appended before one of a single quote.
 */
#include <tinct/table.h>

#include "engine/flavors.h"

namespace tinct {

TLanguageDescription Language(std::string_view names, std::string_view keywords, std::string_view types) {
  return {.Names = std::string(names), .Keywords = std::string(keywords), .Types = std::string(types)};
}

void LineComment(TLanguageDescription& language, std::string_view open, bool atLineStart, bool wholeWord) {
  language.Comments.push_back(
      {.Open = std::string(open), .AtLineStart = atLineStart, .WholeWord = wholeWord});
}

void BlockComment(TLanguageDescription& language, std::string_view open, std::string_view close,
                  bool nested) {
  language.Comments.push_back({std::string(open), std::string(close), nested});
}

void StringForm(TLanguageDescription& language, std::string_view open, std::string_view close, char escape,
                bool multiline, bool doubledQuote, TSyntaxHighlightKind kind) {
  language.Strings.push_back({std::string(open), std::string(close), escape, multiline, doubledQuote, kind});
}

std::vector<std::string> LanguageNames(std::string_view list) {
  std::vector<std::string> names;
  for (const std::string_view name : kiv::Split(list, ' ')) {
    if (!name.empty()) names.emplace_back(name);
  }
  return names;
}

bool WordsContain(std::string_view list, std::string_view word) {
  constexpr size_t MaxWordLength = 64;
  if (word.empty() || word.size() > MaxWordLength) return false;
  // A hit inside a longer word is passed over: in "gsub sub", "sub" is first found at 1, after a
  // "g", and accepted at 5.
  for (size_t at = list.find(word); at != list.npos; at = list.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

// The base is built first, so CaseSensitive and Flavor come from it and not from the moved-from
// parameter.
TCompiledLanguage::TCompiledLanguage(TLanguageDescription description)
    : TLanguageDescription(std::move(description)), Words(CaseSensitive), FlavorStarts(FirstBytesOf(Flavor)) {
  Words.AddWords(Keywords, shkKeyword).AddWords(Types, shkKey);
  for (const TCommentForm& form : Comments) {
    // If case is ignored, "rem" must be tried at "R" too, so both cases go in.
    const std::string first = form.Open.substr(0, 1);
    CommentStarts |= TByteSet(CaseSensitive ? first : first + kiv::UpperCase(first));
  }
  for (const TStringForm& form : Strings) StringStarts |= TByteSet(form.Open.substr(0, 1));
}

}  // namespace tinct
