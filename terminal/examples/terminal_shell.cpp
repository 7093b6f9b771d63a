// Runs a command, or the user's shell, in a terminal on the console or in a window.
//
//   terminal_shell [--window] [COMMAND [ARGUMENT...]]

#include <fmt/core.h>

#include <cstdlib>

#include <kivterm/console.h>
#include <kivterm/pty.h>
#include <kivterm/window.h>

template <class TKind>
void Run(const std::string& program, const std::vector<std::string>& arguments) {
  TKind terminal;
  terminal.Connection = std::make_shared<kivterm::TTerminalInputOutputConnection_UnixPty>(
      program, arguments, terminal.GetWidth(), terminal.GetHeight());
  terminal.Run();
}

int main(int argc, char** argv) try {
  const bool inWindow = argc > 1 && argv[1] == std::string_view("--window");
  std::vector<std::string> command(argv + (inWindow ? 2 : 1), argv + argc);
  if (command.empty()) command = {std::getenv("SHELL") ? std::getenv("SHELL") : "sh"};

  const auto run = inWindow ? Run<kivterm::TWindowTerminal> : Run<kivterm::TConsoleTerminal>;
  run(command[0], {command.begin() + 1, command.end()});
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
