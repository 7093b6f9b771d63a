/*
 * Runs terminal_shell under bash scripts, in tmux and on xvfb-run's display.
 */
#include <gtest/gtest.h>

#include <kiv/core/files.h>
#include <kiv/test/process.h>

namespace kiv::test {
namespace {

TEST(ConsoleTerminal, LooksLikeADirectRunInTmux) {
  const TTempFolder folder;
  OutputOf({"bash", KIV_TEST_DIR "/inside_tmux.sh", ProgramPath("terminal_shell"), folder.Path()});
}

TEST(WindowTerminal, TakesKeysAndClicksAndDraws) {
  const TTempFolder folder;
  OutputOf(
      {"xvfb-run", "-a", "bash", KIV_TEST_DIR "/in_window.sh", ProgramPath("terminal_shell"), folder.Path()});
  // In order: a, B, Ctrl+C, Alt+X, Up, Ctrl+F5, Enter, then the left button pressed and released
  // in the first cell.
  EXPECT_EQ(ReadFile(folder.PathOf("input")), "aB\003\033x\033[A\033[15;5~\r\033[<0;1;1M\033[<0;1;1m");
}

}  // namespace
}  // namespace kiv::test
