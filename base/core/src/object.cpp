#include <kiv/core/object.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include <kiv/core/errors.h>
#include <kiv/core/format.h>
#include <kiv/core/handle.h>

namespace kiv {

std::string TypeName(const std::type_info& type) {
  const THandle<char, std::free> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr));
  return name ? name.get() : type.name();
}

std::string UnqualifiedTypeName(const std::type_info& type) {
  const std::string name = TypeName(type);
  size_t start = 0;
  int depth = 0;  // Within template arguments and parameter lists, qualifiers stay.
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '<' || name[i] == '(') ++depth;
    if (name[i] == '>' || name[i] == ')') --depth;
    if (name[i] == ':' && depth == 0) start = i + 1;
  }
  return name.substr(start);
}

std::string TObject::ClassName() const { return UnqualifiedTypeName(typeid(*this)); }

TPersistent::~TPersistent() {
  while (!FObservers.empty()) {
    IKivObserver* observer = FObservers.front();
    FObservers.erase(FObservers.begin());
    observer->ObservedChanged(this, ooFree, nullptr);
  }
}

void TPersistent::Assign(const TPersistent& source) {
  throw EConvertError(Format("Cannot assign a %s to a %s", source.ClassName(), ClassName()));
}

void TPersistent::AttachObserver(IKivObserver& observer) {
  if (std::ranges::count(FObservers, &observer) == 0) FObservers.push_back(&observer);
}

void TPersistent::DetachObserver(IKivObserver& observer) { std::erase(FObservers, &observer); }

void TPersistent::NotifyObservers(TObservedOperation operation, void* data) {
  const std::vector<IKivObserver*> attached = FObservers;
  for (IKivObserver* observer : attached) {
    if (std::ranges::count(FObservers, observer) != 0) observer->ObservedChanged(this, operation, data);
  }
}

}  // namespace kiv
