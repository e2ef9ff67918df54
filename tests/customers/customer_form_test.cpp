// Customer Maintenance driven as a user would, on a fresh deployment database per test: searches,
// ordering, pages, the lists following the current customer, rights and tenant isolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "customers/add_customer_form.h"
#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Demo customers of company 1 by id (see database/demo/demo_customers.cpp).
constexpr int kAcme = 1;        // last name Morgan
// Each constant is a company 1 customer id. The search and ordering tests rely on the last names
// noted beside them, such as Hale sorting before Hall.
constexpr int kBrightline = 2;  // Hale
constexpr int kDelta = 4;       // Hall
constexpr int kFastHaul = 6;    // the carrier: nothing hangs off it
constexpr int kGranite = 7;     // Bauer
// Customer 9 belongs to company 2. The tenant test expects it never to be located in the company 1
// table, and its last name to stay 'Other'.
constexpr int kOtherTenant = 9;
// Added by the fixture: five-digit numbers, one per tenant.
constexpr int kLongNumber = 12345;
// It has as many digits as kLongNumber, so a number search for it passes the five-digit threshold,
// and only the tenant filter keeps it out.
constexpr int kOtherLongNumber = 54321;

// Each test gets its own fixture instance. So db_ is a fresh deployment database and databases_
// points the server at it, and nothing one test writes reaches another.
class CustomerFormTest : public ::testing::Test {
 protected:
  // These two rows set the counts the tests check. Company 1 then shows nine customers (eight demo
  // ones plus 12345), and the table holds eleven rows in all (nine demo rows, customer 9 among
  // them, plus these two).
  void SetUp() override {
    data::Connection c(db_.uri());
    c.execute(
        "INSERT INTO customer (customer_id, company_id, customer_name, n_company, n_last) VALUES "
        "(:a, 1, 'Long Number Ltd', 'Long Number Ltd', 'Yoder'), (:b, 2, 'Far Long Number', 'Far Long Number', 'Hallam')",
        {{"a", kLongNumber}, {"b", kOtherLongNumber}});
  }

  // A session handed over to the demo admin, with Customer Maintenance opened from the hub.
  std::unique_ptr<TestSession> openForm(http::Params params = {{"guid", demo::kHandOverGuid}, {"form", "Other"}}) {
    // Only the value UniFormCustomer opens the form at start-up. With any other value, or with no
    // form key at all, the session lands on the hub, and the form is opened from the Customer1
    // menu item.
    const bool routed = params.count("form") && params.find("form")->second == "UniFormCustomer";
    // The params are moved into the session, so routed has to be worked out from them before this
    // line.
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(std::move(params)));
    if (!routed) ts->click(ts->form<TBrindlework>().Customer1);
    return ts;
  }

  static TUniMainModule& mm(TestSession& ts) { return ts.mainModule<TUniMainModule>(); }
  static TUniFormCustomer& form(TestSession& ts) { return ts.form<TUniFormCustomer>(); }
  // Reads the customer the table cursor is on; after a search, this is the row the search moved
  // to.
  static int current(TestSession& ts) { return mm(ts).UniTableCustomer.field("CUSTOMER_ID").asInteger(); }

  // Moves to a customer the way a user does: by typing into the company search.
  static void goTo(TestSession& ts, const std::string& companyPrefix) {
    auto& f = form(ts);
    // Entering the edit first clears the number and last-name searches, so leftover text there
    // cannot decide where the cursor goes. The prefix must reach the company-name threshold of
    // four characters: 'Acme' does, 'Gra' would not move.
    ts.enter(f.UniECompName);
    ts.type(f.UniECompName, companyPrefix);
  }

  // The grid's column of a field, by the row order the user sees.
  static std::vector<std::string> columnValues(TestSession& ts, const char* fieldName) {
    data::Table& t = mm(ts).UniTableCustomer;
    const int idx = t.field(fieldName).index();
    std::vector<std::string> out;
    // Record numbers run from 1 to recordCount inclusive. Each value is read by row and field
    // index and turned into text, so numbers compare as strings such as "1".
    for (int r = 1; r <= t.recordCount(); ++r) out.push_back(t.rowValue(r, idx).asString());
    return out;
  }

  int rowsInDatabase(const std::string& sql, const data::Binds& binds) {
    data::Connection c(db_.uri());
    // Uses its own connection, so it counts only what the form has posted, never a pending edit
    // buffer. at(0) throws if the query returns no row.
    return c.select(sql, binds).rows.at(0).at(0).asInteger();
  }

  // db_ is declared before databases_, so it is built first and databases_ can take its uri.
  // Swapping the two declarations would read an unbuilt member.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// ---------------------------------------------------------------- opening

