// Process Throughput and Job Status driven as a user would, on a fresh deployment database per
// test: filters, in-place edits of the job rows, the customer and job links, exports.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/job_status_form.h"
#include "stock/main_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Job 1002 of the demo tenant is open, has items, sold items and time cards; 1003 has no time cards.
constexpr int kJob = 1002;
constexpr int kJobWithoutLabour = 1003;

// Each test gets its own deployment database in db_, with databases_ bound to the same URI. conn_
// is a direct connection used to seed rows and to compute expected counts apart from the UI, so a
// filter or edit is checked against the table itself rather than against what the screen reports.
class ProcessThroughputTest : public ::testing::Test {
 protected:
  // SetUp runs after the members are constructed, so db_.uri() already names this test's database
  // and conn_ reads and writes the same rows the session sees.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // The demo admin logged in, Process Throughput opened from the hub.
  std::unique_ptr<TestSession> open() {
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
    auto& login = ts->form<TUniFormLogin>();
    ts->type(login.UniEUserName, demo::kAdminEmail);
    ts->type(login.UniEPassword, demo::kPassword);
    ts->click(login.btnLogin);
    // Clicking the hub's hroughput1 control opens TMainForm and fills UniSPProcessFlow; every test
    // reaches the grid this way after a real login.
    ts->click(ts->form<TBrindlework>().hroughput1);
    return ts;
  }
  static TMainForm& main(TestSession& ts) { return ts.form<TMainForm>(); }
  // GridMain shows the rows of this stored procedure in order, so record number r is grid row r;
  // jobs and rowOf depend on that.
  static data::StoredProc& flow(TestSession& ts) { return ts.mainModule<TUniMainModule>().UniSPProcessFlow; }
  static std::vector<std::string> jobs(TestSession& ts) {
    std::vector<std::string> out;
    auto& sp = flow(ts);
    // Records are 1-based and the Job field is read as text, which is why rowOf compares against
    // std::to_string(job).
    for (int r = 1; r <= sp.recordCount(); ++r) out.push_back(sp.rowValue(r, sp.field("Job").index()).asString());
    return out;
  }
  // Reads the first column of the first row; every caller passes a count(*) query, which always
  // returns one row.
  int64_t count(const std::string& sql) { return conn_->select(sql).rows[0][0].asInt64(); }
  std::string stored(int company, int job, const std::string& column) {
    const auto rs = conn_->select("SELECT " + column + " FROM process_flow WHERE company_id = :c AND jobnumber = :j",
                                  {{"c", company}, {"j", job}});
    // at(0) throws when company and job match no row, failing the test instead of reading past the
    // end; NULL becomes "<null>" so it can still be compared as a string.
    return rs.rows.at(0).at(0).isNull() ? "<null>" : rs.rows[0][0].asString();
  }
  // Text typed into a column's filter box of the grid.
  static void columnFilter(TestSession& ts, TMainForm& f, int col, const std::string& text) {
    // Posts the grid event a browser would send: _c addresses the grid by its id, _e names the
    // event, _col is the zero-based column and _value the box text.
    ts.post({{"_c", f.GridMain.id()}, {"_e", "filter"}, {"_col", std::to_string(col)}, {"_value", text}});
  }
  // The grid row (1-based) of a job.
  static int rowOf(TestSession& ts, int job) {
    const auto j = jobs(ts);
    for (size_t i = 0; i < j.size(); ++i)
      if (j[i] == std::to_string(job)) return static_cast<int>(i) + 1;
    // 0 means the job is not in the grid; callers assert a positive row, or expect 0 for a job
    // that must not be listed.
    return 0;
  }

