// ZORV System Settings and Clone Exiting Employee driven as a user would, on a fresh deployment
// database per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/passwords.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tools/employee_form.h"
#include "tools/settings_form.h"

namespace {

using testsupport::TestSession;

// The control is looked up by name, and the lookup throws if it is absent or not a DBCheckBox. A
// renamed control then fails the test with its name instead of a null dereference.
web::DBCheckBox& box(web::Form& f, const char* name) {
  auto* c = dynamic_cast<web::DBCheckBox*>(f.findControl(name));
  if (!c) throw std::runtime_error(std::string("no check box ") + name);
  return *c;
}
namespace demo = db::demo;

// Members are built in declaration order: db_ is created before databases_, which reads db_.uri().
// The direct connection opened in SetUp is used only to read back, or reset, what the forms wrote.
class ToolsFormTest : public ::testing::Test {
 protected:
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // start opens a session on the given request parameters, with the main module and the main form
  // type.
  std::unique_ptr<TestSession> start(http::Params params = {}) {
    return std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(std::move(params)));
  }
  // The demo admin handed over, with the start-up form given.
  std::unique_ptr<TestSession> handOver(const std::string& form) {
    // The demo hand-over guid logs the session in as the demo admin, and "form" names the form it
    // opens on.
    return start({{"guid", demo::kHandOverGuid}, {"form", form}});
  }
  // Logged in through the login form.
  std::unique_ptr<TestSession> loggedIn(const std::string& email, const std::string& password = demo::kPassword) {
    // The login form is filled and submitted exactly as a user would. A wrong password leaves the
    // session on the login form rather than throwing.
    auto ts = start();
    auto& f = ts->form<TUniFormLogin>();
    ts->type(f.UniEUserName, email);
    ts->type(f.UniEPassword, password);
    ts->click(f.btnLogin);
    return ts;
  }

