/*
 * Cuts a style sheet into rules and a block into declarations, both by way of TTokenizer. Rules
 * keep views into the sheet, which must outlive them, while declarations own their strings. Both
 * loops drop what is malformed and resume after the next delimiter.
 */
#include "css/parser.h"

#include <kiv/core/text.h>

#include "css/tokenizer.h"
#include "types/keywords.h"

namespace kivsvg::css {
namespace {

// The markers of an HTML comment may stand between rules.
bool IsFiller(const TToken& token) {
  return token.Kind == tkSpace || token.Text == "<!--" || token.Text == "-->";
}

std::string WithoutComments(std::string_view text) {
  if (!kiv::Contains(text, "/*")) return std::string(text);
  std::string result;
  for (TTokenizer tokens(text); tokens.Peek().Kind != tkEnd;) {
    const std::string_view token = tokens.Take().Text;
    result += token;
    if (tokens.Peek().Text.data() != token.data() + token.size()) result += ' ';
  }
  return result;
}

TDeclaration MakeDeclaration(const TToken& name, std::string_view source) {
  const std::string text = WithoutComments(source);
  std::string_view value = text;
  const size_t mark = value.rfind('!');
  // Only the last "!" counts, and if anything but "important" follows it, the value stays whole.
  const bool important = mark != value.npos && IsKeyword(value.substr(mark + 1), "important");
  if (important) value = value.substr(0, mark);
  return {kiv::LowerCase(name.Value()), std::string(kiv::Trim(value)), important};
}

}  // namespace

std::vector<TRule> ParseRules(std::string_view sheet) {
  std::vector<TRule> rules;
  for (TTokenizer tokens(sheet); tokens.Peek().Kind != tkEnd; tokens.Take()) {
    if (IsFiller(tokens.Peek())) continue;
    TRule rule;
    if (tokens.Peek().Kind == tkAtKeyword) rule.AtKeyword = kiv::LowerCase(tokens.Take().Value());
    // A rule such as "@import x;" ends at the semicolon, finds no brace below and is dropped. For
    // a style rule a semicolon does not end the prelude.
    rule.Prelude = tokens.TakeUntil(rule.AtKeyword.empty() ? "{" : "{;");
    if (!tokens.TakeIf('{')) continue;
    rule.Block = tokens.TakeUntil("}");
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::vector<TDeclaration> ParseDeclarations(std::string_view block) {
  std::vector<TDeclaration> declarations;
  for (TTokenizer tokens(block); tokens.Peek().Kind != tkEnd; tokens.Take()) {
    tokens.SkipSpace();
    const TToken name = tokens.Peek().Kind == tkIdent ? tokens.Take() : TToken();
    tokens.SkipSpace();
    const bool wellFormed = name.Kind == tkIdent && tokens.TakeIf(':');
    // Taken even from a malformed declaration, so that "color red; fill: blue" loses only its
    // first part.
    const std::string_view value = tokens.TakeUntil(";");
    if (!wellFormed) continue;
    TDeclaration declaration = MakeDeclaration(name, value);
    if (!declaration.Value.empty()) declarations.push_back(std::move(declaration));
  }
  return declarations;
}

}  // namespace kivsvg::css
