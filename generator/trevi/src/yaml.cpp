/*
 * Writes a JSON value as block-style YAML, with two spaces for each level. The public functions
 * all go through TYamlWriter::TextOf, which starts a writer with the first indent; the Write
 * overloads then recurse through WriteChild and append to one shared string. Strings and keys are
 * left to the scalar formatters, which decide on quotes and literal blocks.
 */
#include <trevi/yaml.h>

#include <cmath>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>
#include <trevi/output.h>

namespace trevi {
namespace {

std::string DoubleText(double value) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value < 0 ? "-.inf" : ".inf";
  // Whole numbers lose their fraction, so 3.0 becomes "3". The bound keeps the cast to int64_t
  // defined; larger values go on to the float text.
  if (value == std::trunc(value) && std::abs(value) < 0x1p63)
    return std::to_string(static_cast<int64_t>(value));

  // To a YAML 1.1 reader, a number without a point is an integer or a string.
  std::string text = kiv::FloatToText(value);
  // The point goes before the exponent: "1e+20" becomes "1.0e+20". Without an 'e', find gives npos
  // and min turns that into the end of the text.
  if (!kiv::Contains(text, '.')) text.insert(std::min(text.find('e'), text.size()), ".0");
  return text;
}

bool HasElements(const TJsonValue& value) {
  return (value.is_object() && !value.get_object().empty()) ||
         (value.is_array() && !value.get_array().empty());
}

// Every Write starts where the text ends: the caller has written whatever opens the first line.
class TYamlWriter {
 public:
  template <class T>
  static std::string TextOf(const T& value, int level, bool isBlock) {
    TYamlWriter writer;
    if (isBlock) writer.FText = MakeIndent(level);
    writer.Write(value, level);
    return std::move(writer.FText);
  }

 private:
  void Write(const TJsonValue& value, int level) {
    if (value.is_object()) return Write(value.get_object(), level);
    if (value.is_array()) return Write(value.get_array(), level);
    if (value.is_string()) {
      // A literal block must be indented deeper than its key, hence one level more than the
      // parent's.
      FText += FormatYAMLMultilineString(value.get_string(), level + 1);
    } else {
      FText += value.is_double() ? DoubleText(value.get_double()) : kiv::JsonText(value);
    }
  }

  void Write(const TJsonObject& object, int level) {
    if (object.empty()) FText += "{}";
    for (const auto& member : object) {
      if (&member != object.begin()) BreakLine(level);
      FText += FormatYAMLKey(member.key()) + ':';
      WriteChild(member.value(), level, HasElements(member.value()));
    }
  }

  void Write(const TJsonArray& array, int level) {
    if (array.empty()) FText += "[]";
    for (const TJsonValue& element : array) {
      if (&element != array.begin()) BreakLine(level);
      FText += '-';
      // A filled object starts right after the dash. "- " is as wide as one indent, so its later
      // members, one level deeper, line up with the first. Only a filled array moves to the next
      // line.
      WriteChild(element, level, element.is_array() && HasElements(element));
    }
  }

  void WriteChild(const TJsonValue& child, int parentLevel, bool onNextLine) {
    if (onNextLine) {
      BreakLine(parentLevel + 1);
    } else {
      FText += ' ';
    }
    // Scalars and empty containers stay on the parent's level; they open no block of their own.
    Write(child, HasElements(child) ? parentLevel + 1 : parentLevel);
  }

  void BreakLine(int level) { FText += '\n' + MakeIndent(level); }

  std::string FText;
};

}  // namespace

std::string JsonToYAML(const TJsonValue* value, int level) {
  return value != nullptr ? JsonValueToYAML(*value, level) : "null";
}

std::string JsonValueToYAML(const TJsonValue& value, int level) {
  return TYamlWriter::TextOf(value, level, HasElements(value));
}

std::string JsonObjectToYAML(const TJsonObject& object, int level) {
  return TYamlWriter::TextOf(object, level, !object.empty());
}

std::string JsonArrayToYAML(const TJsonArray& array, int level) {
  return TYamlWriter::TextOf(array, level, !array.empty());
}

void SaveAsYAML(const TJsonValue& value, std::string_view fileName) {
  WriteOutputFile(fileName, JsonValueToYAML(value));
}

}  // namespace trevi
