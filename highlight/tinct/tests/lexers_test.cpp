/*
 * Runs highlighters on source text and compares the result in a readable notation, where a token
 * of any kind but the default is written as «Kind text». One parameterised suite takes its input
 * from the samples and also damages it, to show that no byte gets lost. The tests after it pin
 * down edge cases of single languages, the cost of long input, the registration of categories and
 * the HTML output.
 */
#include <gmock/gmock.h>

#include <ctime>
#include <random>

#include <tinct/all.h>
#include <tinct/htmlrender.h>

#include "samples.h"

namespace tinct {
namespace {

using testing::ElementsAre;

// The class is not checked for null, so the language must be a registered name. Nothing lowers its
// case here, unlike in the Markdown highlighter.
std::unique_ptr<TSyntaxHighlighter> HighlighterOf(std::string_view language) {
  return TSyntaxHighlighterRegistry::Instance().FindSyntaxHighlighterClass(language)->Create();
}

// The tokens in the notation of the samples.
std::string Marked(const TSyntaxTokenArray& tokens) {
  std::string text;
  for (const TSyntaxToken& token : tokens) {
    // Default text stays bare: a keyword if followed by x gives «Keyword if» x.
    text += token.Kind == shkDefault
                ? token.Text
                : kiv::Concat("«", TSyntaxHighlightKindHelper::ToString(token.Kind), " ", token.Text, "»");
  }
  return text;
}

std::string Repeated(std::string_view text, size_t count) { return kiv::Join(std::vector(count, text), ""); }

std::string Joined(const TSyntaxTokenArray& tokens) {
  std::string text;
  for (const TSyntaxToken& token : tokens) text += token.Text;
  return text;
}

class Lexer : public testing::TestWithParam<TSample> {};

TEST_P(Lexer, MarksItsSample) {
  EXPECT_EQ(Marked(HighlighterOf(GetParam().Language)->Execute(GetParam().Source())), GetParam().Marked);
}

// Takes every prefix of the sample, to end the input inside each construct, and a damaged copy of
// every suffix, to start inside one. The same highlighter serves all runs, so state left by one of
// them would show in the next.
TEST_P(Lexer, TokensRejoinToAnyInput) {
  const std::string_view language = GetParam().Language;
  // These languages may mark text as invalid. For the others a single such token fails the test,
  // even on damaged input.
  const bool marksInvalid = WordsContain("pascal css js html go json sql bash", language);
  const auto highlighter = HighlighterOf(language);
  const auto check = [&](std::string_view source) {
    const TSyntaxTokenArray tokens = highlighter->Execute(source);
    // A failed assertion leaves the lambda, not the test, so the remaining inputs are still tried.
    ASSERT_EQ(Joined(tokens), source);
    ASSERT_TRUE(marksInvalid || std::ranges::count(tokens, shkInvalid, &TSyntaxToken::Kind) == 0) << source;
  };

  const std::string sample = GetParam().Source();
  // The fixed seed gives the same mutants on each run, so a failure can be repeated.
  std::mt19937 random(1);
  for (size_t size = 0; size <= sample.size(); ++size) {
    std::string mutant = sample.substr(size);
    for (char& byte : mutant) {
      // About one byte in four is replaced, half of them by a random byte and half by one from the
      // sample, which keeps quotes and brackets frequent. An empty sample has no bytes to visit,
      // so the modulo by its size is not reached.
      if (random() % 4 == 0)
        byte = random() % 2 == 0 ? static_cast<char>(random()) : sample[random() % sample.size()];
    }
    check(std::string_view(sample).substr(0, size));
    check(mutant);
  }
}

// The language becomes the name of the test. GoogleTest wants these names unique and made of
// letters and digits, so a language can have one sample here.
INSTANTIATE_TEST_SUITE_P(, Lexer, testing::ValuesIn(Samples),
                         [](const auto& info) { return std::string(info.param.Language); });

// Tolve's tokens wait for those after them before they get their kinds, in pieces of some thousand tokens.
// Wherever a piece ends, each copy of a declaration gets the same kinds. The copy has an odd number of
// tokens, so that the pieces end at each of its places.
TEST(Lexers, TolveDecidesAKindWhereverItsTokensArePartedAndStopsAtTheEnd) {
  constexpr std::string_view Unit = R"(pub fn (s: T) m(a: I): Result<A, B> {
  let mut x: Result<A, B> = a;; // note
  if x { return s.y; }
}
codefn c() { mov rax, 1; jmp done; }
)";
  constexpr size_t Count = 6000;
  const auto highlighter = HighlighterOf("tolve");
  const TSyntaxTokenArray unit = highlighter->Execute(Unit);
  const TSyntaxTokenArray tokens = highlighter->Execute(Repeated(Unit, Count));
  // An equal count shows that no token was split or joined where two copies meet.
  ASSERT_EQ(tokens.size(), Count * unit.size());
  for (size_t index = 0; index < tokens.size(); ++index)
    ASSERT_EQ(tokens[index], unit[index % unit.size()]) << index;

