// 200 sessions sending 100 events each through a bounded client on 127.0.0.1, ten rounds in one
// run (each with fresh sessions and fresh connections, all opened at once): every event must
// arrive and be answered without error, the slowest under 100 ms; prints the latency percentiles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "bench/web_bench.h"
#include "platform/web/application.h"
#include "platform/web/server_module.h"

namespace {

// 200 sessions times 100 events gives 20,000 pings per round and 200,000 over the ten rounds.
constexpr int kSessions = 200;
constexpr int kEvents = 100;
constexpr int kClientThreads = 50;   // the client's bound: connections open at once
constexpr int kRounds = 10;

// Totals over all rounds so far: errors, lost and answered are summed, the percentiles cover every
// latency recorded, and after each round seconds holds the summed duration.
struct Outcome {
  long errors = 0, lost = 0, answered = 0;
  double p50 = 0, p99 = 0, max = 0, seconds = 0;
} outcome;
// Holds the latencies of every round together, so the percentiles in outcome are taken over all
// rounds, not only the last.
std::vector<double> allLatencies;

void BM_ConcurrentSessions(benchmark::State& state) {
  web::ServerModule server;
  int port = webbench::startServer(server, "zorv-bench-concurrent");

  double totalSeconds = 0;
  for (auto _ : state) {
    // Sessions are opened one after another on a single client before start is taken; a failed
    // open leaves empty ids, whose pings then count as errors and whose events count as lost.
    std::vector<webbench::OpenSession> sessions(kSessions);
    {
      httplib::Client c("127.0.0.1", port);
      webbench::tune(c);
      for (auto& s : sessions) s = webbench::openSession(c);
    }
    // One vector per thread, so each thread records its latencies without a lock.
    std::vector<std::vector<double>> latencies(kClientThreads);
    std::atomic<long> errors{0}, answered{0};
    std::mutex errMu;
    std::vector<std::string> firstErrors;
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kClientThreads; ++t)
      threads.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", port);
        webbench::tune(c);
        // Each client thread serves its share of the sessions, interleaving their events.
        for (int e = 0; e < kEvents; ++e)
          for (int i = t; i < kSessions; i += kClientThreads) {
            auto t0 = std::chrono::steady_clock::now();
            auto r = webbench::ping(c, sessions[static_cast<size_t>(i)]);
            auto dt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            latencies[static_cast<size_t>(t)].push_back(dt);
            // An answer counts only with status 200 and "ping" in the body, which the button's
            // caption change puts there.
            if (!r || r->status != 200 || r->body.find("ping") == std::string::npos) {
              ++errors;
              // The lock guards firstErrors only, since errors is atomic; at most the first five
              // entries are printed after the threads join.
              std::lock_guard lock(errMu);
              if (!r) firstErrors.push_back(httplib::to_string(r.error()));
              else firstErrors.push_back("status " + std::to_string(r->status));
            }
            else ++answered;
          }
      });
    for (auto& th : threads) th.join();
    for (size_t i = 0; i < firstErrors.size() && i < 5; ++i) std::fprintf(stderr, "error: %s\n", firstErrors[i].c_str());
    // Holds this round's duration until it is copied into seconds below and outcome is rebuilt.
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // Every click must have reached its own session's form.
    long lost = 0;
    for (auto& s : sessions) {
      auto live = server.sessions().find(s.token, s.key);
      auto* hub = live ? dynamic_cast<webbench::THubSized*>(live->mainForm()) : nullptr;
      // A session that cannot be found, or whose main form is not THubSized, counts all 100 of its
      // events as lost.
      lost += hub ? kEvents - hub->clicks : kEvents;
    }
    double seconds = outcome.seconds;
    for (auto& l : latencies) allLatencies.insert(allLatencies.end(), l.begin(), l.end());
    std::vector<double>& all = allLatencies;
    std::sort(all.begin(), all.end());
    // The index is p * (n - 1), truncated: after one round n = 20,000, so pct(0.99) reads index
    // 19,799.
    auto pct = [&all](double p) { return all.empty() ? 0.0 : all[static_cast<size_t>(p * static_cast<double>(all.size() - 1))]; };
    // Values follow the field order of Outcome; totalSeconds += seconds makes seconds the sum over
    // all rounds, and events_per_s divides the answered total by it.
    outcome = {outcome.errors + errors.load(), outcome.lost + lost, outcome.answered + answered.load(), pct(0.5), pct(0.99),
               all.empty() ? 0 : all.back(), totalSeconds += seconds};
    // The round's sessions end, as their pages would close.
    for (auto& s : sessions) server.sessions().end(s.token);
    state.counters["errors"] = static_cast<double>(outcome.errors);
    state.counters["lost"] = static_cast<double>(outcome.lost);
    state.counters["p99_ms"] = outcome.p99;
    state.counters["max_ms"] = outcome.max;
    state.counters["events_per_s"] = static_cast<double>(outcome.answered) / outcome.seconds;
  }
  server.stop();
}
// Ten fixed iterations, one per round, timed on the wall clock because the work runs on other
// threads.
BENCHMARK(BM_ConcurrentSessions)->Iterations(kRounds)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The target counts as met only with max under 100 ms and no errors or lost events; std::max
  // keeps the rate from dividing by zero.
  std::printf("%d rounds of %d sessions x %d events (%d client connections): %ld answered, %ld errors, %ld lost; "
              "latency p50 %.2f ms, p99 %.2f ms, max %.2f ms (target under 100 ms: %s); %.0f events/s\n",
              kRounds, kSessions, kEvents, kClientThreads, outcome.answered, outcome.errors, outcome.lost, outcome.p50,
              outcome.p99, outcome.max, outcome.max < 100 && outcome.errors == 0 && outcome.lost == 0 ? "met" : "NOT met",
              static_cast<double>(outcome.answered) / std::max(outcome.seconds, 1e-9));
  benchmark::Shutdown();
  return 0;
}
