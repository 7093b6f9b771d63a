// Members that are loaded when they are first read.

#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <kiv/reflect/reflect.h>
#include <ledra/errors.h>

namespace ledra {

// Fills the target in place.
using TLazyLoadEvent = std::function<void(TObject& target)>;

// What every TOPLazy can do, whatever its target's class. It cannot be copied, since its loader knows the
// object that it is a member of. For one thread at a time.
class TOPLazyBase : public TLazyBase {
 public:
  TOPLazyBase(const TOPLazyBase&) = delete;
  TOPLazyBase& operator=(const TOPLazyBase&) = delete;

  // The target as it is, or null. This loads nothing.
  TObject* Target() const { return FValue; }

  // `keeper` stays alive for as long as this is the loader. One that is set after a read runs only after
  // Invalidate.
  void SetLoader(TLazyLoadEvent loader, std::shared_ptr<void> keeper = nullptr);
  bool HasLoader() const { return FOnLoad != nullptr; }

  bool IsLoaded() const { return FLoaded; }
  void Invalidate() { FLoaded = false; }

 protected:
  TOPLazyBase() = default;
  ~TOPLazyBase() = default;

  void Reset(TObject* target, TLazyLoadEvent loader);
  TObject* Load() const;

 private:
  TObject* FValue = nullptr;
  mutable bool FLoaded = false;
  TLazyLoadEvent FOnLoad;
  std::shared_ptr<void> FKeeper;
};

// Borrows a target that its holder has created, and has it filled by the first GetValue. Describe it as a
// Field, and the manager gives it a loader.
template <class T>
class TOPLazy : public TOPLazyBase {
 public:
  using TLazyTarget = T;

  TOPLazy() = default;
  explicit TOPLazy(T* target, TLazyLoadEvent loader = nullptr) { Init(target, std::move(loader)); }

  // Starts afresh: not loaded, and without a keeper.
  void Init(T* target, TLazyLoadEvent loader = nullptr) { Reset(target, std::move(loader)); }

  // If the loader raises, the next call tries again.
  T* GetValue() const { return static_cast<T*>(Load()); }
  T* operator->() const { return GetValue(); }
  T& operator*() const { return *GetValue(); }
};

// An object that implements this gives its lazy members their loaders itself.
class IOPLazyInit {
 public:
  virtual ~IOPLazyInit() = default;
  virtual void InitLazyMembers(TObject& manager) = 0;
};

inline bool IsLazyRecordField(const TMember& field) { return field.Type().Kind == tkLazy; }

// The declared class of the target; null for a field that is not lazy.
inline TClass GetLazyValueClass(const TMember& field) {
  return IsLazyRecordField(field) ? field.Type().Class() : nullptr;
}

// The TOPLazy that such a field is in `object`.
inline TOPLazyBase& GetLazyMember(TObject& object, const TMember& field) {
  return static_cast<TOPLazyBase&>(field.GetLazy(object));
}

}  // namespace ledra
