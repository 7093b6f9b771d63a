// What every part of the package stands on: its exceptions, its component base and its password ciphers.

#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kiv/core/component.h>
#include <ledra/consts.h>
#include <ledra/errors.h>
#include <ledra/singleton.h>

namespace ledra {

class TOPLogger;

using TUTF8StringArray = std::vector<std::string>;
using TClassArray = std::vector<const TClassInfo*>;

class TOPBaseComponent : public TComponent {
 public:
  using TComponent::TComponent;

  // The logger that was set, for as long as it lives; otherwise the shared one. SetLogger raises ELedra for a
  // component that is no TOPLogger.
  TOPLogger& Logger() const;
  void SetLogger(TComponent* logger);

  // What the component raises, such as ExceptionClass<ELedraSQL>.
  virtual ELedraClass GetExceptionClass() const = 0;

  // Log "ClassName.method: text" as a trace line, and raise it. RaiseDBError adds the details of a cause.
  template <class... TArguments>
  [[noreturn]] void RaiseError(std::string_view method, std::string_view text,
                               const TArguments&... arguments) const {
    Raise(GetExceptionClass(), method, MessageText(text, arguments...), nullptr);
  }

  template <class... TArguments>
  [[noreturn]] void RaiseDBError(const std::exception& cause, std::string_view method, std::string_view text,
                                 const TArguments&... arguments) const {
    Raise(GetExceptionClass(), method, MessageText(text, arguments...), &cause);
  }

  // The same as an exception of another class, with the details of a cause if it is not null.
  template <class... TArguments>
  [[noreturn]] void RaiseErrorOf(ELedraClass errorClass, const std::exception* cause, std::string_view method,
                                 std::string_view text, const TArguments&... arguments) const {
    Raise(errorClass, method, MessageText(text, arguments...), cause);
  }

 private:
  [[noreturn]] void Raise(ELedraClass errorClass, std::string_view method, std::string_view text,
                          const std::exception* cause) const;

  TComponentLink<TComponent> FLogger;
};

// Turns the passwords of stored connections into what their file holds, and back.
class IOPPasswordCipher {
 public:
  virtual ~IOPPasswordCipher() = default;
  virtual std::string Encrypt(std::string_view text) const = 0;
  virtual std::string Decrypt(std::string_view text) const = 0;
};

class TOPNoCipher : public IOPPasswordCipher {
 public:
  std::string Encrypt(std::string_view text) const override { return std::string(text); }
  std::string Decrypt(std::string_view text) const override { return std::string(text); }
};

// XOR with a repeated key, in hexadecimal. This hides a password from a glance and from nothing more. Decrypt
// raises EConvertError for text that is not hexadecimal.
class TOPXorCipher : public IOPPasswordCipher {
 public:
  explicit TOPXorCipher(std::string key) : Key(std::move(key)) {}

  std::string Encrypt(std::string_view text) const override;
  std::string Decrypt(std::string_view text) const override;

  std::string Key;
};

}  // namespace ledra
