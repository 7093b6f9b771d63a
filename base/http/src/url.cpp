/*
 * Splits URLs with libcurl's parser, recognises loopback hosts and builds query strings; the
 * functions share no state.
 */
#include <kiv/http/url.h>

#include <arpa/inet.h>
#include <curl/curl.h>

#include <kiv/core/encoding.h>
#include <kiv/core/handle.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

// curl_url_get allocates the text, so `owner` frees it once the result is copied. A part that the
// URL lacks leaves the pointer null and reads as empty.
std::string PartOf(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  curl_url_get(url, part, &text, 0);
  const THandle<char, curl_free> owner(text);
  return text != nullptr ? text : "";
}

}  // namespace

bool TUrl::TryParse(std::string_view text, TUrl& url) {
  const THandle<CURLU, curl_url_cleanup> parsed(curl_url());
  if (!parsed) throw std::bad_alloc();
  // c_str() would end at a NUL and only the front would be parsed, so such text is refused first.
  if (Contains(text, '\0') || curl_url_set(parsed.get(), CURLUPART_URL, std::string(text).c_str(),
                                           CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return false;
  }
  url = {.Scheme = PartOf(parsed.get(), CURLUPART_SCHEME),
         .Host = PartOf(parsed.get(), CURLUPART_HOST),
         .Port = PartOf(parsed.get(), CURLUPART_PORT),
         .Path = PartOf(parsed.get(), CURLUPART_PATH),
         .Query = PartOf(parsed.get(), CURLUPART_QUERY)};
  return true;
}

bool IsLoopbackHost(std::string_view host) {
  in_addr address{};
  return SameText(host, "localhost") || host == "[::1]" ||
         (inet_pton(AF_INET, std::string(host).c_str(), &address) == 1 &&
          (ntohl(address.s_addr) >> 24) == 127);
}

void AppendQueryField(std::string& query, std::string_view name, std::string_view value) {
  query += Concat(query.empty() ? "" : "&", EncodePercent(name), "=", EncodePercent(value));
}

}  // namespace kiv
