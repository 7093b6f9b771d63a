#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/stream.h>

namespace kiv::pdf {

// The zlib format, for FlateDecode.
TBytes Deflate(TByteSpan bytes);

// "7 0 R".
std::string Reference(int object);

// The file structure (ISO 32000-1, section 7.5): a header, numbered objects in any order, and their index.
class TObjectWriter {
 public:
  explicit TObjectWriter(TStream& stream);

  // Gives the first of `count` consecutive object numbers. Each must be written before Finish.
  int Reserve(size_t count = 1);

  // `entries` are those of the dictionary, without its brackets; a stream's length and filter are added.
  void WriteDictionary(int object, std::string_view entries);
  void WriteStream(int object, std::string_view entries, TByteSpan deflated);

  // The same under a new number. They return a reference to it.
  std::string AddDictionary(std::string_view entries);
  std::string AddStream(std::string_view entries, TByteSpan deflated);

  void Finish(std::string_view trailerEntries);

 private:
  void Write(std::string_view text);

  TStream& FStream;
  uint64_t FPosition = 0;
  std::vector<uint64_t> FOffsets;
};

}  // namespace kiv::pdf
