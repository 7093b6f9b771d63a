/*
 * Loads libheif at run time and wraps its calls in owning pointers and exceptions. The first
 * request for the function table loads the library, and later ones share the result. A TInputFile
 * keeps a file's bytes with the context that reads them and gives out image handles, which Decode
 * turns into pixels. Errors that the library reports pass through CheckHEIF and become EHEIFError.
 */
#include "heif/library.h"

#include <kiv/core/format.h>
#include <kiv/imaging/limits.h>

namespace kiv {
namespace heif {
namespace {

std::unique_ptr<TApi> Load() {
  // Loading runs the library's own start-up code, so the guard has to be in place before it.
  const TLibraryGuard guard;
  auto api = std::make_unique<TApi>();
  api->Library = TSharedLibrary({"libheif.so.1", "libheif.so"});
  bool complete = true;
#define KIV_HEIF_BIND(name) complete &= api->Library.Bind("heif_" #name, api->name);
  KIV_HEIF_FUNCTIONS(KIV_HEIF_BIND)
#undef KIV_HEIF_BIND
  if (!complete) return nullptr;
  // Not counted in `complete`, so callers have to test this pointer before they use it.
  api->Library.Bind("heif_image_is_premultiplied_alpha", api->image_is_premultiplied_alpha);

  // Versions whose codecs are plug-ins load them here.
  heif_error (*initialize)(void*) = nullptr;
  if (api->Library.Bind("heif_init", initialize)) initialize(nullptr);
  return api;
}

// Never freed, since readers and writers with static lifetime may need it to the very end.
const TApi* LoadedApi() {
  // Initialised once, even if threads race for it. A failed load is kept as well: a library
  // installed later is not found until the process restarts.
  static const TApi* const api = Load().release();
  return api;
}

}  // namespace

bool IsAvailable() { return LoadedApi() != nullptr; }

const TApi& Api() {
  if (!IsAvailable()) throw KivImageException("libheif is not installed");
  return *LoadedApi();
}

TContext NewContext() {
  TContext context(Api().context_alloc());
  if (context == nullptr) throw KivImageException("Cannot create a libheif context");
  return context;
}

TInputFile::TInputFile(TBytes bytes) : FBytes(std::move(bytes)), FContext(NewContext()) {
  // The context is made before this check, so a missing library is reported ahead of empty data.
  if (FBytes.empty()) throw KivImageException("Empty HEIF data");
  // libheif refuses a side that reaches its limit; what a picture may hold is the reader's to decide.
  Api().context_set_maximum_image_size_limit(FContext.get(), MaxHeifSide + 1);
  Api().context_set_max_decoding_threads(FContext.get(), DecodingThreads);
  CheckHEIF(
      Api().context_read_from_memory_without_copy(FContext.get(), FBytes.data(), FBytes.size(), nullptr));
}

TImageHandle TInputFile::Primary() const {
  return Obtain<TImageHandle>(
      [&](auto result) { return Api().context_get_primary_image_handle(FContext.get(), result); });
}

heif_item_id TInputFile::PrimaryID() const {
  heif_item_id id = 0;
  CheckHEIF(Api().context_get_primary_image_ID(FContext.get(), &id));
  return id;
}

std::vector<heif_item_id> TInputFile::TopLevelIDs() const {
  const int count = Api().context_get_number_of_top_level_images(FContext.get());
  std::vector<heif_item_id> ids(count);
  // The call returns how many IDs it wrote, and the list is cut to that number.
  ids.resize(Api().context_get_list_of_top_level_image_IDs(FContext.get(), ids.data(), count));
  return ids;
}

TImageHandle TInputFile::Handle(heif_item_id id) const {
  return Obtain<TImageHandle>(
      [&](auto result) { return Api().context_get_image_handle(FContext.get(), id, result); });
}

TImage Decode(const heif_image_handle& handle, heif_chroma chroma, bool applyTransformations) {
  // The library allocates the options and fills in its defaults, so only the field that matters
  // here is changed.
  const TOwned<heif_decoding_options, &TApi::decoding_options_free> options(Api().decoding_options_alloc());
  options->ignore_transformations = !applyTransformations;
  return Obtain<TImage>([&](auto result) {
    return Api().decode_image(&handle, result, heif_colorspace_RGB, chroma, options.get());
  });
}

TKivImageSize SizeOf(const heif_image& image) {
  // Asks for the interleaved channel, so it suits pictures with interleaved chroma; a planar one
  // has no such channel.
  return {Api().image_get_width(&image, heif_channel_interleaved),
          Api().image_get_height(&image, heif_channel_interleaved)};
}

}  // namespace heif

EHEIFError::EHEIFError(const heif_error& error)
    : KivImageException(error.message != nullptr && *error.message != 0
                            ? error.message
                            : Format("libheif error %d.%d", int(error.code), int(error.subcode))),
      FCode(error.code),
      FSubCode(error.subcode) {}

void CheckHEIF(const heif_error& error) {
  if (error.code != heif_error_Ok) throw EHEIFError(error);
}

bool HEIFCanDecode(THEIFCompression compression) {
  // Tests for the library first, because Api() would throw where the answer should be false.
  return heif::IsAvailable() && heif::Api().have_decoder_for_format(heif::FormatOf(compression));
}

bool HEIFCanEncode(THEIFCompression compression) {
  return heif::IsAvailable() && heif::Api().have_encoder_for_format(heif::FormatOf(compression));
}

std::fenv_t HEIFEnterLibrary() {
  std::fenv_t state;
  // Saves the environment, clears the exception flags and stops exceptions from trapping.
  std::feholdexcept(&state);
  return state;
}

// Restores the flags as they were saved, so those that the library raised are dropped and do not
// trap now.
void HEIFLeaveLibrary(const std::fenv_t& state) { std::fesetenv(&state); }

}  // namespace kiv
