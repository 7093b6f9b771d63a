// Owners for what C libraries and the operating system hand out.

#pragma once

#include <memory>
#include <utility>

namespace kiv {

template <auto Free>
struct TCallToFree {
  void operator()(auto* pointer) const { Free(pointer); }
};

// A std::unique_ptr that releases through a C function: THandle<sqlite3_stmt, sqlite3_finalize>.
template <class T, auto Free>
using THandle = std::unique_ptr<T, TCallToFree<Free>>;

// Owns a file descriptor, or none if that is negative, and closes it.
class TDescriptor {
 public:
  TDescriptor() = default;
  explicit TDescriptor(int descriptor) : FDescriptor(descriptor) {}
  TDescriptor(TDescriptor&& other) noexcept : FDescriptor(other.Release()) {}
  TDescriptor& operator=(TDescriptor&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  ~TDescriptor() { Reset(); }

  int Get() const { return FDescriptor; }
  explicit operator bool() const { return FDescriptor >= 0; }

  // Closes what it holds and takes `descriptor` instead.
  void Reset(int descriptor = -1) noexcept;

  // Hands the descriptor to the caller.
  int Release() { return std::exchange(FDescriptor, -1); }

 private:
  int FDescriptor = -1;
};

}  // namespace kiv
