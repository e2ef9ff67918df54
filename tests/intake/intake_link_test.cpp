// Around an intake: test conditions and deductions staged before it, serials scanned for it, the
// job it books against with the job's special instructions and the time clock. Driven through
// Add Stock, Add Serials and Special Instructions as a user would, read back from the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_serials_form.h"
#include "stock/add_stock_form.h"
#include "stock/job_instructions_form.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/support/testdb.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;
using data::Value;

// Key codes passed to pressKey: kEnter submits what is in the scan box, and kDelete removes the
// entry chosen in the serials list.
constexpr int kEnter = 13, kDelete = 46;
// Job 1001 (Acme's first) carries special instructions; 1002 carries none; 5001 is company 2's.
constexpr int kJobWithInstructions = 1001, kJobWithout = 1002, kOtherTenantsJob = 5001;

// Each test gets its own database from deploymentDatabase(), a ServerDatabases built on its URI,
// and a direct connection opened in SetUp. The connection seeds fixture rows, changes rows while a
// form is open, and reads the tables back after the forms have written them.
class IntakeLinkTest : public ::testing::Test {
 protected:
  // Opened against db_'s URI, so the tables read here are the ones the forms write to.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // Builds a fresh session that opens Add Stock as the user named by the hand-over row for guid.
  // The default is the demo hand-over; tenant() returns guids for fixture companies.
  std::unique_ptr<TestSession> start(const std::string& guid = demo::kHandOverGuid) {
    return std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(
        {{"guid", guid}, {"form", "UniFormAddStock"}}));
  }

  // Picks the laptop template by focusing the template search, typing "Lati" and double-clicking
  // grid row 1. The tests rely on this enabling Add Tests and Deductions, with three conditions
  // and three deductions loaded.
  void chooseLaptop(TestSession& ts) {
    auto& f = ts.form<TUniFormAddStock>();
    ts.enter(f.UniESearchTemplates);
    ts.type(f.UniESearchTemplates, "Lati");
    ts.dblClick(f.UniDBGTemplates, 1);
  }

  // Ticks the grid's rows (1-based) and submits the panel.
  void stage(TestSession& ts, web::Button& open, web::DBGrid& grid, web::Button& submit, std::vector<int> rows) {
    ts.click(open);
    // An empty rows list ticks nothing, so the panel is submitted bare.
    for (int r : rows) ts.tickRow(grid, r);
    ts.click(submit);
  }

  // Returns the first column of the first row as int64. It assumes the query returns at least one
  // row, so it is used only with aggregates such as count(*).
  int64_t scalar(const std::string& sql, const data::Binds& b = {}) {
    return conn_->select(sql, b).rows[0][0].asInt64();
  }

  // A tenant of its own with one customer and one open job, and a hand-over row of its employee.
  std::string tenant(int company, int job) {
    // One id serves the location, the employee and the customer. For example, company 39 gives 939
    // for all three, while the job number is passed in separately.
    const int id = 900 + company;
    conn_->execute("INSERT INTO company (company_id, company_name) VALUES (:c, 'Fixture tenant')", {{"c", company}});
    conn_->execute("INSERT INTO sclocation (sclocation_id, company_id, sclocation_name) VALUES (:l, :c, 'Depot')",
                   {{"l", id}, {"c", company}});
    // The fixture employee copies name, first name and password from the demo admin's row. It
    // takes the new company and location, rights 20, a fixture email and restricted item access
    // 'N'.
    conn_->execute("INSERT INTO respperson (respperson_id, company_id, respperson_name, e_first, e_email, passwor, "
                   "e_rights, respperson_rights, restricted_item_access, emp_id, location) "
                   "SELECT :id, :c, respperson_name, e_first, 'fixture@zorv.example', passwor, 20, 20, 'N', 'Active', :l "
                   "FROM respperson WHERE respperson_id = :admin",
                   {{"id", id}, {"c", company}, {"l", id}, {"admin", demo::kAdminId}});
    conn_->execute("INSERT INTO customer (customer_id, company_id, customer_name) VALUES (:id, :c, 'Fixture customer')",
                   {{"id", id}, {"c", company}});
    conn_->execute("INSERT INTO vehicleschedule (vehicleschedule_id, company_id, customer_id) VALUES (:j, :c, :id)",
                   {{"j", job}, {"c", company}, {"id", id}});
    // The company number is appended to a fixed prefix, so each fixture tenant gets a distinct
    // guid.
    const std::string guid = "9A1B2C3D-0000-4000-8000-0000000009" + std::to_string(company);
    // This hand-over row ties the guid to the company, employee and location, and start(guid) logs
    // in through it.
    conn_->execute("INSERT INTO unigui_usersession (guid, username, company_id, respperson_id, sclocation_id, e_first) "
                   "VALUES (:g, 'fixture@zorv.example', :c, :r, :l, 'Fixture')",
                   {{"g", guid}, {"c", company}, {"r", id}, {"l", id}});
    return guid;
  }

  // Members initialize in declaration order, so db_ exists before databases_ reads its URI.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

