// Session start, password login and the hub, on fresh deployment databases (production and
// sandbox), driven through test sessions as a browser would.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "database/demo/demo.h"
#include "database/passwords.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "templates/wizard_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Each test gets two fresh deployment databases, production and sandbox. databases_ is built from
// their URIs, so it must stay declared after them.
class SessionTest : public ::testing::Test {
 protected:
  // Builds the session options for the main module and hub from the start parameters and attaches
  // the request cookies. It then constructs the session, which runs its start-up at once.
  std::unique_ptr<TestSession> start(http::Params params = {}, std::map<std::string, std::string> cookies = {}) {
    auto o = TestSession::with<TUniMainModule, TBrindlework>(std::move(params));
    o.cookies = std::move(cookies);
    return std::make_unique<TestSession>(std::move(o));
  }

  // Logs in through the login form, which must be showing.
  void login(TestSession& ts, const std::string& email, const std::string& password, bool sandbox = false) {
    auto& f = ts.form<TUniFormLogin>();
    // The sandbox box is checked before typing; without it the form's default, production, is
    // used.
    if (sandbox) ts.check(f.UniCBSandbox, true);
    ts.type(f.UniEUserName, email);
    ts.type(f.UniEPassword, password);
    ts.click(f.btnLogin);
  }

  // Writes straight to one database outside any session, to shape the data before a session
  // starts.
  void execute(const testsupport::TestDatabase& db, const std::string& sql, const data::Binds& b = {}) {
    data::Connection c(db.uri());
    c.execute(sql, b);
  }

  testsupport::TestDatabase production_ = testsupport::deploymentDatabase();
  testsupport::TestDatabase sandbox_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{production_.uri(), sandbox_.uri()};
};

TFUserRecord& rec(TestSession& ts) { return ts.mainModule<TUniMainModule>().UserRecord; }

// Returns true when every top-level menu item other than Login1 and ImportData has the expected
// enabled state; the tests check those two on their own.
bool topMenuEnabledExceptLogin(TBrindlework& hub, bool expected) {
  for (auto* item : hub.UniMainMenu.items())
    if (item != &hub.Login1 && item != &hub.ImportData && item->enabled() != expected) return false;
  return true;
}

// ---------------------------------------------------------------- session start

TEST_F(SessionTest, HandOverTakesTheEmployeeOfExactlyOneMatchingRow) {
  // A hand-over start: the GUID selects the employee row, and Roles_id 7 becomes loginRole.
  auto ts = start({{"guid", demo::kHandOverGuid}, {"form", "Other"}, {"Roles_id", "7"}});
  auto& r = rec(*ts);
  EXPECT_TRUE(r.LoggedIn);
  EXPECT_EQ(r.RespID, demo::kAdminId);
  EXPECT_EQ(r.Companyid, demo::kCompanyId);
  EXPECT_GT(r.SClocation, 0);
  EXPECT_EQ(r.RestrictedItem, "N");
  EXPECT_EQ(r.Guid, demo::kHandOverGuid);
  EXPECT_EQ(r.loginRole, 7);
  // Unlike a password login, a hand-over leaves rights at 0 and Database and FullName empty.
  EXPECT_EQ(r.rights, 0);
  EXPECT_EQ(r.Database, "");
  EXPECT_EQ(r.FullName, "");
  auto& hub = ts->form<TBrindlework>();
  EXPECT_TRUE(topMenuEnabledExceptLogin(hub, true));
  // The shared lists are open on the tenant.
  auto& mm = ts->mainModule<TUniMainModule>();
  EXPECT_TRUE(mm.UniQueryCompanyid.active());
  EXPECT_EQ(mm.UniQueryCompanyid.field("company_id").asInteger(), demo::kCompanyId);
  ASSERT_TRUE(r.SortProgress);
  EXPECT_FALSE(r.SortProgress->empty());
  EXPECT_GT(mm.UniTableCustomer.recordCount(), 0);
  // The current customer is whichever row the customer table is positioned on after opening.
  EXPECT_EQ(r.CurrentCust, mm.UniTableCustomer.field("CUSTOMER_ID").asInteger());
  EXPECT_TRUE(ts->messages().empty());
}

