// One hook for the whole process, which is told what every connection does.

#pragma once

#include <cstdint>
#include <string_view>

namespace kiv {

class TDbConnection;

enum TDbEventType : uint8_t { detConnect, detDisconnect, detStart, detCommit, detRollback, detExecute };

// The name of the value: "detExecute".
std::string_view DbEventName(TDbEventType event);

// The message of detExecute is the statement as it was written, with ":name" for its values. No message holds
// a bound value or a connection's password. The hook runs on the connection's thread, and must not raise.
using TDbLogHook = void (*)(const TDbConnection* connection, TDbEventType event, std::string_view message);

// Null, as at the start, means none. Any thread may call these; the setter returns the hook that it replaces.
TDbLogHook GlobalDbLogHook();
TDbLogHook SetGlobalDbLogHook(TDbLogHook hook);

}  // namespace kiv
