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

// How long, in milliseconds, a connection's bytes must stay, on average, for it to be shed when bodies wait
// for the budget; and how often that is looked at.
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
std::atomic<size_t> TH2Connection::THeldBytes::FInMemoryByAll = 0;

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

// Another thread may read the bytes and their mean arrival between the writes of one change. The bytes are
// written last and read first, so that the mean it reads is never older than they are: the weight it finds
// is never more than the connection had.
double TH2Connection::THoldings::ByteMilliseconds(int64_t now) const {
  const auto bytes = static_cast<double>(FBytes.load(std::memory_order_acquire));
  return bytes * MeanAge(now);
}

double TH2Connection::THoldings::MeanAge(int64_t now) const {
  return std::max(0.0, static_cast<double>(now) - FMeanArrival.load(std::memory_order_relaxed));
}

void TH2Connection::THoldings::Add(size_t bytes) {
  const size_t before = Bytes();
  const auto held = static_cast<double>(before);
  const double meanArrival = FMeanArrival.load(std::memory_order_relaxed);
  const auto now = static_cast<double>(TickMilliseconds());
  const auto added = static_cast<double>(bytes);
  FMeanArrival.store((meanArrival * held + now * added) / (held + added), std::memory_order_relaxed);
  FBytes.store(before + bytes, std::memory_order_release);
}

void TH2Connection::THoldings::Release(size_t bytes) {
  FBytes.store(Bytes() - bytes, std::memory_order_release);
}

size_t TH2Connection::THeldBytes::InMemoryByAll() { return FInMemoryByAll.load(std::memory_order_relaxed); }

bool TH2Connection::THeldBytes::TryAdd(size_t bytes, size_t mostByAll) {
  if (bytes == 0) return true;  // Most responses go out whole, and need not touch the count of all threads.
  size_t all = FHeldByAll.load(std::memory_order_relaxed);
  do {
    if (bytes > mostByAll || all > mostByAll - bytes) return false;
  } while (!FHeldByAll.compare_exchange_weak(all, all + bytes, std::memory_order_relaxed));
  Count(bytes);
  return true;
}

void TH2Connection::THeldBytes::Add(size_t bytes) {
  if (bytes == 0) return;
  FHeldByAll.fetch_add(bytes, std::memory_order_relaxed);
  Count(bytes);
}

void TH2Connection::THeldBytes::Count(size_t bytes) {
  FHeld += bytes;
  FConnectionTotal.Add(bytes);
  if (!FIsPromise) FInMemoryByAll.fetch_add(bytes, std::memory_order_relaxed);
}

void TH2Connection::THeldBytes::Release(size_t bytes) {
  if (bytes == 0) return;
  FHeld -= bytes;
  FConnectionTotal.Release(bytes);
  if (!FIsPromise) FInMemoryByAll.fetch_sub(bytes, std::memory_order_relaxed);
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
      FCreatedAt(TickMilliseconds()) {}

TH2Connection::~TH2Connection() { ReleaseUncredited(FUncredited); }

void TH2Connection::ChargeHandling(size_t bytes) {
  FHandling.Add(bytes);
  ShedIfOverdrawn();
}

void TH2Connection::ShedIfOverdrawn() { ShedIfFull(OverdrawnMark(FLimits.MaxServerBufferedBytes)); }

// Only what is really held counts here: credit that has been given is kept within the budget, and becomes
// memory only as bodies come.
void TH2Connection::ShedIfFull(size_t mark) {
  if (THeldBytes::InMemoryByAll() < mark) return;
  TRegistry& registry = Registry();
  const std::scoped_lock lock(registry.Lock);
  if (registry.ShedPending || registry.Connections.empty()) return;
  TH2Connection* most = HoldsMostForLongest(TickMilliseconds());
  most->FShed = true;
  registry.ShedPending = true;
}

// At the budget, a body that waits for credit may shed the connection that holds most for longest, if what it
// holds stays there long, and it holds at least its share: it holds much and gives little back. A connection
// cannot stay clear of this by ending small requests, as those hold nearly nothing; nor is one that
// waits its turn shed for the little its streams could send before any credit.
void TH2Connection::ShedStalled() {
  static std::atomic<int64_t> nextCheck = 0;
  const int64_t now = TickMilliseconds();
  int64_t due = nextCheck.load(std::memory_order_relaxed);
  if (now < due || !nextCheck.compare_exchange_strong(due, now + StallCheckPeriod)) return;
  TRegistry& registry = Registry();
  const std::scoped_lock lock(registry.Lock);
  if (registry.ShedPending || registry.Connections.empty()) return;
  TH2Connection* most = HoldsMostForLongest(now);
  const auto holders = std::ranges::count_if(
      registry.Connections, [](const TH2Connection* each) { return each->FHeldHere.Bytes() != 0; });
  const size_t share = FLimits.MaxServerBufferedBytes / static_cast<size_t>(std::max<ptrdiff_t>(holders, 1));
  if (most->FHeldHere.Bytes() < share || most->FHeldHere.MeanAge(now) < StallPeriod) return;
  most->FShed = true;
  registry.ShedPending = true;
}

// The one that holds the most bytes times how long each has been held; the registry's lock is held.
TH2Connection* TH2Connection::HoldsMostForLongest(int64_t now) {
  const auto weight = [now](const TH2Connection* each) { return each->FHeldHere.ByteMilliseconds(now); };
  return *std::ranges::max_element(Registry().Connections, {}, weight);
}

void TH2Connection::CheckShed() const {
  if (FShed.load(std::memory_order_relaxed)) {
    throw EH2FrameError(H2_ENHANCE_YOUR_CALM,
                        "the server is short of memory, and this connection holds most");
  }
}

}  // namespace kiv
