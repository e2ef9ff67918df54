// The warehouse layout endpoint on a location with 100,000 placed items, against the raw cell
// select of the same rows in the same run (target: within 2x), and the 99th percentile of 16
// loopback clients asking at once.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "database/demo/bulk.h"
#include "server/server_module.h"
#include "tests/support/deployment_db.h"

namespace {

namespace fs = std::filesystem;
// Rows inserted by Setup, all owned by tenant 1 and placed at location 1; the printed summary
// quotes this count.
constexpr int kPlaced = 100000;
constexpr const char* kPath = "/files/tile-editor/warehouselayout/GET/1";
// Joins each item to its second location and keeps the placed items (cellno above zero) of
// location 1, ordered by cell; every row Setup inserts matches, since it sets both location ids to
// 1 and cellno to 1 or more.
constexpr const char* kRawSelect =
    "select item_barcode,item_name,cellno from item i,sclocation sc where i.sclocation_id2 = sc.sclocation_id "
    "and (i.sclocation_id = 1) and (i.cellno > 0) order by cellno";

// Built on the first call to setup() and kept until process exit; all members are initialized
// before the constructor body runs, so db and dir are ready when it fills the table and configures
// the server.
struct Setup {
  testsupport::TestDatabase db = testsupport::deploymentDatabase();
  // The process id in the folder name keeps concurrent runs from sharing or removing each other's
  // files.
  fs::path dir = fs::temp_directory_path() / ("zorv-bench-wh-" + std::to_string(::getpid()));
  std::unique_ptr<TUniServerModule> sm;
  std::shared_ptr<web::Session> browser;
  int port = 0;

  Setup() {
    {
      data::Connection conn(db.uri());
      data::Transaction tx(conn);
      db::BulkInsert ins(conn, "item", {"company_id", "item_barcode", "item_name", "sclocation_id", "sclocation_id2", "cellno"});
      // Cells wrap every 5000 items (i = 5000 lands in cell 1 again), so 20 items share each cell;
      // every 100th name (i = 0, 100, ...) holds double quote characters.
      for (int i = 0; i < kPlaced; ++i)
        ins.add({1, "WH" + std::to_string(100000 + i),
                 (i % 100 ? "Placed item " : "Placed \"odd\" item ") + std::to_string(i), 1, 1, 1 + i % 5000});
      // Flushing and committing before the server starts means the endpoint sees every row from
      // its first request.
      ins.flush();
      tx.commit();
    }
    fs::create_directories(dir / "files");
    ServerSettings s;
    s.bindAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port; start() returns the one actually bound.
    s.port = 0;
    s.filesFolder = (dir / "files").string();
    s.cacheFolder = (dir / "cache").string();
    s.tempFolder = (dir / "temp").string();
    s.productionDb = db.uri();
    sm = std::make_unique<TUniServerModule>(s);
    port = sm->start();
    // The session id given here is the one getLayout sends in its zorv_sid cookie, and tenant 1 is
    // the tenant that owns the inserted items.
    browser = sm->sessions().create({}, "bench-browser");
    browser->setTenant(1);
  }
  // The server is stopped first, so nothing is still writing into the folders when they are
  // removed.
  ~Setup() {
    sm.reset();
    fs::remove_all(dir);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

// Returns the body size so the caller has a value to keep; a transport error or any status other
// than 200 throws, so a failing endpoint stops the run instead of being timed.
size_t getLayout(httplib::Client& c) {
  auto r = c.Get(kPath, {{"Cookie", "zorv_sid=bench-browser"}});
  if (!r) throw std::runtime_error("layout request failed: " + httplib::to_string(r.error()));
  if (r->status != 200) throw std::runtime_error("layout request answered " + std::to_string(r->status) + ": " + r->body);
  return r->body.size();
}

// Reads both text columns of every row, so the raw side also pays for fetching and converting
// values; the summed lengths give the caller a result to keep.
size_t rawSelect(data::Connection& conn) {
  size_t n = 0;
  const auto rs = conn.select(kRawSelect);
  for (const auto& row : rs.rows) n += row[0].asString().size() + row[1].asString().size();
  return n;
}

void BM_LayoutEndpoint(benchmark::State& state) {
  httplib::Client c("127.0.0.1", setup().port);
  c.set_read_timeout(120);
  for (auto _ : state) benchmark::DoNotOptimize(getLayout(c));
}
BENCHMARK(BM_LayoutEndpoint)->Unit(benchmark::kMillisecond);

// Opens its own connection, so only the select and the reading of its rows are timed.
void BM_RawCellSelect(benchmark::State& state) {
  data::Connection conn(setup().db.uri());
  for (auto _ : state) benchmark::DoNotOptimize(rawSelect(conn));
}
BENCHMARK(BM_RawCellSelect)->Unit(benchmark::kMillisecond);

// Runs fn the given number of times and returns the middle of the sorted durations; with 7 runs
// that is index 3, the fourth fastest.
double medianMs(const std::function<void()>& fn, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    fn();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();

  httplib::Client c("127.0.0.1", setup().port);
  c.set_read_timeout(120);
  data::Connection conn(setup().db.uri());
  const double endpoint = medianMs([&] { getLayout(c); }, 7);
  const double raw = medianMs([&] { rawSelect(conn); }, 7);
  std::printf("layout of %d placed items: endpoint %.1f ms, raw select %.1f ms, ratio %.2f (target <= 2)\n", kPlaced,
              endpoint, raw, endpoint / raw);

  // 16 threads each send 5 requests on their own client, giving 80 latencies; mu guards the shared
  // vector they all append to.
  std::vector<double> latencies;
  std::mutex mu;
  std::vector<std::thread> clients;
  for (int t = 0; t < 16; ++t)
    clients.emplace_back([&] {
      httplib::Client cc("127.0.0.1", setup().port);
      cc.set_read_timeout(120);
      for (int i = 0; i < 5; ++i) {
        const auto a = std::chrono::steady_clock::now();
        getLayout(cc);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
        std::lock_guard lock(mu);
        latencies.push_back(ms);
      }
    });
  for (auto& th : clients) th.join();
  std::sort(latencies.begin(), latencies.end());
  // With 80 samples, 80 * 0.99 = 79.2 truncates to 79, the last index, so p99 here is the slowest
  // request; min caps the index at the last element.
  const double p99 = latencies[std::min(latencies.size() - 1, static_cast<size_t>(latencies.size() * 0.99))];
  std::printf("16 concurrent clients, %zu requests: p99 %.1f ms, median %.1f ms\n", latencies.size(), p99,
              latencies[latencies.size() / 2]);
  return 0;
}
