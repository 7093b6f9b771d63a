/*
 * Turns free text into Pascal identifiers and keeps them unique. PascalCase and Sanitized reduce
 * text to the bytes an identifier may have, and a TNameScope remembers which names are gone,
 * asking its outer scopes and finally the list of keywords. Claim joins both: it cleans a wish,
 * shortens and numbers it as needed, and reserves the outcome. The order of claims therefore
 * matters, as the first one gets the plain name.
 */
#include <kivcodegen/names.h>

#include <algorithm>

namespace kivcodegen {
namespace {

// The reserved words of both dialects.
constexpr std::string_view Keywords =
    "and array as asm begin bitpacked case class const constref constructor destructor dispinterface div do "
    "downto else end except exports file finalization finally for function generic goto if implementation "
    "in inherited initialization inline interface is label library mod nil not object of on operator or out "
    "packed procedure program property raise record repeat resourcestring set shl shr specialize string "
    "then threadvar to try type unit until uses var while with xor";

// What is left of a long wish, so that a number still fits behind it.
constexpr size_t CutLength = MaxIdentifierLength - 7;

bool IsIdentifierByte(char c) { return kiv::IsAsciiAlnum(c) || c == '_'; }

}  // namespace

bool IsIdentifier(std::string_view text) {
  return !text.empty() && !kiv::IsAsciiDigit(text[0]) && std::ranges::all_of(text, IsIdentifierByte);
}

bool IsKeyword(std::string_view text) {
  static const kiv::TTextSet Set = [] {
    kiv::TTextSet words;
    for (const std::string_view word : kiv::Split(Keywords, ' ')) words.emplace(word);
    return words;
  }();
  return Set.contains(text);
}

// "first-name" gives FirstName, but "first_name" gives First_name, since an underscore does not
// end a word. The result may be empty or start with a digit, so it is not yet an identifier by
// itself.
std::string PascalCase(std::string_view text) {
  std::string result;
  bool startsWord = true;
  for (const char c : text) {
    if (IsIdentifierByte(c)) result += startsWord ? kiv::UpperCase(c) : c;
    startsWord = !IsIdentifierByte(c);
  }
  return result;
}

// "3d-model" gives _3d_model, and an empty text gives a single underscore.
std::string Sanitized(std::string_view text) {
  std::string result = text.empty() || kiv::IsAsciiDigit(text[0]) ? "_" : "";
  for (const char c : text) result += IsIdentifierByte(c) ? c : '_';
  return result;
}

bool TNameScope::IsTaken(std::string_view name) const {
  // Only the outermost scope looks at the keywords; inner scopes reach them through the chain.
  return FNames.contains(name) || (FOuter != nullptr ? FOuter->IsTaken(name) : IsKeyword(name));
}

void TNameScope::ReserveAll(std::string_view names) {
  for (const std::string_view name : kiv::Split(names, ' ')) Reserve(name);
}

// Returns a stem that is free in every form asked for, and reserves those forms in this scope.
// Three claims of Name give Name, Name_ and Name_2.
std::string TNameScope::Claim(std::string_view wish, std::initializer_list<TAffixes> forms) {
  const auto isFree = [&](const std::string& stem) {
    return std::ranges::none_of(
        forms, [&](TAffixes form) { return IsTaken(kiv::Concat(form.Prefix, stem, form.Suffix)); });
  };

  // Each form, affixes and all, stays within the limit.
  size_t affixes = 0;
  for (const TAffixes form : forms) affixes = std::max(affixes, form.Prefix.size() + form.Suffix.size());
  // The cut leaves seven characters beyond the longest affixes, for the underscore and up to six
  // digits. The inner minimum keeps at least one character of the wish.
  const size_t cut = CutLength - std::min(affixes, CutLength - 1);
  std::string name = Sanitized(wish);
  if (name.size() + affixes > MaxIdentifierLength) name.resize(cut);
  if (!isFree(name)) {
    const std::string stem = name.substr(0, cut) + '_';
    // The count is kept per stem, so a later claim goes on from the last number instead of trying
    // all of them again.
    int& number = FLastNumbers[stem];
    do {
      name = ++number == 1 ? stem : stem + std::to_string(number);
    } while (!isFree(name));
  }
  for (const TAffixes form : forms) Reserve(kiv::Concat(form.Prefix, name, form.Suffix));
  return name;
}

}  // namespace kivcodegen
