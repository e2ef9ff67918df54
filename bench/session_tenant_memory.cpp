// Real memory and times of sessions of the session module and the hub while another tenant holds
// 1,000,000 items and 50,000 customers (each with a note): a session must cost what its own
// tenant's rows cost, not what the whole database holds.
//
// Memory is the resident set growth of this process over many sessions held at once (after
// malloc_trim, so freed heap is returned first), divided by their number; the heap growth
// (mallinfo2) is printed beside it. Sessions are test sessions: the session module, the hub and
// the forms they show, with the session's own database connection, exactly as the server holds
// them. Cases: sessions that never log in (the login form shown), and sessions after a password
// login of the demo employee (Maintain Stock shown, the shared lists open). Times: a session start
// (module created, hub and login form shown), a start handed over to the demo employee (the shared
// lists opened), and a title click on the customer grid.
//
// The SQLite database is kept at $ZORV_BENCH_TENANTS_SQLITE (default: the temp folder) and built
// once; PostgreSQL runs when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql:// URI, in a
// database "zorv_bench_tenants" built once on that server.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/large_register.h"
#include "customers/customer_form.h"
#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/procedures.h"
#include "database/schema.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/test_session.h"

namespace {

constexpr int kItems = 1000000;
constexpr int kCustomers = 50000;

using testsupport::TestSession;

// ---------------------------------------------------------------- the database

// The demo tenants, then a large tenant of generated items with its customers (one note each).
std::string prepare(const std::string& uri) {
  {
    data::Connection conn(uri);
    if (db::databaseIsEmpty(conn)) {
      db::createSchema(conn);
      db::loadDemoData(conn);
    }
  }
  benchreg::prepare(uri, 1, kItems);
  data::Connection conn(uri);
  const data::Value company = conn.select("SELECT MAX(company_id) FROM item").rows[0][0];
  const int64_t have =
      conn.select("SELECT COUNT(*) FROM customer WHERE company_id = :c", {{"c", company}}).rows[0][0].asInt64();
  if (have < kCustomers) {
    db::BulkInsert customers(conn, "customer", {"company_id", "customer_name", "customer_city", "carrier"}, 50);
    for (int64_t c = have; c < kCustomers; ++c)
      customers.add({company, "Large Tenant Customer " + std::to_string(c + 1), "Dallas", "N"});
    customers.flush();
    conn.execute("INSERT INTO notes (company_id, customer_id, note) SELECT company_id, customer_id, "
                 "'A note the other tenant keeps about this customer' FROM customer WHERE company_id = :c",
                 {{"c", company}});
    conn.execute("ANALYZE");   // as a deployment's statistics would be
  }
  return uri;
}

// The prepared database of a backend ("sqlite" or "pg"), made once per run.
std::string databaseOf(const std::string& backend) {
  static std::map<std::string, std::string> made;
  auto it = made.find(backend);
  if (it == made.end())
    it = made.emplace(backend, prepare(backend == "pg" ? benchreg::pgDatabase("zorv_bench_tenants")
                                                       : "sqlite:" + benchreg::sqlitePath("ZORV_BENCH_TENANTS_SQLITE",
                                                                                          "zorv-bench-tenants.sqlite")))
             .first;
  return it->second;
}

void useDatabase(const std::string& uri) {
  ServerSettings s = serverSettings();
  s.productionDb = uri;
  s.sandboxDb = uri;
  setServerSettings(s);
  db::registerProcedures();
}

// ---------------------------------------------------------------- sessions

std::unique_ptr<TestSession> startSession() {
  return std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
}

std::unique_ptr<TestSession> demoLogin() {
  auto ts = startSession();
  auto& f = ts->form<TUniFormLogin>();
  ts->type(f.UniEUserName, db::demo::kAdminEmail);
  ts->type(f.UniEPassword, db::demo::kPassword);
  ts->click(f.btnLogin);
  if (!ts->form<TUniFormProcessStock>().showing()) throw std::runtime_error("the demo login failed: " + ts->lastMessage());
  ts->clear();
  return ts;
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

size_t heapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

struct Figure {
  double rssKiB = 0, heapKiB = 0;
};
std::map<std::string, Figure> gMemory;          // "<backend>/<case>" -> per session

// Memory per session of `n` sessions made by `make`, held together.
void sessionMemory(benchmark::State& state, const std::string& key, const std::string& uri,
                   std::unique_ptr<TestSession> (*make)()) {
  useDatabase(uri);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // One session first, so that what every session shares (catalogs, caches) is not counted.
    auto warm = make();
    malloc_trim(0);
    const size_t rss0 = residentBytes(), heap0 = heapInUse();
    std::vector<std::unique_ptr<TestSession>> sessions;
    for (int i = 0; i < n; ++i) sessions.push_back(make());
    malloc_trim(0);
    Figure f{static_cast<double>(residentBytes() - rss0) / n / 1024.0,
             static_cast<double>(static_cast<long long>(heapInUse()) - static_cast<long long>(heap0)) / n / 1024.0};
    gMemory[key] = f;
    state.counters["RSS_KiB_per_session"] = f.rssKiB;
    state.counters["heap_KiB_per_session"] = f.heapKiB;
  }
}

void sessionStart(benchmark::State& state, const std::string& uri) {
  useDatabase(uri);
  for (auto _ : state) {
    auto ts = startSession();
    state.PauseTiming();
    if (!ts->form<TUniFormLogin>().showing()) state.SkipWithError("the login form is not shown");
    ts.reset();
    state.ResumeTiming();
  }
}

// A session handed over by the companion application: the lookup, then the shared lists opened
// on the demo tenant.
void handOverStart(benchmark::State& state, const std::string& uri) {
  useDatabase(uri);
  for (auto _ : state) {
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(
        {{"guid", db::demo::kHandOverGuid}, {"form", "None"}}));
    state.PauseTiming();
    if (!ts->mainModule<TUniMainModule>().UserRecord.LoggedIn) state.SkipWithError("the hand-over failed");
    ts.reset();
    state.ResumeTiming();
  }
}

