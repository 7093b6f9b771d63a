/*
 * Decides whether a column in the database has the type that the schema expects, and whether
 * changing it could lose data. Type texts are split into name, length and scale, and synonyms are
 * then mapped to one canonical name with a family and a rank. ColumnTypeMatches and
 * IsNarrowingTypeChange both bring the two sides into this form before they compare them. Lengths
 * of zero mean that none is known.
 */
#include <ledra/schema.h>

#include <kiv/core/numbertext.h>
#include <kiv/core/text.h>

namespace ledra {
namespace {

using kiv::Trim;

// Within a family, a type of a higher rank holds every value of a lower one.
enum class TFamily : uint8_t { None, Integer, Text };

struct TTypeGroup {
  std::string_view Name;
  std::string_view Synonyms;  // Each between commas.
  TFamily Family = TFamily::None;
  int Rank = 0;
};

// Names and synonyms are in upper case, as ParseSQLType delivers them. A synonym list needs its
// first and last comma, or GroupOf misses the entries at its ends.
constexpr TTypeGroup TypeGroups[] = {
    {"SMALLINT", ",INT2,TINYINT,", TFamily::Integer, 1},
    {"INT", ",INTEGER,INT4,SERIAL,SERIAL4,MEDIUMINT,", TFamily::Integer, 2},
    {"BIGINT", ",INT8,BIGSERIAL,SERIAL8,", TFamily::Integer, 3},
    {"CHAR", ",CHARACTER,BPCHAR,NCHAR,", TFamily::Text, 1},
    {"VARCHAR", ",CHARACTER VARYING,VARCHAR2,NVARCHAR,NVARCHAR2,VARYING,", TFamily::Text, 2},
    {"TEXT", ",CLOB,MEMO,BLOB SUB_TYPE 1,BLOB SUB_TYPE TEXT,LONGTEXT,MEDIUMTEXT,TINYTEXT,NTEXT,",
     TFamily::Text, 3},
    {"BOOL", ",BOOLEAN,BIT,"},
    {"DECIMAL", ",NUMERIC,NUMBER,DEC,"},
    {"FLOAT", ",REAL,DOUBLE,DOUBLE PRECISION,FLOAT4,FLOAT8,BINARY_DOUBLE,BINARY_FLOAT,"},
    {"TIMESTAMP", ",TIMESTAMP WITHOUT TIME ZONE,DATETIME,DATETIME2,SMALLDATETIME,"},
    {"TIME", ",TIME WITHOUT TIME ZONE,"},
    {"BLOB", ",BYTEA,BLOB SUB_TYPE 0,BLOB SUB_TYPE BINARY,LONGBLOB,MEDIUMBLOB,VARBINARY,IMAGE,"},
};

TTypeGroup GroupOf(std::string_view name) {
  // With the commas around it, a name matches whole entries only: ",INT2," is found, but "INT" is
  // not taken for a part of "INTEGER".
  const std::string item = kiv::Concat(",", name, ",");
  for (const TTypeGroup& group : TypeGroups) {
    if (name == group.Name || kiv::Contains(group.Synonyms, item)) return group;
  }
  // An unknown type forms a group of its own, without family or rank. Its name is a view of the
  // caller's text and lives no longer than that.
  return {name};
}

// A type under its canonical name.
struct TCanonicalType : TSQLType {
  explicit TCanonicalType(std::string_view text) : TSQLType(ParseSQLType(text)) {
    const TTypeGroup group = GroupOf(BaseName);
    Family = group.Family;
    Rank = group.Rank;
    // For an unknown type, group.Name is a view of BaseName itself, so the text is copied before
    // BaseName is overwritten.
    BaseName = std::string(group.Name);
  }

  // Most catalogs report the size apart from the type's name.
  explicit TCanonicalType(const TOPColumnInfo& column) : TCanonicalType(column.DataType) {
    // A length within the type's text wins over the catalog's separate figures.
    if (Length != 0) return;
    Length = IsDecimal() ? column.NumPrecision : column.MaxLength;
    if (IsDecimal()) Scale = column.NumScale;
  }

