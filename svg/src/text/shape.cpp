// Bidirectional reordering and shaping of text chunks.
//
// A chunk, which each absolute position opens, is one paragraph of the Unicode bidirectional algorithm (UAX
// #9) with a left-to-right base, as SVG 1.1 section 10.4 asks. FriBidi gives the embedding levels, loaded at
// run time so that text without such characters does not pay for it. Each run of one font and one level that
// is written right to left, or holds a combining mark or a character of a script whose letters join, is then
// shaped as a whole, across the elements in it: the first character of each cluster takes its glyphs, and
// the others of the cluster are merged into it. Last, the characters are put into the order of display by
// reversing, from the highest level down to the lowest odd one, each sequence at that level or above (rule
// L2). The chunk's position moves to the character that is now its first, which also takes its line if it
// has none of its own. Text without such characters is left as it is.

#include <fribidi.h>

#include <algorithm>
#include <numeric>

#include <kiv/core/sharedlibrary.h>

#include "text/content.h"

namespace kivsvg {
namespace {

// Right-to-left and joining scripts, bidi controls, and the blocks of combining marks, which shaping sets on
// their base.
constexpr std::pair<char32_t, char32_t> ComplexRanges[] = {
    {0x0300, 0x036F}, {0x0590, 0x08FF}, {0x0900, 0x0DFF},   {0x0F00, 0x109F},
    {0x1780, 0x17FF}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200C, 0x200F},
    {0x202A, 0x202E}, {0x2066, 0x2069}, {0x20D0, 0x20FF},   {0xFB1D, 0xFDFF},
    {0xFE20, 0xFE2F}, {0xFE70, 0xFEFE}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}};

bool IsComplex(char32_t codePoint) {
  return codePoint >= ComplexRanges[0].first && std::ranges::any_of(ComplexRanges, [=](const auto& range) {
           return codePoint >= range.first && codePoint <= range.second;
         });
}

struct TFriBidi : kiv::TSharedLibraryTable {
  using TSharedLibraryTable::TSharedLibraryTable;

  KIV_LIBRARY_FUNCTION(fribidi_get_bidi_types);
  KIV_LIBRARY_FUNCTION(fribidi_get_bracket_types);
  KIV_LIBRARY_FUNCTION(fribidi_get_par_embedding_levels_ex);
};

// Null if FriBidi cannot be loaded; then every character keeps the base level.
const TFriBidi* FriBidi() {
  struct TLoaded {
    kiv::TSharedLibrary Library{"libfribidi.so.0"};
    TFriBidi Api{Library};
  };
  static const TLoaded* const loaded = new TLoaded;  // Kept for the life of the process.
  return loaded->Api.IsComplete() ? &loaded->Api : nullptr;
}

class TShaper {
 public:
  explicit TShaper(TTextContent& content) : FContent(content), FMoved(content.Chars.size()) {
    std::iota(FMoved.begin(), FMoved.end(), size_t{0});
  }

  void ShapeChunks() {
    std::vector<TSVGTextChar>& chars = FContent.Chars;
    const auto opensChunk = [](const TSVGTextChar& c) { return c.X || c.Y; };
    for (auto first = chars.begin(); first != chars.end();) {
      const auto end = std::find_if(first + 1, chars.end(), opensChunk);
      const std::span chunk(first, end);
      if (std::ranges::any_of(chunk, [](const TSVGTextChar& c) { return IsComplex(c.CodePoint); })) {
        const size_t offset = static_cast<size_t>(first - chars.begin());
        FindLevels(chunk);
        ShapeRuns(chunk);
        Reorder(chunk, offset);
      }
      first = end;
    }
    MoveBands();
  }

 private:
  void FindLevels(std::span<const TSVGTextChar> chunk) {
    FLevels.assign(chunk.size(), 0);
    const TFriBidi* const api = FriBidi();
    if (!api || chunk.size() > static_cast<size_t>(std::numeric_limits<FriBidiStrIndex>::max())) return;
    std::vector<FriBidiChar> text;
    text.reserve(chunk.size());
    for (const TSVGTextChar& c : chunk) text.push_back(c.CodePoint != 0 ? c.CodePoint : U'\uFFFC');
    const auto length = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    api->fribidi_get_bidi_types(text.data(), length, types.data());
    api->fribidi_get_bracket_types(text.data(), length, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_LTR;
    if (api->fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                                 FLevels.data()) == 0) {
      std::ranges::fill(FLevels, 0);
    }
  }