  data::RowSet select(const std::string& sql, const data::Binds& b = {}) { return conn_->select(sql, b); }
  // Reads one column of a company's settings row. NULL becomes "<null>" so it differs from an
  // empty string, and rows.at(0) throws if the company has no row.
  std::string settingsOf(int company, const std::string& column) {
    const auto rs = select("SELECT " + column + " FROM settings WHERE company_id = :c", {{"c", company}});
    return rs.rows.at(0).at(0).isNull() ? std::string("<null>") : rs.rows.at(0).at(0).asString();
  }
  // Expects a query returning one row with one integer column, such as a count.
  int64_t count(const std::string& sql) { return select(sql).rows[0][0].asInt64(); }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

// Check boxes by control name and the column each writes.
struct BoxColumn {
  const char* box;
  const char* column;
};
// The order of this table matters: the test below keeps each box's initial value in a vector
// indexed in parallel with it.
const BoxColumn kBoxes[] = {
    {"UniDBCBSalesValues", "templatesalevalue"},
    {"UniDBCBR2Values", "r2values"},
    {"UniDBCbJobCustomer", "jobnomandatory"},
    {"UniDBCBShowUnrecieved", "showunreceivedjobs"},
    {"UniDBCBMultiAssetFields", "multiple_asset_tags"},
    {"UniDBCBJobFirst", "selectjobno"},
    {"UniDBCBLeaveHD", "leave_harddrive"},
    {"UniDBCBGroupIdentical", "group_sales_item"},
    {"UniDBCBHostBarcode", "hostbcmandatory"},
    {"UniDBCBZORVAccounting", "use_accounts"},
    {"UniDBCBShowEventData", "event_report_show_all_location"},
    {"UniDBCBTemplateFly", "autocreatetemplate"},
    {"UniDBCBOriginDeductions", "originlocationindeduction"},
    {"UniDBCBBarcodeReprint", "barcode_reprint"},
    {"UniDBCBQuickReports", "quick_report"},
    {"UniDBCBCarrierOption", "carrier"},
    {"UniDBCBAddAssetTag", "assettag"},
    {"UniDBCBFastPages", "fastpages"},
};

// ---------------------------------------------------------------- settings

TEST_F(ToolsFormTest, SettingsShowTheTenantsRowAndEachControlWritesItsColumn) {
  auto ts = handOver("UniFormSettings");
  auto& f = ts->form<TUniFormSettings>();
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "ZORV System Settings");
  // The form opens the tenant's row already in edit state. Closing the form is what writes the
  // changes.
  EXPECT_EQ(f.UniTableSettings.state(), data::DatasetState::Edit);
  EXPECT_EQ(f.UniDBEQuickSale.width(), 120);
  EXPECT_EQ(f.UniDBEWebEmail.width(), 250);
  EXPECT_EQ(f.UniDBECustReturnsEmail.text(), "reports@zorv.example");
  std::vector<std::string> before;
  for (const auto& b : kBoxes) {
    SCOPED_TRACE(b.column);
    before.push_back(settingsOf(1, b.column));
    EXPECT_EQ(box(f, b.box).checked(), before.back() == "Y");
    // Each box must first show the stored value ("Y" means checked) and is then flipped. Every
    // column therefore changes whatever the demo data holds.
    ts->check(box(f, b.box), before.back() != "Y");
  }
  ts->type(f.UniDBEQuickSale, "42");
  ts->type(f.UniDBECustReturnsEmail, "returns@zorv.example");
  ts->type(f.UniDBEWebEmail, "web@zorv.example");
  // Company 2's values are taken before saving to show the save touches only company 1's row.
  const std::string otherBefore = settingsOf(2, "r2values") + settingsOf(2, "carrier");
  // Closing saves the form, and no message may appear. The checks below expect each flipped box
  // stored as its opposite letter.
  ts->closeForm(f);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  for (size_t i = 0; i < std::size(kBoxes); ++i) {
    SCOPED_TRACE(kBoxes[i].column);
    EXPECT_EQ(settingsOf(1, kBoxes[i].column), before[i] == "Y" ? "N" : "Y");
  }
  EXPECT_EQ(settingsOf(1, "quicksalecustomerid"), "42");
  EXPECT_EQ(settingsOf(1, "cremailid"), "returns@zorv.example");
  EXPECT_EQ(settingsOf(1, "webenqmail"), "web@zorv.example");
  EXPECT_EQ(settingsOf(2, "r2values") + settingsOf(2, "carrier"), otherBefore);

  // Opened again from Maintain Stock's menu entry, the saved values show.
  auto& stock = ts->form<TUniFormProcessStock>();
  // The menu handler runs inside the session, as a click would, and opens the settings form again.
  ts->run([&] { stock.Settings1.onClick(); });
  auto& again = ts->form<TUniFormSettings>();
  ASSERT_TRUE(again.showing());
  EXPECT_EQ(again.UniDBEQuickSale.text(), "42");
  // On the reopened form, each box shows the flipped value that was saved.
  for (size_t i = 0; i < std::size(kBoxes); ++i) EXPECT_EQ(box(again, kBoxes[i].box).checked(), before[i] != "Y");
}

