/*
 * Highlights code for quill's Markdown by running the tinct highlighter registered for the
 * language and translating each token's kind through a table. The language name is put in lower
 * case before the lookup. Installing sets this highlighter as the default if there is none yet, so
 * one that the application chose earlier stays in place.
 */
#include <tinct/mdhighlighter.h>

#include <kiv/core/text.h>

namespace tinct {
namespace {

using enum quill::TMarkdownCodeTokenKind;

// By TSyntaxHighlightKind.
constexpr quill::TMarkdownCodeTokenKind KINDMAP[shkKey + 1] = {
    ctkDefault,  ctkError,   ctkSymbol, ctkKeyword,   ctkComment, ctkDirective, ctkNumber, ctkString,
    ctkString,   ctkDefault, ctkString, ctkEscape,    ctkEscape,  ctkString,    ctkString, ctkOperator,
    ctkOperator, ctkError,   ctkError,  ctkAttribute, ctkSection, ctkKey};

}  // namespace

bool TTinctQuillCodeHighlighter::Highlight(std::string_view language, std::string_view code,
                                           quill::TMarkdownCodeTokenArray& tokens) {
  tokens.clear();
  const TSyntaxHighlighterClass* found =
      TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass(kiv::LowerCase(language));
  // The array is already empty here, so a caller that gets false finds no tokens of an earlier
  // call.
  if (found == nullptr) return false;
  found->Create()->Execute(code, [&](TSyntaxToken token) {
    tokens.push_back({std::move(token.Text), MapKind(token.Kind)});
  });
  return true;
}

quill::TMarkdownCodeTokenKind TTinctQuillCodeHighlighter::MapKind(TSyntaxHighlightKind kind) const {
  // The kind's value is the index, unchecked, so KINDMAP must keep the order of
  // TSyntaxHighlightKind.
  return KINDMAP[kind];
}

bool InstallMarkdownHighlighter() {
  using quill::TQuillCodeHighlighter;
  if (TQuillCodeHighlighter::DefaultHighlighter() == nullptr) {
    TQuillCodeHighlighter::SetDefaultHighlighter(std::make_unique<TTinctQuillCodeHighlighter>());
  }
  return true;
}

}  // namespace tinct
