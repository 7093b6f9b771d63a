#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <kiv/core/set.h>
#include <ledra/types.h>

namespace kiv {
class TFileStream;
}

namespace ledra {

enum TLogKind : uint8_t { lkWarning, lkError, lkInfo, lkTrace, lkSQL };
using TLogKinds = TSet<TLogKind>;

// Is given the whole line. The sender may be null.
using TOPLogEvent = std::function<void(const TObject* sender, TLogKind kind, const std::string& line)>;

// Writes lines such as "[Error] (TOPManager(000055D0C8A4E2B0)) text" to standard error, a file and a handler.
// It is silent until it has one of the three. Threads may log at once, but set the public members before.
class TOPLogger : public TOPBaseComponent, public TOPSingleton<TOPLogger, ssLogger> {
 public:
  explicit TOPLogger(TComponent* owner = nullptr);
  ~TOPLogger() override;

  // Also makes the next shared instance a plain TOPLogger.
  static void ClearInstance();

  TLogKinds LogKinds{lkWarning, lkError, lkInfo};
  bool LogToConsole = false;
  bool AddTimeStamp = false;
  TOPLogEvent OnLog;

  // The file that lines are appended to, or empty. Setting another raises EFileError if the old one does not
  // close.
  std::string LogFileName() const;
  void SetLogFileName(std::string_view name);

  bool IsActive() const { return LogToConsole || FHasFile || OnLog != nullptr; }
  bool IsKindActive(TLogKind kind) const { return LogKinds.Contains(kind) && IsActive(); }

  // The text is filled in only if the kind is active. A failure of the file or the console is ignored, and a
  // std::exception from the handler is reported to the console, if that is on.
  template <class... TArguments>
  void Log(const TObject* sender, TLogKind kind, std::string_view text, const TArguments&... arguments) {
    if (IsKindActive(kind)) WriteLine(sender, kind, MessageText(text, arguments...));
  }
  void Log(TLogKind kind, std::string_view message) { Log(nullptr, kind, message); }

  void LogWarning(const TObject* sender, std::string_view text, const auto&... arguments) {
    Log(sender, lkWarning, text, arguments...);
  }
  void LogError(const TObject* sender, std::string_view text, const auto&... arguments) {
    Log(sender, lkError, text, arguments...);
  }
  void LogInfo(const TObject* sender, std::string_view text, const auto&... arguments) {
    Log(sender, lkInfo, text, arguments...);
  }
  void LogTrace(const TObject* sender, std::string_view text, const auto&... arguments) {
    Log(sender, lkTrace, text, arguments...);
  }

  ELedraClass GetExceptionClass() const override { return ExceptionClass<ELedraLogging>; }

 private:
  friend TOPSingleton;
  [[noreturn]] void RefuseInstanceClass() const { RaiseError("SetInstanceClass", SErrLoggerCreated); }

  void WriteLine(const TObject* sender, TLogKind kind, std::string_view message);
  void WriteToFile(std::string_view line);

  mutable std::mutex FFileLock;
  std::string FFileName;
  std::unique_ptr<TFileStream> FFile;
  std::atomic<bool> FHasFile = false;
};

inline TOPLogger& OPLogger() { return TOPLogger::Instance(); }

}  // namespace ledra