// ---------------------------------------------------------------- tests and deductions

TEST_F(IntakeLinkTest, StagingAndTheIntakeThatConsumesIt) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  // Add Tests is disabled until a template is chosen.
  EXPECT_FALSE(f.UniBAddTests.enabled());
  chooseLaptop(*ts);
  ASSERT_TRUE(f.UniBAddTests.enabled());
  ASSERT_TRUE(f.UniBDeductions.enabled());
  EXPECT_EQ(f.UniSPGetTests.recordCount(), 3);
  EXPECT_EQ(f.UniSPDeductions.recordCount(), 3);

  // No tick still draws the batch's GUID, and stages nothing.
  stage(*ts, f.UniBAddTests, f.UniDBGTests, f.UniBSubmit, {});
  // A bare submit still sets TestGUID and hides the panel, but writes no staging row.
  EXPECT_FALSE(f.TestGUID.empty());
  EXPECT_FALSE(f.UniPAddTests.visible());
  EXPECT_EQ(scalar("SELECT count(*) FROM testconditions_temp"), 0);
  // Abort stages nothing and draws no GUID.
  ts->click(f.UniBDeductions);
  ts->tickRow(f.UniDBGDedns, 1);
  // Abort closes the deductions panel without submitting the ticked row.
  ts->click(f.UniBAbort);
  EXPECT_TRUE(f.TestDednsGuid.empty());
  EXPECT_EQ(scalar("SELECT count(*) FROM deductions_temp"), 0);
  // Two, then one of them again: three rows under one GUID.
  stage(*ts, f.UniBDeductions, f.UniDBGDedns, f.UniBSubmitDedns, {1, 2});
  // Kept so the next check can show that a second submit reuses the batch's GUID instead of
  // drawing a new one.
  const std::string dedns = f.TestDednsGuid;
  stage(*ts, f.UniBDeductions, f.UniDBGDedns, f.UniBSubmitDedns, {2});
  EXPECT_EQ(f.TestDednsGuid, dedns);
  // Rows 1 and 2, then row 2 again, give three staging rows, so staging does not drop the
  // duplicate. Yet each item below gets deductions 1 and 2 exactly once.
  EXPECT_EQ(scalar("SELECT count(*) FROM deductions_temp WHERE guid = :g", {{"g", dedns}}), 3);
  // Conditions 1 and 3 are staged for the same intake.
  stage(*ts, f.UniBAddTests, f.UniDBGTests, f.UniBSubmit, {1, 3});

  // With an item count of 2, every staged condition and deduction is applied to both items.
  ts->type(f.UniEItemCount, "2");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "2 Item(s) Added to Stock");
  // Each item has each staged condition and deduction once; the batches are used up.
  auto items = conn_->select("SELECT item_id FROM item WHERE item_barcode LIKE 'ZV%' ORDER BY item_id");
  ASSERT_EQ(items.rows.size(), 2u);
  for (auto& r : items.rows) {
    // Two conditions per item: the ones ticked as rows 1 and 3.
    EXPECT_EQ(conn_->select("SELECT testconditions_id FROM manual_testresults WHERE item_id = :i ORDER BY 1",
                            {{"i", r[0]}}).rows.size(), 2u);
    auto d = conn_->select("SELECT deduction_description_id FROM item_deductions WHERE item_id = :i ORDER BY 1",
                           {{"i", r[0]}});
    ASSERT_EQ(d.rows.size(), 2u);
    EXPECT_EQ(d.rows[0][0].asInt64(), 1);
    EXPECT_EQ(d.rows[1][0].asInt64(), 2);
  }
  // Both staging tables are empty after booking, and both form GUIDs are cleared, so the next
  // intake starts new batches.
  EXPECT_EQ(scalar("SELECT count(*) FROM testconditions_temp") + scalar("SELECT count(*) FROM deductions_temp"), 0);
  EXPECT_TRUE(f.TestGUID.empty());
  EXPECT_TRUE(f.TestDednsGuid.empty());
}

