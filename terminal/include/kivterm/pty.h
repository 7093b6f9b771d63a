// Running a program on a pseudo-terminal.

#pragma once

#include <sys/types.h>

#include <deque>
#include <string>
#include <vector>

#include <kiv/core/handle.h>
#include <kiv/terminal/errors.h>
#include <kivterm/connection.h>

namespace kivterm {

class TUnixPseudoTerminal {
 public:
  // Starts `program`, looked up in PATH, without a shell and with TERM=xterm-256color. The arguments do not
  // include its name. Raises ETerminal if it cannot be started.
  TUnixPseudoTerminal(const std::string& program, const std::vector<std::string>& arguments, int width,
                      int height);
  TUnixPseudoTerminal(const TUnixPseudoTerminal&) = delete;
  TUnixPseudoTerminal& operator=(const TUnixPseudoTerminal&) = delete;

  // Hangs up, and reaps the child. One that has not ended within a second is killed.
  ~TUnixPseudoTerminal();

  // The master side, which does not block.
  int Descriptor() const { return FMaster.Get(); }
  pid_t ChildId() const { return FChild; }

  bool HasEnded();
  void Resize(int width, int height);

 private:
  kiv::TDescriptor FMaster;
  pid_t FChild = 0;
  bool FEnded = false;
};

class TTerminalInputOutputConnection_UnixPty : public ITerminalInputOutputConnection {
 public:
  static constexpr size_t MaxBufferedBytes = 16 << 20;

  TTerminalInputOutputConnection_UnixPty(const std::string& program,
                                         const std::vector<std::string>& arguments, int width, int height)
      : FPty(program, arguments, width, height) {}

  bool IsDataAvailable() override;
  bool IsClosed() override { return FPty.HasEnded(); }
  ptrdiff_t Read(std::span<char> buffer) override;

  // Waits until the child has taken everything, and meanwhile keeps its output for Read. Returns early if the
  // child goes away; raises ETerminal if it writes MaxBufferedBytes without reading, rather than lose bytes.
  void Write(std::string_view bytes) override;
  // When the child takes nothing, waits up to 10 ms for it to read or write, so that a terminal whose keys
  // wait for it does not spin.
  size_t WriteAvailable(std::string_view bytes) override;

  void Resize(int width, int height) override { FPty.Resize(width, height); }

 private:
  ptrdiff_t ReadAhead();
  size_t WriteNow(std::string_view bytes);
  bool WaitUntilWritable();

  TUnixPseudoTerminal FPty;
  std::deque<char> FBuffered;
};

}  // namespace kivterm
