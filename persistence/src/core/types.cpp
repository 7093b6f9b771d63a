#include <ledra/types.h>

#include <kiv/core/encoding.h>
#include <ledra/logging.h>

namespace ledra {
namespace {

TBytes Xor(TBytes bytes, std::string_view key) {
  for (size_t i = 0; i < bytes.size() && !key.empty(); ++i)
    bytes[i] ^= static_cast<uint8_t>(key[i % key.size()]);
  return bytes;
}

}  // namespace

TOPLogger& TOPBaseComponent::Logger() const {
  return FLogger ? static_cast<TOPLogger&>(*FLogger) : OPLogger();
}

void TOPBaseComponent::SetLogger(TComponent* logger) {
  if (logger != nullptr && dynamic_cast<TOPLogger*>(logger) == nullptr) {
    throw ELedra(Format(SErrNotALogger, logger->ClassName()));
  }
  FLogger.Reset(logger);
}

void TOPBaseComponent::Raise(ELedraClass errorClass, std::string_view method, std::string_view text,
                             const std::exception* cause) const {
  std::string message = Format("%s.%s: %s", ClassName(), method, text);
  Logger().LogTrace(this, message);
  std::rethrow_exception(errorClass(std::move(message), cause));
}

std::string TOPXorCipher::Encrypt(std::string_view text) const { return EncodeHex(Xor(ToBytes(text), Key)); }

std::string TOPXorCipher::Decrypt(std::string_view text) const {
  TBytes bytes;
  if (!TryDecodeHex(text, bytes)) throw EConvertError("The encrypted password is not hexadecimal");
  return std::string(AsText(Xor(std::move(bytes), Key)));
}

}  // namespace ledra