// Rows 1 and 3 are ticked, then condition 3 is moved to company 2 before submitting. The whole
// submit is refused with "Nothing was changed.", row 1 is not staged either, and the panel stays
// open.
TEST_F(IntakeLinkTest, ARefusedTickStagesNoneAndThePanelStays) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseLaptop(*ts);
  ts->click(f.UniBAddTests);
  ts->tickRow(f.UniDBGTests, 1);
  ts->tickRow(f.UniDBGTests, 3);
  // The third condition passes to another company while the panel is open.
  conn_->execute("UPDATE testconditions SET company_id = 2 WHERE testconditions_id = 3");
  ts->click(f.UniBSubmit);
  EXPECT_NE(ts->lastMessage().find("Nothing was changed."), std::string::npos) << ts->lastMessage();
  EXPECT_EQ(scalar("SELECT count(*) FROM testconditions_temp"), 0);
  EXPECT_TRUE(f.UniPAddTests.visible());
}

TEST_F(IntakeLinkTest, RowsStagedForAnotherSubcategoryAreNotRecorded) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseLaptop(*ts);
  // Condition 1 is staged for the laptop before the template is switched.
  stage(*ts, f.UniBAddTests, f.UniDBGTests, f.UniBSubmit, {1});
  // Another template by the combos: Smartphones have one condition of their own.
  ts->choose(f.UniDBLCBCategory, "3");
  ts->choose(f.UniDBLCBSubCat, "6");
  // The first template the query offers for that subcategory is chosen by its id.
  f.UniQTemplate.first();
  ts->choose(f.UniDBLCBTemplate, f.UniQTemplate.field("ItemTemplate_id").asString());
  // Sub follows the subcategory of the new template.
  EXPECT_EQ(f.Sub, 6);
  EXPECT_EQ(f.UniSPGetTests.recordCount(), 1);
  // The deductions offered are no longer the laptop's three: the button is disabled or the count
  // differs.
  EXPECT_FALSE(f.UniBDeductions.enabled() && f.UniSPDeductions.recordCount() == 3);
  // The smartphone's only condition is staged.
  stage(*ts, f.UniBAddTests, f.UniDBGTests, f.UniBSubmit, {1});
  ts->click(f.UniBSubmitView);
  auto r = conn_->select("SELECT t.testconditions_id FROM manual_testresults t JOIN item i ON i.item_id = t.item_id "
                         "WHERE i.item_barcode LIKE 'ZV%'");
  ASSERT_EQ(r.rows.size(), 1u);
  // Only condition 4 is recorded; the laptop's condition 1, staged for subcategory Sub had before,
  // is dropped.
  EXPECT_EQ(r.rows[0][0].asInt64(), 4);
  // Clearing the values forgets the template, and with it what it offered.
  ts->click(f.UniBSubmitMore);
  EXPECT_FALSE(f.UniBAddTests.enabled());
  EXPECT_FALSE(f.UniBDeductions.enabled());
}