TEST_F(SessionTest, HandOverWithNoneOrTwoMatchingRowsLeavesTheSessionWithoutEmployee) {
  // Copying the hand-over row makes the demo GUID match two rows. The loop then tries an unknown
  // GUID, that duplicated GUID and no GUID at all, and each must leave the session without an
  // employee.
  execute(production_,
          "INSERT INTO unigui_usersession (guid, username, company_id, respperson_id, sclocation_id, e_first) "
          "SELECT guid, username, company_id, respperson_id, sclocation_id, e_first FROM unigui_usersession "
          "WHERE guid = :g",
          {{"g", demo::kHandOverGuid}});
  // The empty string stands for the case that sends no guid parameter.
  for (const std::string& guid : {std::string("no-such-guid"), std::string(demo::kHandOverGuid), std::string()}) {
    SCOPED_TRACE(guid);
    auto ts = start(guid.empty() ? http::Params{{"form", "Other"}} : http::Params{{"guid", guid}, {"form", "Other"}});
    auto& r = rec(*ts);
    EXPECT_FALSE(r.LoggedIn);
    EXPECT_EQ(r.RespID, 0);
    EXPECT_EQ(r.Companyid, 0);
    EXPECT_EQ(r.FirstName, "");
    // No tenant's list is opened for a session without an employee.
    auto& mm = ts->mainModule<TUniMainModule>();
    // Every shared dataset stays closed, and the top menu is disabled apart from the two items the
    // helper skips.
    for (data::Dataset* ds : std::initializer_list<data::Dataset*>{
             &mm.UniQueryCompanyid, &mm.UniTableCustomer, &mm.UniQCategory, &mm.UniQueryRespPerson,
             &mm.UniQueryLocations, &mm.UniQVehicle, &mm.UniSPProcessFlow})
      EXPECT_FALSE(ds->active()) << ds->name;
    EXPECT_TRUE(topMenuEnabledExceptLogin(ts->form<TBrindlework>(), false));
  }
}

TEST_F(SessionTest, RolesIdThatIsAbsentOrNoNumberGivesRoleZero) {
  // Roles_id must be all digits: a missing value, letters, trailing letters and a leading space
  // all give 0.
  for (const char* v : {"", "abc", "12x", " 3"}) {
    SCOPED_TRACE(v);
    http::Params p{{"form", "Other"}};
    // *v is false for the empty string, so that case sends no Roles_id at all.
    if (*v) p.emplace("Roles_id", v);
    auto ts = start(p);
    EXPECT_EQ(rec(*ts).loginRole, 0);
  }
}

TEST_F(SessionTest, RestrictedHandOverKeepsTheMenuDisabled) {
  // Marking the admin restricted before the session starts makes the hand-over itself apply the
  // restriction.
  execute(production_, "UPDATE respperson SET restricted_item_access = 'Y' WHERE respperson_id = :id",
          {{"id", demo::kAdminId}});
  auto ts = start({{"guid", demo::kHandOverGuid}, {"form", "Other"}});
  EXPECT_TRUE(rec(*ts).LoggedIn);
  auto& hub = ts->form<TBrindlework>();
  EXPECT_TRUE(topMenuEnabledExceptLogin(hub, false));
  EXPECT_TRUE(hub.Login1.enabled());
}

TEST_F(SessionTest, BeforeDestroyFreesTheSortProcessList) {
  auto ts = start({{"form", "Other"}});
  auto& mm = ts->mainModule<TUniMainModule>();
  ASSERT_TRUE(mm.UserRecord.SortProgress);
  // BeforeDestroy frees the list and resets the pointer, so it tests false afterwards.
  mm.UniGUIMainModuleBeforeDestroy();
  EXPECT_FALSE(mm.UserRecord.SortProgress);
}

