/*
 * A recursive-descent parser that turns selector text into compounds of tests and adds up their
 * specificity. All methods consume the same tokenizer and return false at the first error without
 * putting tokens back, so a failure cannot be retried and ends the whole list.
 */
#include "css/selector.h"

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <kivsvg/limits.h>

#include "css/tokenizer.h"

namespace kivsvg::css {
namespace {

// A name that ends in "(" takes an argument. The default of an+b, 0n+1, gives the first and last children.
constexpr std::pair<std::string_view, TTestKind> PseudoClasses[] = {
    {"first-child", tsNthChild},
    {"last-child", tsNthLastChild},
    {"only-child", tsOnlyChild},
    {"first-of-type", tsNthOfType},
    {"last-of-type", tsNthLastOfType},
    {"only-of-type", tsOnlyOfType},
    {"nth-child(", tsNthChild},
    {"nth-last-child(", tsNthLastChild},
    {"nth-of-type(", tsNthOfType},
    {"nth-last-of-type(", tsNthLastOfType},
    {"root", tsRoot},
    {"empty", tsEmpty},
    {"link", tsLink},
    {"visited", tsVisited},
    {"not(", tsNot},
    {"hover", tsNever},
    {"active", tsNever},
    {"focus", tsNever},
    {"target", tsNever},
};

// "odd" gives step 2 and offset 1; "-n+3" gives -1 and 3. A plain "5" has no n and sets only the
// offset, leaving the step at 0, which matches one position.
bool TryParseNth(std::string_view argument, TTest& test) {
  std::string text = kiv::LowerCase(argument);
  std::erase_if(text, kiv::IsAsciiSpace);
  if (text == "odd" || text == "even") text = text == "odd" ? "2n+1" : "2n";
  const size_t n = text.find('n');
  if (n == text.npos) return kiv::TryParseInt(text, test.Offset);

  std::string step = text.substr(0, n);
  const std::string offset = n + 1 < text.size() ? text.substr(n + 1) : "+0";
  if (step.empty() || step == "+" || step == "-") step += '1';
  // What follows the n must not begin with a digit, so "2n1" is refused; a missing offset was
  // replaced by "+0" above.
  return kiv::TryParseInt(step, test.Step) && !kiv::IsAsciiDigit(offset[0]) &&
         kiv::TryParseInt(offset, test.Offset);
}

uint64_t SpecificityOf(const std::vector<TTest>& tests) {
  uint64_t sum = 0;
  for (const TTest& test : tests) {
    // Three counters of 21 bits in one number: types from bit 0, classes and the like from bit 21,
    // ids from bit 42. One id thus outweighs any realistic number of classes. :not adds only what
    // it contains.
    sum += test.Kind == tsNot ? SpecificityOf(test.Negated)
                              : uint64_t{1} << (test.Kind == tsID     ? 42
                                                : test.Kind == tsType ? 0
                                                                      : 21);
  }
  return sum;
}

class TSelectorParser {
 public:
  explicit TSelectorParser(std::string_view text) : FTokens(text) {}

  std::vector<TSelector> ParseList() {
    std::vector<TSelector> list;
    do {
      // One invalid selector discards those already parsed as well. Empty text fails here too, as
      // a compound needs at least one part.
      if (!ParseSelector(list.emplace_back())) return {};
    } while (FTokens.TakeIf(','));
    return list;
  }

 private:
  bool ParseSelector(TSelector& selector) {
    // Reaching the limit without an end makes the selector invalid. This also bounds the matching,
    // which recurses once per compound.
    for (char combinator = ' '; selector.Compounds.size() < MaxSelectorCompounds;) {
      FTokens.SkipSpace();
      TCompound& compound = selector.Compounds.emplace_back(TCompound{combinator});
      if (!ParseCompound(compound.Tests, true)) return false;
      selector.Specificity += SpecificityOf(compound.Tests);

      const bool spaced = FTokens.SkipSpace();
      if (FTokens.Peek().Kind == tkEnd || FTokens.Peek().Is(',')) return true;
      combinator = TakeOneOf(">+~", ' ');
      // White space is a combinator only when no other follows it, as in "a b" but not "a > b".
      // With neither, the text after the compound is malformed.
      if (combinator == ' ' && !spaced) return false;
    }
    return false;
  }

  char TakeOneOf(std::string_view delimiters, char otherwise) {
    for (const char delimiter : delimiters) {
      if (FTokens.TakeIf(delimiter)) return delimiter;
    }
    return otherwise;
  }

  bool TakeValue(TTokenKind kind, std::string& value) {
    if (FTokens.Peek().Kind != kind) return false;
    value = FTokens.Take().Value();
    return true;
  }

  bool ParseCompound(std::vector<TTest>& tests, bool allowsNot) {
    const bool universal = FTokens.TakeIf('*');
    // "*" adds no test, since an empty list passes every node; the flag merely records that the
    // compound is not missing.
    if (TTest type{tsType}; !universal && TakeValue(tkIdent, type.Name)) tests.push_back(std::move(type));
    while (true) {
      TTest test{tsID};
      if (!TakeValue(tkHash, test.Name)) {
        const char opener = TakeOneOf(".[:", '\0');
        // The next token starts no further test, so the compound ends here, unread tokens being
        // left to the caller.
        if (opener == '\0') return universal || !tests.empty();
        if (!(opener == '.'   ? ParseClass(test)
              : opener == '[' ? ParseAttribute(test)
                              : ParsePseudoClass(test, allowsNot))) {
          return false;
        }
      }
      tests.push_back(std::move(test));
    }
  }

  bool ParseClass(TTest& test) {
    test.Kind = tsClass;
    return TakeValue(tkIdent, test.Name);
  }

  bool ParseAttribute(TTest& test) {
    test.Kind = tsAttribute;
    FTokens.SkipSpace();
    if (!TakeValue(tkIdent, test.Name)) return false;
    FTokens.SkipSpace();
    if (FTokens.TakeIf(']')) return true;

    // For "~=" this takes the "~"; for a plain "=" it takes nothing and records '='. Either way
    // the "=" itself is still to be read.
    test.Operator = TakeOneOf("~|^$*", '=');
    if (!FTokens.TakeIf('=')) return false;
    FTokens.SkipSpace();
    if (!TakeValue(tkIdent, test.Value) && !TakeValue(tkString, test.Value)) return false;
    FTokens.SkipSpace();
    return FTokens.TakeIf(']');
  }

  bool ParsePseudoClass(TTest& test, bool allowsNot) {
    const TToken name = FTokens.Take();
    for (const auto& [keyword, kind] : PseudoClasses) {
      // Text includes the "(" of a function, so "nth-child" without an argument and "first-child("
      // with one both find no entry and fail.
      if (!kiv::SameText(name.Text, keyword)) continue;
      test.Kind = kind;
      if (name.Kind != tkFunction) return true;
      FTokens.SkipSpace();
      // Passing false forbids :not inside :not, which limits the recursion to one level.
      const bool valid = kind == tsNot ? allowsNot && ParseCompound(test.Negated, false)
                                       : TryParseNth(FTokens.TakeUntil(")"), test);
      FTokens.SkipSpace();
      return valid && FTokens.TakeIf(')');
    }
    return false;
  }

  TTokenizer FTokens;
};

}  // namespace

std::vector<TSelector> ParseSelectors(std::string_view text) { return TSelectorParser(text).ParseList(); }

}  // namespace kivsvg::css
