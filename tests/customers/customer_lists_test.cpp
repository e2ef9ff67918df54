// The lists beside the current customer in Customer Maintenance, driven as a user would: their
// columns, adding and deleting, routes, data-bearing devices and taking them into stock, notes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/process_form.h"
#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "platform/data/dataset.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_serials_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/customers/open_customers.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

constexpr int kAcme = 1;      // jobs 1001-1003; devices DBD-1-1 (in stock), DBD-1-2, DBD-1-3
constexpr int kGranite = 7;   // jobs 1016-1018, on route 2 "North Loop"
// Added by SetUp with no notes row, so a note for it can only be stored as a new row.
constexpr int kNoNotes = 12345;

// Each test gets a fresh deployment database. The helpers open a new connection per call, so they
// see only what the form has posted.
class CustomerListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A company 1 customer that the prefix Quiet reaches.
    exec("INSERT INTO customer (customer_id, company_id, customer_name, n_company, n_last) VALUES "
         "(:id, 1, 'Quiet Ltd', 'Quiet Ltd', 'Quiet')",
         {{"id", kNoNotes}});
  }

  // Every test reaches the form through the shared helper, passing a company prefix.
  std::unique_ptr<TestSession> openOn(const std::string& companyPrefix) {
    return testsupport::openCustomerMaintenance(companyPrefix);
  }
  static TUniFormCustomer& form(TestSession& ts) { return ts.form<TUniFormCustomer>(); }
  static TUniMainModule& mm(TestSession& ts) { return ts.mainModule<TUniMainModule>(); }

  // Titles come back in the grid's column order. An index into this list matches the column number
  // clickButton takes, counted from 0.
  static std::vector<std::string> titles(web::DBGrid& g) {
    std::vector<std::string> out;
    for (const auto& c : g.columns()) out.push_back(c.title);
    return out;
  }
  // Record number of the row whose field holds the text; 0 when none.
  static int rowOf(data::Dataset& ds, const char* field, const std::string& text) {
    const int idx = ds.field(field).index();
    for (int r = 1; r <= ds.recordCount(); ++r)
      if (ds.rowValue(r, idx).asString() == text) return r;
    return 0;
  }

  long long count(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    // Reads the first column of the first row as a 64-bit count; at(0) throws if no row comes
    // back.
    return c.select(sql, binds).rows.at(0).at(0).asInt64();
  }
  data::Value value(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    auto rs = c.select(sql, binds);
    // An empty result gives a null value instead of throwing, so a missing row shows as isNull.
    return rs.rows.empty() ? data::Value() : rs.rows[0][0];
  }
  void exec(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    c.execute(sql, binds);
  }
  // Calls a procedure directly, outside the form. prepare runs first so the named parameters
  // exist, then each is set by name and the procedure is run. A refusal surfaces as an exception
  // from execProc.
  void callProc(const char* proc, const std::vector<std::pair<const char*, data::Value>>& args) {
    data::Connection c(db_.uri());
    data::StoredProc sp(&c, proc);
    sp.prepare();
    for (const auto& [n, v] : args) sp.paramByName(n).setValue(v);
    sp.execProc();
  }

  // db_ is declared first, so it exists before databases_ reads its uri.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(CustomerListsTest, GridsShowTheirOwnColumnsOnly) {
  auto ts = openOn("Acme");
  auto& f = form(*ts);
  using V = std::vector<std::string>;
  // Each grid must show exactly these titles in this order. The button columns that later tests
  // click are: recycle 5, rules 4, likes 5, devices 8 and 9, invoices 5 and 6, POs 5.
  const std::pair<web::DBGrid*, V> cases[] = {
      {&f.UniDBGridProcessed, {"Action Name", "Action Date", "Action Format", "Employee", "Created Date"}},
      {&f.UniDBGridRoutes, {"Route Name", "Pickup Order", "Pickup Type", "Schedule"}},
      {&f.UniDBGridRecycle, {"Category", "Subcategory", "Template", "Processor", "Picture", " Delete"}},
      {&f.UniDBGridPOs, {"PO Request ID", "PO Number", "PO Date", "Employee Name", "PO Type", "View PO"}},
      {&f.UniDBGridInvoiceRules, {"Category", "Subcategory", "Template", "Ask or Add", " Delete"}},
      {&f.UniDBGridInteractions, {"Contact Date", "Contact Type", "Activity", "Contact Notes"}},
      {&f.UniDBGridLikes, {"Customer", "Category", "Subcategory", "Template", "Min Qty", "Delete"}},
      {&f.UniDBGridDevices, {"Job #", "Serial #", "Make", "Device Type", "Host Serial", "Host Barcode", "Wipe Method",
                             "HDD Size", " Remove", "Add to Stock", "Identifier"}},
      {&f.UniDBGridInvoices,
       {"Invoice No.", "Invoice Date", "Sale Value", "Shipped", "Shipped Date", "View Invoice", "Edit Invoice"}},
  };
  for (const auto& [grid, expected] : cases) {
    SCOPED_TRACE(grid->name());
    EXPECT_EQ(titles(*grid), expected);
  }
  // The events grid is checked by its column count and by its link and button columns, 14 and 15.
  EXPECT_EQ(titles(f.UniDBGridEvents).size(), 17u);
  EXPECT_EQ(f.UniDBGridEvents.column(14).title, "Closed or Open");
  EXPECT_TRUE(f.UniDBGridEvents.column(14).link);
  EXPECT_EQ(f.UniDBGridEvents.column(15).buttonCaption, "View Pickup Form");

  // Every field the list holds in a second spelling stays out of sight.
  ts->selectTab(f.UniTSDetail);
  const std::string html = TestSession::html(f.UniDBGridProcessed);
  EXPECT_NE(html.find("Intro Call"), std::string::npos);
  EXPECT_EQ(html.find("ActionName"), std::string::npos);
}

