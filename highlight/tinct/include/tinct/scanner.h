// What lexers are made of: sets of bytes, a table of words, and a cursor that cuts a source into tokens.

#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <string_view>

#include <kiv/core/text.h>
#include <tinct/highlighter.h>

namespace tinct {

class TByteSet {
 public:
  constexpr TByteSet() = default;
  constexpr TByteSet(std::string_view bytes) {
    for (const char byte : bytes) FMembers[static_cast<uint8_t>(byte)] = true;
  }
  constexpr TByteSet(const char* bytes) : TByteSet(std::string_view(bytes)) {}

  static constexpr TByteSet Range(uint8_t first, uint8_t last) {
    TByteSet set;
    for (int byte = first; byte <= last; ++byte) set.FMembers[byte] = true;
    return set;
  }

  constexpr bool Contains(char byte) const { return FMembers[static_cast<uint8_t>(byte)]; }

  constexpr TByteSet& operator|=(const TByteSet& other) {
    for (size_t byte = 0; byte < FMembers.size(); ++byte)
      FMembers[byte] = FMembers[byte] || other.FMembers[byte];
    return *this;
  }
  friend constexpr TByteSet operator|(TByteSet a, const TByteSet& b) { return a |= b; }

 private:
  std::array<bool, 256> FMembers{};
};

inline constexpr TByteSet Blanks = " \t";
inline constexpr TByteSet LineBreaks = "\r\n";
inline constexpr TByteSet WhiteSpace = Blanks | LineBreaks;
inline constexpr TByteSet Digits = TByteSet::Range('0', '9');
inline constexpr TByteSet HexDigits = Digits | "ABCDEFabcdef";
inline constexpr TByteSet Letters = TByteSet::Range('A', 'Z') | TByteSet::Range('a', 'z');
inline constexpr TByteSet Alphanumerics = Letters | Digits;
inline constexpr TByteSet WordStarts = Letters | "_";
inline constexpr TByteSet WordBytes = Alphanumerics | "_";
inline constexpr TByteSet HighBytes = TByteSet::Range(128, 255);
inline constexpr TByteSet Punctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";

// Words and their kinds. Threads may share one that is no longer added to.
class TSyntaxWordTable {
 public:
  explicit TSyntaxWordTable(bool caseSensitive = true) : FCaseSensitive(caseSensitive) {}

  // Takes words with blanks between them. One that is already there keeps its kind.
  TSyntaxWordTable& AddWords(std::string_view list, TSyntaxHighlightKind kind);

  TSyntaxHighlightKind Lookup(std::string_view word, TSyntaxHighlightKind fallback = shkDefault) const;
  bool Contains(std::string_view word) const { return !FSlots[SlotOf(word)].Word.empty(); }

 private:
  struct TSlot {
    std::string Word;  // Empty while the slot is free.
    TSyntaxHighlightKind Kind = shkDefault;
  };

  size_t SlotOf(std::string_view word) const;
  void Grow();

  bool FCaseSensitive;
  size_t FCount = 0;
  std::vector<TSlot> FSlots = std::vector<TSlot>(16);
};

// A cursor over the source of one run. The bytes that it has passed since the last token are the next one.
class TByteScanner {
 public:
  // With `collect`, the tokens are kept for Finish instead of going to the highlighter.
  TByteScanner(TSyntaxHighlighter& highlighter, std::string_view source, bool collect = false);

  const std::string_view Source;
  size_t Cursor = 0;  // Counts from 0, and never lies beyond the end.

  // Until the source ends, calls `scan` with this scanner. That must move on, and returns the kind of what it
  // has passed; it may emit tokens of its own on the way.
  template <class TScan>
  TByteScanner& Run(TScan&& scan) {
    while (!AtEnd()) {
      [[maybe_unused]] const size_t start = Cursor;
      Emit(scan(*this));
      assert(Cursor > start);
    }
    return *this;
  }

  // Hands over what has been passed, if anything. EmitText hands over any text, even an empty one.
  void Emit(TSyntaxHighlightKind kind, int category = 0) {
    if (FTokenStart < Cursor) Deliver(Passed(), kind, category);
    FTokenStart = Cursor;
  }
  void EmitText(std::string_view text, TSyntaxHighlightKind kind) { Deliver(text, kind, 0); }

  // Takes what has been passed without making a token of it, for the caller to do that.
  std::string_view TakePassed() {
    const std::string_view passed = Passed();
    FTokenStart = Cursor;
    return passed;
  }

