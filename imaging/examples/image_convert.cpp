// Converts between any registered formats. All frames are kept where the output format holds their kind.
//
//   image_convert IN OUT

#include <fmt/core.h>

#include <kiv/image/handlers.h>
#include <kiv/imaging/all.h>

int main(int argc, char** argv) try {
  if (argc != 3) throw kiv::EError("Usage: image_convert IN OUT");
  const kiv::TKivWriterClass* format = kiv::ImageHandlers().FindWriterFromFileName(argv[2]);
  if (format == nullptr) throw kiv::EError(fmt::format("No writer found for \"{}\"", argv[2]));
  const auto writer = format->Create();

  if (!writer->FrameKinds().IsEmpty()) {
    kiv::TKivImageList frames;
    frames.LoadFromFile(argv[1]);
    if (frames.GetCount() > 1 && writer->FrameKinds().Contains(frames.GetFrame(1).Info.Kind)) {
      frames.SaveToFile(argv[2], *writer);
      return 0;
    }
  }

  kiv::TKivMemoryImage image;
  image.LoadFromFile(argv[1]);
  image.SaveToFile(argv[2]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
