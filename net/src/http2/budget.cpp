// What all connections of the process hold together, against MaxServerBufferedBytes.
//
// Every byte that a connection holds for a client is charged: header lists, bodies, the credit that bodies
// have been given, the copies that handlers make and responses that wait for a window. Bodies are kept within
// the budget by the credit they get (what first windows bring without credit, within the budget again), and
// header lists and what handlers hold are never refused, so that a request is not refused for what others
// hold. A connection that holds most and lets nothing go is shed: it ends with ENHANCE_YOUR_CALM, and what it
// held is freed.

#include <kiv/net/kivhttp2connection.h>

#include <algorithm>
#include <mutex>
#include <set>

#include <kiv/core/ticks.h>

#include "http2/budget.h"
#include "http2/bufferedtransport.h"

namespace kiv {
namespace {

// What is held for requests that were let come is not refused, and may go a little beyond the budget while
// their handlers run; beyond this much, the connection that holds most is shed.
size_t OverdrawnMark(size_t budget) { return budget + budget / 4; }

// Milliseconds without a request ended that make the connection that holds most one to shed when bodies
// wait for the budget; and how often that is looked at.
constexpr int64_t StallPeriod = 5'000;
constexpr int64_t StallCheckPeriod = 100;

struct TRegistry {
  std::mutex Lock;
  std::set<TH2Connection*> Connections;
  bool ShedPending = false;  // One is on its way out: its memory is not free yet.
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

std::atomic<size_t> TH2Connection::THeldBytes::FHeldByAll = 0;

namespace {
std::atomic<size_t> UncreditedByAll = 0;
}  // namespace

bool TakeUncredited(size_t bytes, size_t budget) {
  if (bytes == 0) return true;
  size_t all = UncreditedByAll.load(std::memory_order_relaxed);
  do {
    if (bytes > budget || all > budget - bytes) return false;
  } while (!UncreditedByAll.compare_exchange_weak(all, all + bytes, std::memory_order_relaxed));
  return true;
}

void ReleaseUncredited(size_t bytes) {
  if (bytes != 0) UncreditedByAll.fetch_sub(bytes, std::memory_order_relaxed);
}

bool TH2Connection::THeldBytes::TryAdd(size_t bytes, size_t mostByAll) {
  if (bytes == 0) return true;  // Most responses go out whole, and need not touch the count of all threads.
  size_t all = FHeldByAll.load(std::memory_order_relaxed);
  do {
    if (bytes > mostByAll || all > mostByAll - bytes) return false;
  } while (!FHeldByAll.compare_exchange_weak(all, all + bytes, std::memory_order_relaxed));
  FHeld += bytes;
  FConnectionTotal.fetch_add(bytes, std::memory_order_relaxed);
  return true;
}

void TH2Connection::THeldBytes::Add(size_t bytes) {
  if (bytes == 0) return;
  FHeld += bytes;
  FConnectionTotal.fetch_add(bytes, std::memory_order_relaxed);
  FHeldByAll.fetch_add(bytes, std::memory_order_relaxed);
}

void TH2Connection::THeldBytes::Release(size_t bytes) {
  if (bytes == 0) return;
  FHeld -= bytes;
  FConnectionTotal.fetch_sub(bytes, std::memory_order_relaxed);
  FHeldByAll.fetch_sub(bytes, std::memory_order_relaxed);
}

TH2Connection::TSheddable::TSheddable(TH2Connection& connection) : FConnection(connection) {
  if (!connection.WaitForInput) return;
  const std::scoped_lock lock(Registry().Lock);
  Registry().Connections.insert(&connection);
}

TH2Connection::TSheddable::~TSheddable() {
  const std::scoped_lock lock(Registry().Lock);
  if (Registry().Connections.erase(&FConnection) && FConnection.FShed) Registry().ShedPending = false;
}

TH2Connection::TH2Connection(TStream& transport, const TH2Limits& limits)
    : FLimits(limits),
      FTransport(std::make_unique<TBufferedTransport>(transport)),
      FCreatedAt(TickMilliseconds()),
      FLastFinished(FCreatedAt) {}

TH2Connection::~TH2Connection() { ReleaseUncredited(FUncredited); }

void TH2Connection::ChargeHandling(size_t bytes) {
  FHandling.Add(bytes);
  ShedIfOverdrawn();
}

void TH2Connection::ShedIfOverdrawn() { ShedIfFull(OverdrawnMark(FLimits.MaxServerBufferedBytes)); }

void TH2Connection::ShedIfFull(size_t mark) {
  if (THeldBytes::HeldByAll() < mark) return;
  TRegistry& registry = Registry();
  const std::scoped_lock lock(registry.Lock);
  if (registry.ShedPending || registry.Connections.empty()) return;
  const auto holdsMore = [](const TH2Connection* a, const TH2Connection* b) {
    const size_t heldByA = a->FHeldHere.load(std::memory_order_relaxed);
    const size_t heldByB = b->FHeldHere.load(std::memory_order_relaxed);
    return heldByA != heldByB ? heldByA < heldByB : a->FCreatedAt > b->FCreatedAt;
  };
  TH2Connection* most = *std::ranges::max_element(registry.Connections, holdsMore);
  most->FShed = true;

  registry.ShedPending = true;
}

// At the budget, a body that waits for credit may shed the connection that holds most, if that one has
// ended no request for a while: it holds much and gives nothing back. One that holds most but ends requests
// frees what it holds soon enough.
void TH2Connection::ShedStalled() {
  static std::atomic<int64_t> nextCheck = 0;
  const int64_t now = TickMilliseconds();
  int64_t due = nextCheck.load(std::memory_order_relaxed);
  if (now < due || !nextCheck.compare_exchange_strong(due, now + StallCheckPeriod)) return;
  TRegistry& registry = Registry();
  const std::scoped_lock lock(registry.Lock);
  if (registry.ShedPending || registry.Connections.empty()) return;
  TH2Connection* most = *std::ranges::max_element(registry.Connections, {}, [](const TH2Connection* each) {
    return each->FHeldHere.load(std::memory_order_relaxed);
  });
  if (now - most->FLastFinished.load(std::memory_order_relaxed) < StallPeriod) return;
  most->FShed = true;
  registry.ShedPending = true;
}

void TH2Connection::CheckShed() const {
  if (FShed.load(std::memory_order_relaxed)) {
    throw EH2FrameError(H2_ENHANCE_YOUR_CALM,
                        "the server is short of memory, and this connection holds most");
  }
}

}  // namespace kiv
