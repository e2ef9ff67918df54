// The recycling dashboard on a large register: 1,000,000 items over 3 tenants
// (db::generateBenchData, with customer groups).
//
// "Refresh Data" as the user clicks it (filter values read from the tree, the report procedure,
// the answer with the grid's page, the pie and the total rendered) for each tree level ticked (none, a location, a group, a
// customer, a job), in carbon mode and after a drill into a category, against the same aggregate
// statement run raw on the backend (sqlite3 prepare/step, libpq PQexecParams) reading every row.
// Also the time to open the dashboard, which builds the organisation tree.
//
// The SQLite database is kept at $ZORV_BENCH_DASHBOARD_SQLITE (default: the temp folder) and built
// once; PostgreSQL runs when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql:// URI, in a
// database "zorv_bench_dashboard" built once on that server. Ratios (ours / raw) are printed at the end.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/large_register.h"
#include "database/procedures.h"
#include "database/procedures/dashboard.h"
#include "reports/dashboard_form.h"
#include "server/settings.h"
#include "stock/process_stock_form.h"
#include "tests/support/logged_in.h"
#include "tests/support/tree_chart_actions.h"

namespace {

constexpr int kTenants = 3;
constexpr int kItems = 1000000;

std::string sqliteUri() {
  static const std::string uri =
      benchreg::prepare("sqlite:" + benchreg::sqlitePath("ZORV_BENCH_DASHBOARD_SQLITE", "zorv-bench-dashboard-1m.sqlite"), kTenants, kItems);
  return uri;
}

std::string pgUri() {
  static const std::string uri = benchreg::prepare(benchreg::pgDatabase("zorv_bench_dashboard"), kTenants, kItems);
  return uri;
}

enum class Case { Everything, Location, Group, Customer, Job, Carbon, Drill };
const Case kCases[] = {Case::Everything, Case::Location, Case::Group, Case::Customer, Case::Job, Case::Carbon, Case::Drill};
const char* caseName(Case c) {
  switch (c) {
    case Case::Everything: return "everything";
    case Case::Location: return "location";
    case Case::Group: return "group";
    case Case::Customer: return "customer";
    case Case::Job: return "job";
    case Case::Carbon: return "carbon";
    case Case::Drill: return "drill";
  }
  return "";
}

// A session of the first generated tenant's employee with the dashboard open and set up for
// the case (nodes ticked, mode chosen, drilled), ready for "Refresh Data".
struct Opened {
  std::unique_ptr<testsupport::TestSession> ts;
  TUniFDashboard* form = nullptr;
  double openMs = 0;
};

Opened open(const std::string& uri, Case c) {
  ServerSettings s = serverSettings();
  s.productionDb = uri;
  s.sandboxDb = uri;
  setServerSettings(s);
  db::registerProcedures();
  data::Connection conn(uri);
  const int company = static_cast<int>(conn.select("SELECT MIN(company_id) FROM item WHERE item_barcode LIKE 'B%'").rows[0][0].asInt64());
  Opened o;
  o.ts = testsupport::loggedInSession("bench" + std::to_string(company) + "@zorv.example");
  auto& stock = o.ts->form<TUniFormProcessStock>();
  auto t0 = std::chrono::steady_clock::now();
  o.ts->click(stock.CO2Dashboard1);
  o.openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  o.form = &o.ts->form<TUniFDashboard>();
  auto& f = *o.form;
  auto& ts = *o.ts;
  ts.type(f.UniDTPFrom, "2000-01-01");
  web::TreeNode* node = f.UniTreeView.roots().at(0);
  const int depth = c == Case::Location ? 1 : c == Case::Group ? 2 : c == Case::Customer ? 3 : c == Case::Job ? 4 : 0;
  for (int d = 0; d < depth; ++d) node = node->children().at(0);
  if (depth > 0) testsupport::tickNode(ts, f.UniTreeView, *node);
  if (c == Case::Carbon) ts.choose(f.UniCBWeightOrCarbon, "Carbon Footprint");
  if (c == Case::Drill) {
    ts.click(f.BRefreshData);
    ts.cellClick(f.UniHGridReport, 1, 3);
    ts.answer(true);
  }
  return o;
}

// ---------------------------------------------------------------- ours
void refreshData(benchmark::State& state, const std::string& uri, Case c) {
  Opened o = open(uri, c);
  auto& f = *o.form;
  size_t bytes = 0;
  for (auto _ : state) {
    o.ts->click(f.BRefreshData);
    // The answer the browser gets: the re-rendered grid page, pie and total.
    bytes += o.ts->lastAnswerHtml().size();
  }
  state.counters["rows"] = f.UniSPReport.recordCount();
  state.counters["open_ms"] = o.openMs;
  state.counters["tree_nodes"] = f.UniTreeView.count();
  state.counters["html_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  if (f.UniSPReport.recordCount() == 0) state.SkipWithError("no rows");
}

// ---------------------------------------------------------------- raw
db::dashboard::ReportSql statementFor(const std::string& uri, Case c) {
  Opened o = open(uri, c);
  auto& f = *o.form;
  o.ts->click(f.BRefreshData);
  auto& sp = f.UniSPReport;
  db::dashboard::ReportParams p;
  p.jobno = sp.paramByName("jobno").asString();
  p.location = sp.paramByName("sclocation_id").asString();
  p.group = sp.paramByName("custgroup").asString();
  p.customer = sp.paramByName("customer_id").asString();
  p.from = sp.paramByName("fromdate").asString();
  p.to = sp.paramByName("todate").asString();
  p.company = sp.paramByName("company_id").asString();
  p.displayType = sp.paramByName("displaytype").asString();
  p.category = sp.paramByName("category_id").asLargeInt();
  p.subcategory = sp.paramByName("subcategory_id").asLargeInt();
  p.minval = sp.paramByName("minval").asLargeInt();
  p.carbon = c == Case::Carbon;
  return db::dashboard::reportSql(p);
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

void registerAll() {
  for (Case c : kCases) {
    const std::string n = caseName(c);
    benchmark::RegisterBenchmark(("sqlite/ours/" + n).c_str(), [c](benchmark::State& s) { refreshData(s, sqliteUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::RegisterBenchmark(("sqlite/raw/" + n).c_str(), [c](benchmark::State& s) { rawSqlite(s, c); })
        ->Unit(benchmark::kMillisecond)->MinTime(0.5);
    if (benchreg::pgServer().empty()) continue;
    benchmark::RegisterBenchmark(("pg/ours/" + n).c_str(), [c](benchmark::State& s) { refreshData(s, pgUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(0.5);
    benchmark::RegisterBenchmark(("pg/raw/" + n).c_str(), [c](benchmark::State& s) { rawPg(s, c); })
        ->Unit(benchmark::kMillisecond)->MinTime(0.5);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRefresh Data to grid page and pie rendered vs the raw aggregate statement (target: ratio <= 1.5)\n");
  std::vector<std::string> names;
  for (Case c : kCases) names.push_back(caseName(c));
  reporter.printRatios(names);
  benchmark::Shutdown();
  return 0;
}
