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

// Whether the writer holds the kind of the frames. If it does not hold the first one's, the second tells: the
// frames of a texture may be its images and then their smaller sizes. The first is let go before the second
// is read, so that no two are held at once, and read again when the frames are to be written.
bool WritesFramesOf(kiv::TStream& input, kiv::TKivCustomImageReader& reader,
                    const kiv::TKivCustomImageWriter& writer, TFrame& first) {
  const int64_t start = input.Position();
  if (reader.BeginFrames(input).FrameCount < 2 || !reader.ReadNextFrame(first.Image, first.Info))
    return false;
  if (writer.FrameKinds().Contains(first.Info.Kind)) return true;
  first = {};
  if (!reader.ReadNextFrame(first.Image, first.Info) || !writer.FrameKinds().Contains(first.Info.Kind))
    return false;
  first = {};
  reader.EndFrames();
  input.SetPosition(start);
  reader.BeginFrames(input);
  return reader.ReadNextFrame(first.Image, first.Info);
}

// Writes all frames if the writer holds their kind. Otherwise returns false.
bool ConvertFrames(kiv::TStream& input, kiv::TKivCustomImageReader& reader,
                   kiv::TKivCustomImageWriter& writer, kiv::TFileReplacement& output) {
  TFrame first;
  TFrame next;
  if (!WritesFramesOf(input, reader, writer, first)) {
    reader.EndFrames();
    return false;
  }
  kiv::TKivFramesInfo info = reader.FramesInfo();
  if (info.Width == 0 && info.Height == 0)
    info = {first.Image.Width(), first.Image.Height(), info.FrameCount, info.LoopCount, info.Background};
  writer.BeginFrames(output.Stream(), info);
  writer.WriteNextFrame(first.Image, first.Info);
  first = {};
  while (reader.ReadNextFrame(next.Image, next.Info)) writer.WriteNextFrame(next.Image, next.Info);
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
    reader->NarrowImages = writer.TakesNarrowImages();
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
