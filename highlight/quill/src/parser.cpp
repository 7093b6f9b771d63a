// Two phases, as CommonMark lays out: the lines become a tree of blocks, which also yields the link
// definitions, and then the text of each block becomes inline nodes.

#include <quill/parser.h>

#include <algorithm>

#include <kiv/core/scopeexit.h>
#include <kiv/core/unicode.h>

#include "blocks/blockparser.h"
#include "inlines/inlineparser.h"

namespace quill {
namespace {

// A short reference can stand for a long destination, and so multiply the size of a text. Beyond this,
// references stay text.
size_t LinkBudgetFor(std::string_view source) { return 1'000'000 + 16 * source.size(); }

auto& Transforms() {
  static std::vector<std::pair<std::string, TMarkdownTransform::TFactory>> All;
  return All;
}

}  // namespace

void TMarkdownTransform::Register(std::string_view name, TFactory factory) {
  const auto found =
      std::ranges::find_if(Transforms(), [&](const auto& entry) { return entry.first == name; });
  if (found == Transforms().end()) {
    Transforms().emplace_back(name, factory);
  } else {
    found->second = factory;
  }
}

std::unique_ptr<TMarkdownDocument> TQuillParser::Parse(std::string_view source) {
  auto document = std::make_unique<TMarkdownDocument>(1);
  document->SourceSize = source.size();
  FDocument = document.get();
  const kiv::TScopeExit forget([this] { FDocument = nullptr; });
  FLinks.Clear();
  FLinkBudget = LinkBudgetFor(source);

  const std::string_view text = kiv::WithoutUtf8Bom(source);
  if (text.find('\0') == text.npos) {
    ParseBlocks(text, Options, *document, FLinks);
  } else {
    ParseBlocks(kiv::ReplaceAll(text, {"\0", 1}, "\uFFFD"), Options, *document, FLinks);
  }
  ForEachBlock(*document, [this](TMarkdownBlock& block) { ParseInlines(block); });
  for (const auto& [name, create] : Transforms()) create(*this)->Apply(*document);
  return document;
}

void TQuillParser::ParseInlines(TMarkdownBlock& block) {
  if (!block.ID().empty()) RegisterAnchor(block.ID(), block, block.Line);
  auto* text = block.AsContainer() == nullptr ? dynamic_cast<TMarkdownTextBlock*>(&block) : nullptr;
  if (text == nullptr) return;

  text->Nodes = ParseInlineText(text->Text, text->Line);
  if (!Options.Contains(moAttributes)) return;
  for (TMarkdownTextNode& top : text->Nodes) {
    ForEachNode(top, [&](const TMarkdownTextNode& node) {
      if (node.Attributes.Contains("id")) RegisterAnchor(node.Attributes.Get("id"), block, node.Line);
    });
  }
}

TMarkdownTextNodeList TQuillParser::ParseInlineText(std::string_view text, int line) const {
  return ParseInlineNodes(text, line, {Options, FLinks, FLinkBudget});
}

void TQuillParser::RegisterAnchor(std::string_view id, TMarkdownBlock& block, int line) {
  if (FDocument != nullptr && !FDocument->AddAnchor(id, block))
    DoMessageFmt(msWarning, line, SWarnDuplicateID, id);
}

}  // namespace quill
