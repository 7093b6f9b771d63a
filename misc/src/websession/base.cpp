/*
 * Makes and checks session ids, bounds the time-out and gives access to the program's one session
 * factory. A class must be set in SessionFactoryClass before SessionFactory is first called, since
 * that call creates the factory and keeps it; a class set later has no effect.
 */
#include <algorithm>

#include <kiv/core/encoding.h>
#include <kiv/core/format.h>
#include <kiv/core/random.h>
#include <kiv/core/text.h>
#include <kiv/misc/websession.h>

namespace kiv {
namespace {

// Twenty bytes make 40 hex digits, which just fill the 40 characters of the id column.
constexpr size_t SessionIdBytes = 20;

}  // namespace

std::string TCustomSession::GenerateSessionID() { return EncodeHex(RandomBytes(SessionIdBytes)); }

bool TCustomSession::IsValidSessionID(std::string_view id) {
  return id.size() == 2 * SessionIdBytes &&
         std::ranges::all_of(id, [](char c) { return IsAsciiHexDigit(c) && !IsAsciiUpper(c); });
}

void TCustomSession::SetTimeOutMinutes(int minutes) {
  if (minutes < 1 || minutes > MaxSessionTimeOutMinutes) {
    throw EWebSessionError(
        Format("A session time-out of %d minutes is outside 1 to %d", minutes, MaxSessionTimeOutMinutes));
  }
  FTimeOutMinutes = minutes;
}

void TSessionFactory::DoneSession(std::unique_ptr<TCustomSession> session) {
  DoDoneSession(std::move(session));
  // With an interval of 3, the third, sixth and ninth finished sessions trigger a cleanup; 0 or
  // less turns it off.
  if (CleanupInterval > 0 && ++FDoneCount % CleanupInterval == 0) CleanupSessions();
}

TSessionFactoryClass& SessionFactoryClass() {
  static TSessionFactoryClass Class;
  return Class;
}

TSessionFactory& SessionFactory() {
  static const std::unique_ptr<TSessionFactory> Factory = [] {
    // Throwing leaves the static uninitialized, so a later call tries again.
    if (!SessionFactoryClass()) throw EWebSessionError("No class of session factory is set");
    return SessionFactoryClass()();
  }();
  return *Factory;
}

}  // namespace kiv
