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

}  // namespace kiv