  bool IsDecimal() const { return BaseName == "DECIMAL"; }
  bool HasLength() const { return BaseName == "CHAR" || BaseName == "VARCHAR"; }
  // The digits before the decimal point: DECIMAL(10,2) has 8. The subtraction is done in 64 bits,
  // so it cannot overflow.
  int64_t IntegerDigits() const { return int64_t{Length} - Scale; }

  TFamily Family;
  int Rank;
};

}  // namespace

std::optional<size_t> TOPSchemaInfo::FindTable(std::string_view name) const {
  for (size_t i = 0; i < Tables.size(); ++i) {
    if (kiv::SameText(Tables[i].Name, name)) return i;
  }
  return std::nullopt;
}

std::string_view CanonicalTypeName(std::string_view typeName) { return GroupOf(typeName).Name; }

// "decimal(10, 2)" gives DECIMAL, 10 and 2. Words after the parenthesis rejoin the name, so
// "timestamp(6) without time zone" gives TIMESTAMP WITHOUT TIME ZONE with length 6. An argument
// that is no number becomes 0, as in VARCHAR(MAX).
TSQLType ParseSQLType(std::string_view text) {
  const std::string upper = kiv::UpperCase(Trim(text));
  text = upper;
  const size_t open = text.find('(');
  if (open == text.npos) return {upper};
  // A closing parenthesis before the opening one counts as absent; the arguments then run to the
  // end of the text.
  const size_t close = text.find(')') > open ? text.find(')') : text.npos;
  const std::string_view rest = close == text.npos ? "" : text.substr(close + 1);
  const std::string_view arguments = text.substr(0, close).substr(open + 1);
  const size_t comma = arguments.find(',');
  return {std::string(Trim(kiv::Concat(Trim(text.substr(0, open)), " ", Trim(rest)))),
          kiv::ParseIntOr(Trim(arguments.substr(0, comma)), 0),
          comma == text.npos ? 0 : kiv::ParseIntOr(Trim(arguments.substr(comma + 1)), 0)};
}

std::string ExtractBaseType(std::string_view definition) {
  for (const std::string_view part : {" NOT ", " UNIQUE", " DEFAULT "}) {
    // Where the part does not occur, the search gives npos and the text stays whole. "VARCHAR(50)
    // DEFAULT 'x' NOT NULL" loses its end at NOT first and then at DEFAULT, which leaves
    // VARCHAR(50).
    definition = definition.substr(0, kiv::FindText(definition, part));
  }
  return std::string(Trim(definition));
}

bool ColumnTypeMatches(std::string_view expected, const TOPColumnInfo& column) {
  const TCanonicalType wanted(expected);
  const TCanonicalType actual(column);
  if (wanted.BaseName != actual.BaseName) return false;
  // A length that either side does not know is no difference.
  if (wanted.Length == 0 || actual.Length <= 0) return true;
  if (wanted.IsDecimal()) return wanted.Length == actual.Length && wanted.Scale == actual.Scale;
  // Beyond decimals, length counts for CHAR and VARCHAR alone, so the display width in INT(11)
  // does not matter.
  return !wanted.HasLength() || wanted.Length == actual.Length;
}

bool IsNarrowingTypeChange(std::string_view expected, const TOPColumnInfo& column) {
  const TCanonicalType wanted(expected);
  const TCanonicalType actual(column);
  // A BIGINT column narrows to INT, since rank 3 falls to 2. A CHAR(100) column narrows to
  // VARCHAR(50) in spite of the higher rank, because of its length.
  if (wanted.Family != TFamily::None && wanted.Family == actual.Family) {
    return wanted.Rank < actual.Rank ||
           (wanted.HasLength() && wanted.Length > 0 && actual.Length > wanted.Length);
  }
  if (wanted.IsDecimal() && actual.IsDecimal()) {
    // Both sides of the decimal point must still fit. DECIMAL(10,2) to DECIMAL(12,4) keeps 8
    // integer digits and does not narrow; to DECIMAL(10,4) leaves 6 and does.
    return wanted.Length > 0 && actual.Length > 0 &&
           (actual.Scale > wanted.Scale || actual.IntegerDigits() > wanted.IntegerDigits());
  }
  // Between families, or without one, a different name counts as narrowing, even from INT to TEXT.
  return wanted.BaseName != actual.BaseName;
}

}  // namespace ledra
