// Reads the input as a packet header, as frames and as transport parameters. What is accepted must survive
// being written and read again.

#include <cstdlib>

#include <kivquic/frames.h>
#include <kivquic/packets.h>
#include <kivquic/transportparams.h>

namespace {

using namespace kivquic;

void Check(bool condition) {
  if (!condition) std::abort();
}

TBytes Encode(const TQuicFrame& frame) {
  TQuicWriter writer;
  QuicEncodeFrame(writer, frame);
  Check(writer.Len() == QuicFrameSize(frame));
  return writer.Buf;
}

// Anything that these raise is a fault.
void CheckRoundTrip(const TQuicFrame& frame) noexcept {
  const TBytes bytes = Encode(frame);
  TQuicReader reader(bytes);
  Check(Encode(QuicDecodeFrame(reader)) == bytes);
}

void CheckRoundTrip(const TQuicTransportParams& params) noexcept {
  Check(QuicDecodeTransportParams(QuicEncodeTransportParams(params), true) == params);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TByteSpan input(data, size);
  if (TQuicPacketHeader header; QuicParseHeader(input, QuicLocalCidLength, header)) {
    Check(header.PacketEnd > 0 && header.PacketEnd <= size && header.PnOffset <= header.PacketEnd);
  }
  try {
    for (TQuicReader reader(input); !reader.AtEnd();) CheckRoundTrip(QuicDecodeFrame(reader));
  } catch (const EQuicError&) {
  }
  try {
    CheckRoundTrip(QuicDecodeTransportParams(input, true));
  } catch (const EQuicError&) {
  }
  return 0;
}
