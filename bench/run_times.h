// A console reporter that also keeps each benchmark's mean real time per iteration, so that a
// benchmark program can print its ratios after the table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> seconds;   // by the run's full name
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.iterations > 0)
        seconds[r.benchmark_name()] = r.real_accumulated_time / static_cast<double>(r.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
};
