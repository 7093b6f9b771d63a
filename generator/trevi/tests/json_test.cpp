/*
 * Pins down what the JSON accessors give for values of another kind, how paths and pointers
 * address a value, and how values are laid out as YAML. The expectations of the first three tests
 * are written out by hand. The last test instead saves YAML to a file, lets Python's yaml module
 * read it, and compares the result with the value it started from.
 */
#include <trevi/json.h>

#include <gmock/gmock.h>

#include <kiv/core/files.h>
#include <kiv/test/process.h>
#include <trevi/yaml.h>

namespace trevi {
namespace {

using testing::ElementsAre;
using testing::StartsWith;
using testing::ThrowsMessage;

TEST(JsonAccess, AnotherKindGivesTheDefault) {
  const auto value = ParseJSON(R"({"n":42,"huge":1e30,"none":null,"list":["x",1,null]})");
  const TJsonObject* object = value->if_object();
  EXPECT_EQ(JSONGetString(object, "n", "default"), "default");
  // 1e30 does not fit the integer type, so the result stops at its upper limit.
  EXPECT_EQ(JSONGetInteger(object, "huge"), INT32_MAX);
  // A member that holds null still counts as present.
  EXPECT_TRUE(JSONHasKey(object, "none"));
  EXPECT_THAT(JSONArrayToStringArray(JSONGetArray(object, "list")), ElementsAre("x", "1", "null"));
  EXPECT_THAT([] { ParseJSON("{"); },
              ThrowsMessage<EJsonParseException>(StartsWith("Failed to parse JSON: ")));
}

TEST(JsonAccess, PathsAndPointersLeadToAValueOrNowhere) {
  const auto root = ParseJSON(R"({"a":[10,{"b":20}],"x/y":1,"m~n":2})");
  // Both functions have the same signature, so one table of function pointers serves them. An
  // address that leads nowhere shows up as the text "null": "a" has the elements 0 and 1, so
  // "a[2].b" finds nothing.
  const std::tuple<decltype(&JSONPathGet), const char*, const char*> cases[] = {
      {JSONPathGet, "a[1].b", "20"},  {JSONPathGet, "a..[0]", "10"},  {JSONPathGet, "a[2].b", "null"},
      {JSONPathGet, "a[-1]", "null"}, {JSONPathGet, "a.0", "null"},   {JSONPointerGet, "/a/1/b", "20"},
      {JSONPointerGet, "/x~1y", "1"}, {JSONPointerGet, "/m~0n", "2"}, {JSONPointerGet, "a", "null"}};
  for (const auto& [get, address, text] : cases)
    EXPECT_EQ(JSONToString(get(&*root, address)), text) << address;

  // The same address is expected, not an equal copy.
  EXPECT_EQ(JSONPointerGet(&*root, "/"), &*root);
  // A dot within brackets does not split, and a closing bracket without an opening one stays part
  // of the name.
  EXPECT_THAT(SplitJSONPath("a[x.y].b]"), ElementsAre("a", "[x.y]", "b]"));
  EXPECT_EQ(PathToJSONPointer("a.b/c[3]"), "/a/b~1c/3");
  // "~01" stands for "~1". Decoding "~0" first would leave "~1", which a second step would wrongly
  // turn into "/".
  EXPECT_EQ(JSONPointerToPath("/a/~01/3"), "a.~1.3");
}

TEST(Yaml, LaysOutBlocks) {
  const auto value =
      ParseJSON(R"({"v":"3.1","$ref":{},"yes":[{"a":2.0,"b":"x\r\n\ny\n"},[null,[]],"Yes!"]})");
  // The string "3.1" needs quotes to stay a string, while the number 2.0 is written as 2. "Yes!"
  // can go bare, since only the whole word would read as a boolean.
  EXPECT_EQ(JsonToYAML(&*value),
            "v: \"3.1\"\n\"$ref\": {}\nyes:\n  - a: 2\n    b: |\n      x\n      \n      y\n  -\n    - null\n "
            "   - []\n  - Yes!");
}

TEST(Yaml, AnIndependentReaderGetsEveryValueBack) {
  // Many of these change their kind or lose characters if written bare: "Null" would be read as
  // null, "ON" as true, and the blank in "end " would be dropped.
  const auto value =
      ParseJSON(R"(["", "Null", "ON", "Off", "=", "<<", "a: b", "end ", "\u001b[0m", "a\u007f", "a\u0085b",
      "a\u2028b", "a\uffff", "é\\", " lead\nb\n", "\n lead\n", "\tx\ny\n", "a\u0001\nb", "a\n  b\n", 1e30, 1.5e-9,
      18446744073709551615, {"a\nb": true}])");
  const kiv::test::TTempFolder folder;
  // The folder "new" does not exist yet, so saving has to create it.
  SaveAsYAML(*value, folder.PathOf("new/a.yaml"));
  const std::string json =
      kiv::test::OutputOf({kiv::test::Python, "-c",
                           "import json, sys, yaml; print(json.dumps(yaml.safe_load(sys.stdin.buffer)))"},
                          kiv::ReadFile(folder.PathOf("new/a.yaml")));
  // Python may write a number in another notation, so its answer is parsed again and both sides go
  // through the same writer.
  EXPECT_EQ(kiv::JsonText(*ParseJSON(json)), kiv::JsonText(*value));
}

}  // namespace
}  // namespace trevi