// ---------------------------------------------------------------- start-up routing

TEST_F(SessionTest, StartUpRoutesByTheFormParameter) {
  struct Case {
    std::string form;
    std::string shows;      // form name shown after the hub, "" for none
    std::string message;    // the last message shown, "" for none
    bool hubHidden;
  };
  // shows is the form expected after the hub; with none, the hub is the only shown form. Routing
  // compares the form parameter exactly, so a lower-case name shows nothing more. Only
  // UniFormProcessStock hides the hub. MainReports, opened with no GUID, reports that no report
  // was found.
  const Case cases[] = {
      {"", "TUniFormLogin", "", false},
      {"UniFormProcessStock", "TUniFormProcessStock", "", true},
      {"UniFormCustomer", "TUniFormCustomer", "", false},
      {"Mainform", "TMainForm", "", false},
      {"MainReports", "TMainReports", "Report not found", false},   // no login, no definition
      {"UniFormSettings", "TUniFormSettings", "", false},
      {"UniFormBlanksweep", "TUniFormBlanksweep", "", false},
      {"UniFormAddStock", "TUniFormAddStock", "", false},
      {"MainActivity", "TMainFormActivity", "", false},
      {"FormWallet", "TFormWallet", "", false},
      {"uniformprocessstock", "", "", false},   // exact and case-sensitive
      {"Nonsense", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    auto ts = start(c.form.empty() ? http::Params{} : http::Params{{"form", c.form}});
    const auto& shown = ts->shownForms();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.size(), c.shows.empty() ? 1u : 2u);
    if (!c.shows.empty()) {
      EXPECT_EQ(shown.back(), c.shows);
    }
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(ts->form<TBrindlework>().showing(), !c.hubHidden);
    EXPECT_FALSE(rec(*ts).NonZORV);
  }
}

TEST_F(SessionTest, DashboardDataIsLoadedForAHandOverTenant) {
  auto ts = start({{"guid", demo::kHandOverGuid}, {"form", "Other"}});
  auto& hub = ts->form<TBrindlework>();
  // FromDate is a ten-character date text earlier than ToDate. The sales chart has a two-line
  // title and at most ten slices.
  EXPECT_EQ(hub.FromDate.size(), 10u);
  EXPECT_LT(hub.FromDate, hub.ToDate);
  ASSERT_EQ(hub.SalesTitle.size(), 2u);
  EXPECT_EQ(hub.SalesTitle[0], "Top 10 Sales Items");
  EXPECT_EQ(hub.SalesTitle[1], "(by Quantity)");
  EXPECT_LE(hub.SalesSlices.size(), 10u);
  ASSERT_FALSE(hub.ProductivityTitle.empty());
  // With rows for the period, the second title line names the period; without them, the first line
  // says there is no data.
  if (hub.ProductivityRows > 0)
    EXPECT_EQ(hub.ProductivityTitle[1], "From " + hub.FromDate + " to " + hub.ToDate);
  else
    EXPECT_EQ(hub.ProductivityTitle[0], "No productivity data for selected period");
}

// ---------------------------------------------------------------- password login

