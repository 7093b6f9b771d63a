#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kivterm {

// Stands between the host and libvterm. It follows the modes that libvterm hides or lacks, and passes on only
// whole, bounded characters and sequences: libvterm overruns its arrays on long parameter lists, loops on
// some repetitions, and loses characters that are cut in two.
class TOutputFilter {
 public:
  static constexpr size_t MaxParameters = 16;
  static constexpr int MaxParameterValue = 9999;
  static constexpr size_t MaxSequenceBytes = 256;
  // Code points in one cell; further combining marks are dropped.
  static constexpr size_t MaxClusterCodePoints = 16;

  // What to give to libvterm for these bytes. Valid until the next call.
  std::string_view Filter(std::string_view bytes);

  // Runs of printable ASCII in the last output of Filter that libvterm would put, as they are, into the cells
  // to the right of its cursor, one to a cell: neither insertion, margins nor another character set is in
  // force. Up to the line's last column, where wrapping begins, they can go to the model without libvterm.
  struct TTextRun {
    size_t Start = 0;
    size_t Length = 0;
  };
  std::span<const TTextRun> TextRuns() const { return FTextRuns; }

  // Repetitions of the last character printed, which belong at their place in the last output of Filter.
  // They fill the line up to its end at the most, as in tmux, so they are made where the cursor is known.
  struct TRepeat {
    size_t Position = 0;
    size_t Count = 0;
    char32_t Character = 0;
    int Width = 1;  // In cells.
  };
  std::span<const TRepeat> Repeats() const { return FRepeats; }

  // The host's text of a glyph that libvterm made of the output of Filter, up to `maxCodePoints` of it,
  // appended to `cluster`; false if there was more. libvterm takes recent emoji and ideographs for narrow, so
  // they pass it as unassigned code points that it knows to be wide. It knows nothing of emoji sequences, and
  // would give each emoji of one a cell of its own, so what continues a grapheme cluster passes it as
  // combining marks.
  static bool AppendHostCluster(const uint32_t* chars, size_t maxCodePoints, std::u16string& cluster);

  // TModeFlag bits.
  uint32_t Modes() const { return FModes; }

 private:
  enum class TState : uint8_t { Text, Escape, Control, String };
  // Where the last character printed leaves its grapheme cluster: none (after a control), open, in an emoji
  // sequence (an emoji and its extenders), or in one that a zero-width joiner has just continued.
  enum class TCluster : uint8_t { None, Open, Emoji, EmojiJoined };

  void Take(char c);
  void TakeText(char c);
  bool ContinuesEmoji(char32_t c);
  std::string WithUnknownColorsAsDefault(const std::string& parameters) const;
  void TrackCharacterSets(std::string_view intermediate, char final);
  bool WritesPlainText() const;
  void EndEscape(char final);
  void EndControl(char final);
  void SetMode(uint32_t mode, bool on) { FModes = on ? FModes | mode : FModes & ~mode; }
  void TrackModes(std::string_view leader, bool on);
  bool ParseParameters(std::string_view text, std::string& normalized);

  TState FState = TState::Text;
  uint32_t FModes = 0;
  std::string FSequence;   // What has followed ESC or CSI so far.
  std::string FCharacter;  // The start of a UTF-8 sequence.
  char32_t FLastPrinted = ' ';
  TCluster FCluster = TCluster::None;
  size_t FClusterSize = 0;  // Code points in the cell that marks would join.
  bool FInsertMode = false;
  bool FMarginsMode = false;
  uint8_t FOtherSets = 0;  // The bits of those of G0 to G3 that hold another set than ASCII.
  uint8_t FLeftSet = 0;    // The one of them that is shifted in.
  bool FSingleShift = false;
  bool FOtherSetsSeen = false;  // Since the last reset: a restored cursor may bring them back.
  bool FSetsUnknown = false;
  std::vector<TTextRun> FTextRuns;
  std::vector<TRepeat> FRepeats;
  std::vector<int> FParameters;
  std::string FOutput;
};

}  // namespace kivterm
