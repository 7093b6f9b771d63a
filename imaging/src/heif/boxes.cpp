// HEIF keeps the properties of its items in boxes of the ISO base media file format (ISO/IEC 14496-12 and
// 23008-12). The top-level "meta" box holds "iprp", in which "ipco" lists the properties and the "ipma" boxes
// give each item the 1-based indexes of its own. A box is a 32-bit big-endian size (1: a 64-bit size follows;
// 0: up to the end), a four-character type and its content; a full box begins with a version byte and 24 bits
// of flags. "iinf" names each item's type, "iloc" says where its data lies: in the file, or in "idat".

#include "heif/boxes.h"

#include <algorithm>
#include <limits>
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

  uint64_t Read(size_t size) {
    if (FFailed || FBytes.size() < size) {
      FFailed = true;
      return 0;
    }
    uint64_t value = 0;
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

std::optional<TByteSpan> Meta(TByteSpan file) {
  const std::optional<TByteSpan> meta = Child(file, "meta");
  if (!meta || meta->size() < FullBoxHeader) return std::nullopt;
  return meta->subspan(FullBoxHeader);
}

bool IsGrid(TByteSpan meta, uint32_t item) {
  const std::optional<TByteSpan> iinf = Child(meta, "iinf");
  if (!iinf || iinf->empty()) return false;
  const size_t countSize = (*iinf)[0] == 0 ? 2 : 4;
  if (iinf->size() < FullBoxHeader + countSize) return false;
  for (const TBox& infe : Children(iinf->subspan(FullBoxHeader + countSize))) {
    TCursor cursor(infe.Content);
    const uint64_t version = cursor.Read(1);
    cursor.Read(3);
    if (infe.Type != "infe" || version < 2) continue;
    const size_t idSize = version == 2 ? 2 : 4;
    const uint64_t id = cursor.Read(idSize);
    const size_t typeAt = FullBoxHeader + idSize + 2;  // After the protection index.
    if (id == item)
      return infe.Content.size() >= typeAt + 4 && AsText(infe.Content.subspan(typeAt, 4)) == "grid";
  }
  return false;
}

// The start of the item's first extent.
std::optional<TByteSpan> ItemData(TByteSpan file, TByteSpan meta, uint32_t item) {
  const std::optional<TByteSpan> iloc = Child(meta, "iloc");
  if (!iloc) return std::nullopt;
  TCursor cursor(*iloc);
  const uint64_t version = cursor.Read(1);
  cursor.Read(3);
  const uint64_t sizes = cursor.Read(2);
  // A field is 4 or 8 bytes long, or absent. libheif takes any other size for absent, and so does this, to
  // find an item's data where libheif finds it.
  const auto fieldSize = [](uint64_t size) -> size_t { return size == 4 || size == 8 ? size : 0; };
  const size_t offsetSize = fieldSize(sizes >> 12 & 15), lengthSize = fieldSize(sizes >> 8 & 15);
  const size_t baseSize = fieldSize(sizes >> 4 & 15), indexSize = version >= 1 ? fieldSize(sizes & 15) : 0;
  const uint64_t count = cursor.Read(version < 2 ? 2 : 4);
  for (uint64_t i = 0; i < count && !cursor.Failed(); ++i) {
    const uint64_t id = cursor.Read(version < 2 ? 2 : 4);
    const uint64_t method = version >= 1 ? cursor.Read(2) & 15 : 0;
    cursor.Read(2);
    const uint64_t base = cursor.Read(baseSize);
    const uint64_t extents = cursor.Read(2);
    for (uint64_t extent = 0; extent < extents && !cursor.Failed(); ++extent) {
      cursor.Read(indexSize);
      const uint64_t offset = base + cursor.Read(offsetSize);
      cursor.Read(lengthSize);
      if (id != item || extent > 0 || cursor.Failed()) continue;
      const std::optional<TByteSpan> source = method == 1 ? Child(meta, "idat") : std::optional(file);
      if (method > 1 || !source || offset > source->size()) return std::nullopt;
      return source->subspan(offset);
    }
  }
  return std::nullopt;
}

bool AssignsTurn(TByteSpan ipma, uint32_t item, std::span<const TBox> properties) {
  TCursor cursor(ipma);
  const uint64_t version = cursor.Read(1);
  const bool wideIndexes = (cursor.Read(3) & 1) != 0;
  const uint64_t entries = cursor.Read(4);
  for (uint32_t entry = 0; entry < entries && !cursor.Failed(); ++entry) {
    const uint64_t id = cursor.Read(version < 1 ? 2 : 4);
    const uint64_t associations = cursor.Read(1);
    for (uint32_t i = 0; i < associations && !cursor.Failed(); ++i) {
      const uint64_t index = cursor.Read(wideIndexes ? 2 : 1) & (wideIndexes ? 0x7FFF : 0x7F);
      if (id == item && index >= 1 && index <= properties.size() && Turns(properties[index - 1])) return true;
    }
  }
  return false;
}

}  // namespace

bool TurnsItem(TByteSpan file, uint32_t item) {
  const std::optional<TByteSpan> meta = Meta(file);
  if (!meta) return false;
  const std::optional<TByteSpan> iprp = Child(*meta, "iprp");
  if (!iprp) return false;
  const std::vector<TBox> boxes = Children(*iprp);
  const auto ipco = std::ranges::find(boxes, "ipco", &TBox::Type);
  if (ipco == boxes.end()) return false;
  const std::vector<TBox> properties = Children(ipco->Content);
  return std::ranges::any_of(boxes, [&](const TBox& box) {
    return box.Type == "ipma" && AssignsTurn(box.Content, item, properties);
  });
}

int64_t GridPixels(TByteSpan file, uint32_t item) {
  const std::optional<TByteSpan> meta = Meta(file);
  if (!meta || !IsGrid(*meta, item)) return 0;
  const std::optional<TByteSpan> data = ItemData(file, *meta, item);
  if (!data) return 0;
  TCursor cursor(*data);
  cursor.Read(1);
  const size_t sideSize = (cursor.Read(1) & 1) != 0 ? 4 : 2;
  cursor.Read(2);  // The rows and columns of tiles.
  const uint64_t width = cursor.Read(sideSize);
  const uint64_t height = cursor.Read(sideSize);
  if (cursor.Failed()) return 0;
  // Two sides of 32 bits multiply within 64 bits, but not always within a signed count; such a grid is past
  // every budget.
  return static_cast<int64_t>(std::min<uint64_t>(width * height, std::numeric_limits<int64_t>::max()));
}

}  // namespace kiv::heif