TEST_F(CustomerListsTest, AddingAnActionStoresItForTheCurrentCustomer) {
  auto ts = openOn("Granite");
  auto& f = form(*ts);
  ts->selectTab(f.UniTSDetail);
  ts->click(f.UniBAddAction);
  ASSERT_TRUE(f.UniPAddAction.visible());
  ts->click(f.UniBAddActionOk);   // nothing chosen
  // Clicking OK without a choice only warns, and the panel stays open.
  EXPECT_EQ(ts->lastMessage(), "Please choose the action to add.");
  EXPECT_TRUE(f.UniPAddAction.visible());
  // Action 3 is the one the confirmation names Site Visit.
  ts->choose(f.UniDBLCBActions, "3");
  ts->type(f.UniDTPAction, "2031-04-05");
  // Counted just before the accepted click, so exactly one new row can be checked.
  const long long before = count("SELECT COUNT(*) FROM customer_actions");
  ts->click(f.UniBAddActionOk);
  EXPECT_EQ(ts->lastMessage(), "Action Site Visit Added");
  EXPECT_FALSE(f.UniPAddAction.visible());
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions"), before + 1);
  // The new row carries the current customer, the typed date, processed 'N', company 1, and the
  // logged-in admin as responsible person.
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE customer_id = :c AND actions_id = 3 AND "
                  "actiondate = '2031-04-05' AND processed = 'N' AND company_id = 1 AND respperson_id = :r",
                  {{"c", kGranite}, {"r", demo::kAdminId}}),
            1);
  // Only the company's own actions are offered.
  EXPECT_EQ(TestSession::html(f.UniDBLCBActions).find("Welcome Email"), std::string::npos);

  // "Process an Action" opens on the current customer.
  ts->click(f.UniBProcessAction);
  EXPECT_TRUE(ts->form<TUniFProcess>().showing());
  EXPECT_EQ(ts->form<TUniFProcess>().UniECustNum.text(), std::to_string(kGranite));
}