// Each case calls a procedure directly. It checks that the call either throws DatabaseError and
// adds no row, or succeeds and adds exactly one row across the four tables before() sums.
TEST_F(IntakeLinkTest, ProceduresKeepToTheCallersCompany) {
  // Condition 50 and deduction 50 belong to company 2, which the demo admin is not in.
  conn_->execute("INSERT INTO testconditions (testconditions_id, company_id, subcategory_id, testcondition) "
                 "VALUES (50, 2, 14, 'Other tenant check')");
  conn_->execute("INSERT INTO deduction_description (deduction_description_id, company_id, category_id, subcategory_id, "
                 "deduction_description) VALUES (50, 2, 7, 14, 'Other tenant fault')");
  // Case describes one direct procedure call; refused says it must throw and add nothing.
  struct Case {
    const char* what;
    const char* proc;
    std::vector<std::pair<const char*, Value>> params;
    bool refused;
  };
  // The case labelled "deduction of the other tenant's employee" is accepted with kOtherAdminId. A
  // company 2 deduction passes for a company 2 employee, so the company is taken from
  // respperson_id. A guid of one space counts as no GUID. A null company_id and a blank serial are
  // refused. The lambda builds 100 bytes from a two-byte sequence repeated 50 times, and the
  // procedure accepts it.
  const std::vector<Case> cases = {
      {"own condition", "UNIGUI_add_testconditions_temp", {{"testconditions_id", 1}, {"respperson_id", demo::kAdminId}, {"guid", "G"}}, false},
      {"other tenant's condition", "UNIGUI_add_testconditions_temp", {{"testconditions_id", 50}, {"respperson_id", demo::kAdminId}, {"guid", "G"}}, true},
      {"no GUID", "UNIGUI_add_testconditions_temp", {{"testconditions_id", 1}, {"respperson_id", demo::kAdminId}, {"guid", " "}}, true},
      {"other tenant's deduction", "UNIGUI_add_deductions_temp", {{"deduction_description_id", 50}, {"respperson_id", demo::kAdminId}, {"guid", "G"}}, true},
      {"deduction of the other tenant's employee", "UNIGUI_add_deductions_temp", {{"deduction_description_id", 50}, {"respperson_id", demo::kOtherAdminId}, {"guid", "G"}}, false},
      {"serial", "UNIGUI_add_serialno", {{"serialno", "SN-1"}, {"guid", "G"}, {"company_id", 1}}, false},
      {"serial without company", "UNIGUI_add_serialno", {{"serialno", "SN-1"}, {"guid", "G"}, {"company_id", Value()}}, true},
      {"blank serial", "UNIGUI_add_serialno", {{"serialno", "  "}, {"guid", "G"}, {"company_id", 1}}, true},
      {"serial of 50 non-ASCII characters", "UNIGUI_add_serialno", {{"serialno", [] { std::string s; for (int i = 0; i < 50; ++i) s += "\xc3\xa9"; return s; }()}, {"guid", "G"}, {"company_id", 1}}, false},
      {"instructions read", "UNIGUI_add_spinstructions_noted", {{"jobno", kJobWithInstructions}, {"respperson_id", demo::kAdminId}}, false},
      {"other tenant's job read", "UNIGUI_add_spinstructions_noted", {{"jobno", kOtherTenantsJob}, {"respperson_id", demo::kAdminId}}, true},
  };
  // Summing all four tables means a stray row in any of them breaks the one-row check below.
  const auto before = [&] {
    return scalar("SELECT (SELECT count(*) FROM testconditions_temp) + (SELECT count(*) FROM deductions_temp) + "
                  "(SELECT count(*) FROM serialno_temp) + (SELECT count(*) FROM spinstructions_noted)");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t rows = before();
    // A new StoredProc for each case, prepared before its parameters are set by name.
    data::StoredProc sp(conn_.get(), c.proc);
    sp.prepare();
    // A default Value() is passed this way as a null parameter.
    for (const auto& [n, v] : c.params) sp.paramByName(n).setValue(v);
    if (c.refused) {
      EXPECT_THROW(sp.execProc(), data::DatabaseError);
    } else {
      EXPECT_NO_THROW(sp.execProc());
    }
    // Refused calls add 0 rows; accepted calls add exactly 1.
    EXPECT_EQ(before(), rows + (c.refused ? 0 : 1));
  }
  // A job number finds its customer only within the company.
  for (auto [job, company, found] : {std::tuple{kJobWithout, 1, true}, {kOtherTenantsJob, 1, false}, {kOtherTenantsJob, 2, true}}) {
    data::StoredProc sp(conn_.get(), "UNIGUI_usp_fetch_customer_for_job;1");
    sp.prepare();
    sp.paramByName("jobno").setAsInteger(job);
    sp.paramByName("company_id").setAsInteger(company);
    sp.execProc();
    // Found means the procedure returned at least one row.
    EXPECT_EQ(!sp.isEmpty(), found) << job << " of " << company;
  }
}

// ---------------------------------------------------------------- Add Serials

