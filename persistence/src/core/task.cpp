#include <ledra/task.h>

#include <ledra/logging.h>

namespace ledra {
namespace {

bool HasRun(TOPTaskStatus status) {
  return status == tsExecuting || status == tsExecuted || status == tsExecuteFailed;
}

}  // namespace

void TOPTask::Execute() {
  FStatus = tsExecuting;
  try {
    DoExecute();
  } catch (...) {
    FStatus = tsExecuteFailed;
    if (GetAutoUndo()) UndoAfterFailure();
    throw;
  }
  FStatus = tsExecuted;
}

void TOPTask::Undo() {
  FStatus = tsUndoing;
  try {
    DoUndo();
  } catch (...) {
    FStatus = tsUndoFailed;
    throw;
  }
  FStatus = tsUndone;
}

void TOPTask::UndoAfterFailure() {
  try {
    Undo();
  } catch (const std::exception& error) {
    OPLogger().LogError(this, SErrTaskUndoFailed, error.what());
  }
}

void TOPListTask::Add(TOPTaskArray tasks) {
  for (std::unique_ptr<TOPTask>& task : tasks) Add(std::move(task));
}

void TOPListTask::Add(const TKivList& tasks) {
  for (size_t i = 0; i < tasks.Count(); ++i) FTasks.emplace_back(&dynamic_cast<TOPTask&>(tasks[i]));
}

TOPTask* TOPListTask::SubTask(size_t index) const {
  if (index >= Count()) throw ERangeError(Format(SErrListIndex, Count(), index));
  return FTasks[index].get();
}

// By index, since a sub-task may add others.
void TOPListTask::DoExecute() {
  for (size_t i = 0; i < Count(); ++i) {
    if (FTasks[i] && FTasks[i]->Status() == tsTodo) FTasks[i]->Execute();
  }
}

void TOPListTask::DoUndo() {
  for (size_t i = Count(); i-- > 0;) {
    if (FTasks[i] && HasRun(FTasks[i]->Status())) FTasks[i]->Undo();
  }
}

}  // namespace ledra
