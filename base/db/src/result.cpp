/*
 * Packs rows into one string of cells and reads them back in the order they were added. A cell is
 * a type byte and eight bytes of bits; from ftString up those bits hold a length, and that many
 * bytes follow. The adders append to FCells while ReadRow moves FPosition along it. Nothing marks
 * the end of a row, so the reader's span decides how many cells make one.
 */
#include <kiv/db/result.h>

#include <cstring>

#include <kiv/core/numbertext.h>

namespace kiv {
namespace {

constexpr size_t CellSize = 1 + sizeof(int64_t);

// Zeros after the fourth place do no harm: in "1.25000" the last other digit is at 3, within 1 +
// 4, but in "1.00001" it is at 6. Text without a point fails.
bool HasAtMostFourPlaces(std::string_view decimal) {
  const size_t point = decimal.find('.');
  return point != decimal.npos && decimal.find_last_not_of('0') <= point + 4;
}

}  // namespace

void TDbResult::AddCell(TFieldType type, int64_t bits) {
  char cell[CellSize] = {static_cast<char>(type)};
  std::memcpy(cell + 1, &bits, sizeof bits);
  FCells.append(cell, CellSize);
}

void TDbResult::Add(const TDbValue& value) {
  if (value.FType >= ftString) return AddBytes(value.FType, value.FText);
  AddCell(value.FType, value.FBits);
}

void TDbResult::AddBytes(TFieldType type, std::string_view bytes) {
  AddCell(type, static_cast<int64_t>(bytes.size()));
  FCells += bytes;
}

// Tries an integer, then a currency amount, and otherwise keeps the text, so "0.123456" loses no
// digits.
void TDbResult::AddDecimal(std::string_view text) {
  if (int64_t whole = 0; TryParseInt(text, whole)) return AddInteger(whole);
  TCurrency amount;
  if (HasAtMostFourPlaces(text) && TCurrency::TryParse(text, amount))
    return AddCell(ftCurrency, amount.Scaled());
  AddBytes(ftString, text);
}

// Text that does not parse is kept as a string instead of being refused.
void TDbResult::AddMoment(TFieldType type, std::string_view text) {
  TTime time;
  TDateTime moment;
  if (type == ftTime ? !TryParseTime(text, time) : !TryParseDateTime(text, moment))
    return AddBytes(ftString, text);
  AddCell(type, std::bit_cast<int64_t>(type == ftTime ? time.Days : moment.Days));
}

bool TDbResult::ReadRow(std::span<TField> fields) {
  // An empty span would use up no cells, and so report rows for ever.
  if (fields.empty()) return false;
  for (TDbValue& field : fields) {
    if (FPosition == FCells.size()) return false;
    const char* cell = FCells.data() + FPosition;
    field.FType = static_cast<TFieldType>(*cell);
    // The bits follow a single byte and are unaligned, hence the copy.
    std::memcpy(&field.FBits, cell + 1, sizeof field.FBits);
    FPosition += CellSize;
    if (field.FType >= ftString) {
      field.FText.assign(cell + CellSize, field.FBits);
      FPosition += field.FBits;
    }
  }
  return true;
}

void TDbResult::Clear() {
  Columns.clear();
  RowsAffected = 0;
  LastInsertRowId.reset();
  // The swap frees the buffer, where clear() would usually keep its capacity.
  std::string().swap(FCells);
  FPosition = 0;
}

}  // namespace kiv
