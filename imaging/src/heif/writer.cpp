/*
 * Encodes pictures with libheif into one context and writes that context out as a whole. A single
 * write and a run of frames take the same path: a TFile is made from the writer's options,
 * EncodeImage adds a picture to it, and Write sends the container to the stream, which gets
 * nothing before that. Frames need InternalBeginFrames first, then InternalWriteFrame for each
 * picture, then InternalEndFrames, which gives up the file kept in FFile between the calls.
 */
#include <kiv/imaging/kivwriteheif.h>

#include <algorithm>

#include <kiv/core/arithmetic.h>
#include <kiv/core/format.h>
#include <kiv/image/handlers.h>

#include "heif/library.h"
#include "heif/picture.h"

namespace kiv {
namespace {

using heif::Api;
using TEncoder = heif::TOwned<heif_encoder, &heif::TApi::encoder_release>;

// Some versions of libheif write AV1 images of this kind so that they decode at another size.
bool IsSmall(TKivImageSize size) { return std::min(size.Width, size.Height) < 16; }

heif::TContext NewContextFor(THEIFCompression compression) {
  if (!HEIFCanEncode(compression))
    throw KivImageException(Format("libheif has no %s encoder", HEIFCompressionNames[compression]));
  return heif::NewContext();
}

TEncoder NewEncoder(heif_context& context, const TKivWriterHEIF& options) {
  auto encoder = heif::Obtain<TEncoder>([&](auto result) {
    return Api().context_get_encoder_for_format(&context, heif::FormatOf(options.Compression), result);
  });
  if (options.Lossless) {
    CheckHEIF(Api().encoder_set_lossless(encoder.get(), 1));
    // Lossless needs chroma at full resolution, as subsampling drops colour samples. An encoder
    // that has no such parameter is let pass; any other error goes to CheckHEIF.
    const heif_error error = Api().encoder_set_parameter_string(encoder.get(), "chroma", "444");
    if (error.subcode != heif_suberror_Unsupported_parameter) CheckHEIF(error);
  } else {
    CheckHEIF(Api().encoder_set_lossy_quality(encoder.get(), options.Quality));
  }
  return encoder;
}

// Lossy encoders take YCbCr; libheif would convert an RGB picture into a second one of its own.
heif::TImage PictureOf(const TKivCustomImage& image, bool lossless, bool withAlpha) {
  // Rounding to YCbCr would lose values, so a lossless picture stays RGB.
  heif::TImage picture =
      lossless ? heif::RGBPictureOf(image, withAlpha) : heif::YCbCrPictureOf(image, withAlpha);
  if (const TByteSpan profile = image.GetMetadata(MetadataICC); !profile.empty()) {
    CheckHEIF(Api().image_set_raw_color_profile(picture.get(), "prof", profile.data(), profile.size()));
  }
  return picture;
}

// libheif calls this through its C interface, which no exception may cross, so whatever the stream
// throws becomes an error value. The messages are literals because heif_error holds no more than a
// pointer to its text.
heif_error WriteToStream(heif_context*, const void* data, size_t size, void* stream) noexcept try {
  static_cast<TStream*>(stream)->WriteBuffer({static_cast<const uint8_t*>(data), size});
  return {heif_error_Ok, heif_suberror_Unspecified, "Success"};
} catch (...) {
  return {heif_error_Encoding_error, heif_suberror_Cannot_write_output_data,
          "Cannot write the HEIF data to the stream"};
}

// Decodes the small pictures of a finished file and throws if one comes out at another size. IDs
// and sizes are matched by position, so the sizes must be in the order of encoding.
void CheckSizes(TByteSpan bytes, std::span<const TKivImageSize> sizes) {
  const heif::TInputFile file(ToBytes(bytes));
  const std::vector<heif_item_id> ids = file.TopLevelIDs();
  for (size_t i = 0; i < std::min(ids.size(), sizes.size()); ++i) {
    // A picture of 15x200 is decoded here, one of 16x16 is not: the shorter side decides.
    if (!IsSmall(sizes[i])) continue;
    const TKivImageSize decoded =
        heif::SizeOf(*heif::Decode(*file.Handle(ids[i]), heif_chroma_interleaved_RGB, true));
    if (decoded == sizes[i]) continue;
    throw KivImageException(Format("libheif %s writes an AV1 image of %dx%d pixels that decodes as %dx%d",
                                   Api().get_version(), sizes[i].Width, sizes[i].Height, decoded.Width,
                                   decoded.Height));
  }
}

}  // namespace

// A file that is being put together.
class TKivWriterHEIF::TFile {
 public:
  explicit TFile(const TKivWriterHEIF& options)
      : FIsAV1(options.Compression == hcAV1),
        FIsLossless(options.Lossless),
        FContext(NewContextFor(options.Compression)),
        FEncoder(NewEncoder(*FContext, options)) {}

