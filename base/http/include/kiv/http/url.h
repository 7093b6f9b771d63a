#pragma once

#include <string>
#include <string_view>

namespace kiv {

// The parts of an absolute URL (RFC 3986), as they are written; a part that is absent is empty.
struct TUrl {
  std::string Scheme;
  std::string Host;
  std::string Port;
  std::string Path;
  std::string Query;

  // False unless the text is a URL with a scheme.
  static bool TryParse(std::string_view text, TUrl& url);
};

// Whether a URL's host is this machine: "localhost", an address of 127.0.0.0/8, or "[::1]".
bool IsLoopbackHost(std::string_view host);

// Adds "name=value", escaped, to a query or the body of a form.
void AppendQueryField(std::string& query, std::string_view name, std::string_view value);

}  // namespace kiv
