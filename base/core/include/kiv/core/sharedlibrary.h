#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace kiv {

// A shared library loaded by name at run time. Its code stays in the process even after this object is gone,
// since libraries leave pointers to themselves in others. Threads may share a loaded one.
//
//   TSharedLibrary library({"libz.so.1", "libz.so"});
//   decltype(&zlibVersion) version = nullptr;
//   if (library.Bind("zlibVersion", version)) ...
class TSharedLibrary {
 public:
  TSharedLibrary() = default;

  // Loads the first of the names that can be loaded. If none can, the object is not loaded and Error says
  // why.
  explicit TSharedLibrary(std::initializer_list<std::string_view> names);
  explicit TSharedLibrary(std::string_view name) : TSharedLibrary({name}) {}

  bool IsLoaded() const { return FHandle != nullptr; }
  const std::string& Error() const { return FError; }

  // The address of a symbol; null if it is absent or the library is not loaded.
  void* Find(const char* symbol) const;

  // Points `function` at a symbol, or at null. Returns whether it was there.
  template <class TFunction>
  bool Bind(const char* symbol, TFunction*& function) const {
    function = reinterpret_cast<TFunction*>(Find(symbol));
    return function != nullptr;
  }

 private:
  struct TUnloader {
    void operator()(void* handle) const;
  };

  std::unique_ptr<void, TUnloader> FHandle;
  std::string FError;
};

// The base of a table of a library's entry points, each declared with KIV_LIBRARY_FUNCTION under the
// library's own name and bound on construction. The library must outlive the table.
//
//   struct TZlib : TSharedLibraryTable {
//     using TSharedLibraryTable::TSharedLibraryTable;
//     KIV_LIBRARY_FUNCTION(zlibVersion);
//   };
class TSharedLibraryTable {
 public:
  explicit TSharedLibraryTable(const TSharedLibrary& library) : FLibrary(library) {}

  const TSharedLibrary& Library() const { return FLibrary; }

  // Whether every entry point was found. Those that were not are null.
  bool IsComplete() const { return FComplete; }

 protected:
  template <class TFunction>
  TFunction* Bind(const char* name) {
    TFunction* function = nullptr;
    FComplete &= FLibrary.Bind(name, function);
    return function;
  }

 private:
  const TSharedLibrary& FLibrary;
  bool FComplete = true;
};

#define KIV_LIBRARY_FUNCTION(name) decltype(::name)* const name = Bind<decltype(::name)>(#name)

}  // namespace kiv
