// What all highlighters share: tokens, the base class, and the registry that finds one by a language's name.
//
// A highlighter works on bytes and never raises, whatever they are. Every byte of the source ends up in
// exactly one token, and the tokens come in order, so their texts joined are the source again.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tinct {

enum TSyntaxHighlightKind : uint8_t {
  shkDefault,
  shkInvalid,
  shkSymbol,
  shkKeyword,
  shkComment,
  shkDirective,
  shkNumber,
  shkCharacter,
  shkString,
  shkAssembler,
  shkRegex,
  shkCommand,
  shkEscape,
  shkRawString,
  shkTemplate,
  shkInterpolation,  // No highlighter here emits it.
  shkOperator,
  shkRemoved,
  shkChanged,
  shkAttribute,
  shkSection,
  shkKey,
};

struct TSyntaxHighlightKindHelper {
  // The enumerator without its prefix: "RawString".
  static std::string_view ToString(TSyntaxHighlightKind kind);
};

struct TSyntaxToken {
  std::string Text;
  TSyntaxHighlightKind Kind = shkDefault;

  // Tells the language, or a finer role within it, such as CSS inside HTML. 0 for none.
  int Category = 0;

  std::vector<int> Categories() const { return Category != 0 ? std::vector{Category} : std::vector<int>(); }
  bool operator==(const TSyntaxToken&) const = default;
};

using TSyntaxTokenArray = std::vector<TSyntaxToken>;
using TSyntaxTokenEvent = std::function<void(TSyntaxToken token)>;

// An object serves one run at a time; threads may each have their own.
class TSyntaxHighlighter {
 public:
  virtual ~TSyntaxHighlighter() = default;

  // The category of every token that has none of its own.
  int Category = 0;

  // The tokens of the source, all at once or one by one as they are found.
  TSyntaxTokenArray Execute(std::string_view source);
  void Execute(std::string_view source, const TSyntaxTokenEvent& event);

  // Forgets what earlier runs have left. The highlighters here keep nothing.
  virtual void Reset() {}

  // The categories of the process; any thread may call these. Registering a name again gives the same id. An
  // unknown name has the id 0, and an unknown id an empty name.
  static int RegisterCategory(std::string_view name);
  static int GetRegisteredCategoryID(std::string_view name);
  static std::string GetCategoryName(int id);

 protected:
  // Finds the tokens and passes each to AddToken or AddSourceToken.
  virtual void DoExecute(std::string_view source) = 0;

  // Delivers a token to the caller of Execute.
  virtual void EmitToken(TSyntaxToken token);

  void AddToken(std::string_view text, TSyntaxHighlightKind kind, int category = 0) {
    EmitToken({std::string(text), kind, category != 0 ? category : Category});
  }

  // `start` counts from 1. What lies outside the source is left out.
  void AddSourceToken(std::string_view source, size_t start, size_t length, TSyntaxHighlightKind kind,
                      int category = 0) {
    AddToken(SourceText(source, start, length), kind, category);
  }
  static std::string_view SourceText(std::string_view source, size_t start, size_t length);

 private:
  friend class TByteScanner;

  const TSyntaxTokenEvent* FEvent = nullptr;
};

// A class of highlighter.
struct TSyntaxHighlighterClass {
  std::vector<std::string> Languages;  // In lower case; the first is the usual one.
  std::unique_ptr<TSyntaxHighlighter> (*Create)() = nullptr;
};

// Including a language's header registers it at start-up; after that any thread may look it up.
class TSyntaxHighlighterRegistry {
 public:
  static TSyntaxHighlighterRegistry& Instance();

  // Takes over the names of the class, also those that another has.
  void Add(const TSyntaxHighlighterClass& highlighterClass);

  // Takes a name in lower case. Null if nothing is registered under it.
  const TSyntaxHighlighterClass* FindSyntaxHighlighterClass(std::string_view name) const;

 private:
  std::map<std::string, TSyntaxHighlighterClass, std::less<>> FClasses;
};

// Registers a class under the names that its static GetLanguages gives.
template <class T>
bool Register() {
  TSyntaxHighlighterRegistry::Instance().Add(
      {T::GetLanguages(), []() -> std::unique_ptr<TSyntaxHighlighter> { return std::make_unique<T>(); }});
  return true;
}

}  // namespace tinct
