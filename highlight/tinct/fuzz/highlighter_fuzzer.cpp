// Every language must give the input back.

#include <kiv/core/bytes.h>
#include <tinct/all.h>

#include "samples.h"

// libFuzzer calls this once for each input, which may be empty or hold bytes that are not valid
// UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view source = kiv::AsText({data, size});
  for (const tinct::TSample& sample : tinct::Samples) {
    std::string joined;
    const auto* language =
        tinct::TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass(sample.Language);
    // A new highlighter for each sample, so nothing carries over between languages.
    language->Create()->Execute(source, [&](const tinct::TSyntaxToken& token) { joined += token.Text; });
    // The trap kills the process, which libFuzzer reports as a crash, keeping the input.
    if (joined != source) __builtin_trap();
  }
  return 0;
}
