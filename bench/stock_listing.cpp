// Maintain Stock on a large register: 1,000,000 items over 3 tenants (db::generateBenchData).
//
// "Refresh Grid" as the user clicks it (filter fragment stored under a new GUID, the listing
// procedure, the dataset opened, the grid's first page rendered) against the same listing
// statement run raw on the backend (sqlite3 prepare/step, libpq PQexecParams), reading every row
// and column as the dataset does. Cases: the default filter (the last month, in stock and
// unavailable), a barcode search, and every date of the tenant (the whole register at once).
// The grid's dataset reads the rows it shows: for every date the first page should come within 10%
// of the raw full read, and the memory the listing holds should follow the rows read (printed for
// the first page and for the whole result read to its end).
//
// The SQLite database is kept at $ZORV_BENCH_STOCK_SQLITE (default: the temp folder) and built
// once; PostgreSQL runs when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql:// URI, in a
// database "zorv_bench_stock" built once on that server. Ratios (ours / raw) are printed at the end.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/large_register.h"
#include "database/demo/demo.h"
#include "database/procedures.h"
#include "database/procedures/stock_listing.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/test_session.h"

namespace {

constexpr int kTenants = 3;
constexpr int kItems = 1000000;

// What the listing holds in memory after the first page and after reading to the end.
struct Footprint {
  size_t firstRows = 0, firstBytes = 0, allRows = 0, allBytes = 0;
};
std::map<std::string, Footprint> gFootprint;   // backend -> every date's footprint

size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

std::string sqliteUri() {
  static const std::string uri =
      benchreg::prepare("sqlite:" + benchreg::sqlitePath("ZORV_BENCH_STOCK_SQLITE", "zorv-bench-stock-1m.sqlite"), kTenants, kItems);
  return uri;
}

std::string pgUri() {
  static const std::string uri = benchreg::prepare(benchreg::pgDatabase("zorv_bench_stock"), kTenants, kItems);
  return uri;
}

// A session logged in as the first generated tenant's employee, on Maintain Stock.
struct Logged {
  std::unique_ptr<testsupport::TestSession> ts;
  TUniFormProcessStock* form = nullptr;
  int company = 0;
};

Logged login(const std::string& uri) {
  ServerSettings s = serverSettings();
  s.productionDb = uri;
  s.sandboxDb = uri;
  setServerSettings(s);
  db::registerProcedures();
  data::Connection conn(uri);
  auto c = conn.select("SELECT MIN(company_id) FROM item WHERE item_barcode LIKE 'B%'");
  Logged l;
  l.company = static_cast<int>(c.rows[0][0].asInt64());
  l.ts = std::make_unique<testsupport::TestSession>(testsupport::TestSession::with<TUniMainModule, TBrindlework>());
  auto& f = l.ts->form<TUniFormLogin>();
  l.ts->type(f.UniEUserName, "bench" + std::to_string(l.company) + "@zorv.example");
  l.ts->type(f.UniEPassword, db::demo::kPassword);
  l.ts->click(f.btnLogin);
  l.form = &l.ts->form<TUniFormProcessStock>();
  if (!l.form->showing()) throw std::runtime_error("login failed");
  return l;
}

enum class Case { Default, Barcode, AllDates };

// ---------------------------------------------------------------- ours
void refreshGrid(benchmark::State& state, const std::string& uri, Case c) {
  Logged l = login(uri);
  auto& f = *l.form;
  auto& ts = *l.ts;
  const std::string from = f.UniDTPAddedFrom.date();
  const std::string barcode = "B" + std::to_string(l.company) + "-00123456";
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ts.type(f.UniDTPAddedFrom, c == Case::AllDates ? "2000-01-01" : from);
    if (c == Case::Barcode) ts.type(f.UniESearch, barcode);
    ts.clear();
    state.ResumeTiming();
    ts.click(f.UniBRefresh);
    bytes += testsupport::TestSession::html(f.UniDBGStock).size();
  }
  state.counters["rows"] = f.GridRecords;
  state.counters["page_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  if (c == Case::Barcode && f.GridRecords != 1) state.SkipWithError("barcode not found");
  if (c == Case::AllDates) {
    // Memory of the listing: its dataset closed, then the first page, then every row read.
    Footprint fp;
    ts.run([&] { f.UniSPGrid.close(); });
    malloc_trim(0);
    const size_t base = heapInUse();
    ts.click(f.UniBRefresh);
    fp.firstRows = f.UniSPGrid.rowsFetched();
    fp.firstBytes = heapInUse() - base;
    ts.run([&] { f.UniSPGrid.last(); });
    fp.allRows = f.UniSPGrid.rowsFetched();
    fp.allBytes = heapInUse() - base;
    gFootprint[uri.rfind("sqlite:", 0) == 0 ? "sqlite" : "pg"] = fp;
    state.counters["rows_read"] = static_cast<double>(fp.firstRows);
  }
}

// ---------------------------------------------------------------- raw
// The statement the listing runs for the fragment the form writes for this case.
db::stock::ListingSql statementFor(const std::string& uri, Case c) {
  Logged l = login(uri);
  auto& f = *l.form;
  auto& ts = *l.ts;
  if (c == Case::AllDates) ts.type(f.UniDTPAddedFrom, "2000-01-01");
  if (c == Case::Barcode) ts.type(f.UniESearch, "B" + std::to_string(l.company) + "-00123456");
  ts.click(f.UniBRefresh);
  data::Connection conn(uri);
  return db::stock::listingSql(db::stock::parseWhereFragment(f.WhereCond), conn.backend());
}

void rawSqlite(benchmark::State& state, Case c) {
  const std::string uri = sqliteUri();
  auto q = statementFor(uri, c);
  state.counters["rows"] = static_cast<double>(benchreg::rawSqlite(state, uri, q.sql, q.binds));
}

void rawPg(benchmark::State& state, Case c) {
  const std::string uri = pgUri();
  auto q = statementFor(uri, c);
  state.counters["rows"] = static_cast<double>(benchreg::rawPg(state, uri, q.sql, q.binds));
}

const char* caseName(Case c) { return c == Case::Default ? "default" : c == Case::Barcode ? "barcode" : "all_dates"; }

void registerAll() {
  for (Case c : {Case::Default, Case::Barcode, Case::AllDates}) {
    const std::string n = caseName(c);
    benchmark::RegisterBenchmark(("sqlite/ours/" + n).c_str(), [c](benchmark::State& s) { refreshGrid(s, sqliteUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
    benchmark::RegisterBenchmark(("sqlite/raw/" + n).c_str(), [c](benchmark::State& s) { rawSqlite(s, c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
    if (benchreg::pgServer().empty()) continue;
    benchmark::RegisterBenchmark(("pg/ours/" + n).c_str(), [c](benchmark::State& s) { refreshGrid(s, pgUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
    benchmark::RegisterBenchmark(("pg/raw/" + n).c_str(), [c](benchmark::State& s) { rawPg(s, c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRefresh Grid to first page rendered vs the raw listing statement read whole\n"
              "(target: ratio <= 1.5; every date: <= 0.10)\n");
  std::vector<std::string> names;
  for (Case c : {Case::Default, Case::Barcode, Case::AllDates}) names.push_back(caseName(c));
  reporter.printRatios(names);
  std::printf("\nMemory of the every-date listing (heap in use over the closed dataset)\n");
  for (const auto& [backend, fp] : gFootprint)
    std::printf("  %-7s first page: %7zu rows read %9.1f KiB   read to the end: %7zu rows %9.1f KiB   "
                "(%.2f KiB per row read, %.2f)\n",
                backend.c_str(), fp.firstRows, static_cast<double>(fp.firstBytes) / 1024.0, fp.allRows,
                static_cast<double>(fp.allBytes) / 1024.0,
                fp.allRows ? static_cast<double>(fp.allBytes) / 1024.0 / static_cast<double>(fp.allRows) : 0.0,
                fp.firstRows ? static_cast<double>(fp.firstBytes) / 1024.0 / static_cast<double>(fp.firstRows) : 0.0);
  benchmark::Shutdown();
  return 0;
}
