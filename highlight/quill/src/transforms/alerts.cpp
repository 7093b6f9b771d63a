/*
 * Turns quotes whose first paragraph opens with a line of "[!", an alert type's name and "]" into
 * alert blocks. GetAlertType recognises such a quote, and ConvertQuote moves its children into a
 * new block and removes the tag line. The new block then takes the quote's place in its parent.
 */
#include <optional>

#include "transforms/paragraphs.h"

namespace quill {
namespace {

std::optional<TAlertType> GetAlertType(const TMarkdownBlock& block) {
  const auto* quote = block.As<TMarkdownQuoteBlock>();
  const TMarkdownTextBlock* first = quote != nullptr ? TextOfParagraph(quote->FirstChild()) : nullptr;
  if (first == nullptr) return std::nullopt;
  const std::string_view line =
      TrimWhitespace(std::string_view(first->Text).substr(0, first->Text.find('\n')));
  // The names must be in the order of TAlertType, since the index becomes the enum value.
  for (size_t type = 0; type < ALERTTYPENAMES.size(); ++type) {
    if (kiv::SameText(line, kiv::Concat("[!", ALERTTYPENAMES[type], "]")))
      return static_cast<TAlertType>(type);
  }
  return std::nullopt;
}

TMarkdownBlockPtr ConvertQuote(TMarkdownContainerBlock& quote, TAlertType type, TMarkdownDocument& document,
                               const TQuillParser& parser) {
  auto alert = std::make_unique<TMarkdownAlertBlock>(quote.Line);
  alert->AlertType = type;
  alert->Closed = true;
  for (TMarkdownBlockPtr& child : quote.TakeChildren()) alert->Add(std::move(child));
  document.Forget(quote, alert.get());

  TMarkdownTextBlock& first = *TextOfParagraph(alert->FirstChild());
  if (const size_t lineEnd = first.Text.find('\n'); lineEnd != std::string::npos) {
    first.Line = ++first.Parent()->Line;
    Rewrite(first, std::string_view(first.Text).substr(lineEnd + 1), parser);
  } else {
    // The tag was the whole paragraph, so that goes too, and the alert may end up with no
    // children.
    document.Forget(*alert->FirstChild(), alert.get());
    alert->DeleteChild(0);
  }
  return alert;
}

}  // namespace

void TAlertTransform::Apply(TMarkdownDocument& document) {
  if (!FParser.Options.Contains(moAlerts)) return;
  ForEachBlock(document, [&](TMarkdownBlock& block) {
    TMarkdownContainerBlock* container = block.AsContainer();
    for (size_t i = 0; container != nullptr && i < container->Children().size(); ++i) {
      TMarkdownBlock& child = *container->Children()[i];
      if (const auto type = GetAlertType(child))
        container->ReplaceChild(i, ConvertQuote(*child.AsContainer(), *type, document, FParser));
    }
  });
}

}  // namespace quill
