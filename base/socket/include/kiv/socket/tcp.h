// Blocking TCP over IPv4 and IPv6. Time-outs are in milliseconds, and 0 means none.

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <kiv/core/handle.h>
#include <kiv/core/stream.h>

namespace kiv {

class ESocketError : public EStreamError {
 public:
  // Reads like: Cannot connect to localhost:80: Connection refused
  ESocketError(std::string_view action, int code);

  // The value of errno; ETIMEDOUT after a time-out.
  int Code() const { return FCode; }

 private:
  int FCode;
};

// Waits until a socket is ready for `events` of poll(2), or has failed. False if the time ran out.
bool WaitForSocket(int socket, short events, int timeout);

// One end of a connection. One thread may read while another writes.
class TTcpStream : public TStream {
 public:
  // Takes over a connected socket, which it makes non-blocking: the waiting is done here.
  explicit TTcpStream(TDescriptor socket);

  // Tries each address of `host` in turn, each for `timeout`.
  static TTcpStream Connect(std::string_view host, uint16_t port, int timeout = 0);

  int Handle() const { return FSocket.Get(); }

  // How long one Read or Write may wait.
  int IOTimeout = 0;

  // Read gives 0 once the peer has closed its side.
  size_t Read(std::span<uint8_t> buffer) override;
  size_t Write(TByteSpan bytes) override;

 private:
  TDescriptor FSocket;
};

// A listening socket.
class TTcpServer {
 public:
  // Binds and listens at once. With port 0 the system picks a free one.
  TTcpServer(std::string_view host, uint16_t port);

  uint16_t Port() const;

  // Waits for the next connection. Gives nothing once Stop has been called.
  std::optional<TTcpStream> Accept();

  // Ends the accepting for good. Any thread may call it.
  void Stop();

 private:
  TDescriptor FSocket;
  TDescriptor FStopSignal;  // Becomes readable when FStopTrigger is shut down.
  TDescriptor FStopTrigger;
};

}  // namespace kiv