  // Members initialise in declaration order, so db_ exists before databases_ takes its URI.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

TEST_F(ProcessThroughputTest, OpensOnTheTenantsOpenJobs) {
  auto ts = open();
  auto& f = main(*ts);
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Process Throughput");
  EXPECT_EQ(f.UniLabelWelcome.caption(), "Welcome back Dana!");
  std::vector<std::string> titles;
  for (const auto& c : f.GridMain.columns()) titles.push_back(c.title);
  // The one untitled column is index 4, which the next check expects to be hidden.
  EXPECT_EQ(titles, (std::vector<std::string>{"Customer", "Cust #", "Job #", "Date In", "", "Days Since PU",
                                              "Priority", "Sort Tier", "Sort Progress", "Data Cert?",
                                              "Sent to IT Room?", "IT Room Status", "Ready to Bill?", "Job Notes"}));
  EXPECT_FALSE(f.GridMain.column(4).visible);
  EXPECT_EQ(f.GridMain.column(11).pickList, (std::vector<std::string>{"Recieved", "Sent", "In Progress", "Complete"}));
  EXPECT_EQ(f.GridMain.column(8).pickList,
            (std::vector<std::string>{"Receiving", "Sorting", "Data Wipe", "Testing", "Grading", "Shipping"}));
  EXPECT_EQ(f.UniCBFilterBy.text(), "Clear Filter");
  EXPECT_FALSE(f.GridMain.editing);
  // The grid opens with exactly the open jobs of company 1, counted straight from process_flow.
  EXPECT_EQ(static_cast<int64_t>(jobs(*ts).size()),
            count("SELECT count(*) FROM process_flow WHERE company_id = 1 AND closed <> 'Y'"));
  // Job 5001 must not be among the rows listed for this tenant.
  EXPECT_EQ(rowOf(*ts, 5001), 0);
}

TEST_F(ProcessThroughputTest, FiltersFollowTheirThresholds) {
  // Job 12345 is added for both tenants, so the five-character job search returning exactly 1
  // shows that tenant 2's row is left out.
  conn_->execute("INSERT INTO process_flow (company_id, jobnumber, customer_id, sortprocess, closed) "
                 "VALUES (1, 12345, 1, 'Sorting', 'N'), (2, 12345, 9, 'Sorting', 'N')");
  // These counts are taken after the insert, so they already include the new job 12345.
  const int64_t openJobs = count("SELECT count(*) FROM process_flow WHERE company_id = 1 AND closed <> 'Y'");
  const int64_t all = count("SELECT count(*) FROM process_flow WHERE company_id = 1");
  const std::string customer =
      conn_->select("SELECT customer_name FROM customer WHERE customer_id = 1").rows[0][0].asString();
  const int64_t ofCustomer =
      count("SELECT count(*) FROM process_flow WHERE company_id = 1 AND closed <> 'Y' AND customer_id = 1");
  auto ts = open();
  auto& f = main(*ts);
  auto rows = [&] { return static_cast<int64_t>(jobs(*ts).size()); };
  struct Step {
    const char* what;
    std::function<void()> act;
    int64_t expected;
  };
  // The steps run in order on one session, each starting from the filters the previous one left.
  // The job search filters only from five characters, so "1234" still shows every open job. The
  // customer search filters at five characters, and cutting it back to four keeps that result
  // rather than clearing it. Column filter boxes apply from the first character: "1234" in Job #
  // (column 2) leaves one row. Expected -1 marks a column without a box, where the rows must not
  // change.
  const Step steps[] = {
      {"4 characters of a job", [&] { ts->type(f.UniEFilterJob, "1234"); }, openJobs},
      {"the fifth character", [&] { ts->type(f.UniEFilterJob, "12345"); }, 1},
      {"job search emptied", [&] { ts->type(f.UniEFilterJob, ""); }, openJobs},
      {"5 characters of a customer", [&] { ts->type(f.UniECustomerSearch, customer.substr(0, 5)); }, ofCustomer},
      {"4 keep the filter", [&] { ts->type(f.UniECustomerSearch, customer.substr(0, 4)); }, ofCustomer},
      {"customer search emptied", [&] { ts->type(f.UniECustomerSearch, ""); }, openJobs},
      {"one stage", [&] { ts->choose(f.UniCBFilterBy, "Sorting"); },
       count("SELECT count(*) FROM process_flow WHERE company_id = 1 AND closed <> 'Y' AND sortprocess = 'Sorting'")},
      {"Clear Filter", [&] { ts->choose(f.UniCBFilterBy, "Clear Filter"); }, openJobs},
      {"closed jobs included", [&] { ts->check(f.UniCBExcludeClosed, false); }, all},
      {"closed jobs excluded again", [&] { ts->check(f.UniCBExcludeClosed, true); }, openJobs},
      // The filter boxes of the Customer and Job # columns work from the first character.
      {"job column filter", [&] { columnFilter(*ts, f, 2, "1234"); }, 1},
      {"job column filter emptied", [&] { columnFilter(*ts, f, 2, ""); }, openJobs},
      {"customer column filter", [&] { columnFilter(*ts, f, 0, customer.substr(0, 3)); },
       count("SELECT count(*) FROM process_flow pf JOIN customer c ON c.customer_id = pf.customer_id "
             "WHERE pf.company_id = 1 AND pf.closed <> 'Y' AND c.customer_name LIKE '" + customer.substr(0, 3) + "%'")},
      {"a column without a box", [&] { columnFilter(*ts, f, 5, "1"); }, -1},
  };
  // The grid starts on the open jobs, so a -1 step at the very start would compare against this.
  int64_t last = openJobs;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // -1: the rows stay as they were.
    EXPECT_EQ(rows(), s.expected < 0 ? last : s.expected);
    // Re-read after each check, so the next -1 step compares against the rows this step left.
    last = rows();
  }
  // The column-5 post neither changed the rows nor cleared the Customer column's box, which still
  // holds the three-character prefix.
  EXPECT_EQ(f.GridMain.filterText(0), customer.substr(0, 3));
}

