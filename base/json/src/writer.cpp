/*
 * Writes JSON values as text, compact or indented. A TJsonWriter serves for one value: its Write
 * overloads call each other down the tree and append to one string, while FDepth drives both the
 * indentation and the nesting limit. Strings and member names go through AppendJsonString, which
 * is also public and needs no writer.
 */
#include <charconv>
#include <cmath>
#include <iterator>

#include <kiv/core/format.h>
#include <kiv/core/unicode.h>
#include <kiv/json/json.h>

namespace kiv {
namespace {

// The unsigned parameter matters: as a signed char, bytes from 0x80 up would be negative.
bool IsPlainAscii(unsigned char c) { return c >= ' ' && c < 0x80 && c != '"' && c != '\\'; }

std::string Escape(char32_t c) {
  constexpr std::string_view Escaped = "\"\\\b\f\n\r\t";
  constexpr std::string_view Letters = "\"\\bfnrt";
  const size_t at = Escaped.find(static_cast<char>(c));
  return at != Escaped.npos ? std::string{'\\', Letters[at]} : Format("\\u%04x", static_cast<unsigned>(c));
}

class TJsonWriter {
 public:
  explicit TJsonWriter(TJsonStyle style) : FStyle(style) {}

  // Callable on a temporary alone, since it moves the text out and leaves the writer spent. An
  // array or object picks its own Write overload and is not copied into a TJsonValue.
  template <class T>
  std::string TextOf(const T& value) && {
    Write(value);
    return std::move(FText);
  }

 private:
  void Write(const TJsonValue& value) {
    switch (value.kind()) {
      using enum boost::json::kind;
      case null:
        FText += "null";
        return;
      case bool_:
        FText += value.get_bool() ? "true" : "false";
        return;
      case int64:
        FText += std::to_string(value.get_int64());
        return;
      case uint64:
        FText += std::to_string(value.get_uint64());
        return;
      case double_:
        return WriteDouble(value.get_double());
      case string:
        return AppendJsonString(FText, value.get_string());
      case array:
        return Write(value.get_array());
      case object:
        return Write(value.get_object());
    }
  }

  void Write(const TJsonArray& array) { WriteContainer('[', array, ']'); }
  void Write(const TJsonObject& object) { WriteContainer('{', object, '}'); }

  void Write(const boost::json::key_value_pair& member) {
    AppendJsonString(FText, member.key());
    FText += FStyle.Indent > 0 ? ": " : ":";
    Write(member.value());
  }

  template <class TContainer>
  void WriteContainer(char opener, const TContainer& container, char closer) {
    // 512 levels pass and the 513th throws. The depth is not restored then, which does no harm, as
    // the writer is discarded.
    if (++FDepth > MaxJsonDepth)
      throw EJsonError(Format("The JSON value is nested more than %u deep", MaxJsonDepth));
    FText += opener;
    for (const auto& element : container) {
      // Boost's iterators here are plain pointers, so comparing addresses finds the first element.
      if (&element != container.begin()) FText += ',';
      BreakLine();
      Write(element);
    }
    // Goes down before the line break, so that the closer lines up with the line of its opener. An
    // empty container gets no break and stays "[]" or "{}".
    --FDepth;
    if (!container.empty()) BreakLine();
    FText += closer;
  }

  void WriteDouble(double value) {
    if (!std::isfinite(value)) throw EJsonError(Format("JSON cannot hold the number %f", value));
    // The shortest text that reads back exactly takes at most 24 characters, such as
    // -2.2250738585072014e-308.
    char buffer[32];
    const std::to_chars_result result =
        FStyle.ScientificDoubles
            ? std::to_chars(buffer, std::end(buffer), value, std::chars_format::scientific)
            : std::to_chars(buffer, std::end(buffer), value);
    const std::string_view text(buffer, result.ptr);
    FText += text;
    // to_chars writes 1.0 as "1", which would read back as an integer; "1e+100" is left as it is.
    if (text.find_first_of(".e") == text.npos) FText += ".0";
  }

  void BreakLine() {
    if (FStyle.Indent > 0) FText.append("\n").append(FDepth * FStyle.Indent, ' ');
  }

  TJsonStyle FStyle;
  std::string FText;
  size_t FDepth = 0;
};

}  // namespace

std::string JsonText(const TJsonValue& value, TJsonStyle style) { return TJsonWriter(style).TextOf(value); }

std::string JsonText(const TJsonObject& object, TJsonStyle style) {
  return TJsonWriter(style).TextOf(object);
}

std::string JsonText(const TJsonArray& array, TJsonStyle style) { return TJsonWriter(style).TextOf(array); }

void AppendJsonString(std::string& output, std::string_view text) {
  output += '"';
  for (size_t position = 0; position < text.size();) {
    // Plain characters are copied in runs; the loop stops at a quote, a backslash, a control
    // character or a byte beyond ASCII.
    const size_t start = position;
    while (position < text.size() && IsPlainAscii(text[position])) ++position;
    output.append(text, start, position - start);
    if (position == text.size()) break;

    // Moves `position` past what it read, so the loop advances. Damaged bytes come back as U+FFFD
    // and are written as valid UTF-8.
    const char32_t special = NextCodePoint(text, position);
    if (special < 0x80) {
      output += Escape(special);
    } else {
      AppendUtf8(output, special);
    }
  }
  output += '"';
}

}  // namespace kiv
