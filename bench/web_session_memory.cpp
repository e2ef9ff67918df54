// Memory held by an idle session whose hub-sized form has been rendered once, measured as the
// heap growth over many sessions. Target: under 256 KiB per session.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/web_bench.h"
#include "platform/web/session_manager.h"

namespace {

// Bytes handed out from the main heap plus bytes in separately mapped blocks, as glibc reports
// them.
size_t heapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

double perSessionKiB = 0;

void BM_IdleSessionMemory(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Releases freed memory first, so memory left over from earlier work does not raise the
    // baseline.
    malloc_trim(0);
    size_t before = heapInUse();
    std::vector<std::shared_ptr<web::Session>> sessions;
    sessions.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      web::SessionSetup setup;
      setup.title = "ZORV Lite";
      setup.mainForm = [](web::Session& s) -> web::Form& { return s.form<webbench::THubSized>(); };
      auto s = std::make_shared<web::Session>(web::randomToken(16), web::randomToken(16), std::move(setup));
      // Start and render run under the session's event lock, as the handling of an event would.
      std::lock_guard lock(s->eventLock());
      s->start();
      s->renderPage();
      sessions.push_back(std::move(s));
    }
    size_t after = heapInUse();
    // Heap growth over all sessions divided by n: for example, 51,200 KiB over 500 sessions gives
    // 102.4 KiB each.
    perSessionKiB = static_cast<double>(after - before) / n / 1024.0;
    state.counters["KiB_per_session"] = perSessionKiB;
    for (auto& s : sessions) {
      std::lock_guard lock(s->eventLock());
      s->end();
    }
  }
}
// A single iteration of 500 sessions, so the counter is the figure from that one batch.
BENCHMARK(BM_IdleSessionMemory)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("idle session with a hub-sized form: %.1f KiB (target under 256 KiB)\n", perSessionKiB);
  benchmark::Shutdown();
  return 0;
}
