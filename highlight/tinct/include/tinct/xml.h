/*
 * Registers, during static initialization, a highlighter for xml, svg and xsd that scans with its
 * own DoExecute instead of a table description.
 */
#pragma once

#include <tinct/scanner.h>

namespace tinct {

// The names of elements are shkKeyword.
class TXmlSyntaxHighlighter : public TByteSyntaxHighlighter {
 public:
  TXmlSyntaxHighlighter() : TByteSyntaxHighlighter("xml") {}

  static std::vector<std::string> GetLanguages() { return {"xml", "svg", "xsd"}; }

 protected:
  void DoExecute(std::string_view source) override;
};

inline const bool XmlHighlighterRegistered = Register<TXmlSyntaxHighlighter>();

}  // namespace tinct
