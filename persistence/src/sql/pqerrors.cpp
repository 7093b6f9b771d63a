/*
 * Passes the SQLSTATE of a PostgreSQL error to the shared error handling, through a handler that
 * is registered only once.
 */
#include <ledra/pqerrors.h>

#include <ledra/errors.h>

namespace ledra {

bool PQErrorDetails(const std::exception& cause, int&, std::string& sqlState) {
  const auto* error = dynamic_cast<const EPostgresError*>(&cause);
  if (error != nullptr) sqlState = error->SQLState;
  return error != nullptr;
}

bool RegisterPQErrorDetails() {
  static const bool Registered = (LedraRegisterErrorDetailsHandler(PQErrorDetails), true);
  return Registered;
}

}  // namespace ledra
