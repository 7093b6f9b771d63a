#include <kiv/net/kivhttp2request.h>

#include <bit>
#include <functional>

#include <kiv/core/text.h>

#include "http2/fields.h"

namespace kiv {
namespace {

// For each field, the first with its name. A table of open addressing finds them in one pass, as a list of
// hundreds of fields is nothing unusual.
std::vector<uint32_t> FirstOfEachName(std::span<const THpackField* const> fields) {
  constexpr uint32_t Empty = UINT32_MAX;
  const size_t mask = std::bit_ceil(2 * fields.size() + 1) - 1;
  std::vector<uint32_t> slots(mask + 1, Empty);
  std::vector<uint32_t> first(fields.size());
  for (uint32_t index = 0; index < fields.size(); ++index) {
    const std::string_view name = fields[index]->Name;
    size_t slot = std::hash<std::string_view>{}(name)&mask;
    while (slots[slot] != Empty && fields[slots[slot]]->Name != name) slot = (slot + 1) & mask;
    if (slots[slot] == Empty) slots[slot] = index;
    first[index] = slots[slot];
  }
  return first;
}

// Adds the regular fields, each name once, in the order of first appearance. Returns whether there is a Host.
bool AddJoiningRepeats(const THpackFieldList& headers, THttpHeaders& target) {
  std::vector<const THpackField*> fields;
  fields.reserve(headers.size());
  for (const THpackField& field : headers) {
    if (!field.Name.starts_with(':')) fields.push_back(&field);
  }
  const std::vector<uint32_t> first = FirstOfEachName(fields);
  std::map<uint32_t, std::string> joined;  // Only of the names that repeat.
  for (uint32_t index = 0; index < fields.size(); ++index) {
    if (first[index] == index) continue;
    const THpackField& repeat = *fields[index];
    std::string& value = joined.try_emplace(first[index], fields[first[index]]->Value).first->second;
    value.append(repeat.Name == "cookie" ? "; " : ", ").append(repeat.Value);
  }
  bool hasHost = false;
  for (uint32_t index = 0; index < fields.size(); ++index) {
    if (first[index] != index) continue;
    const auto value = joined.find(index);
    target.Add(fields[index]->Name, value != joined.end() ? value->second : fields[index]->Value);
    hasHost |= fields[index]->Name == "host";
  }
  return hasHost;
}

std::string PathInfoOf(std::string_view url) {
  const std::string_view path = url.substr(0, url.find('?'));
  if (path == "/") return "";
  return Concat(path.size() > 1 && !path.starts_with('/') ? "/" : "", path);
}

}  // namespace

TH2Request::TH2Request(const THpackFieldList& headers, TByteSpan body)
    : TH2Request(headers, std::string(AsText(body))) {}

TH2Request::TH2Request(const THpackFieldList& headers, std::string body) {
  const bool hasHost = AddJoiningRepeats(headers, Headers);
  for (const THpackField& field : headers) {
    if (!field.Name.starts_with(':')) break;
    if (field.Name == ":method") Method = field.Value;
    if (field.Name == ":path") URL = field.Value;
    if (field.Name == ":authority") {  // It overrules a Host field.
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
  std::string copy(AsText(body));
  Handle(connection, streamId, headers, copy);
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

void TH2Dispatcher::Handle(TH2Connection& connection, uint32_t streamId, const THpackFieldList& headers,
                           std::string& body) const {
  TH2Request request(headers, std::move(body));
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
