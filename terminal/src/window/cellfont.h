#pragma once

#include <fontconfig/fontconfig.h>
#include <freetype/freetype.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include <kiv/core/handle.h>

namespace kivterm {

struct TGlyph {
  int Left = 0;  // From the corner of its cell.
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Advances = true;  // False for a mark that is drawn back over the character before it.
  std::vector<uint8_t> Coverage;
};

// A monospaced font, with the system's other fonts for the characters that it lacks.
class TCellFont {
 public:
  // An empty name stands for the system's monospaced font. Raises ETerminal.
  explicit TCellFont(const std::string& file);

  int CellWidth() const { return FCellWidth; }
  int CellHeight() const { return FCellHeight; }
  int Baseline() const { return FBaseline; }

  // Valid until the next call.
  const TGlyph& Glyph(char32_t c, bool bold, bool italic);

 private:
  FT_Face Open(const std::string& file, int index);
  FT_Face SystemFaceFor(char32_t c);
  TGlyph Render(char32_t c, bool bold, bool italic);

  kiv::THandle<FT_LibraryRec_, FT_Done_FreeType> FLibrary;
  kiv::THandle<FcConfig, FcConfigDestroy> FConfig;
  kiv::THandle<FcFontSet, FcFontSetDestroy> FSystemFonts;  // The most suitable first.
  std::map<std::pair<std::string, int>, kiv::THandle<FT_FaceRec_, FT_Done_Face>> FFaces;
  FT_Face FMain = nullptr;
  int FCellWidth = 0;
  int FCellHeight = 0;
  int FBaseline = 0;
  std::unordered_map<uint32_t, TGlyph> FGlyphs;
};

}  // namespace kivterm
