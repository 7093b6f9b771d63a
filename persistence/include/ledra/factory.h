// How the objects that are loaded come into being.

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include <kiv/reflect/reflect.h>
#include <ledra/types.h>

namespace ledra {

enum TOPFactoryReason : uint8_t { frListItem, frChild, frAssociation, frProperty };

// Why an object is wanted, and for whom.
struct TOPFactoryContext {
  TOPFactoryReason Reason = frListItem;
  TObject* Parent = nullptr;  // The list or the parent that it is for.
  TObject* Owner = nullptr;   // What will hold it. If both are components, this becomes its owner.
  std::string PropertyName;
};

// Returns a new object of that class. The context may be null.
using TOPFactoryFunc = std::function<std::unique_ptr<TObject>(TClass type, const TOPFactoryContext* context)>;

// Has at most one factory for each class; a later one replaces it. Any thread may use it, and a factory runs
// outside its lock.
class TOPClassFactory : public TOPSingleton<TOPClassFactory, ssFactory> {
 public:
  virtual ~TOPClassFactory() = default;

  // For the class and its descendants, or for exactly that class. `owner` only marks the registration.
  virtual void RegisterFactory(TClass type, TOPFactoryFunc factory, const void* owner = nullptr);
  virtual void RegisterExactFactory(TClass type, TOPFactoryFunc factory, const void* owner = nullptr);

  // Registers, and returns true, only if no factory applies to the class yet.
  virtual bool RegisterDefaultFactory(TClass type, TOPFactoryFunc factory);

  // Removes the registration of exactly that class; given an owner, only if it has that mark.
  virtual void UnregisterFactory(TClass type, const void* owner = nullptr);

  bool HasFactory(TClass type) const { return FindEntry(type) != nullptr; }

  // Through the factory of the class or of its nearest ancestor; without one, by LedraCreateDefault. Never
  // null.
  virtual std::unique_ptr<TObject> CreateInstance(TClass type, const TOPFactoryContext* context = nullptr);

  template <class T>
  void RegisterFactory(TOPFactoryFunc factory, const void* owner = nullptr) {
    RegisterFactory(ClassOf<T>(), std::move(factory), owner);
  }
  template <class T>
  void RegisterExactFactory(TOPFactoryFunc factory, const void* owner = nullptr) {
    RegisterExactFactory(ClassOf<T>(), std::move(factory), owner);
  }
  template <class T>
  void UnregisterFactory(const void* owner = nullptr) {
    UnregisterFactory(ClassOf<T>(), owner);
  }

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { throw EError(MessageText(SErrFactoryCreated)); }

  struct TEntry {
    TOPFactoryFunc Factory;
    const void* Owner;
    bool IsExact;
  };

  void SetEntry(TClass type, TEntry entry);
  std::shared_ptr<const TEntry> FindEntry(TClass type) const;

  mutable std::recursive_mutex FLock;
  std::unordered_map<TClass, std::shared_ptr<const TEntry>> FEntries;
};

inline TOPClassFactory& OPFactory() { return TOPClassFactory::Instance(); }

// From the class's default constructor, or for a component from the one that takes the context's owner.
std::unique_ptr<TObject> LedraCreateDefault(TClass type, const TOPFactoryContext* context);

// Of the constructors that the class itself describes, the one named "Create", or else the first; or null.
const TConstructor* LedraFindDefaultConstructor(TClass type);

// A factory that uses that constructor where there is one.
std::unique_ptr<TObject> ExtRTTIConstructorFactory(TClass type, const TOPFactoryContext* context);

}  // namespace ledra
