/*
 * Turns a JPEG error state into an exception that gives the code and the message with its
 * parameters filled in.
 */
#include <kiv/imaging/jpegshared.h>

#include <vector>

#include <kiv/core/format.h>

namespace kiv {
namespace {

std::string MessageOf(const TJPEGErrorState& error) {
  // A code without a table entry gives empty text, so only its number is reported.
  if (error.Code < 1 || error.Code >= std::ssize(error.MessageTable) ||
      error.MessageTable[error.Code] == nullptr)
    return {};
  std::string text = error.MessageTable[error.Code];
  if (const size_t place = text.find("%s"); place != text.npos)
    return text.replace(place, 2, error.StringParameter);
  try {
    return FormatList(
        text, std::vector<TFormatArg>(error.IntegerParameters.begin(), error.IntegerParameters.end()));
  } catch (const EConvertError&) {
    // A template that does not fit the integers is shown unfilled.
    return text;
  }
}

}  // namespace

void RaiseJPEGError(const TJPEGErrorState& error) {
  throw KivImageException(Format("JPEG error %d: %s", error.Code, MessageOf(error)));
}

}  // namespace kiv
