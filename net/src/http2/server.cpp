// Connections on a few event loops, each with a fiber of its own, so that one that is held costs a few
// kilobytes and no thread.

#include <kiv/net/kivhttp2server.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <new>

#include <kiv/core/ticks.h>
#include <kiv/socket/tcp.h>

#include "http2/eventloop.h"

namespace kiv {
namespace {

constexpr size_t SpareDescriptors = 64;  // For what else the process opens.

// Raises the soft limit on descriptors as far as `connections` need, and returns how many the limit allows.
size_t AllowDescriptors(size_t connections) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return connections;
  const rlim_t needed = connections + SpareDescriptors;
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? needed : std::min(needed, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur == RLIM_INFINITY) return connections;
  return std::min<size_t>(connections,
                          limit.rlim_cur > SpareDescriptors ? limit.rlim_cur - SpareDescriptors : 1);
}

// Bodies and responses are large blocks, freed on several threads. Left to itself, glibc soon serves blocks
// of that size from its arenas and keeps them after they are freed, so that the process grows to about twice
// what the budget counts; with a fixed threshold, it maps each one apart and gives it back when freed.
void ReturnLargeBlocks() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
}

bool IsShortage(int error) {
  return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

// Closing a socket with input unread makes the system send a reset, which can overtake the GOAWAY that the
// client has not read yet. So the client is told that no more comes, and what it still sends is read for a
// while.
void CloseGently(TLoopSocket& socket, int64_t lingering) try {
  shutdown(socket.Handle(), SHUT_WR);
  const int64_t end = TickMilliseconds() + lingering;
  uint8_t scratch[4 << 10];
  for (int64_t now = TickMilliseconds(); now < end; now = TickMilliseconds()) {
    socket.IOTimeout = static_cast<int>(std::max<int64_t>(end - now, 1));
    if (socket.Read(scratch) == 0) return;
  }
} catch (const ESocketError&) {  // It closes all the same.
}

}  // namespace

TH2Server::TH2Server(std::string_view host, uint16_t port, TKivCustomHTTPServer& handler,
                     TH2ServerOptions options)
    : FHandler(handler),
      FOptions(std::move(options)),
      FMaxConnections(AllowDescriptors(FOptions.MaxConnections)),
      FListener(std::make_unique<TTcpServer>(host, port)) {
  ReturnLargeBlocks();
  const unsigned threads =
      FOptions.Threads != 0 ? FOptions.Threads : std::max(1U, std::thread::hardware_concurrency());
  for (unsigned index = 0; index < threads; ++index)
    FLoops.push_back(std::make_unique<TEventLoop>(FOptions.StackSize));
}

TH2Server::~TH2Server() = default;

uint16_t TH2Server::Port() const { return FListener->Port(); }

void TH2Server::Stop() { FListener->Stop(); }

void TH2Server::Run() {
  for (;;) {
    try {
      std::optional<TTcpStream> socket = FListener->Accept();
      if (!socket) return;
      Adopt(std::move(*socket));
    } catch (const ESocketError& error) {
      if (!IsShortage(error.Code())) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // Until some connection has ended.
    }
  }
}

void TH2Server::Adopt(TTcpStream socket) {
  // A client that waited behind held connections would wait for as long as they are held.
  if (FConnections.load(std::memory_order_relaxed) >= FMaxConnections) return;
  FConnections.fetch_add(1, std::memory_order_relaxed);
  TEventLoop& loop = **std::ranges::min_element(FLoops, {}, [](const auto& each) { return each->Load(); });
  const int handle = socket.Handle();
  try {
    loop.Spawn(handle, [this, &loop, socket = std::make_shared<TTcpStream>(std::move(socket))]() mutable {
      Serve(std::move(*socket), loop);
      FConnections.fetch_sub(1, std::memory_order_relaxed);
    });
  } catch (const std::bad_alloc&) {  // No stack for it: the socket is closed, and the others go on.
    FConnections.fetch_sub(1, std::memory_order_relaxed);
  }
}

void TH2Server::Serve(TTcpStream tcp, TEventLoop& loop) {
  TLoopSocket socket(std::move(tcp), loop);
  socket.IOTimeout = FOptions.IOTimeout;
  try {
    TH2Connection connection(socket, FOptions.Limits);
    connection.WaitForInput = [&socket, &loop](int milliseconds) {
      if (loop.Stopping()) throw EH2FrameError(H2_NO_ERROR, "the server stops");
      return socket.WaitForInput(milliseconds);
    };
    TH2Dispatcher(FHandler).Serve(connection);
  } catch (const std::exception& error) {
    if (OnConnectionError) OnConnectionError(error);
  }
  CloseGently(socket, FOptions.Lingering);
}

}  // namespace kiv
