#pragma once

#include <kiv/image/codec.h>

namespace kiv::test {

// Runs `read`, and lets any error but those of damaged data escape.
template <class TRead>
void IgnoringDamage(const TRead& read) {
  try {
    read();
  } catch (const KivImageException&) {
  } catch (const EReadError&) {
  }
}

// The body of a fuzzing harness: reads every frame, then the main image in 8 bits a channel where the reader
// can. The reader's own limit keeps what its headers state small; the size check, what it cannot tell from
// them.
template <class TReader>
void FuzzReader(TByteSpan input) {
  constexpr int64_t MaxPixels = 1 << 20;  // Files of a few bytes may hold far more, and be valid.
  TViewStream stream(input);
  const TKivImageSize size = TReader::InternalSize(stream);
  if (int64_t{size.Width} * size.Height > MaxPixels) return;
  TReader reader;
  reader.MaxPixels = MaxPixels;
  TKivMemoryImage image;
  IgnoringDamage([&] {
    stream.SetPosition(0);
    TKivFrameInfo info;
    reader.BeginFrames(stream);
    for (int frame = 0; frame < 16 && reader.ReadNextFrame(image, info);) ++frame;
    reader.EndFrames();
  });
  IgnoringDamage([&] {
    stream.SetPosition(0);
    reader.NarrowImages = true;
    reader.ImageRead(stream, image);
  });
}

}  // namespace kiv::test
