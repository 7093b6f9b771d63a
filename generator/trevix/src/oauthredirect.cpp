#include <trevix/oauthredirect.h>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>

namespace trevix {
namespace {

constexpr size_t MaxHeadSize = 32768;

// "GET /path?query HTTP/1.1" gives its middle; a line without a blank is all target.
std::string_view RequestTarget(std::string_view line) {
  line.remove_prefix(line.find(' ') + 1);  // npos wraps to 0.
  return line.substr(0, line.find(' '));
}

}  // namespace

TOAuthRedirectListener::TOAuthRedirectListener(uint16_t port) : FServer("127.0.0.1", port) {}

std::string TOAuthRedirectListener::RedirectURI() const {
  return kiv::Format("http://127.0.0.1:%d", FServer.Port());
}

std::string TOAuthRedirectListener::WaitForCode() {
  FCode.clear();
  FError.clear();
  while (FCode.empty() && FError.empty()) {
    kiv::TTcpStream connection = FServer.Accept().value();
    try {
      DoConnect(connection);
    } catch (const kiv::ESocketError&) {
      // Browsers open connections that they never use, and may leave before the page is written.
    }
  }
  if (!FError.empty()) throw EOAuthRedirect(kiv::Format("Authorization was refused: %s", FError));
  return FCode;
}

void TOAuthRedirectListener::DoConnect(kiv::TTcpStream& connection) {
  connection.IOTimeout = IOTimeout;
  const std::string line = ReadRequestLine(connection);
  const std::string_view query = QueryPart(RequestTarget(line));
  if (ExpectedState.empty() || QueryParam(query, "state") == ExpectedState) {
    FCode = QueryParam(query, "code");
    FError = QueryParam(query, "error");
  }

  if (!FCode.empty()) {
    SendResponse(connection, 200,
                 "Authorization received. You can close this window and return to the application.");
  } else if (!FError.empty()) {
    SendResponse(connection, 200, "Authorization was refused. You can close this window.");
  } else {
    SendResponse(connection, 404, "Not found");
  }
}

std::string ExtractAuthCode(std::string_view text) {
  text = kiv::Trim(text);
  return QueryPart(text).empty() ? std::string(text) : QueryParam(QueryPart(text), "code");
}

std::string_view QueryPart(std::string_view text) {
  const size_t mark = text.find('?');
  return mark == text.npos ? std::string_view() : text.substr(mark + 1);
}

std::string QueryParam(std::string_view query, std::string_view name) {
  for (const std::string_view field : kiv::Split(query, '&')) {
    if (field.find('=') == name.size() && kiv::StartsWithText(field, name))
      return kiv::DecodeFormText(field.substr(name.size() + 1));
  }
  return {};
}

std::string ReadRequestLine(kiv::TStream& connection) {
  std::string head;
  while (head.size() <= MaxHeadSize && !kiv::Contains(head, "\r\n\r\n")) {
    uint8_t block[1024];
    const size_t count = connection.Read(block);
    if (count == 0) break;
    head += kiv::AsText({block, count});
  }
  return head.substr(0, head.find("\r\n"));
}

void SendResponse(kiv::TStream& connection, int status, std::string_view message) {
  const std::string body = kiv::Concat("<!DOCTYPE html><html><body><p>", message, "</p></body></html>");
  connection.WriteText(
      kiv::Format("HTTP/1.1 %d %s\r\n"
                  "Content-Type: text/html; charset=utf-8\r\n"
                  "Content-Length: %u\r\n"
                  "Connection: close\r\n\r\n%s",
                  status, status == 200 ? "OK" : "Not Found", body.size(), body));
}

}  // namespace trevix
