#include <kiv/core/errors.h>

#include <system_error>

#include <kiv/core/format.h>

namespace kiv {

EFileError::EFileError(std::string_view verb, std::string_view path, int code)
    : EStreamError(Format("Cannot %s \"%s\": %s", verb, path.substr(0, path.find('\0')),
                          std::generic_category().message(code))),
      FCode(code) {}

}  // namespace kiv
