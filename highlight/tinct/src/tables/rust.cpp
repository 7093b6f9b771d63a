/*
 * Builds the description of Rust, with reserved words such as become and yield among the keywords.
 * Attributes start with a number sign, which therefore opens no comment.
 */
#include <tinct/rust.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "as async await break const continue crate dyn else enum extern fn for if impl in let loop match mod "
    "move mut pub ref return self Self static struct super trait type unsafe use where while abstract "
    "become box do final gen macro override priv try typeof unsized virtual yield";

constexpr std::string_view Types =
    "bool char str i8 i16 i32 i64 i128 isize u8 u16 u32 u64 u128 usize f32 f64 true false";

}  // namespace

TLanguageDescription TRustSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("rust rs", Keywords, Types);
  language.Flavor = lfRust;
  language.AttributePrefix = "#";
  // The suffix set holds the letters and digits of type names, so 1u8, 2i64 and 3usize are all
  // spelled from it. It does not check that they form a real type.
  language.Numbers = {.HexPrefix = true,
                      .BinaryPrefix = true,
                      .OctalPrefix = true,
                      .DigitSeparator = true,
                      .SuffixChars = "uifsize0123456789"};
  // Rust block comments nest, so code that has comments can be commented out.
  language.Comments = {{.Open = "//"}, {.Open = "/*", .Close = "*/", .Nested = true}};
  // The prefixes b and c mark byte and C strings, and b also marks a byte character.
  language.Strings = {
      {.Open = "b\"", .Close = "\"", .Escape = '\\'},
      {.Open = "c\"", .Close = "\"", .Escape = '\\'},
      {.Open = "\"", .Close = "\"", .Escape = '\\', .Multiline = true},
      {.Open = "b'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
      {.Open = "'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
  };
  return language;
}

}  // namespace tinct
