/*
 * Starts a child program with its standard streams tied to files in a folder, then collects its
 * exit code and texts. Wait reaps the child once and keeps the code, which also tells the
 * destructor whether a child is left to kill. RunProgram chains these steps, and OutputOf turns a
 * non-zero exit into an exception.
 */
#include <kiv/test/process.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <kiv/core/errors.h>
#include <kiv/core/files.h>
#include <kiv/core/format.h>
#include <kiv/core/text.h>

extern char** environ;

namespace kiv::test {

TProcess::TProcess(const TCommand& command, std::string_view input) {
  // Files instead of pipes: neither side can block on the other.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, FFolder.Write("in", input).c_str(), O_RDONLY, 0);
  // Write creates the file before the child opens it, so O_WRONLY needs no O_CREAT.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, FFolder.Write("out", "").c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, FFolder.Write("err", "").c_str(), O_WRONLY, 0);

  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);

  const int error = posix_spawnp(&FId, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error instead of setting errno. Throwing here skips the destructor,
  // so no kill or wait uses an unset FId.
  if (error != 0) throw EFileError("run", command[0], error);
}

TProcess::~TProcess() {
  // Until it is reaped, even a finished child keeps its id, so the signal cannot hit another
  // process.
  if (!FExitCode) kill(FId, SIGKILL);
  Wait();
}

int TProcess::Wait() {
  if (!FExitCode) {
    int status = 0;
    rusage usage{};
    while (wait4(FId, &status, 0, &usage) < 0 && errno == EINTR) continue;
    FPeakMemory = static_cast<double>(usage.ru_maxrss) * 1024;  // Counted in KiB.
    // Death by a signal follows the shell's convention: SIGKILL, 9, gives 137.
    FExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return *FExitCode;
}

std::string TProcess::Output() const { return ReadFile(FFolder.PathOf("out")); }

std::string TProcess::Errors() const { return ReadFile(FFolder.PathOf("err")); }

TRunResult RunProgram(const TCommand& command, std::string_view input) {
  TProcess process(command, input);
  // Braces evaluate from left to right, so the program has ended before its files are read.
  return {process.Wait(), process.Output(), process.Errors()};
}

std::string OutputOf(const TCommand& command, std::string_view input) {
  TRunResult result = RunProgram(command, input);
  if (result.ExitCode != 0) {
    throw EError(Format("%s exited with %d:\n%s%s", Join(command, " "), result.ExitCode, result.Output,
                        result.Errors));
  }
  return std::move(result.Output);
}

std::string ProgramPath(std::string_view name) { return JoinPath(KIV_PROGRAM_DIR, name); }

}  // namespace kiv::test
