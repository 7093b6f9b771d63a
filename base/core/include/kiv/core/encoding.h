// Bytes as text: hexadecimal, Base64 (RFC 4648) and percent-encoding (RFC 3986).

#pragma once

#include <string>
#include <string_view>

#include <kiv/core/bytes.h>

namespace kiv {

// Two lower-case digits for each byte.
std::string EncodeHex(TByteSpan bytes);

// Takes either case. False for an odd length or any other character.
bool TryDecodeHex(std::string_view text, TBytes& bytes);

// With "+" and "/", padded with "=".
std::string EncodeBase64(TByteSpan bytes);

// Skips white space and needs no padding. False for any other character outside the alphabet, or a length
// that no bytes give.
bool TryDecodeBase64(std::string_view text, TBytes& bytes);

// With "-" and "_", without padding.
std::string EncodeBase64Url(TByteSpan bytes);

// Takes only the one text that EncodeBase64Url gives for some bytes, so a signed token has a single spelling.
bool TryDecodeBase64Url(std::string_view text, TBytes& bytes);

// Escapes every byte but letters, digits, "-._~" and those in `keep`.
std::string EncodePercent(std::string_view text, std::string_view keep = {});

// Undoes "%XX"; any other "%" stays.
std::string DecodePercent(std::string_view text);

// The same for a name or value of a query or form, where "+" stands for a blank.
std::string DecodeFormText(std::string_view text);

}  // namespace kiv