TEST_F(ToolsFormTest, SettingsKeepACustomerNumberThatIsNoWholeNumberOpen) {
  // Each typed value is rejected by the field at once. Closing then refuses to save, keeps the
  // form open with the typed text and writes nothing. Correcting it to "7" saves both changes.
  for (const std::string typed : {"12a", "1.5", "x"}) {
    SCOPED_TRACE(typed);
    auto ts = handOver("UniFormSettings");
    auto& f = ts->form<TUniFormSettings>();
    ts->check(f.UniDBCBFastPages, true);
    ts->type(f.UniDBEQuickSale, typed);
    EXPECT_EQ(ts->lastMessage(), "'" + typed + "' is not a valid integer value");
    // Recorded messages are cleared so that lastMessage below can only come from closing the form.
    ts->clear();
    ts->closeForm(f);
    EXPECT_EQ(ts->lastMessage(), "The changes could not be saved: Quick Sale Customer # must be a whole number.");
    EXPECT_TRUE(f.showing());
    EXPECT_EQ(f.UniDBEQuickSale.text(), typed);
    EXPECT_EQ(settingsOf(1, "quicksalecustomerid"), "<null>");
    // Corrected, the form closes and keeps the other change too.
    ts->type(f.UniDBEQuickSale, "7");
    ts->clear();
    ts->closeForm(f);
    EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
    EXPECT_EQ(settingsOf(1, "quicksalecustomerid"), "7");
    EXPECT_EQ(settingsOf(1, "fastpages"), "Y");
    // The same database serves all three inputs. Every row is reset so the next pass again starts
    // from NULL and 'N'.
    conn_->execute("UPDATE settings SET quicksalecustomerid = NULL, fastpages = 'N'");
  }
}

// Without the guid, the session has no tenant and the settings table opens empty. Edits followed
// by a close must leave every row, and the demo's two rows, unchanged.
TEST_F(ToolsFormTest, SettingsOpenedWithoutATenantWriteNothing) {
  const auto before = select("SELECT * FROM settings ORDER BY settings_id");
  auto ts = start({{"form", "UniFormSettings"}});
  auto& f = ts->form<TUniFormSettings>();
  ASSERT_TRUE(f.showing());
  EXPECT_TRUE(f.UniTableSettings.isEmpty());
  ts->check(f.UniDBCBCarrierOption, !f.UniDBCBCarrierOption.checked());
  ts->type(f.UniDBEQuickSale, "5");
  ts->closeForm(f);
  EXPECT_EQ(select("SELECT * FROM settings ORDER BY settings_id").rows, before.rows);
  EXPECT_EQ(count("SELECT count(*) FROM settings"), 2);
}

TEST_F(ToolsFormTest, ATenantWithoutASettingsRowGetsItsOwn) {
  // With company 1's row deleted, saving must insert exactly one new row carrying the checked
  // value.
  conn_->execute("DELETE FROM settings WHERE company_id = 1");
  auto ts = handOver("UniFormSettings");
  auto& f = ts->form<TUniFormSettings>();
  ts->check(f.UniDBCBQuickReports, true);
  ts->closeForm(f);
  EXPECT_EQ(count("SELECT count(*) FROM settings WHERE company_id = 1"), 1);
  EXPECT_EQ(settingsOf(1, "quick_report"), "Y");
}

// ---------------------------------------------------------------- employee clone

struct CloneInput {
  // The defaults form one valid clone. Each refusal case below changes a single field.
  std::string first = "Nora", last = "Newton", email = "nora@zorv.example", password = "Start-123",
              cell = "555-0199", rights = "5";
};

void fillClone(TestSession& ts, TUniFEmployee& f, int employee, const CloneInput& in) {
  // 0 means no employee is chosen. An earlier choice is then left as it was, not cleared.
  if (employee > 0) ts.choose(f.UniDBLCBEmployees, std::to_string(employee));
  ts.choose(f.UniCBSal, "Ms.");
  ts.type(f.UniEFirst, in.first);
  ts.type(f.UniELast, in.last);
  ts.type(f.UniEUserName, in.email);
  ts.type(f.UniEPassword, in.password);
  ts.type(f.UniECell, in.cell);
  ts.type(f.UniNERights, in.rights);
}