TEST_F(CustomerFormTest, HubMenuAndStartUpRouteOpenTheFormOnTheTenantsCustomers) {
  auto ts = openForm();
  // An empty last message means opening raised no message.
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(ts->shownForms().back(), "TUniFormCustomer");
  auto& f = form(*ts);
  EXPECT_EQ(f.caption(), "Customer Maintenance");
  EXPECT_EQ(f.UniPCCustDetail.activePageIndex(), 0);
  EXPECT_TRUE(f.UniDBGridCustomer.checkBoxSelect);
  EXPECT_EQ(mm(*ts).UniTableCustomer.recordCount(), 9);   // eight demo customers and the fixture's

  // The second session uses the start-up route alone, with no hub click. The form only has to be
  // among the shown forms, not the last one.
  auto routed = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(
      {{"guid", demo::kHandOverGuid}, {"form", "UniFormCustomer"}}));
  const auto& shown = routed->shownForms();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "TUniFormCustomer"), shown.end());
}

// ---------------------------------------------------------------- searches

TEST_F(CustomerFormTest, SearchesMoveToTheFirstMatchOnceTheTextIsLongEnough) {
  auto ts = openForm();
  auto& f = form(*ts);
  struct Case {
    web::Edit* edit;
    const char* text;
    int expected;   // customer afterwards; 0: unchanged
  };
  // The pairs trace the thresholds. Company name moves from four characters: 'Gra' stays, while
  // 'gran' moves, with case ignored. Last name moves from three: 'Ha' stays, while 'hal' reaches
  // Hale (kBrightline) ahead of Hall. The number moves only at five digits: '1234' stays, '12345'
  // moves. Text with no match leaves the cursor where it was.
  const Case cases[] = {
      {&f.UniECompName, "Gra", 0},  {&f.UniECompName, "gran", kGranite}, {&f.UniECompName, "GRANITE INS", kGranite},
      {&f.UniECompName, "Zzzz", 0}, {&f.UniECustLast, "Ha", 0},         {&f.UniECustLast, "hal", kBrightline},
      {&f.UniECustLast, "Hall", kDelta}, {&f.UniECustLast, "Qux", 0},   {&f.UniECustNum, "1234", 0},
      {&f.UniECustNum, "12345", kLongNumber}, {&f.UniECustNum, "99999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.edit->name()) + " " + c.text);
    // Every case starts again from kAcme, so the expectation below can use kAcme wherever a case
    // expects 0.
    goTo(*ts, "Acme");
    ASSERT_EQ(current(*ts), kAcme);
    // Entering before typing clears the other two searches, so only this case's text is in force.
    ts->enter(*c.edit);
    ts->type(*c.edit, c.text);
    EXPECT_EQ(current(*ts), c.expected ? c.expected : kAcme);
    // The cascade ran for the row the search arrived at.
    EXPECT_EQ(mm(*ts).UserRecord.CurrentCust, current(*ts));
  }
  EXPECT_TRUE(ts->messages().empty());
}

TEST_F(CustomerFormTest, CustomerNumberSearchSwitchesTheCustomerControls) {
  auto ts = openForm();
  auto& f = form(*ts);
  // The three controls must agree; the lambda checks that and returns the shared state.
  auto controlsOn = [&] {
    const bool on = f.UniBDatawipe.enabled();
    EXPECT_EQ(f.MMEditCustomer.enabled(), on);
    EXPECT_EQ(f.MMShowBlanksweep.enabled(), on);
    return on;
  };
  EXPECT_FALSE(controlsOn());
  // The pop-up Edit Customer item stays enabled whatever the number search holds.
  EXPECT_TRUE(f.PMEditCustomer.enabled());
  ts->type(f.UniECustNum, "1234");
  EXPECT_FALSE(controlsOn());
  ts->type(f.UniECustNum, "12345");
  // Only a five-digit number that matches a customer turns the controls on.
  EXPECT_TRUE(controlsOn());
  ts->type(f.UniECustNum, "12346");
  // A miss turns them off again even though the cursor stays on 12345. The state follows the last
  // search, not the current row.
  EXPECT_FALSE(controlsOn());
  EXPECT_EQ(current(*ts), kLongNumber);
}

TEST_F(CustomerFormTest, EnteringOneCustomerSearchClearsTheOtherTwo) {
  auto ts = openForm();
  auto& f = form(*ts);
  ts->type(f.UniECustNum, "123");
  ts->type(f.UniECompName, "Gra");
  // Entering the last-name search clears both the number and the company name typed before it.
  ts->enter(f.UniECustLast);
  EXPECT_EQ(f.UniECustNum.text(), "");
  EXPECT_EQ(f.UniECompName.text(), "");
  ts->type(f.UniECustLast, "Hal");
  ts->enter(f.UniECustNum);
  EXPECT_EQ(f.UniECustLast.text(), "");
}

TEST_F(CustomerFormTest, HostileSearchTextIsOnlyEverComparedAsText) {
  auto ts = openForm();
  auto& f = form(*ts);
  // The texts mix SQL fragments, LIKE wildcards (% and _), markup, a trailing backslash, and
  // numbers that are out of range or negative. Each must match nothing, so the cursor stays on
  // kAcme.
  const char* texts[] = {"'; DROP TABLE customer; --", "%", "%%%%", "____", "Gra%", "' OR '1'='1",
                         "\" OR 1=1 --", "<script>alert(1)</script>", "Hal\\", "12345 OR 1=1", "1e5000", "-12345"};
  for (const char* text : texts) {
    for (web::Edit* e : {&f.UniECompName, &f.UniECustLast, &f.UniECustNum}) {
      SCOPED_TRACE(std::string(e->name()) + " " + text);
      goTo(*ts, "Acme");
      ts->enter(*e);
      ts->type(*e, text);
      EXPECT_EQ(current(*ts), kAcme);
    }
    // None of the texts is an exact customer number, so the number-bound controls stay off, even
    // for '12345 OR 1=1' and '-12345'.
    EXPECT_FALSE(f.UniBDatawipe.enabled());
  }
  EXPECT_TRUE(ts->messages().empty());
  // Eleven rows means nothing was removed: the nine demo rows and the fixture's two are all still
  // there.
  EXPECT_EQ(rowsInDatabase("SELECT COUNT(*) FROM customer", {}), 11);
}

// ---------------------------------------------------------------- ordering

TEST_F(CustomerFormTest, TitleClicksToggleTheOrderAndKeepTheSelectedCustomer) {
  auto ts = openForm();
  auto& f = form(*ts);
  // Starting on kGranite lets each reorder be checked for keeping the selected customer.
  goTo(*ts, "Granite");
  const int lastNameCol = 4;
  // The loop addresses the column by index, so this assertion stops the test if index 4 is no
  // longer the last-name column.
  ASSERT_EQ(f.UniDBGridCustomer.column(lastNameCol).fieldName, "N_LAST");
  // Nine names: the eight demo customers of company 1 plus the fixture's Yoder.
  const std::vector<std::string> ascending = {"Bauer", "Hale", "Hall", "Ito", "Morgan", "Okafor", "Quinn", "Yoder", "Zimmer"};
  const std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  // Three clicks on one title give ascending, descending, then ascending again, so each click
  // flips the direction.
  for (const auto* expected : {&ascending, &descending, &ascending}) {
    ts->titleClick(f.UniDBGridCustomer, lastNameCol);
    EXPECT_EQ(columnValues(*ts, "N_LAST"), *expected);
    EXPECT_EQ(current(*ts), kGranite);
  }
  // AscDesc holds the direction of the last applied click, here the third one.
  EXPECT_EQ(f.AscDesc, "Asc");
  // The order holds when the table is read again.
  ts->run([&] { mm(*ts).UniTableCustomer.refresh(); });
  EXPECT_EQ(columnValues(*ts, "N_LAST"), ascending);
}

TEST_F(CustomerFormTest, OnlyTheGridsOwnFieldNamesOrderTheTable) {
  auto ts = openForm();
  auto& f = form(*ts);
  // Captured before any click, to compare against after each refused one.
  const auto before = columnValues(*ts, "CUSTOMER_ID");
  for (const char* name : {"company_id; DROP TABLE customer", "N_LAST DESC, (SELECT 1)", "notes", "Residential", ""}) {
    SCOPED_TRACE(name);
    // The handler gets a real column index but a name the grid does not show. The name decides, so
    // the order must not change.
    ts->run([&] { f.UniDBGridCustomerTitleClick(4, name); });
    EXPECT_EQ(columnValues(*ts, "CUSTOMER_ID"), before);
  }
  // A title event for a column the grid does not have does nothing either.
  ts->post({{"_c", f.UniDBGridCustomer.id()}, {"_e", "title"}, {"_col", "99"}});
  EXPECT_EQ(columnValues(*ts, "CUSTOMER_ID"), before);
  // AscDesc is still Desc, because no refused name or column counted as a click.
  EXPECT_EQ(f.AscDesc, "Desc");
  EXPECT_EQ(rowsInDatabase("SELECT COUNT(*) FROM customer", {}), 11);
}

TEST_F(CustomerFormTest, EnteringADetailEditSortsByItsField) {
  auto ts = openForm();
  auto& f = form(*ts);
  goTo(*ts, "Harbor");
  // The last-name edit sits on the detail page, which has to be selected first.
  ts->selectTab(f.UniTSDetail);
  ts->enter(f.UniDBELast);
  EXPECT_EQ(f.UniLSearchBy.caption(), "Search by Family Name");
  // Searchby takes the field name of the entered edit, and the table is sorted by that field.
  EXPECT_EQ(f.Searchby, "N_LAST");
  const auto lastNames = columnValues(*ts, "N_LAST");
  EXPECT_TRUE(std::is_sorted(lastNames.begin(), lastNames.end()));
  // The detail edit still shows Ito, so sorting kept the customer that goTo selected.
  EXPECT_EQ(f.UniDBELast.text(), "Ito");
  ts->enter(f.UniDBEEmail);
  EXPECT_EQ(f.UniLSearchBy.caption(), "Search by Email Address");
  // Entering a second edit changes the search caption without moving the customer.
  EXPECT_EQ(f.UniDBELast.text(), "Ito");
}

// ---------------------------------------------------------------- pages and the customer cascade

TEST_F(CustomerFormTest, PagesOpenTheirListsAndSwitchTheJobSearch) {
  auto ts = openForm();
  auto& f = form(*ts);
  auto& m = mm(*ts);
  // The job search is off on the page the form opens on. It is enabled only on the events and grid
  // pages.
  EXPECT_FALSE(f.UniEJobNo.enabled());
  ts->selectTab(f.UniTSEvents);
  EXPECT_TRUE(f.UniEJobNo.enabled());
  EXPECT_EQ(f.UniEJobNo.text(), "0");
  ASSERT_TRUE(m.UniSPEventList.active());
  EXPECT_EQ(m.UniSPEventList.recordCount(), 3);   // Acme's three jobs
  // Row 3 is the last of the three jobs; its id is read by field index.
  const int lastJob = m.UniSPEventList.rowValue(3, m.UniSPEventList.field("vehicleschedule_id").index()).asInteger();
  char text[8];
  // The buffer holds up to seven characters plus the terminator. %04d pads to four digits, so an
  // id such as 42 would be typed as 0042, and the search must still land on that job.
  std::snprintf(text, sizeof text, "%04d", lastJob);
  ts->type(f.UniEJobNo, text);
  // The event list's current row is now that job.
  EXPECT_EQ(m.UniSPEventList.field("vehicleschedule_id").asInteger(), lastJob);

  ts->selectTab(f.UniTSGrid);
  EXPECT_TRUE(f.UniEJobNo.enabled());
  ts->selectTab(f.UniTSInvoices);
  // Leaving for the invoices page disables the job search and opens the invoice list.
  EXPECT_FALSE(f.UniEJobNo.enabled());
  EXPECT_TRUE(m.UniSPInvoices.active());
  ts->selectTab(f.UniTSDevices);
  EXPECT_TRUE(m.UniSPDB_Devices.active());
  ts->selectTab(f.UniTSDetail);
  // Showing the detail page resets the device type and wipe method combos to their first items and
  // opens the vehicle schedule query.
  EXPECT_EQ(f.UniComboType.itemIndex(), 0);
  EXPECT_EQ(f.UniCBMethod.itemIndex(), 0);
  EXPECT_TRUE(m.UniQVehSchedule.active());

  // Each inner page is paired with the dataset that selecting it must open.
  const std::pair<web::TabSheet*, data::Dataset*> inner[] = {
      {&f.UniTSRoutes, &m.UniSPRoutes},           {&f.UniTSRecycle, &m.UniQRecycleListGrid},
      {&f.UniTSPOs, &m.UniSPPurchaseOrders},      {&f.UniTSInvoiceRules, &m.UniSPInvoiceRules},
      {&f.UniTSEquipment, &m.UniSPEquipment},     {&f.UniTSInteractions, &m.UniSPInterractions},
      {&f.UniTSNotes, &m.UniTableNotes},          {&f.UniTSLikes, &m.UniSPCustPreference}};
  for (const auto& [page, list] : inner) {
    SCOPED_TRACE(page->caption());
    ts->selectTab(*page);
    EXPECT_TRUE(list->active());
  }
  // The recycle page also opens the recycle list table beside its grid query.
  EXPECT_TRUE(m.UniTableRecycleList.active());
  EXPECT_TRUE(ts->messages().empty());
}

TEST_F(CustomerFormTest, MovingToAnotherCustomerRefreshesEveryOpenListIncludingEmptyOnes) {
  auto ts = openForm();
  auto& f = form(*ts);
  auto& m = mm(*ts);
  // The carrier has nothing: every list opens empty on it.
  goTo(*ts, "FastHaul");
  ASSERT_EQ(current(*ts), kFastHaul);
  // Every page with a list is selected once, so each list is open before the moves. The inner
  // pages come after the detail page.
  ts->selectTab(f.UniTSInvoices);
  ts->selectTab(f.UniTSEvents);
  ts->selectTab(f.UniTSDetail);
  for (web::TabSheet* p : {&f.UniTSRoutes, &f.UniTSRecycle, &f.UniTSInvoiceRules, &f.UniTSEquipment,
                           &f.UniTSInteractions, &f.UniTSLikes})
    ts->selectTab(*p);
  ts->selectTab(f.UniTSActions);
  ts->selectTab(f.UniTSPending);

  struct List {
    const char* name;
    data::Dataset* ds;
    const char* countSql;   // rows of customer :c of company 1
  };
  // Each count is the database's own number of rows for the customer, so the check holds whatever
  // the demo data contains.
  const List lists[] = {
      {"invoices", &m.UniSPInvoices, "SELECT COUNT(*) FROM invoice WHERE customer_id = :c AND company_id = 1"},
      {"events", &m.UniSPEventList, "SELECT COUNT(*) FROM vehicleschedule WHERE customer_id = :c AND company_id = 1"},
      {"routes", &m.UniSPRoutes, "SELECT COUNT(*) FROM route_customer WHERE customer_id = :c"},
      {"recycle list", &m.UniQRecycleListGrid, "SELECT COUNT(*) FROM recyclelist WHERE customer_id = :c"},
      {"invoice rules", &m.UniSPInvoiceRules, "SELECT COUNT(*) FROM invoicerules WHERE customer_id = :c"},
      {"equipment", &m.UniSPEquipment, "SELECT COUNT(*) FROM equipment WHERE customer_id = :c"},
      {"interactions", &m.UniSPInterractions, "SELECT COUNT(*) FROM interactions WHERE customer_id = :c"},
      {"likes to buy", &m.UniSPCustPreference, "SELECT COUNT(*) FROM custpreference WHERE customer_id = :c"},
      {"pending actions", &m.UniSPPending,
       "SELECT COUNT(*) FROM customer_actions WHERE customer_id = :c AND processed <> 'Y'"},
      {"notes", &m.UniTableNotes, "SELECT COUNT(*) FROM notes WHERE customer_id = :c"},
  };
  for (const List& l : lists) {
    SCOPED_TRACE(l.name);
    // ASSERT stops the test if a list was never opened, since a closed dataset's count would prove
    // nothing.
    ASSERT_TRUE(l.ds->active());
    EXPECT_EQ(l.ds->recordCount(), rowsInDatabase(l.countSql, {{"c", kFastHaul}}));
  }
  // Through every customer that has rows, and back to the empty one.
  for (const auto& [prefix, id] : {std::pair{"Brightline", kBrightline}, std::pair{"Acme", kAcme},
                                   std::pair{"FastHaul", kFastHaul}, std::pair{"Granite", kGranite}}) {
    goTo(*ts, prefix);
    ASSERT_EQ(current(*ts), id);
    for (const List& l : lists) {
      SCOPED_TRACE(std::string(l.name) + " of " + prefix);
      const int expected = rowsInDatabase(l.countSql, {{"c", id}});
      // For each customer with data, every list except pending actions must have rows, so the
      // comparison below cannot pass as 0 against 0.
      if (id != kFastHaul && std::string(l.name) != "pending actions") {
        EXPECT_GT(expected, 0);
      }
      EXPECT_EQ(l.ds->recordCount(), expected);
    }
  }
  EXPECT_TRUE(ts->messages().empty());
}

// ---------------------------------------------------------------- rights and menus

TEST_F(CustomerFormTest, DeleteEventNeedsRightsOfTwentyOrMore) {
  auto ts = openForm();
  // 19 and 20 mark the boundary. The final 19 shows that lowering the rights disables the item
  // again after it was granted.
  const std::pair<int, bool> cases[] = {{0, false}, {19, false}, {20, true}, {30, true}, {19, false}};
  for (const auto& [rights, enabled] : cases) {
    SCOPED_TRACE(rights);
    // UpdateRights runs inside the session, as server code would.
    ts->run([&] { mm(*ts).UpdateRights(rights); });
    // Rights are read as the form is shown, so each case opens it afresh.
    ts->closeForm(form(*ts));
    ts->click(ts->form<TBrindlework>().Customer1);
    EXPECT_EQ(form(*ts).DeleteEvent1.enabled(), enabled);
  }
}

TEST_F(CustomerFormTest, MenuItemsSetTheCustomerFlagsAndOpenTheMaps) {
  auto ts = openForm();
  auto& f = form(*ts);
  goTo(*ts, "Granite");
  // Edit in the pop-up menu copies the current customer into CustomerID and sets edit mode,
  // clearing add mode, before showing the add/edit form.
  ts->click(f.PMEditCustomer);
  EXPECT_EQ(f.CustomerID, kGranite);
  EXPECT_TRUE(mm(*ts).UserRecord.CustEdit);
  EXPECT_FALSE(mm(*ts).UserRecord.CustAdd);
  EXPECT_EQ(ts->shownForms().back(), "TUniFAddCust");
  // The add/edit form receives the customer id as text.
  EXPECT_EQ(ts->form<TUniFAddCust>().UniECustID.text(), std::to_string(kGranite));
  ts->closeForm(ts->form<TUniFAddCust>());
  // Add in the main menu swaps the two flags.
  ts->click(f.MMAddCustomer);
  EXPECT_FALSE(mm(*ts).UserRecord.CustEdit);
  EXPECT_TRUE(mm(*ts).UserRecord.CustAdd);
  EXPECT_EQ(ts->shownForms().back(), "TUniFAddCust");
  ts->closeForm(ts->form<TUniFAddCust>());

  // The map item opens the customer map. The pickups button then opens a second map for the chosen
  // From date.
  ts->click(f.MMMapCustomers);
  ts->type(f.UniDTPFrom, "2024-03-01");
  ts->click(f.UniBMapPickups);
  const auto urls = ts->openedUrls();
  // The size is checked before indexing, so a missing address stops the test.
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "https://portal.zorv.example/googlemap_withme.asp?cid=1");
  // The typed date reaches the address as month/day/year, with each slash percent-encoded as %2F.
  // The To date is sent empty.
  EXPECT_EQ(urls[1], "https://portal.zorv.example/googlemap_withme.asp?cid=1&fdt=03%2F01%2F2024&tdt=");
}

