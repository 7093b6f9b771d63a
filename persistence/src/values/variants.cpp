/*
 * Converts a Variant to JSON text and back. The writer walks the value recursively and appends to
 * one buffer; while LedraVariantJSONTypeTags is on, it wraps kinds that JSON cannot tell apart,
 * such as dates and currency, in an object with a "$vartype" member. Reading parses the whole text
 * first, then maps the JSON kinds to Variant types, undoes the tags and joins nested arrays of
 * equal shape into multidimensional ones.
 */
#include <ledra/variants.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include <kiv/core/numbertext.h>
#include <kiv/json/json.h>

namespace ledra {
namespace {

constexpr std::string_view Context = "Ledra.Variants";

class TVariantWriter {
 public:
  // Callable on a temporary only, because the buffer is moved out and the writer is spent
  // afterwards.
  std::string TextOf(const TVariant& value) && {
    Write(value);
    return std::move(FText);
  }

 private:
  [[noreturn]] static void Raise(const auto&... message) {
    LedraRaiseError<ELedraJson>(Context, "VariantToJSON", message...);
  }

  void Write(const TVariant& value) {
    switch (value.Type()) {
      case varEmpty:
        // Without tags an empty value is written as null, and so it comes back as null.
        return LedraVariantJSONTypeTags ? WriteEmpty() : Write(nullptr);
      case varNull:
        return Append("null");
      case varBoolean:
        return Append(value.As<bool>() ? "true" : "false");
      case varSingle:
      case varDouble:
        // JSON has no notation for infinity or NaN.
        if (!std::isfinite(value.As<double>())) Raise(SErrVariantNotFinite);
        return Append(JsonText(TJsonValue(value.As<double>()), {.ScientificDoubles = true}));
      case varCurrency:
        // Untagged, the amount goes out without quotes and reads back as an ordinary number;
        // tagged, it is a string that ReadTagged hands to TCurrency.
        if (!LedraVariantJSONTypeTags) return Append(value.As<std::string>());
        return WriteTagged("currency", [&] { WriteString(value); });
      case varDate:
        if (!IsWithinCalendar(value.As<TDateTime>()))
          Raise(SErrVariantDateOutOfRange, FloatToText(value.As<TDateTime>().Days));
        return WriteTagged("date", [&] { WriteString(value); });
      case varArray:
        return WriteArray(value.AsArray());
      case varError:
        Raise(SErrVariantType, int{value.Type()});
      default:
        return value.IsString() ? WriteString(value) : Append(value.As<std::string>());
    }
  }

  void WriteString(const TVariant& value) { AppendJsonString(FText, value.As<std::string>()); }

  void WriteEmpty() {
    Open(R"({"$vartype": "empty")");
    Close("}");
  }

  void WriteTagged(std::string_view tag, auto writeValue) {
    if (!LedraVariantJSONTypeTags) return writeValue();
    Open(Format(R"({"$vartype": "%s", "value": )", tag));
    writeValue();
    Close("}");
  }

  void WriteArray(const TVarArray& array) {
    // One counter runs through the flat element list across the whole recursion: with bounds of 2
    // and 3, the first row takes elements 0 to 2 and the second 3 to 5.
    size_t next = 0;
    const auto write = [&] { WriteDimension(array, 0, next); };
    // In plain JSON an array of arrays looks like a multidimensional one: [[1,2],[3,4]] would be
    // read back as a block of 2 by 2. The tag keeps the two apart.
    const bool isJagged = array.Bounds.size() == 1 && std::ranges::any_of(array.Elements, &TVariant::IsArray);
    return isJagged ? WriteTagged("array", write) : write();
  }

  // Writes the elements of `dimension` and those below it, starting with `next`.
  void WriteDimension(const TVarArray& array, size_t dimension, size_t& next) {
    Open("[");
    for (size_t i = 0; i < array.Bounds[dimension].Count; ++i) {
      if (i > 0) Append(",");
      if (dimension + 1 < array.Bounds.size()) {
        WriteDimension(array, dimension + 1, next);
      } else {
        Write(array.Elements[next++]);
      }
    }
    Close("]");
  }

  // What is too deep to be read again is not written.
  void Open(std::string_view opener) {
    // Brackets and tag objects count alike, so a jagged array uses up two levels for itself.
    if (++FDepth > MaxJsonDepth) Raise(SErrVariantTooDeep, MaxJsonDepth);
    Append(opener);
  }

  void Close(std::string_view closer) {
    --FDepth;
    Append(closer);
  }

  void Append(std::string_view text) { FText += text; }