TEST_F(IntakeLinkTest, ScanningEditingAndSendingABatchToAddStock) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseLaptop(*ts);
  // Add Serials opens from Add Stock, with SerialsType set to "AddStock" on the main module.
  ts->click(f.UniBddMultiple);
  EXPECT_EQ(ts->form<TBrindlework>().SerialsType, "AddStock");
  auto& d = ts->form<TUniFormAddSerials>();
  ASSERT_TRUE(d.showing());
  // The box starts with a hint. Enter on the hint clears it and adds nothing.
  EXPECT_EQ(d.UniESerial.text(), "Scan Serial then press Enter");
  ts->enter(d.UniESerial);
  EXPECT_EQ(d.UniESerial.text(), "");
  // After every scan the box is empty, whether the scan was added or not. " ab " is kept trimmed
  // as "ab", "a" and "" are not added, and both "cd-1" are kept.
  for (const char* scan : {" ab ", "a", "", "cd-1", "cd-1", "x\xc3\xa9", "gone"}) {
    ts->type(d.UniESerial, scan);
    ts->pressKey(d.UniESerial, kEnter);
    EXPECT_EQ(d.UniESerial.text(), "");
  }
  // Longer than what is stored: refused whole, left in the box.
  ts->type(d.UniESerial, std::string(51, 'z'));
  ts->pressKey(d.UniESerial, kEnter);
  EXPECT_EQ(ts->lastMessage(), "A serial number has at most 50 characters.");
  // The 51-character scan is not in the list.
  EXPECT_EQ(d.UniLBSerials.items(), (std::vector<std::string>{"ab", "cd-1", "cd-1", "x\xc3\xa9", "gone"}));
  // Delete on the list and the pop-up's "Remove Serial" remove the chosen entry; with none chosen
  // nothing goes.
  ts->choose(d.UniLBSerials, std::vector<int>{4});
  ts->pressKey(d.UniLBSerials, kDelete);
  ts->choose(d.UniLBSerials, std::vector<int>{1});
  ts->rightClick(d.UniLBSerials);
  ts->click(d.RemoveSerial1);
  // Nothing is chosen after the removal, so this Delete removes nothing.
  ts->pressKey(d.UniLBSerials, kDelete);
  EXPECT_EQ(d.UniLBSerials.items(), (std::vector<std::string>{"ab", "cd-1", "x\xc3\xa9"}));

  // Sending closes the dialog, writes the count of 3 into Add Stock and stages the serials under
  // SerialsGuid.
  ts->click(d.UniBAddtoDBDevices);
  EXPECT_FALSE(d.showing());
  EXPECT_EQ(f.UniEItemCount.text(), "3");
  ASSERT_FALSE(f.SerialsGuid.empty());
  auto staged = conn_->select("SELECT serialno, company_id FROM serialno_temp WHERE guid = :g ORDER BY serialno_temp_id",
                              {{"g", f.SerialsGuid}});
  ASSERT_EQ(staged.rows.size(), 3u);
  // Ordered by serialno_temp_id the rows keep scan order, stored in upper case: "ab" becomes "AB".
  EXPECT_EQ(staged.rows[0][0].asString(), "AB");
  // Only the leading x is uppercased; the non-ASCII bytes stay as they were.
  EXPECT_EQ(staged.rows[2][0].asString(), "X\xc3\xa9");
  // The company comes from the session's user.
  EXPECT_EQ(staged.rows[0][1].asInt64(), demo::kCompanyId);

  // Three serials make three items. Item i gets serial i, so row 1 is "CD-1".
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "3 Item(s) Added to Stock");
  auto booked = conn_->select("SELECT serial_number FROM item WHERE item_barcode LIKE 'ZV%' ORDER BY item_id");
  ASSERT_EQ(booked.rows.size(), 3u);
  EXPECT_EQ(booked.rows[1][0].asString(), "CD-1");
}

