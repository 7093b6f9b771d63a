// HEIF keeps the properties of its items in boxes of the ISO base media file format (ISO/IEC 14496-12 and
// 23008-12). The top-level "meta" box holds "iprp", in which "ipco" lists the properties and the "ipma" boxes
// give each item the 1-based indexes of its own. A box is a 32-bit big-endian size (1: a 64-bit size follows;
// 0: up to the end), a four-character type and its content; a full box begins with a version byte and 24 bits
// of flags. "iinf" names each item's type, "iloc" says where its data lies: in the file, or in "idat"; "iref"
// holds boxes of one kind of reference each, from one item to a list of others ("dimg": a grid's tiles).

#include "heif/boxes.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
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

// The items that `item` refers to by references of `type`, in their order.
std::vector<uint32_t> References(TByteSpan meta, uint32_t item, std::string_view type) {
  const std::optional<TByteSpan> iref = Child(meta, "iref");
  if (!iref || iref->size() < FullBoxHeader) return {};
  const size_t idSize = (*iref)[0] == 0 ? 2 : 4;
  for (const TBox& reference : Children(iref->subspan(FullBoxHeader))) {
    TCursor cursor(reference.Content);
    if (reference.Type != type || cursor.Read(idSize) != item) continue;
    std::vector<uint32_t> items(cursor.Read(2));
    for (uint32_t& to : items) to = static_cast<uint32_t>(cursor.Read(idSize));
    if (!cursor.Failed()) return items;
  }
  return {};
}

// Adds the properties that the "ipma" box gives the item to `found`.
void AddAssigned(TByteSpan ipma, uint32_t item, std::span<const TBox> properties, std::vector<TBox>& found) {
  TCursor cursor(ipma);
  const uint64_t version = cursor.Read(1);
  const bool wideIndexes = (cursor.Read(3) & 1) != 0;
  const uint64_t entries = cursor.Read(4);
  for (uint32_t entry = 0; entry < entries && !cursor.Failed(); ++entry) {
    const uint64_t id = cursor.Read(version < 1 ? 2 : 4);
    const uint64_t associations = cursor.Read(1);
    for (uint32_t i = 0; i < associations && !cursor.Failed(); ++i) {
      const uint64_t index = cursor.Read(wideIndexes ? 2 : 1) & (wideIndexes ? 0x7FFF : 0x7F);
      if (id == item && index >= 1 && index <= properties.size()) found.push_back(properties[index - 1]);
    }
  }
}

// The item's properties, in the order of the "ipma" boxes.
std::vector<TBox> PropertiesOf(TByteSpan meta, uint32_t item) {
  const std::optional<TByteSpan> iprp = Child(meta, "iprp");
  if (!iprp) return {};
  const std::vector<TBox> boxes = Children(*iprp);
  const auto ipco = std::ranges::find(boxes, "ipco", &TBox::Type);
  if (ipco == boxes.end()) return {};
  const std::vector<TBox> properties = Children(ipco->Content);
  std::vector<TBox> found;
  for (const TBox& box : boxes) {
    if (box.Type == "ipma") AddAssigned(box.Content, item, properties, found);
  }
  return found;
}

// The size that the item's "ispe" states; 0 by 0 without one.
std::pair<uint32_t, uint32_t> ExtentOf(TByteSpan meta, uint32_t item) {
  for (const TBox& property : PropertiesOf(meta, item)) {
    TCursor cursor(property.Content);
    cursor.Read(FullBoxHeader);
    const auto width = static_cast<uint32_t>(cursor.Read(4));
    const auto height = static_cast<uint32_t>(cursor.Read(4));
    if (property.Type == "ispe" && !cursor.Failed()) return {width, height};
  }
  return {0, 0};
}

}  // namespace

bool TurnsItem(TByteSpan file, uint32_t item) {
  const std::optional<TByteSpan> meta = Meta(file);
  return meta && std::ranges::any_of(PropertiesOf(*meta, item), Turns);
}

int64_t TGrid::Pixels() const {
  return static_cast<int64_t>(
      std::min<uint64_t>(uint64_t{Width} * Height, std::numeric_limits<int64_t>::max()));
}

std::optional<TGrid> GridOf(TByteSpan file, uint32_t item) {
  const std::optional<TByteSpan> meta = Meta(file);
  if (!meta || !IsGrid(*meta, item)) return std::nullopt;
  const std::optional<TByteSpan> data = ItemData(file, *meta, item);
  if (!data) return std::nullopt;
  TCursor cursor(*data);
  cursor.Read(1);
  const size_t sideSize = (cursor.Read(1) & 1) != 0 ? 4 : 2;
  TGrid grid;
  grid.Rows = static_cast<int>(cursor.Read(1)) + 1;
  grid.Columns = static_cast<int>(cursor.Read(1)) + 1;
  grid.Width = static_cast<uint32_t>(cursor.Read(sideSize));
  grid.Height = static_cast<uint32_t>(cursor.Read(sideSize));
  if (cursor.Failed()) return std::nullopt;
  for (const uint32_t tile : References(*meta, item, "dimg")) {
    const auto [tileWidth, tileHeight] = ExtentOf(*meta, tile);
    grid.Tiles.push_back({tile, tileWidth, tileHeight});
  }
  return grid;
}

}  // namespace kiv::heif
