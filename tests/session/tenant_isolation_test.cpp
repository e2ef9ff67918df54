// What a session sees and writes across log-ins: a failed Change Login leaves nothing of another
// tenant readable or writable, and a Change Login into another tenant leaves nothing of the one
// before on screen or in the customer lists. Driven as a browser would, on fresh databases.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "database/passwords.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Customer read back by otherCustomerInDatabase and searched for in grids; every test relies on it
// belonging to a tenant other than demo::kCompanyId.
constexpr int kOtherTenantCustomer = 9;   // "Other Tenant Customer", company 2
// Log-in name of the employee SetUp creates; it signs in with demo::kPassword because SetUp stores
// that password's hash.
const char* const kEmptyTenantEmail = "first@empty.example";

class TenantIsolationTest : public ::testing::Test {
 protected:
  // The company is inserted first so that its generated company_id can bind :c for the employee
  // row. The password goes through db::hashPassword, so the log-in form accepts the plain
  // demo::kPassword for this tenant too.
  void SetUp() override {
    // A third tenant that has an employee and no customer yet.
    data::Connection c(db_.uri());
    const int64_t company = c.insert("INSERT INTO company (company_name) VALUES ('Empty Start Ltd')", {}, "company_id");
    c.execute(
        "INSERT INTO respperson (company_id, respperson_name, e_first, e_email, passwor, respperson_rights, "
        "restricted_item_access, emp_id) VALUES (:c, 'Fern First', 'Fern', :e, :p, 20, 'N', 'Active')",
        {{"c", data::Value(static_cast<long long>(company))}, {"e", kEmptyTenantEmail},
         {"p", db::hashPassword(demo::kPassword)}});
  }

  // Each call gives a new session that is not logged in and shows the login form; tests call login
  // next.
  std::unique_ptr<TestSession> start() {
    return std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
  }
  // Fills both fields and clicks, with no check of the outcome; callers read messages() or
  // lastMessage() to see whether it worked.
  static void login(TestSession& ts, const std::string& email, const std::string& password) {
    auto& f = ts.form<TUniFormLogin>();
    ts.type(f.UniEUserName, email);
    ts.type(f.UniEPassword, password);
    ts.click(f.btnLogin);
  }
  static TUniMainModule& mm(TestSession& ts) { return ts.mainModule<TUniMainModule>(); }

  // Reads customer kOtherTenantCustomer on its own connection, apart from any session, and joins
  // company, last name and name with "/", e.g. "2/Pooled/Other Tenant Customer". Comparing the
  // string before and after shows whether anything was written to that row. rows.at(0) throws when
  // the row is missing.
  std::string otherCustomerInDatabase() {
    data::Connection c(db_.uri());
    data::RowSet rs = c.select("SELECT company_id, n_last, customer_name FROM customer WHERE customer_id = :id",
                               {{"id", kOtherTenantCustomer}});
    return rs.rows.at(0).at(0).asString() + "/" + rs.rows.at(0).at(1).asString() + "/" + rs.rows.at(0).at(2).asString();
  }

  // The shared lists the customer form shows, each with the parameter carrying the customer.
  static std::vector<std::pair<data::Dataset*, data::Param*>> customerLists(TUniMainModule& m) {
    // Two lists carry the customer under other parameter names, "Custid" and "Custpreference_id";
    // the tests compare each parameter with the current customer id.
    return {{&m.UniSPDB_Devices, &m.UniSPDB_Devices.paramByName("Customer_id")},
            {&m.UniSPInvoices, &m.UniSPInvoices.paramByName("Customer_id")},
            {&m.UniSPInvoiceRules, &m.UniSPInvoiceRules.paramByName("Customer_id")},
            {&m.UniSPEquipment, &m.UniSPEquipment.paramByName("Customer_id")},
            {&m.UniQRecycleListGrid, &m.UniQRecycleListGrid.paramByName("Custid")},
            {&m.UniSPInterractions, &m.UniSPInterractions.paramByName("Customer_id")},
            {&m.UniSPRoutes, &m.UniSPRoutes.paramByName("Customer_id")},
            {&m.UniSPPurchaseOrders, &m.UniSPPurchaseOrders.paramByName("Customer_id")},
            {&m.UniSPProcessedActions, &m.UniSPProcessedActions.paramByName("Customer_id")},
            {&m.UniSPPending, &m.UniSPPending.paramByName("Customer_id")},
            {&m.UniSPEventList, &m.UniSPEventList.paramByName("Customer_id")},
            {&m.UniSPCustPreference, &m.UniSPCustPreference.paramByName("Custpreference_id")},
            {&m.UniSPAddRecycleList, &m.UniSPAddRecycleList.paramByName("Customer_id")},
            {&m.UniSPAddtoPreferences, &m.UniSPAddtoPreferences.paramByName("Customer_id")}};
  }

