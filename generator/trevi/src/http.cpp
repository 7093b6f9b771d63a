#include <trevi/http.h>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>
#include <kiv/http/client.h>
#include <kiv/http/url.h>
#include <trevi/logging.h>

namespace trevi {
namespace {

struct TSettings {
  std::string UserAgent = "Trevi-Pascal/1.0";
  int Timeout = FetchTimeout;
};

TSettings& Settings() {
  static TSettings Values;
  return Values;
}

std::string_view KindName(const std::optional<TJsonValue>& value) {
  if (!value) return "no value";
  return value->is_number() ? "number" : to_string(value->kind());
}

}  // namespace

THttpResponse HttpGet(std::string_view url, int timeout) try {
  if (!IsValidURL(url)) return {.ErrorMessage = kiv::Concat("Invalid URL: ", url)};

  const kiv::TWebRequest request{
      .Url = std::string(url),
      .Headers = {{"User-Agent", Settings().UserAgent}, {"Accept", "application/json"}},
      .HttpOnlyToLoopback = true};
  kiv::TWebResponse reply =
      kiv::SendHttpRequest(request, {.ConnectTimeout = timeout, .IdleTimeout = timeout, .Timeout = timeout});
  THttpResponse response{
      .StatusCode = reply.StatusCode, .Body = std::move(reply.Body), .Success = reply.IsSuccess()};
  if (!response.Success) response.ErrorMessage = kiv::Format("HTTP %d: %s", reply.StatusCode, reply.Reason);
  return response;
} catch (const kiv::EHttpClientError& error) {
  LogError("HTTP request failed for %s: %s", url, error.what());
  return {.ErrorMessage = kiv::Concat("Request failed: ", error.what())};
}

std::string HttpGetString(std::string_view url, int timeout) {
  THttpResponse response = HttpGet(url, timeout);
  if (!response.Success) throw EHttpRequestException(response.ErrorMessage);
  return std::move(response.Body);
}

std::optional<TJsonValue> HttpGetJSON(std::string_view url, int timeout) {
  return ParseJSON(HttpGetString(url, timeout));
}

TJsonObject HttpGetJSONObject(std::string_view url, int timeout) {
  std::optional<TJsonValue> value = HttpGetJSON(url, timeout);
  if (!value || !value->is_object())
    throw EHttpRequestException(kiv::Concat("Expected JSON object but got ", KindName(value)));
  return std::move(value->get_object());
}

TJsonObject FetchDiscoveryIndex(std::string_view url) {
  LogInfo("Fetching discovery index from: %s", url);
  TJsonObject index = HttpGetJSONObject(url);
  LogDebug("Discovery index fetched successfully");
  return index;
}

TJsonObject FetchServiceDiscovery(std::string_view url) {
  LogDebug("Fetching service discovery from: %s", url);
  return HttpGetJSONObject(url);
}

bool IsValidURL(std::string_view url) {
  kiv::TUrl parts;
  return kiv::TUrl::TryParse(url, parts) && !parts.Host.empty();
}

std::string NormalizeURL(std::string_view url) {
  url = kiv::Trim(url);
  while (url.ends_with('/')) url.remove_suffix(1);
  return std::string(url);
}

std::string URLEncode(std::string_view text) { return kiv::EncodePercent(text); }

std::string BuildQueryString(const TStringArray& pairs) {
  std::string query;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) kiv::AppendQueryField(query, pairs[i], pairs[i + 1]);
  return query;
}

void SetHttpUserAgent(std::string_view userAgent) { Settings().UserAgent = userAgent; }

std::string GetHttpUserAgent() { return Settings().UserAgent; }

void SetHttpTimeout(int timeout) {
  if (timeout > 0) Settings().Timeout = timeout;
}

int GetHttpTimeout() { return Settings().Timeout; }

}  // namespace trevi
