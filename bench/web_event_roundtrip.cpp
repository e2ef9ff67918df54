// One small event over loopback HTTP (a click that changes a label) against a bare cpp-httplib
// handler answering a request and a response of the same sizes, in the same run.
// Target: the event within 2x of the bare handler.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/web_bench.h"
#include "platform/web/application.h"
#include "platform/web/server_module.h"

namespace {

// Set by RatioReporter from each benchmark's adjusted real time, which is in nanoseconds under the
// default unit.
double eventNs = 0, bareNs = 0;
// Size of the framework's last answer; the bare handler answers with a body of this many bytes.
size_t answerBytes = 0;

// Registered before BM_BareHandler, so it runs first and sets answerBytes for it.
void BM_FrameworkEvent(benchmark::State& state) {
  web::ServerModule server;
  int port = webbench::startServer(server, "zorv-bench-roundtrip");
  httplib::Client c("127.0.0.1", port);
  webbench::tune(c);
  auto s = webbench::openSession(c);
  // An empty button id means openSession failed or found no ping button in the page.
  if (s.buttonId.empty()) {
    state.SkipWithError("no session");
    return;
  }
  for (auto _ : state) {
    auto r = webbench::ping(c, s);
    if (!r || r->status != 200) {
      state.SkipWithError("event failed");
      return;
    }
    answerBytes = r->body.size();
  }
  server.stop();
}
BENCHMARK(BM_FrameworkEvent)->UseRealTime()->MinTime(2.0);

void BM_BareHandler(benchmark::State& state) {
  httplib::Server bare;
  // Falls back to 200 bytes when the framework run did not set answerBytes.
  std::string answer(answerBytes ? answerBytes : 200, 'x');
  bare.set_tcp_nodelay(true);
  bare.Post("/event", [&answer](const httplib::Request&, httplib::Response& res) { res.set_content(answer, "text/html"); });
  // bind_to_any_port returns the bound port; listening runs on its own thread so that this one can
  // send requests.
  int port = bare.bind_to_any_port("127.0.0.1");
  std::thread t([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  httplib::Client c("127.0.0.1", port);
  webbench::tune(c);
  // Fixed ids shaped like a real session's, so the request carries the same headers and params;
  // the bare handler ignores them.
  webbench::OpenSession same{std::string(32, 'a'), std::string(32, 'b'), "c42"};
  for (auto _ : state) {
    auto r = webbench::ping(c, same);
    if (!r || r->status != 200) {
      state.SkipWithError("bare request failed");
      break;
    }
  }
  bare.stop();
  t.join();
}
BENCHMARK(BM_BareHandler)->UseRealTime()->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Lets the console report print first, then keeps the time of each run whose name contains a
  // benchmark's name; main prints the ratio only when both times are set.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (auto& r : runs) {
      double ns = r.GetAdjustedRealTime();
      if (r.benchmark_name().find("FrameworkEvent") != std::string::npos) eventNs = ns;
      if (r.benchmark_name().find("BareHandler") != std::string::npos) bareNs = ns;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (eventNs > 0 && bareNs > 0)
    std::printf("event round trip %.1f us, bare handler %.1f us (answer %zu bytes): ratio %.2fx (target within 2x)\n",
                eventNs / 1000, bareNs / 1000, answerBytes, eventNs / bareNs);
  benchmark::Shutdown();
  return 0;
}
