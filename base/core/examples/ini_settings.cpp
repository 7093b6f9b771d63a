// Keeps settings as INI text: writes a few, prints the text, and reads them back.

#include <fmt/core.h>

#include <kiv/core/inifile.h>

int main() try {
  kiv::TIniFile settings;
  settings.WriteString("Window", "Title", "  Notes  ");
  settings.WriteInteger("Window", "Width", 800);
  settings.WriteBool("Window", "Maximised", true);
  const std::string text = settings.Text();
  fmt::print("{}\n", text);

  const kiv::TIniFile again = kiv::TIniFile::FromText(text);
  fmt::print("[{}] is {} wide; maximised: {}\n", again.ReadString("window", "title"),
             again.ReadInteger("window", "width"), again.ReadBool("window", "maximised"));
} catch (const std::exception& error) {
  fmt::print(stderr, "{}\n", error.what());
  return 1;
}
