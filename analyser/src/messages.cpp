/*
 * Maps message keys to templates in one table for the whole process and fills their "%s" slots
 * with arguments. A key that is not registered is shown itself, followed by its arguments.
 */
#include <kivsonar/messages.h>

#include <kiv/core/stringmap.h>

namespace kivsonar {
namespace {

kiv::TStringMap<std::string>& Messages() {
  // Built on first use, so messages can be registered even during static initialisation.
  static kiv::TStringMap<std::string> messages = {
      {MessageKeyOf("ScanError"), "%s"},
      {MessageKeyOf("ParseError"), "%s"},
      {MessageKeyOf("ResolveError"), "%s"},
      {MessageKeyOf("FileNotFound"), "%s"},
  };
  return messages;
}

}  // namespace

std::string MessageKeyOf(std::string_view ruleId) { return kiv::Concat("rule.", ruleId, ".message"); }

void RegisterMessage(std::string_view key, std::string_view text) { Messages()[std::string(key)] = text; }

std::string FormatMessage(std::string_view key, std::span<const std::string> args) {
  const std::string* text = kiv::FindValue(Messages(), key);
  if (!text) return args.empty() ? std::string(key) : kiv::Concat(key, ": ", kiv::Join(args, ", "));

  std::string message;
  std::string_view rest = *text;
  // Inserted arguments are not searched again, so a "%s" within one survives. Surplus arguments
  // are dropped and surplus slots stay.
  for (const std::string& arg : args) {
    const size_t slot = rest.find("%s");
    if (slot == rest.npos) break;
    message.append(rest.substr(0, slot)).append(arg);
    rest.remove_prefix(slot + 2);
  }
  return message.append(rest);
}

}  // namespace kivsonar
