#include <kiv/core/bytes.h>
#include <kiv/core/unicode.h>
#include <kiv/misc/xpathtokens.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) try {
  kiv::TXPathLexer lexer(kiv::Utf8ToUtf16(kiv::AsText({data, size})));
  while (lexer.Token() != kiv::TXPathToken::tkEndOfStream) {
    const kiv::TXPathToken peeked = lexer.PeekToken();
    if (lexer.NextToken() != peeked) __builtin_trap();
  }
  return 0;
} catch (const kiv::EXPathLexerError&) {
  return 0;
}
