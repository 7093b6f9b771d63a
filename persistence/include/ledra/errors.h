// The exceptions of the package. Those of the base libraries (EConvertError, EPropertyError, EFileError and
// so on) pass through unchanged.

#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/format.h>
#include <kiv/db/errors.h>
#include <ledra/consts.h>

namespace ledra {

// The package is written in the vocabulary of the base libraries, and so are its users' classes.
using namespace kiv;

class ELedra : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;

  // Fills the three details from the exception that caused this one. A null cause changes nothing.
  void TakeDetails(const std::exception* cause);

  int ErrorCode = 0;
  std::string SQLState;
  std::string CauseClassName;  // That of the innermost known cause.
};

// clang-format off
class ELedraSQL : public ELedra { public: using ELedra::ELedra; };
class ELedraDDL : public ELedra { public: using ELedra::ELedra; };
class ELedraExecutor : public ELedra { public: using ELedra::ELedra; };
class ELedraTransaction : public ELedra { public: using ELedra::ELedra; };
class ELedraRegistry : public ELedra { public: using ELedra::ELedra; };
class EFieldMap : public ELedra { public: using ELedra::ELedra; };
class ELedraRelation : public ELedra { public: using ELedra::ELedra; };
class ELedraListReg : public ELedra { public: using ELedra::ELedra; };
class ELedraPersisterIntf : public ELedra { public: using ELedra::ELedra; };
class ELedraJson : public ELedra { public: using ELedra::ELedra; };
class ELedraManyToMany : public ELedra { public: using ELedra::ELedra; };
class ELedraLogging : public ELedra { public: using ELedra::ELedra; };
class ELedraChangeTracking : public ELedra { public: using ELedra::ELedra; };
class ELedraMemento : public ELedra { public: using ELedra::ELedra; };
// clang-format on

// An update or delete found its row changed or deleted by someone else since it was read: by its version, or
// where Firebird reports a row that another transaction holds. ErrorCode and SQLState are the engine's where
// it reported the conflict, and 0 and empty where no row of the version was found.
class ELedraConcurrencyConflict : public ELedra {
 public:
  using ELedra::ELedra;
};

// A commit succeeded on some connections only. They are given by their display names.
class ELedraPartialCommit : public ELedraTransaction {
 public:
  using ELedraTransaction::ELedraTransaction;

  std::vector<std::string> CommittedConnections;  // In the order of their commits.
  std::string FailedConnection;
  std::vector<std::string> RolledBackConnections;
  std::string OriginalClassName;  // Of the exception that the failed commit raised.
  std::string OriginalMessage;
};

// An exception class as a value: a function that makes one from a message and a cause, which may be null.
using ELedraClass = std::exception_ptr (*)(std::string message, const std::exception* cause);

template <class E>
std::exception_ptr ExceptionClass(std::string message, const std::exception* cause) {
  E error(std::move(message));
  error.TakeDetails(cause);
  return std::make_exception_ptr(std::move(error));
}

// The unqualified name of an exception's class.
std::string ExceptionClassName(const std::exception& error);

// Describes the exceptions of one database driver. Returns true if it knows the cause; then what it wrote
// stands, and no other handler is asked.
using TLedraErrorDetailsHandler = bool (*)(const std::exception& cause, int& errorCode,
                                           std::string& sqlState);

// For start-up, before any thread raises. Handlers are asked in the order of their registration.
void LedraRegisterErrorDetailsHandler(TLedraErrorDetailsHandler handler);

// A text with its arguments filled in. Without arguments it is no pattern, and may hold any "%".
template <class... TArguments>
std::string MessageText(std::string_view text, const TArguments&... arguments) {
  if constexpr (sizeof...(TArguments) == 0) {
    return std::string(text);
  } else {
    return Format(text, arguments...);
  }
}

// Logs "context.method: message" as a trace line, and raises it. For classes that are no components.
[[noreturn]] void LedraRaiseError(ELedraClass errorClass, std::string_view context, std::string_view method,
                                  std::string_view message);

template <class E, class... TArguments>
[[noreturn]] void LedraRaiseError(std::string_view context, std::string_view method, std::string_view text,
                                  const TArguments&... arguments) {
  LedraRaiseError(ExceptionClass<E>, context, method, MessageText(text, arguments...));
}

}  // namespace ledra
