// Helpers for what the renderer opens and must close again.

#pragma once

#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <kivsvg/types/segments.h>

namespace kivsvg {

// Runs all steps, whatever they raise, and then raises the first exception. A backend's pops can raise, so
// they cannot be left to destructors.
template <class... TSteps>
void RunAll(const TSteps&... steps) {
  std::exception_ptr first;
  const auto run = [&](const auto& step) {
    try {
      step();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  };
  (run(steps), ...);
  if (first) std::rethrow_exception(first);
}

// Gives a variable another value until the scope is left.
template <class T>
class [[nodiscard]] TOverride {
 public:
  TOverride(T& variable, std::type_identity_t<T> value)
      : FVariable(variable), FSaved(std::exchange(variable, std::move(value))) {}
  TOverride(const TOverride&) = delete;
  TOverride& operator=(const TOverride&) = delete;
  ~TOverride() { FVariable = std::move(FSaved); }

 private:
  T& FVariable;
  T FSaved;
};

// Keeps an item on a stack until the scope is left.
template <class T>
class [[nodiscard]] TPushed {
 public:
  TPushed(std::vector<T>& stack, std::type_identity_t<T> item) : FStack(stack) {
    stack.push_back(std::move(item));
  }
  TPushed(const TPushed&) = delete;
  TPushed& operator=(const TPushed&) = delete;
  ~TPushed() { FStack.pop_back(); }

 private:
  std::vector<T>& FStack;
};

// One path for each level of nesting, so that drawing a shape allocates nothing and may draw others
// meanwhile.
struct TPathPool {
  std::vector<std::unique_ptr<TSVGPath>> Paths;
  size_t InUse = 0;
};

// An empty path from the pool, until the scope is left.
class TScratchPath {
 public:
  explicit TScratchPath(TPathPool& pool) : FLevel(pool.InUse, pool.InUse + 1) {
    if (pool.Paths.size() < pool.InUse) pool.Paths.push_back(std::make_unique<TSVGPath>());
    FPath = pool.Paths[pool.InUse - 1].get();
    FPath->Clear();
  }

  TSVGPath& operator*() const { return *FPath; }
  TSVGPath* operator->() const { return FPath; }

 private:
  TOverride<size_t> FLevel;
  TSVGPath* FPath;
};

}  // namespace kivsvg
