// The errors of the base libraries. Each package derives its own root from EError.

#pragma once

#include <stdexcept>
#include <string_view>

namespace kiv {

// The root of every exception that Kiv raises. what() says what was wrong, and with which input.
class EError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value cannot be converted to the type or text that was asked for.
class EConvertError : public EError {
 public:
  using EError::EError;
};

// An index, a size or the result of a calculation lies outside its range.
class ERangeError : public EError {
 public:
  using EError::EError;
};

class EStreamError : public EError {
 public:
  using EError::EError;
};

// A stream ended before it had given what was needed.
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// A stream did not take what was written to it.
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// The operating system refused an operation on a file.
class EFileError : public EStreamError {
 public:
  // Reads like: Cannot open "a.txt": No such file or directory
  EFileError(std::string_view verb, std::string_view path, int code);

  // The value of errno.
  int Code() const { return FCode; }

 private:
  int FCode;
};

}  // namespace kiv
