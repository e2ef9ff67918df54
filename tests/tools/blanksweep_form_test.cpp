// The wipe management console driven as a logged-in user on a fresh deployment database: its
// openers, the job and customer filters, sorting, the companion links and tenant isolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "database/demo/demo_wipe.h"
#include "platform/web/links.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tools/blanksweep_form.h"

namespace {

using testsupport::TestSession;
using testsupport::UserActionError;
namespace demo = db::demo;

// Added by the fixture: customer numbers long enough for the customer filter, one per tenant.
constexpr int kLongCustomer = 12345;
// kOtherLongCustomer belongs to company 2, so while logged in as company 1 any filter that finds
// it would cross tenants.
constexpr int kOtherLongCustomer = 54321;

// Each test gets its own freshly deployed database through db_, with the server's database list
// pointed at it, so rows added in SetUp never leak between tests.
class BlanksweepTest : public ::testing::Test {
 protected:
  // SetUp adds rows on top of the demo data: one five-digit customer for each company, then a
  // wiped drive and a running laptop for company 1's customer under job 1001.
  void SetUp() override {
    data::Connection c(db_.uri());
    // Both customers go in through one statement with the named parameters :a and :b, so each
    // company gets a long-number customer the filter can be tried against.
    c.execute(
        "INSERT INTO customer (customer_id, company_id, customer_name, n_company) VALUES "
        "(:a, 1, 'Long Number Ltd', 'Long Number Ltd'), (:b, 2, 'Far Long Number', 'Far Long Number')",
        {{"a", kLongCustomer}, {"b", kOtherLongCustomer}});
    // The wiped drive LTD-LONG on job 1001 is the row the Wiped tab must list once the long
    // customer is selected.
    c.execute("INSERT INTO datawipe (company_id, customer_id, jobno, serialno) VALUES (1, :a, 1001, 'LTD-LONG')",
              {{"a", kLongCustomer}});
    // Progress 10 with status Running gives the long customer exactly one laptop host, LT-LONG,
    // for the Single tab to list.
    c.execute(
        "INSERT INTO blanksweep_laptop_status (company_id, customer_id, jobnumber, progress, host_serial, status) "
        "VALUES (1, :a, 1001, 10, 'LT-LONG', 'Running')",
        {{"a", kLongCustomer}});
  }

  // Logged in as `email` (Maintain Stock shows), the console opened from Maintain Stock's menu.
  std::unique_ptr<TestSession> openConsole(const std::string& email = demo::kAdminEmail) {
    // The session starts with the main module and hub; the login must succeed before Maintain
    // Stock's form exists, and only then is its Blanksweep1 menu item clicked to open the console.
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
    auto& login = ts->form<TUniFormLogin>();
    ts->type(login.UniEUserName, email);
    ts->type(login.UniEPassword, demo::kPassword);
    ts->click(login.btnLogin);
    ts->click(ts->form<TUniFormProcessStock>().Blanksweep1);
    return ts;
  }

  // form fetches the session's console instance; tests call it again after closing and reopening,
  // so they always reach the form currently shown.
  static TUniFormBlanksweep& form(TestSession& ts) { return ts.form<TUniFormBlanksweep>(); }

  // column reads one field from every row, as strings, in the dataset's current order, so a
  // comparison checks both contents and sort order.
  static std::vector<std::string> column(data::Dataset& ds, const char* field) {
    std::vector<std::string> out;
    // A dataset that isn't open gives an empty list rather than an error.
    if (!ds.active()) return out;
    // The field's index is looked up once, and then rows 1 through recordCount are read by
    // position, so rows here count from 1.
    const int idx = ds.field(field).index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, idx).asString());
    return out;
  }

  // db_ is declared before databases_, so the database and its URI exist by the time databases_ is
  // built from it.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// The first test checks the console as it opens from Maintain Stock, then checks that the hub's
