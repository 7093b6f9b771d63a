// Most frames start with a few plain integers, which are listed once for both directions. What follows
// them is written and read by type.

#include <kivquic/frames.h>

#include <algorithm>

namespace kivquic {
namespace {

// The flags in the type of a STREAM frame.
constexpr uint64_t FinBit = 0x01;
constexpr uint64_t LengthBit = 0x02;
constexpr uint64_t OffsetBit = 0x04;

// Passes the leading integers of a frame to visit in wire order, as the fields themselves, so that
// decoding can fill them and encoding can read them. Types without a case have none, and visit is
// not called. Changing the order here changes both directions.
void VisitLeadingIntegers(uint64_t type, auto& frame, auto visit) {
  switch (type) {
    case qftResetStream:
      return visit(frame.StreamId, frame.ErrorCode, frame.Value);
    case qftStopSending:
      return visit(frame.StreamId, frame.ErrorCode);
    case qftCrypto:
      return visit(frame.Offset);
    case qftStream:
      return visit(frame.StreamId);
    case qftMaxData:
    case qftDataBlocked:
    case qftMaxStreamsBidi:
    case qftMaxStreamsUni:
    case qftStreamsBlockedBidi:
    case qftStreamsBlockedUni:
      return visit(frame.Value);
    case qftMaxStreamData:
    case qftStreamDataBlocked:
      return visit(frame.StreamId, frame.Value);
    case qftNewConnectionId:
      return visit(frame.SequenceNumber, frame.RetirePriorTo);
    case qftRetireConnectionId:
      return visit(frame.SequenceNumber);
    case qftTransportClose:
      return visit(frame.ErrorCode, frame.ClosingFrameType);
    case qftApplicationClose:
      return visit(frame.ErrorCode);
  }
}

// The low three bits of a STREAM type are flags, so eight wire types map to one: 0x0f becomes
// 0x08. Other types stay as they are.
constexpr uint64_t WithoutFlags(uint64_t type) {
  return (type & ~uint64_t{7}) == qftStream ? qftStream : type;
}

bool IsOneOf(uint64_t type, std::initializer_list<TQuicFrameType> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// Stands in for a TQuicWriter to measure what would be written.
struct TByteCounter {
  size_t Count = 0;

  void WriteByte(uint8_t) { ++Count; }
  void WriteVarInt(uint64_t value) { Count += QuicVarIntSize(value); }
  void WriteBytes(TByteSpan bytes) { Count += bytes.size(); }
  void WriteVarBytes(TByteSpan bytes) { Count += QuicVarIntSize(bytes.size()) + bytes.size(); }
};

// The ranges must run from the highest to the lowest with at least one packet number missing
// between them, or the subtraction below wraps. Ranges 8 to 10 and 3 to 5 are written as largest
// 10, the delay, one further range, length 2, gap 1 and length 2.
void EncodeAck(auto& writer, const TQuicFrame& frame) {
  const TQuicRangeArray& ranges = frame.AckRanges;
  if (ranges.empty()) throw EQuicError(qecInternal, "Cannot encode an ACK without ranges");
  writer.WriteVarInt(ranges[0].High);
  writer.WriteVarInt(frame.AckDelay);
  writer.WriteVarInt(ranges.size() - 1);
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) writer.WriteVarInt(ranges[i - 1].Low - ranges[i].High - 2);
    writer.WriteVarInt(ranges[i].High - ranges[i].Low);
  }
  if (frame.FrameType != qftAckEcn) return;
  for (const uint64_t count : {frame.Ect0Count, frame.Ect1Count, frame.EcnCeCount}) writer.WriteVarInt(count);
}

void Encode(auto& writer, const TQuicFrame& frame) {
  const uint64_t type = WithoutFlags(frame.FrameType);
  // Checked before anything is written, so an unknown type leaves the writer untouched.
  if (type > qftHandshakeDone)
    throw EQuicError(qecInternal, "Cannot encode frame type " + std::to_string(type));

  // The flags come from the fields, not from the frame's own type. The length is always written,
  // so other frames can follow, and an offset of 0 is left out.
  const uint64_t flags = LengthBit | (frame.Offset != 0 ? OffsetBit : 0) | (frame.Fin ? FinBit : 0);
  writer.WriteVarInt(type == qftStream ? type | flags : type);
  VisitLeadingIntegers(type, frame, [&](auto... fields) { (writer.WriteVarInt(fields), ...); });

  switch (type) {
    case qftAck:
    case qftAckEcn:
      return EncodeAck(writer, frame);
    case qftStream:
      if (frame.Offset != 0) writer.WriteVarInt(frame.Offset);
      return writer.WriteVarBytes(frame.Data);
    case qftCrypto:
    case qftNewToken:
    case qftTransportClose:
    case qftApplicationClose:
      return writer.WriteVarBytes(frame.Data);
    case qftNewConnectionId:
      // The ID's length is a single byte rather than a variable-length integer, and the token is
      // written without one because its size is fixed.
      writer.WriteByte(static_cast<uint8_t>(frame.ConnectionId.size()));
      writer.WriteBytes(frame.ConnectionId);
      return writer.WriteBytes(frame.ResetToken);
    case qftPathChallenge:
    case qftPathResponse:
      return writer.WriteBytes(frame.PathData);
  }
}

void Require(bool condition, const TQuicFrame& frame, const char* message) {
  if (!condition) throw EQuicError(qecFrameEncoding, message, frame.FrameType);
}

void DecodeAck(TQuicReader& reader, TQuicFrame& frame) {
  const auto readRange = [&](uint64_t high) {
    const uint64_t length = reader.ReadVarInt();
    Require(length <= high, frame, "ACK range below zero");
    frame.AckRanges.push_back({high - length, high});
  };

  const uint64_t largest = reader.ReadVarInt();
  frame.AckDelay = reader.ReadVarInt();
  const uint64_t count = reader.ReadVarInt();
  readRange(largest);
  // Each further range takes at least two bytes, so a larger count cannot be met and is refused
  // before the loop.
  Require(count <= reader.Remaining(), frame, "ACK range count too large");
  for (uint64_t i = 0; i < count; ++i) {
    // The step adds back the 2 taken off when encoding: after 8 to 10, a gap of 1 gives a step of
    // 3 and a next high end of 5. A variable-length integer stays below 2^62, so the sum cannot
    // overflow.
    const uint64_t step = reader.ReadVarInt() + 2;
    Require(step <= frame.AckRanges.back().Low, frame, "ACK gap below zero");
    readRange(frame.AckRanges.back().Low - step);
  }
  if (frame.FrameType != qftAckEcn) return;
  for (uint64_t* ecnCount : {&frame.Ect0Count, &frame.Ect1Count, &frame.EcnCeCount})
    *ecnCount = reader.ReadVarInt();
}

void DecodeStream(TQuicReader& reader, uint64_t flags, TQuicFrame& frame) {
  if (flags & OffsetBit) frame.Offset = reader.ReadVarInt();
  // Without a length the data runs to the end of the input, so such a frame has to be the last.
  frame.Data = flags & LengthBit ? reader.ReadVarBytes() : reader.ReadBytes(reader.Remaining());
  frame.Fin = flags & FinBit;
  Require(frame.Offset + frame.Data.size() <= QuicMaxVarInt, frame, "STREAM data beyond maximum offset");
}

void DecodeNewConnectionId(TQuicReader& reader, TQuicFrame& frame) {
  const size_t length = reader.ReadByte();
  Require(length >= 1 && length <= QuicMaxCidLength, frame, "Invalid connection ID length");
  Require(frame.RetirePriorTo <= frame.SequenceNumber, frame, "Retire Prior To above Sequence Number");
  frame.ConnectionId = QuicBytesOf(reader.ReadBytes(length));
  frame.ResetToken = QuicBytesOf(reader.ReadBytes(QuicResetTokenLength));
}

// Reads what follows the leading integers; types without a case have nothing more. The wire type
// is passed along because FrameType has lost the STREAM flags.
void DecodeRest(TQuicReader& reader, uint64_t wireType, TQuicFrame& frame) {
  switch (frame.FrameType) {
    // A run of zero bytes becomes one frame, its first byte having been read as the type.
    case qftPadding:
      while (!reader.AtEnd() && reader.PeekByte() == 0) reader.Skip(1);
      return;
    case qftAck:
    case qftAckEcn:
      return DecodeAck(reader, frame);
    case qftCrypto:
      frame.Data = reader.ReadVarBytes();
      return Require(frame.Offset + frame.Data.size() <= QuicMaxVarInt, frame,
                     "CRYPTO data beyond maximum offset");
    case qftNewToken:
      frame.Data = reader.ReadVarBytes();
      return Require(!frame.Data.empty(), frame, "Empty NEW_TOKEN");
    case qftStream:
      return DecodeStream(reader, wireType, frame);
    case qftMaxStreamsBidi:
    case qftMaxStreamsUni:
    case qftStreamsBlockedBidi:
    case qftStreamsBlockedUni:
      return Require(frame.Value <= QuicMaxStreamCount, frame, "Stream count above 2^60");
    case qftNewConnectionId:
      return DecodeNewConnectionId(reader, frame);
    case qftPathChallenge:
    case qftPathResponse:
      std::ranges::copy(reader.ReadBytes(frame.PathData.size()), frame.PathData.begin());
      return;
    case qftTransportClose:
    case qftApplicationClose:
      frame.Data = reader.ReadVarBytes();
      return;
  }
}

}  // namespace

