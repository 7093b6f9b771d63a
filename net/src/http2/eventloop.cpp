// One thread, one epoll set, and a fiber for each socket.
//
// Sockets are watched edge-triggered for both directions from the start. A fiber always tries its call
// before it waits, and only the loop's own thread runs fibers, so no edge comes between a call that would
// block and the wait that follows it.

#include "http2/eventloop.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <kiv/core/ticks.h>

namespace kiv {
namespace {

constexpr int MaxEventsAtOnce = 256;
// Reads and writes that a fiber may make without waiting before it lets the others run: else a client that
// always has more to send would keep the thread for itself.
constexpr int MaxCallsInARow = 32;
constexpr uint32_t Failed = EPOLLERR | EPOLLHUP;

// Which events end a wait for `awaited`.
uint32_t Waking(uint32_t awaited) {
  if (awaited == 0) return 0;
  return awaited | Failed | ((awaited & EPOLLIN) != 0 ? uint32_t{EPOLLRDHUP} : 0U);
}

}  // namespace

TEventLoop::TTask::TTask(int socket, std::function<void()> body, size_t stackSize)
    : Socket(socket), Fiber(std::move(body), stackSize) {}

TEventLoop::TEventLoop(size_t stackSize)
    : FStackSize(stackSize),
      FEpoll(epoll_create1(EPOLL_CLOEXEC)),
      FWakeup(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!FEpoll || !FWakeup) throw ESocketError("start an event loop", errno);
  epoll_event event{.events = EPOLLIN, .data = {.ptr = nullptr}};
  if (epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, FWakeup.Get(), &event) != 0)
    throw ESocketError("start an event loop", errno);
  FThread = std::thread(&TEventLoop::Serve, this);
}

TEventLoop::~TEventLoop() {
  FStopping = true;
  const uint64_t one = 1;
  static_cast<void>(write(FWakeup.Get(), &one, sizeof one));
  FThread.join();
}

void TEventLoop::Spawn(int socket, std::function<void()> body) {
  auto task = std::make_unique<TTask>(socket, std::move(body), FStackSize);
  FLoad.fetch_add(1, std::memory_order_relaxed);
  {
    const std::scoped_lock lock(FLock);
    FSpawned.push_back(std::move(task));
  }
  const uint64_t one = 1;
  static_cast<void>(write(FWakeup.Get(), &one, sizeof one));
}

bool TEventLoop::Wait(uint32_t events, int64_t deadline) {
  TTask& task = *FRunning;
  if (Stopping()) return false;
  task.Awaited = events;
  task.WakeAt = deadline;
  if (deadline != 0) FTimers.emplace(deadline, &task);
  FRunning = nullptr;
  task.Fiber.Suspend();
  return task.WokeReady;
}

void TEventLoop::Yield() { Wait(0, TickMilliseconds()); }

void TEventLoop::Serve() {
  epoll_event events[MaxEventsAtOnce];
  while (!Stopping() || !FTasks.empty()) {
    const int count = epoll_wait(FEpoll.Get(), events, MaxEventsAtOnce, Stopping() ? 0 : NextTimeout());
    for (int index = 0; index < count; ++index) {
      auto* task = static_cast<TTask*>(events[index].data.ptr);
      if (task == nullptr) {
        AdoptSpawned();
      } else if ((events[index].events & Waking(task->Awaited)) != 0 && !task->Fiber.Finished()) {
        Resume(*task, true);
      }
    }
    WakeOnTime();
    if (Stopping()) {
      // Every wait ends at once now, so each fiber runs to its end.
      std::vector<TTask*> waiting;
      for (const auto& [task, owned] : FTasks) {
        if (!task->Fiber.Finished()) waiting.push_back(task);
      }
      for (TTask* task : waiting) Resume(*task, false);
    }
    for (TTask* task : std::exchange(FFinished, {})) {
      FTasks.erase(task);
      FLoad.fetch_sub(1, std::memory_order_relaxed);
    }
  }
}

void TEventLoop::AdoptSpawned() {
  uint64_t count = 0;
  static_cast<void>(read(FWakeup.Get(), &count, sizeof count));
  std::vector<std::unique_ptr<TTask>> spawned;
  {
    const std::scoped_lock lock(FLock);
    spawned.swap(FSpawned);
  }
  for (std::unique_ptr<TTask>& owned : spawned) {
    TTask& task = *owned;
    FTasks.emplace(&task, std::move(owned));
    epoll_event event{.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET, .data = {.ptr = &task}};
    epoll_ctl(FEpoll.Get(), EPOLL_CTL_ADD, task.Socket, &event);  // On failure, its calls fail in turn.
    Resume(task, true);
  }
}

void TEventLoop::Resume(TTask& task, bool ready) {
  if (task.WakeAt != 0) FTimers.erase({task.WakeAt, &task});
  task.Awaited = 0;
  task.WakeAt = 0;
  task.WokeReady = ready;
  FRunning = &task;
  task.Fiber.Resume();
  FRunning = nullptr;
  if (task.Fiber.Finished()) FFinished.push_back(&task);
}

// Those that are due now, and not those that become due as these run: one that yields comes after the
// events that wait.
void TEventLoop::WakeOnTime() {
  const int64_t now = TickMilliseconds();
  std::vector<TTask*> due;
  for (auto timer = FTimers.begin(); timer != FTimers.end() && timer->first <= now; ++timer)
    due.push_back(timer->second);
  for (TTask* task : due) Resume(*task, false);
}

int TEventLoop::NextTimeout() const {
  if (FTimers.empty()) return -1;
  const int64_t left = FTimers.begin()->first - TickMilliseconds();
  return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left + 1, 60'000));  // Never early.
}

// Sockets.

int64_t TLoopSocket::Deadline(int milliseconds) const {
  return milliseconds > 0 ? TickMilliseconds() + milliseconds : 0;
}

// Repeats a call of recv or send until it has done something, and lets other fibers run now and then. That
// is done before the call, never between it and the return: a caller may read into memory of the thread.
template <class TCall>
size_t TLoopSocket::Transfer(const char* action, uint32_t events, TCall call) {
  if (FCallsInARow >= MaxCallsInARow) {
    FCallsInARow = 0;
    FLoop.Yield();
  }
  const int64_t deadline = Deadline(IOTimeout);
  for (;;) {
    if (const ssize_t count = call(); count >= 0) {
      ++FCallsInARow;
      return count;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN) throw ESocketError(action, errno);
    FCallsInARow = 0;
    if (!FLoop.Wait(events, deadline)) throw ESocketError(action, ETIMEDOUT);
  }
}

size_t TLoopSocket::Read(std::span<uint8_t> buffer) {
  if (buffer.empty()) return 0;
  return Transfer("receive", EPOLLIN, [&] { return recv(Handle(), buffer.data(), buffer.size(), 0); });
}

size_t TLoopSocket::Write(TByteSpan bytes) {
  return Transfer("send", EPOLLOUT, [&] { return send(Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL); });
}

bool TLoopSocket::WaitForInput(int milliseconds) {
  uint8_t probe = 0;
  for (;;) {
    if (recv(Handle(), &probe, 1, MSG_PEEK) >= 0) return true;  // Input, or the end of it.
    if (errno == EINTR) continue;
    if (errno != EAGAIN) return true;  // The read that follows tells what failed.
    if (!FLoop.Wait(EPOLLIN, Deadline(std::max(milliseconds, 1)))) return false;
  }
}

}  // namespace kiv
