// The bases of classes whose objects are reflected on, observed or copied without knowing their type.

#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

namespace kiv {

// The name of a type as the source spells it: "shop::TOrder". UnqualifiedTypeName leaves out what encloses
// it.
std::string TypeName(const std::type_info& type);
std::string UnqualifiedTypeName(const std::type_info& type);

class TClassInfo;

class TObject {
 public:
  virtual ~TObject() = default;

  // The unqualified name of the object's class: "TOrder".
  virtual std::string ClassName() const;

  // The descriptor of the nearest class that has one of its own, or null. TReflect overrides this, and
  // ClassOf asks it; both are in <kiv/reflect/reflect.h>.
  virtual const TClassInfo* DescribedClass() const { return nullptr; }
};

enum TObservedOperation : uint8_t { ooChange, ooFree };

class IKivObserver {
 public:
  // With ooFree the call comes from the destructor of TPersistent: only the sender's address still means
  // something, and the call must not raise.
  virtual void ObservedChanged(TObject* sender, TObservedOperation operation, void* data) = 0;

 protected:
  ~IKivObserver() = default;
};

// An object that can be assigned from another and observed. Observers belong to the object, not to its value:
// a copy starts without any. For one thread at a time.
class TPersistent : public TObject {
 public:
  TPersistent() = default;
  TPersistent(const TPersistent&) noexcept {}
  TPersistent& operator=(const TPersistent&) noexcept { return *this; }
  ~TPersistent() override;

  // Takes over the contents of `source`. A descendant handles the classes that it knows and passes the others
  // on to this one, which raises EConvertError.
  virtual void Assign(const TPersistent& source);

  // The observer is borrowed, and must detach itself if it dies first. Attaching twice counts once.
  void AttachObserver(IKivObserver& observer);
  void DetachObserver(IKivObserver& observer);

  // Tells the observers, oldest first. One that is detached meanwhile is not told.
  void NotifyObservers(TObservedOperation operation, void* data = nullptr);

 private:
  std::vector<IKivObserver*> FObservers;
};

}  // namespace kiv