TEST_F(IntakeLinkTest, EmptyAndFailingSendsToAddStock) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  // No template is chosen, yet the dialog opens.
  ts->click(f.UniBddMultiple);
  auto& d = ts->form<TUniFormAddSerials>();
  // An empty list still draws a batch: the count says there is nothing to book.
  ts->click(d.UniBAddtoDBDevices);
  EXPECT_EQ(f.UniEItemCount.text(), "0");
  EXPECT_FALSE(f.SerialsGuid.empty());
  // Kept to show that the failed send below leaves the GUID unchanged.
  const std::string first = f.SerialsGuid;

  ts->click(f.UniBddMultiple);
  // The dialog reopens with an empty list.
  auto& again = ts->form<TUniFormAddSerials>();
  EXPECT_TRUE(again.UniLBSerials.items().empty());
  // A list whose second entry the procedure refuses is sent as a whole or not at all.
  ts->run([&] { again.UniLBSerials.setItems({"GOOD-1", "   "}); });
  // The procedure refuses "   ", and "GOOD-1" is not staged either. The dialog stays open with
  // both entries, and the GUID and count are unchanged.
  ts->click(again.UniBAddtoDBDevices);
  EXPECT_TRUE(again.showing());
  EXPECT_EQ(again.UniLBSerials.items().size(), 2u);
  EXPECT_EQ(scalar("SELECT count(*) FROM serialno_temp"), 0);
  EXPECT_EQ(f.SerialsGuid, first);
  EXPECT_EQ(f.UniEItemCount.text(), "0");
}

TEST_F(IntakeLinkTest, BarcodesSentToMaintainStockFilterItsGrid) {
  // Maintain Stock is opened directly through the "form" parameter.
  auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(
      {{"guid", demo::kHandOverGuid}, {"form", "UniFormProcessStock"}}));
  auto& ps = ts->form<TUniFormProcessStock>();
  ASSERT_TRUE(ps.showing());
  // Closing the dialog without sending leaves the grid as it was.
  ts->click(ps.UniBMultipleBarcodes);
  auto& d = ts->form<TUniFormAddSerials>();
  // Opened from Maintain Stock, the same dialog shows barcode labels and a "Send Barcodes" button.
  EXPECT_EQ(d.UniESerial.fieldLabel(), "Scan Barcode");
  EXPECT_EQ(d.UniESerial.text(), "Scan Barcode then press Enter");
  EXPECT_EQ(d.UniBAddtoDBDevices.caption(), "Send Barcodes");
  ts->closeForm(d);
  // Closing without sending leaves MultipleSerials false.
  EXPECT_FALSE(ps.MultipleSerials);

  ts->click(ps.UniBMultipleBarcodes);
  auto& scan = ts->form<TUniFormAddSerials>();
  // A quote is only text: it finds nothing and breaks nothing.
  for (const char* b : {"dm000001", "DM000002", "DM'01#", "O'BRIEN<script>", "DM000003"}) {
    ts->type(scan.UniESerial, b);
    ts->pressKey(scan.UniESerial, kEnter);
  }
  ts->click(scan.UniBAddtoDBDevices);
  EXPECT_FALSE(scan.showing());
  // The "#" notice is the first message shown.
  EXPECT_EQ(ts->messages().front(), "Left out, a barcode cannot hold \"#\": DM'01#");
  // SerialsList is set, and the grid holds only the three barcodes found.
  ASSERT_TRUE(ps.SerialsList);
  EXPECT_EQ(ps.UniSPGrid.recordCount(), 3);
  std::vector<std::string> barcodes;
  for (ps.UniSPGrid.first(); !ps.UniSPGrid.eof(); ps.UniSPGrid.next())
    barcodes.push_back(ps.UniSPGrid.field("item_barcode").asString());
  // Sorted because the test does not fix the grid's order.
  std::sort(barcodes.begin(), barcodes.end());
  EXPECT_EQ(barcodes, (std::vector<std::string>{"DM000001", "DM000002", "DM000003"}));
}

// ---------------------------------------------------------------- job link

