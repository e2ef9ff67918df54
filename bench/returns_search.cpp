// Returns' sold-items search on the 1,000,000-item register (db::generateBenchData over 3 tenants,
// which writes a sale for every sold item).
//
// The search as the form runs it (the procedure called through the dataset, the grid's first page
// rendered) against the same statement run raw on the backend (sqlite3 prepare/step, libpq
// PQexecParams), reading every row and column. Cases, each within the last month as the form
// searches: a barcode prefix, a company name, and the month's dates alone.
//
// The SQLite database is kept at $ZORV_BENCH_RETURNS_SQLITE (default: the temp folder) and built
// once; PostgreSQL runs when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql:// URI, in a
// database "zorv_bench_returns" built once on that server. Ratios (ours / raw) are printed at the
// end (target: 1.5 or less).
#include <cstdio>
#include <memory>
#include <string>

#include "bench/large_register.h"
#include "database/demo/demo.h"
#include "database/procedures.h"
#include "database/procedures/sold_items.h"
#include "server/settings.h"
#include "session/dates.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/returns_form.h"
#include "tests/support/test_session.h"

namespace {

constexpr int kTenants = 3;
constexpr int kItems = 1000000;

std::string prepared(const std::string& uri) {
  benchreg::prepare(uri, kTenants, kItems);
  data::Connection conn(uri);
  if (conn.select("SELECT COUNT(*) FROM salestr").rows[0][0].asInt64() == 0)
    throw std::runtime_error(uri + " was made without sales: remove it to have it built again");
  return uri;
}

std::string sqliteUri() {
  static const std::string uri =
      prepared("sqlite:" + benchreg::sqlitePath("ZORV_BENCH_RETURNS_SQLITE", "zorv-bench-returns-1m.sqlite"));
  return uri;
}

std::string pgUri() {
  static const std::string uri = prepared(benchreg::pgDatabase("zorv_bench_returns"));
  return uri;
}

enum class Case { Barcode, Company, Month };
const char* caseName(Case c) { return c == Case::Barcode ? "barcode" : c == Case::Company ? "company" : "month"; }

// A session of the first generated tenant's employee with Returns open and the case's search typed.
struct Searching {
  std::unique_ptr<testsupport::TestSession> ts;
  TUniFReturns* form = nullptr;
};

Searching open(const std::string& uri, Case c) {
  ServerSettings s = serverSettings();
  s.productionDb = uri;
  s.sandboxDb = uri;
  setServerSettings(s);
  db::registerProcedures();
  data::Connection conn(uri);
  const int company = static_cast<int>(conn.select("SELECT MIN(company_id) FROM item WHERE item_barcode LIKE 'B%'").rows[0][0].asInt64());
  Searching out;
  out.ts = std::make_unique<testsupport::TestSession>(testsupport::TestSession::with<TUniMainModule, TBrindlework>());
  auto& ts = *out.ts;
  auto& login = ts.form<TUniFormLogin>();
  ts.type(login.UniEUserName, "bench" + std::to_string(company) + "@zorv.example");
  ts.type(login.UniEPassword, db::demo::kPassword);
  ts.click(login.btnLogin);
  ts.run([&] { UniFReturns().show(); });
  out.form = &ts.form<TUniFReturns>();
  auto& f = *out.form;
  if (c == Case::Barcode) {
    ts.enter(f.UniEBarcode);
    // A scanned prefix long enough for the form to search (more than 6 characters).
    ts.type(f.UniEBarcode, "B" + std::to_string(company) + "-00123");
  } else if (c == Case::Company) {
    ts.enter(f.UniESearchCompany);
    ts.type(f.UniESearchCompany, "Customer 17");
  } else {
    ts.type(f.UniDTPFrom, monthBefore(isoToday()));
  }
  return out;
}

void ours(benchmark::State& state, const std::string& uri, Case c) {
  Searching s = open(uri, c);
  auto& f = *s.form;
  size_t bytes = 0;
  for (auto _ : state) {
    s.ts->run([&] { f.GetSoldItems(); });
    bytes += testsupport::TestSession::html(f.UniDBGSold).size();
  }
  state.counters["rows"] = f.UniSPSold.recordCount();
  state.counters["page_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

// The statement of the form's current search.
db::returns::SoldItemsSql statementFor(const std::string& uri, Case c) {
  Searching s = open(uri, c);
  auto& f = *s.form;
  db::returns::SoldItemsSearch q;
  q.company = f.UniSPSold.paramByName("Company_id").value().asInt64();
  q.barcode = f.UniEBarcode.text();
  q.lastName = f.UniESearchLast.text();
  q.companyName = f.UniESearchCompany.text();
  q.itemName = f.UniEItemName.text();
  q.from = f.UniDTPFrom.date();
  q.to = f.UniDTPTo.date();
  q.sortBy = f.Sortby;
  q.ascDesc = f.AscDesc;
  return db::returns::soldItemsSql(q);
}

void registerAll() {
  for (Case c : {Case::Barcode, Case::Company, Case::Month}) {
    const std::string n = caseName(c);
    benchmark::RegisterBenchmark(("sqlite/ours/" + n).c_str(), [c](benchmark::State& s) { ours(s, sqliteUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark(("sqlite/raw/" + n).c_str(), [c](benchmark::State& s) {
      const auto q = statementFor(sqliteUri(), c);
      s.counters["rows"] = static_cast<double>(benchreg::rawSqlite(s, sqliteUri(), q.sql, q.binds));
    })->Unit(benchmark::kMillisecond)->MinTime(1.0);
    if (benchreg::pgServer().empty()) continue;
    benchmark::RegisterBenchmark(("pg/ours/" + n).c_str(), [c](benchmark::State& s) { ours(s, pgUri(), c); })
        ->Unit(benchmark::kMillisecond)->MinTime(1.0);
    benchmark::RegisterBenchmark(("pg/raw/" + n).c_str(), [c](benchmark::State& s) {
      const auto q = statementFor(pgUri(), c);
      s.counters["rows"] = static_cast<double>(benchreg::rawPg(s, pgUri(), q.sql, q.binds));
    })->Unit(benchmark::kMillisecond)->MinTime(1.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchreg::Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nSold-items search to first page rendered vs the raw statement read whole (target: ratio <= 1.5)\n");
  reporter.printRatios({"barcode", "company", "month"});
  benchmark::Shutdown();
  return 0;
}
