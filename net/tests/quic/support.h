#pragma once

#include <gtest/gtest.h>

#include <string>

#include <kivquic/buffers.h>

namespace kivquic {

inline TBytes Hex(std::string_view text) { return QuicHexToBytes(text); }

// "<code in hexadecimal> <message>", as the tests spell an error or a close.
inline std::string Describe(uint64_t code, const std::string& message) {
  return (testing::Message() << std::hex << code << ' ' << message).GetString();
}

// The EQuicError that the action raises; empty for none.
std::string ErrorOf(auto action) try {
  action();
  return "";
} catch (const EQuicError& error) {
  return Describe(error.ErrorCode, error.what());
}

// The message of the E that the action raises; empty for none.
template <class E>
std::string MessageOf(auto action) try {
  action();
  return "";
} catch (const E& error) {
  return error.what();
}

}  // namespace kivquic
