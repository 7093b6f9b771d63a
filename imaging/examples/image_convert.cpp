// Converts between any registered formats. All frames are kept where the output format holds their kind.
//
//   image_convert IN OUT
//
// Frames go from the reader to the writer one at a time, so that no more of them are held than the writer
// keeps; the reader's limit on pixels bounds that. The writer sees the size first, before any pixel is read.

#include <fmt/core.h>

#include <kiv/core/filestream.h>
#include <kiv/image/handlers.h>
#include <kiv/imaging/all.h>

namespace {

struct TFrame {
  kiv::TKivMemoryImage Image;
  kiv::TKivFrameInfo Info;
};

// Writes all frames if the writer holds their kind, which the second one tells. Otherwise returns false.
bool ConvertFrames(kiv::TStream& input, kiv::TKivCustomImageReader& reader,
                   kiv::TKivCustomImageWriter& writer, kiv::TFileReplacement& output) {
  kiv::TKivFramesInfo info = reader.BeginFrames(input);
  TFrame first;
  TFrame next;
  if (info.FrameCount < 2 || !reader.ReadNextFrame(first.Image, first.Info) ||
      !reader.ReadNextFrame(next.Image, next.Info) || !writer.FrameKinds().Contains(next.Info.Kind)) {
    reader.EndFrames();
    return false;
  }
  if (info.Width == 0 && info.Height == 0)
    info = {first.Image.Width(), first.Image.Height(), info.FrameCount, info.LoopCount, info.Background};
  writer.BeginFrames(output.Stream(), info);
  writer.WriteNextFrame(first.Image, first.Info);
  first = {};
  do {
    writer.WriteNextFrame(next.Image, next.Info);
  } while (reader.ReadNextFrame(next.Image, next.Info));
  writer.EndFrames();
  reader.EndFrames();
  return true;
}

void Convert(kiv::TStream& input, const kiv::TKivReaderClass& format, kiv::TKivCustomImageWriter& writer,
             const char* path) {
  writer.CheckImageSize(format.ImageSize(input));
  const auto reader = format.Create();
  kiv::TFileReplacement output(path);
  if (writer.FrameKinds().IsEmpty() || !ConvertFrames(input, *reader, writer, output)) {
    kiv::TKivMemoryImage image;
    input.SetPosition(0);
    reader->ImageRead(input, image);
    writer.ImageWrite(output.Stream(), image);
  }
  output.Commit();
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 3) throw kiv::EError("Usage: image_convert IN OUT");
  const kiv::TKivWriterClass* format = kiv::ImageHandlers().FindWriterFromFileName(argv[2]);
  if (format == nullptr) throw kiv::EError(fmt::format("No writer found for \"{}\"", argv[2]));
  kiv::TFileStream input(argv[1]);
  const kiv::TKivReaderClass* reader = kiv::ImageHandlers().FindReader(argv[1], input);
  if (reader == nullptr) throw kiv::EError(fmt::format("No reader found for \"{}\"", argv[1]));
  Convert(input, *reader, *format->Create(), argv[2]);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
