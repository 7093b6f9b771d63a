// Fetches a URL and prints the body, or the status if it is not a success.
//
//   http_get URL

#include <fmt/core.h>

#include <kiv/http/client.h>

int main(int argc, char** argv) try {
  if (argc != 2) throw kiv::EError("Usage: http_get URL");

  kiv::TWebRequest request;
  request.Url = argv[1];
  request.SetHeader("Accept", "text/plain, */*");
  const kiv::TWebResponse response = kiv::SendHttpRequest(request);
  if (!response.IsSuccess())
    throw kiv::EHttpClientError(fmt::format("{} {}", response.StatusCode, response.Reason));
  fmt::print("{}", response.Body);
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
