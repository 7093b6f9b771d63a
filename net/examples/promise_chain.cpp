// Runs two steps one after another, the first of them finishing on a thread of its own, and reports how the
// chain ended.

#include <fmt/core.h>

#include <future>
#include <thread>

#include <kiv/net/kivpromise.h>

namespace {

std::jthread Download;             // Where the first step finishes its work.
std::thread::id DownloadThreadId;  // Set by that thread itself: it may run before `Download` is assigned.

void StartDownload(const kiv::TSimpleProc& next, const kiv::TRejectProc&) {
  Download = std::jthread([next] {
    DownloadThreadId = std::this_thread::get_id();
    next();
  });
}

}  // namespace

int main() {
  std::string failure;
  std::promise<void> settled;
  const auto unpack = [](const kiv::TSimpleProc& next, const kiv::TRejectProc& reject) {
    DownloadThreadId != std::this_thread::get_id() ? reject("not on the download's thread") : next();
  };
  const auto cleanUp = [&] { settled.set_value(); };

  kiv::TKivPromise::New([](kiv::TSimpleProc next, kiv::TRejectProc reject) { StartDownload(next, reject); })
      ->ThenDo(unpack)
      .Catch([&](const std::string& message) { failure = message; })
      .FinallyDo(cleanUp)
      .Run();

  settled.get_future().wait();
  Download.join();
  if (!failure.empty()) {
    fmt::print(stderr, "{}\n", failure);
    return 1;
  }
  fmt::print("Done\n");
}
