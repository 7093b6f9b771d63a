#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <kiv/core/inifile.h>
#include <kiv/core/stringlist.h>

namespace kivcodegen {

enum TEventType : uint8_t { etInfo, etWarning, etError };

using TLogEvent = std::function<void(TEventType type, std::string_view message)>;

// What becomes of a schema whose type would hide a well-known one, as that of "Object" would.
enum TReservedTypeMode : uint8_t {
  rtmEscape,   // It is called TObjectType.
  rtmQualify,  // It keeps its name, and other units put the name of its unit before it.
};

// What follows the base name in the name of each unit.
inline constexpr std::string_view RuntimeRole = "Runtime";
inline constexpr std::string_view DtoRole = "Dto";
inline constexpr std::string_view InterfaceRole = "Service.Intf";
inline constexpr std::string_view ClientRole = "Service.Impl";
inline constexpr std::string_view ServerRole = "Server";

// In the lists, empty lines and those that start with "#" do not count.
struct TGeneratorSettings {
  // "out/drive" gives the units drive.Dto and its siblings, in out/drive.Dto.pas and so on. A name that is
  // not an identifier is made one, file names included: "out/my-api" gives out/my_api.Dto.pas.
  std::string BaseOutputFileName;

  bool GenerateClient = true;
  bool GenerateServer = false;
  bool DelphiCode = false;
  bool UseEnums = false;    // Properties with a list of values get an enumeration instead of a string.
  bool AsyncCalls = false;  // Each method gets a second form, which reports to a callback.
  bool ConvertUTC = false;  // Date-times are in local time on the Pascal side.
  TReservedTypeMode ReservedTypeMode = rtmEscape;

  // Service Files gives "I" + prefix + "Files" + suffix.
  std::string ServiceNamePrefix;
  std::string ServiceNameSuffix = "Service";

  kiv::TStringList ReservedTypes;  // Further reserved names, without their "T".
  kiv::TStringList TypeAliases;    // "Schema=Alias" calls the type of that schema "T" + Alias.
  kiv::TStringList ServiceMap;     // "operationId=Service.Method".
  kiv::TStringList UUIDMap;        // "IName={GUID}". A run adds the interfaces that were missing.

  TLogEvent OnLog;

  // Reads the switches, the mode, the prefix and the suffix from keys with their names. One that is absent
  // leaves its setting alone. An empty section name means "CodeGen".
  void Load(const kiv::TIniFile& ini, std::string_view section = {});

  // The name of a generated unit, "drive.Dto" for "Dto", and the file that holds it.
  std::string UnitName(std::string_view role) const;
  std::string UnitFileName(std::string_view role) const;

  // Raises ECodeGen if BaseOutputFileName has no name part, as "out/" and "out/.." have none.
  void CheckBaseOutputFileName() const;

  void Log(TEventType type, std::string_view message) const {
    if (OnLog) OnLog(type, message);
  }
};

}  // namespace kivcodegen