void QuicEncodeFrame(TQuicWriter& writer, const TQuicFrame& frame) { Encode(writer, frame); }

// Runs the same encoding against a counter, so the size matches what QuicEncodeFrame writes, and
// the same frames throw.
size_t QuicFrameSize(const TQuicFrame& frame) {
  TByteCounter counter;
  Encode(counter, frame);
  return counter.Count;
}

TQuicFrame QuicDecodeFrame(TQuicReader& reader) {
  const uint64_t type = reader.ReadVarInt();
  if (type > qftHandshakeDone)
    throw EQuicError(qecFrameEncoding, "Unknown frame type " + std::to_string(type), type);

  TQuicFrame frame = QuicFrame(WithoutFlags(type));
  // The comma fold runs from left to right, so the fields are read in the order they are listed.
  VisitLeadingIntegers(frame.FrameType, frame,
                       [&](auto&... fields) { ((fields = reader.ReadVarInt()), ...); });
  DecodeRest(reader, type, frame);
  return frame;
}

// Below the application level this is a list of what is allowed. It leaves out the application
// close, so a connection that ends early has to use the transport form.
bool QuicFrameAllowed(uint64_t type, TQuicEncryptionLevel level) {
  return level == qelApplication ||
         IsOneOf(type, {qftPadding, qftPing, qftAck, qftAckEcn, qftCrypto, qftTransportClose});
}

// This lists what is refused, so a frame type added later is allowed unless it is named here.
bool QuicFrameAllowedEarly(uint64_t type) {
  return !IsOneOf(type, {qftAck, qftAckEcn, qftCrypto, qftNewToken, qftRetireConnectionId, qftPathResponse,
                         qftHandshakeDone});
}

// ACKs must not elicit ACKs, or two endpoints would go on answering each other without end.
bool QuicFrameAckEliciting(uint64_t type) {
  return !IsOneOf(type, {qftPadding, qftAck, qftAckEcn, qftTransportClose, qftApplicationClose});
}

}  // namespace kivquic
