#pragma once

#include <string_view>

#include <quill/parser.h>

namespace quill {

// Fills the document with its blocks, whose text is not parsed yet, and `links` with its link definitions.
void ParseBlocks(std::string_view source, TMarkdownOptions options, TMarkdownDocument& document,
                 TLinkDefinitions& links);

}  // namespace quill
