#include <kiv/http/client.h>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

#include <kiv/core/format.h>
#include <kiv/core/handle.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kiv/http/url.h>

namespace kiv {
namespace {

constexpr long MaxRedirects = 5;
constexpr const char* Protocols = "http,https";

// Text that goes into the head of a request must not be able to end its line.
const char* OneLine(const std::string& text, std::string_view what) {
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos) {
    throw EHttpClientError(Format("The request's %s holds a line break or NUL", what));
  }
  return text.c_str();
}

// The absolute URL that a redirect leads to, as libcurl itself would resolve it when it follows one: blanks
// and other bytes a URL may not hold are escaped. Empty if it cannot be read.
std::string ResolveRedirect(const char* base, std::string_view location) {
  const THandle<CURLU, curl_url_cleanup> url(curl_url());
  if (!url) throw std::bad_alloc();
  if (base == nullptr || Contains(location, '\0') ||
      curl_url_set(url.get(), CURLUPART_URL, base, 0) != CURLUE_OK ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(location).c_str(),
                   CURLU_URLENCODE | CURLU_ALLOW_SPACE) != CURLUE_OK) {
    return "";
  }
  char* text = nullptr;
  curl_url_get(url.get(), CURLUPART_URL, &text, 0);
  const THandle<char, curl_free> owner(text);
  return text != nullptr ? text : "";
}

bool SameOrigin(const TUrl& a, const TUrl& b) {
  return SameText(a.Scheme, b.Scheme) && SameText(a.Host, b.Host) && a.Port == b.Port;
}

CURL* NewHandle() {
  static const CURLcode Started = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* handle = Started == CURLE_OK ? curl_easy_init() : nullptr;
  if (handle == nullptr) throw EHttpClientError("Cannot start libcurl");
  return handle;
}

class TTransfer {
 public:
  TTransfer(const TWebRequest& request, const THttpLimits& limits)
      : FRequest(request), FTimeout(std::max(limits.Timeout, 0)), FMaxBodySize(limits.MaxBodySize) {
    SetTarget(request);
    SetHeaders(false);
    SetLimits(limits);
    Set(CURLOPT_ERRORBUFFER, FErrorText);
    Set(CURLOPT_WRITEFUNCTION, &Receive<&TTransfer::TakeBody>);
    Set(CURLOPT_WRITEDATA, this);
    Set(CURLOPT_HEADERFUNCTION, &Receive<&TTransfer::TakeHeader>);
    Set(CURLOPT_HEADERDATA, this);
  }

  // Redirects are followed here rather than by libcurl, so that each URL is checked before it is requested.
  TWebResponse Perform() {
    const auto start = std::chrono::steady_clock::now();
    for (long redirects = 0;; ++redirects) {
      PerformOnce();
      if (!FFollows || FResponse.StatusCode / 100 != 3 || !FLocation) return std::move(FResponse);
      if (redirects == MaxRedirects)
        throw EHttpClientError(Format("Maximum (%d) redirects followed", MaxRedirects));
      Follow(*FLocation);
      if (FTimeout > 0) LimitTime(std::chrono::steady_clock::now() - start);
    }
  }

 private:
  void PerformOnce() {
    FResponse = {};
    FLocation.reset();
    FStatus = 0;
    FErrorText[0] = '\0';
    const CURLcode result = curl_easy_perform(FHandle.get());
    if (FFailure) std::rethrow_exception(FFailure);
    if (result != CURLE_OK)
      throw EHttpClientError(FErrorText[0] != '\0' ? FErrorText : curl_easy_strerror(result));

    long status = 0;
    curl_easy_getinfo(FHandle.get(), CURLINFO_RESPONSE_CODE, &status);
    FResponse.StatusCode = static_cast<int>(status);
  }

  // Points the transfer at the redirect's target, once that is known to be allowed.
  void Follow(const std::string& location) {
    const char* current = nullptr;
    curl_easy_getinfo(FHandle.get(), CURLINFO_EFFECTIVE_URL, &current);
    const std::string target = ResolveRedirect(current, location);
    TUrl url;
    if (target.empty() || !TUrl::TryParse(target, url))
      throw EHttpClientError(Concat("A redirect to a URL that cannot be read is refused: ", location));
    if (FSecure && !SameText(url.Scheme, "https"))
      throw EHttpClientError(Concat("A redirect from https to another scheme is refused: ", location));
    if (!SameText(url.Scheme, "http") && !SameText(url.Scheme, "https"))
      throw EHttpClientError(
          Concat("A redirect to a scheme other than http and https is refused: ", location));
    CheckClearText(url, location, "A redirect: ");

    // As libcurl does, credentials go to the origin they were given for and to no other.
    if (!FCredentialsDropped && !SameOrigin(url, FOrigin)) {
      FCredentialsDropped = true;
      SetHeaders(true);
    }
    FSecure = FSecure || SameText(url.Scheme, "https");
    Set(CURLOPT_URL, OneLine(target, "URL"));
  }

  void LimitTime(std::chrono::steady_clock::duration spent) {
    const long left =
        FTimeout - static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
    if (left <= 0) throw EHttpClientError(Format("Operation timed out after %d milliseconds", FTimeout));
    Set(CURLOPT_TIMEOUT_MS, left);
  }

  template <class T>
  void Set(CURLoption option, T value) {
    const CURLcode result = curl_easy_setopt(FHandle.get(), option, value);
    if (result != CURLE_OK) throw EHttpClientError(curl_easy_strerror(result));
  }

