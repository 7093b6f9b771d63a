/*
 * Builds the description of Fortran in its free form, where an exclamation mark starts a comment.
 * Letter case is ignored, so END DO and end do give the same keywords.
 */
#include <tinct/fortran.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "abstract allocatable allocate assignment associate asynchronous backspace bind block call case class "
    "close codimension common contains contiguous continue critical cycle data deallocate deferred "
    "dimension do elemental else elseif elsewhere end enddo endif entry enum enumerator equivalence error "
    "exit extends external final flush forall format function generic goto if implicit import in include "
    "inout intent interface intrinsic module namelist non_overridable nopass nullify only open operator "
    "optional out parameter pass pause pointer print private procedure program protected public pure read "
    "recursive result return rewind save select sequence stop submodule subroutine sync target then type "
    "use value volatile wait where while write";

constexpr std::string_view Types = "character complex double integer logical precision real true false";

}  // namespace

TLanguageDescription TFortranSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("fortran", Keywords, Types);
  language.CaseSensitive = false;
  language.Flavor = lfFortran;
  // Double precision is written with d in place of e, as in 1.0d0, and some compilers take q for
  // still more. The suffix characters admit a kind after an underscore: 1.0_8 ends with two of
  // them.
  language.Numbers = {.ExponentChars = "eEdDqQ", .SuffixChars = "_0123456789"};
  language.Comments = {{.Open = "!"}};
  // Either quote may enclose a string and is doubled inside it: 'it''s' is one string.
  language.Strings = {
      {.Open = "\"", .Close = "\"", .DoubledQuote = true},
      {.Open = "'", .Close = "'", .DoubledQuote = true},
  };
  return language;
}

}  // namespace tinct
