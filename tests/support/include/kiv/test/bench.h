#pragma once

#include <initializer_list>
#include <string>

namespace kiv::test {

// A comparison that a benchmark program prints at its end: the run named `Ours` against the run named `Peer`,
// each by its best time on the wall clock over the repetitions (per byte where the benchmark counts bytes). A
// name is the benchmark's, without the suffixes of its settings. The ratio is our time over the peer's; it
// meets the target when it is at most `Target`. A target of 0 only reports the ratio.
struct TBenchComparison {
  std::string What;
  std::string Ours;
  std::string Peer;
  double Target = 0;
};

// Adds comparisons to those printed at the end. Returns true, for use in an initialiser.
bool Compare(std::initializer_list<TBenchComparison> comparisons);

}  // namespace kiv::test