TEST_F(ToolsFormTest, CloneCopiesTheEmployeeAndTheNewOneLogsIn) {
  auto ts = loggedIn(demo::kAdminEmail);
  ts->click(ts->form<TBrindlework>().AddEmployee1);
  auto& f = ts->form<TUniFEmployee>();
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Clone Exiting Employee");
  // The rights field's maximum equals the admin's own rights, 20, which is also the limit named in
  // the refusal message.
  EXPECT_EQ(f.UniNERights.maxValue, 20);
  EXPECT_EQ(f.UniNERights.text(), "5");
  // Active employees of the admin's location (Sam works at the north depot, Ivy is inactive).
  std::vector<std::string> names;
  // Iterating the query collects the active employees of the admin's location, in list order.
  for (f.UniQEmployees.first(); !f.UniQEmployees.eof(); f.UniQEmployees.next())
    names.push_back(f.UniQEmployees.field("respperson_name").asString());
  EXPECT_EQ(names, (std::vector<std::string>{"Dana Demo", "Riley Morgan"}));
  // Unchecking status switches the list to inactive employees; the demo has one.
  ts->check(f.UniCBStatus, false);
  ASSERT_EQ(f.UniQEmployees.recordCount(), 1);
  EXPECT_EQ(f.UniQEmployees.field("respperson_name").asString(), "Ivy Former");
  ts->check(f.UniCBStatus, true);

  fillClone(*ts, f, demo::kTwoRolesId, {});
  // With restricted access unchecked, "N" is stored.
  ts->check(f.UniCBRestricted, false);
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "Username nora@zorv.example Successfully Registered");
  EXPECT_FALSE(f.showing());
  // The row is read by column index: r[0] is the new id, r[1] the company and r[9] the stored
  // password.
  const auto rs = select(
      "SELECT respperson_id, company_id, location, respperson_name, e_sal, e_mobile, respperson_rights, "
      "restricted_item_access, emp_id, passwor FROM respperson WHERE e_email = 'nora@zorv.example'");
  ASSERT_EQ(rs.rows.size(), 1u);
  const auto& r = rs.rows[0];
  EXPECT_EQ(r[1].asInt64(), 1);
  EXPECT_EQ(r[2].asInt64(), demo::kMainLocationId);
  EXPECT_EQ(r[3].asString(), "Nora Newton");
  EXPECT_EQ(r[4].asString(), "Ms.");
  EXPECT_EQ(r[5].asString(), "555-0199");
  EXPECT_EQ(r[6].asInt64(), 5);
  EXPECT_EQ(r[7].asString(), "N");
  EXPECT_EQ(r[8].asString(), "Active");
  EXPECT_TRUE(db::isPasswordHash(r[9].asString()));
  // The password is stored as a hash, and that hash must verify against the typed initial
  // password.
  EXPECT_TRUE(db::verifyPassword("Start-123", r[9].asString()));
  const int64_t id = r[0].asInt64();
  // The two roles of the cloned employee are copied, and so are all of its sort-process
  // assignments, compared by count.
  EXPECT_EQ(count("SELECT count(*) FROM employees_role WHERE respperson_id = " + std::to_string(id)), 2);
  EXPECT_EQ(count("SELECT count(*) FROM sortprocess_respperson WHERE respperson_id = " + std::to_string(id)),
            count("SELECT count(*) FROM sortprocess_respperson WHERE respperson_id = " +
                  std::to_string(demo::kTwoRolesId)));

  // The new account must log in, and its session record carries the new id, company 1 and rights
  // 5.
  auto nora = loggedIn("nora@zorv.example", "Start-123");
  const auto& rec = nora->mainModule<TUniMainModule>().UserRecord;
  EXPECT_EQ(rec.RespID, id);
  EXPECT_EQ(rec.Companyid, 1);
  EXPECT_EQ(rec.rights, 5);
}

