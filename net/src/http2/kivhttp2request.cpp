#include <kiv/net/kivhttp2request.h>

#include <kiv/core/text.h>

#include "http2/fields.h"

namespace kiv {
namespace {

// The regular fields, each name once, in the order of first appearance.
THttpFieldList JoinRepeats(const THpackFieldList& headers) {
  THttpFieldList joined;
  std::map<std::string_view, size_t> places;
  for (const THpackField& field : headers) {
    if (field.Name.starts_with(':')) continue;
    if (const auto [place, isNew] = places.emplace(field.Name, joined.size()); isNew) {
      joined.push_back({field.Name, field.Value});
    } else {
      joined[place->second].Value.append(field.Name == "cookie" ? "; " : ", ").append(field.Value);
    }
  }
  return joined;
}

std::string PathInfoOf(std::string_view url) {
  const std::string_view path = url.substr(0, url.find('?'));
  if (path == "/") return "";
  return Concat(path.size() > 1 && !path.starts_with('/') ? "/" : "", path);
}

}  // namespace

TH2Request::TH2Request(const THpackFieldList& headers, TByteSpan body) {
  for (const THttpField& field : JoinRepeats(headers)) Headers.Add(field.Name, field.Value);
  for (const THpackField& field : headers) {
    if (field.Name == ":method") Method = field.Value;
    if (field.Name == ":path") URL = field.Value;
    if (field.Name == ":authority") Headers.Set("host", field.Value);  // It overrules a Host field.
  }
  ProtocolVersion = "2.0";
  PathInfo = PathInfoOf(URL);
  Content = AsText(body);
  InitRequestVars();
}

void TH2Response::DoSendHeaders(const THttpFieldList& fields) {
  THpackFieldList list;
  list.reserve(fields.size() + 1);
  list.push_back({":status", std::to_string(Code)});
  for (const THttpField& field : fields) {
    std::string name = LowerCase(Trim(field.Name));
    if (name.empty() || name.starts_with(':') || IsForbiddenResponseHeader(name)) continue;
    list.push_back({std::move(name), std::string(Trim(field.Value))});
    CheckFieldCharacters(list.back(), H2_INTERNAL_ERROR, StreamId);
  }
  H2Connection.SendHeaders(StreamId, list);
}

void TH2Response::DoSendContent(std::string_view content) {
  H2Connection.SendData(StreamId, AsBytes(FAnswersHead ? "" : content), true);
}

void TH2Dispatcher::HandleRequestReady(TH2Connection& connection, uint32_t streamId,
                                       const THpackFieldList& headers, TByteSpan body) const {
  ValidateH2RequestHeaders(headers, streamId);
  TH2Request request(headers, body);
  TH2Response response(request, connection, streamId);
  Server.HandleRequest(request, response);
  if (!response.ContentSent()) response.SendContent();
}

void TH2Dispatcher::Serve(TH2Connection& connection) const {
  connection.OnRequestReady = std::bind_front(&TH2Dispatcher::HandleRequestReady, this);
  connection.Run();
}

THpackFieldList H2HeadersFromHTTPRequest(const TKivHTTPRequest& request, TBytes& body) {
  THpackFieldList list{{":method", request.Method},
                       {":scheme", "http"},
                       {":authority", std::string(request.Headers.Get("Host"))},
                       {":path", request.URL}};
  for (const THttpField& field : request.Headers) {
    std::string name = LowerCase(field.Name);
    if (name.empty() || field.Value.empty() || IsDroppedUpgradeHeader(name)) continue;
    if (name != "te" || field.Value == "trailers") list.push_back({std::move(name), field.Value});
  }
  body = ToBytes(request.Content);
  return list;
}

}  // namespace kiv
