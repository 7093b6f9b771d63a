// The budget of a server for what its connections hold of the peers' data and cannot hand to the application
// yet, or that it has not read: stream data, data beyond a gap, and 0-RTT packets without their keys. Flow
// control bounds that for each connection; the budget bounds it for all of them.
//
// Each connection is charged with what it holds after every datagram and every flush. From half the budget
// on, until the total is down to a quarter, reading moves no receive window of a connection that holds at
// least its share of what all hold beyond what they delivered, while it still holds data (but for a stream
// read to the end of what came): so its peer waits, and those that take little or deliver much are not held
// up by a few that hoard. Beyond the budget, the connections that hold the most for the least that they
// delivered are closed until it is within it again, and what they held is freed at once. A stream behind a
// lost packet that has delivered much before is the last to go.

#include "quic/endpoint/core.h"

#include <algorithm>

namespace kivquic {

void TQuicEndpointCore::Charge(TQuicLink& link) {
  if (!link.Listed) return;  // Released: what it was charged with has been taken back.
  const size_t held = link.Conn().HeldBytes();
  FHeldBytes += held - std::exchange(link.Held, held);
  Reindex(link);
  PressCredit(link);
}

void TQuicEndpointCore::Reindex(TQuicLink& link) {
  if (!link.Listed) return;
  const TQuicConnection& connection = link.Conn();
  const uint64_t delivered = connection.DeliveredBytes();
  const TQuicWeightKey weight{link.Held - std::min<uint64_t>(link.Held, delivered), link.Held, &link};
  const TQuicActivityKey activity{connection.LastActivity(), &link};
  const bool stalled = link.InHandshake && !link.Accepted;
  if (weight == link.WeightKey && activity == link.ActivityKey && stalled == link.Stalled) return;

  Unindex(link);
  link.WeightKey = weight;
  FWeightSum += std::get<0>(weight);
  FWeighted += std::get<0>(weight) > 0;
  link.ActivityKey = activity;
  link.Stalled = stalled;
  FByWeight.insert(weight);
  FByActivity.insert(activity);
  if (stalled) FStalled.insert(activity);
}

void TQuicEndpointCore::Unindex(TQuicLink& link) {
  FByWeight.erase(link.WeightKey);
  FWeightSum -= std::get<0>(link.WeightKey);
  FWeighted -= std::get<0>(link.WeightKey) > 0;
  FByActivity.erase(link.ActivityKey);
  if (link.Stalled) FStalled.erase(link.ActivityKey);
  link.WeightKey = {};
  link.ActivityKey = {};
  link.Stalled = false;
}

void TQuicEndpointCore::PressCredit(TQuicLink& link) {
  const size_t budget = FLimits.MaxHeldBytes;
  if (budget != 0 && !FCreditHeld && FHeldBytes >= budget / 2) FCreditHeld = true;
  if (FCreditHeld && FHeldBytes <= budget / 4) {
    FCreditHeld = false;
    for (TQuicLink* waiter : std::exchange(FCreditWaiters, {})) {
      waiter->Conn().HoldCredit(false);
      Touch(*waiter);  // Its windows are to be sent.
    }
  }

  link.Conn().HoldCredit(FCreditHeld && IsHoarding(link));
  if (link.Listed && link.Conn().CreditHeldBack()) {
    FCreditWaiters.insert(&link);
  } else {
    FCreditWaiters.erase(&link);
  }
}

bool TQuicEndpointCore::IsHoarding(const TQuicLink& link) const {
  const uint64_t weight = std::get<0>(link.WeightKey);
  return weight > 0 && weight * FWeighted >= FWeightSum;
}

void TQuicEndpointCore::ShedHeldData() {
  if (FLimits.MaxHeldBytes == 0) return;
  while (FHeldBytes > FLimits.MaxHeldBytes && !FByWeight.empty()) {
    TQuicLink& link = *std::get<TQuicLink*>(*FByWeight.begin());
    if (link.Held == 0) return;
    TQuicConnection& connection = link.Conn();
    if (2 * connection.OutOfOrderBytes() >= link.Held) {
      connection.Shed(qecProtocolViolation, "Too much data held out of order across the server", Now());
    } else {
      connection.Shed(qecInternal, "Too much unread data held across the server", Now());
    }
    Charge(link);
    Touch(link);
  }
}

}  // namespace kivquic
