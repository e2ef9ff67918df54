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
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <malloc.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "database/demo/demo.h"
#include "database/demo/generate.h"
#include "database/procedures.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/stock_listing.h"
#include "database/schema.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/test_session.h"

namespace {

constexpr int kTenants = 3;
constexpr int kItems = 1000000;

std::map<std::string, double> gMicros;   // benchmark name -> mean microseconds per iteration

// What the listing holds in memory after the first page and after reading to the end.
struct Footprint {
  size_t firstRows = 0, firstBytes = 0, allRows = 0, allBytes = 0;
};
std::map<std::string, Footprint> gFootprint;   // backend -> every date's footprint

size_t heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A database with the schema and the generated register, made once and kept.
std::string prepare(const std::string& uri) {
  data::Connection conn(uri);
  if (db::databaseIsEmpty(conn)) db::createSchema(conn);
  auto n = conn.select("SELECT COUNT(*) FROM item").rows[0][0].asInt64();
  if (n < kItems) {
    std::fprintf(stderr, "generating %d items on %s ...\n", kItems, uri.c_str());
    auto r = db::generateBenchData(conn, kTenants, kItems / kTenants + 1);
    std::fprintf(stderr, "generated %lld items in %.1f s\n", static_cast<long long>(r.items), r.seconds);
  }
  return uri;
}

std::string sqliteUri() {
  const char* env = std::getenv("ZORV_BENCH_STOCK_SQLITE");
  std::string path = env && *env ? env : (std::filesystem::temp_directory_path() / "zorv-bench-stock-1m.sqlite").string();
  static const std::string uri = prepare("sqlite:" + path);
  return uri;
}

std::string pgServer() {
  for (const char* var : {"ZORV_BENCH_PG", "ZORV_TEST_DB"}) {
    const char* v = std::getenv(var);
    if (v && std::string(v).rfind("postgresql://", 0) == 0) return v;
  }
  return {};
}

std::string pgUri() {
  static const std::string uri = [] {
    std::string server = pgServer();
    // The same server and options, database zorv_bench_stock.
    std::string uri = server;
    const auto slash = uri.find('/', std::string("postgresql://").size());
    const auto query = uri.find('?');
    uri = uri.substr(0, slash + 1) + "zorv_bench_stock" + (query == std::string::npos ? "" : uri.substr(query));
    {
      data::Connection admin(server);
      if (admin.select("SELECT 1 FROM pg_database WHERE datname = 'zorv_bench_stock'").rows.empty())
        admin.execute("CREATE DATABASE zorv_bench_stock");
    }
    return prepare(uri);
  }();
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
  data::Connection conn(uri);
  const std::string sql = conn.translate(q.sql);
  const auto marks = db::proc::paramMarks(q.sql);
  sqlite3* dbh = nullptr;
  sqlite3_open_v2(uri.substr(7).c_str(), &dbh, SQLITE_OPEN_READONLY, nullptr);
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(dbh, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(dbh));
      break;
    }
    for (size_t i = 0; i < marks.size(); ++i)
      for (const auto& [name, v] : q.binds)
        if (data::iequals(name, marks[i])) {
          if (v.holdsInt()) sqlite3_bind_int64(st, static_cast<int>(i + 1), v.asInt64());
          else sqlite3_bind_text(st, static_cast<int>(i + 1), v.asString().c_str(), -1, SQLITE_TRANSIENT);
        }
    rows = 0;
    size_t bytes = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++rows;
      for (int k = 0; k < cols; ++k) {
        if (sqlite3_column_type(st, k) == SQLITE_TEXT) bytes += static_cast<size_t>(sqlite3_column_bytes(st, k));
        else benchmark::DoNotOptimize(sqlite3_column_int64(st, k));
      }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows"] = static_cast<double>(rows);
  sqlite3_close(dbh);
}

void rawPg(benchmark::State& state, Case c) {
  const std::string uri = pgUri();
  auto q = statementFor(uri, c);
  data::Connection conn(uri);
  const std::string sql = conn.translate(q.sql);
  const auto marks = db::proc::paramMarks(q.sql);
  std::vector<std::string> values(marks.size());
  for (size_t i = 0; i < marks.size(); ++i)
    for (const auto& [name, v] : q.binds)
      if (data::iequals(name, marks[i])) values[i] = v.asString();
  std::vector<const char*> ptrs;
  for (auto& v : values) ptrs.push_back(v.c_str());
  PGconn* pg = PQconnectdb(uri.c_str());
  int64_t rows = 0;
  for (auto _ : state) {
    PGresult* r = PQexecParams(pg, sql.c_str(), static_cast<int>(ptrs.size()), nullptr, ptrs.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
      state.SkipWithError(PQresultErrorMessage(r));
      PQclear(r);
      break;
    }
    rows = PQntuples(r);
    size_t bytes = 0;
    const int cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
      for (int k = 0; k < cols; ++k) bytes += static_cast<size_t>(PQgetlength(r, i, k));
    benchmark::DoNotOptimize(bytes);
    PQclear(r);
  }
  state.counters["rows"] = static_cast<double>(rows);
  PQfinish(pg);
}

const char* caseName(Case c) { return c == Case::Default ? "default" : c == Case::Barcode ? "barcode" : "all_dates"; }

void registerAll() {
  for (Case c : {Case::Default, Case::Barcode, Case::AllDates}) {
    const std::string n = caseName(c);
    benchmark::RegisterBenchmark(("sqlite/ours/" + n).c_str(), [c](benchmark::State& s) { refreshGrid(s, sqliteUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
    benchmark::RegisterBenchmark(("sqlite/raw/" + n).c_str(), [c](benchmark::State& s) { rawSqlite(s, c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
    if (pgServer().empty()) continue;
    benchmark::RegisterBenchmark(("pg/ours/" + n).c_str(), [c](benchmark::State& s) { refreshGrid(s, pgUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
    benchmark::RegisterBenchmark(("pg/raw/" + n).c_str(), [c](benchmark::State& s) { rawPg(s, c); })
        ->Unit(benchmark::kMillisecond)->MinTime(c == Case::AllDates ? 0.1 : 1.0);
  }
}

class Collect : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (!r.error_occurred && r.iterations > 0)
        gMicros[r.benchmark_name().substr(0, r.benchmark_name().find("/min_time"))] =
            r.GetAdjustedRealTime() * 1000.0;   // reported in ms
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRefresh Grid to first page rendered vs the raw listing statement read whole\n"
              "(target: ratio <= 1.5; every date: <= 0.10)\n");
  for (const char* backend : {"sqlite", "pg"})
    for (Case c : {Case::Default, Case::Barcode, Case::AllDates}) {
      const std::string n = caseName(c);
      auto o = gMicros.find(std::string(backend) + "/ours/" + n), r = gMicros.find(std::string(backend) + "/raw/" + n);
      if (o == gMicros.end() || r == gMicros.end()) continue;
      std::printf("  %-7s %-10s ours %9.2f ms   raw %9.2f ms   ratio %.3f\n", backend, n.c_str(), o->second / 1000.0,
                  r->second / 1000.0, o->second / r->second);
    }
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
