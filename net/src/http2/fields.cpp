// Which fields HTTP/2 allows. The section numbers in the messages are those of RFC 9113.

#include "http2/fields.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <kiv/core/encoding.h>
#include <kiv/core/text.h>
#include <kiv/net/kivhttp2request.h>

namespace kiv {
namespace {

constexpr std::string_view ConnectionFields[] = {"connection", "keep-alive", "proxy-connection",
                                                 "transfer-encoding", "upgrade"};

// Fields are checked eight bytes at a time, as lists of hundreds of them are nothing unusual. Each test is
// nonzero exactly when some byte of the word is so, whatever the other bytes are. Only that counts: borrows
// and carries may set bits beside the byte that is so.
constexpr uint64_t Ones = 0x0101010101010101;
constexpr uint64_t Highs = Ones * 0x80;

constexpr uint64_t AnyZero(uint64_t word) { return (word - Ones) & ~word & Highs; }
constexpr uint64_t AnyEqual(uint64_t word, uint8_t byte) { return AnyZero(word ^ (Ones * byte)); }
constexpr uint64_t AnyBelow(uint64_t word, uint8_t bound) {  // A bound of 128 at most.
  return (word - Ones * bound) & ~word & Highs;
}
constexpr uint64_t AnyHigh(uint64_t word) { return word & Highs; }
constexpr uint64_t AnyAbove(uint64_t word, uint8_t bound) {  // A bound of 127 at most.
  return ((word + Ones * (127 - bound)) | word) & Highs;
}
constexpr uint64_t AnyCapital(uint64_t word) {
  const uint64_t low = word & (Ones * 127);
  return (Ones * (127 + 'Z' + 1) - low) & ~word & (low + Ones * (127 - ('A' - 1))) & Highs;
}

// Whether `isBad` holds for no word of the text. Words overlap where the text is no multiple of eight; one
// of fewer bytes is made of overlapping halves, or of its first, middle and last byte filled up with
// `filler`.
template <class TTest>
bool NoWordIs(std::string_view text, char filler, TTest isBad) {
  const auto load = [&text]<class TWord>(TWord, size_t at) {
    TWord word;
    std::memcpy(&word, text.data() + at, sizeof word);
    return uint64_t{word};
  };
  const size_t size = text.size();
  if (size >= sizeof(uint64_t)) {
    for (size_t at = 0; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
      if (isBad(load(uint64_t{}, at))) return false;
    }
    return !isBad(load(uint64_t{}, size - sizeof(uint64_t)));
  }
  if (size >= sizeof(uint32_t)) return !isBad(load(uint32_t{}, 0) | (load(uint32_t{}, size - 4) << 32));
  if (size == 0) return true;
  const auto byteAt = [&text](size_t at) { return uint64_t{static_cast<uint8_t>(text[at])}; };
  const uint64_t fill = (Ones * static_cast<uint8_t>(filler)) & ~uint64_t{0xFFFFFF};
  return !isBad(fill | byteAt(0) | (byteAt(size / 2) << 8) | (byteAt(size - 1) << 16));
}

// Visible characters of US-ASCII but the colon (RFC 9113, section 8.2.1, with the tokens of RFC 9110).
bool IsName(std::string_view name) {
  return NoWordIs(name, 'a', [](uint64_t word) {
    return AnyBelow(word, '!') | AnyAbove(word, '~') | AnyEqual(word, ':');
  });
}

// The same, without capitals.
bool IsLowerCaseName(std::string_view name) {
  return NoWordIs(name, 'a', [](uint64_t word) {
    return AnyBelow(word, '!') | AnyHigh(word) | AnyEqual(word, 0x7F) | AnyEqual(word, ':') |
           AnyCapital(word);
  });
}

// Through a long value, memchr is faster.
bool IsValue(std::string_view text) {
  constexpr size_t Long = 64;
  if (text.size() < Long) {
    // Most words have no control character at all, which is soon told.
    return NoWordIs(text, 'a', [](uint64_t word) {
      return AnyBelow(word, '\r' + 1) && (AnyZero(word) | AnyEqual(word, '\r') | AnyEqual(word, '\n'));
    });
  }
  return std::ranges::none_of(std::string_view("\0\r\n", 3), [text](char c) { return Contains(text, c); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Whether a field is well formed, with a name in lower case.
bool IsWellFormed(const THpackField& field) {
  const std::string_view name = std::string_view(field.Name).substr(field.Name.starts_with(':'));
  const std::string_view value = field.Value;
  return !name.empty() && IsLowerCaseName(name) && IsValue(value) &&
         (value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back())));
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
    if (std::string_view(field.Name) == "content-length") Fail("content-length in trailers (§8.1)");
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
    if (IsWellFormed(field)) return;
    CheckFieldCharacters(field, H2_PROTOCOL_ERROR, FStreamId);
    Fail("uppercase field name (§8.2.1): ", field.Name);
  }

  void TakeRegular(const THpackField& field) {
    FSeenRegular = true;
    const std::string_view name = field.Name;
    if (IsForbiddenRequestHeader(name)) Fail("connection-specific header (§8.2.2): ", name);
    if (name == "te" && std::string_view(field.Value) != "trailers")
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
  const std::string_view name = std::string_view(field.Name).substr(field.Name.starts_with(':'));
  const std::string_view value = field.Value;
  if (name.empty() || !IsName(name) || !IsValue(value)) {
    throw EH2StreamError(code, streamId,
                         "invalid character in field (§8.2.1): " + EncodePercent(field.Name, ":"));
  }
  if (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))) {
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
