#include <ledra/errors.h>

#include <kiv/core/object.h>
#include <ledra/logging.h>

namespace ledra {
namespace {

// Never destroyed: errors may be raised while the program exits.
std::vector<TLedraErrorDetailsHandler>& ErrorDetailsHandlers() {
  static auto* const handlers = new std::vector<TLedraErrorDetailsHandler>;
  return *handlers;
}

}  // namespace

void ELedra::TakeDetails(const std::exception* cause) {
  if (cause == nullptr) return;
  CauseClassName = ExceptionClassName(*cause);
  for (const TLedraErrorDetailsHandler handler : ErrorDetailsHandlers()) {
    if (handler(*cause, ErrorCode, SQLState)) return;
  }
  if (const auto* server = dynamic_cast<const EDbServerError*>(cause)) {
    ErrorCode = server->ErrorCode;
    SQLState = server->SQLState;
  } else if (const auto* wrapped = dynamic_cast<const ELedra*>(cause)) {
    ErrorCode = wrapped->ErrorCode;
    SQLState = wrapped->SQLState;
    if (!wrapped->CauseClassName.empty()) CauseClassName = wrapped->CauseClassName;
  }
}

std::string ExceptionClassName(const std::exception& error) { return UnqualifiedTypeName(typeid(error)); }

void LedraRegisterErrorDetailsHandler(TLedraErrorDetailsHandler handler) {
  ErrorDetailsHandlers().push_back(handler);
}

void LedraRaiseError(ELedraClass errorClass, std::string_view context, std::string_view method,
                     std::string_view message) {
  std::string text = Format("%s.%s: %s", context, method, message);
  OPLogger().LogTrace(nullptr, text);
  std::rethrow_exception(errorClass(std::move(text), nullptr));
}

}  // namespace ledra
