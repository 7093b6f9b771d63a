// Image sources, and reading them from files and data URIs.

#include <cmath>

#include <kiv/core/encoding.h>
#include <kiv/core/files.h>
#include <kiv/image/handlers.h>
#include <kiv/image/jpeg.h>
#include <kiv/image/png.h>
#include <kivsvg/limits.h>
#include <kivsvg/soft.h>
#include <kivsvg/strings.h>

#include "localfiles.h"
#include "soft/pixel.h"

namespace kivsvg {
namespace {

// What the gAMA chunk says of a PNG file (ISO 15948, section 11.3.3.2); 0 for any other file.
double GammaOf(std::string_view file) {
  if (!file.starts_with(kiv::AsText(kiv::PNGSignature))) return 0;
  const auto numberAt = [&](size_t at) { return kiv::LoadBE<uint32_t>(&kiv::AsBytes(file)[at]); };
  constexpr size_t Framing = 12;  // The length, the type and the checksum.
  // A chunk is its framing and its data, so one with 13 bytes of data moves on by 25. The
  // condition keeps the length and type inside the file, and also the four bytes read at `at + 8`.
  for (size_t at = kiv::PNGSignature.size(); at + Framing <= file.size(); at += Framing + numberAt(at)) {
    const std::string_view type = file.substr(at + 4, 4);
    // The value is stored times 100000: 45455 gives 0.45455. A chunk of another length counts as
    // no gamma.
    if (type == "gAMA") return numberAt(at) == 4 ? numberAt(at + 8) / 100000.0 : 0;
    // gAMA has to come before the image data, so the search can end here.
    if (type == "IDAT" || type == "IEND") break;
  }
  return 0;
}

void CorrectGamma(kiv::TKivCustomImage& image, double gamma) {
  constexpr double DisplayGamma = 0.45455;
  // A gamma of 0 means that none was given; one within 0.01 of the display's, such as 0.45, leaves
  // the pixels as they are.
  if (gamma <= 0 || std::abs(gamma - DisplayGamma) <= 0.01) return;
  std::vector<uint16_t> table(Full + 1);
  // One power per channel value instead of three per pixel. For a gamma of 1 the exponent is
  // 0.45455, which lifts 0.5 to about 0.73; entry 0 stays 0.
  for (uint32_t i = 1; i <= Full; ++i) table[i] = FromUnit(std::pow(ToUnit(i), DisplayGamma / gamma));
  for (TPixel& pixel : image.Pixels())
    pixel = {table[pixel.Red], table[pixel.Green], table[pixel.Blue], pixel.Alpha};
}

// Null if the format is unknown or the image has more than `maxPixels`.
std::unique_ptr<TSVGImageSource> Decode(std::string_view file, int64_t maxPixels) {
  // Widened before multiplying, since 70000 by 70000 would overflow 32 bits.
  const auto fits = [&](kiv::TKivImageSize size) { return int64_t{size.Width} * size.Height <= maxPixels; };
  kiv::TViewStream stream(file);
  const kiv::TKivReaderClass* const reader = kiv::ImageHandlers().FindReaderFromStream(stream);
  // The size is tested before decoding, so an image known to be too large is never read.
  if (!reader || !fits(reader->ImageSize(stream))) return nullptr;
  auto image = std::make_unique<kiv::TKivMemoryImage>();
  reader->Create()->ImageRead(stream, *image);
  if (!fits(image->Size())) return nullptr;  // Not every reader knows the size beforehand.
  CorrectGamma(*image, GammaOf(file));
  return std::make_unique<TSVGImageSource>(std::move(image));
}

}  // namespace

// FImage is set from FOwned, so FOwned must stay declared before it.
TSVGImageSource::TSVGImageSource(std::unique_ptr<const kiv::TKivCustomImage> image)
    : FOwned(std::move(image)), FImage(FOwned.get()) {
  if (!FImage) throw ESVGSoft(SErrNoImageToWrap);
}

TSVGColor TSVGImageSource::GetPixel(int x, int y) const { return ToColor(FImage->GetColor(x, y)); }

bool TSVGImageSource::GetRow(int y, int x, int count, TSVGColor* dest) const {
  for (int i = 0; i < count; ++i) dest[i] = GetPixel(x + i, y);
  return true;
}

ISVGImageSource* TSVGFileImageResolver::ResolveImage(std::string_view reference, std::string_view baseURI) {
  const TReferencedContent content(reference, {baseURI, FBaseDirectory, ReadableFolder});
  // The tighter of two limits: pixels per image, and the bytes that the images held so far leave
  // over.
  const int64_t room = std::min<int64_t>(MaxSurfacePixels, (MaxSurfaceBytes - FBytesHeld) / sizeof(TPixel));
  int files = 0;
  // Stays 0 unless the callback decodes an image, so a call that decodes nothing adds nothing to
  // FBytesHeld.
  size_t bytes = 0;
  TSVGImageSource* const source = CachedContent(FImages, content, MaxDocumentBytes, files, [&](auto file) {
    std::unique_ptr<TSVGImageSource> decoded = Decode(file, room);
    bytes = decoded ? decoded->Image().Pixels().size_bytes() : 0;
    return decoded;
  });
  FBytesHeld += bytes;
  return source;
}

}  // namespace kivsvg
