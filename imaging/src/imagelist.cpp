/*
 * Holds the frames of an animation or a multi-image file and moves them between memory and streams
 * through reader and writer objects. The overloads without a reader or writer look one up among
 * the registered handlers and pass it to those that do the work. Loading replaces the content
 * frame by frame, while saving leaves the list as it is.
 */
#include <kiv/imaging/kivimagelist.h>

#include <kiv/core/filestream.h>
#include <kiv/core/format.h>
#include <kiv/core/scopeexit.h>
#include <kiv/image/handlers.h>

namespace kiv {

// FImage has to be initialised before FOwned, because the move leaves `image` null and the check
// below would then reject every frame.
TKivImageFrame::TKivImageFrame(std::unique_ptr<TKivCustomImage> image, TKivFrameInfo info)
    : Info(std::move(info)), FImage(image.get()), FOwned(std::move(image)) {
  if (FImage == nullptr) throw KivImageException("No image to add");
}

size_t TKivImageList::CheckedIndex(int index) const {
  if (index < 0 || index >= GetCount()) throw KivImageException(Format("Frame index %d out of range", index));
  return index;
}

int TKivImageList::Add(std::unique_ptr<TKivCustomImage> image, TKivFrameInfo info) {
  FFrames.emplace_back(std::move(image), std::move(info));
  return GetCount() - 1;
}

int TKivImageList::Add(TKivCustomImage& image, TKivFrameInfo info) {
  FFrames.emplace_back(image, std::move(info));
  return GetCount() - 1;
}

void TKivImageList::Delete(int index) { FFrames.erase(FFrames.begin() + CheckedIndex(index)); }

void TKivImageList::Clear() {
  FFrames.clear();
  FramesInfo = {};
}

// The list keeps every frame, so the reader counts those read so far against what one read may hold.
void TKivImageList::ReadFrames(TKivCustomImageReader& reader) {
  reader.PixelsKept = 0;
  // This also runs when a frame raises, so the count does not weigh on the reader's next use.
  const TScopeExit forget([&] { reader.PixelsKept = 0; });
  for (;;) {
    std::unique_ptr<TKivCustomImage> image = ImageClass();
    TKivFrameInfo info;
    if (!reader.ReadNextFrame(*image, info)) break;
    // Counted before Add moves the image away. The product is taken in 64 bits, as 50000 x 50000
    // already exceeds a 32-bit int.
    reader.PixelsKept +=
        TKivCustomImageReader::PixelsOf(int64_t{image->Width()} * image->Height(), image->PixelFormat());
    Add(std::move(image), std::move(info));
  }
}

void TKivImageList::LoadFromStream(TStream& stream, TKivCustomImageReader& reader) {
  // The old frames are gone even if loading fails. The frames read before a failure then stay,
  // with FramesInfo at its defaults.
  Clear();
  reader.BeginFrames(stream);
  try {
    ReadFrames(reader);
  } catch (...) {
    reader.EndFrames();
    throw;
  }
  reader.EndFrames();
  // What the reader reports is kept except for the frame count, which is that of the frames really
  // held.
  FramesInfo = reader.FramesInfo();
  FramesInfo.FrameCount = GetCount();
}

void TKivImageList::LoadFromStream(TStream& stream) {
  const TKivReaderClass* reader = ImageHandlers().FindReaderFromStream(stream);
  if (reader == nullptr) throw KivImageException("No reader found for the stream");
  LoadFromStream(stream, *reader->Create());
}

void TKivImageList::LoadFromFile(std::string_view path, TKivCustomImageReader& reader) {
  TFileStream stream(path);
  LoadFromStream(stream, reader);
}

bool TKivImageList::LoadFromFile(std::string_view path) {
  TFileStream stream(path);
  const TKivReaderClass* reader = ImageHandlers().FindReader(path, stream);
  // Without a reader the list keeps its content and the result is false; a failure while reading
  // raises instead.
  if (reader != nullptr) LoadFromStream(stream, *reader->Create());
  return reader != nullptr;
}

void TKivImageList::SaveToStream(TStream& stream, TKivCustomImageWriter& writer) const {
  if (FFrames.empty()) throw KivImageException("No frames to write");
  TKivFramesInfo info = FramesInfo;
  info.FrameCount = GetCount();
  // Only when both sides are unset does the first frame give the size. It goes into the copy, so
  // FramesInfo stays unchanged.
  if (info.Width == 0 && info.Height == 0) {
    info.Width = GetImage(0).Width();
    info.Height = GetImage(0).Height();
  }
  writer.BeginFrames(stream, info);
  for (const TKivImageFrame& frame : FFrames) writer.WriteNextFrame(frame.Image(), frame.Info);
  writer.EndFrames();
}

void TKivImageList::SaveToFile(std::string_view path, TKivCustomImageWriter& writer) const {
  TFileReplacement file(path);
  SaveToStream(file.Stream(), writer);
  // Reached only if every frame was written, since an exception in SaveToStream skips it.
  file.Commit();
}

bool TKivImageList::SaveToFile(std::string_view path) const {
  // The writer is sought before the file is touched, so an unknown file type returns false and
  // creates nothing.
  const TKivWriterClass* writer = ImageHandlers().FindWriterFromFileName(path);
  if (writer != nullptr) SaveToFile(path, *writer->Create());
  return writer != nullptr;
}

}  // namespace kiv
