/*
 * Frames are built in memory as a type, a length and the content, and a whole message is read to
 * the end of its stream before its frames are taken apart. A fetch sends one request, finishes its
 * side and then collects the response body. A server first accepts a two-way stream and then
 * answers on it with a header block and data frames.
 */
#include "quic/http3.h"

#include <kiv/core/errors.h>
#include <kivquic/buffers.h>

namespace kivquic {

void WriteHttp3Frame(TQuicStreamAdapter& stream, uint64_t type, TByteSpan content) {
  TQuicWriter writer;
  writer.WriteVarInt(type);
  writer.WriteVarBytes(content);
  stream.Write(writer.Buf);
}

void WriteHttp3FrameHeader(TQuicStreamAdapter& stream, uint64_t type, uint64_t length) {
  TQuicWriter writer;
  writer.WriteVarInt(type);
  writer.WriteVarInt(length);
  stream.Write(writer.Buf);
}

std::string ReadHttp3Body(TQuicStreamAdapter& stream) {
  const std::string message = stream.ReadToEnd();
  std::string body;
  // Other frames are consumed by their length and skipped, so the reader stays on a frame
  // boundary.
  for (TQuicReader reader(kiv::AsBytes(message)); !reader.AtEnd();) {
    const uint64_t type = reader.ReadVarInt();
    const TByteSpan content = reader.ReadVarBytes();
    if (type == Http3DataFrame) body += kiv::AsText(content);
  }
  return body;
}

std::string FetchHttp3(TQuicEndpointConnection& connection) {
  const auto stream = connection.OpenStream();
  WriteHttp3Frame(*stream, Http3HeadersFrame,
                  QuicHexToBytes("0000 d1 d7 50 01 68 51 02 2f66"));  // GET https://h/f
  stream->Finish();
  return ReadHttp3Body(*stream);
}

std::unique_ptr<TQuicStreamAdapter> AcceptHttp3Request(TQuicEndpointConnection& connection, int timeout) {
  // The timeout applies to each wait, so skipped one-way streams can lengthen the total. A null
  // stream ends the loop and leads to the throw.
  while (auto stream = connection.AcceptStream(timeout)) {
    if (QuicStreamIsBidi(stream->StreamId())) return stream;
  }
  throw kiv::EError("No request came");
}

void WriteHttp3Status200(TQuicStreamAdapter& stream) {
  WriteHttp3Frame(stream, Http3HeadersFrame, QuicHexToBytes("0000 d9"));
}

}  // namespace kivquic
