// Receives the redirect with which a provider sends the browser back after a sign-in (RFC 8252, section 7.3).

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <kiv/socket/tcp.h>
#include <trevi/types.h>

namespace trevix {

class EOAuthRedirect : public trevi::ETrevi {
 public:
  using ETrevi::ETrevi;
};

// For one thread at a time.
class TOAuthRedirectListener {
 public:
  // Listens on 127.0.0.1 at once; with port 0, on a free one. Raises kiv::ESocketError if the port is taken.
  explicit TOAuthRedirectListener(uint16_t port);

  // The "state" of the authorization request. A redirect that brings another is ignored; if it is empty, any
  // is taken.
  std::string ExpectedState;

  // How long a connection may stay silent, in milliseconds.
  int IOTimeout = 5000;

  // "http://127.0.0.1:8080"
  std::string RedirectURI() const;

  // Answers connections, one after another and without a time limit, until one brings a code or an error.
  // Raises EOAuthRedirect for the error.
  std::string WaitForCode();

 private:
  void DoConnect(kiv::TTcpStream& connection);

  kiv::TTcpServer FServer;
  std::string FCode;
  std::string FError;
};

// The code in a pasted redirect URL; or the text itself, trimmed, if it has no query.
std::string ExtractAuthCode(std::string_view text);

// What follows the first "?".
std::string_view QueryPart(std::string_view text);

// The decoded value of the first field with that name, ignoring case; empty if there is none.
std::string QueryParam(std::string_view query, std::string_view name);

// Reads the head of a request, or about 32 KiB of it, and returns its first line.
std::string ReadRequestLine(kiv::TStream& connection);

// Writes a page with the message, which is not escaped. The status is 200 or 404.
void SendResponse(kiv::TStream& connection, int status, std::string_view message);

}  // namespace trevix
