/*
 * Feeds small SVG texts through the reader and checks what comes out: a tree dump, an exception, a
 * matrix, the bounds of an outline or a changed tree. The reader tests begin with bytes in several
 * encodings and with documents that have to be refused. The later ones mostly read a document,
 * take its root or an element by id, and work on that. Expected values are literal strings, so a
 * change in how a tree, matrix or box is printed breaks these tests too.
 */
#include <gtest/gtest.h>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/core/unicode.h>
#include <kiv/test/process.h>
#include <kivsvg/limits.h>
#include <kivsvg/path.h>
#include <kivsvg/read.h>

namespace kivsvg {
namespace {

using namespace std::string_literals;

// Puts a byte order mark first and copies the units in the byte order of the machine, so the
// reader has to find the order from the mark. The length is given in bytes, two for each unit,
// because the text contains zero bytes.
std::string Utf16(std::string_view text) {
  const std::u16string units = u"\uFEFF" + kiv::Utf8ToUtf16(text);
  return {reinterpret_cast<const char*>(units.data()), 2 * units.size()};
}

TEST(Reader, GivesOneTreeForEveryWrapping) {
  // The dump shows what has to happen to this text: the prefixed l:href becomes a plain href, the
  // element in the foreign namespace x is left out, and the CDATA section joins the characters
  // before it into one string.
  const std::string text =
      "<svg xmlns:l='http://www.w3.org/1999/xlink'> <use l:href='#a'/><x "
      "xmlns='x'/><text>€&amp;<![CDATA[<]]></text></svg>";
  const std::string dump = "<svg>\n  <use href=\"#a\">\n  <text>\n    \"€&<\"\n";
  // With -n gzip writes a bare header of ten bytes, which substr drops. The header put in its
  // place also has an extra field, a name, a comment and a header checksum, which the reader must
  // step over to reach the compressed data. Without the s suffix the literal would end at its
  // first zero byte.
  const std::string gzip = "\x1F\x8B\x08\x1F\0\0\0\0\0\3\2\0xxname\0note\0cc"s +
                           kiv::test::OutputOf({"gzip", "-n"}, text).substr(10);
  // In windows-1252 the euro sign is the single byte 80, which is not valid UTF-8 by itself, so
  // the text can be read only if the declared encoding is followed.
  const std::string legacy =
      "<?xml version='1.0' encoding='windows-1252'?>" + kiv::ReplaceAll(text, "€", "\x80");
  for (const std::string& data : {text, gzip, Utf16(text), legacy})
    EXPECT_EQ(ReadSVGString(data)->DumpTree(), dump);
  EXPECT_EQ(ReadSVGDataURI("data:image/svg+xml," + kiv::EncodePercent(text))->DumpTree(), dump);
  EXPECT_EQ(ReadSVGDataURI("data:IMAGE/SVG+XML;base64," + kiv::EncodeBase64(kiv::AsBytes(gzip)))->DumpTree(),
            dump);
  // A document that breaks off inside a data URI gives a null pointer instead of an exception.
  EXPECT_EQ(ReadSVGDataURI("data:image/svg+xml,<svg"), nullptr);
}

TEST(Reader, RefusesHostileDocuments) {
  // The bracket inside the comment does not end the internal subset. A scan that stopped there
  // would miss the entity declared after it.
  const std::string external =
      "<!DOCTYPE svg [<!-- ] --><!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg>&x;</svg>";
  // Each entity refers to the next one, down to e100000. The whole chain expands to a single x, so
  // a limit on the expanded size would not stop it; the depth has to be limited.
  std::string chain = "<!DOCTYPE svg [<!ENTITY e100000 'x'>";
  std::string opening;
  std::string closing;
  for (int i = 0; i < 100'000; ++i) {
    chain += kiv::Format("<!ENTITY e%d '&e%d;'>", i, i + 1);
    opening += "<g>";
    closing += "</g>";
  }
  for (const std::string& data :
       {external, Utf16(external), chain + "]><svg>&e0;</svg>", opening + closing}) {
    EXPECT_THROW(ReadSVGString(data), ESVGRead);
  }
  // With the option set the same document is accepted, but the reference leaves no text in the
  // tree.
  EXPECT_EQ(TSVGReader{{roExternalEntities}}.ReadFromString(external)->DumpTree(), "<svg>\n");
}

TEST(Reader, RefusesDocumentsThatExpandWithoutBound) {
  // Each level repeats the one before it ten times, so e12 would stand for 10 to the power 12
  // copies of ha.
  std::string laughs = "<!DOCTYPE svg [<!ENTITY e0 'ha'>";
  for (int i = 0; i < 12; ++i) {
    laughs +=
        kiv::Format("<!ENTITY e%d '%s'>", i + 1, kiv::ReplaceAll("**********", "*", kiv::Format("&e%d;", i)));
  }
  EXPECT_THROW(ReadSVGString(laughs + "]><svg>&e12;</svg>"), ESVGRead);
  // One byte more than the limit, made by a shell because of the pipe. The zeros stay in the child
  // processes, and just their small compressed form reaches the test.
  const std::string zeros = kiv::Format("head -c %d /dev/zero | gzip -1", MaxDocumentBytes + 1);
  EXPECT_THROW(SVGInflated(kiv::test::OutputOf({"sh", "-c", zeros})), ESVGRead);
}

TEST(Reader, NeverReadsWhatADocumentTypeNames) {
  const kiv::test::TTempFolder folder;
  // Both files exist, so a tree without the attribute and without the text cannot be put down to a
  // failed open.
  const std::string types = folder.Write("types.dtd", "<!ATTLIST svg leaked CDATA 'yes'>");
  const std::string text = kiv::Format("<!DOCTYPE svg SYSTEM '%s' [<!ENTITY x SYSTEM '%s'>]><svg>&x;</svg>",
                                       types, folder.Write("secret.txt", "secret"));
  EXPECT_EQ(TSVGReader{{roExternalEntities}}.ReadFromString(text)->DumpTree(), "<svg>\n");
}

TEST(Attributes, TransformListsApplyRightToLeft) {
  // In the first case a point is scaled and then moved, which leaves the offset at 10; in the
  // second the offset is scaled as well, to 20 and -10. A sign is enough to separate two numbers.
  // A wrong argument count or a unit voids the whole list, including the valid scale before it.
  const std::pair<const char*, const char*> cases[] = {
      {"translate(10) scale(2,3)", "[2 0 0 3 10 0]"}, {" scale (2),translate(10-5) ", "[2 0 0 2 20 -10]"},
      {"rotate(90 1 0)", "[0 1 -1 0 1 -1]"},          {"matrix(1 0 0 1 0 7)skewX(45)", "[1 0 1 1 0 7]"},
      {"scale(2) rotate(1 2)", "identity"},           {"translate(10px)", "identity"},
  };
  for (const auto& [text, expected] : cases) {
    TSVGMatrix matrix;
    TSVGMatrixReadHelper::TryParse(matrix, text);
    EXPECT_EQ(matrix.ToString(), expected) << text;
  }
}

TEST(Attributes, ShapesBecomeOutlines) {
  // An inch is 96 units, the percentage is taken of a width of 100 and an em is 16, so the
  // rectangle runs from 96 to 146 and down to 32. The odd last coordinate of the polygon and the
  // unfinished line of the path are dropped, and what came before them is kept.
  const std::pair<const char*, const char*> cases[] = {
      {"<rect x='1in' width='50%' height='2em' rx='99'/>", "[96 0 146 32]"},
      {"<ellipse cx='5' rx='2' ry='3'/>", "[3 -3 7 3]"},
      {"<polygon points='1,2 3,4 9'/>", "[1 2 3 4]"},
      {"<path d='M1 1L4 5L9'/>", "[1 1 4 5]"},
      {"<circle r='-1'/>", "nothing"},
  };
  for (const auto& [text, bounds] : cases) {
    TSVGPath path;
    const bool drawn = BuildSVGShapePath(*ReadSVGString(text)->Root(), path, {});
    EXPECT_EQ(drawn ? path.ControlBounds().ToString() : "nothing", bounds) << text;
  }
}

TEST(Views, AreSelectedByFragment) {
  const auto document =
      ReadSVGString("<svg><view id='v' viewBox='0 0 10 20' preserveAspectRatio='xMaxYMin'/></svg>");
  // The view box of 10 by 20 fits the square of 100 at scale 5 and leaves 50 units over in width:
  // xMax shifts by all of them, the default by half. With slice the scale is 10, the height 200,
  // and yMax shifts up by the 100 that stick out.
  const std::pair<const char*, const char*> cases[] = {
      {"#v", "[5 0 0 5 50 0]"},
      {"svgView(viewBox(0,0,10,20))", "[5 0 0 5 25 0]"},
      {"#svgView(viewBox(0%200%2010%2020);preserveAspectRatio(xMinYMax slice))", "[10 0 0 10 0 -100]"},
      {"#missing", "identity"},
  };
  for (const auto& [fragment, matrix] : cases) {
    TSVGView view;
    SVGViewOfFragment(*document, fragment, view);
    EXPECT_EQ(view.AspectRatio.ViewBoxTransform(view.ViewBox, {0, 0, 100, 100}).ToString(), matrix)
        << fragment;
  }
}

TEST(Tree, AnElementCanKeepJustOneOfItsClasses) {
  const auto document = ReadSVGString("<svg class='a-name-that-is-rather-long b'/>");
  TSVGElement& root = *document->Root();
  // The new value comes from the attribute that it replaces, so the old text must remain readable
  // until the new one is stored.
  root.SetAttribute("class", root.GetClassName(0));
  EXPECT_EQ(root.GetAttribute("class"), "a-name-that-is-rather-long");
  EXPECT_FALSE(root.HasClass("b"));
}

TEST(Tree, IndexHoldsOnlyWhatIsInTheDocument) {
  const auto document = ReadSVGString("<svg><g id='g'><rect id='r'/></g></svg>");
  TSVGElement* rect = document->ElementByID("r");
  auto copy = document->ElementByID("g")->Clone();
  // The copy now belongs to the document without being in its tree, so the ids inside it must not
  // enter the index.
  copy->AdoptInto(document.get());
  copy->ReplaceChild(copy->GetChild(0), rect->Clone());
  // Appending an element below itself would make a cycle and is refused. The object expression is
  // evaluated before the argument, so copy can still be used on the left.
  EXPECT_THROW(copy->FirstElementChild()->AppendChild(std::move(copy)), ESVGDOM);
  copy.reset();
  EXPECT_EQ(document->ResolveReference("URL( '#r' )"), rect);

  // A changed id must move the entry: the old name finds nothing and the new one finds the same
  // element.
  rect->SetAttribute("id", "s");
  EXPECT_EQ(document->ElementByID("r"), nullptr);
  EXPECT_EQ(document->ElementByID("s"), rect);
  // Taking out the group must also remove the ids of its descendants from the index.
  document->Root()->RemoveChild(*rect->Parent());
  EXPECT_EQ(document->ElementByID("s"), nullptr);
}

}  // namespace
}  // namespace kivsvg
