#include <kiv/core/format.h>

#include <fmt/printf.h>

#include <vector>

#include <kiv/core/errors.h>
#include <kiv/core/text.h>

namespace kiv {
namespace {

using TPrintfArg = fmt::basic_format_arg<fmt::printf_context>;

template <class T>
TPrintfArg ToPrintfArg(const T& value) {
  return fmt::printf_args(fmt::make_printf_args(value)).get(0);
}

// {fmt} takes a null pointer for an error even where the length is 0.
TPrintfArg ToPrintfArg(std::string_view text) {
  return ToPrintfArg<std::string_view>(text.empty() ? "" : text);
}

}  // namespace

std::string FormatList(std::string_view pattern, std::span<const TFormatArg> arguments) {
  std::vector<TPrintfArg> converted;
  converted.reserve(arguments.size());
  for (const TFormatArg& argument : arguments) {
    converted.push_back(std::visit([](const auto& value) { return ToPrintfArg(value); }, argument.Value()));
  }
  try {
    return fmt::vsprintf(fmt::string_view(pattern),
                         fmt::printf_args(converted.data(), static_cast<int>(converted.size())));
  } catch (const fmt::format_error& error) {
    throw EConvertError(Concat("Cannot fill in \"", pattern, "\": ", error.what()));
  }
}

}  // namespace kiv
