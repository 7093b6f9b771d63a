// The runtime unit is the same for every API. Its text is in runtime/*.pas, one concern to a file, each with
// its declarations, the line "implementation" and its code. Words between "%" signs stand for what the
// settings decide.

#include "runtimeparts.h"
#include "units/units.h"
#include "units/writer.h"

namespace kivcodegen {

void RuntimeUnit(const TGeneratorSettings& settings, const TUnitSink& write) {
  constexpr std::string_view Divider = "\nimplementation\n";
  std::string declarations;
  std::string code;
  for (const auto& [name, text] : RuntimeParts) {
    if ((name == "client" && !settings.GenerateClient) || (name == "server" && !settings.GenerateServer))
      continue;
    if (name == "async" && !(settings.GenerateClient && settings.AsyncCalls)) continue;
    const size_t divider = text.find(Divider);
    declarations += kiv::Concat(text.substr(0, divider), "\n");
    code += text.substr(divider + Divider.size());
  }

  const std::pair<std::string_view, std::string_view> choices[] = {
      {"%ConvertUTC%", settings.ConvertUTC ? "True" : "False"},
      {"%AddressOf%", AddressOperator(settings)},
      {"%TextOfUtf16%", settings.DelphiCode ? "aUnits" : "UTF8Encode(aUnits)"},
      {"%TextOfUtf8%", settings.DelphiCode ? "UTF8ToString(aBytes)" : "aBytes"},
      {"%Utf8OfText%", settings.DelphiCode ? "UTF8Encode(aText)" : "aText"},
  };
  for (const auto& [word, choice] : choices) {
    declarations = kiv::ReplaceAll(declarations, word, choice);
    code = kiv::ReplaceAll(code, word, choice);
  }
  write(kiv::Concat(UnitOpening(settings, RuntimeRole,
                                "What the other units of the API stand on: JSON, URLs, dates and calls."),
                    "\ninterface\n\nuses\n  SysUtils, Classes;\n\n", declarations, "implementation\n", code,
                    "\nend.\n"));
}

}  // namespace kivcodegen
