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

  // The chain for the first caller, and null for all others.
  std::shared_ptr<TKivPromise> Claim() { return Done.exchange(true) ? nullptr : std::move(Promise); }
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
  if (index >= FSteps.size()) return Settle(nullptr);

  const auto context = std::make_shared<TStepContext>();
  context->Promise = shared_from_this();
  const auto next = [context, index] {
    if (const auto promise = context->Claim()) promise->ExecuteStep(index + 1);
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
  try {
    step(next, reject, resolve);
  } catch (const std::exception& error) {
    reject(error.what());
  } catch (...) {
    reject("Unknown exception");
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
