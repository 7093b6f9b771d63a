#pragma once

#include <kivquic/buffers.h>
#include <kivquic/crypto.h>
#include <kivquic/udp.h>

namespace kivquic {

// Makes and checks the tokens by which a client proves its address, so that a Retry leaves no state behind
// (RFC 9000, section 8.1.2). A token is its time of expiry, the client's first destination ID, and a MAC that
// also covers the ID that the Retry gave out and the client's address. Times are milliseconds.
class TQuicRetryTokens {
 public:
  static constexpr uint64_t Lifetime = 10'000;

  ~TQuicRetryTokens() { QuicWipe(FSecret); }

  TBytes Make(TByteSpan originalDcid, TByteSpan retryScid, const TQuicAddress& client, uint64_t now) const;

  // Points `originalDcid` into a token that is valid.
  bool Check(TByteSpan token, TByteSpan retryScid, const TQuicAddress& client, uint64_t now,
             TByteSpan& originalDcid) const;

 private:
  TBytes Mac(TByteSpan body, TByteSpan retryScid, const TQuicAddress& client) const;

  TBytes FSecret = QuicRandomBytes(32);
};

}  // namespace kivquic
