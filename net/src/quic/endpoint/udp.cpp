/*
 * Converts numeric IPv4 and IPv6 addresses to and from the system's socket structures, and hands
 * several datagrams to the kernel in one call where it supports UDP segmentation. Names are not
 * resolved. Ports are in host order outside the class and in network order inside it.
 */
#include <kivquic/udp.h>

#include <arpa/inet.h>
#include <netinet/udp.h>

#include <cerrno>
#include <cstring>

#include <kiv/core/text.h>
#include <kivquic/consts.h>

namespace kivquic {

TQuicAddress::TQuicAddress(std::string_view host, uint16_t port) {
  // inet_pton stops at a NUL, so a host that contains one must not reach it whole, or its first
  // part alone would decide.
  const std::string text = kiv::Contains(host, '\0') ? "" : std::string(host);
  if (in_addr v4; inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    FAddress.V4 = {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = v4};
  } else if (in6_addr v6; inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    FAddress.V6 = {.sin6_family = AF_INET6, .sin6_port = htons(port), .sin6_addr = v6};
  } else {
    throw EQuicError(qecInternal, "\"" + std::string(host) + "\" is not an IPv4 or IPv6 address");
  }
}

std::string TQuicAddress::Host() const {
  const void* address = &FAddress.V6.sin6_addr;
  if (Family() == AF_INET) address = &FAddress.V4.sin_addr;
  char text[INET6_ADDRSTRLEN];
  return inet_ntop(Family(), address, text, sizeof text) ? text : "";
}

uint16_t TQuicAddress::Port() const {
  return ntohs(Family() == AF_INET ? FAddress.V4.sin_port : FAddress.V6.sin6_port);
}

#ifdef UDP_SEGMENT

bool QuicGsoAvailable(int socket) {
  int size = 0;
  socklen_t length = sizeof size;
  // Reading the option changes nothing, and succeeds only if the kernel knows it.
  return QuicGsoEnabled && getsockopt(socket, IPPROTO_UDP, UDP_SEGMENT, &size, &length) == 0;
}

bool QuicSendSegments(int socket, const TQuicAddress& address, TByteSpan data, size_t segmentSize) {
  // The kernel expects the size as 16 bits, so it must not exceed 65,535.
  const auto size = static_cast<uint16_t>(segmentSize);
  iovec content{const_cast<uint8_t*>(data.data()), data.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof size)]{};
  const msghdr message{.msg_name = const_cast<sockaddr*>(address.Raw()),
                       .msg_namelen = address.Size(),
                       .msg_iov = &content,
                       .msg_iovlen = 1,
                       .msg_control = control,
                       .msg_controllen = sizeof control};
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_len = CMSG_LEN(sizeof size);
  header->cmsg_level = IPPROTO_UDP;
  header->cmsg_type = UDP_SEGMENT;
  std::memcpy(CMSG_DATA(header), &size, sizeof size);
  // A full queue counts as sent: the datagrams are lost, but segmentation did work. Any other
  // error answers false, which tells the caller to send them singly.
  return sendmsg(socket, &message, 0) >= 0 || errno == EAGAIN || errno == ENOBUFS;
}

#else

bool QuicGsoAvailable(int) { return false; }
bool QuicSendSegments(int, const TQuicAddress&, TByteSpan, size_t) { return false; }

#endif

}  // namespace kivquic
