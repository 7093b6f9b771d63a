#include <kiv/core/guid.h>

#include <algorithm>

#include <kiv/core/encoding.h>
#include <kiv/core/random.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

constexpr size_t TextLength = 36;
constexpr size_t HyphenPositions[] = {8, 13, 18, 23};

}  // namespace

TGuid TGuid::Random() {
  TGuid guid;
  FillRandom(guid.Bytes);
  guid.Bytes[6] = (guid.Bytes[6] & 0x0F) | 0x40;  // The version.
  guid.Bytes[8] = (guid.Bytes[8] & 0x3F) | 0x80;  // The variant.
  return guid;
}

bool TGuid::TryParse(std::string_view text, TGuid& guid) {
  if (text.starts_with('{') && text.ends_with('}')) text = text.substr(1, text.size() - 2);
  if (text.size() != TextLength) return false;
  if (!std::ranges::all_of(HyphenPositions, [&](size_t at) { return text[at] == '-'; })) return false;

  TBytes bytes;
  if (!TryDecodeHex(ReplaceAll(text, "-", ""), bytes) || bytes.size() != guid.Bytes.size()) return false;
  std::ranges::copy(bytes, guid.Bytes.begin());
  return true;
}

std::string TGuid::ToString() const {
  std::string text = UpperCase(EncodeHex(Bytes));
  for (const size_t at : HyphenPositions) text.insert(at, 1, '-');
  return Concat("{", text, "}");
}

}  // namespace kiv
