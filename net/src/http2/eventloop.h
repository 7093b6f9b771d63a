#pragma once

#include <sys/epoll.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include <kiv/core/handle.h>
#include <kiv/core/stream.h>
#include <kiv/socket/tcp.h>

#include "http2/fiber.h"

namespace kiv {

// A thread that serves sockets from one epoll set, each with a fiber of its own that runs as if it blocked:
// when it would wait, it gives the thread to the others until its socket is ready or its time is up.
class TEventLoop {
 public:
  explicit TEventLoop(size_t stackSize);
  TEventLoop(const TEventLoop&) = delete;
  TEventLoop& operator=(const TEventLoop&) = delete;
  // Ends the waits of all fibers as if their time were up, and waits until their bodies have returned.
  ~TEventLoop();

  // From any thread: runs `body` on a fiber of this loop, for the socket.
  void Spawn(int socket, std::function<void()> body);

  // The fibers that have not yet returned.
  size_t Load() const { return FLoad.load(std::memory_order_relaxed); }

  // Whether the loop is ending.
  bool Stopping() const { return FStopping.load(std::memory_order_relaxed); }

  // For a fiber of this loop: waits until its socket is ready for EPOLLIN or EPOLLOUT, or has failed, or
  // until the tick `deadline` has passed (0 for none). False if the time ran out, or the loop is ending.
  bool Wait(uint32_t events, int64_t deadline);

  // For a fiber of this loop that has long found its socket ready: lets the others that are ready run first.
  void Yield();

 private:
  struct TTask {
    TTask(int socket, std::function<void()> body, size_t stackSize);
    int Socket;
    TFiber Fiber;
    uint32_t Awaited = 0;  // The events it waits for; 0 while it runs, or when it waits only for time.
    int64_t WakeAt = 0;
    bool WokeReady = false;
  };

  void Serve();
  void AdoptSpawned();
  void Resume(TTask& task, bool ready);
  void WakeOnTime();
  int NextTimeout() const;

  const size_t FStackSize;
  TDescriptor FEpoll;
  TDescriptor FWakeup;  // An eventfd, for spawning and stopping.
  std::atomic<bool> FStopping = false;
  std::atomic<size_t> FLoad = 0;

  std::mutex FLock;  // Over FSpawned.
  std::vector<std::unique_ptr<TTask>> FSpawned;

  // Owned by the loop's thread.
  std::unordered_map<TTask*, std::unique_ptr<TTask>> FTasks;
  std::set<std::pair<int64_t, TTask*>> FTimers;
  TTask* FRunning = nullptr;
  std::vector<TTask*> FFinished;

  std::thread FThread;  // Last, so that all else is ready when it starts.
};

// A connected socket for the fibers of an event loop; reads and writes wait in the loop, and only before
// they have transferred anything, so that a caller may read into memory that other fibers of the thread use.
class TLoopSocket final : public TStream {
 public:
  TLoopSocket(TTcpStream socket, TEventLoop& loop) : FSocket(std::move(socket)), FLoop(loop) {}

  int Handle() const { return FSocket.Handle(); }

  // How long one Read or Write may wait, in milliseconds; 0 for no limit. Beyond it, they raise ESocketError
  // with ETIMEDOUT.
  int IOTimeout = 0;

  size_t Read(std::span<uint8_t> buffer) override;
  size_t Write(TByteSpan bytes) override;

  // Whether input comes, or the peer closes, within the milliseconds.
  bool WaitForInput(int milliseconds);

 private:
  int64_t Deadline(int milliseconds) const;
  template <class TCall>
  size_t Transfer(const char* action, uint32_t events, TCall call);

  // Calls that did not wait, since the last one that did.
  int FCallsInARow = 0;

  TTcpStream FSocket;
  TEventLoop& FLoop;
};

}  // namespace kiv