TEST_F(ProcessThroughputTest, EachEditableColumnWritesItsColumnOfTheTenantsJobOnly) {
  // Another tenant with the same job number must stay untouched.
  conn_->execute("INSERT INTO process_flow (company_id, jobnumber, customer_id, priority, status, datacert, dismantle, "
                 "readytobill, sortprocess, sorttier, closed) VALUES (2, 1002, 9, 'Low', 'Recieved', 'No', 'No', 'No', "
                 "'Receiving', 'Tier 1', 'N')");
  // One edit of job 1002: the zero-based grid column, the text typed, the table column read back,
  // its expected value and the expected message ("" when none is shown).
  struct Case {
    int col;
    std::string typed;
    std::string column;       // "" when nothing is written
    std::string stored;       // what the column holds afterwards
    std::string message;
  };
  // Captured before any edit, to show later that "Grading" was written by the test and was not
  // already there.
  const std::string before8 = stored(1, kJob, "sortprocess");
  // The cases run in order on the same job, so a rejected value leaves the previous accepted one:
  // "Sometime" is refused and priority stays "urgent". Columns 10 and 12 store "1" as "Yes" and
  // "0" as "No". Sort Tier (7) shows the typed "Tier 9" in the grid, yet the table keeps "Tier 2"
  // and no message appears.
  const Case cases[] = {
      {6, "urgent", "priority", "urgent", "You have Updated Job Priority for Job # 1002 to urgent"},
      {6, "Sometime", "priority", "urgent", "You must pick a value from the Dropdown list."},
      {9, "Quarantine", "datacert", "Quarantine", "You have Updated Data handling instructions for Job # 1002 to Quarantine"},
      {11, "sent", "status", "sent", "You have Updated IT Room Status for Job # 1002 to sent"},
      {11, "Shipped", "status", "sent", "You must pick a value from the Dropdown list."},
      {8, "Grading", "sortprocess", "Grading", "You have Updated Job Progress for Job # 1002 to Grading"},
      {8, "Nowhere", "sortprocess", "Grading", "You must pick a value from the Dropdown list."},
      {10, "1", "dismantle", "Yes", "You have Updated IT Room Status for Job # 1002 to Yes"},
      {10, "0", "dismantle", "No", "You have Updated IT Room Status for Job # 1002 to No"},
      {12, "1", "readytobill", "Yes", "You have Updated Ready to Bill status for Job # 1002 to Yes"},
      {7, "Tier 9", "sorttier", "Tier 2", ""},
  };
  auto ts = open();
  auto& f = main(*ts);
  const int row = rowOf(*ts, kJob);
  ASSERT_GT(row, 0);
  // Double-clicking a cell puts the grid into edit mode; without it editCell has no open editor to
  // work on.
  ts->dblClick(f.GridMain, row, 0);
  ASSERT_TRUE(f.GridMain.editing);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + " " + c.typed);
    // Clearing first makes lastMessage reflect only this edit, so an edit that shows nothing
    // compares equal to "".
    ts->clear();
    // The row is looked up again for each edit, so a refresh after the previous edit that moved
    // job 1002 cannot send this edit to another job.
    ts->editCell(f.GridMain, rowOf(*ts, kJob), c.col, c.typed);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(stored(1, kJob, c.column), c.stored);
    // The grid shows what is stored ("Sort Tier" only in the grid).
    auto& sp = flow(*ts);
    // The value is read through the column's fieldName, so the check follows whichever field the
    // grid column is bound to.
    const std::string shown = sp.rowValue(rowOf(*ts, kJob), sp.field(f.GridMain.column(c.col).fieldName).index()).asString();
    EXPECT_EQ(shown, c.col == 7 ? c.typed : c.stored);
  }
  EXPECT_NE(before8, "Grading");
  // Exactly one history row for Grading: the accepted change is recorded once and the refused
  // "Nowhere" adds none.
  EXPECT_EQ(count("SELECT count(*) FROM process_flow_history WHERE jobnumber = 1002 AND sortprocess = 'Grading'"), 1);
  // Tenant 2's job 1002 must still hold every value it was inserted with, whatever tenant 1's
  // edits were.
  for (const char* column : {"priority", "status", "datacert", "dismantle", "readytobill", "sortprocess"})
    EXPECT_EQ(stored(2, kJob, column), std::string(column) == "priority"      ? "Low"
                                       : std::string(column) == "status"     ? "Recieved"
                                       : std::string(column) == "sortprocess" ? "Receiving"
                                                                              : "No")
        << column;
}

