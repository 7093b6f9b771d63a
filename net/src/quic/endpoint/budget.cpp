// The budget of a server for what its connections hold but cannot hand to the application yet: data beyond
// a gap, and 0-RTT packets without their keys. Flow control bounds that for each connection; the budget
// bounds it for all of them. Each connection is charged with what it holds after every datagram, and once
// the total is beyond the budget the connections that hold the most are closed until it is within it again.
// What a closed connection held out of order is freed at once.

#include "quic/endpoint/core.h"

#include <algorithm>

namespace kivquic {

void TQuicEndpointCore::Charge(TQuicLink& link) {
  const size_t held = link.Conn().OutOfOrderBytes();
  FOutOfOrderBytes += held - std::exchange(link.OutOfOrder, held);
}

void TQuicEndpointCore::ShedOutOfOrderData() {
  if (FLimits.MaxOutOfOrderBytes == 0) return;
  while (FOutOfOrderBytes > FLimits.MaxOutOfOrderBytes) {
    const auto largest = std::ranges::max_element(
        FLinks, [](const TQuicLinkPtr& a, const TQuicLinkPtr& b) { return a->OutOfOrder < b->OutOfOrder; });
    if (largest == FLinks.end() || (*largest)->OutOfOrder == 0) return;
    TQuicLink& link = **largest;
    link.Conn().CloseAsTransport(qecInternal, "Too much data held out of order across the server", Now());
    Charge(link);
    Touch(link);
  }
}

}  // namespace kivquic