TEST_F(SessionTest, ProductionLoginFillsTheRecordAndOpensMaintainStock) {
  auto ts = start();
  // The page title is the session module's; until the login the session counts as anonymous.
  EXPECT_EQ(ts->session().title(), "ZORVLite");
  EXPECT_FALSE(ts->session().loggedIn());
  // The e-mail is matched without regard to case, yet UserName keeps the text as typed.
  login(*ts, "DEMO@zorv.example", demo::kPassword);   // the e-mail ignores case
  auto& r = rec(*ts);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  EXPECT_TRUE(r.LoggedIn);
  EXPECT_TRUE(ts->session().loggedIn());
  EXPECT_EQ(r.RespID, demo::kAdminId);
  EXPECT_EQ(r.Companyid, demo::kCompanyId);
  // A password login fills rights, FullName and Database, which a hand-over leaves unset.
  EXPECT_EQ(r.rights, 20);
  EXPECT_FALSE(r.FullName.empty());
  EXPECT_EQ(r.UserName, "DEMO@zorv.example");
  EXPECT_EQ(r.Database, "Zorv");
  auto& stock = ts->form<TUniFormProcessStock>();
  // The mode banner is padded with leading spaces and green for production; the sandbox test
  // expects red.
  EXPECT_EQ(stock.UniEMode.text(), "             Production Database");
  EXPECT_EQ(stock.UniEMode.fontColor(), web::rgb(0, 128, 0));
  EXPECT_TRUE(stock.showing());
  EXPECT_EQ(ts->shownForms().back(), "TUniFormProcessStock");
  // The login form is closed once the stock form is shown.
  EXPECT_EQ(ts->closedForms().back(), "TUniFormLogin");
  auto& mm = ts->mainModule<TUniMainModule>();
  EXPECT_EQ(mm.uniconn.uri(), production_.uri());
  auto& hub = ts->form<TBrindlework>();
  EXPECT_TRUE(topMenuEnabledExceptLogin(hub, true));
  // ImportData stays disabled after the login, even for the admin.
  EXPECT_FALSE(hub.ImportData.enabled());
}

TEST_F(SessionTest, SandboxLoginUsesTheSandboxDatabase) {
  // Only the sandbox knows this employee's e-mail, so a login that works came from it.
  execute(sandbox_, "UPDATE respperson SET e_email = 'sandbox@zorv.example' WHERE respperson_id = :id",
          {{"id", demo::kAdminId}});
  auto ts = start();
  // The last argument checks the sandbox box, so only the sandbox's copy of the admin, with the
  // changed e-mail, can match.
  login(*ts, "sandbox@zorv.example", demo::kPassword, true);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  EXPECT_EQ(rec(*ts).Database, "Demo");
  EXPECT_EQ(ts->mainModule<TUniMainModule>().uniconn.uri(), sandbox_.uri());
  auto& stock = ts->form<TUniFormProcessStock>();
  EXPECT_EQ(stock.UniEMode.text(), "               Sandbox Database");
  EXPECT_EQ(stock.UniEMode.fontColor(), web::rgb(255, 0, 0));
}

TEST_F(SessionTest, RolesDecideLoginRoleAndRoleSelection) {
  struct Case {
    const char* email;
    int roleCount;
  };
  auto ts0 = start();
  // The restricted employee's roles are removed to get an employee without any.
  execute(production_, "DELETE FROM employees_role WHERE respperson_id = :id", {{"id", demo::kRestrictedId}});
  for (const Case c : {Case{demo::kAdminEmail, 1}, Case{demo::kTwoRolesEmail, 2}, Case{demo::kRestrictedEmail, 0}}) {
    SCOPED_TRACE(c.email);
    auto ts = start();
    login(*ts, c.email, demo::kPassword);
    ASSERT_TRUE(ts->messages().empty()) << ts->lastMessage();
    auto& r = rec(*ts);
    auto& stock = ts->form<TUniFormProcessStock>();
    // Exactly one role sets loginRole; none or several leave it 0. UniCBRole is checked only when
    // there are several.
    if (c.roleCount == 1)
      EXPECT_GT(r.loginRole, 0);
    else
      EXPECT_EQ(r.loginRole, 0);
    EXPECT_EQ(stock.UniCBRole.checked(), c.roleCount > 1);
  }
}

TEST_F(SessionTest, RestrictedEmployeeSeesTheMenuDisabledButReachesMaintainStock) {
  auto ts = start();
  login(*ts, demo::kRestrictedEmail, demo::kPassword);
  ASSERT_TRUE(ts->messages().empty()) << ts->lastMessage();
  auto& hub = ts->form<TBrindlework>();
  EXPECT_TRUE(topMenuEnabledExceptLogin(hub, false));
  EXPECT_TRUE(hub.Login1.enabled());
  EXPECT_FALSE(hub.ImportData.enabled());
  EXPECT_TRUE(ts->form<TUniFormProcessStock>().showing());
}

