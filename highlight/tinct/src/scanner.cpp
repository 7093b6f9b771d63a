/*
 * Moves a cursor over source bytes past strings and comments, and hands finished tokens to a
 * buffer or straight to the highlighter.
 */
#include <tinct/scanner.h>

namespace tinct {

TByteScanner::TByteScanner(TSyntaxHighlighter& highlighter, std::string_view source, bool collect)
    : Source(source), FHighlighter(highlighter), FCollect(collect) {}

void TByteScanner::Quoted(std::string_view open, std::string_view close, char escape, bool multiline,
                          bool doubled) {
  Advance(open.size());
  while (!AtEnd() && (multiline || !In(LineBreaks))) {
    if (Skip(close)) {
      // With doubled quotes, a close right after a close belongs to the text: 'a''b' ends at its
      // last quote.
      if (!doubled || !Skip(close)) return;
    } else if (escape != '\0' && Ch() == escape) {
      // An escape takes the next byte along. CR LF counts as one character, so all three bytes are
      // passed and the escaped break does not end a single-line string.
      Advance(At("\r\n", 1) ? 3 : 2);
    } else {
      ++Cursor;
    }
  }
}

void TByteScanner::Block(std::string_view open, std::string_view close, bool nested) {
  Advance(open.size());
  for (size_t depth = 1; depth > 0 && !AtEnd();) {
    if (Skip(close)) {
      --depth;
    } else if (nested && Skip(open)) {
      ++depth;
    } else {
      ++Cursor;
    }
  }
}

void TByteScanner::Deliver(std::string_view text, TSyntaxHighlightKind kind, int category) {
  if (FCollect) {
    FTokens.push_back({std::string(text), kind, category != 0 ? category : FHighlighter.Category});
  } else {
    FHighlighter.AddToken(text, kind, category);
  }
}

TByteSyntaxHighlighter::TByteSyntaxHighlighter(std::string_view categoryName) {
  if (!categoryName.empty()) Category = RegisterCategory(categoryName);
}

}  // namespace tinct