TEST_F(CustomerListsTest, NewListProceduresRefuseAnotherTenantsRows) {
  struct Case {
    const char* proc;
    std::vector<std::pair<const char*, data::Value>> args;
  };
  // Every call is expected to fail, each for a value outside company 1's own data or an unreadable
  // one: customer 9, action 5, a date with month 13 and day 45, route Tulsa Run, kOtherLocationId,
  // or kOtherAdminId.
  const Case cases[] = {
      {"UNIGUI_addanaction;1", {{"customer_id", kAcme}, {"actions_id", 5}, {"actiondate", "01/02/2030"},
                                {"resppersonid", demo::kAdminId}, {"company_id", 1}}},
      {"UNIGUI_addanaction;1", {{"customer_id", 9}, {"actions_id", 1}, {"actiondate", "01/02/2030"},
                                {"resppersonid", demo::kAdminId}, {"company_id", 1}}},
      {"UNIGUI_addanaction;1", {{"customer_id", kAcme}, {"actions_id", 1}, {"actiondate", "13/45/2030"},
                                {"resppersonid", demo::kAdminId}, {"company_id", 1}}},
      {"UNIGUI_add_route_customer", {{"Route_Name", "Tulsa Run"}, {"Customer_ID", kAcme}, {"company_id", 1}}},
      {"UNIGUI_add_route_customer", {{"Route_Name", "North Loop"}, {"Customer_ID", 9}, {"company_id", 1}}},
      {"add_dbdevice_take_into_stock;1", {{"serialno", "DBD-9-1"}, {"sclocation_id", demo::kMainLocationId},
                                          {"respperson_id", demo::kAdminId}, {"customer_id", 9}, {"company_id", 1}}},
      {"add_dbdevice_take_into_stock;1", {{"serialno", "DBD-1-2"}, {"sclocation_id", demo::kOtherLocationId},
                                          {"respperson_id", demo::kAdminId}, {"customer_id", kAcme}, {"company_id", 1}}},
      {"add_dbdevice_take_into_stock;1", {{"serialno", "DBD-1-2"}, {"sclocation_id", demo::kMainLocationId},
                                          {"respperson_id", demo::kOtherAdminId}, {"customer_id", kAcme}, {"company_id", 1}}},
  };
  // Totals of the three tables the procedures write, taken before any call.
  const long long actions = count("SELECT COUNT(*) FROM customer_actions"),
                  members = count("SELECT COUNT(*) FROM route_customer"), items = count("SELECT COUNT(*) FROM item");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc);
    // Each call must throw data::DatabaseError. The totals after the loop show that none of them
    // wrote a row first.
    EXPECT_THROW(callProc(c.proc, c.args), data::DatabaseError);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions"), actions);
  EXPECT_EQ(count("SELECT COUNT(*) FROM route_customer"), members);
  EXPECT_EQ(count("SELECT COUNT(*) FROM item"), items);
}

TEST_F(CustomerListsTest, OnlyAnExplicitRouteChoiceAddsTheCustomerOnceToItsCompanysRoute) {
  // Company 2 has a route of the same name: it must not be the one the customer joins.
  exec("INSERT INTO routes (company_id, sclocation_id, route_name, vehicle_id, frequency) "
       "VALUES (2, :l, 'Quarterly Sweep', 3, 90)",
       {{"l", demo::kOtherLocationId}});
  auto ts = openOn("Granite");
  auto& f = form(*ts);
  ts->selectTab(f.UniTSDetail);
  ts->selectTab(f.UniTSRoutes);
  // The route combo is enabled only after Add Route, so simply visiting the page adds nothing.
  EXPECT_FALSE(f.UniDBLCBRoutes.enabled());
  ts->click(f.UniBAddRoute);
  ASSERT_TRUE(f.UniDBLCBRoutes.enabled());
  // Tulsa Run is not among the routes offered.
  EXPECT_EQ(TestSession::html(f.UniDBLCBRoutes).find("Tulsa Run"), std::string::npos);
  const long long before = count("SELECT COUNT(*) FROM route_customer");

  ts->choose(f.UniDBLCBRoutes, "");   // the list closed without a choice
  EXPECT_EQ(count("SELECT COUNT(*) FROM route_customer"), before);

  ts->choose(f.UniDBLCBRoutes, "3");   // Quarterly Sweep
  // The new row is route 3, company 1, at pickup order 1, and the routes list shows it.
  EXPECT_EQ(count("SELECT COUNT(*) FROM route_customer WHERE customer_id = :c AND route_id = 3 AND company_id = 1 "
                  "AND pickup_order = 1",
                  {{"c", kGranite}}),
            1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM route_customer"), before + 1);
  EXPECT_GT(rowOf(mm(*ts).UniSPRoutes, "Route Name", "Quarterly Sweep"), 0);

  ts->choose(f.UniDBLCBRoutes, "2");   // North Loop: already on it
  // A route the customer is already on is refused with a message naming both, and the count stays
  // one above the start.
  EXPECT_EQ(ts->lastMessage(), "Customer 7 is already on route North Loop.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM route_customer"), before + 1);
}

