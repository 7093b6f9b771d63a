/*
 * Turns the command line into a TOptions in one pass from left to right. One table describes the
 * options by pointers to the members that they set, so the parser has no code for a single option.
 * An argument is taken as a long option or as a run of letters, looked up in the table, and either
 * stored at once or completed from the argument after it. The first one that does not fit ends the
 * pass with an EOptionError.
 */
#include "options.h"

#include <algorithm>
#include <utility>

#include <kiv/core/format.h>

namespace drelgen {
namespace {

// An option sets either a flag or a text.
struct TOption {
  // '\0' stands for an option without a short form. An argument of a process cannot hold that
  // character, so no letter from the command line matches it.
  char Letter;
  std::string_view Name;
  // One of the two pointers is null in each row. A row that stops after Flag leaves Text null, as
  // aggregate initialization does with members that are not given.
  bool TOptions::*Flag;
  std::string TOptions::*Text;
};

// A lookup takes the first row that matches, so a letter or a name used twice would hide the later
// row. The usage text is separate and has to be changed along with a row.
constexpr TOption Options[] = {
    {'h', "help", &TOptions::Help},
    {'s', "service", nullptr, &TOptions::Service},
    {'V', "api-version", nullptr, &TOptions::ApiVersion},
    {'f', "file", nullptr, &TOptions::InputFile},
    {'p', "provider", nullptr, &TOptions::Provider},
    {'o', "output", nullptr, &TOptions::Output},
    {'k', "keep-openapi", &TOptions::KeepOpenAPI},
    {'j', "openapi-file", nullptr, &TOptions::OpenAPIFile},
    {'c', "client", &TOptions::Client},
    {'r', "server", &TOptions::Server},
    {'d', "delphi", &TOptions::Delphi},
    {'e', "enumerated", &TOptions::Enumerated},
    {'a', "async", &TOptions::Async},
    {'L', "local-time", &TOptions::LocalTime},
    {'Q', "qualify-types", &TOptions::QualifyTypes},
    {'R', "reserved-types", nullptr, &TOptions::ReservedTypesFile},
    {'T', "type-aliases", nullptr, &TOptions::TypeAliasesFile},
    {'m', "service-map", nullptr, &TOptions::ServiceMapFile},
    {'w', "write-map", nullptr, &TOptions::WriteMapFile},
    {'u', "uuid-map", nullptr, &TOptions::UUIDMapFile},
    {'C', "config", nullptr, &TOptions::ConfigFile},
    {'q', "quiet", &TOptions::Quiet},
    {'\0', "version", &TOptions::Version},
    {'b', "compat-unit", nullptr, &TOptions::CompatUnitFile},
};

class TOptionParser {
 public:
  // Only a view is kept, so the strings have to outlive the parser.
  explicit TOptionParser(std::span<const std::string> arguments) : FRest(arguments) {}

  TOptions Parse() {
    while (!FRest.empty()) {
      const std::string_view argument = Next();
      if (argument.starts_with("--")) {
        ParseLong(argument);
      } else if (argument.size() > 1 && argument.starts_with('-')) {
        ParseShort(argument.substr(1));
      } else {
        // Reached by a word without a dash, by an empty argument and by a lone "-".
        throw EOptionError(kiv::Format("Unexpected argument \"%s\"", argument));
      }
    }
    return FOptions;
  }

 private:
  // The exchange returns the old span, whose front is the argument, and leaves FRest one shorter.
  // FRest must not be empty.
  std::string_view Next() { return std::exchange(FRest, FRest.subspan(1)).front(); }

  // "--service=drive" has its "=" at 9, so the spelling is "--service", the name "service" and the
  // value "drive". Without "=" the whole argument is the spelling. A bare "--" has an empty name
  // and is reported as unknown.
  void ParseLong(std::string_view argument) {
    const size_t equals = argument.find('=');
    const std::string_view spelling = argument.substr(0, equals);
    const TOption& option = Known(std::ranges::find(Options, spelling.substr(2), &TOption::Name), spelling);
    if (equals == argument.npos) return Apply(option, spelling);
    if (option.Text == nullptr) throw EOptionError(kiv::Format("Option %s takes no value", spelling));
    // Only the first "=" splits: "--file=a=b" names the file "a=b". "--file=" stores an empty
    // text, which is the same as an option not given.
    FOptions.*option.Text = argument.substr(equals + 1);
  }