  // The program's end stands between two halves of 3000 copies, so the same declarations occur
  // before and after it.
  const TSyntaxTokenArray ended = highlighter->Execute(
      kiv::Concat("program p;\n", Repeated(Unit, Count / 2), "{\n}.\n", Repeated(Unit, Count / 2)));
  // The search yields the brace, and adding one moves to the dot after it.
  const auto end = std::ranges::adjacent_find(
                       ended, [](const auto& a, const auto& b) { return a.Text == "}" && b.Text == "."; }) +
                   1;
  ASSERT_LT(end, ended.end());
  // With this many tokens before it, the end lies well beyond the first piece.
  EXPECT_GT(end - ended.begin(), 10'000);
  EXPECT_EQ(end->Kind, shkSymbol);
  // After the dot even keywords and numbers have to come out as default text.
  EXPECT_TRUE(
      std::all_of(end + 1, ended.end(), [](const TSyntaxToken& token) { return token.Kind == shkDefault; }));
}

// Checks that the cost does not grow with the square of the length. The piece <<a with its line
// break has four bytes, so the source has 400,000. A search to the end from each opener would pass
// 200,000 bytes on average, or 20 billion in all. There is no time limit: such a fault shows as a
// run that hardly ends.
TEST(Lexers, SearchesThatFailAreNotRepeated) {
  const std::pair<const char*, std::string_view> cases[] = {
      {"ruby", "<<a\n"}, {"ruby", "=/#{\n"}, {"markdown", "[<a "}, {"rst", " *a `b"}, {"tolve", "/**/"}};
  for (const auto& [language, piece] : cases) {
    const std::string source = kiv::Join(std::vector(100'000, piece), "");
    EXPECT_EQ(Joined(HighlighterOf(language)->Execute(source)).size(), source.size());
  }
}

TEST(Lexers, EverShorterBackquotesDoNotEachSearchTheirLine) {
  std::string open;
  // Gives 1998 runs of 2000 down to 3 backquotes, about two million bytes in one line. No two have
  // the same length, so none of them finds its close.
  for (size_t length = 2000; length > 2; --length) open += 'a' + std::string(length, '`');
  // This clock counts processor time, so waiting on a busy machine does not use up the five
  // seconds.
  const std::clock_t start = std::clock();
  const std::string marked = Marked(HighlighterOf("markdown")->Execute(open + "a``b`c``"));
  EXPECT_LT(std::clock() - start, 5 * CLOCKS_PER_SEC);
  // The last run, of two, does find its partner; the single backquote between them is too short to
  // close it. Comparing inside EXPECT_TRUE keeps a failure from printing both long texts.
  EXPECT_TRUE(marked == open + "a«String ``b`c``»");
}

TEST(Lexers, FlavoursWithoutALanguageWorkFromADescription) {
  // In C++ the delimiter x makes the first parenthesis and quote part of the text, which ends at
  // )x". The second literal is not raw: its delimiter would have 17 characters, and 16 is the
  // limit. In Swift two number signs must follow the closing quote, so the quote with one sign
  // does not close.
  const std::pair<TLanguageFlavor, TSample> cases[] = {
      {lfCpp, {"", R"-(«RawString u8R"x(a)")x"» R"«Number 12345678901234567»«Symbol (»)-"}},
      {lfSwift, {"", R"(«RawString ##"a"#"##» «Symbol ##»b)"}}};
  for (const auto& [flavor, sample] : cases) {
    // Just the flavour is set, with no words, comments or strings, so the raw strings must be
    // found through the flavour.
    const TCompiledLanguage language({.Flavor = flavor});
    EXPECT_EQ(Marked(TTableSyntaxHighlighter(language).Execute(sample.Source())), sample.Marked);
  }
}

TEST(Lexers, AnOpenPascalStringIsInvalidUnlessItHoldsOneCharacter) {
  EXPECT_EQ(Marked(DoPascalHighlighting("'ab")), "«Invalid 'ab»");
  EXPECT_EQ(Marked(DoPascalHighlighting("'a")), "«Character 'a»");
}

// In a process of its own, since a run of any highlighter may have registered them already.
TEST(Lexers, CategoriesHaveIdsOnceAHighlighterIsBuilt) {
  // This style starts the test program anew for the child, where a fork would inherit the
  // categories registered so far.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto buildAndCheck = [](std::string_view language, std::vector<std::string_view> categories) {
    // The child builds the highlighter and drops it without running it, so the constructor alone
    // has to register the categories. Its exit code is the one result that reaches the parent,
    // which adds the language to the message.
    EXPECT_EXIT(
        {
          HighlighterOf(language);
          for (const std::string_view name : categories) {
            // An ID of 0 stands for an unknown name.
            if (TSyntaxHighlighter::GetRegisteredCategoryID(name) == 0) std::exit(1);
          }
          std::exit(0);
        },
        testing::ExitedWithCode(0), "")
        << language;
  };
  buildAndCheck("go", {"go", "builtin"});
  // HTML must bring the categories of its embedded languages along, before any style or script has
  // been seen.
  buildAndCheck("html", {"HTML", "HTMLStyleAttr", "HTMLAttribute", "EmbeddedCSS", "EmbeddedJS"});
  buildAndCheck("pascal", {"pascal", "identifier"});
}

TEST(Lexers, SqlStringsCanUseBackslashes) {
  // The escaped apostrophe stays in the string. Of the three quotes after the s, the first closes
  // it and the other two make an empty string of their own.
  EXPECT_EQ(Marked(DoSQLHighlighting(R"('it\'s''')", semBackslash)), R"(«String 'it\'s'»«String ''»)");
}

// Quotes inside a command substitution, a parameter expansion or backquotes close nothing outside them; what
// follows the string is still highlighted.
TEST(Lexers, ShellQuotesNestAsTheShellReadsThem) {
  // In the first case the inner quotes belong to the substitution and the apostrophe is text
  // within them, so the string ends at the last quote and the comment is found. Inside double
  // quotes the apostrophe of ${y#'} is plain text too, but in the unquoted ${c:-'}'} it quotes the
  // brace, and the expansion goes on to the next one. An open substitution takes the rest of the
  // input.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"-(msg="$(echo "it's here")" # c)-",
       R"-(msg«Operator =»«String "$(echo "it's here")"» «Comment # c»)-"},
      {R"-("$(printf "\n")" x)-", R"-(«String "$(printf "\n")"» x)-"},
      {R"-("${x:-"a b"}" "${y#'}" z)-", R"-(«String "${x:-"a b"}"» «String "${y#'}"» z)-"},
      {R"-("`echo "a"`" `b \` c`)-", R"-(«String "`echo "a"`"» «Command `b \` c`»)-"},
      {"\"$(a $(b ')') (c) # )\n)\" x", "«String \"$(a $(b ')') (c) # )\n)\"» x"},
      {"${a:-${b}} ${c:-'}'}", "${a:-${b}} ${c:-'}'}"},
      {"echo \\\"a 'b'\\\n$'it\\'s'", "echo «Invalid \\\"»a «String 'b'»«Invalid \\\n»«String $'it\\'s'»"},
      {R"-(echo $"hi $x")-", R"-(echo «String $"hi $x"»)-"},
      {R"-("open $()-", R"-(«String "open $(»)-"},
  };
  for (const auto& [source, marked] : cases) EXPECT_EQ(Marked(DoBashHighlighting(source)), marked) << source;
}

// The lines of a here-document, through the one that ends it, are a string; the rest of the line that begins
// it is code.
TEST(Lexers, ShellHereDocumentsAreStrings) {
  // After <<- the end word may be indented with tabs, so a tab and E end the first document and
  // the lines of F follow as a second string. A quoted or escaped word ends its document by its
  // bare form. A document without an end runs to the end of the input. The shift in $((1<<2)) and
  // the here-string <<< open no document, or the lines below them would turn into a string.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"cat <<EOF >&2\nDon't $x\nEOF\nif",
       "cat «Operator <<»EOF «Operator >»«Operator &»«Number 2»\n«String Don't $x\nEOF»\n«Keyword if»"},
      {"cat <<-'E' <<\"F\"\n\ta\n\tE\nb\nF\n#",
       "cat «Operator <<»«Operator -»«String 'E'» «Operator <<»«String \"F\"»\n«String \ta\n\tE»\n«String "
       "b\nF»\n«Comment #»"},
      {"a <<\\E\r\nx\r\nE", "a «Operator <<»«Invalid \\E»\r\n«String x\r\nE»"},
      {"a <<E\nx", "a «Operator <<»E\n«String x»"},
      {"echo $((1<<2))\n'",
       "echo $«Symbol (»«Symbol (»«Number 1»«Operator <<»«Number 2»«Symbol )»«Symbol )»\n«String '»"},
      {"a <<<'w'\nb", "a «Operator <<»«Operator <»«String 'w'»\nb"},
      {"x=\"$(cat <<E\nit's\nE\n)\" # c", "x«Operator =»«String \"$(cat <<E\nit's\nE\n)\"» «Comment # c»"},
      {"\"$((1<<2))\" 'a'\n#", "«String \"$((1<<2))\"» «String 'a'»\n«Comment #»"},
  };
  for (const auto& [source, marked] : cases) EXPECT_EQ(Marked(DoBashHighlighting(source)), marked) << source;
}

// POD, the end of the program, patterns and quote-like operators are read as Perl reads them, so that no
// apostrophe in text and no quote in a pattern opens a string that runs over code.
TEST(Lexers, PerlStringsStopWherePerlStopsThem) {
  // A slash opens a pattern where an operand is due, as after split, and divides after a value, as
  // in $a / 2 / 3. The word y is an operator in y/a/b/ but a plain name after an arrow or before
  // =>. In the variable $" the quote opens nothing. A slash whose partner is not on its line stays
  // an operator, so the comment in the /x pattern is found.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"=head1 NAME\n\nIt's here\n\n=cut\nmy $x;",
       "«Comment =head1 NAME\n\nIt's here\n\n=cut»\n«Keyword my» $x«Symbol ;»"},
      {"1;\n__END__\nIt's text", "«Number 1»«Symbol ;»\n«Comment __END__\nIt's text»"},
      {"$s =~ s/\"//g;\n# c", "$s «Operator =»«Operator ~» «Regex s/\"//g»«Symbol ;»\n«Comment # c»"},
      {"split /,/, $x; $a / 2 / 3",
       "split «Regex /,/»«Symbol ,» $x«Symbol ;» $a «Operator /» «Number 2» «Operator /» «Number 3»"},
      {"if ($x =~ m#^a#i) { qr'b'x }",
       "«Keyword if» «Symbol (»$x «Operator =»«Operator ~» «Regex m#^a#i»«Symbol )» «Symbol {» «String "
       "qr'b'x» «Symbol }»"},
      {"tr{a-z} {A-Z}; y/a/b/; $p->y(1); (y => 1); -s $f",
       "«String tr{a-z} {A-Z}»«Symbol ;» «String y/a/b/»«Symbol ;» $p«Operator -»«Operator >»y«Symbol "
       "(»«Number 1»«Symbol )»«Symbol ;» «Symbol (»y «Operator =»«Operator >» «Number 1»«Symbol )»«Symbol ;» "
       "«Operator -»s $f"},
      {"local $\" = ' '; $x / 2 /",
       "«Keyword local» $\" «Operator =» «String ' '»«Symbol ;» $x «Operator /» «Number 2» «Operator /»"},
      {"$x =~ /a\n  \\s+ # b\n/x; # c",
       "$x «Operator =»«Operator ~» «Operator /»a\n  \\s«Operator +» «Comment # b»\n«Operator /»x«Symbol ;» "
       "«Comment # c»"},
      {"$p //= '/t'; $x = $a // $b / 2",
       "$p «Operator /»«Operator /»«Operator =» «String '/t'»«Symbol ;» $x «Operator =» $a «Operator "
       "/»«Operator /» "
       "$b «Operator /» «Number 2»"},
  };
  for (const auto& [source, marked] : cases)
    EXPECT_EQ(Marked(HighlighterOf("perl")->Execute(source)), marked) << source;
}

// Patterns and characters where an operand may start, and quotes in the code of an interpolation.
TEST(Lexers, RubyStringsStopWhereRubyStopsThem) {
  // A question mark makes a character where an operand is due, so ?' opens no string, while after
  // the value a it is the ternary operator. Quotes in an interpolation belong to its code,
  // including those in a pattern or in the variable $'. Outside strings too, $' and $` are
  // variables.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"s.gsub(/\"/, '') # c",
       "s«Symbol .»gsub«Symbol (»«Regex /\"/»«Symbol ,» «String ''»«Symbol )» «Comment # c»"},
      {"x = ?' + ?a; y = a ? b : c",
       "x «Operator =» «Character ?'» «Operator +» «Character ?a»«Symbol ;» y «Operator =» a «Operator ?» b "
       "«Symbol :» c"},
      {"\"#{a[\"k\"]}\" # c", "«String \"#{a[\"k\"]}\"» «Comment # c»"},
      {"`ls #{d.join(\"`\")}` # c", "«String `ls #{d.join(\"`\")}`» «Comment # c»"},
      {"\"<#{$'}>\" # c", "«String \"<#{$'}>\"» «Comment # c»"},
      {"\"#{m[/'(\\w)\"/, 1] / 2}\" # c", "«String \"#{m[/'(\\w)\"/, 1] / 2}\"» «Comment # c»"},
      {"x = $' + $` / 2 # c", "x «Operator =» $' «Operator +» $` «Operator /» «Number 2» «Comment # c»"},
      {"a = b / c / d", "a «Operator =» b «Operator /» c «Operator /» d"},
  };
  for (const auto& [source, marked] : cases)
    EXPECT_EQ(Marked(HighlighterOf("ruby")->Execute(source)), marked) << source;
}

