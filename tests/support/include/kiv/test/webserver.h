// Web servers on the loopback interface, for testing clients. Link to kiv_test_webserver.

#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <kiv/socket/tcp.h>
#include <kiv/test/process.h>

namespace kiv::test {

// Answers HTTP/1.1 requests with fixed pages, or with 404, from a thread of its own.
class TWebServer {
 public:
  TWebServer();
  ~TWebServer();

  std::string Url(std::string_view path) const;

  // Sets the answer for a path. Header lines may follow the status, each after CR LF.
  void Serve(const std::string& path, std::string_view body, std::string_view status = "200 OK");

  // The requests so far, whole and as they arrived.
  std::vector<std::string> Requests() const;

 private:
  void Answer(TTcpStream& connection);

  mutable std::mutex FLock;
  std::map<std::string, std::string> FResponses;
  std::vector<std::string> FRequests;
  TTcpServer FServer{"127.0.0.1", 0};
  std::jthread FThread;
};

// Answers each request with a page that never ends, of which it sends a byte each `pause`: fast enough for a
// client that only watches for silence.
class TDribblingWebServer {
 public:
  explicit TDribblingWebServer(std::chrono::milliseconds pause = std::chrono::milliseconds(500));
  ~TDribblingWebServer();

  std::string Url() const;

 private:
  void Dribble(TTcpStream& connection, const std::stop_token& stop) const;

  std::chrono::milliseconds FPause;
  TTcpServer FServer{"127.0.0.1", 0};
  std::jthread FThread;
};

// An HTTPS server for 127.0.0.1, whose certificate comes from an authority of its own. A client trusts it
// only when RunTrusting runs that client.
class TTrustedWebServer {
 public:
  TTrustedWebServer();

  std::string Url(std::string_view page) const;

  // Sets the whole response to a request for the page, with its status line and header.
  void Serve(std::string_view page, std::string_view response) const;

  // Runs a program in namespaces of its own, in which the system's bundle of authorities holds only the
  // server's. Needs unshare(1) and user namespaces.
  TRunResult RunTrusting(const TCommand& command) const;

 private:
  TTempFolder FFolder;
  std::optional<TProcess> FProcess;
  std::string FUrl;
};

// An HTTPS server whose certificate nobody has signed.
class TUntrustedWebServer {
 public:
  TUntrustedWebServer();

  const std::string& Url() const { return FUrl; }

 private:
  TTempFolder FFolder;
  std::optional<TProcess> FProcess;
  std::string FUrl;
};

}  // namespace kiv::test
