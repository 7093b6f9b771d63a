// Which fields HTTP/2 allows. The section numbers in the messages are those of RFC 9113.

#include "http2/fields.h"

#include <algorithm>
#include <array>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>
#include <kiv/net/kivhttp2request.h>

namespace kiv {
namespace {

constexpr std::string_view ConnectionFields[] = {"connection", "keep-alive", "proxy-connection",
                                                 "transfer-encoding", "upgrade"};

// What each byte of a field may be: a table, as lists of hundreds of fields are checked.
enum TByteUse : uint8_t { buName = 1, buValue = 2, buCapital = 4 };
constexpr auto ByteUses = [] {
  std::array<uint8_t, 256> uses{};
  for (int c = 0; c < 256; ++c) {
    const bool inName = c > ' ' && c < 0x7F && c != ':';
    const bool inValue = c != '\0' && c != '\r' && c != '\n';
    uses[c] = (inName ? buName : 0) | (inValue ? buValue : 0) | (c >= 'A' && c <= 'Z' ? buCapital : 0);
  }
  return uses;
}();

bool AllBytesAre(std::string_view text, uint8_t use) {
  return std::ranges::all_of(text, [use](char c) { return ByteUses[static_cast<uint8_t>(c)] & use; });
}

// Through a long value, memchr is faster.
bool IsValue(std::string_view text) {
  constexpr size_t Long = 32;
  if (text.size() < Long) return AllBytesAre(text, buValue);
  return std::ranges::none_of(std::string_view("\0\r\n", 3), [text](char c) { return Contains(text, c); });
}

bool HasCapital(std::string_view name) {
  return std::ranges::any_of(name, [](char c) { return ByteUses[static_cast<uint8_t>(c)] & buCapital; });
}

class TRequestValidator {
 public:
  explicit TRequestValidator(uint32_t streamId) : FStreamId(streamId) {}

  void Take(const THpackField& field) {
    CheckName(field);
    field.Name.starts_with(':') ? TakePseudoHeader(field) : TakeRegular(field);
  }

  void TakeTrailer(const THpackField& field) {
    CheckName(field);
    if (field.Name.starts_with(':')) Fail("pseudo-header in trailers (§8.1): ", field.Name);
    if (field.Name == "content-length") Fail("content-length in trailers (§8.1)");
    TakeRegular(field);
  }

  void Finish() const {
    if (!FMethod) Fail("missing :method (§8.3.1)");
    if (!FScheme) Fail("missing :scheme (§8.3.1)");
    if (!FPath) Fail("missing :path (§8.3.1)");
    if (*FScheme != "http" && *FScheme != "https") Fail("bad :scheme (§8.3.1): ", *FScheme);
    if (FPath->empty()) Fail("empty :path (§8.3.1)");
    // The asterisk form is for OPTIONS alone (RFC 9110, section 7.1).
    if (!FPath->starts_with('/') && (*FPath != "*" || *FMethod != "OPTIONS"))
      Fail("malformed :path, not origin-form (§8.3.1): ", *FPath);
    CheckAuthority();
  }

  void FinishConnect() const {
    if (!FAuthority) Fail("missing :authority in CONNECT (§8.5)");
    if (FScheme) Fail("CONNECT with :scheme (§8.5)");
    if (FPath) Fail("CONNECT with :path (§8.5)");
    CheckAuthority();
  }

 private:
  using TValue = std::optional<std::string_view>;

  void CheckAuthority() const {
    if (FAuthority && Contains(*FAuthority, '@')) {
      // What stands before the "@" may be a password.
      Fail("malformed :authority, userinfo present (§8.3.1): ", FAuthority->substr(FAuthority->rfind('@')));
    }
  }

  [[noreturn]] void Fail(std::string_view message, std::string_view detail = {}) const {
    throw EH2StreamError(H2_PROTOCOL_ERROR, FStreamId, Concat(message, detail));
  }

  void CheckName(const THpackField& field) const {
    CheckFieldCharacters(field, H2_PROTOCOL_ERROR, FStreamId);
    if (HasCapital(field.Name)) Fail("uppercase field name (§8.2.1): ", field.Name);
  }

  void TakeRegular(const THpackField& field) {
    FSeenRegular = true;
    if (IsForbiddenRequestHeader(field.Name)) Fail("connection-specific header (§8.2.2): ", field.Name);
    if (field.Name == "te" && field.Value != "trailers")
      Fail("TE must be \"trailers\" (§8.2.2): ", field.Value);
  }

  void TakePseudoHeader(const THpackField& field) {
    if (FSeenRegular) Fail("pseudo-header after regular header (§8.3.1): ", field.Name);
    TValue& value = ValueOf(field.Name);
    if (value) Fail(Concat("duplicate ", field.Name, " (§8.3.1)"));
    value = field.Value;
  }

  TValue& ValueOf(std::string_view name) {
    if (name == ":method") return FMethod;
    if (name == ":scheme") return FScheme;
    if (name == ":authority") return FAuthority;
    if (name == ":path") return FPath;
    Fail("unknown/undefined request pseudo-header (§8.3.1): ", name);
  }

  uint32_t FStreamId;
  bool FSeenRegular = false;
  TValue FMethod, FScheme, FAuthority, FPath;
};

}  // namespace

bool IsForbiddenRequestHeader(std::string_view name) {
  return std::ranges::find(ConnectionFields, name) != std::end(ConnectionFields);
}

bool IsForbiddenResponseHeader(std::string_view name) {
  return IsForbiddenRequestHeader(name) || name == "status";
}

bool IsDroppedUpgradeHeader(std::string_view name) {
  return IsForbiddenRequestHeader(name) || name == "http2-settings" || name == "host";
}

void CheckFieldCharacters(const THpackField& field, TH2ErrorCode code, uint32_t streamId) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  const std::string_view name = std::string_view(field.Name).substr(field.Name.starts_with(':'));
  const std::string_view value = field.Value;
  if (name.empty() || !AllBytesAre(name, buName) || !IsValue(value)) {
    throw EH2StreamError(code, streamId,
                         "invalid character in field (§8.2.1): " + EncodePercent(field.Name, ":"));
  }
  if (!value.empty() && (isBlank(value.front()) || isBlank(value.back()))) {
    throw EH2StreamError(code, streamId,
                         "white space around a field value (§8.2.1): " + EncodePercent(field.Name, ":"));
  }
}

void ValidateH2Trailers(const THpackFieldList& trailers, uint32_t streamId) {
  TRequestValidator validator(streamId);
  for (const THpackField& field : trailers) validator.TakeTrailer(field);
}

bool IsConnectRequest(const THpackFieldList& headers, uint32_t streamId) {
  const auto method = std::ranges::find(headers, ":method", &THpackField::Name);
  if (method == headers.end() || method->Value != "CONNECT") return false;
  TRequestValidator validator(streamId);
  for (const THpackField& field : headers) validator.Take(field);
  validator.FinishConnect();
  return true;
}

void ValidateH2RequestHeaders(const THpackFieldList& headers, uint32_t streamId) {
  TRequestValidator validator(streamId);
  for (const THpackField& field : headers) validator.Take(field);
  validator.Finish();
}

}  // namespace kiv
