// Filling in message texts that are chosen at run time. For a pattern written in place, fmt::format serves
// too.

#pragma once

#include <concepts>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kiv {

// One argument of Format. It borrows text, so it must not outlive the call.
class TFormatArg {
 public:
  using TValue = std::variant<char, int, unsigned, long long, unsigned long long, double, std::string_view>;

  TFormatArg(char value) : FValue(value) {}
  TFormatArg(int value) : FValue(value) {}
  TFormatArg(unsigned value) : FValue(value) {}
  TFormatArg(long value) : FValue(static_cast<long long>(value)) {}
  TFormatArg(unsigned long value) : FValue(static_cast<unsigned long long>(value)) {}
  TFormatArg(long long value) : FValue(value) {}
  TFormatArg(unsigned long long value) : FValue(value) {}
  TFormatArg(double value) : FValue(value) {}
  TFormatArg(const char* value) : FValue(std::string_view(value)) {}
  TFormatArg(std::string_view value) : FValue(value) {}
  TFormatArg(const std::string& value) : FValue(std::string_view(value)) {}

  const TValue& Value() const { return FValue; }

 private:
  TValue FValue;
};

// Fills a printf-style pattern ("%s", "%d", "%u", "%04x", "%.2f"), type-safely and whatever the locale.
// Integers need no length modifier. Raises EConvertError if the arguments do not fit the pattern; spare ones
// are ignored. Never pass outside text as the pattern.
std::string FormatList(std::string_view pattern, std::span<const TFormatArg> arguments);

template <class... TArguments>
std::string Format(std::string_view pattern, const TArguments&... arguments) {
  return FormatList(pattern, std::initializer_list<TFormatArg>{TFormatArg(arguments)...});
}

}  // namespace kiv