// ---------------------------------------------------------------- tenants

TEST_F(CustomerFormTest, NothingOfAnotherTenantIsShownFoundOrChanged) {
  auto ts = openForm();
  auto& f = form(*ts);
  auto& t = mm(*ts).UniTableCustomer;
  // Every row the table holds carries company 1.
  for (const auto& company : columnValues(*ts, "company_id")) EXPECT_EQ(company, "1");
  // The grid's rendered HTML must contain neither company 2 customer name.
  const std::string html = TestSession::html(f.UniDBGridCustomer);
  EXPECT_EQ(html.find("Other Tenant Customer"), std::string::npos);
  EXPECT_EQ(html.find("Far Long Number"), std::string::npos);

  goTo(*ts, "Acme");
  // Each text matches only a company 2 customer, by its number, a company name prefix or the last
  // name Hallam. No company 1 customer starts with any of them, so the cursor stays on kAcme.
  for (const auto& [edit, text] : {std::pair{&f.UniECustNum, std::to_string(kOtherLongNumber)},
                                   std::pair{&f.UniECompName, std::string("Other Tenant")},
                                   std::pair{&f.UniECompName, std::string("Far Long")},
                                   std::pair{&f.UniECustLast, std::string("Hallam")}}) {
    SCOPED_TRACE(text);
    ts->enter(*edit);
    ts->type(*edit, text);
    EXPECT_EQ(current(*ts), kAcme);
  }
  // locate finds no row for customer 9, because the table never loaded it.
  EXPECT_FALSE(t.locate("CUSTOMER_ID", data::Value(kOtherTenant)));

  // An edit on the detail page changes the current customer only.
  ts->selectTab(f.UniTSDetail);
  // The typed last name is posted when goTo moves the cursor to another customer.
  ts->type(f.UniDBELast, "Morgan-Lee");
  goTo(*ts, "Brightline");
  // Exactly one row carries the new name, and it is kAcme's. Customer 9's last name is still
  // 'Other'.
  EXPECT_EQ(rowsInDatabase("SELECT COUNT(*) FROM customer WHERE n_last = 'Morgan-Lee'", {}), 1);
  EXPECT_EQ(rowsInDatabase("SELECT COUNT(*) FROM customer WHERE n_last = 'Morgan-Lee' AND customer_id = :c",
                           {{"c", kAcme}}),
            1);
  EXPECT_EQ(rowsInDatabase("SELECT COUNT(*) FROM customer WHERE n_last = 'Other' AND customer_id = :c",
                           {{"c", kOtherTenant}}),
            1);
}