TEST_F(SessionTest, FailedLoginsShowTheMessageAndChangeNothing) {
  struct Case {
    const char* email;
    const char* password;
  };
  // Wrong password, empty password, unknown e-mail and an inactive employee all get the same
  // message. Each leaves the record without RespID and keeps the login form showing.
  for (const Case c : {Case{demo::kAdminEmail, "wrong"}, Case{demo::kAdminEmail, ""}, Case{"nobody@zorv.example", demo::kPassword},
                       Case{demo::kInactiveEmail, demo::kPassword}}) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.password);
    auto ts = start();
    login(*ts, c.email, c.password);
    EXPECT_EQ(ts->lastMessage(), "Login failed, please retry");
    EXPECT_FALSE(rec(*ts).LoggedIn);
    EXPECT_EQ(rec(*ts).RespID, 0);
    EXPECT_TRUE(ts->form<TUniFormLogin>().showing());
  }
}

TEST_F(SessionTest, TwoActiveEmployeesWithTheSameCredentialsOnlySetRespId) {
  // A copy of the admin with the same e-mail and password, and one with another password:
  // only rows whose password matches count.
  execute(production_,
          "INSERT INTO respperson (company_id, respperson_name, e_first, e_email, passwor, respperson_rights, "
          "restricted_item_access, emp_id, location) SELECT company_id, 'Copy', e_first, e_email, passwor, "
          "respperson_rights, restricted_item_access, emp_id, location FROM respperson WHERE respperson_id = :id",
          {{"id", demo::kAdminId}});
  // This employee's stored hash is of a different password, so a login with the demo password must
  // not count this row.
  execute(production_,
          "INSERT INTO respperson (company_id, respperson_name, e_email, passwor, emp_id) "
          "VALUES (1, 'Other password', 'riley@zorv.example', :p, 'Active')",
          {{"p", db::hashPassword("something else")}});
  {
    auto ts = start();
    // Two rows match the admin's e-mail and password. RespID is set to the original admin's id,
    // but LoggedIn stays false, no message is shown and the login form stays.
    login(*ts, demo::kAdminEmail, demo::kPassword);
    EXPECT_TRUE(ts->messages().empty());
    EXPECT_EQ(rec(*ts).RespID, demo::kAdminId);
    EXPECT_FALSE(rec(*ts).LoggedIn);
    EXPECT_TRUE(ts->form<TUniFormLogin>().showing());
  }
  {
    auto ts = start();
    // An e-mail with a single matching row logs in normally.
    login(*ts, demo::kTwoRolesEmail, demo::kPassword);
    EXPECT_TRUE(rec(*ts).LoggedIn);
    EXPECT_EQ(rec(*ts).RespID, demo::kTwoRolesId);
  }
}

TEST_F(SessionTest, PlainStoredPasswordLogsInOnceAndIsRehashed) {
  // A password stored as plain text is accepted once, and the login replaces it with a hash that
  // still verifies the same password.
  execute(production_, "UPDATE respperson SET passwor = 'plain-secret' WHERE respperson_id = :id", {{"id", demo::kAdminId}});
  auto ts = start();
  login(*ts, demo::kAdminEmail, "plain-secret");
  ASSERT_TRUE(ts->messages().empty()) << ts->lastMessage();
  EXPECT_TRUE(rec(*ts).LoggedIn);
  data::Connection c(production_.uri());
  const auto stored = c.select("SELECT passwor FROM respperson WHERE respperson_id = :id", {{"id", demo::kAdminId}})
                          .rows.at(0).at(0).asString();
  EXPECT_TRUE(db::isPasswordHash(stored));
  EXPECT_TRUE(db::verifyPassword("plain-secret", stored));
}