// menu item and a start-up route also show it.
TEST_F(BlanksweepTest, EveryOpenerShowsTheCompanysDrivesWithTheButtonsOff) {
  auto ts = openConsole();
  auto& f = form(*ts);
  // An empty last message means that opening raised no dialog.
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Blanksweep Management Console");
  EXPECT_TRUE(f.stayOnTop());
  EXPECT_EQ(f.UniPageControlBlanksweep.activePage(), &f.UniTSContainer);
  // Download and JSON stay disabled until a job number has been found.
  EXPECT_FALSE(f.UniBDownload.enabled());
  EXPECT_FALSE(f.UniBJSON.enabled());
  // Company 1's five drives, customer 2's first (sorted by customer, descending).
  EXPECT_EQ(column(f.UniSPContainer, "jobnumber"),
            (std::vector<std::string>{"1004", "1004", "1001", "1001", "1001"}));
  // The initial sort field keeps this capitalisation, and a title click later replaces it with the
  // column's field name.
  EXPECT_EQ(f.SortFieldname, "Customer_id");

  // The hub's menu item and the start-up route open the same console.
  ts->closeForm(f);
  auto& hub = ts->form<TBrindlework>();
  ts->run([&] { hub.show(); });
  ts->click(hub.Blanksweep1);
  EXPECT_TRUE(form(*ts).showing());

  // A second session is never logged in; it is built only with the hand-over guid and the form
  // name, and the console still appears among its shown forms.
  TestSession routed(TestSession::with<TUniMainModule, TBrindlework>({{"guid", demo::kHandOverGuid}, {"form", "UniFormBlanksweep"}}));
  const auto& shown = routed.shownForms();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "TUniFormBlanksweep"), shown.end());
  EXPECT_EQ(routed.lastMessage(), "");
}

