#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include <trevi/logging.h>
#include <trevi/output.h>

#include "app.h"

namespace {

// A run that is stopped leaves the folders as they were, and still ends as the signal says.
void AbandonAndEnd(int signal) {
  trevi::AbandonOutputFiles();
  raise(signal);  // Handled as by default, since SA_RESETHAND restored that, once this handler returns.
}

// Each signal that ends a process by default, but those of a fault in the program. A signal that the caller
// ignores, as nohup ignores SIGHUP, stays ignored. A file larger than the limit of `ulimit -f` is refused as
// a full disk is, by a write that fails, rather than by a signal.
void AbandonOnSignals() {
  struct sigaction action {};
  action.sa_handler = AbandonAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigfillset(&action.sa_mask);
  const auto abandonOn = [&](int signal) {
    struct sigaction inherited {};
    if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
      sigaction(signal, &action, nullptr);
  };
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGXCPU,
                           SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT})
    abandonOn(signal);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) abandonOn(signal);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  AbandonOnSignals();
  // The program reports each failure itself, with its cause, on standard output.
  trevi::SetLogEnabled(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return drelgen::TDrelgenApp(std::cout).Run(arguments);
}