TEST_F(SessionTest, UnreachableDatabaseShowsAClearMessageAndTheSessionGoesOn) {
  ServerSettings s = serverSettings();
  // This address is one where the test expects no database: on PostgreSQL it is port 1 with a
  // two-second connect timeout, and on SQLite a path under /proc where no database file can be
  // made.
  s.sandboxDb = testsupport::usingPostgres() ? "postgresql://nobody@127.0.0.1:1/zorv_none?connect_timeout=2"
                                             : "sqlite:/proc/zorv-no-such-folder/db.sqlite";
  setServerSettings(s);
  auto ts = start();
  login(*ts, demo::kAdminEmail, demo::kPassword, true);
  // rfind from position 0 can only match at the start, so this is a starts-with test.
  EXPECT_EQ(ts->lastMessage().rfind("Database connection failed: ", 0), 0u) << ts->lastMessage();
  EXPECT_FALSE(rec(*ts).LoggedIn);
  // Database already names the sandbox although the connection failed.
  EXPECT_EQ(rec(*ts).Database, "Demo");
  EXPECT_FALSE(ts->mainModule<TUniMainModule>().uniconn.connected());
  // Back to production: the same form logs in.
  ts->check(ts->form<TUniFormLogin>().UniCBProduction, true);
  ts->click(ts->form<TUniFormLogin>().btnLogin);
  EXPECT_TRUE(rec(*ts).LoggedIn);
  EXPECT_EQ(rec(*ts).Database, "Zorv");
}

// ---------------------------------------------------------------- cookies and the form's own controls

TEST_F(SessionTest, LoginRemembersTheNameButNeverThePassword) {
  auto ts = start();
  login(*ts, demo::kAdminEmail, demo::kPassword);
  const auto set = ts->cookiesSet();
  EXPECT_EQ(set.at("_loginname"), demo::kAdminEmail);
  EXPECT_EQ(set.count("_pwd"), 0u);
  bool httpOnly = false;
  // The loop keeps the result for the last _loginname cookie set, which must be HttpOnly and last
  // 365 days.
  for (const auto& a : ts->actions())
    if (a.kind == web::ClientAction::Kind::SetCookie && a.name == "_loginname") httpOnly = a.httpOnly && a.days == 365;
  EXPECT_TRUE(httpOnly);

  // A new visit: the name comes prefilled; an old password cookie is removed, never used.
  auto next = start({}, {{"_loginname", demo::kAdminEmail}, {"_pwd", "old-secret"}});
  auto& f = next->form<TUniFormLogin>();
  EXPECT_EQ(f.UniEUserName.text(), demo::kAdminEmail);
  EXPECT_EQ(f.UniEPassword.text(), "");
  bool cleared = false;
  for (const auto& a : next->actions())
    if (a.kind == web::ClientAction::Kind::SetCookie && a.name == "_pwd") cleared = a.value.empty() && a.days < 0;
  EXPECT_TRUE(cleared);
}

TEST_F(SessionTest, LoginFormControls) {
  auto ts = start();
  auto& f = ts->form<TUniFormLogin>();
  EXPECT_EQ(f.caption(), "ZORV Login");
  EXPECT_TRUE(f.UniCBProduction.checked());
  ts->check(f.UniCBSandbox, true);
  // Production and sandbox exclude each other like radio buttons.
  EXPECT_FALSE(f.UniCBProduction.checked());
  ts->check(f.UniCBProduction, true);
  EXPECT_FALSE(f.UniCBSandbox.checked());
  EXPECT_EQ(f.UniEPassword.passwordChar(), '#');
  ts->check(f.UniCBShowPass, true);
  EXPECT_EQ(f.UniEPassword.passwordChar(), '\0');
  ts->check(f.UniCBShowPass, false);
  // Hiding the password again uses '*', not the '#' the form starts with.
  EXPECT_EQ(f.UniEPassword.passwordChar(), '*');
  EXPECT_TRUE(f.btnLoginCorp.enabled());
  ts->type(f.UniEUserName, "a");
  // The corporate sign-on button is enabled only while the user name is empty.
  EXPECT_FALSE(f.btnLoginCorp.enabled());
  ts->type(f.UniEUserName, "");
  EXPECT_TRUE(f.btnLoginCorp.enabled());
}