// The cases run in order on one session, so each expected list depends on the row before it: a
// lookup that fails keeps the previous list.
TEST_F(BlanksweepTest, JobFilterLooksUpFromFourCharactersAndDecidesTheButtonsAtEachChange) {
  auto ts = openConsole();
  auto& f = form(*ts);
  const std::vector<std::string> all = {"1004", "1004", "1001", "1001", "1001"};
  const std::vector<std::string> job1001 = {"1001", "1001", "1001"}, job1004 = {"1004", "1004"};
  struct Case {
    const char* text;
    bool buttons;
    std::vector<std::string> jobs;   // the container list afterwards
  };
  // Walk-through: "1" and "100" are under four characters, so no lookup runs and all five drives
  // stay; "1001" finds three drives and enables both buttons; shortening to "100" disables them
  // but keeps the list; "9999", "10x4" and company 2's "5001" find nothing; "" restores all five.
  const Case cases[] = {
      {"1", false, all},          {"100", false, all},        {"1001", true, job1001},
      {"100", false, job1001},    // shortened: buttons off, the list stays
      {"1004", true, job1004},    // another job is found while the list shows 1001
      {"9999", false, job1004},   // not found: the list stays
      {"10x4", false, job1004},   // no number: not found, no error
      {"5001", false, job1004},   // the other tenant's job
      {"1001", true, job1001},    {"", false, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each change of the text decides the button state afresh, whatever the previous case left
    // behind.
    ts->type(f.UniEContJobNo, c.text);
    EXPECT_EQ(ts->lastMessage(), "");
    EXPECT_EQ(f.UniBDownload.enabled(), c.buttons);
    EXPECT_EQ(f.UniBJSON.enabled(), c.buttons);
    EXPECT_EQ(column(f.UniSPContainer, "jobnumber"), c.jobs);
  }
}

// Both buttons open links built on the form's tenant URL; the report link also carries the
// logged-in user's RespID, read from the main module.
TEST_F(BlanksweepTest, ReportLinksCarryTheJobFoundAndTheEmployee) {
  auto ts = openConsole();
  auto& f = form(*ts);
  const int resp = ts->mainModule<TUniMainModule>().UserRecord.RespID;
  ts->type(f.UniEContJobNo, "1004");
  ts->click(f.UniBDownload);
  ts->click(f.UniBJSON);
  // openedUrls keeps the click order, so the report link comes first and the JSON link second.
  EXPECT_EQ(ts->openedUrls(),
            (std::vector<std::string>{
                web::tenantUrl(f.Database, "unigui_vantrelreport.asp", {{"jobno", "1004"}, {"respid", std::to_string(resp)}}),
                web::tenantUrl(f.Database, "sqljsondata.asp", {{"jobno", "1004"}})}));
  // The trailing quote makes the text no job number, so the buttons go off again, and clicking the
  // disabled Download raises UserActionError in the test session.
  ts->type(f.UniEContJobNo, "1004'");   // no job: no link
  EXPECT_THROW(ts->click(f.UniBDownload), UserActionError);
}

// Column 0 is the progress column; clicking its title changes neither the order nor the direction,
// which stays "D".
TEST_F(BlanksweepTest, TitleClicksSortTheContainerListExceptTheProgressColumn) {
  auto ts = openConsole();
  auto& f = form(*ts);
  const auto before = column(f.UniSPContainer, "disk_serial");
  ts->titleClick(f.UniDBGContainer, 0);
  EXPECT_EQ(column(f.UniSPContainer, "disk_serial"), before);
  EXPECT_EQ(f.AscDesc, "D");

  // The expected ascending order is built from the list itself, so the check doesn't depend on
  // particular serial values.
  auto sorted = before;
  std::sort(sorted.begin(), sorted.end());
  ts->titleClick(f.UniDBGContainer, 2);   // "Serial #": ascending first (the direction was "D")
  EXPECT_EQ(f.SortFieldname, "disk_serial");
  EXPECT_EQ(f.AscDesc, "");
  EXPECT_EQ(column(f.UniSPContainer, "disk_serial"), sorted);
  // A second click on the same title flips the direction, giving exactly the reverse of the
  // ascending list.
  ts->titleClick(f.UniDBGContainer, 2);
  std::reverse(sorted.begin(), sorted.end());
  EXPECT_EQ(column(f.UniSPContainer, "disk_serial"), sorted);

  // A sort column the list does not know falls back to the first column of the whitelist.
  ts->run([&] {
    // Here sortby is set straight on the dataset, bypassing the grid, to text that isn't one of
    // the list's column names; all five rows still come back, so the list opens with its fallback
    // sort.
    f.UniSPContainer.close();
    f.UniSPContainer.paramByName("sortby").setAsString("disk_serial; DROP TABLE datawipe");
    f.UniSPContainer.open();
  });
  EXPECT_EQ(f.UniSPContainer.recordCount(), 5);
}

// The customer filter looks the text up among the logged-in company's customers once it reaches
// four characters, setting the label and the hosts list's customer_id.
TEST_F(BlanksweepTest, CustomerFilterFindsTheTenantsCustomersFromFourCharacters) {
  auto ts = openConsole();
  auto& f = form(*ts);
  auto& mm = ts->mainModule<TUniMainModule>();
  struct Case {
    const char* text;
    const char* label;
    int hostsCustomer;   // the hosts list's customer afterwards
  };
  // Walk-through: "123" is too short, so the previous selection stays; "54321" is company 2's and
  // clears the selection to 0; "abcd" is no number and also clears it; "" clears it too.
  const Case cases[] = {
      {"12345", "Selected Customer is Long Number Ltd", kLongCustomer},
      {"123", "Selected Customer is Long Number Ltd", kLongCustomer},   // too short: nothing changes
      {"54321", "No Customer Selected", 0},                               // the other tenant's
      {"12345", "Selected Customer is Long Number Ltd", kLongCustomer},
      {"abcd", "No Customer Selected", 0},
      {"", "No Customer Selected", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ts->type(f.UniECurrentCust, c.text);
    EXPECT_EQ(ts->lastMessage(), "");
    EXPECT_EQ(f.UniLCustName.caption(), c.label);
    EXPECT_EQ(f.UniSPLaptop.paramByName("customer_id").asInteger(), c.hostsCustomer);
  }
  ts->type(f.UniECurrentCust, "12345");
  // A found customer also becomes the main module's current customer, shared with the other forms
  // of the session.
  EXPECT_EQ(mm.UserRecord.CurrentCust, kLongCustomer);   // found customers become the current one
  ts->selectTab(f.UniTSSingle);
  // The Single tab then lists only the fixture's laptop for that customer.
  EXPECT_EQ(column(f.UniSPLaptop, "host_serial"), (std::vector<std::string>{"LT-LONG"}));
}

// The customer form's Datawipe button stays off until a customer number is typed, and it then
// opens the console with that number already filled in and looked up.
TEST_F(BlanksweepTest, CustomerFormOpensItForItsCustomerAndLaptopModeListsThatCustomer) {
  auto ts = openConsole();
  // The console is closed first, so the customer form's button has to show it anew.
  ts->closeForm(form(*ts));
  auto& cf = ts->form<TUniFormCustomer>();
  ts->run([&] { cf.show(); });
  EXPECT_FALSE(cf.UniBDatawipe.enabled());
  ts->type(cf.UniECustNum, "12345");
  ts->click(cf.UniBDatawipe);
  auto& f = form(*ts);
  EXPECT_TRUE(f.showing());
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(f.UniECurrentCust.text(), "12345");
  EXPECT_EQ(f.UniLCustName.caption(), "Selected Customer is Long Number Ltd");

  ts->selectTab(f.UniTSSingle);
  EXPECT_EQ(column(f.UniSPLaptop, "host_serial"), (std::vector<std::string>{"LT-LONG"}));
  // The Wiped tab lists the one drive the fixture stored for the long customer.
  EXPECT_EQ(column(f.UniSPWiped, "serialno"), (std::vector<std::string>{"LTD-LONG"}));
  ts->closeForm(f);
  // The customer form's MMShowBlanksweep menu item opens the console again after it has been
  // closed.
  ts->click(cf.MMShowBlanksweep);
  EXPECT_TRUE(form(*ts).showing());
}

TEST_F(BlanksweepTest, CertificatesOfAWipedDriveFromItsRightClickMenu) {
  auto ts = openConsole();
  auto& f = form(*ts);
  // The main module's customer table is moved to customer 1 before the Single tab is selected.
  ts->run([&] { ts->mainModule<TUniMainModule>().UniTableCustomer.locate("Customer_id", data::Value(1)); });
  ts->selectTab(f.UniTSSingle);
  // The rendered hosts grid must contain Yes and No cells, a progress bar and the purple Use Shred
  // cell.
  const std::string hostsHtml = TestSession::html(f.UniDBGridHosts);
  for (const char* part : {">Yes<", ">No<", "z-progress", "style=\"color:#800080;\">Use Shred<"})
    EXPECT_NE(hostsHtml.find(part), std::string::npos) << part;
  ts->selectTab(f.UniTSWiped);
  ASSERT_GE(f.UniSPWiped.recordCount(), 2);
  // Right-clicking row 2, column 1 at position 40,50 selects that row, so the id and serial read
  // next are that drive's.
  ts->rightClick(f.UniDBGWiped, 2, 1, 40, 50);
  EXPECT_TRUE(f.UniPMWiped.open());
  const std::string id = f.UniSPWiped.field("datawipe_id").asString();
  const std::string serial = f.UniSPWiped.field("serialno").asString();
  // AllforJob1 links the certificates of the whole job 1001, while hisDrive1 links one drive by
  // its datawipe_id and serial.
  ts->click(f.AllforJob1);
  ts->rightClick(f.UniDBGWiped, 2, 1, 40, 50);
  ts->click(f.hisDrive1);
  EXPECT_EQ(ts->openedUrls(),
            (std::vector<std::string>{web::tenantUrl(f.Database, "pdfgenerator.asp", {{"jobno", "1001"}}),
                                      web::tenantUrl(f.Database, "pdfgenerator.asp", {{"datawipeid", id}, {"sno", serial}})}));
}

// Logged in as company 2's admin, the console lists only that company's drive; company 1's job
// 1001 isn't found, while its own 5001 is.
TEST_F(BlanksweepTest, AnotherTenantSeesOnlyItsOwnReports) {
  auto ts = openConsole(demo::kOtherAdminEmail);
  auto& f = form(*ts);
  EXPECT_EQ(column(f.UniSPContainer, "disk_serial"), (std::vector<std::string>{"OTHER-DRIVE-1"}));
  ts->type(f.UniEContJobNo, "1001");   // company 1's job
  EXPECT_FALSE(f.UniBDownload.enabled());
  ts->type(f.UniEContJobNo, "5001");
  EXPECT_TRUE(f.UniBDownload.enabled());
  ts->selectTab(f.UniTSSingle);
  EXPECT_EQ(column(f.UniSPLaptop, "host_serial"), (std::vector<std::string>{"OT-LAPTOP-1"}));
  // Every wiped row shown to company 2 must carry its own serial.
  for (const auto& s : column(f.UniSPWiped, "serialno")) EXPECT_EQ(s, "OT-LTD-1");
}

}  // namespace