// The rest of the line that opens a here-document is code; the document's lines follow it.
TEST(Lexers, TableLanguagesEndCommentsAndStringsWhereTheLanguageDoes) {
  // The two Perl documents form one string token, from the line after the openers through B. In
  // PHP the semicolon after the end word is code again. The braces of q{a {b} c} are counted, so
  // the inner pair does not end the string. Ruby's << with a space before the quote stays a shift.
  const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
      {"ruby", "a = <<~EOS.strip # c1\n  It's\nEOS\nb",
       "a «Operator =» «String <<~EOS»«Symbol .»strip «Comment # c1»\n«String   It's\nEOS»\nb"},
      {"ruby", "a << 'x'\nx = 1 # c",
       "a «Operator <»«Operator <» «String 'x'»\nx «Operator =» «Number 1» «Comment # c»"},
      {"perl", "f(<<A, <<'B'); # c\na\nA\nb\nB\n#",
       "f«Symbol (»«String <<A»«Symbol ,» «String <<'B'»«Symbol )»«Symbol ;» «Comment # c»\n«String "
       "a\nA\nb\nB»\n«Comment #»"},
      {"php", "$a = <<<EOT\r\nIt's\r\nEOT;",
       "$a «Operator =» «String <<<EOT»\r\n«String It's\r\nEOT»«Symbol ;»"},
      {"d", "q{a {b} c} x", "«String q{a {b} c}» x"},
      {"asm", "mov eax, 1 /* a\nb */ ret",
       "«Keyword mov» «Key eax»«Symbol ,» «Number 1» «Comment /* a\nb */» «Keyword ret»"},
      {"batch", "echo a & rem b\necho rem",
       "«Keyword echo» a «Operator &» «Comment rem b»\n«Keyword echo» «Keyword rem»"},
  };
  for (const auto& [language, source, marked] : cases)
    EXPECT_EQ(Marked(HighlighterOf(language)->Execute(source)), marked) << source;
}

