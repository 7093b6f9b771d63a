#include <kiv/core/bytes.h>
#include <quill/emoji.h>
#include <quill/htmlrender.h>
#include <quill/transforms.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quill::TEmojiRegistry::RegisterMarkup("m", "[*a*]{#b} :m:");
  const auto document = quill::TQuillParser(quill::AllMarkdownOptions).Parse(kiv::AsText({data, size}));
  quill::RenderHtml(*document);
  for (const quill::TMarkdownMarker& marker : document->Markers) marker.Block->PlainText();
  return 0;
}
