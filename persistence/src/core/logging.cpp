#include <ledra/logging.h>

#include <cstdio>

#include <kiv/core/datetime.h>
#include <kiv/core/filestream.h>
#include <kiv/core/text.h>

namespace ledra {
namespace {

constexpr std::string_view KindNames[] = {"Warning", "Error", "Info", "Trace", "SQL"};

std::string SenderText(const TObject* sender) {
  if (sender == nullptr) return "(nil)";
  return Format("%s(%016X)", sender->ClassName(), reinterpret_cast<uintptr_t>(sender));
}

// In one call, so that the lines of several threads stay whole.
void WriteToConsole(std::string_view line) {
  const std::string text = Concat(line, "\n");
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace

TOPLogger::TOPLogger(TComponent* owner) : TOPBaseComponent(owner) {}

// Components that use this logger must not find it half destroyed.
TOPLogger::~TOPLogger() { BeginDestruction(); }

void TOPLogger::ClearInstance() {
  TOPSingleton::ClearInstance();
  ResetInstanceClass();
}

std::string TOPLogger::LogFileName() const {
  const std::lock_guard lock(FFileLock);
  return FFileName;
}

void TOPLogger::SetLogFileName(std::string_view name) {
  const std::lock_guard lock(FFileLock);
  if (name == FFileName) return;
  if (const std::unique_ptr<TFileStream> file = std::move(FFile)) file->Close();
  FFileName = name;
  FHasFile = !name.empty();
}

void TOPLogger::WriteLine(const TObject* sender, TLogKind kind, std::string_view message) {
  const std::string stamp = AddTimeStamp ? DateTimeToText(Now(), 'T', tpSeconds) + " " : "";
  const std::string line = Concat(stamp, "[", KindNames[kind], "] (", SenderText(sender), ") ", message);
  if (LogToConsole) WriteToConsole(line);
  if (FHasFile) WriteToFile(line);
  try {
    if (OnLog) OnLog(sender, kind, line);
  } catch (const std::exception& error) {
    if (LogToConsole) WriteToConsole(Concat("OnLog handler failed: ", error.what()));
  }
}

void TOPLogger::WriteToFile(std::string_view line) {
  const std::lock_guard lock(FFileLock);
  try {
    if (!FFile) FFile = std::make_unique<TFileStream>(FFileName, fmAppend);
    FFile->WriteText(Concat(line, "\n"));
    FFile->Flush();
  } catch (const EStreamError&) {
    FFile.reset();  // The next line opens it again.
  }
}

}  // namespace ledra
