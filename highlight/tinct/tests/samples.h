// A sample of each language. «Kind text» marks a token; the rest is plain text.

#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include <kiv/core/text.h>

namespace tinct {

struct TSample {
  std::string_view Language;
  std::string_view Marked;

  std::string Source() const {
    std::string source = kiv::ReplaceAll(Marked, "»", "");
    for (size_t at = source.find("«"); at != source.npos; at = source.find("«", at))
      source.erase(at, source.find(' ', at) + 1 - at);
    return source;
  }

  friend void PrintTo(const TSample& sample, std::ostream* output) { *output << sample.Language; }
};

// clang-format off
inline constexpr TSample Samples[] = {
{"ada", R"-(«Keyword Begin» X'First «Symbol :»«Operator =» «Character 'a'» «Operator &» «String "a""b"» «Number 16#F.F#e1» «Comment -- note»)-"},
{"asm", R"-(«Directive %define X 1»
.loop«Symbol :» «Keyword MOV» «Key rax»«Symbol ,» «Number 0FFh» «Comment ; a»
«Keyword add» «Key r0»«Symbol ,» #«Number 1» «Comment # b»
«Comment /* c
*/» «Keyword ret»)-"},
{"bash", R"-(«Keyword if» «Symbol [» «Operator -»f ${A:-b}$? «Symbol ]» «Operator &&» echo «Command `d\`e`» «String 'a\'» «Number 1.2»«Invalid .»«Number 3» a«Comment #b»)-"},
{"basic", R"-(«Keyword DIM» remark «Operator =» «Number &hFF» «Comment /' a /' b '/ '/» «String !"a\""» «Comment REM c»)-"},
{"batch", R"-(  «Comment REM a»
«Keyword echo» «Keyword rem» «String "a^"b"» «Symbol :»«Symbol :»
«Comment :: b»
«Keyword cd» a «Operator &» «Comment rem c»)-"},
{"csharp", R"-(«Directive #if X»
«Key int» @class «Operator =» «Number 0b1_0uL» «String @"a""\"» «RawString $""""a"""b""""» «Character '\''»)-"},
{"css", R"-(«Directive @media» «Symbol @»«Invalid -»webkit-keyframes a:hover[x="y"] #header «Number #add»ress «Symbol {» «Keyword color»:red«Symbol ;» «Number 1.5em» «String url(a(b)c)» «Operator /» «Comment /*/ a */»)-"},
{"d", R"-(«Attribute @safe» «Comment /+ a /+ b +/ +/» «Number 0x1.8p3» «Number 1»«Symbol .»«Number .2» «RawString r"a\"» «Number 1»e «String q{a {b}}»)-"},
{"diff", "«Directive --- a\n»«Section @@ -1 +1 @@\r\n» same\n«Removed -- old\n»«String +new\n»«Changed ! x\n»«Comment \\ No newline»"},
{"dockerfile", R"-(«Comment # a»
«Keyword FROM» x from # «Number 1»e5)-"},
{"form", R"-(«Keyword object» «Attribute Form1»«Symbol :» «Attribute TForm1»
  «Key Font.Size» «Operator =» «Number -12.5e3» «Keyword True» «Character #13» «String 'a''b'» «Comment {0A}»
  «Key Colors» «Operator =» «Symbol (»
    clRed«Symbol )»
«Keyword end»)-"},
{"fortran", R"-(«Key REAL» x «Operator =» «Number 1.0d-3_8» «String 'it''s'» «Comment ! a»)-"},
{"go", R"-(«Directive //go:build x»
«Keyword func» é«Symbol (»«Operator ...»«Keyword int»«Symbol )» «Operator &^=» «Operator <-» «Number 0x1.8p-2i» «Number .5» «RawString `a\`» «Character '\''» «Invalid ?» «String "open»
«Comment // go:»)-"},
{"html", R"-(«Directive <!doctype html>»«Symbol <»«Keyword DIV» a«Symbol =»x b«Symbol =»«String ">"» style«Symbol =»«Symbol '»c«Symbol '»«Invalid ?»«Symbol /»«Symbol >»«Escape &#x2F;»«Symbol <![cdata[»«RawString a]]>»«Symbol <!--»«Comment --a-->»)-"},
{"ini", R"-( «Section [a b]» «Symbol [»x]
«Key my name »«Operator =» John «Comment ; note»
«Key path»«Operator =»«String  "a\"b"»
«Key empty»«Operator =»
)-"},
{"java", R"-(«Attribute @a.B» «Keyword class» $x «Number 017»«Number 8» «String """a
"b"""» «String "continued\
line"» «String "open»
)-"},
{"js", R"-(a «Operator /» «Symbol (»«Regex /[/]\//gi»«Symbol )» «Operator /» «Keyword this» «Regex /x»
«RawString `a${`b${{}}`}`» «Operator >=>» «Operator >>»«Operator =» «Number 1»_000 «Number 7.e-» «Invalid #»)-"},
{"json", R"-(«Symbol {»«Key "a\u00e9"»«Symbol :» «Symbol [»«String "d"»«Symbol ,» «Key "e"» «Number -0.5e+10» «Invalid 01» «Invalid 1.» «Invalid 1e» «Keyword true»«Invalid i» «Invalid nil» «Invalid "\»«Invalid q» «Invalid "\u»«Invalid "abc»
)-"},
{"kotlin", R"-(«Keyword val» «String `a b`»«Symbol :» «Key Int» «Comment /* /* */ */» «String """\"""»)-"},
{"lua", R"-(«Comment --[==[ a ]] ]==]» «RawString [[b]]» t«Symbol [»«Key nil»«Symbol ]» «Comment --[ c»)-"},
{"makefile", "«Key CC» «Operator ?=» «Command $(a ${b} (c))»\\# «Comment # d»\n«Keyword -include» «Attribute x.mk»\n«Attribute all»«Operator :» a.o\n\techo «Command $@» # \\\nif\n"},
{"markdown", R"-(«Section ## Title»
####### «Attribute *a*» «Keyword __b__» snake_case_ «String ``c`d``» «Escape \*» «Comment ~~e~~» «Key [[f]]» «Key ![g]»«String (h)» **
«Symbol 1.» «Symbol [x]» «String <http://a>» «Directive </b>» «Symbol |»
  «Comment > quote»
«Symbol - - -»
«RawString ````»
«RawString ```»
«RawString ```` »
end)-"},
{"oberon", R"-(«Keyword BEGIN» begin «Number 0FFX» «Number 1.0D3» «Comment (* (* *) *)»)-"},
{"pascal", R"-(«Directive {$h+}» «Comment (*$)*)» «Keyword Begin» beginning «Symbol :=» «Number 3»«Symbol .»«Number 14» «Symbol <»«Symbol =» «Character ''''»«Character #$0D» «String ''» «Keyword asm»«Assembler  bend »«Comment {a}»«Keyword END» «Invalid !»)-"},
{"perl", R"-(«Keyword my» %h «Operator =» «String qw(a (b) \))» «Operator <»«Operator <» B «String <<~'A'»«Symbol ;»
«String AB
  A»«Symbol ;» $s «Operator =»«Operator ~» «Regex s{a} {b}g»«Symbol ,» «Regex /'/»«Symbol ;» $" «Comment # c»
«Comment =pod
x'
=cut»
«Keyword print»)-"},
{"php", R"-(«Attribute #[Route»«Symbol ]» «Keyword ECHO» $a «String <<< T»
«String T»«Symbol ;» «Comment # b»)-"},
{"powershell", R"-(«Comment <# a #>» Get-Item $env:Path «Key $TRUE» «Number 1kb» «String "a`"b"» «String @'
 '@
'@»)-"},
{"python", R"-(  «Attribute @a.b»
«Keyword def» é«Symbol (»«Key None» «Operator @»x «RawString rb'a\''» fur«String "b"» «String f"""c
"""» «Number 1e» «Number 0xF_Fj» «Number 1»«Symbol .»«Number .5» «Comment # d»)-"},
{"rst", R"-(«Section Title»
«Symbol =====»
«Symbol (a)» «Attribute *b*» «Keyword **c**» «String ``d``» «Key `e`_» «Directive :r:»«String `f`» «String `g`»«Directive :r:» «Key |h|» «Key [1]_» «Key i-j__» «String http://k» * l * «Escape \*»
«Attribute :Field:» text::

«RawString    literal»
«Directive .. code-block::»«String  c»
   «Attribute :linenos:» 1

«RawString    :body:»
«Key .. _target:»«String  http://x»
«Key .. |s|» «Directive replace::» «Attribute *m*»
«Comment .. note»
«Comment    more»
«RawString >>> 1»
«Symbol +--+==+»)-"},
{"ruby", R"-(@a «Keyword defined?» «String %w[a [b]]» «Operator <»«Operator <»NONE «Comment =begin x
=end» «String <<-A»«Symbol .»b
«String  A»
x «Operator =» «Regex /"#{a}/i»«Symbol ,» «Character ?'»«Symbol ,» «String "#{a["k"]}"» «Comment # c»)-"},
{"rust", R"-(«Attribute #»«Symbol [»a«Symbol ]» «Operator &»'a «Key str» «Character '\u{1F_6}'» «Character 'é'» «RawString br#"a"b"#» «Number 1_0u8» «Keyword ref»)-"},
{"sql", R"-(«Keyword Select» t«Invalid .»c «Operator <>» «String 'it''s\'» «Operator -» «Number 1.5e3» «Number $1» «Comment /* a */» «Comment -- b»)-"},
{"tolve", R"-(«Comment #!tolve»
«Keyword program» «Attribute p»«Symbol ;» «Directive [#» «Directive include» «Symbol <»«String a»«Symbol >» «Directive #]»
«Keyword from» «Attribute m» «Keyword use» «Symbol *»«Symbol ;»
«Keyword pub» «Keyword fn» «Symbol (»«Attribute s»«Symbol :» «Key T»«Symbol )» «Attribute f»«Symbol (»«Symbol )»«Symbol :» «Key R» «Symbol {»
  «Keyword let» «Keyword mut» «Attribute v»«Symbol :» «Key Result»«Operator <»«Key A»«Symbol ,» «Key B»«Operator >» «Operator =» «String "a»«Escape \n»«String "»
  «Keyword if» v«Symbol .»«Attribute ok» «Symbol {» «Key result» «Symbol }» «Keyword else» «Symbol {» fn «Symbol }»
  «Keyword match» «Number 1» «Symbol {» «Keyword error» «Symbol }»
«Symbol }»
«Keyword codefn» «Attribute c» «Symbol {» add«Symbol :» «Assembler mov» «Key rax»«Symbol ;» «Assembler jmp» «Attribute add» «Symbol }»
«Symbol [{» «Keyword pass» «Symbol }]»«Symbol .» return 1)-"},
{"toml", R"-(«Key a-b» «Operator =» «Key true» c «RawString '''d\'''» «Number 0o17»)-"},
{"typescript", R"-(«Attribute @a» «Keyword let» $b«Symbol :» «Key bigint» «Operator =» «Number 1n» «Template `c
`»)-"},
{"xml", R"-(«Directive <?xml?>»«Directive <!DOCTYPE a [<!ENTITY b "]>"><!--]>-->]>»«Symbol <»«Keyword x:a» «Attribute b»«Symbol =»«String '>'»«Symbol >»c>«Escape &amp» «RawString <![CDATA[<]]>»«Symbol </»«Keyword a»«Symbol >»)-"},
{"yaml", R"-(«Directive ---»
«Key a:b»«Symbol :» «String c#d »«Comment # e»
«Symbol -» «Attribute &f» «Symbol [»«Number -1»«Symbol ,» «Key null»«Symbol ,» «String 'g''h'»«Symbol ]»
«Key text»«Symbol :» «Symbol |-»
«String   a: b
»«String 
»«Key next»«Symbol :»)-"},
{"zig", R"-(«Attribute @import» «String @"a b"» «Key u8» «RawString \\ raw»)-"},
};
// clang-format on

}  // namespace tinct
