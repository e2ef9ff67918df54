// The 1,000,000-item register the stock benchmarks run on (db::generateBenchData over 3 tenants)
// and a session logged in to Maintain Stock on it.
//
// The SQLite database is kept at $ZORV_BENCH_STOCK_SQLITE (default: the temp folder) and built
// once; PostgreSQL runs when ZORV_BENCH_PG (or ZORV_TEST_DB) holds a postgresql:// URI, in a
// database "zorv_bench_stock" built once on that server. A kept database made by an older build
// may lack newer tables: remove it to have it built again.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/generate.h"
#include "database/procedures.h"
#include "database/schema.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/test_session.h"

namespace stockbench {

constexpr int kTenants = 3;
constexpr int kItems = 1000000;

// A database with the schema and the generated register, made once and kept.
inline std::string prepare(const std::string& uri) {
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

inline std::string sqliteUri() {
  const char* env = std::getenv("ZORV_BENCH_STOCK_SQLITE");
  std::string path = env && *env ? env : (std::filesystem::temp_directory_path() / "zorv-bench-stock-1m.sqlite").string();
  static const std::string uri = prepare("sqlite:" + path);
  return uri;
}

inline std::string pgServer() {
  for (const char* var : {"ZORV_BENCH_PG", "ZORV_TEST_DB"}) {
    const char* v = std::getenv(var);
    if (v && std::string(v).rfind("postgresql://", 0) == 0) return v;
  }
  return {};
}

inline std::string pgUri() {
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

inline Logged login(const std::string& uri) {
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

// The console report, keeping each run's mean real time in milliseconds under the benchmark's
// name (without its "/min_time:..." or "/iterations:..." suffix), for the ratios printed after.
class CollectMillis : public benchmark::ConsoleReporter {
 public:
  explicit CollectMillis(std::map<std::string, double>& out) : out_(out) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) {
      if (r.error_occurred || r.iterations == 0) continue;
      std::string name = r.benchmark_name();
      for (const char* suffix : {"/min_time", "/iterations"}) name = name.substr(0, name.find(suffix));
      out_[name] = r.GetAdjustedRealTime();   // the benchmarks report in ms
    }
  }

 private:
  std::map<std::string, double>& out_;
};

}  // namespace stockbench
