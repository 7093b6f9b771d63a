#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Keys and constants are shkKey; tags, anchors and aliases shkAttribute.
class TYamlSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TYamlSyntaxHighlighter() : TByteSyntaxHighlighter("yaml") {}

  static std::vector<std::string> GetLanguages() { return {"yaml", "yml"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool YamlHighlighterRegistered = Register<TYamlSyntaxHighlighter>();

}  // namespace tinct
