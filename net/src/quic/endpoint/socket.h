#pragma once

#include <vector>

#include <kiv/core/handle.h>
#include <kivquic/consts.h>
#include <kivquic/udp.h>

namespace kivquic {

// A bound UDP socket that never blocks. One thread may receive while another sends. Errors of either are
// ignored: to QUIC they are losses like any other.
class TQuicSocket {
 public:
  // Raises EQuicError.
  explicit TQuicSocket(const TQuicAddress& address);

  uint16_t Port() const { return FPort; }

  // Answers whether something may have arrived within so many milliseconds.
  bool WaitReadable(int timeout) const;

  // Ends every wait from now on at once, where the platform can. Sending still works.
  void StopReceiving();

  // The next datagrams, all from one sender and valid until the next call. None if nothing is waiting.
  std::span<const TByteSpan> Receive(TQuicAddress& sender);

  void SendDatagram(const TQuicAddress& address, TByteSpan datagram);

  // Consecutive datagrams of `segmentSize` bytes, of which the last may be shorter.
  void SendBatch(const TQuicAddress& address, TByteSpan data, size_t segmentSize);

 private:
  kiv::TDescriptor FDescriptor;
  uint16_t FPort = 0;
  bool FGsoEnabled = false;
  TBytes FBuffer = TBytes(65536);
  std::vector<TByteSpan> FReceived;
};

// Gathers the datagrams for one address into as few calls as possible.
class TQuicBatch {
 public:
  // It borrows all three, the buffer as its scratch space.
  TQuicBatch(TQuicSocket& socket, const TQuicAddress& address, TBytes& buffer)
      : FSocket(socket), FAddress(address), FBuffer(buffer) {
    FBuffer.clear();
  }

  // The datagram must not be empty.
  void Add(TByteSpan datagram);

  // Sends what is left.
  void Send();

 private:
  TQuicSocket& FSocket;
  const TQuicAddress& FAddress;
  TBytes& FBuffer;
  size_t FSegmentSize = 0;
};

}  // namespace kivquic
