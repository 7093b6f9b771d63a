// Answers HTTP/2 requests with a server's ordinary handler.

#pragma once

#include <kiv/http/message.h>
#include <kiv/net/kivhttp2connection.h>

namespace kiv {

// Each takes a name in lower case.
bool IsForbiddenRequestHeader(std::string_view name);
bool IsForbiddenResponseHeader(std::string_view name);
bool IsDroppedUpgradeHeader(std::string_view name);

// Raises EH2StreamError with PROTOCOL_ERROR unless the request is well formed (RFC 9113, sections 8.2
// and 8.3). CONNECT, which has no scheme and no path, is refused.
void ValidateH2RequestHeaders(const THpackFieldList& headers, uint32_t streamId);

// The header list and body that stand for an HTTP/1.1 request on a connection that is upgraded.
THpackFieldList H2HeadersFromHTTPRequest(const TKivHTTPRequest& request, TBytes& body);

class TH2Request : public TKivHTTPRequest {
 public:
  // Takes a validated list. Repeated fields are joined: cookies with "; " and others with ", ". The path "/"
  // gives an empty PathInfo.
  TH2Request(const THpackFieldList& headers, TByteSpan body);
  TH2Request(const THpackFieldList& headers, std::string body);
  // The same, but takes the texts out of the list in place of copying them.
  TH2Request(THpackFieldList&& headers, std::string body);
};

// Leaves out the fields that belong to HTTP/1.1 connections, and the content if it answers HEAD. A field with
// a character that HTTP/2 forbids raises EH2StreamError.
class TH2Response : public TKivHTTPResponse {
 public:
  TH2Response(const TKivHTTPRequest& request, TH2Connection& connection, uint32_t streamId)
      : H2Connection(connection), StreamId(streamId), FAnswersHead(request.Method == "HEAD") {}

  TH2Connection& H2Connection;
  const uint32_t StreamId;

 protected:
  void DoSendHeaders(const THttpFieldList& fields) override;
  void DoSendContent(std::string_view content) override;

 private:
  bool FAnswersHead;
};

// Borrows the server. Connections on several threads may share a dispatcher.
class TH2Dispatcher {
 public:
  explicit TH2Dispatcher(TKivCustomHTTPServer& server) : Server(server) {}

  TKivCustomHTTPServer& Server;

  // Validates the request, has the server handle it, and sends the response unless the handler has.
  void HandleRequestReady(TH2Connection& connection, uint32_t streamId, const THpackFieldList& headers,
                          TByteSpan body) const;

  // Runs the connection with HandleRequestReady as its OnRequestReady, but checks each request as soon as its
  // header list has come. CONNECT, which asks for a tunnel, is answered with
  // 501 Not Implemented.
  void Serve(TH2Connection& connection) const;

 private:
  void CheckRequestHeaders(TH2Connection& connection, uint32_t streamId,
                           const THpackFieldList& headers) const;
  void Handle(TH2Connection& connection, uint32_t streamId, THpackFieldList& headers,
              std::string& body) const;
};

}  // namespace kiv
