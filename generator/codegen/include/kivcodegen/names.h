// Pascal identifiers from outside text. Pascal ignores case, and so does everything here.

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <kiv/core/stringmap.h>

namespace kivcodegen {

// Compilers look at no more of a name than this.
inline constexpr size_t MaxIdentifierLength = 127;

// Letters, digits and "_", not starting with a digit. A keyword passes too.
bool IsIdentifier(std::string_view text);

bool IsKeyword(std::string_view text);

// "page.max-size" becomes "PageMaxSize". It may be empty or start with a digit.
std::string PascalCase(std::string_view text);

// The text with "_" for each byte that an identifier cannot hold, and before a leading digit. It is never
// empty.
std::string Sanitized(std::string_view text);

// The names that are in use in one scope and those around it.
class TNameScope {
 public:
  // A name that comes with another: {"I", "Service"} derives IFilesService from Files.
  struct TAffixes {
    std::string_view Prefix;
    std::string_view Suffix;
  };

  // The outer scope is borrowed.
  explicit TNameScope(const TNameScope* outer = nullptr) : FOuter(outer) {}

  // Keywords are taken in every scope.
  bool IsTaken(std::string_view name) const;

  void Reserve(std::string_view name) { FNames.emplace(name); }

  // Reserves the names in a text that has blanks between them.
  void ReserveAll(std::string_view names);

  // Returns the first of wish, wish_, wish_2, wish_3 ... for which every one of `forms` is free, and reserves
  // those. The wish is first sanitized, and cut if it is too long.
  std::string Claim(std::string_view wish, std::initializer_list<TAffixes> forms = {TAffixes()});

 private:
  const TNameScope* FOuter;
  kiv::TTextSet FNames;
  kiv::TTextMap<int> FLastNumbers;  // By wish, so that many equal wishes do not each start over.
};

}  // namespace kivcodegen
