// Rows of values in the form that the Firebird client library reads and fills.

#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kiv/db/result.h>

namespace kiv::firebird {

// The status vector of a call. Check takes the call's result and raises EDbServerError if it failed.
class TStatus {
 public:
  operator ISC_STATUS*() { return FVector; }
  void Check(ISC_STATUS result) const;

 private:
  ISC_STATUS_ARRAY FVector{};
};

// Blobs are read and written in a transaction.
struct TLink {
  isc_db_handle Database = 0;
  isc_tr_handle Transaction = 0;
};

// A descriptor area with the storage for its values.
class TRow {
 public:
  using TDescribe = ISC_STATUS (*)(ISC_STATUS*, isc_stmt_handle*, unsigned short, XSQLDA*);

  // The columns (isc_dsql_describe) or the parameters (isc_dsql_describe_bind) of a statement.
  TRow(isc_stmt_handle& statement, TDescribe describe);

  size_t Count() const { return FSlots.size(); }
  XSQLDA* Area() { return reinterpret_cast<XSQLDA*>(FArea.data()); }

  // For parameters. Text is borrowed from the value until the statement has run.
  void Set(size_t index, const TParam& param, TLink& link);

  // For columns: one call before the first row is fetched, and one after each.
  void PrepareToFetch(TDbResult& result);
  void AddTo(TDbResult& result, TLink& link);

 private:
  struct TSlot {
    XSQLVAR Described;
    std::string Bytes;
    short Indicator = 0;
  };

  XSQLVAR& Variable(size_t index) { return *(Area()->sqlvar + index); }

  std::vector<uint64_t> FArea;
  std::vector<TSlot> FSlots;
};

}  // namespace kiv::firebird
