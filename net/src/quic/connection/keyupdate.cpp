// Replacing the 1-RTT keys, and the limits on their use (RFC 9001, section 6).

#include <kivquic/connection.h>

namespace kivquic {

bool TQuicConnection::InitiateKeyUpdate() {
  if (FState != qcsEstablished || !FHandshakeConfirmed) return false;
  // A new update has to wait until the last one is finished on both sides: the peer has
  // acknowledged a packet under the present keys, and its own packets carry the same phase.
  if (!FKeyPhases.WriteAcked || FKeyPhases.Write != FKeyPhases.Read) return false;
  AdvanceWriteKeys();
  return true;
}

void TQuicConnection::AdvanceWriteKeys() {
  TQuicSpace& space = FSpaces[qelApplication];
  space.WriteKeys = space.WriteKeys->NextGeneration();
  FKeyPhases.Write = !FKeyPhases.Write;
  // The next packet to be sent is the first under the new keys.
  FKeyPhases.FirstWritePn = space.NextPn;
  FKeyPhases.WriteAcked = false;
}

// The phase bit has two values for three keys: the packet number tells the previous from the next.
bool TQuicConnection::DecryptOneRtt(size_t headerLength, TOpenedPacket& opened) {
  TQuicSpace& space = FSpaces[qelApplication];
  const auto decrypt = [&](TQuicKeys& keys) {
    if (QuicDecryptPayload(keys, opened.Number, FOpened, headerLength, opened.Payload)) return true;
    // Failures add up whichever of the three keys was tried.
    if (++FKeyPhases.DecryptFailures < QuicIntegrityLimit[keys.Suite()]) return false;
    throw EQuicError(qecAeadLimitReached, "AEAD integrity limit reached");
  };

  const bool phase = FOpened[0] & QuicKeyPhaseBit;
  if (phase == FKeyPhases.Read) return decrypt(*space.ReadKeys);
  // With FirstReadPn at 50, packet 48 in the other phase is a late one for the previous keys,
  // while 53 must belong to the next.
  if (FKeyPhases.PrevReadKeys && opened.Number < FKeyPhases.FirstReadPn)
    return decrypt(*FKeyPhases.PrevReadKeys);

  std::unique_ptr<TQuicKeys> next = space.ReadKeys->NextGeneration();
  // The next keys are installed only after they have opened a packet, so a corrupt phase bit
  // changes nothing.
  if (!decrypt(*next)) return false;
  FKeyPhases.PrevReadKeys = std::exchange(space.ReadKeys, std::move(next));
  FKeyPhases.Read = phase;
  FKeyPhases.FirstReadPn = opened.Number;
  if (FKeyPhases.Write != phase && space.WriteKeys) AdvanceWriteKeys();  // The peer began this update.
  return true;
}

void TQuicConnection::CheckConfidentialityLimit() {
  const TQuicSpace& space = FSpaces[qelApplication];
  if (FState != qcsEstablished || !space.WriteKeys) return;
  const uint64_t used = space.NextPn - FKeyPhases.FirstWritePn;
  const uint64_t limit = QuicConfidentialityLimit[space.WriteKeys->Suite()];
  // With a limit of 1000, an update is tried at each check from 500 packets on. Only if none
  // succeeds before 1000 does the connection close.
  if (used < limit / 2 || InitiateKeyUpdate()) return;
  if (used >= limit)
    EnterClosing({.Code = qecAeadLimitReached, .Reason = "AEAD confidentiality limit reached"});
}

}  // namespace kivquic