TEST_F(SessionTest, CorporateSignOnRedirectsWithEncodedValues) {
  auto ts = start();
  ts->click(ts->form<TUniFormLogin>().btnLoginCorp);
  ASSERT_EQ(ts->redirects().size(), 1u);
  // The redirect URI is percent-encoded as one value, and the space in the scope becomes %20.
  EXPECT_EQ(ts->redirects()[0],
            serverSettings().corporateAuthorizeUrl +
                "?response_type=code&client_id=Corvane_Reverse_Logistics"
                "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8099%2Fsso%2Fcallback%3Foauth2callback%3Dvelmor"
                "&scope=email%20profile");
}

// ---------------------------------------------------------------- hub

TEST_F(SessionTest, ChangeLoginKeepsTheHandOverValues) {
  auto ts = start();
  login(*ts, demo::kAdminEmail, demo::kPassword);
  auto& mm = ts->mainModule<TUniMainModule>();
  ts->run([&] {
    mm.UpdateCurrentBarcode("B-100");
    mm.UpdateTemplateID(190494);
    // GetGUID fills GuidOut, which must survive the change of login along with the barcode,
    // template and customer.
    mm.UniSPGetGUID.execProc();
  });
  const int cust = mm.UserRecord.CurrentCust;
  const std::string guid = mm.UserRecord.GuidOut;
  EXPECT_FALSE(guid.empty());

  auto& hub = ts->form<TBrindlework>();
  ts->click(hub.Login1);
  // After Change Login every menu item, Login1 included, is disabled until the next login.
  for (auto* item : hub.UniMainMenu.items()) EXPECT_FALSE(item->enabled()) << item->name();
  login(*ts, demo::kTwoRolesEmail, demo::kPassword);
  auto& r = rec(*ts);
  EXPECT_EQ(r.RespID, demo::kTwoRolesId);
  EXPECT_EQ(r.UserName, demo::kTwoRolesEmail);
  EXPECT_EQ(r.CurrentBarcode, "B-100");
  EXPECT_EQ(r.TemplateID, 190494);
  EXPECT_EQ(r.GuidOut, guid);
  EXPECT_EQ(r.CurrentCust, cust);
  EXPECT_FALSE(hub.ImportData.enabled());

  // On to the restricted employee: the menu stays disabled, Change Login stays usable.
  ts->click(hub.Login1);
  login(*ts, demo::kRestrictedEmail, demo::kPassword);
  EXPECT_EQ(rec(*ts).RespID, demo::kRestrictedId);
  EXPECT_TRUE(topMenuEnabledExceptLogin(hub, false));
  EXPECT_TRUE(hub.Login1.enabled());
}

TEST_F(SessionTest, MenuItemsOpenTheirForms) {
  auto ts = start();
  login(*ts, demo::kAdminEmail, demo::kPassword);
  auto& hub = ts->form<TBrindlework>();
  ts->click(hub.SetupWizard1);
  EXPECT_TRUE(ts->messages().empty());
  // SetupWizard1 opens the wizard and Settings1 raises no message. Once the stock form is closed,
  // ProcessStock1 shows it again.
  EXPECT_TRUE(ts->form<TUniFWizard>().showing());
  ts->clear();
  ts->click(hub.Settings1);
  EXPECT_TRUE(ts->messages().empty());
  auto& stock = ts->form<TUniFormProcessStock>();
  ts->run([&] { stock.close(); });
  ts->click(hub.ProcessStock1);
  EXPECT_TRUE(ts->form<TUniFormProcessStock>().showing());
  // Item1 and ImportData are hidden yet still listed by items(), as the captions below show.
  EXPECT_FALSE(hub.Item1.visible());
  EXPECT_FALSE(hub.ImportData.visible());
  std::vector<std::string> captions;
  for (auto* item : hub.UniMainMenu.items()) captions.push_back(item->caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"Customer", "Add Stock", "Process Stock", "Process Throughput",
                                                "Blanksweep", "Item", "Change Login", "Settings", "Import Worksheet",
                                                "CO2 Dashboard", "Custom Reports", "Manage Favourites", "Accounts",
                                                "&Warehouse", "Utilities"}));
}

