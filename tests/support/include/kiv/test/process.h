// Running other programs: the tools that check our output, and the peers that we talk to.

#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kiv/test/tempfolder.h>

namespace kiv::test {

// A program and its arguments. No shell is involved; the program is looked up in PATH.
using TCommand = std::vector<std::string>;

// A child process that runs beside the test. The destructor kills it if it is still running.
class TProcess {
 public:
  // Starts `command` with `input` as its standard input. Raises EFileError if the program is absent.
  explicit TProcess(const TCommand& command, std::string_view input = {});
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess();

  pid_t Id() const { return FId; }

  // Waits for the end. Returns the exit code, or 128 plus the number of the signal that ended it.
  int Wait();
  // The largest resident size that it reached, in bytes; known once Wait has returned.
  double PeakMemory() const { return FPeakMemory; }

  // What it has written so far to its standard output and standard error.
  std::string Output() const;
  std::string Errors() const;

 private:
  TTempFolder FFolder;
  pid_t FId = 0;
  std::optional<int> FExitCode;
  double FPeakMemory = 0;
};

struct TRunResult {
  int ExitCode = 0;
  std::string Output;
  std::string Errors;
};

// Runs `command` to its end.
TRunResult RunProgram(const TCommand& command, std::string_view input = {});

// Runs `command` and returns its standard output. Raises EError, with its messages, unless it succeeds.
std::string OutputOf(const TCommand& command, std::string_view input = {});

// The path of a program or example of this build.
std::string ProgramPath(std::string_view name);

// The interpreter that sees Debian's python3-* packages, which the first one in PATH may not.
inline constexpr const char* Python = "/usr/bin/python3";

}  // namespace kiv::test
