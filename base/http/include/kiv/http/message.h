// A request and a response as a server's handler sees them, whatever version of HTTP carries them. Link to
// kiv::http_message. Each object is for one thread at a time.

#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kiv/core/stream.h>

namespace kiv {

struct THttpField {
  std::string Name;
  std::string Value;

  bool operator==(const THttpField&) const = default;
};

// Names with values, in order.
using THttpFieldList = std::vector<THttpField>;

// The first value with exactly that name; empty if there is none.
std::string_view FieldValue(const THttpFieldList& fields, std::string_view name);

// Header fields, whose names ignore case.
class THttpHeaders {
 public:
  THttpHeaders() = default;
  // Takes the fields as they stand, in their order.
  explicit THttpHeaders(THttpFieldList fields) : FFields(std::move(fields)) {}

  // The first value with that name; empty if there is none.
  std::string_view Get(std::string_view name) const;
  bool Has(std::string_view name) const;

  // Set replaces the fields of that name, where Add puts another beside them.
  void Set(std::string_view name, std::string_view value);
  void Add(std::string_view name, std::string_view value);

  auto begin() const { return FFields.begin(); }
  auto end() const { return FFields.end(); }

 private:
  THttpFieldList FFields;
};

// In a query, the cookies or a form. A decoded field can take thirty times the memory of its text.
inline constexpr int MaxRequestFields = 65536;

class TKivHTTPRequest {
 public:
  virtual ~TKivHTTPRequest() = default;

  std::string Method;
  std::string URL;  // The path and query, as they were sent.
  std::string PathInfo;
  std::string ProtocolVersion;
  THttpHeaders Headers;
  std::string Content;

  // Decoded by InitRequestVars. The content has fields only if it is a URL-encoded form.
  THttpFieldList QueryFields;
  THttpFieldList CookieFields;
  THttpFieldList ContentFields;

  // Raises EError beyond MaxRequestFields.
  void InitRequestVars();
};

enum TSameSite : uint8_t { ssDefault, ssLax, ssStrict, ssNone };

// A cookie to be set (RFC 6265).
struct TCookie {
  std::string Name;
  std::string Value;
  std::string Path;
  bool HttpOnly = false;
  bool Secure = false;
  TSameSite SameSite = ssDefault;

  // The value of its Set-Cookie field. The name and value are percent-encoded, and so is whatever could end
  // the path.
  std::string ToString() const;
};

// A descendant sends it.
class TKivHTTPResponse {
 public:
  virtual ~TKivHTTPResponse() = default;

  int Code = 200;
  THttpHeaders Headers;
  std::deque<TCookie> Cookies;
  std::string Content;
  std::shared_ptr<TStream> ContentStream;  // If there is one, all of it is sent in place of Content.

  // The cookie of that name, which is added if there is none.
  TCookie& Cookie(std::string_view name);

  // Sends the fields, with the cookies and the length among them, and then the content, unless the code
  // allows none. A second call raises EError.
  void SendContent();
  bool ContentSent() const { return FContentSent; }

 protected:
  virtual void DoSendHeaders(const THttpFieldList&) {}
  virtual void DoSendContent(std::string_view) {}

 private:
  bool FContentSent = false;
};

// What answers requests. Connections on several threads may call it at once.
class TKivCustomHTTPServer {
 public:
  virtual ~TKivCustomHTTPServer() = default;

  std::function<void(TKivHTTPRequest& request, TKivHTTPResponse& response)> OnRequest;

  // Calls OnRequest, or answers 404 if there is none.
  virtual void HandleRequest(TKivHTTPRequest& request, TKivHTTPResponse& response);
};

}  // namespace kiv
