#pragma once

#include <string_view>

#include <quill/parser.h>

namespace quill {

struct TInlineContext {
  TMarkdownOptions Options;
  const TLinkDefinitions& Links;
  size_t& LinkBudget;  // How many more bytes references may copy out of them.
};

TMarkdownTextNodeList ParseInlineNodes(std::string_view text, int line, const TInlineContext& context);

}  // namespace quill
