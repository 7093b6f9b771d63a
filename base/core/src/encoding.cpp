#include <kiv/core/encoding.h>

#include <array>

#include <kiv/core/text.h>

namespace kiv {
namespace {

// The 64 digits of one kind of Base64, and the value of every byte as a digit, or -1.
struct TAlphabet {
  constexpr explicit TAlphabet(std::string_view digits) : Digits(digits) {
    Values.fill(-1);
    for (size_t i = 0; i < digits.size(); ++i)
      Values[static_cast<uint8_t>(digits[i])] = static_cast<int8_t>(i);
  }

  std::string_view Digits;
  std::array<int8_t, 256> Values{};
};

constexpr TAlphabet Standard("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
constexpr TAlphabet UrlSafe("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");

std::string EncodeUnpadded(TByteSpan bytes, const TAlphabet& alphabet) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  uint32_t bits = 0;
  int count = 0;
  for (const uint8_t byte : bytes) {
    bits = bits << 8 | byte;
    for (count += 8; count >= 6; count -= 6) text += alphabet.Digits[bits >> (count - 6) & 63];
  }
  if (count > 0) text += alphabet.Digits[bits << (6 - count) & 63];
  return text;
}

// Skips white space.
bool TryDecodeUnpadded(std::string_view text, const TAlphabet& alphabet, TBytes& bytes) {
  TBytes decoded;
  decoded.reserve(text.size() / 4 * 3 + 2);
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (IsAsciiSpace(c)) continue;
    const int value = alphabet.Values[static_cast<uint8_t>(c)];
    if (value < 0) return false;
    bits = bits << 6 | value;
    count += 6;
    if (count >= 8) {
      count -= 8;
      decoded.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  if (count == 6) return false;
  bytes = std::move(decoded);
  return true;
}

// The byte that the first two characters stand for, or -1.
int HexPairValue(std::string_view text) {
  if (text.size() < 2 || !IsAsciiHexDigit(text[0]) || !IsAsciiHexDigit(text[1])) return -1;
  return HexDigitValue(text[0]) * 16 + HexDigitValue(text[1]);
}

}  // namespace

std::string EncodeHex(TByteSpan bytes) {
  constexpr std::string_view Digits = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) text += {Digits[byte >> 4], Digits[byte & 15]};
  return text;
}

bool TryDecodeHex(std::string_view text, TBytes& bytes) {
  TBytes decoded;
  decoded.reserve(text.size() / 2);
  for (; !text.empty(); text.remove_prefix(2)) {
    const int value = HexPairValue(text);
    if (value < 0) return false;
    decoded.push_back(static_cast<uint8_t>(value));
  }
  bytes = std::move(decoded);
  return true;
}

std::string EncodeBase64(TByteSpan bytes) {
  std::string text = EncodeUnpadded(bytes, Standard);
  text.resize((text.size() + 3) / 4 * 4, '=');
  return text;
}

bool TryDecodeBase64(std::string_view text, TBytes& bytes) {
  while (!text.empty() && (text.back() == '=' || IsAsciiSpace(text.back()))) text.remove_suffix(1);
  return TryDecodeUnpadded(text, Standard, bytes);
}

std::string EncodeBase64Url(TByteSpan bytes) { return EncodeUnpadded(bytes, UrlSafe); }

bool TryDecodeBase64Url(std::string_view text, TBytes& bytes) {
  TBytes decoded;
  if (!TryDecodeUnpadded(text, UrlSafe, decoded) || EncodeBase64Url(decoded) != text) return false;
  bytes = std::move(decoded);
  return true;
}

std::string EncodePercent(std::string_view text, std::string_view keep) {
  constexpr std::string_view Digits = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (IsAsciiAlnum(c) || Contains("-._~", c) || Contains(keep, c)) {
      result += c;
    } else {
      result += {'%', Digits[c >> 4 & 15], Digits[c & 15]};
    }
  }
  return result;
}

std::string DecodePercent(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  while (!text.empty()) {
    const int escaped = text[0] == '%' ? HexPairValue(text.substr(1)) : -1;
    result += escaped < 0 ? text[0] : static_cast<char>(escaped);
    text.remove_prefix(escaped < 0 ? 1 : 3);
  }
  return result;
}

std::string DecodeFormText(std::string_view text) { return DecodePercent(ReplaceAll(text, "+", " ")); }

}  // namespace kiv
