// A fresh deployment database and a session logged in to Maintain Stock, for the form's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/procedures/stock_listing.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace stocktest {

using testsupport::TestSession;
namespace demo = db::demo;

class MaintainStockTest : public ::testing::Test {
 protected:
  // A session logged in as `email`; Maintain Stock is showing with its first listing.
  std::unique_ptr<TestSession> loggedIn(const std::string& email = demo::kAdminEmail) {
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
    auto& login = ts->form<TUniFormLogin>();
    ts->type(login.UniEUserName, email);
    ts->type(login.UniEPassword, demo::kPassword);
    ts->click(login.btnLogin);
    EXPECT_TRUE(ts->form<TUniFormProcessStock>().showing());
    return ts;
  }

  TUniFormProcessStock& form(TestSession& ts) { return ts.form<TUniFormProcessStock>(); }

  // The listing's barcodes in grid order.
  static std::vector<std::string> barcodes(TUniFormProcessStock& f) {
    std::vector<std::string> out;
    auto& ds = f.UniSPGrid;
    if (!ds.active()) return out;
    const int col = ds.field("item_barcode").index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    return out;
  }
  static std::set<std::string> barcodeSet(TUniFormProcessStock& f) {
    auto v = barcodes(f);
    return {v.begin(), v.end()};
  }

  // Barcodes of company 1 matching `where` (over item i), straight from the table.
  std::set<std::string> expected(const std::string& where, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    auto rs = c.select("SELECT i.item_barcode FROM item i WHERE i.company_id = 1 AND i.deleted <> 'Y' AND " + where, binds);
    std::set<std::string> out;
    for (auto& r : rs.rows) out.insert(r[0].asString());
    return out;
  }
  // The listing's count statement counts what its select lists, for the form's current fragment.
  void expectCountMatchesRows(TUniFormProcessStock& f) {
    data::Connection c(db_.uri());
    const auto q = db::stock::listingSql(db::stock::parseWhereFragment(f.WhereCond), c.backend());
    EXPECT_EQ(c.select(q.countSql, q.binds).rows.at(0).at(0).asInt64(),
              static_cast<int64_t>(c.select(q.sql, q.binds).rows.size()))
        << q.countSql;
  }
  int64_t itemCount() {
    data::Connection c(db_.uri());
    return c.select("SELECT COUNT(*) FROM item").rows[0][0].asInt64();
  }

  // The listing's row (1-based) of a barcode, with its page shown: the grid acts on rows of the
  // page it shows.
  static int rowOf(TUniFormProcessStock& f, const std::string& barcode) {
    const int col = f.UniSPGrid.field("item_barcode").index();
    for (int r = 1; r <= f.UniSPGrid.recordCount(); ++r)
      if (f.UniSPGrid.rowValue(r, col).asString() == barcode) {
        const int page = (r - 1) / f.UniDBGStock.pageSize;
        if (f.UniDBGStock.page() != page) f.UniDBGStock.setPage(page);
        return r;
      }
    ADD_FAILURE() << barcode << " is not listed";
    return 1;
  }
  void tick(TestSession& ts, const std::vector<std::string>& barcodes) {
    for (const auto& b : barcodes) ts.tickRow(form(ts).UniDBGStock, rowOf(form(ts), b));
  }
  // The first column of a query's rows, as text, straight from the database.
  std::vector<std::string> column(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    std::vector<std::string> out;
    for (auto& r : c.select(sql, binds).rows) out.push_back(r[0].asString());
    return out;
  }
  std::string value(const std::string& sql, const data::Binds& binds = {}) {
    auto v = column(sql, binds);
    return v.empty() ? "<none>" : v[0];
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

inline std::string q(const std::string& s) { return "'" + s + "'"; }

}  // namespace stocktest
