// The transport parameters that the two sides exchange in the TLS handshake (RFC 9000, section 18).

#pragma once

#include <optional>

#include <kivquic/consts.h>

namespace kivquic {

// The defaults are those of the protocol, which allow no streams and no data: see QuicDefaultEndpointParams.
// A connection fills in the connection IDs itself.
struct TQuicTransportParams {
  std::optional<TBytes> OriginalDcid;
  uint64_t MaxIdleTimeout = 0;  // Milliseconds; 0 for none.
  std::optional<TBytes> StatelessResetToken;
  uint64_t MaxUdpPayloadSize = 65527;
  uint64_t InitialMaxData = 0;
  uint64_t InitialMaxStreamDataBidiLocal = 0;
  uint64_t InitialMaxStreamDataBidiRemote = 0;
  uint64_t InitialMaxStreamDataUni = 0;
  uint64_t InitialMaxStreamsBidi = 0;
  uint64_t InitialMaxStreamsUni = 0;
  uint64_t AckDelayExponent = 3;
  uint64_t MaxAckDelay = 25;  // Milliseconds.
  bool DisableActiveMigration = false;
  std::optional<TBytes> PreferredAddress;  // Not interpreted.
  uint64_t ActiveConnectionIdLimit = 2;
  std::optional<TBytes> InitialScid;
  std::optional<TBytes> RetryScid;

  bool operator==(const TQuicTransportParams&) const = default;
};

inline TQuicTransportParams QuicDefaultTransportParams() { return {}; }

// Writes what differs from the defaults, in ascending order of identifiers.
TBytes QuicEncodeTransportParams(const TQuicTransportParams& params);

// Skips unknown parameters. Raises EQuicError (TRANSPORT_PARAMETER_ERROR) for malformed, repeated or
// forbidden ones.
TQuicTransportParams QuicDecodeTransportParams(TByteSpan bytes, bool fromServer);

// The limits that 0-RTT data must respect (RFC 9000, section 7.4.1), and defaults for the rest.
TQuicTransportParams QuicRememberedParams(const TQuicTransportParams& params);

// Whether none of those limits has been lowered, so that a server may accept 0-RTT.
bool QuicEarlyParamsCompatible(const TQuicTransportParams& remembered, const TQuicTransportParams& current);

}  // namespace kivquic
