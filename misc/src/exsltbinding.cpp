/*
 * Loads the EXSLT library at run time and points a set of function pointers at its entry points.
 * LoadExsltLib replaces the shared handle and then binds the pointers through it. FreeLibExslt
 * empties the handle and binds once more, so the pointers can be called only between the two.
 */
#include <kiv/misc/exsltbinding.h>

namespace kiv {
namespace {

// With no library loaded, this clears the pointers.
void BindAll() {
  LibExsltHandle.Bind("exsltCommonRegister", exsltCommonRegister);
  LibExsltHandle.Bind("exsltMathRegister", exsltMathRegister);
  LibExsltHandle.Bind("exsltSetsRegister", exsltSetsRegister);
  LibExsltHandle.Bind("exsltFuncRegister", exsltFuncRegister);
  LibExsltHandle.Bind("exsltStrRegister", exsltStrRegister);
  LibExsltHandle.Bind("exsltDateRegister", exsltDateRegister);
  LibExsltHandle.Bind("exsltSaxonRegister", exsltSaxonRegister);
  LibExsltHandle.Bind("exsltDynRegister", exsltDynRegister);
  LibExsltHandle.Bind("exsltRegisterAll", exsltRegisterAll);
  LibExsltHandle.Bind("exsltDateXpathCtxtRegister", exsltDateXpathCtxtRegister);
  LibExsltHandle.Bind("exsltMathXpathCtxtRegister", exsltMathXpathCtxtRegister);
  LibExsltHandle.Bind("exsltSetsXpathCtxtRegister", exsltSetsXpathCtxtRegister);
  LibExsltHandle.Bind("exsltStrXpathCtxtRegister", exsltStrXpathCtxtRegister);
}

}  // namespace

bool LoadExsltLib(std::string_view libraryName) {
  LibExsltHandle = TSharedLibrary(libraryName.empty() ? "libexslt.so" : libraryName);
  if (LibExsltHandle.IsLoaded()) BindAll();
  return LibExsltHandle.IsLoaded();
}

void FreeLibExslt() {
  // A call with nothing loaded does nothing, so it may be repeated.
  if (!LibExsltHandle.IsLoaded()) return;
  LibExsltHandle = {};
  // This must follow the emptying of the handle, or the pointers would be bound to the old library
  // again.
  BindAll();
}

}  // namespace kiv
