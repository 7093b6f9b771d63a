#include <kiv/net/kivpromise.h>

#include <atomic>
#include <utility>

namespace kiv {
namespace {

// What the callbacks of one step share. Only one step is open at a time, so whoever claims it has the whole
// chain to itself: that is why the chain needs no lock, and settles once.
struct TStepContext {
  std::shared_ptr<TKivPromise> Promise;
  std::atomic<bool> Done = false;
  // Set by a `next` that comes while the step is still running on the thread that runs the chain; that thread
  // goes on with the chain once the step returns, in place of nesting it in the call.
  std::shared_ptr<TKivPromise> Continuation;

  // The chain for the first caller, and null for all others.
  std::shared_ptr<TKivPromise> Claim() { return Done.exchange(true) ? nullptr : std::move(Promise); }
};

// The step that this thread is running at the moment, if any.
thread_local const TStepContext* RunningStep = nullptr;

// Marks a step as running on this thread for as long as it lives, and restores the step of a chain that runs
// this one from inside its own step.
class TRunningStep {
 public:
  explicit TRunningStep(const TStepContext* context) : FOuter(std::exchange(RunningStep, context)) {}
  ~TRunningStep() { RunningStep = FOuter; }
  TRunningStep(const TRunningStep&) = delete;
  TRunningStep& operator=(const TRunningStep&) = delete;

 private:
  const TStepContext* FOuter;
};

TKivAsyncStep FullStep(TKivAsyncSimpleStep step) {
  return [step = std::move(step)](TSimpleProc next, TRejectProc reject, const TSimpleProc&) {
    step(std::move(next), std::move(reject));
  };
}

}  // namespace

std::shared_ptr<TKivPromise> TKivPromise::New(TKivAsyncStep step) {
  std::shared_ptr<TKivPromise> promise(new TKivPromise);
  promise->ThenDo(std::move(step));
  return promise;
}

std::shared_ptr<TKivPromise> TKivPromise::New(TKivAsyncSimpleStep step) {
  return New(FullStep(std::move(step)));
}

TKivPromise& TKivPromise::ThenDo(TKivAsyncStep step) {
  FSteps.push_back(std::move(step));
  return *this;
}

TKivPromise& TKivPromise::ThenDo(TKivAsyncSimpleStep step) { return ThenDo(FullStep(std::move(step))); }

TKivPromise& TKivPromise::Catch(TRejectProc onReject) {
  FOnReject = std::move(onReject);
  return *this;
}

TKivPromise& TKivPromise::FinallyDo(TSimpleProc onFinally) {
  FOnFinally = std::move(onFinally);
  return *this;
}

void TKivPromise::Run() {
  if (!std::exchange(FStarted, true)) ExecuteStep(0);
}

void TKivPromise::ExecuteStep(size_t index) {
  for (std::shared_ptr<TKivPromise> self = shared_from_this(); self; ++index) {
    if (index >= FSteps.size()) return Settle(nullptr);

    const auto context = std::make_shared<TStepContext>();
    context->Promise = std::move(self);
    const auto next = [context, index] {
      if (auto promise = context->Claim()) {
        if (RunningStep == context.get())
          context->Continuation = std::move(promise);
        else
          promise->ExecuteStep(index + 1);
      }
    };
    const auto reject = [context](const std::string& message) {
      if (const auto promise = context->Claim()) promise->Settle(&message);
    };
    const auto resolve = [context] {
      if (const auto promise = context->Claim()) promise->Settle(nullptr);
    };

    // The chain may settle, and be gone, while the step is still running. The chain keeps its own copy,
    // so that what the step has captured lasts until then.
    const TKivAsyncStep step = FSteps[index];
    {
      const TRunningStep running(context.get());
      try {
        step(next, reject, resolve);
      } catch (const std::exception& error) {
        reject(error.what());
      } catch (...) {
        reject("Unknown exception");
      }
    }
    self = std::move(context->Continuation);
  }
}

void TKivPromise::Settle(const std::string* rejection) {
  const auto steps = std::exchange(FSteps, {});
  const TRejectProc onReject = std::exchange(FOnReject, nullptr);
  const TSimpleProc onFinally = std::exchange(FOnFinally, nullptr);
  if (rejection && onReject) onReject(*rejection);
  if (onFinally) onFinally();
}

}  // namespace kiv
