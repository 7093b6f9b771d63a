#include <gtest/gtest.h>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/core/unicode.h>
#include <kiv/test/process.h>
#include <kivsvg/read.h>

namespace kivsvg {
namespace {

using namespace std::string_literals;

std::string Utf16(std::string_view text) {
  const std::u16string units = u"\uFEFF" + kiv::Utf8ToUtf16(text);
  return {reinterpret_cast<const char*>(units.data()), 2 * units.size()};
}

TEST(Reader, GivesOneTreeForEveryWrapping) {
  const std::string text =
      "<svg xmlns:l='http://www.w3.org/1999/xlink'> <use l:href='#a'/><x "
      "xmlns='x'/><text>€&amp;<![CDATA[<]]></text></svg>";
  const std::string dump = "<svg>\n  <use href=\"#a\">\n  <text>\n    \"€&<\"\n";
  const std::string gzip = "\x1F\x8B\x08\x1F\0\0\0\0\0\3\2\0xxname\0note\0cc"s +
                           kiv::test::OutputOf({"gzip", "-n"}, text).substr(10);
  const std::string legacy =
      "<?xml version='1.0' encoding='windows-1252'?>" + kiv::ReplaceAll(text, "€", "\x80");
  for (const std::string& data : {text, gzip, Utf16(text), legacy})
    EXPECT_EQ(ReadSVGString(data)->DumpTree(), dump);
  EXPECT_EQ(ReadSVGDataURI("data:image/svg+xml," + kiv::EncodePercent(text))->DumpTree(), dump);
  EXPECT_EQ(ReadSVGDataURI("data:IMAGE/SVG+XML;base64," + kiv::EncodeBase64(kiv::AsBytes(gzip)))->DumpTree(),
            dump);
  EXPECT_EQ(ReadSVGDataURI("data:image/svg+xml,<svg"), nullptr);
}

TEST(Reader, RefusesHostileDocuments) {
  const std::string external =
      "<!DOCTYPE svg [<!-- ] --><!ENTITY x SYSTEM 'file:///etc/passwd'>]><svg>&x;</svg>";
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
  EXPECT_EQ(TSVGReader{{roExternalEntities}}.ReadFromString(external)->DumpTree(), "<svg>\n");
}

TEST(Tree, IndexHoldsOnlyWhatIsInTheDocument) {
  const auto document = ReadSVGString("<svg><g id='g'><rect id='r'/></g></svg>");
  TSVGElement* rect = document->ElementByID("r");
  auto copy = document->ElementByID("g")->Clone();
  copy->AdoptInto(document.get());
  copy->ReplaceChild(copy->GetChild(0), rect->Clone());
  EXPECT_THROW(copy->FirstElementChild()->AppendChild(std::move(copy)), ESVGDOM);
  copy.reset();
  EXPECT_EQ(document->ResolveReference("URL( '#r' )"), rect);

  rect->SetAttribute("id", "s");
  EXPECT_EQ(document->ElementByID("r"), nullptr);
  EXPECT_EQ(document->ElementByID("s"), rect);
  document->Root()->RemoveChild(*rect->Parent());
  EXPECT_EQ(document->ElementByID("s"), nullptr);
}

}  // namespace
}  // namespace kivsvg
