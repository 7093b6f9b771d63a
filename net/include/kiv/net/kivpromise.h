// A chain of asynchronous steps that run one after another.
//
//   TKivPromise::New(download)->ThenDo(unpack).Catch(report).FinallyDo(cleanUp).Run();

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kiv {

using TSimpleProc = std::function<void()>;
using TRejectProc = std::function<void(const std::string& message)>;

// A step calls back, at once or later and from any thread: `next` goes on, `reject` fails the chain and
// `resolve` completes it without the remaining steps. Raising is like `reject` with the exception's message.
// Only the first of these counts, so an exception that leaves a step after it has called back is dropped.
using TKivAsyncStep = std::function<void(TSimpleProc next, TRejectProc reject, TSimpleProc resolve)>;
using TKivAsyncSimpleStep = std::function<void(TSimpleProc next, TRejectProc reject)>;

// One thread builds a chain and runs it, and leaves it alone from then on. The callbacks keep it alive. It
// settles once, and then lets go of its steps and handlers. A chain lives only behind the pointer that `New`
// returns, so it cannot be copied.
class TKivPromise : public std::enable_shared_from_this<TKivPromise> {
 public:
  TKivPromise(const TKivPromise&) = delete;
  TKivPromise& operator=(const TKivPromise&) = delete;

  static std::shared_ptr<TKivPromise> New(TKivAsyncStep step);
  static std::shared_ptr<TKivPromise> New(TKivAsyncSimpleStep step);

  TKivPromise& ThenDo(TKivAsyncStep step);
  TKivPromise& ThenDo(TKivAsyncSimpleStep step);

  // The handlers run on the thread that settles the chain: the first on rejection, then the second whatever
  // the outcome, unless the first has raised.
  TKivPromise& Catch(TRejectProc onReject);
  TKivPromise& FinallyDo(TSimpleProc onFinally);

  // Starts the first step; a second call does nothing. When a step calls `next` before it returns, on its own
  // thread, the following step runs once it has returned, so a chain of any length takes constant stack.
  void Run();

 private:
  TKivPromise() = default;

  void ExecuteStep(size_t index);
  void Settle(const std::string* rejection);

  std::vector<TKivAsyncStep> FSteps;
  TRejectProc FOnReject;
  TSimpleProc FOnFinally;
  bool FStarted = false;
};

}  // namespace kiv
