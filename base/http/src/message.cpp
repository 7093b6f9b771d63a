/*
 * Turns the raw text of a request into lists of fields, and a filled-in response into the fields
 * and content that a descendant sends. InitRequestVars reads URL, Headers and Content, so these
 * must be set before it is called. HandleRequest lets OnRequest fill the response but sends
 * nothing itself; SendContent does that, once, through DoSendHeaders and then DoSendContent.
 */
#include <kiv/http/message.h>

#include <algorithm>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

// The result holds a view of the name, which must outlive it.
auto NamedIgnoringCase(std::string_view name) {
  return [name](const THttpField& field) { return SameText(field.Name, name); };
}

THttpFieldList ParseFields(std::string_view text, char separator, std::string (*decode)(std::string_view)) {
  // Checked before anything is split or decoded. 65,535 separators make 65,536 pieces, the most
  // allowed; empty pieces count too, though they are skipped below.
  if (std::ranges::count(text, separator) >= MaxRequestFields) {
    throw EError(Concat("The request has more than ", std::to_string(MaxRequestFields), " fields"));
  }
  THttpFieldList fields;
  for (std::string_view field : Split(text, separator)) {
    field = Trim(field);
    if (field.empty()) continue;
    // Only the first "=" divides, so "a=b=c" is "a" with "b=c". Decoding comes after splitting, so
    // an escaped separator stays part of its value.
    const size_t equals = field.find('=');
    fields.push_back(
        {decode(field.substr(0, equals)), equals == field.npos ? "" : decode(field.substr(equals + 1))});
  }
  return fields;
}

}  // namespace

std::string_view FieldValue(const THttpFieldList& fields, std::string_view name) {
  const auto found = std::ranges::find(fields, name, &THttpField::Name);
  return found != fields.end() ? std::string_view(found->Value) : std::string_view();
}

std::string_view THttpHeaders::Get(std::string_view name) const {
  const auto found = std::ranges::find_if(FFields, NamedIgnoringCase(name));
  return found != FFields.end() ? std::string_view(found->Value) : std::string_view();
}

bool THttpHeaders::Has(std::string_view name) const {
  return std::ranges::any_of(FFields, NamedIgnoringCase(name));
}

void THttpHeaders::Set(std::string_view name, std::string_view value) {
  THttpField field{std::string(name), std::string(value)};  // Both may be views of what is erased.
  std::erase_if(FFields, NamedIgnoringCase(field.Name));
  FFields.push_back(std::move(field));
}

void THttpHeaders::Add(std::string_view name, std::string_view value) {
  FFields.push_back({std::string(name), std::string(value)});
}

void TKivHTTPRequest::InitRequestVars() {
  const size_t mark = URL.find('?');
  // A prefix is enough, as parameters such as a charset may follow.
  const bool isForm = StartsWithText(Headers.Get("Content-Type"), "application/x-www-form-urlencoded");
  QueryFields =
      ParseFields(mark == URL.npos ? "" : std::string_view(URL).substr(mark + 1), '&', DecodeFormText);
  CookieFields = ParseFields(Headers.Get("Cookie"), ';', DecodePercent);
  ContentFields = ParseFields(isForm ? std::string_view(Content) : "", '&', DecodeFormText);
}

std::string TCookie::ToString() const {
  // Indexed by TSameSite, so the order must match the enum's.
  constexpr std::string_view SameSiteTexts[] = {"", "; SameSite=Lax", "; SameSite=Strict", "; SameSite=None"};
  // "%" is kept in the path so that one already escaped is not escaped twice; ";" is not, as it
  // would end the attribute.
  return Concat(EncodePercent(Name), "=", EncodePercent(Value),
                Path.empty() ? "" : "; Path=", EncodePercent(Path, "/%!$&'()*+,=:@"),
                Secure ? "; Secure" : "", HttpOnly ? "; HttpOnly" : "", SameSiteTexts[SameSite]);
}

TCookie& TKivHTTPResponse::Cookie(std::string_view name) {
  const auto found = std::ranges::find(Cookies, name, &TCookie::Name);
  // Adding at the end of a deque leaves references from earlier calls valid.
  return found != Cookies.end() ? *found : Cookies.emplace_back(TCookie{.Name = std::string(name)});
}

void TKivHTTPResponse::SendContent() {
  if (FContentSent) throw EError("The response has already been sent");
  std::string streamed;
  if (ContentStream) {
    // Whoever filled the stream may have left it at its end.
    ContentStream->SetPosition(0);
    streamed = ContentStream->ReadToEnd();
  }
  const std::string_view content = ContentStream ? streamed : Content;
  const bool allowsContent = Code >= 200 && Code != 204 && Code != 304;

  THttpFieldList fields(Headers.begin(), Headers.end());
  for (const TCookie& cookie : Cookies) fields.push_back({"Set-Cookie", cookie.ToString()});
  if (allowsContent && !Headers.Has("Content-Length")) {
    fields.push_back({"Content-Length", std::to_string(content.size())});
  }
  DoSendHeaders(fields);
  // Set between the two calls: if the headers fail, SendContent may be called again, but not if
  // the content does.
  FContentSent = true;
  DoSendContent(allowsContent ? content : "");
}

void TKivCustomHTTPServer::HandleRequest(TKivHTTPRequest& request, TKivHTTPResponse& response) {
  if (OnRequest) return OnRequest(request, response);
  response.Code = 404;
}

}  // namespace kiv
