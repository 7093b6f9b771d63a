// The frame that every operation of the manager runs in.

#pragma once

#include <string_view>

#include <ledra/logging.h>
#include <ledra/manager.h>

#include "manager/undolog.h"

namespace ledra {

inline constexpr std::string_view ParentKeyParam = "ledra_parentkey";

// A list that is about to be filled.
struct TOPManager::TListLoad {
  std::string_view Method;
  TObject& List;
  const TPersisterDef& Def;
  const TOPListManipulator& Manipulator;
};

template <class TWork>
void TOPManager::RunInTransaction(std::string_view operation, const TWork& work, bool withUndo) {
  if (withUndo) FUndo->BeginOperation();
  try {
    BeginTransaction();
    work();
    Commit();
  } catch (...) {
    if (withUndo) FUndo->EndOperation(true);
    RollbackAfterError(operation);
    throw;
  }
  if (withUndo) FUndo->EndOperation(false);
}

template <class TWork>
void TOPManager::RunWithUndo(std::string_view operation, const TWork& work) {
  RunInTransaction(operation, work, true);
}

// `arguments` gives their text, and is called only if somebody listens.
template <class TArguments>
void TOPManager::TraceBegin(std::string_view operation, const TArguments& arguments) const {
  TOPLogger& logger = Logger();
  if (logger.IsKindActive(lkTrace)) logger.LogTrace(this, "%s: begin (%s)", operation, arguments());
}

}  // namespace ledra
