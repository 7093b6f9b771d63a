#pragma once

#include <kiv/net/kivhttp2connection.h>

namespace kiv {

// While it lives, the connection may be shed by others. Only connections that wait through WaitForInput can
// be, as only they notice in time.
class TH2Connection::TSheddable {
 public:
  explicit TSheddable(TH2Connection& connection);
  TSheddable(const TSheddable&) = delete;
  TSheddable& operator=(const TSheddable&) = delete;
  ~TSheddable();

 private:
  TH2Connection& FConnection;
};

// What came within the first windows of streams, before the budget set anything aside for it, is counted by
// the budget as all else, but could go far beyond it: many streams of many connections may bring it at once.
// All connections together take no more of it than the budget again.
bool TakeUncredited(size_t bytes, size_t budget);
void ReleaseUncredited(size_t bytes);

}  // namespace kiv