TEST_F(CustomerFormTest, ASessionWithoutEmployeeSeesNoCustomers) {
  // An unknown guid gives a session with no employee; the start-up route opens the form directly.
  auto ts = openForm({{"guid", "no-such-guid"}, {"form", "UniFormCustomer"}});
  auto& f = form(*ts);
  EXPECT_EQ(mm(*ts).UniTableCustomer.recordCount(), 0);
  ts->type(f.UniECompName, "Acme");
  // Neither a company name nor a valid number finds anything in an empty table.
  ts->type(f.UniECustNum, "12345");
  EXPECT_EQ(mm(*ts).UniTableCustomer.recordCount(), 0);
  EXPECT_FALSE(f.UniBDatawipe.enabled());
  ts->selectTab(f.UniTSEvents);
  // The event list may not open at all without a customer. An inactive list counts as 0, so its
  // count is never read while closed.
  EXPECT_EQ(mm(*ts).UniSPEventList.active() ? mm(*ts).UniSPEventList.recordCount() : 0, 0);
}

// The "Add as Location?" and "E BOL Only?" boxes have fields of their own.
TEST_F(CustomerFormTest, LocationAndEbolBoxesLeaveTheSupplierFlagAlone) {
  auto ts = openForm();
  auto& f = form(*ts);
  goTo(*ts, "Acme");
  ts->selectTab(f.UniTSDetail);
  // Both boxes are checked on kAcme and then posted by moving to another customer.
  ts->check(f.UniDBCBAddLocation, true);
  ts->check(f.UniDBCBEBol, true);
  goTo(*ts, "Brightline");
  // supplier stays 'N' while both flags are stored as 'Y', so the boxes write only their own
  // fields.
  EXPECT_EQ(rowsInDatabase("SELECT COUNT(*) FROM customer WHERE customer_id = :c AND supplier = 'N' "
                           "AND addaslocation = 'Y' AND ebol = 'Y'",
                           {{"c", kAcme}}),
            1);
}

