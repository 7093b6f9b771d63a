#include <signal.h>

#include <iostream>
#include <string>
#include <vector>

#include <trevi/output.h>

#include "app.h"

namespace {

// A run that is stopped leaves the folders as they were, and still ends as the signal says.
void AbandonAndEnd(int signal) {
  trevi::AbandonOutputFiles();
  raise(signal);  // Handled as by default, since SA_RESETHAND restored that, once this handler returns.
}

// A signal that the caller ignores, as nohup ignores SIGHUP, stays ignored.
void AbandonOnSignals() {
  struct sigaction action {};
  action.sa_handler = AbandonAndEnd;
  action.sa_flags = SA_RESETHAND;
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) {
    struct sigaction inherited {};
    if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler != SIG_IGN)
      sigaction(signal, &action, nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  AbandonOnSignals();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return drelgen::TDrelgenApp(std::cout).Run(arguments);
}
