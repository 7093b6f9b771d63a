/*
 * Highlights reStructuredText for callers that find the class through the registry.
 */
#pragma once

#include <tinct/scanner.h>

namespace tinct {

// reStructuredText.
class TRstSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TRstSyntaxHighlighter() : TByteSyntaxHighlighter("rst") {}

  // Keep these in lower case, since the registry is asked for names in that form.
  static std::vector<std::string> GetLanguages() { return {"rst", "restructuredtext"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool RstHighlighterRegistered = Register<TRstSyntaxHighlighter>();

}  // namespace tinct