TEST(HtmlRenderer, NamesEmbeddedCodeByItsCategoryAndEscapesEverything) {
  THtmlSyntaxRenderer renderer;
  renderer.ExtraClass = "hl";
  const std::string html = renderer.RenderTokensToString(
      DoHTMLHighlighting("<b style='x'>\"<script>a<1</script><style>top</style>"));
  // The pieces may come in any order. Together they show the category in lower case in the class
  // name, the extra class at the end, and the escapes for an apostrophe, a quote and a less-than
  // sign.
  for (const char* piece :
       {R"(<span class="default default-htmlstyleattr hl">style</span>)", R"(default-embeddedcss hl">x<)",
        R"(symbol-html hl">&#39;<)", R"(default-html hl">&quot;<)", R"(operator-embeddedjs hl">&lt;<)",
        R"(keyword-embeddedcss hl">top<)"}) {
    EXPECT_THAT(html, testing::HasSubstr(piece));
  }
}

TEST(HtmlRenderer, CutsLinesWithoutReopeningSpans) {
  THtmlSyntaxRenderer renderer;
  // Without default spans, the blank between nil and the comment stands bare in the output.
  renderer.Options = {hroNoDefaultSpan, hroPreserveLineStructure};
  std::vector<std::string> lines;
  renderer.RenderTokens(DoGoHighlighting("nil /* a\r\nb */"), lines);
  // CR LF makes one cut, and neither character is kept. The span that opens in the first line
  // closes in the second, so a single line need not be balanced HTML and the lines have to be used
  // together, in order.
  EXPECT_THAT(
      lines,
      ElementsAre(R"(<span class="keyword keyword-builtin">nil</span> <span class="comment comment-go">/* a)",
                  "b */</span>"));
}

}  // namespace
}  // namespace tinct
