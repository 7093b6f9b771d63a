#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/errors.h>
#include <kiv/core/stringmap.h>

namespace kiv {

// A name or value was to be written that would not read back as itself.
class EIniError : public EError {
 public:
  using EError::EError;
};

enum TIniCase : uint8_t { icIgnoreCase, icMatchCase };

// INI text in memory. Sections and keys keep their order.
//
// Reading never fails. Lines are trimmed, and so are keys and values. Empty lines, those that start with ";"
// and those before the first "[section]" are dropped. A repeated section continues the first; of a repeated
// key the first counts. Double quotes around a value keep the blanks at its ends, and are written only where
// they are needed.
class TIniFile {
 public:
  struct TEntry {
    std::string Key;
    std::string Value;
    bool HasValue = true;  // False for a line without "=", which is all key.
  };

  explicit TIniFile(TIniCase nameCase = icIgnoreCase) : FNameCase(nameCase) {}

  static TIniFile FromText(std::string_view text, TIniCase nameCase = icIgnoreCase);

  // Raises EFileError if the file cannot be read.
  static TIniFile FromFile(std::string_view path, TIniCase nameCase = icIgnoreCase);

  std::string Text() const;

  std::vector<std::string> SectionNames() const;
  bool HasSection(std::string_view section) const { return FindSection(section) != nullptr; }
  bool HasKey(std::string_view section, std::string_view key) const {
    return FindEntry(section, key) != nullptr;
  }

  // The lines of a section; none if it is absent. Valid until the next write.
  const std::vector<TEntry>& Entries(std::string_view section) const;

  // These give `fallback` for a key that is absent, or whose value is not of the type. A Boolean is an
  // integer, or true, false, yes, no, on or off.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view fallback = {}) const;
  int ReadInteger(std::string_view section, std::string_view key, int fallback = 0) const;
  bool ReadBool(std::string_view section, std::string_view key, bool fallback = false) const;

  // These add the section and the key if need be. They raise EIniError for a line break anywhere, for a name
  // with blanks at its ends, and for a key that is empty, holds "=" or starts with "[" or ";". Booleans
  // become 1 and 0.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int64_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  // Writes a key that stands alone on its line.
  void WriteKey(std::string_view section, std::string_view key);

 private:
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
    TStringMap<size_t> Index;  // Of Entries, by IndexKey.
  };

  std::string IndexKey(std::string_view name) const;
  const TSection* FindSection(std::string_view name) const;
  const TEntry* FindEntry(std::string_view section, std::string_view key) const;
  TSection& NeedSection(std::string_view name);
  void Write(std::string_view section, TEntry entry);

  TIniCase FNameCase;
  std::vector<TSection> FSections;
  TStringMap<size_t> FIndex;  // Of FSections, by IndexKey.
};

}  // namespace kiv
