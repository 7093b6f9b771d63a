/*
 * Runs TKivPromise chains whose steps call back twice, throw, race on several threads or call back
 * late, and checks the outcome through a log or counter that the steps fill. A step moves the
 * chain on through the callbacks it is given, so the tests turn on which callback came first, on
 * which thread, and what the chain still holds afterwards.
 */
#include <kiv/net/kivpromise.h>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <type_traits>

namespace kiv {
namespace {

TEST(Promise, OnlyTheFirstThingThatAStepDoesCounts) {
  // "last" is logged if the chain reached the step after the tested one. In the second case
  // reject("boom") comes first, so the later next() is ignored and the log reads "boom finally".
  const std::pair<TKivAsyncStep, std::string> cases[] = {
      {[](auto next, auto, auto) { next(), next(); }, "last finally"},
      {[](auto next, auto reject, auto) { reject("boom"), next(); }, "boom finally"},
      {[](auto, auto reject, auto resolve) { resolve(), reject("late"); }, "finally"},
      {[](auto, auto, auto) { throw std::runtime_error("raised"); }, "raised finally"},
      {[](auto next, auto, auto) { next(), throw std::runtime_error("dropped"); }, "last finally"},
  };
  for (const auto& [step, expected] : cases) {
    std::string log;
    const auto promise = TKivPromise::New([](TSimpleProc next, TRejectProc) { next(); });
    promise->ThenDo(step)
        .ThenDo([&](TSimpleProc next, TRejectProc) { log += "last ", next(); })
        .Catch([&](const std::string& message) { log += message + " "; })
        .FinallyDo([&] { log += "finally"; })
        .Run();
    // A second Run on the finished chain must add nothing to the log.
    promise->Run();
    EXPECT_EQ(log, expected);
  }
}

TEST(Promise, SettlesOnceFromSeveralThreadsAndThenLetsGo) {
  for (int round = 0; round < 100; ++round) {
    std::vector<TSimpleProc> callbacks;
    std::atomic<int> settled = 0;
    const auto captured = std::make_shared<int>();
    TKivPromise::New([&, captured](TSimpleProc next, TRejectProc reject, TSimpleProc resolve) {
      callbacks = {next, next, resolve, [reject] { reject("no"); }};
    })->FinallyDo([&, captured] {
        ++settled;
      }).Run();
    // Three owners: the local variable and the captures of the two lambdas. The step has returned
    // without calling back, so the stored callbacks must keep the chain alive.
    ASSERT_EQ(captured.use_count(), 3);

    std::latch start(std::ssize(callbacks));
    std::vector<std::jthread> threads;
    for (const TSimpleProc& callback : callbacks)
      threads.emplace_back([&] { start.arrive_and_wait(), callback(); });
    // Destroying a jthread joins it, so the counts below are final. The callbacks still exist
    // here, yet the captures must be gone.
    threads.clear();
    ASSERT_EQ(settled, 1);
    ASSERT_EQ(captured.use_count(), 1);
  }
}

// A copy of a chain would be a chain of its own that nothing keeps alive.
static_assert(!std::is_copy_constructible_v<TKivPromise> && !std::is_copy_assignable_v<TKivPromise>);

TEST(Promise, StepsThatCallBackAtOnceRunInConstantStack) {
  constexpr int Steps = 100'000;
  int ran = 0;
  bool finished = false;
  const auto promise = TKivPromise::New([&](TSimpleProc next, TRejectProc) { ++ran, next(); });
  // Starts at 1 because New already made the first step. If each next() called the following step
  // directly, 100,000 nested calls could exhaust the stack.
  for (int step = 1; step < Steps; ++step)
    promise->ThenDo([&](TSimpleProc next, TRejectProc) { ++ran, next(); });
  promise->FinallyDo([&] { finished = true; }).Run();
  EXPECT_EQ(ran, Steps);
  EXPECT_TRUE(finished);
}

TEST(Promise, AStepThatCallsBackLaterFromAnotherThreadGoesOn) {
  std::string log;
  std::jthread later;
  std::latch settled(1);
  TKivPromise::New([&](TSimpleProc next, TRejectProc) { later = std::jthread([next] { next(); }); })
      ->ThenDo([&](TSimpleProc next, TRejectProc) { log += "second ", next(); })
      .ThenDo([&](TSimpleProc next, TRejectProc) { log += "third ", next(); })
      .FinallyDo([&] { log += "finally", settled.count_down(); })
      .Run();
  // The log is written on the other thread; waiting for the latch makes it safe to read here.
  settled.wait();
  EXPECT_EQ(log, "second third finally");
}

}  // namespace
}  // namespace kiv
