#include "engine/flavors.h"

#include <string>

namespace tinct {
namespace {

using TMatch = std::optional<TSyntaxHighlightKind>;

constexpr TByteSet Hashes = "#";
constexpr TByteSet Quotes = "\"";

TMatch KindIf(bool matched, TSyntaxHighlightKind kind) { return matched ? TMatch(kind) : std::nullopt; }

// Passes an opener of that length and the text through `close`.
bool SkipRaw(TByteScanner& in, size_t openerLength, std::string_view close) {
  in.Advance(openerLength);
  const size_t end = in.Rest().find(close);
  in.Advance(end == close.npos ? end : end + close.size());
  return true;
}

// r#"..."#, after a prefix of that length.
bool SkipHashQuoted(TByteScanner& in, size_t prefixLength) {
  const size_t hashes = in.CountWhile(Hashes, prefixLength);
  return in.At("\"", prefixLength + hashes) &&
         SkipRaw(in, prefixLength + hashes + 1, '"' + std::string(hashes, '#'));
}

bool SkipRustRaw(TByteScanner& in) {
  return in.At("r") ? SkipHashQuoted(in, 1) : in.At("r", 1) && SkipHashQuoted(in, 2);
}

TSyntaxHighlightKind ScanSwiftHashes(TByteScanner& in) {
  if (SkipHashQuoted(in, 0)) return shkRawString;
  in.SkipWhile(Hashes);
  return shkSymbol;
}

// R"tag(...)tag"
bool SkipCppRaw(TByteScanner& in) {
  constexpr size_t MaxTagLength = 16;
  for (const std::string_view opener : {"R\"", "u8R\"", "uR\"", "UR\"", "LR\""}) {
    if (!in.At(opener)) continue;
    const std::string_view head = in.Rest(opener.size()).substr(0, MaxTagLength + 1);
    const size_t length = head.find_first_of(" ()\\\t\n\r");
    return length != head.npos && head[length] == '(' &&
           SkipRaw(in, opener.size() + length + 1, kiv::Concat(")", head.substr(0, length), "\""));
  }
  return false;
}

// Three or more quotes, closed by as many.
bool SkipCSharpRaw(TByteScanner& in) {
  const size_t dollars = in.At("$") ? 1 : 0;
  if (!in.At(R"(""")", dollars)) return false;
  const size_t quotes = in.CountWhile(Quotes, dollars);
  in.Advance(dollars + quotes);
  for (size_t run = 0; run < quotes && !in.AtEnd(); in.Advance(run)) {
    in.SkipUntil(Quotes);
    run = std::min(in.CountWhile(Quotes), quotes);
  }
  return true;
}

// [==[...]==], which after "--" is a comment.
TMatch ScanLuaLongBracket(TByteScanner& in) {
  static constexpr TByteSet Equals = "=";
  const size_t dashes = in.At("--") ? 2 : 0;
  if (!in.At("[", dashes)) return std::nullopt;
  const size_t level = in.CountWhile(Equals, dashes + 1);
  if (!in.At("[", dashes + 1 + level)) return std::nullopt;
  SkipRaw(in, dashes + level + 2, kiv::Concat("]", std::string(level, '='), "]"));
  return dashes != 0 ? shkComment : shkRawString;
}

bool SkipZigLine(TByteScanner& in) {
  if (!in.At("\\\\")) return false;
  in.LineEnd();
  return true;
}

// %w(a b) or qq{text}: one byte, perhaps one of `letters`, and a delimiter. Brackets nest.
bool SkipDelimited(TByteScanner& in, std::string_view letters) {
  constexpr std::string_view Openers = "(<[{!/|";
  constexpr std::string_view Closers = ")>]}!/|";
  const ptrdiff_t prefixLength = in.AtAnyOf(letters, 1) ? 2 : 1;
  const size_t pair = Openers.find(in.Ch(prefixLength));
  if (pair == Openers.npos) return false;

  in.Advance(prefixLength + 1);
  for (size_t depth = 1; depth > 0 && !in.AtEnd(); in.Advance(in.At("\\") ? 2 : 1)) {
    if (in.Ch() == Closers[pair]) {
      --depth;
    } else if (in.Ch() == Openers[pair]) {
      ++depth;
    }
  }
  return true;
}

// From @" at the end of a line to "@ at the start of one.
bool SkipPowerShellHereString(TByteScanner& in) {
  if (!in.AtAnyOf("\"'", 1) || !in.In(LineBreaks, 2)) return false;
  const char close[] = {in.Ch(1), '@', '\0'};
  do {
    in.LineEnd();
  } while (in.SkipWhile(LineBreaks) && !in.Skip(close));
  return true;
}

}  // namespace

std::string_view FirstBytesOf(TLanguageFlavor flavor) {
  constexpr std::pair<TLanguageFlavor, std::string_view> FirstBytes[] = {
      {lfCpp, "LRUu"}, {lfCSharp, "\"$"}, {lfRust, "bcr"}, {lfSwift, "#"}, {lfLua, "-["},
      {lfZig, "\\"},   {lfRuby, "%<"},    {lfPerl, "<q"},  {lfPhp, "<"},   {lfPowerShell, "@"}};
  for (const auto& [candidate, bytes] : FirstBytes) {
    if (candidate == flavor) return bytes;
  }
  return {};
}

TMatch TFlavorScanner::Scan(TByteScanner& in) {
  switch (FLanguage.Flavor) {
    case lfCpp:
      return KindIf(SkipCppRaw(in), shkRawString);
    case lfCSharp:
      return KindIf(SkipCSharpRaw(in), shkRawString);
    case lfRust:
      return KindIf(SkipRustRaw(in), shkRawString);
    case lfSwift:
      return ScanSwiftHashes(in);
    case lfLua:
      return ScanLuaLongBracket(in);
    case lfZig:
      return KindIf(SkipZigLine(in), shkRawString);
    case lfRuby:
      return KindIf(in.At("%") ? SkipDelimited(in, "IQWiqrswx") : SkipHeredoc(in, "<<"), shkString);
    case lfPerl:
      return KindIf(in.At("q") ? SkipDelimited(in, "qrwx") : SkipHeredoc(in, "<<"), shkString);
    case lfPhp:
      return KindIf(SkipHeredoc(in, "<<<"), shkString);
    case lfPowerShell:
      return KindIf(SkipPowerShellHereString(in), shkString);
    default:
      return std::nullopt;
  }
}

// From <<TAG through the next line that starts with TAG.
bool TFlavorScanner::SkipHeredoc(TByteScanner& in, std::string_view opener) {
  if (!in.At(opener)) return false;
  const size_t openerLength = opener.size() + (in.AtAnyOf("-~", std::ssize(opener)) ? 1 : 0);
  const size_t blanks = in.CountWhile(Blanks, openerLength);
  const auto quoteOffset = static_cast<ptrdiff_t>(openerLength + blanks);
  const bool quoted = in.AtAnyOf("\"'", quoteOffset);
  const ptrdiff_t tagOffset = quoteOffset + (quoted ? 1 : 0);
  if (!in.In(WordStarts, tagOffset)) return false;

  const std::string_view tag = in.Rest(tagOffset).substr(0, in.CountWhile(WordBytes, tagOffset));
  const ptrdiff_t tagEnd = tagOffset + std::ssize(tag);
  if (quoted && in.Ch(tagEnd) != in.Ch(quoteOffset)) return false;
  if (!quoted && blanks != 0 && FLanguage.Flavor != lfPhp) return false;  // That is a shift.

  if (!FLeadingWords) IndexLines(in);
  const std::vector<size_t>& ends = (*FLeadingWords)[tag];
  const auto end = std::ranges::upper_bound(ends, in.Cursor + tagEnd);
  if (end == ends.end()) return false;
  in.Cursor = *end;
  return true;
}

void TFlavorScanner::IndexLines(const TByteScanner& in) {
  FLeadingWords.emplace();
  for (size_t offset = in.CountUntil(LineBreaks); !in.Rest(offset).empty();
       offset += in.CountUntil(LineBreaks, offset)) {
    offset += in.CountWhile(WhiteSpace, offset);
    const size_t length = in.CountWhile(FLanguage.IdentChars, offset);
    (*FLeadingWords)[in.Rest(offset).substr(0, length)].push_back(in.Cursor + offset + length);
  }
}

}  // namespace tinct