TEST_F(CustomerListsTest, RecycleRulesAndPreferencesAreAddedAndDeleted) {
  auto ts = openOn("Granite");
  auto& f = form(*ts);
  auto& m = mm(*ts);
  ts->selectTab(f.UniTSDetail);

  // Recycle list
  ts->selectTab(f.UniTSRecycle);
  const int recycleRows = m.UniQRecycleListGrid.recordCount();
  ts->click(f.UniBAddRecycle);
  ts->click(f.UniBSubmitRecycle);
  // Submitting with no category only warns.
  EXPECT_EQ(ts->lastMessage(), "Please choose a Category.");
  // A processor, category 4 and subcategory 8 are chosen but no template, so itemtemplate_id must
  // be NULL.
  ts->choose(f.UniDBLCBRecycleProcessor, std::to_string(demo::kNorthLocationId));
  ts->choose(f.UniDBLCBRecycleCategory, "4");
  ts->choose(f.UniDBLCBRecycleSubcat, "8");
  ts->click(f.UniBSubmitRecycle);
  EXPECT_FALSE(f.UniPAddToRecycleList.visible());
  ASSERT_EQ(m.UniQRecycleListGrid.recordCount(), recycleRows + 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM recyclelist WHERE customer_id = :c AND category_id = 4 AND subcategory_id = 8 "
                  "AND itemtemplate_id IS NULL AND downstream_processor = :l AND company_id = 1",
                  {{"c", kGranite}, {"l", demo::kNorthLocationId}}),
            1);
  // The new row is the last record, recycleRows + 1, and column 5 is its Delete button.
  ts->clickButton(f.UniDBGridRecycle, recycleRows + 1, 5);
  EXPECT_EQ(m.UniQRecycleListGrid.recordCount(), recycleRows);
  // The database is back to recycleRows rows for kGranite.
  EXPECT_EQ(count("SELECT COUNT(*) FROM recyclelist WHERE customer_id = :c", {{"c", kGranite}}), recycleRows);

  // Invoice rules: "Always" adds, anything else asks
  ts->selectTab(f.UniTSInvoiceRules);
  const int rules = m.UniSPInvoiceRules.recordCount();
  ts->choose(f.UniDBLCBRuleCategory, "1");
  // 'Always' is stored as always_value 'Add' and 'Always Ask' as 'Ask', both with no subcategory.
  ts->choose(f.UniCBRule, "Always");
  ts->click(f.UniBAddRule);
  ts->choose(f.UniDBLCBRuleCategory, "4");
  ts->choose(f.UniCBRule, "Always Ask");
  ts->click(f.UniBAddRule);
  EXPECT_EQ(m.UniSPInvoiceRules.recordCount(), rules + 2);
  EXPECT_EQ(count("SELECT COUNT(*) FROM invoicerules WHERE customer_id = :c AND category_id = 1 AND subcategory_id IS NULL "
                  "AND always_value = 'Add'", {{"c", kGranite}}), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM invoicerules WHERE customer_id = :c AND category_id = 4 AND always_value = 'Ask' "
                  "AND subcategory_id IS NULL", {{"c", kGranite}}), 1);
  // Column 4 is the rules grid's Delete button; row 1 is removed, whichever of the rules it holds.
  ts->clickButton(f.UniDBGridInvoiceRules, 1, 4);
  EXPECT_EQ(m.UniSPInvoiceRules.recordCount(), rules + 1);

  // Likes to buy: the quantity must be a whole number
  ts->selectTab(f.UniTSLikes);
  const int prefs = m.UniSPCustPreference.recordCount();
  ts->choose(f.UniDBLCBPrefCategory, "1");
  // Empty text, the placeholder, a decimal, a word and a negative number all get the same message,
  // and the typed text stays for correction.
  for (const char* bad : {"", "Minimum Quantity", "2.5", "ten", "-3"}) {
    SCOPED_TRACE(bad);
    ts->type(f.UniEMinQty, bad);
    ts->click(f.UniBAddPreference);
    EXPECT_EQ(ts->lastMessage(), "Min Quantity must be a whole number, such as 10.");
    EXPECT_EQ(f.UniEMinQty.text(), bad);
  }
  EXPECT_EQ(m.UniSPCustPreference.recordCount(), prefs);
  ts->type(f.UniEMinQty, "12");
  ts->click(f.UniBAddPreference);
  EXPECT_EQ(m.UniSPCustPreference.recordCount(), prefs + 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM custpreference WHERE customer_id = :c AND tentative_quantity = 12 "
                  "AND category_id = 1 AND company_id = 1", {{"c", kGranite}}), 1);
  // The new preference is found by its quantity, then deleted through column 5.
  const int row = rowOf(m.UniSPCustPreference, "TentativeQuantity", "12");
  ASSERT_GT(row, 0);
  ts->clickButton(f.UniDBGridLikes, row, 5);
  EXPECT_EQ(m.UniSPCustPreference.recordCount(), prefs);
  EXPECT_EQ(count("SELECT COUNT(*) FROM custpreference WHERE customer_id = :c AND tentative_quantity = 12",
                  {{"c", kGranite}}), 0);
}

