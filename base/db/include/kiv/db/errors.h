#pragma once

#include <string>
#include <utility>

#include <kiv/core/errors.h>

namespace kiv {

// The root of the database errors. Its message can be changed, so that a handler can add to it and pass the
// same object on with "throw;".
class EDatabaseError : public EError {
 public:
  explicit EDatabaseError(std::string message) : EError(""), FMessage(std::move(message)) {}

  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const { return FMessage; }
  void SetMessage(std::string message) { FMessage = std::move(message); }

 private:
  std::string FMessage;
};

// The engine refused something, or could not be reached.
class EDbServerError : public EDatabaseError {
 public:
  EDbServerError(std::string message, int errorCode, std::string sqlState)
      : EDatabaseError(std::move(message)), ErrorCode(errorCode), SQLState(std::move(sqlState)) {}

  int ErrorCode;         // The engine's own number.
  std::string SQLState;  // Five characters, such as "23505".
};

// PostgreSQL has no error numbers: ErrorCode is only the status of the client library's result.
class EPostgresError : public EDbServerError {
 public:
  using EDbServerError::EDbServerError;
};

}  // namespace kiv
