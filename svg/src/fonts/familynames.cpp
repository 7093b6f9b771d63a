// An OpenType file starts with a table directory (a collection with the offsets of its fonts' directories);
// the `name` table holds records of (platform, encoding, language, name id) and their strings. FreeType takes
// a face's family from name 21, 16 or 1, from one record of its choice, read as UTF-16 or as single bytes, in
// either case ending at a zero and with '?' for what is not printable ASCII. A binary Type 1 file starts
// with a clear-text segment in which the font dictionary gives `/FamilyName (...)`, which FreeType copies
// as it stands. Whatever FreeType chooses is thus among the names found here, so that only the files that
// may have a family need to be opened to learn which they have.

#include "fonts/familynames.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string_view>

#include <kiv/core/files.h>

namespace kivsvg {
namespace {

// Larger tables than these are left to FreeType, which then opens the file at once.
constexpr uint32_t MaxNameTableSize = 1 << 20;
constexpr uint32_t MaxTypeOneClearText = 1 << 20;
constexpr uint16_t FamilyNameIds[] = {1, 16, 21};

class TFontFileReader {
 public:
  explicit TFontFileReader(const std::string& fileName) : FStream(fileName, std::ios::binary) {}

  bool Read(uint64_t offset, size_t size, std::string& bytes) {
    bytes.resize(size);
    FStream.clear();
    FStream.seekg(static_cast<std::streamoff>(offset));
    FStream.read(bytes.data(), static_cast<std::streamsize>(size));
    return FStream.gcount() == static_cast<std::streamsize>(size);
  }

 private:
  std::ifstream FStream;
};

uint32_t BigEndian(std::string_view bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

char PrintableOrQuery(uint32_t code) { return code < 32 || code > 127 ? '?' : static_cast<char>(code); }

std::string AsciiOfUtf16(std::string_view bytes) {
  std::string name;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const uint32_t code = BigEndian(bytes, at, 2);
    if (code == 0) break;
    name += PrintableOrQuery(code);
  }
  return name;
}

std::string AsciiOfBytes(std::string_view bytes) {
  std::string name;
  for (const char c : bytes) {
    if (c == 0) break;
    name += PrintableOrQuery(static_cast<uint8_t>(c));
  }
  return name;
}

bool IsSfntVersion(uint32_t version) {
  return version == 0x00010000 || version == 0x4F54544F /* OTTO */ || version == 0x74727565 /* true */ ||
         version == 0x74797031 /* typ1 */;
}

// The `name` table of the font whose directory starts at `offset`.
bool ReadNameTable(TFontFileReader& file, uint64_t offset, std::string& table) {
  std::string header;
  if (!file.Read(offset, 12, header) || !IsSfntVersion(BigEndian(header, 0, 4))) return false;
  const uint32_t tableCount = BigEndian(header, 4, 2);
  std::string directory;
  if (!file.Read(offset + 12, size_t{tableCount} * 16, directory)) return false;
  for (size_t at = 0; at < directory.size(); at += 16) {
    if (directory.compare(at, 4, "name") != 0) continue;
    const uint32_t length = BigEndian(directory, at + 12, 4);
    return length <= MaxNameTableSize && file.Read(BigEndian(directory, at + 8, 4), length, table);
  }
  return false;
}

bool AddSfntNames(TFontFileReader& file, std::vector<std::string>& names) {
  std::string header;
  if (!file.Read(0, 16, header)) return false;
  const uint64_t offset = header.compare(0, 4, "ttcf") == 0 ? BigEndian(header, 12, 4) : 0;
  std::string table;
  if (!ReadNameTable(file, offset, table) || table.size() < 6) return false;
  const uint32_t count = BigEndian(table, 2, 2);
  const uint32_t storage = BigEndian(table, 4, 2);
  for (size_t record = 6; record + 12 <= table.size() && record < 6 + size_t{count} * 12; record += 12) {
    const uint32_t id = BigEndian(table, record + 6, 2);
    if (std::ranges::find(FamilyNameIds, id) == std::end(FamilyNameIds)) continue;
    const size_t start = size_t{storage} + BigEndian(table, record + 10, 2);
    const size_t length = BigEndian(table, record + 8, 2);
    if (start > table.size() || length > table.size() - start) continue;
    const std::string_view bytes = std::string_view(table).substr(start, length);
    names.push_back(AsciiOfUtf16(bytes));
    names.push_back(AsciiOfBytes(bytes));
  }
  return true;
}

bool AddTypeOneName(TFontFileReader& file, std::vector<std::string>& names) {
  std::string header;
  if (!file.Read(0, 6, header) || header[0] != '\x80' || header[1] != '\x01') return false;
  const uint32_t length = static_cast<uint8_t>(header[2]) | static_cast<uint8_t>(header[3]) << 8 |
                          static_cast<uint8_t>(header[4]) << 16 | static_cast<uint32_t>(header[5]) << 24;
  std::string text;
  if (length > MaxTypeOneClearText || !file.Read(6, length, text)) return false;

  constexpr std::string_view Key = "/FamilyName";
  bool found = false;
  for (size_t at = text.find(Key); at != std::string::npos; at = text.find(Key, at + 1)) {
    const size_t open = text.find_first_not_of(" \t\r\n", at + Key.size());
    if (open == std::string::npos || text[open] != '(') return false;
    const size_t close = text.find_first_of("()\\", open + 1);
    if (close == std::string::npos || text[close] != ')') return false;
    names.push_back(text.substr(open + 1, close - open - 1));
    found = true;
  }
  return found;
}

}  // namespace

std::optional<std::vector<std::string>> SVGPossibleFamilyNames(const std::string& fileName) {
  TFontFileReader file(fileName);
  std::vector<std::string> names;
  if (!AddSfntNames(file, names) && !AddTypeOneName(file, names)) return std::nullopt;
  const std::string_view name = kiv::ExtractFileName(fileName);
  names.emplace_back(name.substr(0, name.size() - kiv::ExtractFileExt(name).size()));
  return names;
}

}  // namespace kivsvg
