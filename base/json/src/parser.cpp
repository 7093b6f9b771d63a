// Boost.JSON scans the text; the tree is built here, to convert doubles exactly and to refuse a repeated
// name.

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include <kiv/core/format.h>
#include <kiv/core/numbertext.h>
#include <kiv/core/unicode.h>
#include <kiv/json/json.h>

namespace kiv {
namespace {

namespace json = boost::json;

// The handler that json::basic_parser calls, which dictates the names. Finished values and names wait on a
// stack until the array or object that holds them ends.
class TTreeBuilder {
 public:
  // basic_parser reads these limits from its handler; they match what the Boost containers can
  // hold.
  static constexpr size_t max_array_size = TJsonArray::max_size();
  static constexpr size_t max_object_size = TJsonObject::max_size();
  static constexpr size_t max_string_size = json::string::max_size();
  static constexpr size_t max_key_size = json::string::max_size();

  // Moves the value out, so it can be called once, and only after a complete parse, when the root
  // is the one entry left.
  TJsonValue TakeResult() { return std::move(FStack.back()); }

  // Why the builder stopped the parser; empty if it did not.
  const std::string& Objection() const { return FObjection; }

  // Returning true lets the parser go on. The begin events need no work, since the end events
  // bring the number of elements.
  bool on_document_begin(json::error_code&) { return true; }
  bool on_document_end(json::error_code&) { return true; }
  bool on_comment_part(std::string_view, json::error_code&) { return true; }
  bool on_comment(std::string_view, json::error_code&) { return true; }

  bool on_array_begin(json::error_code&) { return true; }
  bool on_array_end(size_t count, json::error_code&) {
    // The elements are the newest entries. For [1,[2,3]] the stack holds 1, 2, 3 when the inner
    // array ends; its count of 2 takes 2 and 3, and the outer array then finds 1 and [2,3].
    const std::span elements = std::span(FStack).last(count);
    return Reduce(count,
                  TJsonArray(std::move_iterator(elements.begin()), std::move_iterator(elements.end())));
  }

  bool on_object_begin(json::error_code&) { return true; }
  bool on_object_end(size_t count, json::error_code& error) {
    TJsonObject object(count);
    // `count` is in members, and each has two entries: its name, then its value.
    for (size_t i = FStack.size() - 2 * count; i < FStack.size(); i += 2) {
      const std::string_view name = FStack[i].get_string();
      // The name borrows from its own stack entry, which stays in place while the value beside it
      // is moved. emplace keeps the first member of a name and reports the second.
      if (!object.emplace(name, std::move(FStack[i + 1])).second) {
        // The parser has reached the end of the object here, not the repeated name, and the
        // wording fits the position that RaiseAfter adds.
        return Refuse(Format("duplicate member \"%s\" in the object that ends", name), error);
      }
    }
    return Reduce(2 * count, std::move(object));
  }

  bool on_key_part(std::string_view part, size_t, json::error_code&) { return AddPart(part); }
  bool on_key(std::string_view last, size_t, json::error_code&) { return PushString(last); }
  bool on_string_part(std::string_view part, size_t, json::error_code&) { return AddPart(part); }
  bool on_string(std::string_view last, size_t, json::error_code&) { return PushString(last); }

  bool on_number_part(std::string_view part, json::error_code&) { return AddPart(part); }
  // The parser has already converted integers exactly, so their text is not needed; Push drops any
  // pieces collected.
  bool on_int64(int64_t value, std::string_view, json::error_code&) { return Push(value); }
  bool on_uint64(uint64_t value, std::string_view, json::error_code&) { return Push(value); }
  // Boost's own double is ignored. The number is converted again from its full text, the pieces
  // kept so far plus the last one.
  bool on_double(double, std::string_view last, json::error_code& error) {
    double value = 0;
    return TryParseFloat(FParts.append(last), value) ? Push(value) : Refuse("number too large", error);
  }

  bool on_bool(bool value, json::error_code&) { return Push(value); }
  bool on_null(json::error_code&) { return Push(nullptr); }

 private:
  bool AddPart(std::string_view part) {
    FParts += part;
    return true;
  }

  bool PushString(std::string_view last) {
    // A string that arrives whole skips FParts. Either way json::string copies the characters
    // before Push clears the buffer.
    return Push(json::string(FParts.empty() ? last : FParts.append(last)));
  }

  bool Push(TJsonValue value) {
    FStack.push_back(std::move(value));
    // The next string or number must start with no pieces left over.
    FParts.clear();
    return true;
  }

  // Replaces the top `count` entries by the container that was made of them.
  bool Reduce(size_t count, TJsonValue container) {
    // The container was built before this call, so the entries dropped here have already been
    // moved from.
    FStack.resize(FStack.size() - count);
    return Push(std::move(container));
  }

  // The error code only makes the parser stop; the real reason is in FObjection, which ParseJson
  // therefore looks at first.
  bool Refuse(std::string reason, json::error_code& error) {
    FObjection = std::move(reason);
    error = json::error::syntax;
    return false;
  }

  std::vector<TJsonValue> FStack;
  std::string FParts;  // The start of a string or number that arrives in pieces.
  std::string FObjection;
};

[[noreturn]] void RaiseAfter(std::string_view consumed, std::string_view reason) {
  const size_t lineStart = consumed.rfind('\n') + 1;  // npos wraps to 0.
  throw EJsonSyntaxError(Format("%s at line %d, column %u", reason, std::ranges::count(consumed, '\n') + 1,
                                consumed.size() - lineStart + 1));
}

}  // namespace

std::optional<TJsonValue> ParseJson(std::string_view text) {
  text = WithoutUtf8Bom(text);
  // Checked first, because the parser would report an incomplete document instead of no value.
  if (text.find_first_not_of(" \t\r\n") == text.npos) return std::nullopt;

  json::parse_options options;
  options.max_depth = MaxJsonDepth;
  json::basic_parser<TTreeBuilder> parser(options);
  json::error_code error;
  // `false` says that no more input follows, so a value cut short is an error. The count returned
  // marks where the parser stopped, for messages and for the test of leftover text.
  const std::string_view consumed = text.substr(0, parser.write_some(false, text.data(), text.size(), error));

  if (!parser.handler().Objection().empty()) RaiseAfter(consumed, parser.handler().Objection());
  if (error) RaiseAfter(consumed, error.message());
  if (consumed.size() < text.size()) RaiseAfter(consumed, "more text after the value");
  return parser.handler().TakeResult();
}

}  // namespace kiv
