// What a document may come wrapped in: gzip and data URIs.

#include <kivsvg/read/reader.h>

#include <kiv/core/encoding.h>
#include <kiv/core/inflate.h>
#include <kivsvg/limits.h>

namespace kivsvg {
namespace {

constexpr std::string_view DataScheme = "data:";

// The offset of the deflate stream; it lies at or beyond the end if there is none.
size_t GzipContentStart(std::string_view data) {
  enum : uint8_t { HeaderChecksum = 2, Extra = 4, Name = 8, Comment = 16 };
  // 18 bytes are the 10 of the fixed header and the 8 of the trailer, so the reads up to bytes[11]
  // below stay in range.
  if (data.size() < 18 || !data.starts_with("\x1F\x8B\x08")) return data.size();
  const kiv::TByteSpan bytes = kiv::AsBytes(data);
  const uint8_t flags = bytes[3];
  size_t start = 10;
  // A two-byte length, low byte first, precedes the extra field: 04 00 moves the start from 10 to
  // 16.
  if (flags & Extra) start += 2 + bytes[10] + (bytes[11] << 8);
  for (const uint8_t text : {Name, Comment}) {
    // Both texts end with a zero byte. Without it the start lands at size + 1, which the caller
    // takes for no gzip.
    if (flags & text) start = std::min(data.find('\0', start), data.size()) + 1;
  }
  return start + (flags & HeaderChecksum ? 2 : 0);
}

}  // namespace

std::string SVGInflated(std::string_view data) {
  const size_t start = GzipContentStart(data);
  if (start >= data.size()) return std::string(data);
  try {
    return kiv::InflateRaw(kiv::AsBytes(data.substr(start)), MaxDocumentBytes);
  } catch (const kiv::EInflateError&) {
    // Data that only begins like gzip is passed on as it came, for the XML parser to judge.
    return std::string(data);
  } catch (const kiv::ERangeError&) {
    throw ESVGRead(SErrDocumentTooLarge);
  }
}

bool SVGIsDataURI(std::string_view text) { return kiv::StartsWithText(kiv::TrimLeft(text), DataScheme); }

std::string SVGDataURIHead(std::string_view uri) {
  if (!SVGIsDataURI(uri) || !kiv::Contains(uri, ',')) return {};
  const std::string_view rest = kiv::TrimLeft(uri).substr(DataScheme.size());
  // For example, "data:Image/SVG+XML; charset=utf-8,..." gives "image/svg+xml;charset=utf-8".
  return kiv::ReplaceAll(kiv::LowerCase(rest.substr(0, rest.find(','))), " ", "");
}

// Without a media type the data may still be SVG, which only reading it tells.
bool SVGDataURIHoldsSVG(std::string_view uri) {
  // An empty head may also mean no data URI or no comma, so those are tested again before it
  // counts as a missing media type.
  const std::string head = SVGDataURIHead(uri);
  return head.starts_with("image/svg+xml") || head.starts_with("text/xml+svg") ||
         (SVGIsDataURI(uri) && kiv::Contains(uri, ',') && (head.empty() || head.starts_with(';')));
}

std::string SVGDataURIBody(std::string_view uri) {
  const size_t comma = uri.find(',');
  if (comma == uri.npos) return {};
  const std::string_view body = kiv::TrimRight(uri.substr(comma + 1));
  // The flag is looked for in the head alone, as the body could contain the same text.
  return kiv::Contains(SVGDataURIHead(uri), ";base64") ? DecodedBase64(body) : kiv::DecodePercent(body);
}

std::string DecodedBase64(std::string_view data) {
  kiv::TBytes bytes;
  return kiv::TryDecodeBase64(data, bytes) ? std::string(bytes.begin(), bytes.end()) : std::string();
}

std::unique_ptr<TSVGDocument> ReadSVGDataURI(std::string_view uri) {
  if (!SVGDataURIHoldsSVG(uri)) return nullptr;
  try {
    return ReadSVGString(SVGDataURIBody(uri));
  } catch (const ESVGError&) {
    return nullptr;
  }
}

}  // namespace kivsvg
