#include "inlines/pieces.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quill {
namespace {

// A run of delimiters, and what has become of it.
struct TRun {
  const TPiece* Piece;
  size_t Length;
  size_t Unused;
  // The width, 1 or 2, of each emphasis that it ends and then of each that it starts, innermost first.
  std::string Widths;
  size_t Closes = 0;  // How many of them it ends.

  std::string_view ClosingWidths() const { return std::string_view(Widths).substr(0, Closes); }
  std::string_view OpeningWidths() const { return std::string_view(Widths).substr(Closes); }

  char Sign() const { return Piece->Text[0]; }
};

bool CanPair(const TRun& opener, const TRun& closer) {
  const bool ambiguous = opener.Piece->CanClose || closer.Piece->CanOpen;
  return opener.Sign() == closer.Sign() &&
         !(ambiguous && closer.Length % 3 != 0 && (opener.Length + closer.Length) % 3 == 0);
}

// Each closer takes the nearest opener that fits. Where none does, the place is remembered for closers of its
// sort, so that no stretch of the stack is searched twice.
void PairRuns(std::span<TRun> runs) {
  std::vector<TRun*> openers;
  std::array<size_t, 12> floors{};
  for (TRun& run : runs) {
    size_t& floor = floors[(run.Sign() == '*' ? 6 : 0) + (run.Piece->CanOpen ? 3 : 0) + run.Length % 3];
    while (run.Piece->CanClose && run.Unused > 0) {
      size_t depth = openers.size();
      while (depth > floor && !CanPair(*openers[depth - 1], run)) --depth;
      if (depth == floor) {
        floor = openers.size();
        break;
      }
      TRun& opener = *openers[depth - 1];
      const char width = opener.Unused >= 2 && run.Unused >= 2 ? 2 : 1;
      opener.Widths += width;
      opener.Unused -= width;
      run.Widths += width;
      ++run.Closes;
      run.Unused -= width;
      openers.resize(opener.Unused > 0 ? depth : depth - 1);
      for (size_t& other : floors) other = std::min(other, openers.size());
    }
    if (run.Piece->CanOpen && run.Unused > 0) openers.push_back(&run);
  }
}

class TTreeBuilder {
 public:
  // Room for as many nodes as there are pieces spares the growth of the list.
  explicit TTreeBuilder(size_t pieces) { FNodes.reserve(pieces); }

  void Add(TMarkdownTextNode&& node, size_t height) {
    FHeight = std::max(FHeight, FOpen.size() + height);
    TMarkdownTextNodeList& siblings = Siblings();
    if (node.Kind == nkText && !siblings.empty() && siblings.back().Kind == nkText) {
      siblings.back().Text += node.Text;
    } else if (node.Kind != nkText || !node.Text.empty()) {
      siblings.push_back(std::move(node));
    }
  }

  // The same for plain text, without a node to move.
  void AddText(int line, std::string&& text) {
    FHeight = std::max(FHeight, FOpen.size());
    TMarkdownTextNodeList& siblings = Siblings();
    if (!siblings.empty() && siblings.back().Kind == nkText) {
      siblings.back().Text += text;
    } else if (!text.empty()) {
      siblings.push_back({.Kind = nkText, .Line = line, .Text = std::move(text)});
    }
  }

  void Add(const TRun& run) {
    for (const char width : run.ClosingWidths()) Close(run, width);
    AddSigns(run, run.Unused);
    const std::string_view opening = run.OpeningWidths();
    for (auto width = opening.rbegin(); width != opening.rend(); ++width) Open(run, *width);
  }

  TMarkdownTextNodeList Finish(size_t& height) {
    height = FHeight;
    return std::move(FNodes);
  }

 private:
  TMarkdownTextNodeList& Siblings() { return FOpen.empty() ? FNodes : FOpen.back().Children; }

  void AddSigns(const TRun& run, size_t count) { AddText(run.Piece->Line, std::string(count, run.Sign())); }

  void Open(const TRun& run, char width) {
    if (FOpen.size() < MaxNesting)
      return FOpen.push_back({width == 2 ? nkStrong : nkEmphasis, run.Piece->Line});
    ++FTooDeep;
    AddSigns(run, width);
  }

  void Close(const TRun& run, char width) {
    if (FTooDeep > 0) {
      --FTooDeep;
      return AddSigns(run, width);
    }
    TMarkdownTextNode node = std::move(FOpen.back());
    FOpen.pop_back();
    Add(std::move(node), 1);
  }

  TMarkdownTextNodeList FNodes;
  TMarkdownTextNodeList FOpen;
  size_t FTooDeep = 0;  // How many open pairs stay text.
  size_t FHeight = 0;
};

bool IsRun(const TPiece& piece) { return piece.CanOpen || piece.CanClose; }

}  // namespace

TMarkdownTextNodeList BuildNodes(std::span<TPiece> pieces, size_t& height) {
  std::vector<TRun> runs;
  runs.reserve(std::ranges::count_if(pieces, IsRun));
  for (const TPiece& piece : pieces) {
    if (IsRun(piece)) {
      runs.push_back({.Piece = &piece, .Length = piece.Text.size(), .Unused = piece.Text.size()});
    }
  }
  PairRuns(runs);

  TTreeBuilder builder(pieces.size());
  auto run = runs.begin();
  for (TPiece& piece : pieces) {
    if (IsRun(piece)) {
      builder.Add(*run++);
    } else {
      if (!piece.Node && piece.Kind == nkText) {
        builder.AddText(piece.Line, std::move(piece.Text));
      } else {
        builder.Add(piece.TakeNode(), piece.Height);
      }
    }
  }
  return builder.Finish(height);
}

}  // namespace quill