  std::string FText;
  size_t FDepth = 0;
};

[[noreturn]] void RaiseReadError(const auto&... message) {
  LedraRaiseError<ELedraJson>(Context, "JSONToVariant", message...);
}

TDateTime IsoToDateTime(std::string_view text) {
  // The offsets below hold only for text of this length: in 2024-05-01T12:30:00.250 the parts
  // start at 0, 5, 8, 11, 14, 17 and 20.
  if (text.size() != 23 || text[4] != '-' || text[10] != 'T') RaiseReadError(SErrVariantDate, text);
  const auto part = [&](size_t start, size_t length) {
    int number = 0;
    if (!TryParseInt(text.substr(start, length), number)) throw EConvertError(Format(SErrVariantDate, text));
    return number;
  };
  return EncodeDateTime(
      {part(0, 4), part(5, 2), part(8, 2), part(11, 2), part(14, 2), part(17, 2), part(20, 3)});
}

// Lets a tagged value be a bare number as well as a string; the number's JSON text then goes
// through the same parsing.
std::string TextOf(const TJsonValue& value) {
  return value.is_string() ? std::string(value.get_string()) : JsonText(value);
}

TVariant ReadValue(const TJsonValue& value);

TVariant ReadTagged(const TJsonObject& object) {
  const std::optional<std::string_view> tag = FindString(object, "$vartype");
  const TJsonValue* value = object.if_contains("value");
  // An object is accepted only as a tag with at most a "value" beside it, so another member is an
  // error rather than silently lost.
  if (!tag || object.size() > (value != nullptr ? 2 : 1)) RaiseReadError(SErrVariantJSONType);
  if (tag == "empty") return {};
  if (value == nullptr) RaiseReadError(SErrVariantTagWithoutValue, *tag);
  if (tag == "currency") return TCurrency::Parse(TextOf(*value));
  if (tag == "date") return IsoToDateTime(TextOf(*value));
  if (tag != "array" || !value->is_array()) RaiseReadError(SErrVariantUnknownTag, *tag);

  // Each element is read on its own, so a tagged [[1,2],[3,4]] stays an array of two arrays and is
  // not joined into a block.
  std::vector<TVariant> elements;
  for (const TJsonValue& element : value->get_array()) elements.push_back(ReadValue(element));
  return TVariant::Array(std::move(elements));
}

// Reads nested arrays in one pass. The cells of a rectangular block wait in a row until it is known whether
// its siblings have the same shape, in which case they all are one block with a dimension more.
class TArrayReader {
 public:
  TVariant Read(const TJsonValue& array) && { return Take(ReadBlock(array)); }

 private:
  struct TBlock {
    size_t Start = 0;              // Its first cell.
    std::vector<TVarBound> Shape;  // The innermost dimension first. Without any, the block is one cell.
    bool IsRegular = true;         // If not, that cell is a finished array.
  };

  TBlock ReadBlock(const TJsonValue& value) {
    const size_t start = FCells.size();
    if (!value.is_array()) {
      FCells.push_back(ReadValue(value));
      return {start};
    }
    std::vector<TBlock> parts;
    for (const TJsonValue& element : value.get_array()) parts.push_back(ReadBlock(element));
    const auto likeFirst = [&](const TBlock& part) { return part.IsRegular && part.Shape == parts[0].Shape; };
    // An empty array has no first part to compare with, so it ends up below as a finished array
    // without elements.
    if (!parts.empty() && std::ranges::all_of(parts, likeFirst)) {
      // For [[1,2],[3,4]] both inner blocks have the shape {2}, and the first one grows to {2,2}
      // over cells 0 to 3. Dimensions are added from the inside out, which is why Take reverses
      // them.
      parts[0].Shape.push_back({0, parts.size()});
      return std::move(parts[0]);
    }

    std::vector<TVariant> elements(parts.size());
    // Goes backwards because Take cuts the cells off at the start of its block. In [[1,2],[3]] the
    // parts start at cells 0 and 2; taking the first one first would swallow the 3.
    for (size_t i = parts.size(); i-- > 0;) elements[i] = Take(parts[i]);
    FCells.push_back(TVariant::Array(std::move(elements)));
    return {start, {}, false};
  }

  // Turns the last block into one Variant.
  TVariant Take(const TBlock& block) {
    const auto first = FCells.begin() + static_cast<std::ptrdiff_t>(block.Start);
    TVariant result = block.Shape.empty()
                          ? std::move(*first)
                          : TVariant::Array({block.Shape.rbegin(), block.Shape.rend()},
                                            {std::move_iterator(first), std::move_iterator(FCells.end())});
    FCells.resize(block.Start);
    return result;
  }

  std::vector<TVariant> FCells;
};

TVariant ReadValue(const TJsonValue& value) {
  if (const int64_t* number = value.if_int64()) {
    // The smaller type is chosen where the number fits: 2147483647 becomes a 32-bit value,
    // 2147483648 a 64-bit one.
    return std::in_range<int32_t>(*number) ? TVariant(static_cast<int32_t>(*number)) : TVariant(*number);
  }
  if (value.is_uint64()) return value.get_uint64();
  if (value.is_double()) return value.get_double();
  if (value.is_bool()) return value.get_bool();
  if (value.is_string()) return TVariant::WideString(TextOf(value));
  if (value.is_object()) return ReadTagged(value.get_object());
  return value.is_array() ? TArrayReader().Read(value) : nullptr;
}

}  // namespace

std::string VariantToJSON(const TVariant& value) { return TVariantWriter().TextOf(value); }

TVariant JSONToVariant(std::string_view text) {
  // No text at all means null, whereas an empty Variant comes only from its tag.
  if (text.empty()) return nullptr;
  std::optional<TJsonValue> value;
  try {
    value = ParseJson(text);
  } catch (const EJsonError& error) {
    RaiseReadError(SErrDeserializeInvalidJSON, error.what());
  }
  if (!value) RaiseReadError(SErrDeserializeInvalidJSON, "the parser returned nothing");
  return ReadValue(*value);
}

}  // namespace ledra