  void SetTarget(const TWebRequest& request) {
    FHttpOnlyToLoopback = request.HttpOnlyToLoopback;
    const bool readable = TUrl::TryParse(request.Url, FOrigin);
    if (FHttpOnlyToLoopback && !readable)
      throw EHttpClientError(Concat("A URL that cannot be read is refused: ", request.Url));
    if (readable) CheckClearText(FOrigin, request.Url, "");
    Set(CURLOPT_URL, OneLine(request.Url, "URL"));
    Set(CURLOPT_PROTOCOLS_STR, Protocols);
    if (request.Method == "GET") {
      FSecure = readable && SameText(FOrigin.Scheme, "https");
      FFollows = true;
    } else if (request.Method == "HEAD") {
      Set(CURLOPT_NOBODY, 1L);
    } else {
      Set(CURLOPT_CUSTOMREQUEST, OneLine(request.Method, "method"));
      Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
      Set(CURLOPT_POSTFIELDS, request.Body.data());
    }
  }

  // Without the credentials once a redirect has left the origin of the request.
  void SetHeaders(bool withoutCredentials) {
    FHeaders.reset();
    for (const auto& [name, value] : FRequest.Headers) {
      if (withoutCredentials && (SameText(name, "Authorization") || SameText(name, "Cookie"))) continue;
      const std::string line = value.empty() ? name + ";" : Concat(name, ": ", value);  // libcurl's spelling.
      curl_slist* list = curl_slist_append(FHeaders.get(), OneLine(line, "header"));
      if (list == nullptr) throw std::bad_alloc();
      if (!FHeaders) FHeaders.reset(list);
    }
    Set(CURLOPT_HTTPHEADER, FHeaders.get());
    Set(CURLOPT_ACCEPT_ENCODING, "");
  }

  void SetLimits(const THttpLimits& limits) {
    Set(CURLOPT_NOSIGNAL, 1L);
    Set(CURLOPT_CONNECTTIMEOUT_MS, std::max<long>(limits.ConnectTimeout, 0));
    Set(CURLOPT_TIMEOUT_MS, std::max<long>(limits.Timeout, 0));
    Set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    Set(CURLOPT_LOW_SPEED_TIME, (std::max<long>(limits.IdleTimeout, 0) + 999) / 1000);
  }

  void TakeBody(std::string_view bytes) {
    if (bytes.size() > FMaxBodySize - FResponse.Body.size()) {
      throw EHttpClientError(Format("The response is larger than %u bytes", FMaxBodySize));
    }
    FResponse.Body += bytes;
  }

  // Refuses http to another machine if the request asks for that.
  void CheckClearText(const TUrl& url, std::string_view target, std::string_view what) const {
    if (FHttpOnlyToLoopback && SameText(url.Scheme, "http") && !IsLoopbackHost(url.Host)) {
      throw EHttpClientError(
          Concat(what, "Clear-text http is refused for a host other than this machine: ", target));
    }
  }

  // Keeps the reason of the last status line, such as "HTTP/1.1 404 Not Found", and where a redirect leads.
  void TakeHeader(std::string_view line) {
    if (line.starts_with("HTTP/")) return TakeStatusLine(line);
    constexpr std::string_view Location = "Location:";
    if (!FFollows || FStatus / 100 != 3 || !StartsWithText(line, Location) || FLocation) return;
    FLocation = std::string(Trim(line.substr(Location.size())));
  }

  void TakeStatusLine(std::string_view line) {
    FLocation.reset();
    const size_t code = line.find(' ') + 1;
    const size_t afterCode = line.find(' ', code);
    FResponse.Reason = afterCode == line.npos ? "" : Trim(line.substr(afterCode));
    // A status line may end with its code, as "HTTP/1.1 302\r\n".
    if (!TryParseInt(Trim(line.substr(code, afterCode - code)), FStatus)) FStatus = 0;

    const char* scheme = nullptr;
    curl_easy_getinfo(FHandle.get(), CURLINFO_SCHEME, &scheme);
    FSecure = FSecure || (scheme != nullptr && SameText(scheme, "https"));
  }

  template <auto Take>
  static size_t Receive(char* data, size_t, size_t size, void* context) noexcept {
    auto* transfer = static_cast<TTransfer*>(context);
    try {
      (transfer->*Take)({data, size});
      return size;
    } catch (...) {
      transfer->FFailure = std::current_exception();
      return CURL_WRITEFUNC_ERROR;
    }
  }

  const TWebRequest& FRequest;
  TUrl FOrigin;  // Of the request's URL.
  long FTimeout;
  size_t FMaxBodySize;
  std::optional<std::string> FLocation;  // Of the last response, if it is a redirect.
  bool FCredentialsDropped = false;
  bool FFollows = false;
  bool FHttpOnlyToLoopback = false;
  bool FSecure = false;  // Https has been spoken, or is about to be.
  int FStatus = 0;       // Of the response whose header arrives.
  TWebResponse FResponse;
  std::exception_ptr FFailure;
  char FErrorText[CURL_ERROR_SIZE] = "";
  THandle<curl_slist, curl_slist_free_all> FHeaders;
  THandle<CURL, curl_easy_cleanup> FHandle{NewHandle()};
};

}  // namespace

void TWebRequest::SetHeader(std::string_view name, std::string_view value) {
  std::erase_if(Headers, [&](const auto& header) { return SameText(header.first, name); });
  Headers.emplace_back(name, value);
}

TWebResponse SendHttpRequest(const TWebRequest& request, const THttpLimits& limits) {
  return TTransfer(request, limits).Perform();
}

}  // namespace kiv