// ---------------------------------------------------------------- module helpers

TEST_F(SessionTest, SwitchIndexKeepsTheCurrentCustomerByExactId) {
  auto ts = start({{"guid", demo::kHandOverGuid}, {"form", "Other"}});
  auto& mm = ts->mainModule<TUniMainModule>();
  ASSERT_GT(mm.UniTableCustomer.recordCount(), 1);
  mm.UniTableCustomer.last();
  const int id = mm.UniTableCustomer.field("CUSTOMER_ID").asInteger();
  // SwitchIndex reorders the table by customer_name, finds the row with the same CUSTOMER_ID again
  // (here the last row) and updates CurrentCust to it.
  ts->run([&] { mm.SwitchIndex(nullptr, "customer_name"); });
  EXPECT_EQ(mm.UniTableCustomer.field("CUSTOMER_ID").asInteger(), id);
  EXPECT_EQ(mm.UserRecord.CurrentCust, id);
}

TEST_F(SessionTest, ReportWeightTotal) {
  auto ts = start({{"form", "Other"}});
  auto& mm = ts->mainModule<TUniMainModule>();
  ts->run([&] {
    // Opening dbData sums its Weight column: 3 + 4 gives TotalWeight 7 and the text 7.
    mm.dbData.setSql("SELECT 3 AS Weight UNION ALL SELECT 4");
    mm.dbData.open();
  });
  EXPECT_EQ(mm.UserRecord.TotalWeight, 7);
  EXPECT_EQ(mm.UserRecord.DataSetWeight, "7");
  ts->run([&] {
    mm.dbData.close();
    mm.dbData.setSql("SELECT 3 AS Other");
    mm.dbData.open();
  });
  // A dataset without a Weight column gives the text 0.
  EXPECT_EQ(mm.UserRecord.DataSetWeight, "0");
}

}  // namespace

namespace {

// The generic delete of the customer lists goes through the session's company: a key of another
// tenant's row deletes nothing.
TEST_F(SessionTest, DeleteRecordStaysWithinTheSessionsTenant) {
  // This second anonymous namespace uses the SessionTest fixture defined earlier in the same file.
  auto ts = start();
  login(*ts, demo::kAdminEmail, demo::kPassword);
  data::Connection c(production_.uri());
  auto idOf = [&](int company) {
    return c.select("select min(recyclelist_id) as id from recyclelist where company_id = :c", {{"c", company}})
        .rows.at(0).at(0).asInteger();
  };
  auto count = [&](int company) {
    return c.select("select count(*) from recyclelist where company_id = :c", {{"c", company}}).rows.at(0).at(0).asInteger();
  };
  // These are the lowest recyclelist_id of each company, and both must exist for the test to mean
  // anything.
  const int own = idOf(demo::kCompanyId), other = idOf(demo::kOtherCompanyId);
  ASSERT_GT(own, 0);
  ASSERT_GT(other, 0);
  const int ownBefore = count(demo::kCompanyId), otherBefore = count(demo::kOtherCompanyId);

  auto& sp = ts->mainModule<TUniMainModule>().UniSPDeleteRecord;
  // The other tenant's key is tried first and must delete nothing, while the session's own key
  // removes exactly one row.
  for (int key : {other, own}) {
    ts->run([&] {
      sp.paramByName("tablename").setAsString("recyclelist");
      sp.paramByName("fieldname").setAsString("recyclelist_id");
      sp.paramByName("primarykey").setAsInteger(key);
      sp.execProc();
    });
  }
  EXPECT_EQ(count(demo::kOtherCompanyId), otherBefore);
  EXPECT_EQ(count(demo::kCompanyId), ownBefore - 1);
}

}  // namespace