  // Adds one picture to the context. It can be called repeatedly, and the same encoder serves each
  // picture.
  void EncodeImage(const TKivCustomImage& image, bool saveAlpha) {
    if (image.IsEmpty()) throw KivImageException("Cannot write an empty HEIF image");
    const heif::TOwned<heif_encoding_options, &heif::TApi::encoding_options_free> options(
        Api().encoding_options_alloc());
    // PictureOf gets the same answer as the encoder's options, so an alpha plane is made just when
    // it is to be saved.
    options->save_alpha_channel = saveAlpha && image.HasTranslucentPixel();
    const heif::TImage source = PictureOf(image, FIsLossless, options->save_alpha_channel);
    const auto handle = heif::Obtain<heif::TImageHandle>([&](auto result) {
      return Api().context_encode_image(FContext.get(), source.get(), FEncoder.get(), options.get(), result);
    });
    // Recorded only once the encoding has succeeded, so that FSizes has one size for each picture
    // in the context, which Write and CheckSizes count on.
    FSizes.push_back(image.Size());

    // Metadata are attached to the item that the encoding has just made, hence after it. The
    // length is passed as an int, and Saturate keeps a larger one from wrapping round.
    const auto addBlock = [&](auto add, TByteSpan blob) {
      if (!blob.empty())
        CheckHEIF(add(FContext.get(), handle.get(), blob.data(), Saturate<int>(blob.size())));
    };
    addBlock(Api().context_add_exif_metadata, image.GetMetadata(MetadataExif));
    addBlock(Api().context_add_XMP_metadata, image.GetMetadata(MetadataXMP));
  }

  void Write(TStream& stream) const {
    if (FSizes.empty()) throw KivImageException("No frames to write");
    // The detour through memory is taken only for AV1 with a small picture. The bytes are passed
    // on after CheckSizes, so a file that fails it leaves the stream untouched.
    if (!FIsAV1 || std::ranges::none_of(FSizes, IsSmall)) return WriteContext(stream);
    TMemoryStream memory;
    WriteContext(memory);
    CheckSizes(memory.Bytes(), FSizes);
    stream.WriteBuffer(memory.Bytes());
  }

 private:
  void WriteContext(TStream& stream) const {
    // The 1 is the version of the heif_writer structure. The address of the stream comes back as
    // the last argument of WriteToStream.
    heif_writer writer{1, WriteToStream};
    CheckHEIF(Api().context_write(FContext.get(), &writer, &stream));
  }

  bool FIsAV1;
  bool FIsLossless;
  // Must stay declared before FEncoder, which is made from it: members are initialised in this
  // order and destroyed in reverse.
  heif::TContext FContext;
  TEncoder FEncoder;
  std::vector<TKivImageSize> FSizes;
};

TKivWriterHEIF::TKivWriterHEIF() = default;

// Defined here because FFile owns a TFile, which has to be a complete type where it is destroyed.
TKivWriterHEIF::~TKivWriterHEIF() = default;

void TKivWriterHEIF::InternalWrite(TStream& stream, const TKivCustomImage& image) {
  // Declared before the file, so that it outlives the context and the encoder in it.
  const heif::TLibraryGuard guard;
  TFile file(*this);
  file.EncodeImage(image, SaveAlpha);
  file.Write(stream);
}

void TKivWriterHEIF::InternalBeginFrames(TStream&, const TKivFramesInfo&) {
  const heif::TLibraryGuard guard;
  // Compression, Lossless and Quality are taken now and hold for the whole run, while SaveAlpha is
  // read again for each frame.
  FFile = std::make_unique<TFile>(*this);
}

void TKivWriterHEIF::InternalWriteFrame(TStream&, const TKivCustomImage& image, const TKivFrameInfo&) {
  const heif::TLibraryGuard guard;
  FFile->EncodeImage(image, SaveAlpha);
}

void TKivWriterHEIF::InternalEndFrames(TStream& stream) {
  const heif::TLibraryGuard guard;
  // FFile is emptied before Write runs, so the file is freed even if writing throws.
  std::exchange(FFile, nullptr)->Write(stream);
}

bool RegisterHEIFWriters() {
  using heif::AVIFName, heif::HEIFName;
  // A format is registered only where libheif can encode it; otherwise choosing it would end in
  // the exception of NewContextFor.
  if (HEIFCanEncode(hcHEVC))
    ImageHandlers().RegisterImageWriter<TKivWriterHEIF>(HEIFName.TypeName, HEIFName.Extensions);
  if (HEIFCanEncode(hcAV1))
    ImageHandlers().RegisterImageWriter<TKivWriterAVIF>(AVIFName.TypeName, AVIFName.Extensions);
  return true;
}

}  // namespace kiv