TEST_F(CustomerListsTest, AddDeviceSendsTheChosenMethodLetterOrNoneTheSizeTextAndOneHostText) {
  auto ts = openOn("Granite");
  auto& f = form(*ts);
  ts->selectTab(f.UniTSDetail);
  ts->selectTab(f.UniTSDevices);
  struct Case {
    const char* serial;
    int method;   // -1: none chosen
    const char* size;
    const char* unit;
    const char* storedMethod;   // "" : none stored
    const char* storedSize;
  };
  // The "none" cases follow a "Destroyed": the earlier letter must not be sent again.
  const Case cases[] = {{"SER-N", 0, "500", "GB", "N", "500GB"}, {"SER-P", 1, "2", "TB", "P", "2TB"},
                        {"SER-W", 2, "", "", "W", ""},           {"SER-D", 3, "64", "MB", "D", "64MB"},
                        {"SER-NONE", -1, "1.5", "TB", "", "1.5TB"}, {"SER-EMPTY", 4, "", "", "", ""},
                        {"SER-ZERO", 0, "0", "", "N", ""}};
  // Method indexes 0 to 3 store the letters N, P, W and D; index 4 and no choice store NULL. The
  // size is the number with the unit appended, so 1.5 and TB give 1.5TB, while an empty or zero
  // size stores empty text. When a case has no unit, the combo keeps the previous case's choice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serial);
    // Job 1017 is one of kGranite's jobs, so each case is accepted.
    ts->choose(f.UniDBLCBJobno, "1017");
    ts->type(f.UniESerial, c.serial);
    ts->choose(f.UniComboType, "2.5\" SSD");
    ts->type(f.UniEParent, "HOSTBC-1");
    ts->type(f.UniNESize, c.size);
    if (*c.unit) ts->choose(f.UniCBSize, c.unit);
    if (c.method >= 0) ts->choose(f.UniCBMethod, c.method);
    else ts->run([&] { f.UniCBMethod.setItemIndex(-1); });
    ts->click(f.UniBAddDevice);
    data::Connection conn(db_.uri());
    auto rs = conn.select("SELECT method, hddsize, host_device_id, parent, jobno, devicetype, company_id, item_id "
                          "FROM databearingdevices WHERE serialno = :s AND customer_id = :c",
                          {{"s", c.serial}, {"c", kGranite}});
    ASSERT_EQ(rs.rows.size(), 1u);
    const auto& r = rs.rows[0];
    EXPECT_EQ(r[0].asString(), c.storedMethod);
    // No method means NULL in the column, not an empty string.
    EXPECT_EQ(r[0].isNull(), *c.storedMethod == 0);
    EXPECT_EQ(r[1].asString(), c.storedSize);
    // The one host text lands in both host_device_id and parent.
    EXPECT_EQ(r[2].asString(), "HOSTBC-1");
    EXPECT_EQ(r[3].asString(), "HOSTBC-1");
    EXPECT_EQ(r[4].asInteger(), 1017);
    EXPECT_EQ(r[5].asString(), "2.5\" SSD");
    EXPECT_EQ(r[6].asInteger(), 1);
    // item_id stays NULL, because adding a device does not take it into stock.
    EXPECT_TRUE(r[7].isNull());
    EXPECT_GT(rowOf(mm(*ts).UniSPDB_Devices, "Serialno", c.serial), 0);
  }
  // No serial: nothing stored; a size without its unit: nothing stored.
  const long long before = count("SELECT COUNT(*) FROM databearingdevices");
  // A serial made only of spaces counts as none.
  ts->type(f.UniESerial, "  ");
  ts->click(f.UniBAddDevice);
  EXPECT_EQ(ts->lastMessage(), "Please enter the device's Serial #.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM databearingdevices"), before);
  // Another customer's job is refused by the procedure.
  ts->run([&] { f.UniDBLCBJobno.setKeyValue("1001"); });
  ts->type(f.UniESerial, "SER-X");
  ts->click(f.UniBAddDevice);
  EXPECT_NE(ts->lastMessage().find("is not a job of customer 7"), std::string::npos);
  EXPECT_EQ(count("SELECT COUNT(*) FROM databearingdevices"), before);
}

