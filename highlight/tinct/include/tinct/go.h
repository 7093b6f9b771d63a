/*
 * Highlights Go source, either through the registry or directly with DoGoHighlighting.
 */
#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Predeclared identifiers are keywords of the category "builtin".
class TGoSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  // Runs for each new object, but a name that is registered again keeps its id, so tokens of
  // different runs agree.
  TGoSyntaxHighlighter() : TByteSyntaxHighlighter("go") { RegisterCategory("builtin"); }

  static std::vector<std::string> GetLanguages() { return {"go", "golang"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoGoHighlighting(std::string_view source) {
  return TGoSyntaxHighlighter().Execute(source);
}

inline const bool GoHighlighterRegistered = Register<TGoSyntaxHighlighter>();

}  // namespace tinct
