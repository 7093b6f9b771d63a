// ngtcp2's example programs as the other side.

#pragma once

#include <kiv/test/process.h>

namespace kivquic {

// A gtlsserver on the loopback interface, ready to answer.
class TPeerServer {
 public:
  explicit TPeerServer(const kiv::test::TCommand& options);

  uint16_t Port() const { return FPort; }

 private:
  uint16_t FPort;
  kiv::test::TProcess FProcess;
};

// The command for a gtlsclient that fetches one path and then ends.
kiv::test::TCommand PeerClientCommand(uint16_t port, const std::string& path,
                                      const kiv::test::TCommand& options);

}  // namespace kivquic
