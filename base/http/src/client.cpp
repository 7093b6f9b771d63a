#include <kiv/http/client.h>

#include <curl/curl.h>

#include <algorithm>
#include <exception>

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

CURL* NewHandle() {
  static const CURLcode Started = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* handle = Started == CURLE_OK ? curl_easy_init() : nullptr;
  if (handle == nullptr) throw EHttpClientError("Cannot start libcurl");
  return handle;
}

class TTransfer {
 public:
  TTransfer(const TWebRequest& request, const THttpLimits& limits) : FMaxBodySize(limits.MaxBodySize) {
    SetTarget(request);
    SetHeaders(request);
    SetLimits(limits);
    Set(CURLOPT_ERRORBUFFER, FErrorText);
    Set(CURLOPT_WRITEFUNCTION, &Receive<&TTransfer::TakeBody>);
    Set(CURLOPT_WRITEDATA, this);
    Set(CURLOPT_HEADERFUNCTION, &Receive<&TTransfer::TakeHeader>);
    Set(CURLOPT_HEADERDATA, this);
  }

  TWebResponse Perform() {
    const CURLcode result = curl_easy_perform(FHandle.get());
    if (FFailure) std::rethrow_exception(FFailure);
    if (result != CURLE_OK)
      throw EHttpClientError(FErrorText[0] != '\0' ? FErrorText : curl_easy_strerror(result));

    long status = 0;
    curl_easy_getinfo(FHandle.get(), CURLINFO_RESPONSE_CODE, &status);
    FResponse.StatusCode = static_cast<int>(status);
    return std::move(FResponse);
  }

 private:
  template <class T>
  void Set(CURLoption option, T value) {
    const CURLcode result = curl_easy_setopt(FHandle.get(), option, value);
    if (result != CURLE_OK) throw EHttpClientError(curl_easy_strerror(result));
  }

  void SetTarget(const TWebRequest& request) {
    FHttpOnlyToLoopback = request.HttpOnlyToLoopback;
    CheckClearText(request.Url, "");
    Set(CURLOPT_URL, OneLine(request.Url, "URL"));
    Set(CURLOPT_PROTOCOLS_STR, Protocols);
    if (request.Method == "GET") {
      TUrl url;
      FSecure = TUrl::TryParse(request.Url, url) && SameText(url.Scheme, "https");
      FFollows = true;
      Set(CURLOPT_FOLLOWLOCATION, 1L);
      Set(CURLOPT_MAXREDIRS, MaxRedirects);
      Set(CURLOPT_REDIR_PROTOCOLS_STR, FSecure ? "https" : Protocols);
    } else if (request.Method == "HEAD") {
      Set(CURLOPT_NOBODY, 1L);
    } else {
      Set(CURLOPT_CUSTOMREQUEST, OneLine(request.Method, "method"));
      Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
      Set(CURLOPT_POSTFIELDS, request.Body.data());
    }
  }

  void SetHeaders(const TWebRequest& request) {
    for (const auto& [name, value] : request.Headers) {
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

  // Refuses http to another machine if the request asks for that. A URL without a scheme, as a redirect may
  // give, keeps that of the page, which is http here, since a redirect from https leads only to https.
  void CheckClearText(std::string_view target, std::string_view what) const {
    if (!FHttpOnlyToLoopback) return;
    TUrl url;
    if (!TUrl::TryParse(target, url)) {
      if (!target.starts_with("//") || !TUrl::TryParse(Concat("http:", target), url)) return;
    }
    if (SameText(url.Scheme, "http") && !IsLoopbackHost(url.Host)) {
      throw EHttpClientError(
          Concat(what, "Clear-text http is refused for a host other than this machine: ", target));
    }
  }

  // Keeps the reason of the last status line, such as "HTTP/1.1 404 Not Found", and refuses a redirect that
  // would leave https once it is in use.
  void TakeHeader(std::string_view line) {
    if (line.starts_with("HTTP/")) return TakeStatusLine(line);
    constexpr std::string_view Location = "Location:";
    if (!FFollows || FStatus / 100 != 3 || !StartsWithText(line, Location)) return;
    const std::string_view target = Trim(line.substr(Location.size()));
    if (!FSecure) return CheckClearText(target, "A redirect: ");
    TUrl url;
    if (TUrl::TryParse(target, url) && !SameText(url.Scheme, "https"))
      throw EHttpClientError(Concat("A redirect from https to another scheme is refused: ", target));
  }

  void TakeStatusLine(std::string_view line) {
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

  size_t FMaxBodySize;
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
