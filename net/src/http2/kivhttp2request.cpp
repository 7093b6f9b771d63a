#include <kiv/net/kivhttp2request.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <map>
#include <ranges>
#include <span>
#include <utility>

#include <kiv/core/text.h>

#include "http2/fields.h"

namespace kiv {
namespace {

// For each regular field, the index of the first with its name; whether any name repeats. A table of open
// addressing finds them in one pass, as a list of hundreds of fields is nothing unusual.
std::vector<uint32_t> FirstOfEachName(const THpackFieldList& fields, bool& repeats) {
  constexpr uint32_t Empty = UINT32_MAX;
  const size_t mask = std::bit_ceil(2 * fields.size() + 1) - 1;
  // The table's slots follow the results, in one block.
  std::vector<uint32_t> first(fields.size() + mask + 1, Empty);
  const std::span<uint32_t> slots = std::span(first).subspan(fields.size());
  for (uint32_t index = 0; index < fields.size(); ++index) {
    const std::string_view name = fields[index].Name;
    if (name.starts_with(':')) continue;
    size_t slot = std::hash<std::string_view>{}(name)&mask;
    while (slots[slot] != Empty && fields[slots[slot]].Name != name) slot = (slot + 1) & mask;
    if (slots[slot] == Empty) {
      slots[slot] = index;
    } else {
      repeats = true;
    }
    first[index] = slots[slot];
  }
  first.resize(fields.size());
  return first;
}

// The values of the names that repeat, each joined with its repeats, by the index of its first field.
std::map<uint32_t, std::string> JoinRepeats(const THpackFieldList& fields, std::span<const uint32_t> first) {
  std::map<uint32_t, std::string> joined;
  for (uint32_t index = 0; index < fields.size(); ++index) {
    if (first[index] == index || fields[index].Name.starts_with(':')) continue;
    const THpackField& repeat = fields[index];
    std::string& value = joined.try_emplace(first[index], fields[first[index]].Value).first->second;
    value.append(std::string_view(repeat.Name) == "cookie" ? "; " : ", ").append(repeat.Value);
  }
  return joined;
}

// The regular fields, each name once, in the order of first appearance, with the texts taken from the list.
THttpFieldList JoinedFields(THpackFieldList& fields, bool& hasHost) {
  bool repeats = false;
  const std::vector<uint32_t> first = FirstOfEachName(fields, repeats);
  std::map<uint32_t, std::string> joined = repeats ? JoinRepeats(fields, first) : decltype(joined)();
  THttpFieldList target;
  target.reserve(fields.size() + 1);  // With room for a Host from the authority.
  for (uint32_t index = 0; index < fields.size(); ++index) {
    THpackField& field = fields[index];
    if (first[index] != index || field.Name.starts_with(':')) continue;
    hasHost |= std::string_view(field.Name) == "host";
    const auto value = joined.find(index);
    target.emplace_back(std::move(field.Name),
                        std::move(value != joined.end() ? value->second : field.Value));
  }
  return target;
}

std::string PathInfoOf(std::string_view url) {
  const std::string_view path = url.substr(0, url.find('?'));
  if (path == "/") return "";
  return Concat(path.size() > 1 && !path.starts_with('/') ? "/" : "", path);
}

}  // namespace

TH2Request::TH2Request(const THpackFieldList& headers, TByteSpan body)
    : TH2Request(headers, std::string(AsText(body))) {}

TH2Request::TH2Request(const THpackFieldList& headers, std::string body)
    : TH2Request(THpackFieldList(headers), std::move(body)) {}

TH2Request::TH2Request(THpackFieldList&& headers, std::string body) {
  // The pseudo-headers come first, and are found before the regular fields give up their texts.
  const auto regular =
      std::ranges::find_if_not(headers, [](const THpackField& field) { return field.Name.starts_with(':'); });
  bool hasHost = false;
  Headers = THttpHeaders(JoinedFields(headers, hasHost));
  for (THpackField& field : std::ranges::subrange(headers.begin(), regular)) {
    const std::string_view name = field.Name;
    if (name == ":method") Method = std::move(field.Value);
    if (name == ":path") URL = std::move(field.Value);
    if (name == ":authority") {  // It overrules a Host field.
      hasHost ? Headers.Set("host", field.Value) : Headers.Add("host", field.Value);
    }
  }
  ProtocolVersion = "2.0";
  PathInfo = PathInfoOf(URL);
  Content = std::move(body);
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
  THpackFieldList fields = headers;
  std::string copy(AsText(body));
  Handle(connection, streamId, fields, copy);
}

void TH2Dispatcher::Serve(TH2Connection& connection) const {
  connection.OnRequestHeaders = std::bind_front(&TH2Dispatcher::CheckRequestHeaders, this);
  connection.OnRequestReady = std::bind_front(&TH2Dispatcher::Handle, this);
  connection.Run();
}

// A tunnel is not what this server makes, but a well-formed request for one is answered all the same: with
// 501, as for any method that is not implemented (RFC 9110, section 9.1). A 405 would have to list the
// methods that are allowed, which only the handler knows.
void TH2Dispatcher::CheckRequestHeaders(TH2Connection& connection, uint32_t streamId,
                                        const THpackFieldList& headers) const {
  if (!IsConnectRequest(headers, streamId)) return ValidateH2RequestHeaders(headers, streamId);
  connection.SendHeaders(streamId, {{":status", "501"}}, H2_FLAG_END_STREAM);
}

void TH2Dispatcher::Handle(TH2Connection& connection, uint32_t streamId, THpackFieldList& headers,
                           std::string& body) const {
  TH2Request request(std::move(headers), std::move(body));
  TH2Response response(request, connection, streamId);
  Server.HandleRequest(request, response);
  if (!response.ContentSent()) {
    connection.ChargeHandling(response.Content.size());
    response.SendContent();
  }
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