TEST_F(IntakeLinkTest, TypingAJobNumber) {
  // A case is one value typed into the job box of a fresh session.
  struct Case {
    const char* typed;
    int customer;        // 0: nothing found, nothing changes
    bool instructions;   // the Special Instructions form shows
  };
  // A short number, a non-digit, the other tenant's job and a number too long for any job all find
  // nothing and change nothing.
  const std::vector<Case> cases = {
      {"100", 0, false},
      {"1002", 1, false},
      {"1001", 1, true},
      {"10x2", 0, false},
      {"5001", 0, false},   // the other tenant's job
      {"99999999999999", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    ts->type(f.UniJobNo, c.typed);
    // No case shows a message, found or not.
    EXPECT_TRUE(ts->messages().empty());
    EXPECT_EQ(f.Customerid, c.customer);
    EXPECT_EQ(f.UniBClockinout.enabled(), c.customer != 0);
    // Green text marks a job that was found.
    EXPECT_EQ(f.UniJobNo.fontColor() == web::rgb(0, 128, 0), c.customer != 0);
    if (c.customer) {
      // Jobs 1001 and 1002 both belong to the demo customer shown here.
      EXPECT_EQ(f.UniESearchCustomer.text(), "Acme Health Systems");
    }
    // Null when the form was never created, which counts as not showing.
    auto* special = ts->session().existingForm<TUniFSpecial>();
    EXPECT_EQ(special && special->showing(), c.instructions);
    if (!c.instructions) continue;
    EXPECT_EQ(special->UniEJobno.text(), c.typed);
    EXPECT_EQ(special->UniSPSpecial.recordCount(), 2);
    // Typing on does not show them again; "Noted!!!" records the reading and closes.
    ts->type(f.UniJobNo, std::string(c.typed) + " ");
    ts->click(special->UniBNoted);
    EXPECT_EQ(scalar("SELECT count(*) FROM spinstructions_noted WHERE jobnumber = :j AND respperson_id = :r",
                     {{"j", kJobWithInstructions}, {"r", demo::kAdminId}}), 1);
    // The form was shown once in the whole session.
    EXPECT_EQ(std::count(ts->shownForms().begin(), ts->shownForms().end(), "TUniFSpecial"), 1);
  }
}

TEST_F(IntakeLinkTest, NotedWithoutAJobClosesAndRecordsNothing) {
  auto ts = start();
  auto& sp = ts->form<TUniFSpecial>();
  // The Special Instructions form is shown with no job number in it.
  ts->run([&] { sp.showModal(); });
  ts->click(sp.UniBNoted);
  EXPECT_EQ(ts->lastMessage(), "No job selected: nothing was recorded.");
  EXPECT_FALSE(sp.showing());
  EXPECT_EQ(scalar("SELECT count(*) FROM spinstructions_noted"), 0);
}

TEST_F(IntakeLinkTest, ClockFollowsTheEmployeesTimeCard) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  const auto openCards = [&] {
    return conn_->select("SELECT jobnumber FROM job_timecard WHERE respperson_id = :r AND time_out IS NULL",
                         {{"r", demo::kAdminId}}).rows;
  };
  EXPECT_EQ(f.UniBClockinout.caption(), "Clock In");
  // Job 1002 is typed, so the clock button is enabled.
  ts->type(f.UniJobNo, "1002");
  ts->click(f.UniBClockinout);
  EXPECT_EQ(ts->lastMessage(), "Clocked in to Job # 1002");
  ASSERT_EQ(openCards().size(), 1u);
  EXPECT_EQ(f.UniBClockinout.caption(), "Clock Out");
  EXPECT_EQ(f.UniLJobNoTime.caption(), "Job # = 1002");
  EXPECT_TRUE(f.UniPjobtime.visible());
  // Each timer tick toggles the job-time panel: the first hides it, the second shows it.
  ts->tick(f.UniTimerJob);
  EXPECT_FALSE(f.UniPjobtime.visible());
  ts->tick(f.UniTimerJob);
  EXPECT_TRUE(f.UniPjobtime.visible());

  // Another job while clocked in is refused and changes nothing.
  ts->type(f.UniJobNo, "1003");
  // clear() empties the recorded messages, so the checks that follow see only this click.
  ts->clear();
  ts->click(f.UniBClockinout);
  // A different job while clocked in is refused, and the caption and open card are unchanged.
  EXPECT_EQ(ts->lastMessage(), "You cannot work on different jobs simultaneously");
  EXPECT_EQ(f.UniBClockinout.caption(), "Clock Out");
  EXPECT_EQ(openCards().size(), 1u);

  ts->type(f.UniJobNo, "1002");
  ts->clear();
  ts->click(f.UniBClockinout);
  // Clocking out of the same job shows two messages in this order.
  EXPECT_EQ(ts->messages(), (std::vector<std::string>{"You are adding time to Job # 1002", "Clocked out of Job # 1002"}));
  EXPECT_TRUE(openCards().empty());
  EXPECT_EQ(f.UniBClockinout.caption(), "Clock In");
  EXPECT_FALSE(f.UniPjobtime.visible());
  // Clocking out also stops the timer.
  EXPECT_FALSE(f.UniTimerJob.enabled());

  // Closing with a job typed while clocked out clocks nobody in.
  ts->closeForm(f);
  EXPECT_TRUE(openCards().empty());
}