  // The tokens that were collected. The caller may take some out of the array as it goes.
  TSyntaxTokenArray Finish() { return std::move(FTokens); }
  TSyntaxTokenArray& Collected() { return FTokens; }

  // Looking. Outside the source there are only NULs.
  bool AtEnd() const { return Cursor >= Source.size(); }
  char Ch(ptrdiff_t offset = 0) const { return ByteAt(Cursor + offset); }
  char ByteAt(size_t position) const { return position < Source.size() ? Source[position] : '\0'; }
  bool At(std::string_view text, size_t offset = 0) const {
    return !text.empty() && Ch(offset) == text[0] && Rest(offset).starts_with(text);
  }
  bool AtText(std::string_view text) const { return kiv::StartsWithText(Rest(), text); }
  bool In(const TByteSet& set, ptrdiff_t offset = 0) const { return set.Contains(Ch(offset)); }
  bool AtAnyOf(std::string_view bytes, ptrdiff_t offset = 0) const {
    return std::ranges::find(bytes, Ch(offset)) != bytes.end();
  }
  std::string_view Rest(size_t offset = 0) const {
    return Source.substr(std::min(Cursor + offset, Source.size()));
  }
  std::string_view Passed() const { return Source.substr(FTokenStart, Cursor - FTokenStart); }

  // How many bytes from `offset` on are in the set, or are not.
  size_t CountWhile(const TByteSet& set, size_t offset = 0) const { return Count(set, true, offset); }
  size_t CountUntil(const TByteSet& set, size_t offset = 0) const { return Count(set, false, offset); }

  // Moving. Those that return a Boolean tell whether they did.
  void Advance(size_t count = 1) { Cursor += std::min(count, Source.size() - Cursor); }
  bool Skip(std::string_view text) { return Moved(At(text) ? text.size() : 0); }
  bool SkipAnyOf(std::string_view bytes) { return Moved(AtAnyOf(bytes) ? 1 : 0); }
  bool SkipWhile(const TByteSet& set) { return Moved(CountWhile(set)); }
  bool SkipUntil(const TByteSet& set) { return Moved(CountUntil(set)); }

  // The first of the texts that is there.
  bool SkipOneOf(std::initializer_list<std::string_view> texts) {
    return std::ranges::any_of(texts, [this](std::string_view text) { return Skip(text); });
  }

  // CR LF, CR or LF.
  bool SkipLineBreak() { return SkipOneOf({"\n", "\r\n", "\r"}); }

  // Up to the next line break.
  void LineEnd() { SkipUntil(LineBreaks); }

  bool White() { return SkipWhile(WhiteSpace); }

  // One byte and the non-ASCII ones after it, so that no UTF-8 sequence is cut.
  void Unknown() {
    Advance();
    SkipWhile(HighBytes);
  }

  // Passes `open` and everything through `close`, or to the end of the source or, unless `multiline`, of the
  // line. The escape byte, if it is not NUL, takes the next byte or CR LF with it; with `doubled`, two
  // closers are content.
  void Quoted(std::string_view open, std::string_view close, char escape, bool multiline,
              bool doubled = false);

  // The same for a comment, in which, if `nested`, each further `open` needs its own `close`.
  void Block(std::string_view open, std::string_view close, bool nested = false);

 private:
  size_t Count(const TByteSet& set, bool members, size_t offset) const {
    const std::string_view rest = Rest(offset);
    size_t count = 0;
    while (count < rest.size() && set.Contains(rest[count]) == members) ++count;
    return count;
  }

  bool Moved(size_t count) {
    Cursor += count;
    return count != 0;
  }

  void Deliver(std::string_view text, TSyntaxHighlightKind kind, int category);

  TSyntaxHighlighter& FHighlighter;
  bool FCollect;
  size_t FTokenStart = 0;
  TSyntaxTokenArray FTokens;
};

// A highlighter that reads its source with a TByteScanner:
//
//   void DoExecute(std::string_view source) override { Start(source).Run(ScanOneToken); }
class TByteSyntaxHighlighter : public TSyntaxHighlighter {
 protected:
  // Registers the category of its tokens, unless the name is empty.
  explicit TByteSyntaxHighlighter(std::string_view categoryName);

  TByteScanner Start(std::string_view source, bool collect = false) { return {*this, source, collect}; }
};

}  // namespace tinct