  // Shows every page of the customer form once, so that each list is open.
  static void openEveryList(TestSession& ts) {
    // Selecting a tab is what makes the session open that page's list, so afterwards the lists in
    // customerLists have all been opened by the session itself.
    auto& f = ts.form<TUniFormCustomer>();
    for (web::TabSheet* page : {&f.UniTSDevices, &f.UniTSInvoices, &f.UniTSEvents, &f.UniTSDetail}) ts.selectTab(*page);
    for (web::TabSheet* page : {&f.UniTSRoutes, &f.UniTSRecycle, &f.UniTSPOs, &f.UniTSInvoiceRules, &f.UniTSEquipment,
                                &f.UniTSInteractions, &f.UniTSNotes, &f.UniTSLikes, &f.UniTSActions})
      ts.selectTab(*page);
    ts.selectTab(f.UniTSPending);
    ts.selectTab(f.UniTSPrevious);
  }

  // Declared before databases_ on purpose: members are initialised in declaration order, and
  // databases_ reads db_.uri().
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// Admin logs in, then uses Change Login with a wrong password; the session must keep showing and
// writing only the demo tenant.
TEST_F(TenantIsolationTest, FailedChangeLoginShowsAndWritesNoRowOfAnotherTenant) {
  auto ts = start();
  login(*ts, demo::kAdminEmail, demo::kPassword);
  auto& stock = ts->form<TUniFormProcessStock>();
  ASSERT_TRUE(stock.showing());
  // Login1 brings the login form back while the stock form stays, so stock can still be used after
  // the failed log-in.
  ts->click(ts->form<TBrindlework>().Login1);
  login(*ts, demo::kAdminEmail, "not the password");
  EXPECT_EQ(ts->lastMessage(), "Login failed, please retry");
  // Fingerprint of the other tenant's customer, taken before the session goes near the customer
  // form.
  const std::string before = otherCustomerInDatabase();

  ts->click(stock.Customer1);
  auto& f = ts->form<TUniFormCustomer>();
  ASSERT_TRUE(f.showing());
  data::Table& customers = mm(*ts).UniTableCustomer;
  // Rows are numbered from 1 to recordCount here; each one must belong to the demo company.
  for (int r = 1; r <= customers.recordCount(); ++r)
    EXPECT_EQ(customers.rowValue(r, customers.field("company_id").index()).asInteger(), demo::kCompanyId);
  const std::string grid = TestSession::html(f.UniDBGridCustomer);
  EXPECT_EQ(grid.find("Other Tenant Customer"), std::string::npos);
  EXPECT_FALSE(customers.locate("CUSTOMER_ID", data::Value(kOtherTenantCustomer)));

  // Whatever row the grid offers, a detail edit reaches the other tenant's customer nowhere.
  ts->selectTab(f.UniTSDetail);
  // The detail edit needs a current row, so with no customer there is nothing to type into.
  if (!customers.isEmpty()) {
    ts->type(f.UniDBELast, "Hijacked");
    // Leaving the detail page and refreshing carries any pending edit through before the database
    // is read again below.
    ts->selectTab(f.UniTSGrid);
    customers.refresh();
  }
  EXPECT_EQ(otherCustomerInDatabase(), before);
  EXPECT_EQ(mm(*ts).UserRecord.Companyid, demo::kCompanyId) << "the session record is unchanged";
}

// Runs once per target tenant: one that has customers and the empty one from SetUp, each in a new
// session.
TEST_F(TenantIsolationTest, ChangeLoginLeavesNothingOfTheTenantBefore) {
  struct Case {
    const char* email;
    bool hasCustomers;
  };
  for (const Case c : {Case{demo::kOtherAdminEmail, true}, Case{kEmptyTenantEmail, false}}) {
    SCOPED_TRACE(c.email);
    auto ts = start();
    login(*ts, demo::kAdminEmail, demo::kPassword);
    ts->click(ts->form<TUniFormProcessStock>().Customer1);
    openEveryList(*ts);
    auto& m = mm(*ts);
    // These preconditions show that demo data was on screen, so its absence after the switch is
    // meaningful.
    ASSERT_GT(m.UserRecord.CurrentCust, 0);
    ASSERT_NE(TestSession::html(ts->form<TUniFormCustomer>().UniDBGridCustomer).find("Morgan"), std::string::npos);

    ts->click(ts->form<TBrindlework>().Login1);
    login(*ts, c.email, demo::kPassword);
    // A successful log-in leaves no message; on failure the message is printed.
    ASSERT_TRUE(ts->messages().empty()) << ts->lastMessage();
    const int company = m.UserRecord.Companyid;
    ASSERT_NE(company, demo::kCompanyId);

    data::Table& customers = m.UniTableCustomer;
    EXPECT_EQ(customers.isEmpty(), !c.hasCustomers);
    for (int r = 1; r <= customers.recordCount(); ++r)
      EXPECT_EQ(customers.rowValue(r, customers.field("company_id").index()).asInteger(), company);
    // Expected customer after the switch: the current row's CUSTOMER_ID, or 0 for the empty
    // tenant. Every list parameter and UserRecord.CurrentCust must match it.
    const int current = c.hasCustomers ? customers.field("CUSTOMER_ID").asInteger() : 0;
    EXPECT_EQ(m.UserRecord.CurrentCust, current);
    for (auto [list, param] : customerLists(m)) {
      SCOPED_TRACE(list->name);
      EXPECT_EQ(param->asInteger(), current);
      if (!c.hasCustomers) {
        // Only the empty tenant can assert zero rows; in the other tenant the lists may hold rows
        // of its own current customer.
        EXPECT_EQ(list->recordCount(), 0);
      }
    }
    // The customer form, still open behind Maintain Stock, shows none of the demo tenant's rows.
    ts->click(ts->form<TUniFormProcessStock>().Customer1);
    auto& f = ts->form<TUniFormCustomer>();
    openEveryList(*ts);
    for (web::DBGrid* g : {&f.UniDBGridCustomer, &f.UniDBGridEvents, &f.UniDBGridDevices, &f.UniDBGridInvoices,
                           &f.UniDBGridRecycle, &f.UniDBGridLikes})
      for (const char* demoText : {"Morgan", "Acme", "Demo Recycling"})
        EXPECT_EQ(TestSession::html(*g).find(demoText), std::string::npos) << g->name() << " shows " << demoText;
    for (auto [list, param] : customerLists(m)) {
      // Lists that are closed or empty have no row to check, and lists without a customer_id field
      // are skipped because findField returns null for them.
      if (!list->active() || list->isEmpty()) continue;
      if (data::Field* cust = list->findField("customer_id")) {
        EXPECT_EQ(cust->asInteger(), current) << list->name;
      }
    }
  }
}

// A session's connection is handed, when it ends, to the next session of the same database (on
// PostgreSQL the same server process): the next session sees only its own tenant and works as on
// a new connection.
TEST_F(TenantIsolationTest, TheNextSessionOnTheSameConnectionSeesOnlyItsOwnTenant) {
  // Only PostgreSQL can show connection reuse through the server process id; on other backends
  // backendPid returns 0 for both sessions.
  const bool pg = data::Connection(db_.uri()).backend() == data::Backend::PostgreSQL;
  auto backendPid = [pg](TestSession& ts) -> int64_t {
    return pg ? mm(ts).uniconn.select("SELECT pg_backend_pid()").rows.at(0).at(0).asInt64() : 0;
  };
  // The first session arrives through the guid and form parameters and is logged in without the
  // login form, as the asserts below check.
  auto first = std::make_unique<TestSession>(
      TestSession::with<TUniMainModule, TBrindlework>({{"guid", demo::kHandOverGuid}, {"form", "None"}}));
  ASSERT_TRUE(mm(*first).UserRecord.LoggedIn);
  ASSERT_EQ(mm(*first).UserRecord.Companyid, demo::kCompanyId);
  first->click(first->form<TBrindlework>().Customer1);
  openEveryList(*first);
  const int64_t firstPid = backendPid(*first);
  // Ending the first session hands its connection on, so the next session should reuse it.
  first.reset();

  auto ts = start();
  login(*ts, demo::kOtherAdminEmail, demo::kPassword);
  ASSERT_TRUE(ts->messages().empty()) << ts->lastMessage();
  auto& m = mm(*ts);
  ASSERT_EQ(m.UserRecord.Companyid, demo::kOtherCompanyId);
  if (pg) {
    ASSERT_EQ(backendPid(*ts), firstPid) << "the second session took the first one's connection";
  }

  ts->click(ts->form<TUniFormProcessStock>().Customer1);
  auto& f = ts->form<TUniFormCustomer>();
  ASSERT_TRUE(f.showing());
  openEveryList(*ts);
  data::Table& customers = m.UniTableCustomer;
  // Asserted first so that the row loop below cannot pass without checking any row.
  ASSERT_FALSE(customers.isEmpty());
  for (int r = 1; r <= customers.recordCount(); ++r)
    EXPECT_EQ(customers.rowValue(r, customers.field("company_id").index()).asInteger(), demo::kOtherCompanyId);
  const std::string grid = TestSession::html(f.UniDBGridCustomer);
  // The own tenant's customer must appear, so the absence of demo names is not just an empty grid.
  EXPECT_NE(grid.find("Other Tenant Customer"), std::string::npos);
  for (const char* demoText : {"Morgan", "Acme", "Demo Recycling"}) EXPECT_EQ(grid.find(demoText), std::string::npos) << demoText;

  // An edit of the session's own customer is saved.
  ASSERT_TRUE(customers.locate("CUSTOMER_ID", data::Value(kOtherTenantCustomer)));
  ts->selectTab(f.UniTSDetail);
  ts->type(f.UniDBELast, "Pooled");
  // Typing has put the table into Edit; post writes it, and the direct read confirms the new last
  // name with the company unchanged.
  ASSERT_EQ(customers.state(), data::DatasetState::Edit);
  customers.post();
  EXPECT_EQ(otherCustomerInDatabase(), std::to_string(demo::kOtherCompanyId) + "/Pooled/Other Tenant Customer");
}

}  // namespace
