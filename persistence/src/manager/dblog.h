// The database layer has one log hook. It is taken while any component wants its lines, and then given back,
// unless somebody else has taken it since. There is no lock: hook and unhook while no other thread runs SQL.

#pragma once

#include <ledra/types.h>

namespace ledra {

void HookDBLog(const TOPBaseComponent& listener);
void UnhookDBLog(const TOPBaseComponent& listener);

}  // namespace ledra
