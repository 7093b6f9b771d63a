// The values that go to a database (TParam) and come from it (TField).

#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kiv/core/bytes.h>
#include <kiv/core/currency.h>
#include <kiv/core/datetime.h>
#include <kiv/db/errors.h>

namespace kiv {

enum TFieldType : uint8_t {
  ftNull,
  ftBoolean,
  ftInteger,
  ftLargeInt,
  ftFloat,
  ftCurrency,
  ftDate,
  ftTime,
  ftDateTime,
  ftString,
  ftMemo,
  ftBlob,
};

// One SQL value; NULL until it is set. Text is UTF-8.
//
// The readers convert, since engines differ in how they hand a value over: SQLite gives a date as text and a
// Boolean as a number. NULL reads as zero, false or empty. A fraction read as an integer is rounded, with
// ties to even. What does not convert, or lies outside the range asked for, raises EConvertError.
class TDbValue {
 public:
  TFieldType DataType() const { return FType; }
  bool IsNull() const { return FType == ftNull; }

  bool AsBoolean() const;  // From "true" or "false" in any case, or from a number.
  int32_t AsInteger() const;
  int64_t AsLargeInt() const { return FType == ftLargeInt || FType == ftInteger ? FBits : ToLargeInt(); }
  double AsFloat() const { return FType == ftFloat ? Real() : ToFloat(); }
  TCurrency AsCurrency() const;
  TDateTime AsDateTime() const;  // From ISO 8601 text, or from a day number.
  TDate AsDate() const { return DateOf(AsDateTime()); }
  TTime AsTime() const { return TimeOf(AsDateTime()); }
  std::string AsString() const;  // A Boolean is "True" or "False", a moment "2024-05-01 14:03:59.250".
  TBytes AsBytes() const;

  // The bytes of a string, memo or blob, without a copy; empty for every other type. A NUL follows them.
  std::string_view View() const { return FType >= ftString ? std::string_view(FText) : ""; }

  void Clear() { FType = ftNull; }
  void SetAsBoolean(bool value) { SetBits(ftBoolean, value ? 1 : 0); }
  void SetAsInteger(int32_t value) { SetBits(ftInteger, value); }
  void SetAsLargeInt(int64_t value) { SetBits(ftLargeInt, value); }
  void SetAsFloat(double value) { SetReal(ftFloat, value); }
  void SetAsCurrency(TCurrency value) { SetBits(ftCurrency, value.Scaled()); }
  void SetAsDate(TDate value) { SetReal(ftDate, value.Days); }
  void SetAsTime(TTime value) { SetReal(ftTime, value.Days); }
  void SetAsDateTime(TDateTime value) { SetReal(ftDateTime, value.Days); }
  void SetAsString(std::string_view value) { SetText(ftString, value); }
  void SetAsMemo(std::string_view value) { SetText(ftMemo, value); }
  void SetAsBlob(TByteSpan value) { SetText(ftBlob, AsText(value)); }

  // Takes the value of a parameter or field, but not its name.
  void SetValue(const TDbValue& value) { *this = value; }

 private:
  friend class TDbResult;

  double Real() const { return std::bit_cast<double>(FBits); }
  void SetReal(TFieldType type, double value) { SetBits(type, std::bit_cast<int64_t>(value)); }
  void SetBits(TFieldType type, int64_t bits) {
    FType = type;
    FBits = bits;
  }
  void SetText(TFieldType type, std::string_view text) {
    FText = text;
    FType = type;
  }

  int64_t ToLargeInt() const;
  double ToFloat() const;

  TFieldType FType = ftNull;
  int64_t FBits = 0;
  std::string FText;
};

// A column of the current row of a query. One can also stand alone, to hand a value to code that reads
// fields.
class TField : public TDbValue {
 public:
  explicit TField(std::string name = {}, const TDbValue& value = {})
      : TDbValue(value), FieldName(std::move(name)) {}

  std::string FieldName;
};

// The value of ":name" in a statement.
class TParam : public TDbValue {
 public:
  explicit TParam(std::string name = {}) : Name(std::move(name)) {}

  std::string Name;

  // For RETURNING ... INTO: the statement sets it, to a value of the type that it holds.
  bool IsOutput = false;
};

// Parameters in order. Names are compared ignoring ASCII case.
class TParams {
 public:
  size_t Count() const { return FItems.size(); }
  bool IsEmpty() const { return FItems.empty(); }
  TParam& operator[](size_t index) { return FItems[index]; }
  const TParam& operator[](size_t index) const { return FItems[index]; }
  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // Appends a parameter, which ends the life of references to the others.
  TParam& Add(std::string name) { return FItems.emplace_back(std::move(name)); }
  void Clear() { FItems.clear(); }

  // The first parameter of that name. Where FindParam gives null, ParamByName raises EDatabaseError.
  TParam* FindParam(std::string_view name);
  const TParam* FindParam(std::string_view name) const;
  // The same, looking first at position `hint`, which is faster where names are asked for in the list's
  // order. Where a list made by hand holds a name twice, the one at `hint` wins over the first.
  TParam* FindParam(std::string_view name, size_t hint);
  TParam& ParamByName(std::string_view name);

  // Gives each parameter the value of its namesake in `source`, if it has one.
  void AssignValues(const TParams& source);

 private:
  std::vector<TParam> FItems;
};

}  // namespace kiv
