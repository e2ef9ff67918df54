// Maintain Stock on the 1,000,000-item register (db::generateBenchData over 3 tenants, built once
// per backend by bench/large_register.h) and a session logged in to it as the first generated
// tenant's employee. The SQLite file is $ZORV_BENCH_STOCK_SQLITE (default: the temp folder); the
// PostgreSQL database "zorv_bench_stock" is made on the server of ZORV_BENCH_PG or ZORV_TEST_DB. A
// kept database made by an older build may lack newer tables: remove it to have it built again.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "bench/large_register.h"
#include "database/demo/demo.h"
#include "database/procedures.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/test_session.h"

namespace stockbench {

constexpr int kTenants = 3;
constexpr int kItems = 1000000;

inline std::string sqliteUri() {
  static const std::string uri =
      benchreg::prepare("sqlite:" + benchreg::sqlitePath("ZORV_BENCH_STOCK_SQLITE", "zorv-bench-stock-1m.sqlite"), kTenants, kItems);
  return uri;
}

inline std::string pgUri() {
  static const std::string uri = benchreg::prepare(benchreg::pgDatabase("zorv_bench_stock"), kTenants, kItems);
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

}  // namespace stockbench
