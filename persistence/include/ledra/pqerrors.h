// Include this to give errors that PostgreSQL has caused its SQLSTATE, and to leave their ErrorCode 0.

#pragma once

#include <exception>
#include <string>

namespace ledra {

bool PQErrorDetails(const std::exception& cause, int& errorCode, std::string& sqlState);

bool RegisterPQErrorDetails();
inline const bool PQErrorDetailsRegistered = RegisterPQErrorDetails();

}  // namespace ledra
