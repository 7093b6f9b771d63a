// HEIF keeps the properties of its items in boxes of the ISO base media file format (ISO/IEC 14496-12 and
// 23008-12). The top-level "meta" box holds "iprp", in which "ipco" lists the properties and the "ipma" boxes
// give each item the 1-based indexes of its own. A box is a 32-bit big-endian size (1: a 64-bit size follows;
// 0: up to the end), a four-character type and its content; a full box begins with a version byte and 24 bits
// of flags.

#include "heif/boxes.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace kiv::heif {
namespace {

struct TBox {
  std::string_view Type;
  TByteSpan Content;
};

constexpr size_t FullBoxHeader = 4;

// The boxes that lie one after another in `bytes`, up to the first that does not fit.
std::vector<TBox> Children(TByteSpan bytes) {
  std::vector<TBox> boxes;
  while (bytes.size() >= 8) {
    uint64_t size = LoadBE<uint32_t>(bytes.data());
    size_t header = 8;
    if (size == 1) {
      if (bytes.size() < 16) break;
      size = LoadBE<uint64_t>(&bytes[8]);
      header = 16;
    } else if (size == 0) {
      size = bytes.size();
    }
    if (size < header || size > bytes.size()) break;
    boxes.push_back({AsText(bytes.subspan(4, 4)), bytes.subspan(header, size - header)});
    bytes = bytes.subspan(size);
  }
  return boxes;
}

std::optional<TByteSpan> Child(TByteSpan bytes, std::string_view type) {
  const std::vector<TBox> boxes = Children(bytes);
  const auto found = std::ranges::find(boxes, type, &TBox::Type);
  return found == boxes.end() ? std::nullopt : std::optional(found->Content);
}

// Big-endian numbers one after another. Past the end it reads 0 and stays failed.
class TCursor {
 public:
  explicit TCursor(TByteSpan bytes) : FBytes(bytes) {}

  bool Failed() const { return FFailed; }

  uint32_t Read(size_t size) {
    if (FFailed || FBytes.size() < size) {
      FFailed = true;
      return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value = value << 8 | FBytes[i];
    FBytes = FBytes.subspan(size);
    return value;
  }

 private:
  TByteSpan FBytes;
  bool FFailed = false;
};

bool Turns(const TBox& property) {
  if (property.Type == "imir") return true;
  return property.Type == "irot" && !property.Content.empty() && (property.Content[0] & 3) != 0;
}

bool AssignsTurn(TByteSpan ipma, uint32_t item, std::span<const TBox> properties) {
  TCursor cursor(ipma);
  const uint32_t version = cursor.Read(1);
  const bool wideIndexes = (cursor.Read(3) & 1) != 0;
  const uint32_t entries = cursor.Read(4);
  for (uint32_t entry = 0; entry < entries && !cursor.Failed(); ++entry) {
    const uint32_t id = cursor.Read(version < 1 ? 2 : 4);
    const uint32_t associations = cursor.Read(1);
    for (uint32_t i = 0; i < associations && !cursor.Failed(); ++i) {
      const uint32_t index = cursor.Read(wideIndexes ? 2 : 1) & (wideIndexes ? 0x7FFF : 0x7F);
      if (id == item && index >= 1 && index <= properties.size() && Turns(properties[index - 1])) return true;
    }
  }
  return false;
}

}  // namespace

bool TurnsItem(TByteSpan file, uint32_t item) {
  const std::optional<TByteSpan> meta = Child(file, "meta");
  if (!meta || meta->size() < FullBoxHeader) return false;
  const std::optional<TByteSpan> iprp = Child(meta->subspan(FullBoxHeader), "iprp");
  if (!iprp) return false;
  const std::vector<TBox> boxes = Children(*iprp);
  const auto ipco = std::ranges::find(boxes, "ipco", &TBox::Type);
  if (ipco == boxes.end()) return false;
  const std::vector<TBox> properties = Children(ipco->Content);
  return std::ranges::any_of(boxes, [&](const TBox& box) {
    return box.Type == "ipma" && AssignsTurn(box.Content, item, properties);
  });
}

}  // namespace kiv::heif
