// Loads libexslt at run time, so that a program on libxslt can offer the EXSLT functions without linking to
// it. Load and free it while no other thread uses it.

#pragma once

#include <string_view>

#include <kiv/core/sharedlibrary.h>

struct _xmlXPathContext;

namespace kiv {

// An empty name means "libexslt.so". False if the library cannot be loaded; the pointers below then stay as
// they are.
bool LoadExsltLib(std::string_view libraryName = {});

// Clears the handle and the pointers, if the library is loaded. Its code stays in memory, since libxslt
// points into it.
void FreeLibExslt();

inline TSharedLibrary LibExsltHandle;

// The library's functions of the same names; null where it lacks one.
inline void (*exsltCommonRegister)() = nullptr;
inline void (*exsltMathRegister)() = nullptr;
inline void (*exsltSetsRegister)() = nullptr;
inline void (*exsltFuncRegister)() = nullptr;
inline void (*exsltStrRegister)() = nullptr;
inline void (*exsltDateRegister)() = nullptr;
inline void (*exsltSaxonRegister)() = nullptr;
inline void (*exsltDynRegister)() = nullptr;
inline void (*exsltRegisterAll)() = nullptr;

using TExsltContextRegister = int(_xmlXPathContext* context, const unsigned char* prefix);
inline TExsltContextRegister* exsltDateXpathCtxtRegister = nullptr;
inline TExsltContextRegister* exsltMathXpathCtxtRegister = nullptr;
inline TExsltContextRegister* exsltSetsXpathCtxtRegister = nullptr;
inline TExsltContextRegister* exsltStrXpathCtxtRegister = nullptr;

}  // namespace kiv
