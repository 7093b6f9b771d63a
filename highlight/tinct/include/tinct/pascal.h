/*
 * Highlights Pascal source, by name through the registry or directly with DoPascalHighlighting.
 */
#pragma once

#include <tinct/scanner.h>

namespace tinct {

// The body of an asm block is shkAssembler.
class TPascalSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TPascalSyntaxHighlighter() : TByteSyntaxHighlighter("pascal") { RegisterCategory("identifier"); }

  static std::vector<std::string> GetLanguages() { return {"pascal", "delphi", "objectpascal"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

// Makes a highlighter for this one call, as an object serves one run at a time; threads may
// therefore call it together.
inline TSyntaxTokenArray DoPascalHighlighting(std::string_view source) {
  return TPascalSyntaxHighlighter().Execute(source);
}

inline const bool PascalHighlighterRegistered = Register<TPascalSyntaxHighlighter>();

}  // namespace tinct
