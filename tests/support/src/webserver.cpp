/*
 * Runs small servers that give clients under test known answers. The two plain HTTP servers accept
 * on a thread of their own and handle one connection at a time, until Stop ends the accept loop.
 * The two HTTPS servers make their certificates with the openssl program, then run openssl
 * s_server as a child process and learn its address from its output.
 */
#include <kiv/test/webserver.h>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>

namespace kiv::test {
namespace {

// The status goes in unchecked, so "302 Found\r\nLocation: /b" adds a header line ahead of
// Content-Length.
std::string Response(std::string_view status, std::string_view body) {
  return Format("HTTP/1.1 %s\r\nContent-Length: %u\r\nConnection: close\r\n\r\n%s", status, body.size(),
                body);
}

// Reads the head byte by byte, so as to stop exactly at the blank line and leave the body in the
// stream. Without a Content-Length line the length stays 0 and no body is awaited.
std::string ReadRequest(TStream& connection) {
  std::string head;
  while (!head.ends_with("\r\n\r\n")) head += AsText(connection.ReadBytes(1));

  constexpr std::string_view LengthHeader = "Content-Length:";
  size_t length = 0;
  for (const std::string_view line : SplitLines(head)) {
    if (StartsWithText(line, LengthHeader)) TryParseInt(Trim(line.substr(LengthHeader.size())), length);
  }
  return Concat(head, AsText(connection.ReadBytes(length)));
}

// The URL at which openssl s_server has said that it listens.
std::string AnnouncedUrl(const TProcess& process) {
  constexpr std::string_view Announcement = "ACCEPT ";
  // 6000 attempts, 10 ms apart, allow at least a minute for the start.
  for (int attempt = 0; attempt < 6000; ++attempt) {
    const std::string output = process.Output();
    if (const size_t at = output.find(Announcement); at != output.npos && output.ends_with('\n'))
      return Concat("https://", Trim(output.substr(at + Announcement.size())), "/");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw EError("openssl s_server did not start: " + process.Errors());
}

}  // namespace

// FThread is the last member, so the lock, the maps and the server exist before the thread starts,
// and it is joined before they go.
TWebServer::TWebServer()
    : FThread([this] {
        while (std::optional<TTcpStream> connection = FServer.Accept()) Answer(*connection);
      }) {}

// Stop has to come before the jthread's own destructor, which joins but cannot wake Accept.
TWebServer::~TWebServer() { FServer.Stop(); }

std::string TWebServer::Url(std::string_view path) const {
  // The path follows the port directly, so it must begin with a slash.
  return Format("http://127.0.0.1:%d%s", FServer.Port(), path);
}

void TWebServer::Serve(const std::string& path, std::string_view body, std::string_view status) {
  const std::lock_guard lock(FLock);
  FResponses[path] = Response(status, body);
}

std::vector<std::string> TWebServer::Requests() const {
  const std::lock_guard lock(FLock);
  return FRequests;
}

void TWebServer::Answer(TTcpStream& connection) try {
  const std::string request = ReadRequest(connection);
  // Taken only after the request is read, so a slow sender does not hold up Serve or Requests. The
  // request is recorded before the answer goes out: a client that has its answer finds its request
  // in the list.
  const std::lock_guard lock(FLock);
  FRequests.push_back(request);
  // "GET /a?b=1 HTTP/1.1" looks up "/a?b=1": the query is part of the key.
  const auto page = FResponses.find(std::string(Split(request, ' ').at(1)));
  connection.WriteText(page != FResponses.end() ? page->second : Response("404 Not Found", ""));
} catch (const EStreamError&) {
  // The client gave up, which is its own test's business.
}

TDribblingWebServer::TDribblingWebServer(std::chrono::milliseconds pause)
    : FPause(pause), FThread([this](const std::stop_token& stop) {
        while (std::optional<TTcpStream> connection = FServer.Accept()) Dribble(*connection, stop);
      }) {}

TDribblingWebServer::~TDribblingWebServer() {
  // The token ends Dribble and Stop ends Accept; the thread may be in either.
  FThread.request_stop();
  FServer.Stop();
}

std::string TDribblingWebServer::Url() const { return Format("http://127.0.0.1:%d/", FServer.Port()); }

void TDribblingWebServer::Dribble(TTcpStream& connection, const std::stop_token& stop) const try {
  ReadRequest(connection);
  // At the default pause of 500 ms, a million bytes would take 500000 seconds, nearly six days.
  connection.WriteText("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
  while (!stop.stop_requested()) {
    connection.WriteText(" ");
    const auto next = std::chrono::steady_clock::now() + FPause;
    // Sleeps in slices of 10 ms, so that a long pause does not delay the destructor.
    while (!stop.stop_requested() && std::chrono::steady_clock::now() < next)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
} catch (const EStreamError&) {
  // The client gave up, as it should.
}

TUntrustedWebServer::TUntrustedWebServer() {
  const std::string pem = FFolder.PathOf("server.pem");
  // The key and the certificate share one file, so s_server needs only -cert. The address matches
  // the certificate, which leaves its missing authority as the reason to reject it.
  OutputOf({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", pem, "-out", pem});
  // Port 0 lets the system choose a free port, which AnnouncedUrl then finds.
  FProcess.emplace(TCommand{"openssl", "s_server", "-www", "-accept", "127.0.0.1:0", "-cert", pem});
  FUrl = AnnouncedUrl(*FProcess);
}

TTrustedWebServer::TTrustedWebServer() {
  const std::string authority = FFolder.PathOf("authority.pem");
  const std::string request = FFolder.PathOf("server.csr");
  const std::string pem = FFolder.PathOf("server.pem");
  const std::string key = FFolder.PathOf("server.key");
  const std::string extensions = FFolder.Write("extensions", "subjectAltName=IP:127.0.0.1\n");
  // Three steps, each using files of the one before: the authority, the server's key and request,
  // and the certificate that the authority signs.
  OutputOf({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
            "-subj", "/CN=Kiv test authority", "-keyout", FFolder.PathOf("authority.key"), "-out",
            authority});
  OutputOf({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
            "/CN=127.0.0.1", "-keyout", key, "-out", request});
  // The address is passed in again through -extfile, since the request carries no subjectAltName.
  OutputOf({"openssl", "x509", "-req", "-in", request, "-CA", authority, "-CAkey",
            FFolder.PathOf("authority.key"), "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out",
            pem});

  // -HTTP sends the file that a request names, from the folder it runs in, as the whole response.
  FFolder.Write("pages/.keep", "");
  // sh -c hands its first extra argument to the script as $0, here the folder of pages. With exec,
  // openssl takes over the shell's process id, so killing the process stops the server itself.
  const std::string serve =
      R"(cd "$0" && exec openssl s_server -HTTP -accept 127.0.0.1:0 -cert "$1" -key "$2")";
  FProcess.emplace(TCommand{"sh", "-c", serve, FFolder.PathOf("pages"), pem, key});
  FUrl = AnnouncedUrl(*FProcess);
}

std::string TTrustedWebServer::Url(std::string_view page) const { return Concat(FUrl, page); }

void TTrustedWebServer::Serve(std::string_view page, std::string_view response) const {
  // The server opens the file at each request, so pages can be added or replaced while it runs.
  FFolder.Write(Concat("pages/", page), response);
}

TRunResult TTrustedWebServer::RunTrusting(const TCommand& command) const {
  // The mount is private to the namespace, whatever unshare's default, so that the system's bundle is never
  // covered outside it, and it ends with the program.
  TCommand inNamespace{"unshare",
                       "--map-root-user",
                       "--mount",
                       "--propagation=private",
                       "sh",
                       "-c",
                       "mount --bind \"$0\" /etc/ssl/certs/ca-certificates.crt && exec \"$@\"",
                       FFolder.PathOf("authority.pem")};
  // The authority's file is $0 of the script, so "$@" is exactly the command. If the mount fails,
  // the command does not run and the result carries the failure.
  inNamespace.insert(inNamespace.end(), command.begin(), command.end());
  return RunProgram(inNamespace);
}

}  // namespace kiv::test
