// The vocabulary that readers and writers of YAML 1.2 share.

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/core/errors.h>

namespace kivyaml {

class EYAML : public kiv::EError {
 public:
  using EError::EError;
};

// The version in a %YAML directive.
struct TYAMLVersion {
  int32_t Major = 0;
  int32_t Minor = 0;

  // "1.2"
  std::string ToString() const;

  // Whether it is 0.0, which stands for no directive.
  bool IsEmpty() const { return Major == 0 && Minor == 0; }

  bool operator==(const TYAMLVersion&) const = default;
};

// A %TAG directive.
struct TYAMLTag {
  std::string Handle;
  std::string Prefix;

  bool operator==(const TYAMLTag&) const = default;
};

using TYAMLTagArray = std::vector<TYAMLTag>;

enum TYAMLTagType : uint8_t {
  yttCustom,
  yttNull,
  yttBoolean,
  yttString,
  yttInteger,
  yttFloat,
  yttTimeStamp,
  yttSequence,
  yttMap
};

// The text of each tag type, indexed by it.
inline constexpr std::array<std::string_view, yttMap + 1> YAMLTagNames = {
    "",
    "tag:yaml.org,2002:null",
    "tag:yaml.org,2002:bool",
    "tag:yaml.org,2002:str",
    "tag:yaml.org,2002:int",
    "tag:yaml.org,2002:float",
    "tag:yaml.org,2002:timestamp",
    "tag:yaml.org,2002:seq",
    "tag:yaml.org,2002:map",
};

// A tag type together with its text. It converts from and to the plain enumeration.
class TYAMLTagTypeHelper {
 public:
  constexpr TYAMLTagTypeHelper(TYAMLTagType type = yttCustom) : FType(type) {}
  constexpr operator TYAMLTagType() const { return FType; }

  // The type whose text is exactly `text`; any other text gives yttCustom.
  static TYAMLTagType FromString(std::string_view text);
  void SetAsString(std::string_view text) { FType = FromString(text); }

  constexpr std::string_view ToString() const { return YAMLTagNames[FType]; }
  constexpr std::string_view AsString() const { return ToString(); }

 private:
  TYAMLTagType FType;
};

enum TYAMLScalarKind : uint8_t { yskPlain, yskSingle, yskDouble, yskLiteral, yskFolded };

enum TYAMLCollectionKind : uint8_t { yckBlock, yckFlow };

// Whether the extension is ".yaml" or ".yml", in either case.
bool IsYAMLFileName(std::string_view fileName);

}  // namespace kivyaml