TEST_F(ToolsFormTest, CloneRefusesWhatCannotBeStoredAndWritesNothing) {
  struct Case {
    std::string what;
    int employee;
    CloneInput in;
    std::string message;
  };
  CloneInput noPassword, longPassword, noFirst, noEmail, takenEmail, tooHigh, zero, notNumber, longName;
  noPassword.password = "";
  // 16 characters, one above the 15 allowed; the 31-character first name likewise exceeds the 30
  // allowed.
  longPassword.password = "0123456789abcdef";
  noFirst.first = "  ";
  noEmail.email = "";
  // An upper-case form of an existing username must still count as taken.
  takenEmail.email = "RILEY@zorv.example";
  tooHigh.rights = "21";
  zero.rights = "0";
  notNumber.rights = "5x";
  longName.first = std::string(31, 'n');
  // The "no employee" case must stay first. fillClone never clears a choice, so later cases keep
  // an employee selected.
  const Case cases[] = {
      {"no employee", 0, {}, "Please Select Employee to Clone"},
      {"no password", demo::kAdminId, noPassword, "Please enter an initial password."},
      {"long password", demo::kAdminId, longPassword, "Initial Password has at most 15 characters."},
      {"no first name", demo::kAdminId, noFirst, "Please enter the first and family name."},
      {"no e-mail", demo::kAdminId, noEmail, "Please enter the new username."},
      {"e-mail in use", demo::kAdminId, takenEmail, "Username RILEY@zorv.example is already in use."},
      {"rights above own", demo::kAdminId, tooHigh, "Rights cannot be above your own (20)."},
      {"rights zero", demo::kAdminId, zero, "Rights are a whole number from 1 to 20."},
      {"rights no number", demo::kAdminId, notNumber, "Rights are a whole number from 1 to 20."},
      {"long first name", demo::kAdminId, longName, "First Name has at most 30 characters."},
  };
  const int64_t before = count("SELECT count(*) FROM respperson");
  auto ts = loggedIn(demo::kAdminEmail);
  ts->click(ts->form<TBrindlework>().AddEmployee1);
  auto& f = ts->form<TUniFEmployee>();
  // All cases reuse one open form. fillClone retypes every field, so each case sees only its own
  // input.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ts->clear();
    fillClone(*ts, f, c.employee, c.in);
    ts->click(f.UniBSubmit);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_TRUE(f.showing());
    EXPECT_EQ(count("SELECT count(*) FROM respperson"), before);
  }
}

TEST_F(ToolsFormTest, CloneRightsStopAtTheUsersOwn) {
  // Sam has rights 10 and works at the north depot, alone there.
  auto ts = loggedIn(demo::kRestrictedEmail);
  // This user's rights cap the field at 10. The form is shown directly inside the session.
  auto& f = ts->form<TUniFEmployee>();
  ts->run([&] { f.show(); });
  EXPECT_EQ(f.UniNERights.maxValue, 10);
  ASSERT_EQ(f.UniQEmployees.recordCount(), 1);
  CloneInput in;
  in.rights = "11";
  fillClone(*ts, f, demo::kRestrictedId, in);
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "Rights cannot be above your own (10).");
  ts->type(f.UniNERights, "10");
  ts->click(f.UniBSubmit);
  // 10 is accepted, and the new row lands at the user's own location, 2, with rights 10.
  EXPECT_EQ(ts->lastMessage(), "Username nora@zorv.example Successfully Registered");
  EXPECT_EQ(count("SELECT count(*) FROM respperson WHERE e_email = 'nora@zorv.example' AND location = 2 "
                  "AND respperson_rights = 10"),
            1);
}

TEST_F(ToolsFormTest, CloneWithoutATenantWritesNothing) {
  const int64_t before = count("SELECT count(*) FROM respperson");
  // A session with a form name but no guid or login has no tenant. The employee list stays empty
  // and submitting asks to log in without writing a row.
  auto ts = start({{"form", "Other"}});
  auto& f = ts->form<TUniFEmployee>();
  ts->run([&] { f.show(); });
  EXPECT_TRUE(f.UniQEmployees.isEmpty());
  fillClone(*ts, f, 0, {});
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "Please log in first.");
  EXPECT_EQ(count("SELECT count(*) FROM respperson"), before);
}

}  // namespace
