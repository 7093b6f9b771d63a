#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

#include <ledra/json.h>
#include <ledra/listreg.h>
#include <ledra/logging.h>
#include <ledra/m2m.h>
#include <ledra/relations.h>

namespace ledra {
namespace {

struct TCountedLogger : TOPLogger {
  TCountedLogger() { ++Created; }
  static inline std::atomic<int> Created = 0;
};

TEST(Singletons, RacingThreadsGetOneInstanceOfTheChosenClass) {
  TOPLogger::SetInstanceClass<TCountedLogger>();
  std::array<std::array<const void*, 7>, 8> seen{};
  std::latch start(seen.size());
  {
    std::vector<std::jthread> threads;
    for (auto& instances : seen) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        instances = {&OPLogger(),
                     &OPRegistry(),
                     &OPRelationRegistry(),
                     &OPM2MRegistry(),
                     &OPFactory(),
                     OPSerializer().get(),
                     OPListRegistry().FindManipulator(ClassOf(TObjectListOf<TObject>()))};
      });
    }
  }
  for (const auto& instances : seen) EXPECT_EQ(instances, seen[0]);
  EXPECT_NE(seen[0].back(), nullptr);
  EXPECT_EQ(TCountedLogger::Created, 1);

  EXPECT_THROW(TOPLogger::SetInstanceClass<TOPLogger>(), ELedraLogging);
  TOPLogger::ClearInstance();
  EXPECT_EQ(OPLogger().ClassName(), "TOPLogger");
}

}  // namespace
}  // namespace ledra
