// The binding to libheif, which is loaded at run time: heif_context_alloc is Api().context_alloc.

#pragma once

#include <libheif/heif.h>

#include <memory>
#include <string_view>
#include <vector>

#include <kiv/core/sharedlibrary.h>
#include <kiv/imaging/heifshared.h>

// A library that lacks any of these counts as absent.
#define KIV_HEIF_FUNCTIONS(X)                    \
  X(get_version)                                 \
  X(check_filetype)                              \
  X(have_decoder_for_format)                     \
  X(have_encoder_for_format)                     \
  X(context_alloc)                               \
  X(context_free)                                \
  X(context_read_from_memory_without_copy)       \
  X(context_get_primary_image_handle)            \
  X(context_get_primary_image_ID)                \
  X(context_get_number_of_top_level_images)      \
  X(context_get_list_of_top_level_image_IDs)     \
  X(context_get_image_handle)                    \
  X(context_set_maximum_image_size_limit)        \
  X(context_set_max_decoding_threads)            \
  X(context_get_encoder_for_format)              \
  X(context_encode_image)                        \
  X(context_add_exif_metadata)                   \
  X(context_add_XMP_metadata)                    \
  X(context_write)                               \
  X(image_handle_has_alpha_channel)              \
  X(image_handle_get_luma_bits_per_pixel)        \
  X(image_handle_get_width)                      \
  X(image_handle_get_height)                     \
  X(image_handle_get_ispe_width)                 \
  X(image_handle_get_ispe_height)                \
  X(image_handle_is_primary_image)               \
  X(image_handle_get_number_of_metadata_blocks)  \
  X(image_handle_get_list_of_metadata_block_IDs) \
  X(image_handle_get_metadata_type)              \
  X(image_handle_get_metadata_content_type)      \
  X(image_handle_get_metadata_size)              \
  X(image_handle_get_metadata)                   \
  X(image_handle_get_color_profile_type)         \
  X(image_handle_get_raw_color_profile_size)     \
  X(image_handle_get_raw_color_profile)          \
  X(image_handle_release)                        \
  X(decode_image)                                \
  X(image_create)                                \
  X(image_add_plane)                             \
  X(image_get_plane)                             \
  X(image_get_plane_readonly)                    \
  X(image_get_width)                             \
  X(image_get_height)                            \
  X(image_get_bits_per_pixel_range)              \
  X(image_set_raw_color_profile)                 \
  X(image_set_nclx_color_profile)                \
  X(image_release)                               \
  X(decoding_options_alloc)                      \
  X(decoding_options_free)                       \
  X(encoding_options_alloc)                      \
  X(encoding_options_free)                       \
  X(encoder_set_lossless)                        \
  X(encoder_set_lossy_quality)                   \
  X(encoder_set_parameter_string)                \
  X(encoder_release)

namespace kiv::heif {

struct TFormatName {
  std::string_view TypeName;
  // Separated by semicolons, without dots.
  std::string_view Extensions;
};
inline constexpr TFormatName HEIFName{"HEIF Image", "heic;heif;hif"};
inline constexpr TFormatName AVIFName{"AVIF Image", "avif"};

// Holds the library beside the pointers into it, which are good only while it stays loaded.
struct TApi {
  TSharedLibrary Library;

// The type comes from the libheif header, so each pointer has the signature that callers are
// compiled against. The operand of decltype is not evaluated, so this makes no link-time reference
// to the library.
#define KIV_HEIF_DECLARE(name) decltype(&heif_##name) name = nullptr;
  KIV_HEIF_FUNCTIONS(KIV_HEIF_DECLARE)
#undef KIV_HEIF_DECLARE

  int (*image_is_premultiplied_alpha)(heif_image*) = nullptr;  // Null in older versions.
};

// The first call tries to load the library; later calls return the same answer.
bool IsAvailable();

// The tiles of a grid that libheif decodes at once, each on a thread of its own (its own default).
inline constexpr int DecodingThreads = 4;

// Raises KivImageException if the library is absent.
const TApi& Api();

// Masks floating-point exceptions for as long as it lives.
class TLibraryGuard {
 public:
  TLibraryGuard() = default;
  // A copy would restore the saved state a second time, at a moment when it may no longer be the
  // right one.
  TLibraryGuard(const TLibraryGuard&) = delete;
  TLibraryGuard& operator=(const TLibraryGuard&) = delete;
  ~TLibraryGuard() { HEIFLeaveLibrary(FState); }

 private:
  // Taken as the guard is constructed. Guards may nest: an inner one restores the masked state of
  // the outer, and the outermost restores that of the caller.
  std::fenv_t FState = HEIFEnterLibrary();
};

// The release function is named by a pointer to a member of TApi and looked up when it is needed,
// since its address is unknown until the library is loaded. The deleter itself holds no data.
template <auto TApi::*Release>
struct TRelease {
  // unique_ptr calls this only for a pointer that is not null. Such a pointer came from libheif,
  // so Api() finds the library loaded and does not throw in a destructor. The guard is needed here
  // because the owner may outlive the guard of the code that made it.
  void operator()(auto* object) const {
    const TLibraryGuard guard;
    (Api().*Release)(object);
  }
};

// The release function is part of the type, so owners of different kinds cannot be mixed up or
// freed by the wrong call.
template <class T, auto TApi::*Release>
using TOwned = std::unique_ptr<T, TRelease<Release>>;

using TContext = TOwned<heif_context, &TApi::context_free>;
using TImageHandle = TOwned<heif_image_handle, &TApi::image_handle_release>;
using TImage = TOwned<heif_image, &TApi::image_release>;

// Takes over what `call` makes through the pointer that it is given, and raises if it reports an error.
template <class TOwner>
TOwner Obtain(const auto& call) {
  // Starts as null, so that a call that fails without setting it leaves an empty owner, which
  // releases nothing.
  typename TOwner::pointer object = nullptr;
  const heif_error error = call(&object);
  // Takes ownership before the error is checked: if CheckHEIF throws, an object that was made
  // nevertheless is still released.
  TOwner owner(object);
  CheckHEIF(error);
  return owner;
}

// The enumerator is the index into the table, so the table has to follow the order of
// THEIFCompression and hold libheif's own numbers.
inline heif_compression_format FormatOf(THEIFCompression compression) {
  return static_cast<heif_compression_format>(HEIFCompressionFormats[compression]);
}

// Never returns null: raises KivImageException if there is no library or no context.
TContext NewContext();

// A file that is open for reading.
class TInputFile {
 public:
  // Takes the bytes over, and raises if they are empty or libheif cannot read them.
  explicit TInputFile(TBytes bytes);

  TImageHandle Primary() const;
  heif_item_id PrimaryID() const;
  std::vector<heif_item_id> TopLevelIDs() const;
  TImageHandle Handle(heif_item_id id) const;
  TByteSpan Bytes() const { return FBytes; }

 private:
  TBytes FBytes;  // The context reads them in place.
  // Declared after the bytes, so it is destroyed before them and never refers to freed memory.
  TContext FContext;
};

// Decodes into interleaved RGB.
TImage Decode(const heif_image_handle& handle, heif_chroma chroma, bool applyTransformations);
TKivImageSize SizeOf(const heif_image& image);

}  // namespace kiv::heif
