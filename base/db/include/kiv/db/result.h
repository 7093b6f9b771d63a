#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/db/value.h>

namespace kiv {

// What a statement gave. A backend names the columns and then adds the values, row after row.
class TDbResult {
 public:
  std::vector<std::string> Columns;
  int64_t RowsAffected = 0;
  // What SQLite's last_insert_rowid() gives after the statement; the other engines leave it empty.
  std::optional<int64_t> LastInsertRowId;

  void Add(const TDbValue& value);
  void AddNull() { AddCell(ftNull, 0); }
  void AddInteger(int64_t value) { AddCell(ftLargeInt, value); }
  void AddFloat(double value) { AddCell(ftFloat, std::bit_cast<int64_t>(value)); }

  // `type` is ftString, ftMemo or ftBlob.
  void AddBytes(TFieldType type, std::string_view bytes);

  // A decimal number, as an integer or currency if one of them holds it exactly, or else as the text.
  void AddDecimal(std::string_view text);

  // ISO 8601 text as ftDate, ftTime or ftDateTime, or as the text if it lies outside their range.
  void AddMoment(TFieldType type, std::string_view text);

  // Moves the next row into `fields`, one for each column. False after the last row.
  bool ReadRow(std::span<TField> fields);

  void Clear();

 private:
  void AddCell(TFieldType type, int64_t bits);

  // For each value its type and eight bytes; those of a text give the length of what follows.
  std::string FCells;
  size_t FPosition = 0;
};

}  // namespace kiv
