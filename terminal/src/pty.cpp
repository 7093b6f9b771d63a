#include <kivterm/pty.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <libutil.h>
#endif

#include <algorithm>
#include <csignal>

#include <kiv/core/arithmetic.h>

#include "posixio.h"

extern char** environ;

namespace kivterm {
namespace {

constexpr int HangUpGraceMilliseconds = 1000;

winsize WindowSize(int width, int height) {
  return {kiv::Saturate<uint16_t>(height), kiv::Saturate<uint16_t>(width)};
}

// Ours, without what describes the terminal that we run on ourselves.
std::vector<const char*> ChildEnvironment() {
  std::vector<const char*> entries{"TERM=xterm-256color"};
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view name(*entry, std::strcspn(*entry, "="));
    if (name != "TERM" && name != "TERM_PROGRAM" && name != "COLUMNS" && name != "LINES")
      entries.push_back(*entry);
  }
  entries.push_back(nullptr);
  return entries;
}

// Runs in the child, so it must not allocate. A failure goes to `report` as its errno.
[[noreturn]] void Execute(const char** arguments, const char** environment, int report) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGCHLD, SIGTSTP}) signal(number, SIG_DFL);
  environ = const_cast<char**>(environment);
  execvp(arguments[0], const_cast<char**>(arguments));
  const int code = errno;
  [[maybe_unused]] const ssize_t written = write(report, &code, sizeof code);
  _exit(127);
}

void Reap(pid_t child) {
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) continue;
}

}  // namespace

TUnixPseudoTerminal::TUnixPseudoTerminal(const std::string& program,
                                         const std::vector<std::string>& arguments, int width, int height) {
  std::vector<const char*> command{program.c_str()};
  for (const std::string& argument : arguments) command.push_back(argument.c_str());
  command.push_back(nullptr);
  std::vector<const char*> environment = ChildEnvironment();

  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) kiv::RaiseSystemError("create a pipe");
  kiv::TDescriptor reports(ends[0]), reporter(ends[1]);
  int master = -1;
  winsize size = WindowSize(width, height);
  FChild = forkpty(&master, nullptr, nullptr, &size);
  if (FChild < 0) kiv::RaiseSystemError("open a pseudo-terminal");
  if (FChild == 0) Execute(command.data(), environment.data(), reporter.Get());
  FMaster.Reset(master);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

  reporter.Reset();
  int code = 0;
  while (read(reports.Get(), &code, sizeof code) < 0 && errno == EINTR) continue;
  if (code != 0) {
    Reap(FChild);
    kiv::RaiseSystemError(fmt::format("run \"{}\"", program), code);
  }
}

TUnixPseudoTerminal::~TUnixPseudoTerminal() {
  FMaster.Reset();
  for (int waited = 0; waited < HangUpGraceMilliseconds && !HasEnded(); ++waited) poll(nullptr, 0, 1);
  if (HasEnded()) return;
  kill(FChild, SIGKILL);
  Reap(FChild);
}

bool TUnixPseudoTerminal::HasEnded() {
  FEnded = FEnded || waitpid(FChild, nullptr, WNOHANG) != 0;  // An error means that it was reaped elsewhere.
  return FEnded;
}

void TUnixPseudoTerminal::Resize(int width, int height) {
  const winsize size = WindowSize(width, height);
  ioctl(FMaster.Get(), TIOCSWINSZ, &size);
}

bool TTerminalInputOutputConnection_UnixPty::IsDataAvailable() {
  pollfd request{FPty.Descriptor(), POLLIN, 0};
  return !FBuffered.empty() || poll(&request, 1, 0) > 0;
}

ptrdiff_t TTerminalInputOutputConnection_UnixPty::ReadAhead() {
  char buffer[16384];
  const ssize_t count = read(FPty.Descriptor(), buffer, sizeof buffer);
  if (count > 0) FBuffered.insert(FBuffered.end(), buffer, buffer + count);
  return count;
}

ptrdiff_t TTerminalInputOutputConnection_UnixPty::Read(std::span<char> buffer) {
  if (FBuffered.empty()) {
    if (const ptrdiff_t count = ReadAhead(); count <= 0) return count;
  }
  const auto count = static_cast<ptrdiff_t>(std::min(buffer.size(), FBuffered.size()));
  std::copy_n(FBuffered.begin(), count, buffer.begin());
  FBuffered.erase(FBuffered.begin(), FBuffered.begin() + count);
  return count;
}

size_t TTerminalInputOutputConnection_UnixPty::WriteAvailable(std::string_view bytes) {
  constexpr int PauseMilliseconds = 10;
  const size_t done = WriteNow(bytes);
  if (done == 0 && !bytes.empty() && FBuffered.empty()) {
    pollfd request{FPty.Descriptor(), POLLIN | POLLOUT, 0};
    poll(&request, 1, PauseMilliseconds);
  }
  return done;
}

size_t TTerminalInputOutputConnection_UnixPty::WriteNow(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count = write(FPty.Descriptor(), bytes.data() + done, bytes.size() - done);
    if (count >= 0) {
      done += static_cast<size_t>(count);
    } else if (errno != EINTR) {
      break;
    }
  }
  return done;
}

void TTerminalInputOutputConnection_UnixPty::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    bytes.remove_prefix(WriteNow(bytes));
    if (!bytes.empty() && !WaitUntilWritable()) return;
  }
}

// The child may itself be waiting for us to read, so we do. False if the child has gone.
bool TTerminalInputOutputConnection_UnixPty::WaitUntilWritable() {
  constexpr int ChildCheckMilliseconds = 100;
  if (FPty.HasEnded()) return false;
  if (FBuffered.size() >= MaxBufferedBytes) {
    throw kiv::ETerminal(
        fmt::format("The program does not read what is written to it, and has written {} bytes "
                    "meanwhile",
                    FBuffered.size()));
  }
  pollfd request{FPty.Descriptor(), POLLIN | POLLOUT, 0};
  if (poll(&request, 1, ChildCheckMilliseconds) < 0) return errno == EINTR;
  if (request.revents & POLLIN) ReadAhead();
  return !(request.revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace kivterm
