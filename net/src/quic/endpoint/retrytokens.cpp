/*
 * Builds and verifies Retry tokens from a secret held by the object, so a token passes only with
 * the object that made it.
 */
#include "quic/endpoint/retrytokens.h"

#include <kiv/crypto/hmac.h>

namespace kivquic {
namespace {

constexpr size_t MacLength = 16;

}  // namespace

TBytes TQuicRetryTokens::Make(TByteSpan originalDcid, TByteSpan retryScid, const TQuicAddress& client,
                              uint64_t now) const {
  TQuicWriter token;
  token.WriteVarInt(now + Lifetime);
  token.WriteVarBytes(originalDcid);
  // The MAC is computed over the expiry and the ID before it is appended to them.
  token.WriteBytes(Mac(token.Buf, retryScid, client));
  return std::move(token.Buf);
}

bool TQuicRetryTokens::Check(TByteSpan token, TByteSpan retryScid, const TQuicAddress& client, uint64_t now,
                             TByteSpan& originalDcid) const try {
  TQuicReader reader(token);
  const uint64_t expiry = reader.ReadVarInt();
  const TByteSpan dcid = reader.ReadVarBytes();
  const TBytes expected = Mac(token.first(reader.Pos()), retryScid, client);
  // A token made at 5,000 expires at 15,000 and still passes in that very millisecond.
  if (!QuicBytesEqualConstantTime(expected, token.subspan(reader.Pos())) || expiry < now) return false;
  originalDcid = dcid;
  return true;
} catch (const EQuicError&) {
  return false;
}

TBytes TQuicRetryTokens::Mac(TByteSpan body, TByteSpan retryScid, const TQuicAddress& client) const {
  TQuicWriter input;
  input.WriteBytes(body);
  input.WriteVarBytes(retryScid);
  // The length prefixes keep the ID and the host from running into each other.
  input.WriteVarBytes(kiv::AsBytes(client.Host()));
  input.WriteUInt16(client.Port());
  TBytes mac = kiv::HmacSha256(FSecret, input.Buf);
  mac.resize(MacLength);
  return mac;
}

}  // namespace kivquic