// Notes typed on the Notes page stay in the notes table's edit buffer until something posts them.
TEST_F(CustomerFormTest, TypedNotesAreSavedOnCloseAndOnChangeLogin) {
  auto ts = openForm();
  auto& hub = ts->form<TBrindlework>();
  // Goes to kAcme, selects the detail page and then its Notes page, and types into the memo,
  // leaving the edit pending.
  auto typeNote = [&](const std::string& text) {
    auto& f = form(*ts);
    goTo(*ts, "Acme");
    ts->selectTab(f.UniTSDetail);
    ts->selectTab(f.UniTSNotes);
    ts->type(f.UniDBMNotes, text);
  };
  // Counts kAcme's note rows that hold exactly this text.
  auto saved = [&](const std::string& text) {
    return rowsInDatabase("SELECT COUNT(*) FROM notes WHERE customer_id = :c AND note = :n", {{"c", kAcme}, {"n", text}});
  };

  typeNote("Call before noon, dock 3.");
  // Closing the form posts the pending edit.
  ts->closeForm(form(*ts));
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(saved("Call before noon, dock 3."), 1);
  // Reopened from the hub, the form reads the note back from the database.
  ts->click(hub.Customer1);
  goTo(*ts, "Acme");
  EXPECT_EQ(form(*ts).UniDBMNotes.text(), "Call before noon, dock 3.");

  // Choosing Change Login saves what is typed before anything is closed.
  typeNote("Gate code 4411.");
  // Change Login posts the note before anything is closed, and the count proves it was written.
  ts->click(hub.Login1);
  EXPECT_EQ(saved("Gate code 4411."), 1);
  // So does logging in again while an edit is pending on a form still open.
  ts->type(form(*ts).UniDBMNotes, "Gate code 5522.");
  auto& login = ts->form<TUniFormLogin>();
  ts->type(login.UniEUserName, demo::kAdminEmail);
  ts->type(login.UniEPassword, demo::kPassword);
  // Logging in again posts the edit typed after Change Login.
  ts->click(login.btnLogin);
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(saved("Gate code 5522."), 1);
}