TEST_F(IntakeLinkTest, ClosingAddStock) {
  struct Case {
    const char* job;
    bool clockedIn;
    const char* message;   // shown on closing
  };
  // With no job, closing shows "No valid job selected". Clocked in on 1002, closing clocks out
  // silently and leaves one closed card. With 1003 typed but not clocked in, no card is written.
  for (const Case& c : std::vector<Case>{{"", false, "No valid job selected"}, {"1002", true, ""}, {"1003", false, ""}}) {
    SCOPED_TRACE(c.job);
    // Cards are removed so each case starts with none, since the database is shared across cases.
    conn_->execute("DELETE FROM job_timecard WHERE respperson_id = :r", {{"r", demo::kAdminId}});
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    if (c.clockedIn) {
      ts->type(f.UniJobNo, c.job);
      ts->click(f.UniBClockinout);
    } else if (*c.job) {
      ts->type(f.UniJobNo, c.job);
    }
    ts->clear();
    ts->closeForm(f);
    EXPECT_FALSE(f.showing());
    EXPECT_EQ(ts->lastMessage(), c.message);
    // Whatever the case, no card is left open after closing.
    EXPECT_EQ(scalar("SELECT count(*) FROM job_timecard WHERE respperson_id = :r AND time_out IS NULL",
                     {{"r", demo::kAdminId}}), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM job_timecard WHERE respperson_id = :r", {{"r", demo::kAdminId}}),
              c.clockedIn ? 1 : 0);
  }
}

TEST_F(IntakeLinkTest, CompanyThirtyNineIsAskedToClockIn) {
  // Company 39 is a fixture tenant with job 3901 and its own hand-over guid.
  const std::string guid = tenant(39, 3901);
  struct Case {
    web::ModalResult answer;
    bool clockedIn;
  };
  for (const Case& c : std::vector<Case>{{web::ModalResult::Yes, true}, {web::ModalResult::No, false},
                                         {web::ModalResult::Cancel, false}}) {
    // Cards from the previous case are removed first.
    conn_->execute("DELETE FROM job_timecard WHERE company_id = 39");
    auto ts = start(guid);
    auto& f = ts->form<TUniFormAddStock>();
    ts->type(f.UniJobNo, "3901");
    // Typing the job number opens a prompt to clock in.
    ASSERT_TRUE(ts->dialogOpen());
    EXPECT_EQ(ts->actions().back().text, "Clock in to job ");
    EXPECT_EQ(ts->actions().back().value, "3901");
    // Yes clocks in and locks the job box. No and Cancel leave "Clock In" and the box enabled.
    ts->answerPrompt(c.answer, "3901");
    EXPECT_EQ(scalar("SELECT count(*) FROM job_timecard WHERE company_id = 39 AND jobnumber = 3901 AND time_out IS NULL"),
              c.clockedIn ? 1 : 0);
    EXPECT_EQ(f.UniBClockinout.caption(), c.clockedIn ? "Clock Out" : "Clock In");
    EXPECT_EQ(f.UniJobNo.enabled(), !c.clockedIn);
    // Typing on asks nothing again.
    if (!c.clockedIn) {
      // After No or Cancel, typing on does not ask again.
      ts->type(f.UniJobNo, "3901 ");
      EXPECT_FALSE(ts->dialogOpen());
    }
  }
  // An answer given after Add Stock was closed clocks nobody in.
  {
    conn_->execute("DELETE FROM job_timecard WHERE company_id = 39");
    auto ts = start(guid);
    auto& f = ts->form<TUniFormAddStock>();
    ts->type(f.UniJobNo, "3901");
    // Add Stock is closed while the prompt is still open.
    ts->closeForm(f);
    // The answer arrives after the close and writes no card.
    ts->answerPrompt(web::ModalResult::Yes, "3901");
    EXPECT_EQ(scalar("SELECT count(*) FROM job_timecard WHERE company_id = 39"), 0);
  }
  // Other companies are not asked.
  auto ts = start();
  // The demo company's job 1002 opens no prompt.
  ts->type(ts->form<TUniFormAddStock>().UniJobNo, "1002");
  EXPECT_FALSE(ts->dialogOpen());
}

}  // namespace
