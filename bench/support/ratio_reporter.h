#pragma once
// Console output as usual, and at the end each measured path against the bare library calls it
// is built on, run in the same process on the same pixels. Each figure is the fastest repetition
// of a benchmark (the one least disturbed by other work on the machine); with random
// interleaving the repetitions of both sides are spread over the same stretch of time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace grindle::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct Figure {
    double ns = 0;               // real time per iteration of the fastest repetition
    long long iterations = 0;    // iterations of all repetitions together
    int repetitions = 0;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations <= 0) continue;
      Figure& f = figures_[r.run_name.function_name];
      const double t = r.GetAdjustedRealTime() * to_ns(r.time_unit);
      if (f.repetitions == 0 || t < f.ns) f.ns = t;
      f.iterations += r.iterations;
      ++f.repetitions;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  std::optional<Figure> figure(const std::string& name) const {
    const auto it = figures_.find(name);
    if (it == figures_.end()) return std::nullopt;
    return it->second;
  }

  // One line: what / bare = ratio, and whether it meets `goal` (no goal: 0). A ratio below 0.97
  // cannot be true of a path that makes the bare calls itself: the run was disturbed, or the
  // baseline does more than the path does.
  // `floor`: the second figure is the bare calls the first one makes (false: another way to do it).
  void ratio(const std::string& label, const std::string& what, const std::string& bare, double goal = 0,
             bool floor = true) const {
    const auto a = figure(what), b = figure(bare);
    if (!a || !b || b->ns <= 0) return;
    const double r = a->ns / b->ns;
    std::string verdict;
    if (goal > 0) verdict = r <= goal ? "goal <= " + format(goal) + " met" : "goal <= " + format(goal) + " MISSED";
    if (floor && r < 0.97) verdict += std::string(verdict.empty() ? "" : "; ") + "below 1: disturbed run or a baseline doing more";
    std::printf("  %-44s %8.3f  (%s %s, %s %s; %lld + %lld iterations)%s%s\n", label.c_str(), r, what.c_str(),
                duration(a->ns).c_str(), bare.c_str(), duration(b->ns).c_str(), a->iterations, b->iterations,
                verdict.empty() ? "" : "  ", verdict.c_str());
  }

 private:
  static double to_ns(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1.0;
    }
  }
  static std::string format(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
  }
  static std::string duration(double ns) {
    char buf[32];
    if (ns >= 1e6) {
      std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
    } else {
      std::snprintf(buf, sizeof buf, "%.1f us", ns / 1e3);
    }
    return buf;
  }
  std::map<std::string, Figure> figures_;
};

}  // namespace grindle::bench
