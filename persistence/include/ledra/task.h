// Actions that can be executed and undone. A task and its sub-tasks are for one thread at a time.

#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <ledra/lists.h>

namespace ledra {

enum TOPTaskStatus : uint8_t {
  tsTodo,
  tsExecuting,
  tsExecuted,
  tsUndoing,
  tsUndone,
  tsExecuteFailed,
  tsUndoFailed
};

class TOPTask : public TObject {
 public:
  TOPTaskStatus Status() const { return FStatus; }

  // Both run whatever the status, and pass a failure on.
  void Execute();
  void Undo();

 protected:
  virtual void DoExecute() = 0;
  virtual void DoUndo() = 0;

  // Whether a failed execution is undone at once. If that fails too, it is only logged.
  virtual bool GetAutoUndo() const { return false; }

 private:
  void UndoAfterFailure();

  TOPTaskStatus FStatus = tsTodo;
};

using TOPTaskArray = std::vector<std::unique_ptr<TOPTask>>;

// Executes the sub-tasks that are still to do, in order, until one fails. Undoes those that have run, the
// failed one included, in reverse. It owns them, and passes over a null one.
class TOPListTask : public TOPTask {
 public:
  TOPListTask() = default;
  explicit TOPListTask(TOPTaskArray tasks) : FTasks(std::move(tasks)) {}
  explicit TOPListTask(const TKivList& tasks) { Add(tasks); }

  void Add(std::unique_ptr<TOPTask> task) { FTasks.push_back(std::move(task)); }
  void Add(TOPTaskArray tasks);
  void Add(const TKivList& tasks);  // Of tasks that come from `new`.

  void AddCapacity(size_t count) { FTasks.reserve(FTasks.size() + count); }
  void ClearItems() { FTasks.clear(); }

  size_t Count() const { return FTasks.size(); }

  // Raises ERangeError for an index that is out of range.
  TOPTask* SubTask(size_t index) const;

 protected:
  void DoExecute() override;
  void DoUndo() override;

 private:
  TOPTaskArray FTasks;
};

}  // namespace ledra
