// The engine converts between the type that a variable names and the one that the statement has, so each
// value is sent in its own type, and fetched in the widest of its family.

#include "backends/firebird_row.h"

#include <cstring>

#include <kiv/core/arithmetic.h>
#include <kiv/core/scopeexit.h>
#include <kiv/core/text.h>

namespace kiv::firebird {
namespace {

// This is the day number of 1970-01-01.
constexpr int64_t UnixEpochDate = 40'587;  // Dates count the days since 1858-11-17.
constexpr int64_t TicksPerMillisecond = ISC_TIME_SECONDS_PRECISION / 1000;
constexpr short OctetsCharSet = 1;
// A segment's length travels as an unsigned short, so this must stay below 65,536. ReadBlob also
// keeps a buffer of this size on the stack.
constexpr size_t SegmentSize = 32'000;

short TypeOf(const XSQLVAR& variable) { return static_cast<short>(variable.sqltype & ~1); }

// The lowest bit of the type says that there is a null indicator.
void Retype(XSQLVAR& variable, int type, size_t length) {
  variable.sqltype = static_cast<short>(type | 1);
  variable.sqllen = static_cast<short>(length);
}

// Copies the bytes, because a character buffer need not be aligned for T.
template <class T>
T Load(const XSQLVAR& variable) {
  T value;
  std::memcpy(&value, variable.sqldata, sizeof value);
  return value;
}

// Rounds down, not towards zero, so that moments before 1970 get a time of day that is not
// negative. One millisecond before 1970 is day -1 and 86,399,999 ms, stored as date 40,586 and
// 863,999,990 ticks.
ISC_TIMESTAMP ToTimestamp(TDateTime moment) {
  CheckWithinCalendar(moment);
  const int64_t milliseconds = ToUnixMilliseconds(moment);
  return {static_cast<ISC_DATE>(FloorDiv(milliseconds, MillisecondsPerDay) + UnixEpochDate),
          static_cast<ISC_TIME>(FloorMod(milliseconds, MillisecondsPerDay) * TicksPerMillisecond)};
}

// The division drops the tenths of a millisecond that a tick can hold.
TDateTime FromTimestamp(ISC_TIMESTAMP stamp) {
  return FromUnixMilliseconds((stamp.timestamp_date - UnixEpochDate) * MillisecondsPerDay +
                              stamp.timestamp_time / TicksPerMillisecond);
}

// Stores the bytes as a new blob in the current transaction and returns its id, which is what the
// parameter then carries. 70,000 bytes go as segments of 32,000, 32,000 and 6,000; empty input
// makes a blob without segments.
ISC_QUAD WriteBlob(std::string_view bytes, TLink& link) {
  TStatus status;
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  status.Check(isc_create_blob2(status, &link.Database, &link.Transaction, &blob, &id, 0, nullptr));
  // Discards the unfinished blob if a segment or the closing fails. It is dismissed only once the
  // blob is closed.
  TScopeExit cancel([&] { isc_cancel_blob(status, &blob); });
  for (size_t at = 0; at < bytes.size(); at += SegmentSize) {
    const std::string_view segment = bytes.substr(at, SegmentSize);
    status.Check(isc_put_segment(status, &blob, static_cast<unsigned short>(segment.size()), segment.data()));
  }
  status.Check(isc_close_blob(status, &blob));
  cancel.Dismiss();
  return id;
}

std::string ReadBlob(ISC_QUAD id, TLink& link) {
  TStatus status;
  isc_blob_handle blob = 0;
  status.Check(isc_open_blob2(status, &link.Database, &link.Transaction, &blob, &id, 0, nullptr));
  const TScopeExit close([&] { isc_close_blob(status, &blob); });
  std::string bytes;
  char segment[SegmentSize];
  for (;;) {
    unsigned short length = 0;
    const ISC_STATUS outcome = isc_get_segment(status, &blob, &length, sizeof segment, segment);
    if (outcome == isc_segstr_eof) return bytes;
    // This status means that the buffer took only a part of the segment. The part is kept and the
    // next call brings more.
    if (outcome != isc_segment) status.Check(outcome);
    bytes.append(segment, length);
  }
}

// Places the decimal point in the digits, padding with zeros so that one digit stands before it.
// 12345 at scale -2 gives "123.45", and -5 gives first "-005" and then "-0.05".
void AddScaled(int64_t digits, int scale, TDbResult& result) {
  if (scale >= 0) return result.AddInteger(digits);
  std::string text = std::to_string(digits);
  const size_t sign = digits < 0 ? 1 : 0;
  const auto places = static_cast<size_t>(-scale);
  if (text.size() - sign <= places) text.insert(sign, places + 1 - (text.size() - sign), '0');
  result.AddDecimal(text.insert(text.size() - places, "."));
}

// Expects the types that PrepareToFetch has set, so short integers, single floats and CHAR have no
// case here.
void AddValue(const XSQLVAR& variable, TDbResult& result, TLink& link) {
  TDbValue value;
  switch (TypeOf(variable)) {
    case SQL_INT64:
      return AddScaled(Load<int64_t>(variable), variable.sqlscale, result);
    case SQL_DOUBLE:
      return result.AddFloat(Load<double>(variable));
    case SQL_VARYING:
      // The value starts with a two-byte length. The low byte of the subtype is the character set,
      // and OCTETS marks bytes that are not text.
      return result.AddBytes((variable.sqlsubtype & 0xFF) == OctetsCharSet ? ftBlob : ftString,
                             {variable.sqldata + sizeof(uint16_t), Load<uint16_t>(variable)});
    case SQL_BLOB:
      return result.AddBytes(variable.sqlsubtype == isc_blob_text ? ftMemo : ftBlob,
                             ReadBlob(Load<ISC_QUAD>(variable), link));
    case SQL_BOOLEAN:
      value.SetAsBoolean(Load<uint8_t>(variable) != 0);
      break;
    case SQL_TYPE_DATE:
      value.SetAsDate(DateOf(FromTimestamp({Load<ISC_DATE>(variable), 0})));
      break;
    case SQL_TYPE_TIME: {
      // Whole milliseconds, as for time stamps.
      const int64_t milliseconds = Load<ISC_TIME>(variable) / TicksPerMillisecond;
      // A time is a fraction of a day: 06:00 is 21,600,000 ms, or 0.25.
      value.SetAsTime({static_cast<double>(milliseconds) / MillisecondsPerDay});
      break;
    }
    case SQL_TIMESTAMP:
      value.SetAsDateTime(FromTimestamp(Load<ISC_TIMESTAMP>(variable)));
      break;
    default:
      throw EDatabaseError(
          Concat("The Firebird type ", std::to_string(TypeOf(variable)), " is not supported"));
  }
  result.Add(value);
}

}  // namespace

void TStatus::Check(ISC_STATUS result) const {
  if (result == 0) return;
  std::string message;
  char line[1024];
  // Each call writes one message and moves the pointer on to the next; 0 means that none is left.
  for (const ISC_STATUS* rest = FVector; fb_interpret(line, sizeof line, &rest) != 0;) {
    message.append(message.empty() ? "" : "; ").append(line);
  }
  char state[FB_SQLSTATE_SIZE] = {};
  fb_sqlstate(state, FVector);
  throw EDbServerError(message, static_cast<int>(result), state);
}

TRow::TRow(isc_stmt_handle& statement, TDescribe describe) {
  TStatus status;
  // Starts with room for 16 variables. The library reports the true number in sqld, so a statement
  // with 20 is described a second time with room for 20.
  short count = 16;
  do {
    // Elements of eight bytes keep the area aligned for its pointers, and the extra one makes up
    // for the division rounding down.
    FArea.assign(XSQLDA_LENGTH(count) / sizeof(uint64_t) + 1, 0);
    Area()->version = SQLDA_VERSION1;
    Area()->sqln = count;
    status.Check(describe(status, &statement, SQLDA_VERSION1, Area()));
    count = Area()->sqld;
  } while (count > Area()->sqln);
  // The description is kept because Set overwrites the variable. From here on the slots must not
  // move, as variables point to their indicators and bytes.
  for (short i = 0; i < count; ++i) FSlots.push_back({Variable(i)});
}

void TRow::Set(size_t index, const TParam& param, TLink& link) {
  TSlot& slot = FSlots[index];
  // Starts from the description again, since an earlier run may have left another type, length or
  // subtype.
  XSQLVAR& variable = Variable(index) = slot.Described;
  slot.Indicator = param.IsNull() ? -1 : 0;
  variable.sqlind = &slot.Indicator;
  // Copies the value into the slot, where it stays until execution, and points the variable at it.
  const auto store = [&](int type, const auto& value, short scale = 0) {
    slot.Bytes.assign(reinterpret_cast<const char*>(&value), sizeof value);
    Retype(variable, type, sizeof value);
    variable.sqldata = slot.Bytes.data();
    variable.sqlscale = scale;
    variable.sqlsubtype = 0;
  };

  const short wanted = TypeOf(variable);
  if (param.IsNull() || wanted == SQL_NULL) {  // The second is the type of "? IS NULL".
    // A null goes as text of length 0, with the indicator at -1.
    store(wanted == SQL_NULL ? SQL_NULL : SQL_TEXT, char{});
    variable.sqllen = 0;
    return;
  }
  if (wanted == SQL_BOOLEAN) return store(SQL_BOOLEAN, static_cast<uint8_t>(param.AsBoolean()));
  if (wanted == SQL_BLOB) {
    // The blob keeps the described scale and subtype, which store would otherwise set to 0.
    store(SQL_BLOB, WriteBlob(param.AsString(), link), slot.Described.sqlscale);
    variable.sqlsubtype = slot.Described.sqlsubtype;
    return;
  }
  switch (param.DataType()) {
    case ftBoolean:
    case ftInteger:
    case ftLargeInt:
      return store(SQL_INT64, param.AsLargeInt());
    case ftFloat:
      return store(SQL_DOUBLE, param.AsFloat());
    case ftCurrency:
      // Sent as a scaled integer: 12.34 is 123,400 with four decimal places.
      return store(SQL_INT64, param.AsCurrency().Scaled(), -4);
    case ftDate:
      return store(SQL_TYPE_DATE, ToTimestamp(param.AsDateTime()).timestamp_date);
    case ftTime:
      return store(SQL_TYPE_TIME, ToTimestamp(param.AsDateTime()).timestamp_time);
    case ftDateTime:
      return store(SQL_TIMESTAMP, ToTimestamp(param.AsDateTime()));
    default:
      // The length field is a signed short, so text ends at 32,767 bytes.
      if (param.View().size() > INT16_MAX)
        throw EDatabaseError(Concat("The value of :", param.Name, " is too long"));
      // For text the subtype names the character set. That of another type means something else
      // and must not be taken for one.
      if (wanted != SQL_TEXT && wanted != SQL_VARYING) variable.sqlsubtype = 0;
      Retype(variable, SQL_TEXT, param.View().size());
      variable.sqldata = const_cast<char*>(param.View().data());
      variable.sqlscale = 0;
  }
}

void TRow::PrepareToFetch(TDbResult& result) {
  for (size_t i = 0; i < Count(); ++i) {
    XSQLVAR& variable = Variable(i);
    result.Columns.emplace_back(variable.aliasname, variable.aliasname_length);
    switch (const short type = TypeOf(variable)) {
      case SQL_SHORT:
      case SQL_LONG:
        // The scale is left as described, so AddScaled still places the point of a NUMERIC column.
        Retype(variable, SQL_INT64, sizeof(int64_t));
        break;
      case SQL_FLOAT:
        Retype(variable, SQL_DOUBLE, sizeof(double));
        break;
      default:
        // As SQL_TEXT, a CHAR would be padded to the most bytes that its characters can take.
        Retype(variable, type == SQL_TEXT ? SQL_VARYING : type, variable.sqllen);
    }
    // Two bytes more hold the length in front of a VARCHAR. The cast keeps a length above 32,767
    // from turning negative.
    FSlots[i].Bytes.resize(static_cast<uint16_t>(variable.sqllen) + sizeof(uint16_t));
    variable.sqldata = FSlots[i].Bytes.data();
    variable.sqlind = &FSlots[i].Indicator;
  }
}

void TRow::AddTo(TDbResult& result, TLink& link) {
  for (size_t i = 0; i < Count(); ++i) {
    // A negative indicator means null, and the bytes may then be left from an earlier row.
    if (FSlots[i].Indicator < 0) {
      result.AddNull();
    } else {
      AddValue(Variable(i), result, link);
    }
  }
}

}  // namespace kiv::firebird