void customerTitleClick(benchmark::State& state, const std::string& uri) {
  useDatabase(uri);
  auto ts = demoLogin();
  ts->click(ts->form<TUniFormProcessStock>().Customer1);
  auto& f = ts->form<TUniFormCustomer>();
  auto& grid = f.UniDBGridCustomer;
  const int col = 1;   // "Customer Name"
  for (auto _ : state) ts->titleClick(grid, col);
  state.counters["customers"] = ts->mainModule<TUniMainModule>().UniTableCustomer.recordCount();
}

void registerAll() {
  std::vector<std::string> backends = {"sqlite"};
  if (!benchreg::pgServer().empty()) backends.push_back("pg");
  for (const std::string& n : backends) {
    auto uri = [n] { return databaseOf(n); };
    benchmark::RegisterBenchmark((n + "/memory/never_logged_in").c_str(),
                                 [n, uri](benchmark::State& s) { sessionMemory(s, n + "/never logged in", uri(), startSession); })
        ->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/memory/demo_login").c_str(),
                                 [n, uri](benchmark::State& s) { sessionMemory(s, n + "/after the demo login", uri(), demoLogin); })
        ->Arg(40)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((n + "/session_start").c_str(), [uri](benchmark::State& s) { sessionStart(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark((n + "/session_start_handed_over").c_str(),
                                 [uri](benchmark::State& s) { handOverStart(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark((n + "/customer_title_click").c_str(),
                                 [uri](benchmark::State& s) { customerTitleClick(s, uri()); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSessions while another tenant holds %d items and %d customers\n", kItems, kCustomers);
  for (const auto& [key, f] : gMemory) {
    const bool loggedIn = key.find("login") != std::string::npos;
    std::printf("  %-28s RSS %8.1f KiB per session   heap %8.1f KiB   (target under %s)\n", key.c_str(), f.rssKiB,
                f.heapKiB, loggedIn ? "1 MiB" : "64 KiB");
  }
  for (const auto& [name, micros] : reporter.micros)
    if (name.find("memory") == std::string::npos)
      std::printf("  %-28s %8.2f ms%s\n", name.c_str(), micros / 1000.0,
                  name.find("session_start") != std::string::npos ? "   (target under 10 ms)" : "");
  std::printf("  (sessions are test sessions: the browser's side is not counted; the database server's\n"
              "   memory for a PostgreSQL session is not in this process)\n");
  benchmark::Shutdown();
  return 0;
}
