// UDP addresses, and sending many datagrams in one system call where the platform can.

#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/core/bytes.h>

namespace kivquic {

// An IPv4 or IPv6 address with a port.
class TQuicAddress {
 public:
  TQuicAddress() = default;

  // Raises EQuicError unless the host is an address literal: names are not resolved.
  TQuicAddress(std::string_view host, uint16_t port);

  int Family() const { return FAddress.Any.sa_family; }
  std::string Host() const;
  uint16_t Port() const;

  // For the socket calls, which may fill in up to sizeof(TQuicAddress) bytes.
  sockaddr* Raw() { return &FAddress.Any; }
  const sockaddr* Raw() const { return &FAddress.Any; }
  socklen_t Size() const { return Family() == AF_INET ? sizeof FAddress.V4 : sizeof FAddress.V6; }

 private:
  union {
    sockaddr_in6 V6;
    sockaddr_in V4;
    sockaddr Any;
  } FAddress{};
};

// Whether to use segmentation offload, and for how many datagrams at once. Set them before any endpoint
// opens.
inline bool QuicGsoEnabled = true;
inline size_t QuicMaxSegments = 64;

// Whether QuicSendSegments is worth trying on this socket.
bool QuicGsoAvailable(int socket);

// Sends the data as datagrams of `segmentSize` bytes, of which the last may be shorter. False, with nothing
// sent, if the platform or the route cannot do that. A full buffer drops them, as it would single ones.
bool QuicSendSegments(int socket, const TQuicAddress& address, kiv::TByteSpan data, size_t segmentSize);

}  // namespace kivquic
