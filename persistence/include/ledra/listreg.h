// How lists of any class are filled and read. To load into a list of your own, derive it from TObject and
// register a manipulator for it.

#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include <ledra/lists.h>
#include <ledra/types.h>

namespace ledra {

// Each function is given a list of the class that the manipulator is registered for, or of a descendant.
class TOPListManipulator {
 public:
  virtual ~TOPListManipulator() = default;
  virtual void AddItem(TObject& list, std::unique_ptr<TObject> item) const = 0;
  virtual void ClearList(TObject& list) const = 0;
  virtual size_t ItemCount(const TObject& list) const = 0;
  virtual TObject& GetItem(const TObject& list, size_t index) const = 0;
};

// Serves TKivList, TObjectList and TKivObjectList.
class TOPObjectListManipulator : public TOPListManipulator {
 public:
  void AddItem(TObject& list, std::unique_ptr<TObject> item) const override;
  void ClearList(TObject& list) const override;
  size_t ItemCount(const TObject& list) const override;
  TObject& GetItem(const TObject& list, size_t index) const override;
};

struct TOPListDef {
  TClass ListClass = nullptr;
  std::unique_ptr<TOPListManipulator> Manipulator;
};

// Any thread may use it. The shared instance knows the lists of <ledra/lists.h>.
class TOPListRegistry : public TOPBaseComponent, public TOPSingleton<TOPListRegistry, ssRegistries> {
 public:
  using TOPBaseComponent::TOPBaseComponent;

  // Raises ELedraListReg if either is null or the class has a manipulator of its own already.
  const TOPListDef& RegisterListClass(TClass listClass, std::unique_ptr<TOPListManipulator> manipulator);

  template <class TList, class TManipulator>
  const TOPListDef& RegisterListClass() {
    return RegisterListClass(ClassOf<TList>(), std::make_unique<TManipulator>());
  }

  void RegisterDefaultManipulators();

  // That of the class or of its nearest ancestor; null if there is none.
  const TOPListManipulator* FindManipulator(TClass listClass) const;

  // Positions in the order of registration.
  std::optional<size_t> IndexOfExactListClass(TClass listClass) const;
  std::optional<size_t> IndexOfListClass(TClass listClass) const;
  size_t ListCount() const;

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraListReg>; }

 private:
  friend TOPSingleton;
  void InitInstance() { RegisterDefaultManipulators(); }
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrListRegCreated); }

  mutable std::recursive_mutex FLock;
  std::vector<std::unique_ptr<TOPListDef>> FDefs;
  std::unordered_map<TClass, size_t> FIndices;
};

inline TOPListRegistry& OPListRegistry() { return TOPListRegistry::Instance(); }

}  // namespace ledra
