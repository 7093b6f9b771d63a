#include <kiv/core/sharedlibrary.h>

#include <dlfcn.h>

#include <kiv/core/text.h>

namespace kiv {

TSharedLibrary::TSharedLibrary(std::initializer_list<std::string_view> names) {
  std::vector<std::string> errors;
  for (const std::string_view name : names) {
    // For an empty name, dlopen would hand out the program itself.
    if (name.empty() || Contains(name, '\0')) {
      errors.emplace_back("not the name of a library");
      continue;
    }
    FHandle.reset(dlopen(std::string(name).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (FHandle) return;
    errors.emplace_back(dlerror());
  }
  FError = Join(errors, "; ");
}

void* TSharedLibrary::Find(const char* symbol) const {
  return FHandle ? dlsym(FHandle.get(), symbol) : nullptr;
}

void TSharedLibrary::TUnloader::operator()(void* handle) const { dlclose(handle); }

}  // namespace kiv