  // In "-qs" the s is the last letter and takes the next argument as its value. In "-qsdrive"
  // letters follow the s, so "drive" is its value and none of them is read as an option.
  void ParseShort(std::string_view letters) {
    for (size_t i = 0; i < letters.size(); ++i) {
      const std::string spelling{'-', letters[i]};
      const TOption& option = Known(std::ranges::find(Options, letters[i], &TOption::Letter), spelling);
      if (option.Text != nullptr && i + 1 < letters.size()) {
        FOptions.*option.Text = letters.substr(i + 1);
        return;
      }
      Apply(option, spelling);
    }
  }

  // The search must have run over Options itself, since a miss is told by the end of that array.
  static const TOption& Known(const TOption* option, std::string_view spelling) {
    if (option == std::end(Options)) throw EOptionError(kiv::Format("Unknown option %s", spelling));
    return *option;
  }

  // The next argument becomes the value even if it starts with a dash. Of a text given twice the
  // later stays; a flag given twice is just set.
  void Apply(const TOption& option, std::string_view spelling) {
    if (option.Flag != nullptr) {
      FOptions.*option.Flag = true;
    } else if (!FRest.empty()) {
      FOptions.*option.Text = Next();
    } else {
      throw EOptionError(kiv::Format("Option %s needs a value", spelling));
    }
  }

  std::span<const std::string> FRest;
  TOptions FOptions;
};

}  // namespace

TOptions ParseOptions(std::span<const std::string> arguments) { return TOptionParser(arguments).Parse(); }

// The text starts right after the opening delimiter, since a line break there would be printed
// first.
const std::string_view UsageText = R"text(drelgen v1.0.0 - Convert Google Discovery to Pascal

Usage: drelgen [options]

Input Options:
  -s, --service=NAME       Service name to fetch (e.g., drive, calendar)
  -V, --api-version=VER    API version (default: preferred version)
  -f, --file=FILE          Use local discovery JSON file
  -p, --provider=NAME      Provider: googleapis (default), firebase, googleworkspace

Output Options:
  -o, --output=FILE        Base filename for Pascal output (required)
  -k, --keep-openapi       Keep intermediate OpenAPI JSON file
  -j, --openapi-file=FILE  Specify OpenAPI JSON filename (implies -k)

Code Generation Options:
  -c, --client             Generate client-side service (default)
  -r, --server             Generate server-side module
  -d, --delphi             Generate Delphi-compatible code
  -e, --enumerated         Use Pascal enumerations
  -a, --async              Generate asynchronous service calls
  -L, --local-time         Convert date-time values to/from local time
                           (default: UTC; date-only values are never converted)
  -Q, --qualify-types      Use fully qualified names for reserved types
                           (default: escape reserved types with suffix)
  -R, --reserved-types=FILE  Load reserved type names from file
                           (one name per line, without T prefix)
  -T, --type-aliases=FILE  Load type name aliases for shortening long names
                           (format: SchemaTypeName=AliasName per line)
  -m, --service-map=FILE   Load custom service map
  -w, --write-map=FILE     Write auto-generated service map and exit
  -u, --uuid-map=FILE      Load/save interface UUIDs
  -C, --config=FILE        Load code generator configuration
  -b, --compat-unit=FILE   Generate backwards-compatible unit with old-style API
                           (type aliases and resource wrapper classes)

Other:
  -q, --quiet              Less verbose output
  -h, --help               Show this help
  --version                Show version

Examples:
  drelgen -s drive -o ./output/drive
  drelgen -s calendar -o ./output/calendar -k
  drelgen -s sheets -w sheets.map
  drelgen -f local-discovery.json -o ./output/myapi)text";

const std::string_view VersionText = R"(drelgen v1.0.0
Google Discovery to Pascal code generator

Uses:
  - Trevi library for Discovery->OpenAPI conversion
  - norl-openapi for OpenAPI->Pascal code generation)";

}  // namespace drelgen
