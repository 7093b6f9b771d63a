#pragma once

#include <cstddef>
#include <new>
#include <typeinfo>

#include <ledra/proxy.h>
#include <ledra/state.h>

namespace ledra {

// `dynamic_cast<TInterface*>` for objects that mostly share one dynamic type, as the objects of a load or a
// list save do. The answer depends only on that type and on where the given TObject part lies in the whole
// object, so it is kept as an offset into the whole object. The cast itself, which walks the class hierarchy,
// runs again only when the type or the part changes. Each manager keeps its own, as it is used by one thread
// at a time.
template <class TInterface>
class TOPInterfaceProbe {
 public:
  TInterface* operator()(TObject& object) {
    char* const whole = static_cast<char*>(dynamic_cast<void*>(&object));
    const std::type_info* const type = &typeid(object);
    const std::ptrdiff_t part = reinterpret_cast<char*>(&object) - whole;
    if (type != FType || part != FPart) {
      TInterface* const found = dynamic_cast<TInterface*>(&object);
      FType = type;
      FPart = part;
      FFound = found != nullptr;
      FOffset = FFound ? reinterpret_cast<char*>(found) - whole : 0;
      return found;
    }
    return FFound ? std::launder(reinterpret_cast<TInterface*>(whole + FOffset)) : nullptr;
  }

 private:
  const std::type_info* FType = nullptr;
  std::ptrdiff_t FPart = 0;
  bool FFound = false;
  std::ptrdiff_t FOffset = 0;
};

// The interfaces that each loaded or saved object is asked for.
struct TOPLoadProbes {
  TOPInterfaceProbe<IOPPersistenceState> State;
  TOPInterfaceProbe<IOPLazyInit> LazyInit;
};

}  // namespace ledra
