/*
 * Writes a PDF from front to back, noting where each numbered object begins so that Finish can
 * write the index from those positions. All output passes through Write, which keeps FPosition
 * equal to the bytes written; text sent to the stream directly would shift every later offset.
 * Finish comes last.
 */
#include "objectwriter.h"

#include <fmt/core.h>
#include <zlib.h>

#include <kiv/pdf/types.h>

namespace kiv::pdf {
namespace {

// Higher levels take several times as long over operators and save little.
constexpr int CompressionLevel = 3;

}  // namespace

TBytes Deflate(TByteSpan bytes) {
  // The bound covers the worst case, so the buffer is large enough for any input; compress2 then
  // puts the real length in `size`.
  uLongf size = compressBound(bytes.size());
  TBytes deflated(size);
  const int status = compress2(deflated.data(), &size, bytes.data(), bytes.size(), CompressionLevel);
  if (status != Z_OK) throw EPDF(fmt::format("Cannot compress a PDF stream: {}", zError(status)));
  deflated.resize(size);
  deflated.shrink_to_fit();
  return deflated;
}

std::string Reference(int object) { return fmt::format("{} 0 R", object); }

TObjectWriter::TObjectWriter(TStream& stream) : FStream(stream) {
  Write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");  // The comment marks the file as binary.
}

int TObjectWriter::Reserve(size_t count) {
  // Object 0 heads the list of free entries, so numbers start at 1 and object n has its offset at
  // n - 1. After three objects, Reserve(2) returns 4 and hands out 4 and 5.
  const int first = static_cast<int>(FOffsets.size()) + 1;
  FOffsets.resize(FOffsets.size() + count);
  return first;
}

void TObjectWriter::WriteDictionary(int object, std::string_view entries) {
  FOffsets[object - 1] = FPosition;
  Write(fmt::format("{} 0 obj\n<< {} >>\nendobj\n", object, entries));
}

void TObjectWriter::WriteStream(int object, std::string_view entries, TByteSpan deflated) {
  FOffsets[object - 1] = FPosition;
  // The length counts the compressed bytes alone, without the line break before endstream.
  Write(fmt::format("{} 0 obj\n<< /Length {} /Filter /FlateDecode {} >>\nstream\n", object, deflated.size(),
                    entries));
  Write(AsText(deflated));
  Write("\nendstream\nendobj\n");
}

std::string TObjectWriter::AddDictionary(std::string_view entries) {
  const int object = Reserve();
  WriteDictionary(object, entries);
  return Reference(object);
}

std::string TObjectWriter::AddStream(std::string_view entries, TByteSpan deflated) {
  const int object = Reserve();
  WriteStream(object, entries, deflated);
  return Reference(object);
}

void TObjectWriter::Finish(std::string_view trailerEntries) {
  const size_t size = FOffsets.size() + 1;
  std::string index = fmt::format("xref\n0 {}\n0000000000 65535 f \n", size);
  // An entry must be exactly 20 bytes, which is why a space precedes the line break.
  for (const uint64_t offset : FOffsets) index += fmt::format("{:010} 00000 n \n", offset);
  // The index is not yet written, so FPosition is still the place where it will start.
  index += fmt::format("trailer\n<< /Size {} {} >>\nstartxref\n{}\n%%EOF\n", size, trailerEntries, FPosition);
  Write(index);
}

void TObjectWriter::Write(std::string_view text) {
  FStream.WriteText(text);
  FPosition += text.size();
}

}  // namespace kiv::pdf
