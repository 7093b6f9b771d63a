// Fetching service directories and Discovery documents. Any thread may fetch, once the settings are made.
//
// Only http and https are spoken, http only with this machine, certificates are checked, and a body may hold
// up to 64 MiB.

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <trevi/json.h>
#include <trevi/types.h>

namespace trevi {

class EHttpException : public ETrevi {
 public:
  using ETrevi::ETrevi;
};

class EHttpRequestException : public EHttpException {
 public:
  using EHttpException::EHttpException;
};

// For callers; here a time-out is a failed request like any other.
class EHttpTimeoutException : public EHttpException {
 public:
  using EHttpException::EHttpException;
};

// Milliseconds, for connecting, for each silence after that, and for the whole fetch.
inline constexpr int FetchTimeout = 30'000;

// Reports every failure in its result.
THttpResponse HttpGet(std::string_view url, int timeout = FetchTimeout);

// These raise EHttpRequestException instead, and EJsonParseException for a body that is not JSON.
std::string HttpGetString(std::string_view url, int timeout = FetchTimeout);
std::optional<TJsonValue> HttpGetJSON(std::string_view url, int timeout = FetchTimeout);
TJsonObject HttpGetJSONObject(std::string_view url, int timeout = FetchTimeout);

// HttpGetJSONObject, with a line in the log.
TJsonObject FetchDiscoveryIndex(std::string_view url);
TJsonObject FetchServiceDiscovery(std::string_view url);

// Whether it has a scheme and a host.
bool IsValidURL(std::string_view url);

// Trimmed, and without slashes at its end.
std::string NormalizeURL(std::string_view url);

std::string URLEncode(std::string_view text);

// "name=value&name=value" from names and values in turn. A last name without a value is dropped.
std::string BuildQueryString(const TStringArray& pairs);

// The User-Agent header of every request.
void SetHttpUserAgent(std::string_view userAgent);
std::string GetHttpUserAgent();

// A time-out that callers may keep here and pass to the functions above. Only a positive one is stored.
void SetHttpTimeout(int timeout);
int GetHttpTimeout();

}  // namespace trevi
