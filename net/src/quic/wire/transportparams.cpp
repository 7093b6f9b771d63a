/*
 * Encodes and decodes QUIC transport parameters by a table that gives each known identifier its
 * field, its limits and its rules. Encoding walks the table and leaves out what is unset or at its
 * default; decoding reads identifier and value pairs, checks them against the table and stores
 * them in a TQuicTransportParams that starts with the defaults. The same table marks the integers
 * that a client keeps for 0-RTT, so a change to an entry affects all of these paths. Bad input
 * ends in an EQuicError with qecTransportParameter.
 */
#include <kivquic/transportparams.h>

#include <algorithm>
#include <set>

#include <kivquic/buffers.h>

namespace kivquic {
namespace {

using P = TQuicTransportParams;

// A parameter is an integer, a byte string or a flag.
struct TParameter {
  // Exactly one of the three member pointers is set in each entry, and it decides how the value is
  // read and written.
  uint64_t P::*Integer = nullptr;
  std::optional<TBytes> P::*Bytes = nullptr;
  bool P::*Flag = nullptr;
  bool ServerOnly = false;
  // Set only on integers, since the functions for remembered parameters use Integer without
  // testing it.
  bool Remembered = false;  // For 0-RTT.

  // The range of the integer, or else of the length, and what to say of a value outside it.
  uint64_t Min = 0;
  uint64_t Max = QuicMaxVarInt;
  const char* Complaint = "";
};

// Indexed by identifier.
constexpr TParameter Parameters[] = {
    {.Bytes = &P::OriginalDcid, .ServerOnly = true},
    {.Integer = &P::MaxIdleTimeout},
    {.Bytes = &P::StatelessResetToken,
     .ServerOnly = true,
     .Min = QuicResetTokenLength,
     .Max = QuicResetTokenLength,
     .Complaint = "Invalid stateless reset token length"},
    {.Integer = &P::MaxUdpPayloadSize, .Min = 1200, .Complaint = "max_udp_payload_size below 1200"},
    {.Integer = &P::InitialMaxData, .Remembered = true},
    {.Integer = &P::InitialMaxStreamDataBidiLocal, .Remembered = true},
    {.Integer = &P::InitialMaxStreamDataBidiRemote, .Remembered = true},
    {.Integer = &P::InitialMaxStreamDataUni, .Remembered = true},
    {.Integer = &P::InitialMaxStreamsBidi,
     .Remembered = true,
     .Max = QuicMaxStreamCount,
     .Complaint = "initial_max_streams_bidi above 2^60"},
    {.Integer = &P::InitialMaxStreamsUni,
     .Remembered = true,
     .Max = QuicMaxStreamCount,
     .Complaint = "initial_max_streams_uni above 2^60"},
    {.Integer = &P::AckDelayExponent, .Max = 20, .Complaint = "ack_delay_exponent above 20"},
    {.Integer = &P::MaxAckDelay, .Max = 16383, .Complaint = "max_ack_delay of 2^14 or more"},
    {.Flag = &P::DisableActiveMigration, .Max = 0, .Complaint = "disable_active_migration with a value"},
    {.Bytes = &P::PreferredAddress, .ServerOnly = true},
    {.Integer = &P::ActiveConnectionIdLimit,
     .Remembered = true,
     .Min = 2,
     .Complaint = "active_connection_id_limit below 2"},
    {.Bytes = &P::InitialScid},
    {.Bytes = &P::RetryScid, .ServerOnly = true},
};

void Require(bool condition, const char* message) {
  if (!condition) throw EQuicError(qecTransportParameter, message);
}

// The value as it is sent; none for a default.
std::optional<TBytes> EncodeValue(const TParameter& parameter, const P& params) {
  if (parameter.Bytes) return params.*parameter.Bytes;
  // A flag is sent as an empty value: its presence is what counts, and false is expressed by
  // leaving it out.
  if (parameter.Flag) return params.*parameter.Flag ? std::optional(TBytes()) : std::nullopt;
  if (params.*parameter.Integer == P().*parameter.Integer) return std::nullopt;
  TQuicWriter writer;
  writer.WriteVarInt(params.*parameter.Integer);
  return std::move(writer.Buf);
}

uint64_t IntValue(TByteSpan value) {
  // The top two bits of the first byte give the size, which must match the value exactly. For 0x40
  // 0x19 they are 01, so 1 << 1 = 2 bytes are due, and the number is 25. The test for emptiness
  // must come first, as value[0] needs a byte.
  Require(!value.empty() && value.size() == 1u << (value[0] >> 6), "Malformed integer transport parameter");
  return TQuicReader(value).ReadVarInt();
}

void ApplyParam(const TParameter& parameter, TByteSpan value, P& params) {
  // For a byte string or a flag the length goes through the same range check. That is how a reset
  // token must have exactly QuicResetTokenLength bytes and a flag none.
  const uint64_t number = parameter.Integer ? IntValue(value) : value.size();
  Require(number >= parameter.Min && number <= parameter.Max, parameter.Complaint);
  if (parameter.Integer) params.*parameter.Integer = number;
  if (parameter.Bytes) params.*parameter.Bytes = QuicBytesOf(value);
  if (parameter.Flag) params.*parameter.Flag = true;
}

// Replaces the reader's own error, so that the peer is told of a transport parameter error.
std::pair<uint64_t, TByteSpan> ReadParam(TQuicReader& reader) try {
  const uint64_t id = reader.ReadVarInt();
  return {id, reader.ReadVarBytes()};
} catch (const EQuicError&) {
  throw EQuicError(qecTransportParameter, "Truncated transport parameters");
}

}  // namespace

TBytes QuicEncodeTransportParams(const P& params) {
  TQuicWriter writer;
  for (size_t id = 0; id < std::size(Parameters); ++id) {
    if (const auto value = EncodeValue(Parameters[id], params)) {
      writer.WriteVarInt(id);
      writer.WriteVarBytes(*value);
    }
  }
  return std::move(writer.Buf);
}

P QuicDecodeTransportParams(TByteSpan bytes, bool fromServer) {
  P params;
  std::set<uint64_t> seen;
  for (TQuicReader reader(bytes); !reader.AtEnd();) {
    const auto [id, value] = ReadParam(reader);
    // Comes before the test for unknown identifiers, so that a repeated unknown one is refused as
    // well.
    Require(seen.insert(id).second, "Duplicate transport parameter");
    // Unknown parameters are skipped, which leaves room for extensions.
    if (id >= std::size(Parameters)) continue;
    Require(fromServer || !Parameters[id].ServerOnly, "Server-only transport parameter from client");
    ApplyParam(Parameters[id], value, params);
  }
  return params;
}

// Parameters that are not remembered keep their defaults in the result.
P QuicRememberedParams(const P& params) {
  P remembered;
  for (const TParameter& parameter : Parameters) {
    if (parameter.Remembered) remembered.*parameter.Integer = params.*parameter.Integer;
  }
  return remembered;
}

// Early data was sent under the remembered limits, so none may have shrunk: with 1000 remembered,
// 1000 or more passes and 900 does not.
bool QuicEarlyParamsCompatible(const P& remembered, const P& current) {
  return std::ranges::none_of(Parameters, [&](const TParameter& parameter) {
    return parameter.Remembered && current.*parameter.Integer < remembered.*parameter.Integer;
  });
}

}  // namespace kivquic