TEST_F(CustomerListsTest, TakingADeviceIntoStockMakesOneItemAndHidesTheButton) {
  auto ts = openOn("Acme");
  auto& f = form(*ts);
  auto& devices = mm(*ts).UniSPDB_Devices;
  ts->selectTab(f.UniTSDevices);
  // DBD-1-1 is already in stock; DBD-1-2 is not.
  const int inStock = rowOf(devices, "Serialno", "DBD-1-1"), out = rowOf(devices, "Serialno", "DBD-1-2");
  ASSERT_GT(inStock, 0);
  ASSERT_GT(out, 0);
  // In-stock rows are red and offer no button.
  EXPECT_FALSE(f.UniDBGridDevices.buttonShown(inStock, 9));
  EXPECT_TRUE(f.UniDBGridDevices.buttonShown(inStock, 8));
  EXPECT_TRUE(f.UniDBGridDevices.buttonShown(out, 9));
  EXPECT_NE(TestSession::html(f.UniDBGridDevices).find("color:#ff0000"), std::string::npos);
  EXPECT_EQ(f.UniLInStock.caption(), "Red indicates the item is in stock");

  // Item total taken before DBD-1-2 goes into stock.
  const long long items = count("SELECT COUNT(*) FROM item");
  ts->clickButton(f.UniDBGridDevices, out, 9);
  // The device row now points at the new item, whose barcode is read back to match the message.
  const data::Value item = value("SELECT item_id FROM databearingdevices WHERE serialno = 'DBD-1-2'");
  ASSERT_FALSE(item.isNull());
  const std::string barcode = value("SELECT item_barcode FROM item WHERE item_id = :i", {{"i", item}}).asString();
  EXPECT_EQ(ts->lastMessage(), "Added successfully with new item barcode " + barcode);
  EXPECT_EQ(count("SELECT COUNT(*) FROM item"), items + 1);
  // The item is a stock item of company 1 and customer 1, at the main location, with the device's
  // serial.
  EXPECT_EQ(count("SELECT COUNT(*) FROM item WHERE item_id = :i AND company_id = 1 AND customer_id = 1 AND "
                  "serial_number = 'DBD-1-2' AND sclocation_id = :l AND stock_item_flag = 'Y'",
                  {{"i", item}, {"l", demo::kMainLocationId}}),
            1);
  // Looked up again by serial, so the check does not rely on the row keeping its record number.
  const int row = rowOf(devices, "Serialno", "DBD-1-2");
  EXPECT_EQ(devices.rowValue(row, devices.field("Stock").index()).asString(), "In Stock");
  EXPECT_FALSE(f.UniDBGridDevices.buttonShown(row, 9));
  // The test session refuses a click on a hidden button with UserActionError.
  EXPECT_THROW(ts->clickButton(f.UniDBGridDevices, row, 9), testsupport::UserActionError);
  // A forged click on the hidden button makes no second item.
  ts->post({{"_c", f.UniDBGridDevices.id()}, {"_e", "gridbtn"}, {"_row", std::to_string(row)}, {"_col", "9"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM item"), items + 1);
  // Nor does a second call of the procedure.
  EXPECT_THROW(callProc("add_dbdevice_take_into_stock;1",
                        {{"serialno", "DBD-1-2"}, {"sclocation_id", demo::kMainLocationId},
                         {"respperson_id", demo::kAdminId}, {"customer_id", kAcme}, {"company_id", 1}}),
               data::DatabaseError);
  EXPECT_EQ(count("SELECT COUNT(*) FROM item"), items + 1);

  // " Remove" deletes the device row.
  ts->clickButton(f.UniDBGridDevices, rowOf(devices, "Serialno", "DBD-1-3"), 8);
  // Remove takes the device out of both the list and the table.
  EXPECT_EQ(rowOf(devices, "Serialno", "DBD-1-3"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM databearingdevices WHERE serialno = 'DBD-1-3'"), 0);
}

TEST_F(CustomerListsTest, DeviceTitlesSortFromDescendingAndBack) {
  auto ts = openOn("Acme");
  auto& f = form(*ts);
  auto& devices = mm(*ts).UniSPDB_Devices;
  ts->selectTab(f.UniTSDevices);
  auto serials = [&] {
    std::vector<std::string> out;
    for (int r = 1; r <= devices.recordCount(); ++r) out.push_back(devices.rowValue(r, devices.field("Serialno").index()).asString());
    return out;
  };
  // Column 1 is Serial #: its first click sorts descending, the second ascending.
  ts->titleClick(f.UniDBGridDevices, 1);
  EXPECT_EQ(f.Sortedby, "Serialno");
  EXPECT_EQ(serials(), (std::vector<std::string>{"DBD-1-3", "DBD-1-2", "DBD-1-1"}));
  ts->titleClick(f.UniDBGridDevices, 1);
  EXPECT_EQ(serials(), (std::vector<std::string>{"DBD-1-1", "DBD-1-2", "DBD-1-3"}));
  ts->titleClick(f.UniDBGridDevices, 9);   // a button column does not sort
  // Sortedby still names the serial column.
  EXPECT_EQ(f.Sortedby, "Serialno");
}

TEST_F(CustomerListsTest, AddMultipleIdenticalRecordsOneDevicePerScanOrNone) {
  auto ts = openOn("Granite");
  auto& f = form(*ts);
  ts->selectTab(f.UniTSDetail);
  ts->selectTab(f.UniTSDevices);
  ts->choose(f.UniDBLCBJobno, "1017");
  ts->choose(f.UniComboType, "2.5\" SSD");
  ts->type(f.UniEParent, "HOSTBC-2");
  ts->choose(f.UniCBMethod, 2);
  // Each scan opens the serials dialog, adds every serial with Enter (key 13) and sends the list.
  // The dialog is returned for the checks that follow.
  const auto scan = [&](std::vector<std::string> serials) {
    ts->click(f.UniBAddMultiple);
    // Opening the dialog from the devices page must set the hub's SerialsType to Drives.
    EXPECT_EQ(ts->form<TBrindlework>().SerialsType, "Drives");
    auto& d = ts->form<TUniFormAddSerials>();
    for (const auto& s : serials) {
      ts->type(d.UniESerial, s);
      ts->pressKey(d.UniESerial, 13);
    }
    ts->click(d.UniBAddtoDBDevices);
    return &d;
  };
  const long long before = count("SELECT COUNT(*) FROM databearingdevices");
  // A size without its unit is refused for the first entry: none is recorded, the list stays.
  ts->type(f.UniNESize, "2");
  auto* refused = scan({"multi-1", "multi-2"});
  EXPECT_EQ(ts->lastMessage(), "Please choose MB, GB or TB for the size.");
  EXPECT_TRUE(refused->showing());
  // Both scanned serials are still listed, so nothing was lost.
  EXPECT_EQ(refused->UniLBSerials.items().size(), 2u);
  ts->closeForm(*refused);
  EXPECT_EQ(count("SELECT COUNT(*) FROM databearingdevices"), before);

  // With TB chosen, the same size of 2 becomes 2TB.
  ts->choose(f.UniCBSize, "TB");
  // multi-2 is scanned twice and gives two rows: one device per scan, duplicates included.
  auto* sent = scan({"multi-1", "multi-2", "multi-2"});
  EXPECT_FALSE(sent->showing());
  data::Connection conn(db_.uri());
  // Serials come back upper-cased, and ordering by databearing_id puts the rows in scan order.
  auto rs = conn.select("SELECT serialno, jobno, method, hddsize, parent FROM databearingdevices "
                        "WHERE customer_id = :c AND serialno LIKE 'MULTI-%' ORDER BY databearing_id",
                        {{"c", kGranite}});
  ASSERT_EQ(rs.rows.size(), 3u);
  EXPECT_EQ(rs.rows[0][0].asString(), "MULTI-1");
  EXPECT_EQ(rs.rows[2][0].asString(), "MULTI-2");
  for (const auto& r : rs.rows) {
    EXPECT_EQ(r[1].asInteger(), 1017);
    // Method index 2 gives W, as in the single-device cases.
    EXPECT_EQ(r[2].asString(), "W");
    EXPECT_EQ(r[3].asString(), "2TB");
    EXPECT_EQ(r[4].asString(), "HOSTBC-2");
  }
  EXPECT_GT(rowOf(mm(*ts).UniSPDB_Devices, "Serialno", "MULTI-1"), 0);
}

TEST_F(CustomerListsTest, InvoiceAndOrderPagesOpenInANewWindow) {
  auto ts = openOn("Acme");
  auto& f = form(*ts);
  ts->selectTab(f.UniTSInvoices);
  // Columns 5 and 6 of the invoice grid are View Invoice and Edit Invoice. Column 5 of the PO grid
  // is View PO, opened by a cell click.
  ts->clickButton(f.UniDBGridInvoices, 1, 5);
  ts->clickButton(f.UniDBGridInvoices, 1, 6);
  ts->selectTab(f.UniTSDetail);
  ts->selectTab(f.UniTSPOs);
  ts->cellClick(f.UniDBGridPOs, 1, 5);
  // Each click opens one address, in click order: view, edit, then print.
  const auto urls = ts->openedUrls();
  ASSERT_EQ(urls.size(), 3u);
  EXPECT_NE(urls[0].find("viewinvoice.asp?invno=INV-"), std::string::npos);
  EXPECT_NE(urls[1].find("editinvoice.asp?invno=INV-"), std::string::npos);
  EXPECT_NE(urls[2].find("printpo.asp?po="), std::string::npos);
}

TEST_F(CustomerListsTest, ANoteTypedForACustomerWithoutOneIsSaved) {
  auto ts = openOn("Quiet");
  auto& f = form(*ts);
  // Makes sure the cursor reached the fixture's customer before typing.
  ASSERT_EQ(mm(*ts).UserRecord.CurrentCust, kNoNotes);
  ts->selectTab(f.UniTSDetail);
  ts->selectTab(f.UniTSNotes);
  // Markup and single quotes must be stored exactly as typed.
  ts->type(f.UniDBMNotes, "Call before <b>noon</b>; gate 'B'");
  ts->closeForm(f);
  // The SQL literal doubles each quote, so gate 'B' is written ''B'' to match the stored text.
  EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE customer_id = :c AND company_id = 1 AND "
                  "note = 'Call before <b>noon</b>; gate ''B'''",
                  {{"c", kNoNotes}}),
            1);
}

}  // namespace