TEST_F(ProcessThroughputTest, TheCustomerLinkOpensTheExactCustomer) {
  auto ts = open();
  auto& f = main(*ts);
  const int row = rowOf(*ts, kJob);
  // The Cust # value is read from the data row before the click, so the check does not depend on
  // what the customer form shows.
  const std::string cust = flow(*ts).rowValue(row, flow(*ts).field("Cust #").index()).asString();
  // Column 1 is Cust #; clicking it opens the customer form for that row.
  ts->cellClick(f.GridMain, row, 1);
  EXPECT_TRUE(ts->form<TUniFormCustomer>().showing());
  auto& mm = ts->mainModule<TUniMainModule>();
  // Both the customer table and the devices procedure's Customer_id parameter must point at the
  // clicked customer.
  EXPECT_EQ(mm.UniTableCustomer.field("customer_id").asString(), cust);
  EXPECT_EQ(mm.UniSPDB_Devices.paramByName("Customer_id").value().asString(), cust);
}

TEST_F(ProcessThroughputTest, JobStatusShowsTheJobsThreePagesColoursOptionsLinkAndExport) {
  auto ts = open();
  auto& f = main(*ts);
  // Clicking the Job # column (2) opens Job Status as a modal form for that job.
  ts->cellClick(f.GridMain, rowOf(*ts, kJob), 2);
  auto& st = ts->form<TUniFormStatus>();
  ASSERT_TRUE(st.showing());
  EXPECT_TRUE(st.modal());
  EXPECT_EQ(st.caption(), "Job Status");
  EXPECT_EQ(st.UniPCDetail.activePage(), &st.UniTSJobAccounting);
  auto& mm = ts->mainModule<TUniMainModule>();
  EXPECT_EQ(mm.UniSPJobStatus.recordCount(),
            count("SELECT count(*) FROM item WHERE company_id = 1 AND jobnumber = 1002 AND deleted <> 'Y'"));
  EXPECT_EQ(mm.UniSPJobSales.recordCount(), 2);
  EXPECT_EQ(mm.UniSPJobAccounting.recordCount(), 2);

  // Green only for exactly "Yes".
  const struct {
    const char* value;
    web::Color colour;
  } colours[] = {{"Yes", web::rgb(0, 128, 0)}, {"yes", web::rgb(255, 0, 0)}, {"No", web::rgb(255, 0, 0)},
                 {"", web::rgb(255, 0, 0)}};
  // A one-column in-memory table lets the draw handler run on chosen values without database rows.
  // Matching is case-sensitive: "yes" and "" are drawn red just like "No".
  data::MemTable t;
  t.addFieldDef("Test Result", data::FieldType::String, 10);
  t.open();
  for (const auto& c : colours) {
    t.insert();
    t.field("Test Result").setAsString(c.value);
    t.post();
  }
  ASSERT_EQ(t.recordCount(), 4);
  for (int r = 1; r <= 4; ++r) {
    const std::string value = t.rowValue(r, 0).asString();
    web::CellAttribs a;
    // The handler is called directly with column 5 and fills a's font colour from the row's value.
    st.UniDBGridJobStatusDrawColumnCell(web::GridRow(t, r), 5, a);
    // Rows are matched to their expected colour by value rather than by position.
    for (const auto& c : colours)
      if (value == c.value) {
        EXPECT_EQ(a.fontColor, c.colour) << value;
      }
  }

  // Each option runs the item list again for the same job.
  const char* letters[] = {"A", "C", "P", "Y"};
  // The options are chosen out of order, so each choice changes the parameter; index i must give
  // letters[i], for example 3 gives "Y".
  for (int i : {3, 1, 2, 0}) {
    ts->choose(st.UniRadioGroup1, i);
    EXPECT_EQ(mm.UniSPJobStatus.paramByName("JobStatus").value().asString(), letters[i]);
    EXPECT_EQ(mm.UniSPJobStatus.paramByName("Jobno").value().asInt64(), kJob);
  }
  // The barcode opens the item's page.
  ts->selectTab(st.UniTSJobStatus);
  const std::string barcode = mm.UniSPJobStatus.rowValue(1, 0).asString();
  // Only the barcode column (0) opens an address; a click on column 1 must open nothing.
  ts->cellClick(st.UniDBGridJobStatus, 1, 1);
  EXPECT_TRUE(ts->openedUrls().empty());
  ts->cellClick(st.UniDBGridJobStatus, 1, 0);
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  // The opened address ends with the item's barcode as the val1 parameter.
  EXPECT_EQ(ts->openedUrls()[0], "https://portal.zorv.example/mod_item.asp?val1=" + barcode);
  ts->selectTab(st.UniTSJobAccounting);
  ts->click(st.UniBExcel);
  ASSERT_EQ(ts->downloads().size(), 1u);
  EXPECT_EQ(ts->downloads()[0].fileName, "export.xlsx");
  // Closing the modal form lets the next Job # click open a new status form.
  ts->closeForm(st);

  // A job without labour exports its header row only.
  ts->clear();
  // ts->clear() empties the downloads just before this, so the next export is counted on its own.
  ts->cellClick(f.GridMain, rowOf(*ts, kJobWithoutLabour), 2);
  EXPECT_EQ(mm.UniSPJobAccounting.recordCount(), 0);
  ts->click(ts->form<TUniFormStatus>().UniBExcel);
  ASSERT_EQ(ts->downloads().size(), 1u);
  // xlsx files are zip archives, which start with "PK", so even a header-only export is a complete
  // workbook.
  EXPECT_EQ(ts->downloads()[0].bytes.substr(0, 2), "PK");
}

TEST_F(ProcessThroughputTest, ExportsTheGridAsExportXlsxFromTheButtonAndTheGridsOwn) {
  auto ts = open();
  auto& f = main(*ts);
  ts->click(f.btnExcelExport);
  std::string html;
  // The grid's HTML is rendered inside run so it is built in the session's context.
  ts->run([&] { html = TestSession::html(f.GridMain); });
  EXPECT_NE(html.find("data-export"), std::string::npos);
  // Triggers the grid's own export, the event its data-export markup offers in the browser.
  ts->post({{"_c", f.GridMain.id()}, {"_e", "export"}});
  // One download from the button and one from the grid, both named export.xlsx.
  ASSERT_EQ(ts->downloads().size(), 2u);
  for (const auto& d : ts->downloads()) {
    EXPECT_EQ(d.fileName, "export.xlsx");
    EXPECT_EQ(d.bytes.substr(0, 2), "PK");
  }
  // No message may appear; on failure the last one is printed to show why.
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
}

}  // namespace
