#include <gmock/gmock.h>

#include <kiv/core/collection.h>
#include <kiv/core/inifile.h>
#include <kiv/core/stringlist.h>

namespace kiv {
namespace {

using testing::ElementsAre;

struct TNumber : TCollectionItem {
  void Assign(const TPersistent& source) override {
    Value = dynamic_cast<const TNumber&>(source).Value;
    if (Value < 0) throw EConvertError("negative");
  }
  int Value = 0;
};

std::vector<int> ValuesOf(const TCollectionOf<TNumber>& numbers) {
  std::vector<int> values;
  for (const TNumber& number : numbers) values.push_back(number.Value);
  return values;
}

TEST(Collection, IdsAreNotReusedAndAFailedAssignmentKeepsTheOldItems) {
  TCollectionOf<TNumber> source, target;
  source.Add().Value = 1;
  EXPECT_TRUE(source.Remove(source.Add()));
  source.Add().Value = 3;
  EXPECT_EQ(source[1].ID(), 2);
  EXPECT_THROW(source[2], ERangeError);

  target.Assign(source);
  source[0].Value = 2;
  source[1].Value = -1;
  EXPECT_THROW(target.Assign(source), EConvertError);
  EXPECT_THAT(ValuesOf(target), ElementsAre(1, 3));
}

TEST(StringList, IsTextAndATableOfValues) {
  TStringList list;
  list.SetText("Port=1=2\r\nportal=x\nplain");
  EXPECT_EQ(list.Value("PORT"), "1=2");
  EXPECT_EQ(list.IndexOfName("plain"), std::nullopt);
  list.SetValue("port", "3");
  list.SetValue("new", "");
  EXPECT_EQ(list.Text(), "port=3\nportal=x\nplain\nnew=\n");
}

TEST(StringList, ASortedOneIsASetThatIgnoresCase) {
  TStringList list{"c", "A", "a"};
  list.SetSorted(true);
  EXPECT_EQ(list.Add("B"), 1u);
  EXPECT_EQ(list.Add("C"), 2u);
  EXPECT_THAT(list.Lines(), ElementsAre("A", "B", "c"));
  EXPECT_EQ(list.IndexOf("b"), 1u);
}

TEST(IniFile, KeepsOrderAndReadsLeniently) {
  const TIniFile ini =
      TIniFile::FromText("\xEF\xBB\xBF[Z]\r\n; note\n b = 1 \nbare\n[A]\non=Yes\n[z]\nB=2\nc=x\n");
  EXPECT_THAT(ini.SectionNames(), ElementsAre("Z", "A"));
  EXPECT_EQ(ini.ReadInteger("z", "B"), 1);
  EXPECT_EQ(ini.ReadInteger("Z", "c", 7), 7);
  EXPECT_TRUE(ini.ReadBool("A", "on"));
  EXPECT_EQ(ini.Text(), "[Z]\nb=1\nbare\nB=2\nc=x\n\n[A]\non=Yes\n");
  EXPECT_FALSE(TIniFile::FromText(ini.Text(), icMatchCase).HasSection("z"));
}

TEST(IniFile, WhatIsWrittenReadsBackOrIsRefused) {
  TIniFile ini;
  for (const char* value : {"", " padded ", "\"quoted\"", "\"", "a=b;c]"}) {
    ini.WriteString("s]", "key", value);
    EXPECT_EQ(TIniFile::FromText(ini.Text()).ReadString("s]", "key", "absent"), value);
  }
  for (const char* key : {"", "a=b", "[a", ";a", " a", "a\nb"})
    EXPECT_THROW(ini.WriteString("s", key, ""), EIniError) << key;
  EXPECT_THROW(ini.WriteString("s", "key", "x\radmin=1"), EIniError);
  EXPECT_THROW(ini.WriteString("s]\n[t", "key", ""), EIniError);
}

}  // namespace
}  // namespace kiv
