// The report viewer opened by its start URL: the company's definition only, the weight total,
// links from barcode and job-number columns, the export, and the statements it refuses to run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "reports/main_reports_form.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

TEST(ReportSql, OnlyOneReadingStatementWithTheSessionsParameters) {
  const std::pair<const char*, bool> cases[] = {
      {"select 1", true},
      {"  SELECT a FROM t WHERE company_id = :company_id AND x = :sclocation_id AND r = :respperson_id;  ", true},
      {"with w as (select 1 as x) select x from w", true},
      {"select 'a;b', \"odd;name\" from t -- trailing; comment", true},
      {"select /* ; */ 1", true},
      {"select x::text from t", true},
      {"select 1; select 2", false},
      {"select 1; delete from item", false},
      {"delete from item", false},
      {"update item set weight = 0", false},
      {"insert into item (item_id) values (1)", false},
      {"pragma query_only = 0", false},
      {"select * from item where company_id = :other_company", false},
      {"select 'unclosed", false},
      {"select 1 /* open", false},
      {"", false},
  };
  for (auto [sql, ok] : cases) EXPECT_EQ(reportSqlProblem(sql).empty(), ok) << sql;
}

// Every test gets a fresh deployment database in db_. databases_ is initialised from db_.uri(), so
// it must stay declared after db_, because members are built in declaration order.
class MainReportsForm : public ::testing::Test {
 protected:
  // A definition of `company` whose GUID also hands the admin of company 1 over.
  void define(const std::string& guid, const std::string& sql, int company = demo::kCompanyId) {
    data::Connection c(db_.uri());
    db::insertAll(c, "reportmanager", {"pk_guid", "company_id", "respperson_id", "sclocation_id", "title", "sql"},
                  {{guid, company, demo::kAdminId, 1, "Fixture " + guid, sql}});
    // The hand-over row always names company 1, whatever `company` is. A report defined for
    // another company is therefore opened by a session of company 1, which is how the refusal test
    // reaches a foreign definition.
    db::insertAll(c, "unigui_usersession", {"guid", "username", "company_id", "respperson_id", "sclocation_id", "e_first"},
                  {{guid, demo::kAdminEmail, 1, demo::kAdminId, 1, "Dana"}});
  }
  // Routes a new session to the MainReports form with the GUID. A form that is not showing fails
  // the test without stopping it, and the session is still returned so the caller can read its
  // messages.
  std::unique_ptr<TestSession> opened(const std::string& guid) {
    auto ts = std::make_unique<TestSession>(
        TestSession::with<TUniMainModule, TBrindlework>({{"form", "MainReports"}, {"guid", guid}}));
    EXPECT_TRUE(ts->form<TMainReports>().showing());
    return ts;
  }
  static data::Dataset& rows(TestSession& ts) { return ts.mainModule<TUniMainModule>().dbData; }
  std::string value(const std::string& sql) {
    data::Connection c(db_.uri());
    auto rs = c.select(sql);
    return rs.rows.empty() ? std::string("<none>") : rs.rows[0][0].asString();
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(MainReportsForm, TheDemoItemReportWithItsWeightAndLinks) {
  auto ts = opened(demo::kItemReportGuid);
  auto& f = ts->form<TMainReports>();
  auto& ds = rows(*ts);
  ASSERT_TRUE(ds.active());
  EXPECT_EQ(std::to_string(ds.recordCount()),
            value("SELECT COUNT(*) FROM item WHERE company_id = 1 AND sclocation_id = 1 AND stock_item_flag = 'Y'"));
  EXPECT_EQ(f.GridMain.title(), "Items of the location in stock");
  const double sum = std::stod(value("SELECT SUM(weight) FROM item WHERE company_id = 1 AND sclocation_id = 1 "
                                     "AND stock_item_flag = 'Y'"));
  // Rounding the database sum to six decimal places before formatting keeps floating-point residue
  // out of the expected caption; a sum of 0.30000000000000004 becomes 0.3.
  const std::string total = data::formatFloat(std::round(sum * 1e6) / 1e6);
  EXPECT_EQ(f.LabelTotalWeight.caption(), "Total Weight = " + total + " Lbs/KG");
  std::vector<bool> links;
  for (auto& c : f.GridMain.columns()) {
    links.push_back(c.link);
    EXPECT_GE(c.width, 100);
    EXPECT_LE(c.width, 200);
  }
  EXPECT_EQ(links, (std::vector<bool>{true, true, false, false}));

  // clear() drops the actions recorded so far, so openedUrls holds only what these clicks on row 1
  // produce. The third column is not a link and adds nothing, which is why exactly two URLs are
  // expected.
  ts->clear();
  ts->cellClick(f.GridMain, 1, 0);
  ts->cellClick(f.GridMain, 1, 1);
  ts->cellClick(f.GridMain, 1, 2);
  const std::string barcode = ds.rowValue(1, 0).asString(), job = ds.rowValue(1, 1).asString();
  EXPECT_EQ(ts->openedUrls(), (std::vector<std::string>{"https://portal.zorv.example/mod_item.asp?val1=" + barcode,
                                                         "https://portal.zorv.example/mod_pickup_del_sched.asp?schid=" + job}));

  // Print yields one xlsx download. Only the first two bytes are checked, because an xlsx file is
  // a ZIP archive and every ZIP file starts with PK.
  ts->click(f.btnPrint);
  ASSERT_EQ(ts->downloads().size(), 1u);
  EXPECT_EQ(ts->downloads()[0].fileName, "export.xlsx");
  EXPECT_EQ(ts->downloads()[0].contentType, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_EQ(ts->downloads()[0].bytes.substr(0, 2), "PK");
}

TEST_F(MainReportsForm, WeightTotalsAndLinkColumns) {
  struct Case {
    const char* guid;
    const char* sql;
    const char* caption;
    std::vector<bool> links;
  };
  // The total sums a column named Weight and is 0 without one. Whole sums print without a fraction
  // (60), and decimals are kept (12.5 + 0.25 gives 12.75). In the last case the barcode,
  // job-number and second barcode columns are links and Note is not.
  const Case cases[] = {
      {"W0000000001", "select 10 as Weight union all select 20 union all select 30", "Total Weight = 60 Lbs/KG", {false}},
      {"W0000000002", "select 'x' as Name", "Total Weight = 0 Lbs/KG", {false}},
      {"W0000000003", "select 12.5 as Weight union all select 0.25", "Total Weight = 12.75 Lbs/KG", {false}},
      {"W0000000004", "select 'B1' as ItemBarcode, 7 as JobNumber, 'B2' as Barcode2, 'n' as Note",
       "Total Weight = 0 Lbs/KG", {true, true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guid);
    define(c.guid, c.sql);
    auto ts = opened(c.guid);
    auto& f = ts->form<TMainReports>();
    EXPECT_EQ(f.LabelTotalWeight.caption(), c.caption);
    std::vector<bool> links;
    for (auto& col : f.GridMain.columns()) links.push_back(col.link);
    EXPECT_EQ(links, c.links);
  }
}

TEST_F(MainReportsForm, RefusesOtherCompaniesUnknownGuidsAndStatementsThatWriteOrTakeOtherParameters) {
  define("OTHERCO-0001", "select 1 as Weight", demo::kOtherCompanyId);
  // This definition deletes from inside a WITH clause. It is expected to fail only when run, and
  // the item count taken before and compared at the end shows no row was removed.
  define("WRITES-00001",
         "with d as (delete from item where company_id = :company_id returning item_id) select count(*) as n from d");
  define("TWOSTMT-0001", "select 1; delete from item");
  define("PARAM-000001", "select * from item where company_id = :other_company");
  struct Case {
    const char* guid;
    const char* message;
  };
  const Case cases[] = {
      {"OTHERCO-0001", "Report not found"},
      {"NO-SUCH-GUID-AT-ALL", "Report not found"},
      {"WRITES-00001", "The report could not run: "},
      {"TWOSTMT-0001", "The report must be a single statement."},
      {"PARAM-000001", "The report uses the parameter :other_company; only :company_id, :respperson_id and "
                       ":sclocation_id are given."},
  };
  const std::string items = value("SELECT COUNT(*) FROM item");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.guid);
    auto ts = opened(c.guid);
    auto& f = ts->form<TMainReports>();
    // Only the expected start of the last message is compared, so any detail after it may vary.
    EXPECT_EQ(ts->lastMessage().substr(0, std::string(c.message).size()), c.message);
    EXPECT_FALSE(rows(*ts).active());
    EXPECT_EQ(f.LabelTotalWeight.caption(), "Total Weight = 0 Lbs/KG");
    ts->clear();
    ts->click(f.btnPrint);
    EXPECT_EQ(ts->lastMessage(), "There is nothing to export");
    EXPECT_TRUE(ts->downloads().empty());
  }
  EXPECT_EQ(value("SELECT COUNT(*) FROM item"), items);
}

// The user sorts by titles (Shift adds a column), moves and resizes columns; links and totals
// keep following their fields, and another report starts in its own order.
TEST_F(MainReportsForm, TitleSortMovedAndResizedColumnsAndAFreshStartForAnotherReport) {
  // Two rows tie on weight 20, and the statement returns them as B2, B1, B3, so a sort can be told
  // apart from the statement's order.
  define("SORTED-00001", "select 'B2' as ItemBarcode, 20 as Weight union all select 'B1', 5 union all select 'B3', 20");
  define("SORTED-00002", "select 'X' as Other, 1 as Weight");
  auto ts = opened("SORTED-00001");
  auto& f = ts->form<TMainReports>();
  auto& g = f.GridMain;
  auto& ds = rows(*ts);
  auto barcodes = [&] {
    std::string out;
    for (int r = 1; r <= ds.recordCount(); ++r) out += ds.rowValue(r, 0).asString() + " ";
    return out;
  };
  // Each click is a column index and whether Shift is held. Weight ascending gives 5, 20, 20 as B1
  // B2 B3, the tie kept in statement order. A second click turns it descending, B2 B3 B1. Shift on
  // the barcode adds it as a second key, which leaves B2 before B3 in the tie. Shift again makes
  // the barcode descending, B3 B2 B1.
  const std::pair<std::pair<int, bool>, const char*> clicks[] = {
      {{1, false}, "B1 B2 B3 "},   // Weight, ascending
      {{1, false}, "B2 B3 B1 "},   // descending
      {{0, true}, "B2 B3 B1 "},    // then the barcode
      {{0, true}, "B3 B2 B1 "},    // the barcode descending
  };
  for (auto [click, expected] : clicks) {
    ts->titleClick(g, click.first, click.second);
    EXPECT_EQ(barcodes(), expected);
  }
  // The drag changes only the display order, and the edge drag on column 0 stops at
  // kMinColumnWidth rather than going below it.
  ts->dragColumn(g, 1, 0);
  ts->dragColumnEdge(g, 0, 20);
  EXPECT_EQ(g.displayOrder(), (std::vector<int>{1, 0}));
  EXPECT_EQ(g.column(0).width, web::DBGrid::kMinColumnWidth);
  ts->clear();
  // Column indices still name fields after the move: column 0 is the barcode, and row 1 under the
  // current sort is B3.
  ts->cellClick(g, 1, 0);
  EXPECT_EQ(ts->openedUrls(), (std::vector<std::string>{"https://portal.zorv.example/mod_item.asp?val1=B3"}));
  std::string html;
  ts->run([&] { html = TestSession::html(g); });   // the totals read the session's rows
  // The footer holds the weight total 45 (20 + 5 + 20), then the Total label in the narrowed
  // barcode column; row numbers start at 1.
  EXPECT_NE(html.find("45</div></td><td><div class=\"z-colw\" style=\"width:30px;\">Total</div>"), std::string::npos);
  EXPECT_NE(html.find("class=\"z-rowno-col\">1<"), std::string::npos);

  // Hiding, changing the GUID and showing again loads another report into the same form, and its
  // sort keys and column order must not carry over.
  ts->run([&] {
    f.hide();
    f.UniEGuid.setText("SORTED-00002");
    f.show();
  });
  EXPECT_TRUE(g.sortKeys().empty());
  EXPECT_EQ(g.displayOrder(), (std::vector<int>{0, 1}));
  EXPECT_EQ(barcodes(), "X ");
  ts->run([&] {
    f.hide();
    f.UniEGuid.setText("SORTED-00001");
    f.show();
  });
  EXPECT_EQ(barcodes(), "B2 B1 B3 ");   // as the statement gives them
}

// A GUID typed into UniEGuid replaces the start URL's only when it is longer than ten characters.
TEST_F(MainReportsForm, AHandedOverGuidLongerThanTenCharactersWins) {
  define("W0000000001", "select 10 as Weight");
  define("W0000000002", "select 20 as Weight");
  auto ts = opened("W0000000001");
  auto& f = ts->form<TMainReports>();
  EXPECT_EQ(f.LabelTotalWeight.caption(), "Total Weight = 10 Lbs/KG");
  struct Case {
    const char* typed;
    const char* caption;
  };
  const Case cases[] = {
      {"W000000000", "Total Weight = 10 Lbs/KG"},    // ten characters: the start URL's GUID
      {"W0000000002", "Total Weight = 20 Lbs/KG"},   // eleven
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ts->run([&] {
      f.hide();
      f.UniEGuid.setText(c.typed);
      f.show();
    });
    EXPECT_EQ(f.LabelTotalWeight.caption(), c.caption);
  }
}

}  // namespace
