#pragma once

#include <tinct/scanner.h>

namespace tinct {

// Emits what the scanner has passed as plain text, then the next `length` bytes as one token.
void TakeRstToken(TByteScanner& in, size_t length, TSyntaxHighlightKind kind);

// Scans the inline markup from the cursor to the end of its line. Plain text at the end is passed, but not
// emitted.
void ScanRstInline(TByteScanner& in);

}  // namespace tinct