  // A run ends where the font or the level changes, and at what has no code point or no room. Other
  // properties of its spans, such as paint, do not end it.
  void ShapeRuns(std::span<TSVGTextChar> chunk) {
    const auto joins = [&](size_t i, size_t j) {
      const TSVGTextChar& a = chunk[i];
      const TSVGTextChar& b = chunk[j];
      return IsSameFont(a, b) && FLevels[i] == FLevels[j] && b.CodePoint != 0 && !b.Span->IsInError() &&
             a.Turn == b.Turn;
    };
    for (size_t first = 0; first < chunk.size();) {
      size_t end = first + 1;
      while (end < chunk.size() && joins(first, end)) ++end;
      const std::span run = chunk.subspan(first, end - first);
      const TSVGTextChar& head = run.front();
      const bool rightToLeft = FLevels[first] % 2 != 0;  // Which also mirrors brackets.
      // Upright glyphs of vertical text are set one by one.
      const bool alongLine = !FContent.Vertical || head.IsSideways();
      if (alongLine && head.Font && head.CodePoint != 0 && !head.Span->IsInError() &&
          (rightToLeft ||
           std::ranges::any_of(run, [](const TSVGTextChar& c) { return IsComplex(c.CodePoint); }))) {
        ShapeRun(run, rightToLeft);
      }
      first = end;
    }
  }

  void ShapeRun(std::span<TSVGTextChar> run, bool rightToLeft) {
    FCodePoints.clear();
    for (const TSVGTextChar& c : run) FCodePoints.push_back(c.CodePoint);
    if (!run.front().Font->ShapeGlyphRun(FCodePoints, rightToLeft, FGlyphs)) return;
    for (TSVGTextChar& c : run) {
      c.Shaped.clear();
      c.ShapedAdvance = 0;
      c.Merged = true;
    }
    for (const TSVGShapedGlyph& glyph : FGlyphs) {
      TSVGTextChar& c = run[std::min(glyph.Cluster, run.size() - 1)];
      if (c.Shaped.empty()) c.Glyph = glyph.Index;
      c.Shaped.push_back({glyph.Index, {c.ShapedAdvance + glyph.OffsetX, glyph.OffsetY}});
      c.ShapedAdvance += glyph.Advance;
      c.Merged = false;
    }
  }

  void Reorder(std::span<TSVGTextChar> chunk, size_t offset) {
    const FriBidiLevel highest = *std::ranges::max_element(FLevels);
    if (highest == 0) return;
    FriBidiLevel lowestOdd = highest;
    for (const FriBidiLevel level : FLevels) {
      if (level % 2 != 0) lowestOdd = std::min(lowestOdd, level);
    }
    std::vector<size_t> order(chunk.size());
    std::iota(order.begin(), order.end(), size_t{0});
    for (FriBidiLevel level = highest; level >= lowestOdd; --level) {
      for (size_t first = 0; first < order.size();) {
        if (FLevels[order[first]] < level) {
          ++first;
          continue;
        }
        size_t end = first + 1;
        while (end < order.size() && FLevels[order[end]] >= level) ++end;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(first),
                     order.begin() + static_cast<std::ptrdiff_t>(end));
        first = end;
      }
    }

    // The chunk's position in the direction of writing moves to its new first character; the line across
    // stays with each character that has one.
    std::optional<double> TSVGTextChar::*const along =
        FContent.Vertical ? &TSVGTextChar::Y : &TSVGTextChar::X;
    std::optional<double> TSVGTextChar::*const across =
        FContent.Vertical ? &TSVGTextChar::X : &TSVGTextChar::Y;
    const std::optional<double> start = std::exchange(chunk.front().*along, std::nullopt);
    const std::optional<double> line = chunk.front().*across;
    std::vector<TSVGTextChar> logical(std::make_move_iterator(chunk.begin()),
                                      std::make_move_iterator(chunk.end()));
    for (size_t visual = 0; visual < order.size(); ++visual) {
      chunk[visual] = std::move(logical[order[visual]]);
      FMoved[offset + order[visual]] = offset + visual;
    }
    // A character merged into a cluster takes no place of its own, so the position goes to the first that
    // does.
    const auto opener = std::ranges::find_if(chunk, [](const TSVGTextChar& c) { return !c.Merged; });
    TSVGTextChar& first = opener == chunk.end() ? chunk.front() : *opener;
    first.*along = start;
    if (!(first.*across)) first.*across = line;
  }

  // A decorated element spans from the first to the last place that its characters moved to.
  void MoveBands() {
    for (TDecoratedRange& range : FContent.Decorated) {
      const size_t end = std::min(range.End, FMoved.size());
      if (range.First >= end) continue;
      const auto [low, high] = std::minmax_element(FMoved.begin() + static_cast<std::ptrdiff_t>(range.First),
                                                   FMoved.begin() + static_cast<std::ptrdiff_t>(end));
      range.First = *low;
      range.End = *high + 1;
    }
  }

  TTextContent& FContent;
  std::vector<size_t> FMoved;  // Where each character went.
  std::vector<FriBidiLevel> FLevels;
  std::vector<char32_t> FCodePoints;
  std::vector<TSVGShapedGlyph> FGlyphs;
};

}  // namespace

void ShapeText(TTextContent& content) {
  if (std::ranges::none_of(content.Chars, [](const TSVGTextChar& c) { return IsComplex(c.CodePoint); })) {
    return;
  }
  TShaper(content).ShapeChunks();
}

}  // namespace kivsvg
