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

// Begins the frames and reads the first, if the writer holds their kind. The first frame's kind tells, or
// else the second's: a texture's frames may be its image and then its smaller sizes. Only one frame is held
// at a time, so after reading the second the reader begins again.
bool BeginFramesToWrite(kiv::TStream& input, kiv::TKivCustomImageReader& reader,
                        const kiv::TKivCustomImageWriter& writer, TFrame& frame) {
  const int64_t start = input.Position();
  const auto readHeldKind = [&] {
    frame = {};
    return reader.ReadNextFrame(frame.Image, frame.Info) && writer.FrameKinds().Contains(frame.Info.Kind);
  };
  if (reader.BeginFrames(input).FrameCount < 2) return false;
  if (readHeldKind()) return true;
  if (!readHeldKind()) return false;
  reader.EndFrames();
  input.SetPosition(start);
  reader.BeginFrames(input);
  frame = {};
  return reader.ReadNextFrame(frame.Image, frame.Info);
}

// Writes `frame`, the first, and those that follow it. The reader lets go of its file before the writer,
// which may have kept the frames, writes its own; what the writer holds meanwhile counts against what the
// reader may hold.
void WriteFrames(kiv::TKivCustomImageReader& reader, kiv::TKivCustomImageWriter& writer, kiv::TStream& output,
                 TFrame& frame) {
  kiv::TKivFramesInfo info = reader.FramesInfo();
  if (info.Width == 0 && info.Height == 0) {
    info.Width = frame.Image.Width();
    info.Height = frame.Image.Height();
  }
  writer.BeginFrames(output, info);
  do {
    writer.WriteNextFrame(frame.Image, frame.Info);
    reader.PixelsKept = writer.PixelsHeld();
  } while (reader.ReadNextFrame(frame.Image, frame.Info));
  frame = {};
  reader.EndFrames();
  writer.EndFrames();
}

void Convert(kiv::TStream& input, const kiv::TKivReaderClass& format, kiv::TKivCustomImageWriter& writer,
             const char* path) {
  writer.CheckImageSize(format.ImageSize(input));
  const auto reader = format.Create();
  kiv::TFileReplacement output(path);
  reader->NarrowImages = writer.TakesNarrowImages();
  TFrame frame;
  if (!writer.FrameKinds().IsEmpty() && BeginFramesToWrite(input, *reader, writer, frame)) {
    WriteFrames(*reader, writer, output.Stream(), frame);
  } else {
    reader->EndFrames();
    frame = {};
    input.SetPosition(0);
    reader->ImageRead(input, frame.Image);
    writer.ImageWrite(output.Stream(), frame.Image);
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
