/*
 * Checks the text of YAML versions, the mapping between tags and types, and the file names taken
 * for YAML.
 */
#include <kivyaml/types.h>

#include <gtest/gtest.h>

namespace kivyaml {
namespace {

TEST(YamlTypes, OnlyVersionZeroIsEmpty) {
  EXPECT_EQ((TYAMLVersion{1, 2}.ToString()), "1.2");
  EXPECT_TRUE(TYAMLVersion().IsEmpty());
  EXPECT_FALSE((TYAMLVersion{0, 1}.IsEmpty()));
}

TEST(YamlTypes, TagTextsMatchExactlyOrAreCustom) {
  const std::pair<std::string_view, TYAMLTagType> cases[] = {
      {"tag:yaml.org,2002:str", yttString},
      {"tag:yaml.org,2002:map", yttMap},
      {"tag:yaml.org,2002:STR", yttCustom},
      {"!local", yttCustom},
      {"", yttCustom},
  };
  for (const auto& [text, expected] : cases) {
    // Starts from a type that no case expects, so a call that changed nothing would fail.
    TYAMLTagTypeHelper type = yttFloat;
    type.SetAsString(text);
    EXPECT_EQ(type, expected) << text;
    // A custom tag's text is not kept, so it reads back empty.
    EXPECT_EQ(type.AsString(), expected == yttCustom ? "" : text);
  }
}

TEST(YamlTypes, FileNamesGoByTheirLastExtension) {
  for (const char* name : {"a.yaml", "dir/a.b.YML"}) EXPECT_TRUE(IsYAMLFileName(name)) << name;
  // In the last name the dot belongs to the folder, not to the file.
  for (const char* name : {"a.yaml.bak", "yaml", "a.yaml/b"}) EXPECT_FALSE(IsYAMLFileName(name)) << name;
}

}  // namespace
}  // namespace kivyaml
