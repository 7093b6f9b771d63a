#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ledra {

// Every shared instance of the package is created under this lock.
std::recursive_mutex& LedraSingletonLock();

// When the program exits, the shared instances are destroyed in this order; within a stage, newest first.
enum TShutdownStage : uint8_t { ssManager, ssMapping, ssServices, ssRegistries, ssFactory, ssLogger };

// Has `release` called in that stage. Asking twice for one function counts once.
void LedraAtShutdown(TShutdownStage stage, void (*release)());

// Gives the class T, which derives from it, a shared instance that is created on first use, by any thread.
//
// T befriends it and defines `[[noreturn]] void RefuseInstanceClass() const`. T may hide InitInstance and
// ClearInstance with its own.
template <class T, TShutdownStage Stage>
class TOPSingleton {
 public:
  static T& Instance() {
    T* instance = FInstance.load(std::memory_order_acquire);
    return instance != nullptr ? *instance : Create();
  }

  static bool HasInstance() { return FInstance.load(std::memory_order_acquire) != nullptr; }

  // Makes the shared instance a TDerived. Raises if it exists already.
  template <std::derived_from<T> TDerived>
  static void SetInstanceClass() {
    const std::lock_guard lock(LedraSingletonLock());
    if (HasInstance()) Instance().RefuseInstanceClass();
    FCreate = []() -> T* { return new TDerived(); };
  }

  // Destroys the shared instance, which no thread may be using. The next use creates another.
  static void ClearInstance() {
    const std::lock_guard lock(LedraSingletonLock());
    delete FInstance.exchange(nullptr);
  }

 protected:
  // Runs on a new shared instance before any other thread can see it.
  void InitInstance() {}

  static void ResetInstanceClass() {
    const std::lock_guard lock(LedraSingletonLock());
    FCreate = nullptr;
  }

 private:
  static T& Create() {
    const std::lock_guard lock(LedraSingletonLock());
    if (!HasInstance()) {
      std::unique_ptr<T> instance(FCreate != nullptr ? FCreate() : new T());
      instance->InitInstance();
      LedraAtShutdown(Stage, &T::ClearInstance);
      FInstance = instance.release();
    }
    return *FInstance;
  }

  static inline std::atomic<T*> FInstance = nullptr;
  static inline T* (*FCreate)() = nullptr;
};

}  // namespace ledra
