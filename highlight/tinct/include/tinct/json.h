#pragma once

#include <tinct/scanner.h>

namespace tinct {

// A malformed string, number or word is shkInvalid. A string after "{" or "," is shkKey.
class TJsonSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TJsonSyntaxHighlighter() : TByteSyntaxHighlighter("JSON") {}

  static std::vector<std::string> GetLanguages() { return {"json"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline TSyntaxTokenArray DoJSONHighlighting(std::string_view source) {
  return TJsonSyntaxHighlighter().Execute(source);
}

inline const bool JsonHighlighterRegistered = Register<TJsonSyntaxHighlighter>();

}  // namespace tinct
