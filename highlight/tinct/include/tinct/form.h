#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Descriptions of forms: trees of objects with their properties, as text.
class TFormSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TFormSyntaxHighlighter() : TByteSyntaxHighlighter("Form") {}

  static std::vector<std::string> GetLanguages() { return {"form", "dfm", "xfm", "fmx"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool FormHighlighterRegistered = Register<TFormSyntaxHighlighter>();

}  // namespace tinct
