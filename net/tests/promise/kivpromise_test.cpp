#include <kiv/net/kivpromise.h>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

namespace kiv {
namespace {

TEST(Promise, OnlyTheFirstThingThatAStepDoesCounts) {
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
    ASSERT_EQ(captured.use_count(), 3);

    std::latch start(std::ssize(callbacks));
    std::vector<std::jthread> threads;
    for (const TSimpleProc& callback : callbacks)
      threads.emplace_back([&] { start.arrive_and_wait(), callback(); });
    threads.clear();
    ASSERT_EQ(settled, 1);
    ASSERT_EQ(captured.use_count(), 1);
  }
}

}  // namespace
}  // namespace kiv
