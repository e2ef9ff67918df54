// The report viewer on a large register: 1,000,000 items over 3 tenants (db::generateBenchData).
//
// A stored definition returning 100,000 of the tenant's items (barcode and job-number link
// columns, a Weight column) opened in the viewer as a user opens it (definition looked up, its
// statement run read-only, every row's weight summed, the grid's first page rendered) against the
// same statement run raw on the backend (sqlite3 prepare/step, libpq PQexecParams) reading every
// row. Target: the viewer within 1.5x of the raw read.
//
// The databases are the Maintain Stock benchmark's (bench/stock_bench.h): the SQLite file at
// $ZORV_BENCH_STOCK_SQLITE, PostgreSQL when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql://
// URI. Ratios (ours / raw) are printed at the end.
#include <cstdio>
#include <string>

#include "bench/large_register.h"
#include "bench/stock_bench.h"
#include "database/demo/bulk.h"
#include "reports/main_reports_form.h"

namespace {

using namespace stockbench;

constexpr const char* kGuid = "BENCH-VIEWER-0000-0000-100000ROWS";
constexpr const char* kSql =
    "select item_id, item_barcode as \"ItemBarcode\", item_name, jobnumber as \"JobNumber\", weight as \"Weight\" "
    "from item where company_id = :company_id order by item_id limit 100000";

// The definition of the tenant the benchmark logs in as (written once).
void define(const std::string& uri, int company) {
  data::Connection conn(uri);
  conn.execute("DELETE FROM reportmanager WHERE pk_guid = :g", {{"g", std::string(kGuid)}});
  db::insertAll(conn, "reportmanager", {"pk_guid", "company_id", "respperson_id", "sclocation_id", "title", "sql"},
                {{std::string(kGuid), company, data::Value(), data::Value(), "Bench 100,000 items", std::string(kSql)}});
}

void openViewer(benchmark::State& state, const std::string& uri) {
  Logged l = login(uri);
  define(uri, l.company);
  auto& ts = *l.ts;
  size_t bytes = 0;
  std::string opened;
  int rows = 0;
  for (auto _ : state) {
    ts.run([&] {
      // The viewer is freed when it closes: each opening makes it again, as for the user.
      auto& v = MainReports();
      v.UniEGuid.setText(kGuid);
      v.show();
      // The first page as the browser gets it (the summary row reads the session's weight).
      bytes += testsupport::TestSession::html(v.GridMain).size();
      opened = v.ReportGuid;
      rows = ts.mainModule<TUniMainModule>().dbData.recordCount();
    });
    state.PauseTiming();
    ts.run([&] { MainReports().close(); });
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["page_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  if (opened != kGuid) state.SkipWithError(("the viewer did not open the definition: " + ts.lastMessage()).c_str());
}

void raw(benchmark::State& state, bool pg) {
  const std::string uri = pg ? pgUri() : sqliteUri();
  Logged l = login(uri);
  const data::Binds binds = {{"company_id", l.company}};
  state.counters["rows"] = static_cast<double>(pg ? benchreg::rawPg(state, uri, kSql, binds)
                                                  : benchreg::rawSqlite(state, uri, kSql, binds));
}

void registerAll() {
  benchmark::RegisterBenchmark("sqlite/ours/open_100k", [](benchmark::State& s) { openViewer(s, sqliteUri()); })
      ->Unit(benchmark::kMillisecond)->MinTime(0.5);
  benchmark::RegisterBenchmark("sqlite/raw/open_100k", [](benchmark::State& s) { raw(s, false); })
      ->Unit(benchmark::kMillisecond)->MinTime(0.5);
  if (benchreg::pgServer().empty()) return;
  benchmark::RegisterBenchmark("pg/ours/open_100k", [](benchmark::State& s) { openViewer(s, pgUri()); })
      ->Unit(benchmark::kMillisecond)->MinTime(0.5);
  benchmark::RegisterBenchmark("pg/raw/open_100k", [](benchmark::State& s) { raw(s, true); })
      ->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nThe viewer opening a 100,000-row definition (weight summed, first page rendered)\n"
              "vs the raw statement read whole (target: ratio <= 1.5)\n");
  reporter.printRatios({"open_100k"});
  benchmark::Shutdown();
  return 0;
}
