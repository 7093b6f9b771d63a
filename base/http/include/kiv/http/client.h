// An HTTP and HTTPS client for one request at a time. Any thread may use it.

#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kiv/core/errors.h>

namespace kiv {

class EHttpClientError : public EError {
 public:
  using EError::EError;
};

struct TWebRequest {
  std::string Method = "GET";
  std::string Url;
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  // Refuses http, for the URL and each redirect, unless the host is this machine (see IsLoopbackHost): what
  // travels in clear text may be read and changed on the way.
  bool HttpOnlyToLoopback = false;

  // Replaces the header of that name, ignoring case, or adds one.
  void SetHeader(std::string_view name, std::string_view value);
};

struct TWebResponse {
  int StatusCode = 0;
  std::string Reason;  // Empty over HTTP/2.
  std::string Body;

  bool IsSuccess() const { return StatusCode >= 200 && StatusCode <= 299; }
};

struct THttpLimits {
  int ConnectTimeout = 30'000;    // Milliseconds; 0 for none.
  int IdleTimeout = 30'000;       // The longest silence after that, rounded up to seconds; 0 for none.
  int Timeout = 30'000;           // Milliseconds for the whole exchange, however slowly it goes; 0 for none.
  size_t MaxBodySize = 64 << 20;  // After decompression.
};

// Sends the request and returns the response, whatever its status. A GET follows up to 5 redirects, to http
// and https only, and never from https to anything else; each target is checked as it will be requested, and
// the Authorization and Cookie headers go only to the scheme, host and port of the URL. Certificates are
// checked against the system's bundle of authorities.
//
// Raises EHttpClientError if no whole response arrives within the limits, if the server's certificate is not
// trusted or not for that host, if the URL has another scheme, if a redirect's target cannot be read, if
// HttpOnlyToLoopback refuses the URL, one that cannot be read, or a redirect, or if the method or a header
// holds a line break.
TWebResponse SendHttpRequest(const TWebRequest& request, const THttpLimits& limits = {});

}  // namespace kiv
