// One lexer for every language that can be described by data.
//
//   struct TMyHighlighter : tinct::TTableLanguage<TMyHighlighter> {
//     static tinct::TLanguageDescription Describe() {
//       auto language = tinct::Language("my", "if else", "int");
//       LineComment(language, "//");
//       return language;
//     }
//   };
//   tinct::Register<TMyHighlighter>();

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <tinct/scanner.h>

namespace tinct {

struct TCommentForm {
  std::string Open;   // In lower case, if the language ignores case.
  std::string Close;  // Empty for the end of the line.
  bool Nested = false;
  bool AtLineStart = false;  // Only blanks may stand before it.
  bool WholeWord = false;    // No identifier byte may follow the opener.
};

struct TStringForm {
  std::string Open;
  std::string Close;
  char Escape = '\0';
  bool Multiline = false;
  bool DoubledQuote = false;
  TSyntaxHighlightKind Kind = shkString;
};

struct TNumberForms {
  bool HexPrefix = false;         // 0x1F
  bool BinaryPrefix = false;      // 0b11
  bool OctalPrefix = false;       // 0o17
  bool LeadingZeroOctal = false;  // 017
  bool DigitSeparator = false;    // 1_000
  bool Fraction = true;           // 1.5
  bool Exponent = true;           // 1e5
  bool HexFloat = false;          // 0x1.8p3
  bool LeadingDot = true;         // .5
  bool BasedLiteral = false;      // 16#FF#
  bool RadixSuffix = false;       // 0FFh
  char Separator = '_';
  std::string ExponentChars = "eE";
  std::string SuffixChars;
};

// Switches on the special cases that data cannot express, such as raw strings and here-documents.
enum TLanguageFlavor : uint8_t {
  lfPlain,
  lfCpp,
  lfCSharp,
  lfRust,
  lfSwift,
  lfLua,
  lfZig,
  lfBasic,
  lfAda,
  lfBatch,
  lfDocker,
  lfToml,
  lfRuby,
  lfPerl,
  lfPhp,
  lfPowerShell,
  lfFortran,
  lfAssembly,
  lfD
};

// The lists of words have blanks between them. The forms are tried in order.
struct TLanguageDescription {
  std::string Names;  // The first is also the category of the tokens.
  std::string Keywords;
  std::string Types;  // These get the kind shkKey.
  bool CaseSensitive = true;
  std::vector<TCommentForm> Comments;
  std::vector<TStringForm> Strings;
  TNumberForms Numbers;
  std::string LineDirective;    // At the start of a line, makes all of it a directive.
  std::string AttributePrefix;  // Makes the name after it an attribute.
  TByteSet IdentStart = WordStarts | HighBytes;
  TByteSet IdentChars = WordBytes | HighBytes;
  TByteSet OperatorChars = "!%&*+-/<=>?^|~";
  TByteSet SymbolChars = "(),.:;[]{}";
  TLanguageFlavor Flavor = lfPlain;
};

TLanguageDescription Language(std::string_view names, std::string_view keywords, std::string_view types);

// These append a form.
void LineComment(TLanguageDescription& language, std::string_view open, bool atLineStart = false,
                 bool wholeWord = false);
void BlockComment(TLanguageDescription& language, std::string_view open, std::string_view close,
                  bool nested = false);
void StringForm(TLanguageDescription& language, std::string_view open, std::string_view close, char escape,
                bool multiline = false, bool doubledQuote = false, TSyntaxHighlightKind kind = shkString);

// The words of a list.
std::vector<std::string> LanguageNames(std::string_view list);

// Whether it is one of them. A word of more than 64 bytes never is.
bool WordsContain(std::string_view list, std::string_view word);

// A description with the tables that make scanning quick. It never changes, so all highlighters of a language
// share one.
struct TCompiledLanguage : TLanguageDescription {
  explicit TCompiledLanguage(TLanguageDescription description);

  TSyntaxWordTable Words;

  // The bytes with which a form can start.
  TByteSet FlavorStarts;
  TByteSet CommentStarts;
  TByteSet StringStarts;
};

class TTableSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  // Borrows the language.
  explicit TTableSyntaxHighlighter(const TCompiledLanguage& language);

  // The kind of an identifier; by default what the language's lists say.
  virtual TSyntaxHighlightKind WordKind(std::string_view word) const { return FLanguage.Words.Lookup(word); }

 protected:
  void DoExecute(std::string_view source) override;

 private:
  const TCompiledLanguage& FLanguage;
};

// The base of a class T whose static Describe gives its language.
template <class T>
class TTableLanguage : public TTableSyntaxHighlighter {
 public:
  TTableLanguage() : TTableSyntaxHighlighter(Compiled()) {}

  static std::vector<std::string> GetLanguages() { return LanguageNames(T::Describe().Names); }

 private:
  static const TCompiledLanguage& Compiled() {
    static const TCompiledLanguage Language(T::Describe());
    return Language;
  }
};

}  // namespace tinct