TEST_F(CustomerFormTest, ANoteThatCannotBeSavedStopsChangeLoginAndStaysTyped) {
  auto ts = openForm();
  auto& f = form(*ts);
  auto& hub = ts->form<TBrindlework>();
  goTo(*ts, "Acme");
  ts->selectTab(f.UniTSDetail);
  ts->selectTab(f.UniTSNotes);
  ts->type(f.UniDBMNotes, "Typed while the row went away.");
  {
    data::Connection c(db_.uri());
    // Deleting kAcme's notes removes the row the pending edit belongs to, so posting that edit
    // fails.
    c.execute("DELETE FROM notes WHERE customer_id = :c", {{"c", kAcme}});
  }
  ts->click(hub.Login1);
  // Change Login reports the failure and stops. No login form appears, the hub stays usable, the
  // notes table stays in Edit and the text stays typed.
  EXPECT_NE(ts->lastMessage().find("could not be saved"), std::string::npos) << ts->lastMessage();
  const auto& shown = ts->shownForms();
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "TUniFormLogin"), shown.end());
  EXPECT_TRUE(hub.Customer1.enabled());
  EXPECT_EQ(mm(*ts).UniTableNotes.state(), data::DatasetState::Edit);
  EXPECT_EQ(f.UniDBMNotes.text(), "Typed while the row went away.");
  // Closing the form cannot lose it either.
  ts->clear();
  ts->closeForm(f);
  EXPECT_NE(ts->lastMessage().find("could not be saved"), std::string::npos);
  // The close is refused and the form keeps showing.
  EXPECT_TRUE(f.showing());
}

}  // namespace
