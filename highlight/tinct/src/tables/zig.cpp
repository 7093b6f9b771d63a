/*
 * Builds the description of Zig, which has no block comment: a comment ends with its line. Sized
 * integers such as u8 and i64 are listed one by one among the types.
 */
#include <tinct/zig.h>

namespace tinct {
namespace {

constexpr std::string_view Keywords =
    "addrspace align allowzero and anyframe anytype asm async await break callconv catch comptime const "
    "continue defer else enum errdefer error export extern fn for if inline linksection noalias noinline "
    "nosuspend opaque or orelse packed pub resume return section struct suspend switch test threadlocal "
    "try union unreachable usingnamespace var volatile while";

constexpr std::string_view Types =
    "anyerror bool c_char c_int c_long c_longdouble c_longlong c_short c_uint c_ulong c_ulonglong "
    "c_ushort comptime_float comptime_int f16 f32 f64 f80 f128 i8 i16 i32 i64 i128 isize noreturn type u8 "
    "u16 u32 u64 u128 usize void true false null undefined";

}  // namespace

TLanguageDescription TZigSyntaxHighlighter::Describe() {
  TLanguageDescription language = Language("zig", Keywords, Types);
  language.Flavor = lfZig;
  // The same character opens built-in functions, as in @import, and quoted names, as in @"while".
  // The character after it tells them apart.
  language.AttributePrefix = "@";
  // Floats may be hexadecimal, as in 0x1.8p3, and digits may be grouped, as in 1_000.
  language.Numbers = {
      .HexPrefix = true, .BinaryPrefix = true, .OctalPrefix = true, .DigitSeparator = true, .HexFloat = true};
  language.Comments = {{.Open = "//"}};
  language.Strings = {
      {.Open = "\"", .Close = "\"", .Escape = '\\'},
      {.Open = "'", .Close = "'", .Escape = '\\', .Kind = shkCharacter},
      {.Open = "@\"", .Close = "\"", .Escape = '\\'},
  };
  return language;
}

}  // namespace tinct
