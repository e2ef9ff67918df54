// The procedures of the session's shared lists, the customer workbench and the hub, called the
// way the forms call them: through data::StoredProc with the demo tenant.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "platform/data/dataset.h"
#include "tests/support/deployment_db.h"

namespace {

using data::FieldType;
using data::ParamDirection;
using data::Value;
using Args = testsupport::ProcArgs;

// The hand-written SQL checks below write the demo company as company_id = 1, so they rely on
// kCompany having that value.
constexpr int kCompany = db::demo::kCompanyId;
constexpr int kOther = db::demo::kOtherCompanyId;

// Shared helper that binds named arguments, runs the procedure and returns a handle to the
// StoredProc. Tests read both its result rows and its parameters from that handle.
constexpr auto call = testsupport::callProcedure;

// Column names in dataset order, used to check that each column a form needs exists.
std::vector<std::string> columnsOf(data::Dataset& ds) {
  std::vector<std::string> out;
  for (data::Field* f : ds.fields()) out.push_back(f->name());
  return out;
}

// Every row's value of one column as text, walked from first(). An inactive dataset, as left by a
// call with no result set, gives an empty list.
std::vector<std::string> column(data::Dataset& ds, const std::string& name) {
  std::vector<std::string> out;
  if (!ds.active()) return out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field(name).asString());
  return out;
}

// Treats a procedure without an open result set as having zero rows, so a call that returns
// nothing compares equal to an empty list.
int rowsOf(data::StoredProc& sp) { return sp.active() ? sp.recordCount() : 0; }

// First column of the first row as a 64-bit integer. The query must return at least one row.
int64_t count(data::Connection& conn, const std::string& sql, const data::Binds& binds = {}) {
  return conn.select(sql, binds).rows.at(0).at(0).asInt64();
}

// ISO date offset in days from today, so the periods keep covering the demo data whenever the
// tests run.
std::string day(int offset) { return db::isoDateFromToday(offset); }

// ------------------------------------------------------------------ declarations

struct Decl {
  const char* name;
  FieldType type;
  // Declared length of a string parameter, and 0 for integers.
  int size;
  ParamDirection direction;
};
// Short aliases keep the declaration table at one brace group per parameter.
constexpr FieldType I = FieldType::Integer, S = FieldType::String;
constexpr ParamDirection In = ParamDirection::Input, InOut = ParamDirection::InputOutput;

TEST(SessionProcedures, DeclareTheParametersTheFormsBind) {
  // Each procedure's parameters in declaration order, spelt exactly as the forms bind them, mixed
  // case included.
  const std::vector<std::pair<const char*, std::vector<Decl>>> procs = {
      {"usp_fetch_sortprocess_respperson_unigui", {{"respperson_id", I, 0, In}, {"company_id", I, 0, In}}},
      {"usp_fetch_process_flow_unigui",
       {{"company_id", I, 0, In}, {"sortprocess", S, 50, In}, {"customername", S, 20, In}, {"showclosed", S, 1, In},
        {"jobno", S, 6, In}}},
      {"update_process_throughput",
       {{"jobno", I, 0, In}, {"sortprocess", S, 50, In}, {"priority", S, 10, In}, {"status", S, 35, In},
        {"old_sortprocess", S, 35, In}, {"respperson_id", I, 0, In}, {"datacert", S, 25, In}}},
      {"usp_fetch_jobstatus", {{"jobno", I, 0, In}, {"company_id", I, 0, In}, {"jobstatus", S, 1, In}}},
      {"usp_fetch_jobstatus_sales", {{"jobno", I, 0, In}, {"company_id", I, 0, In}}},
      {"usp_fetch_jobstatus_accounting", {{"jobno", I, 0, In}, {"company_id", I, 0, In}}},
      {"usp_fetch_dbdevices",
       {{"customer_id", I, 0, In}, {"company_id", I, 0, In}, {"orderby", S, 50, In}, {"ascdesc", S, 1, In}}},
      {"add_dbdevices",
       {{"custid", I, 0, In}, {"jobno", I, 0, In}, {"sno", S, 50, In}, {"make", S, 50, In}, {"devicetype", S, 50, In},
        {"respperson_id", I, 0, In}, {"host_device_id", S, 25, In}, {"parent", S, 20, In}, {"method", S, 1, In},
        {"hddsize", S, 10, In}, {"company_id", I, 0, In}}},
      {"usp_fetch_invoice", {{"customer_id", I, 0, In}, {"company_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_invoicerules_for_customer", {{"customer_id", I, 0, In}}},
      {"add_invoicerules_customer",
       {{"customer_id", I, 0, In}, {"category_id", I, 0, In}, {"subcategory_id", I, 0, In},
        {"itemtemplate_id", I, 0, In}, {"always_Value", S, 3, In}, {"company_id", I, 0, In}}},
      {"UNIGUI_Add_recyclelist",
       {{"customer_id", I, 0, In}, {"category_id", I, 0, In}, {"subcategory_id", I, 0, In},
        {"itemtemplate_id", I, 0, In}, {"company_id", I, 0, In}, {"Downstream_Processor", I, 0, In}}},
      {"UNIGUI_add_custpreference",
       {{"customer_id", I, 0, In}, {"tentative_quantity", I, 0, In}, {"category_id", I, 0, In},
        {"subcategory_id", I, 0, In}, {"company_id", I, 0, In}, {"itemtemplate_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_Custpreference", {{"custpreference_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_processed_actions", {{"customer_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_pending_actions", {{"customer_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_events",
       {{"customer_id", I, 0, In}, {"company_id", I, 0, In}, {"Orderby", S, 50, In}, {"AscDesc", S, 1, In}}},
      {"UNIGUI_Usp_Fetch_customer_po_list", {{"customer_id", I, 0, In}, {"company_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_equipments", {{"customer_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_routes", {{"customer_id", I, 0, In}}},
      {"UNIGUI_usp_fetch_interactions", {{"customer_id", I, 0, In}}},
      {"UNIGUI_clone_event",
       {{"vehicleschedule_id", I, 0, In}, {"customer_id", I, 0, In}, {"respperson_id", I, 0, In},
        {"newevent_id", I, 0, InOut}}},
      {"UNIGUI_usp_fetch_sort_level_jobno", {{"jobno", I, 0, In}, {"sclocation_id", I, 0, In}}},
      {"UNIGUI_fetch_selected_event_specialinstructions",
       {{"vehicleschedule_id", I, 0, In}, {"company_id", I, 0, In}}},
      {"UNIGUI_del_record",
       {{"tablename", S, 50, In}, {"fieldname", S, 50, In}, {"primarykey", I, 0, In}, {"company_id", I, 0, In}}},
      {"usp_generate_guid", {{"guidout", S, 50, InOut}}},
      {"UNIGUI_top10_sales",
       {{"fromdate", S, 10, In}, {"todate", S, 10, In}, {"type", S, 1, In}, {"reccnt", I, 0, In},
        {"company_id", I, 0, In}}},
      {"UNIGUI_usp_calculate_productivity", {{"company_id", I, 0, In}, {"fromdate", S, 10, In}, {"todate", S, 10, In}}},
  };
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  for (const auto& [proc, decls] : procs) {
    SCOPED_TRACE(proc);
    // The name carries a ';1' suffix. prepare() then reads the declared parameters from the
    // deployed database.
    data::StoredProc sp(&conn, std::string(proc) + ";1");
    sp.prepare();
    // RETURN_VALUE comes first, so there is one more parameter than declared. ASSERT stops before
    // indexing past the end.
    ASSERT_EQ(sp.params().size(), decls.size() + 1);
    EXPECT_EQ(sp.params()[0].name(), "RETURN_VALUE");
    EXPECT_EQ(sp.params()[0].direction(), ParamDirection::Result);
    // Compared by position, so the order of each table entry matters.
    for (size_t i = 0; i < decls.size(); ++i) {
      const data::Param& p = sp.params()[i + 1];
      EXPECT_EQ(p.name(), decls[i].name);
      EXPECT_EQ(p.type(), decls[i].type) << p.name();
      EXPECT_EQ(p.size(), decls[i].size) << p.name();
      EXPECT_EQ(p.direction(), decls[i].direction) << p.name();
    }
  }
}

// ------------------------------------------------------------------ listings

struct Listing {
  const char* proc;
  Args demo;                          // the demo tenant's call
  Args other;                         // the same objects with the other tenant's company; empty: none
  std::vector<std::string> columns;   // named by the forms, spelt exactly
};

std::vector<Listing> listings() {
  // Values holding the two company ids, reused by every entry.
  const Value c1(kCompany), c2(kOther);
  // Entries whose other call is empty take no company id. Those that take only a customer id get
  // their tenant checks in the tests further down.
  return {
      {"usp_fetch_sortprocess_respperson_unigui", {{"respperson_id", 2}, {"company_id", c1}},
       {{"respperson_id", 2}, {"company_id", c2}}, {"sortprocess_name"}},
      {"usp_fetch_process_flow_unigui",
       {{"company_id", c1}, {"sortprocess", "Clear Filter"}, {"showclosed", "Y"}},
       {{"company_id", c2}, {"sortprocess", "Clear Filter"}, {"showclosed", "Y"}, {"jobno", "1002"}},
       {"Customer", "Cust #", "Job", "Date In", "vehicleschedule_notes", "diffdays", "Priority", "Sort Tier",
        "Sort Progress", "Data Cert?", "Sent to IT Room?", "IT Room Status", "Ready to Bill?", "Job Notes"}},
      {"usp_fetch_jobstatus", {{"jobno", 1002}, {"company_id", c1}, {"jobstatus", "A"}},
       {{"jobno", 1002}, {"company_id", c2}, {"jobstatus", "A"}},
       {"Item Barcode", "Item Name", "Category", "Subcategory", "Item Template", "Test Result", "Deductions", "Graded",
        "Data Wiped"}},
      {"usp_fetch_jobstatus_sales", {{"jobno", 1007}, {"company_id", c1}}, {{"jobno", 1007}, {"company_id", c2}},
       {"item_barcode", "item_name", "category_name", "subcategory_name", "itemtemplate_name"}},
      {"usp_fetch_jobstatus_accounting", {{"jobno", 1002}, {"company_id", c1}}, {{"jobno", 1002}, {"company_id", c2}},
       {"respperson_name", "workdate", "timein", "timeout", "totalhrs"}},
      {"usp_fetch_dbdevices", {{"customer_id", 1}, {"company_id", c1}}, {{"customer_id", 1}, {"company_id", c2}},
       {"jobno", "Serialno", "make", "devicetype", "Host_Device_ID", "parent", "Method", "hddsize", "databearing_id",
        "Stock"}},
      {"usp_fetch_invoice", {{"customer_id", 1}, {"company_id", c1}}, {{"customer_id", 1}, {"company_id", c2}},
       {"Shipped", "ShippedDate", "InvoiceNo", "InvoiceDate", "SaleValue", "ViewInvoice", "EditInvoice", "View Invoice",
        "Edit Invoice"}},
      {"UNIGUI_usp_fetch_invoicerules_for_customer", {{"customer_id", 1}}, {},
       {"category_name", "subcategory_name", "itemtemplate_name", "always_value", "invoicerules_id"}},
      {"UNIGUI_usp_fetch_Custpreference", {{"custpreference_id", 1}}, {},
       {"Customer", "Category", "Subcategory", "Template", "TentativeQuantity", "custpreference_id"}},
      {"UNIGUI_usp_fetch_processed_actions", {{"customer_id", 1}}, {},
       {"ActionName", "ActionDate", "ActionFormat", "Employee", "CreatedDate", "Action Name", "Action Date",
        "Action Format", "Created Date"}},
      {"UNIGUI_usp_fetch_pending_actions", {{"customer_id", 1}}, {},
       {"ActionName", "ActionDate", "ActionFormat", "Employee", "CreatedDate"}},
      {"UNIGUI_usp_fetch_events",
       {{"customer_id", 1}, {"company_id", c1}, {"Orderby", "Vehicleschedule_id"}, {"AscDesc", "D"}},
       {{"customer_id", 1}, {"company_id", c2}, {"Orderby", "Vehicleschedule_id"}, {"AscDesc", "D"}},
       {"vehicleschedule_id", "Customer_Name", "vehicleschedule_Date", "vehicle_name", "sclocation_name",
        "VEHICLESCHEDULE_PICKUPDELIVERY", "route_name", "sorttype", "pickup_time", "vehicleschedule_resources",
        "Carrier", "vehicleschedule_createdby", "privatenotes", "data_cert_needed", "vehicleschedule_closedby",
        "Pickup Form", "vehicleschedule_notes"}},
      {"UNIGUI_Usp_Fetch_customer_po_list", {{"customer_id", 1}, {"company_id", c1}},
       {{"customer_id", 1}, {"company_id", c2}},
       {"PORequestID", "PONumber", "PODate", "ResppersonName", "POType", "PrintPO", "PO Request ID", "PO Number",
        "PO Date", "Respperson Name", "PO Type", "Print PO"}},
      {"UNIGUI_usp_fetch_equipments", {{"customer_id", 1}}, {},
       {"Name", "Description", "Barcode", "Dimensions", "Weight", "Cost", "Current_Lat", "Current_Lon",
        "collectiondate", "equipment_id"}},
      {"UNIGUI_usp_fetch_routes", {{"customer_id", 1}}, {},
       {"RouteName", "PickupOrder", "PickupType", "Schedule", "Route Name", "Pickup Order", "Pickup Type"}},
      {"UNIGUI_usp_fetch_interactions", {{"customer_id", 1}}, {},
       {"ContactDate", "ContactNotes", "ContactType", "URL", "Contact Date", "Contact Notes", "Contact Type"}},
      {"UNIGUI_usp_fetch_sort_level_jobno", {{"jobno", 1001}, {"sclocation_id", 1}}, {},
       {"sort_level_id", "display_value"}},
      {"UNIGUI_fetch_selected_event_specialinstructions", {{"vehicleschedule_id", 1001}, {"company_id", c1}},
       {{"vehicleschedule_id", 1001}, {"company_id", c2}},
       {"event_specialinstructions_id", "event_specialinstruction", "Selected"}},
      {"UNIGUI_top10_sales",
       {{"fromdate", day(-400)}, {"todate", day(0)}, {"type", "V"}, {"reccnt", 10}, {"company_id", c1}}, {},
       {"itemtemplate_name", "value", "cnt"}},
      {"UNIGUI_usp_calculate_productivity", {{"company_id", c1}, {"fromdate", day(-400)}, {"todate", day(0)}}, {},
       {"respperson_name", "itemcount", "deductioncount", "testresultscount", "compounditemcount"}},
  };
}

TEST(SessionProcedures, ListingsReturnTheNamedColumnsWithRowsOfTheTenantOnly) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  for (const Listing& l : listings()) {
    SCOPED_TRACE(l.proc);
    // The demo call must open a result set with rows, so a listing whose demo data has gone fails
    // here.
    auto sp = call(conn, l.proc, l.demo);
    ASSERT_TRUE(sp->active());
    EXPECT_GT(sp->recordCount(), 0);
    const auto cols = columnsOf(*sp);
    // Only presence is checked; extra columns and column order are free.
    for (const auto& c : l.columns) EXPECT_NE(std::find(cols.begin(), cols.end(), c), cols.end()) << "column " << c;
    if (!l.other.empty()) {
      // The other tenant's company id on the same objects must give no rows.
      EXPECT_EQ(rowsOf(*call(conn, l.proc, l.other)), 0);
    }
  }
}

// Lists that get only a customer id take the tenant from the customer: rows filed under the demo
// customer's id but belonging to the other company never show.
TEST(SessionProcedures, CustomerListsIgnoreRowsOfAnotherCompanyUnderTheSameCustomerId) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  // Row count of each listing before the other company's rows are added, kept in listings() order.
  std::vector<std::pair<const char*, int>> before;
  for (const Listing& l : listings()) before.emplace_back(l.proc, rowsOf(*call(conn, l.proc, l.demo)));

  // Each inserted row carries the other company's id but the demo customer 1 or demo event 1001.
  // Only a filter on the company can keep these rows out of the demo lists.
  const data::Binds b = {{"c2", kOther}};
  conn.execute("INSERT INTO invoicerules (company_id, customer_id, category_id, always_value) VALUES (:c2, 1, 7, 'Add')", b);
  conn.execute("INSERT INTO custpreference (company_id, customer_id, category_id, tentative_quantity) VALUES (:c2, 1, 7, 3)", b);
  conn.execute("INSERT INTO customer_actions (company_id, customer_id, actions_id, processed) VALUES (:c2, 1, 5, 'Y')", b);
  conn.execute("INSERT INTO customer_actions (company_id, customer_id, actions_id, processed) VALUES (:c2, 1, 5, 'N')", b);
  conn.execute("INSERT INTO equipment (company_id, customer_id, equipment_name) VALUES (:c2, 1, 'Leaked')", b);
  conn.execute("INSERT INTO route_customer (company_id, route_id, customer_id, pickup_order) VALUES (:c2, 4, 1, 9)", b);
  conn.execute("INSERT INTO interactions (company_id, customer_id, contacttype) VALUES (:c2, 1, 'Leaked')", b);
  conn.execute("INSERT INTO sort_level (company_id, display_value, sort_level) VALUES (:c2, 'Leaked', 0)", b);
  conn.execute("INSERT INTO databearingdevices (company_id, customer_id, serialno) VALUES (:c2, 1, 'Leaked')", b);
  conn.execute("INSERT INTO invoice (company_id, customer_id, invoiceno) VALUES (:c2, 1, 'Leaked')", b);
  conn.execute("INSERT INTO porequest (company_id, customer_id, ponumber) VALUES (:c2, 1, 'Leaked')", b);
  conn.execute("INSERT INTO vehicleschedule_specialinstructions (company_id, vehicleschedule_id, "
               "event_specialinstructions_id) VALUES (:c2, 1001, 5)", b);

  // A fresh listings() has the same order, so index i matches before[i].
  const auto all = listings();
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(all[i].proc);
    // Each count must equal its earlier value exactly, not merely stay non-zero.
    EXPECT_EQ(rowsOf(*call(conn, all[i].proc, all[i].demo)), before[i].second);
  }
}

// A customer id alone may name another tenant's customer: on a session's connection these lists
// show nothing for a customer of another company, and the same rows as before for its own.
TEST(SessionProcedures, ListsTakingOnlyACustomerIdKeepToTheSessionsCompany) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  const std::vector<std::string> customerOnly = {
      "UNIGUI_usp_fetch_invoicerules_for_customer", "UNIGUI_usp_fetch_Custpreference",
      "UNIGUI_usp_fetch_processed_actions",         "UNIGUI_usp_fetch_pending_actions",
      "UNIGUI_usp_fetch_equipments",                "UNIGUI_usp_fetch_routes",
      "UNIGUI_usp_fetch_interactions"};
  int checked = 0;
  for (const Listing& l : listings()) {
    if (std::find(customerOnly.begin(), customerOnly.end(), l.proc) == customerOnly.end()) continue;
    SCOPED_TRACE(l.proc);
    ++checked;
    // With no tenant the connection applies no company scope, which gives the reference count.
    conn.setTenant(std::nullopt);
    const int unscoped = rowsOf(*call(conn, l.proc, l.demo));
    ASSERT_GT(unscoped, 0);
    conn.setTenant(kCompany);
    // Scoping to the customer's own company must leave every row visible.
    EXPECT_EQ(rowsOf(*call(conn, l.proc, l.demo)), unscoped);
    // Both the other company and company 0 must see nothing, so 0 does not act as a wildcard.
    for (int64_t tenant : {int64_t{kOther}, int64_t{0}}) {
      conn.setTenant(tenant);
      EXPECT_EQ(rowsOf(*call(conn, l.proc, l.demo)), 0) << "tenant " << tenant;
    }
  }
  // Fails if a name in customerOnly matches no listing, which the loop would otherwise skip
  // silently.
  EXPECT_EQ(checked, static_cast<int>(customerOnly.size()));
  // Add Stock's open jobs of a customer, likewise.
  conn.setTenant(std::nullopt);
  const Args demoCustomer = {{"customer_id", 1}};
  // This procedure also takes only a customer id. The demo customer must have open jobs without a
  // tenant and none under the other company.
  ASSERT_GT(rowsOf(*call(conn, "UNIGUI_usp_fetch_open_jobnos", demoCustomer)), 0);
  conn.setTenant(kOther);
  EXPECT_EQ(rowsOf(*call(conn, "UNIGUI_usp_fetch_open_jobnos", demoCustomer)), 0);
}

// ------------------------------------------------------------------ writing procedures

struct Write {
  const char* proc;
  Args args;
  std::vector<std::string> checks;   // each counts exactly the rows the call must leave
};

TEST(SessionProcedures, WritingProceduresStoreRowsOfTheCallersCompany) {
  // Each write runs once, in order, on one database. Each check matches every written value, so a
  // value stored wrongly leaves the count at 0. Two rules are checked this way: the rule text
  // 'add' must be stored as 'Add', and update_process_throughput must both update process_flow and
  // log the stage change in process_flow_history.
  const std::vector<Write> writes = {
      {"add_dbdevices",
       {{"custid", 1}, {"jobno", 1001}, {"sno", "NEW-SN-1"}, {"make", "Crucial"}, {"devicetype", "Hard Drive"},
        {"respperson_id", 2}, {"host_device_id", "HOST-X"}, {"parent", "HOST-X"}, {"method", "W"},
        {"hddsize", "2TB"}, {"company_id", kCompany}},
       {"SELECT count(*) FROM databearingdevices WHERE serialno = 'NEW-SN-1' AND company_id = 1 AND customer_id = 1 "
        "AND jobno = 1001 AND method = 'W' AND hddsize = '2TB' AND parent = 'HOST-X' AND respperson_id = 2"}},
      // No wipe method chosen: stored without one.
      {"add_dbdevices",
       {{"custid", 1}, {"jobno", 0}, {"sno", "NEW-SN-2"}, {"respperson_id", 2}, {"company_id", kCompany}},
       {"SELECT count(*) FROM databearingdevices WHERE serialno = 'NEW-SN-2' AND method IS NULL AND jobno IS NULL"}},
      {"add_invoicerules_customer",
       {{"customer_id", 1}, {"category_id", 2}, {"subcategory_id", 4}, {"itemtemplate_id", 5}, {"always_Value", "add"},
        {"company_id", kCompany}},
       {"SELECT count(*) FROM invoicerules WHERE company_id = 1 AND customer_id = 1 AND itemtemplate_id = 5 "
        "AND always_value = 'Add'"}},
      {"UNIGUI_Add_recyclelist",
       {{"customer_id", 2}, {"category_id", 3}, {"subcategory_id", 6}, {"itemtemplate_id", 7}, {"company_id", kCompany},
        {"Downstream_Processor", 4}},
       {"SELECT count(*) FROM recyclelist WHERE company_id = 1 AND customer_id = 2 AND itemtemplate_id = 7 "
        "AND downstream_processor = 4"}},
      {"UNIGUI_add_custpreference",
       {{"customer_id", 3}, {"tentative_quantity", 40}, {"category_id", 2}, {"subcategory_id", 5},
        {"company_id", kCompany}, {"itemtemplate_id", 6}},
       {"SELECT count(*) FROM custpreference WHERE company_id = 1 AND customer_id = 3 AND itemtemplate_id = 6 "
        "AND tentative_quantity = 40"}},
      {"update_process_throughput",
       {{"jobno", 1002}, {"sortprocess", "Testing"}, {"priority", "High"}, {"status", "Sent"},
        {"old_sortprocess", "Sorting"}, {"respperson_id", 2}, {"datacert", "Physical"}},
       {"SELECT count(*) FROM process_flow WHERE company_id = 1 AND jobnumber = 1002 AND sortprocess = 'Testing' "
        "AND priority = 'High' AND status = 'Sent' AND datacert = 'Physical' AND respperson_id = 2",
        "SELECT count(*) FROM process_flow_history WHERE company_id = 1 AND jobnumber = 1002 "
        "AND old_sortprocess = 'Sorting' AND sortprocess = 'Testing'"}},
  };
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  for (const Write& w : writes) {
    SCOPED_TRACE(w.proc);
    // Every check must count 0 before the call, so the 1 afterwards comes from this call alone.
    for (const auto& sql : w.checks) ASSERT_EQ(count(conn, sql), 0) << sql;
    // The returned handle is dropped. A refused call would throw and fail the test here.
    call(conn, w.proc, w.args);
    for (const auto& sql : w.checks) EXPECT_EQ(count(conn, sql), 1) << sql;
  }
  // What was added shows in the lists the workbench reads.
  EXPECT_EQ(column(*call(conn, "UNIGUI_usp_fetch_Custpreference", {{"custpreference_id", 3}}), "Template").back(),
            "ISR 4331 Router");
  // Job 1002, moved to the Testing stage above, now matches the Testing filter as a single row.
  EXPECT_EQ(column(*call(conn, "usp_fetch_process_flow_unigui",
                         {{"company_id", kCompany}, {"sortprocess", "Testing"}, {"showclosed", "Y"}, {"jobno", "1002"}}),
                   "Job"),
            std::vector<std::string>{"1002"});
}

struct Refusal {
  const char* why;
  const char* proc;
  Args args;
  const char* table;   // whose rows must stay as they were
};

TEST(SessionProcedures, WritingProceduresRefuseAnotherCompanysRowsAndWriteNothing) {
  const Args device = {{"custid", 1}, {"jobno", 1001}, {"sno", "X"}, {"respperson_id", 1}, {"company_id", kCompany}};
  // Copies the base arguments with one value replaced. A name that is absent leaves the copy
  // unchanged.
  auto with = [](Args a, const std::string& name, Value v) {
    for (auto& [n, value] : a)
      if (n == name) value = v;
    return a;
  };
  const Args rule = {{"customer_id", 1}, {"category_id", 1}, {"subcategory_id", 1}, {"itemtemplate_id", 1},
                     {"always_Value", "Ask"}, {"company_id", kCompany}};
  const Args recycle = {{"customer_id", 1}, {"category_id", 1}, {"subcategory_id", 1}, {"itemtemplate_id", 1},
                        {"company_id", kCompany}, {"Downstream_Processor", 4}};
  const Args pref = {{"customer_id", 1}, {"tentative_quantity", 1}, {"category_id", 1}, {"subcategory_id", 1},
                     {"company_id", kCompany}, {"itemtemplate_id", 1}};
  // Each case breaks one rule of an otherwise accepted call. The breaks are: a customer, job,
  // category, template, processor or event of the other company; a job of another customer; an
  // unknown employee; a missing company; a rule text other than Add or Ask; or a subcategory or
  // template outside its parent.
  const std::vector<Refusal> cases = {
      {"customer of the other company", "add_dbdevices", with(device, "custid", 9), "databearingdevices"},
      {"job of the other company", "add_dbdevices", with(device, "jobno", 5001), "databearingdevices"},
      {"job of another customer", "add_dbdevices", with(device, "jobno", 1004), "databearingdevices"},
      {"no company", "add_dbdevices", with(device, "company_id", Value()), "databearingdevices"},
      {"category of the other company", "add_invoicerules_customer", with(rule, "category_id", 7), "invoicerules"},
      {"rule neither Add nor Ask", "add_invoicerules_customer", with(rule, "always_Value", "Yes"), "invoicerules"},
      {"customer of the other company", "add_invoicerules_customer", with(rule, "customer_id", 9), "invoicerules"},
      {"processor of the other company", "UNIGUI_Add_recyclelist", with(recycle, "Downstream_Processor", 3),
       "recyclelist"},
      {"subcategory outside the category", "UNIGUI_Add_recyclelist", with(recycle, "subcategory_id", 4), "recyclelist"},
      {"template outside the subcategory", "UNIGUI_Add_recyclelist", with(recycle, "itemtemplate_id", 5), "recyclelist"},
      {"template of the other company", "UNIGUI_add_custpreference", with(pref, "itemtemplate_id", 16),
       "custpreference"},
      {"job of the other company", "update_process_throughput",
       {{"jobno", 5001}, {"sortprocess", "Testing"}, {"respperson_id", 1}}, "process_flow_history"},
      {"unknown employee", "update_process_throughput", {{"jobno", 1002}, {"sortprocess", "Testing"}, {"respperson_id", 99}},
       "process_flow_history"},
      {"event of the other company", "UNIGUI_clone_event", {{"vehicleschedule_id", 5001}, {"respperson_id", 1}},
       "vehicleschedule"},
      {"customer of the other company", "UNIGUI_clone_event",
       {{"vehicleschedule_id", 0}, {"customer_id", 9}, {"respperson_id", 1}}, "vehicleschedule"},
  };
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  // Job 5001's Receiving row belongs to the other company. It must still be there after all
  // refusals, so the refused throughput update left it alone.
  const std::string flow5001 = "SELECT count(*) FROM process_flow WHERE jobnumber = 5001 AND sortprocess = 'Receiving'";
  for (const Refusal& r : cases) {
    SCOPED_TRACE(std::string(r.proc) + ": " + r.why);
    // Total rows of the case's table, taken just before the call.
    const int64_t rows = count(conn, std::string("SELECT count(*) FROM ") + r.table);
    // A refusal must surface as DatabaseError. The recount after it shows nothing was partly
    // written.
    EXPECT_THROW(call(conn, r.proc, r.args), data::DatabaseError);
    EXPECT_EQ(count(conn, std::string("SELECT count(*) FROM ") + r.table), rows);
  }
  EXPECT_EQ(count(conn, flow5001), 1);
}

TEST(SessionProcedures, CloneEventCopiesAnEventOrStartsOneForTheCustomer) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  // The new event's id is its job number, after every existing one.
  const int64_t lastJob = count(conn, "SELECT MAX(vehicleschedule_id) FROM vehicleschedule");

  // With customer_id 0, event 1001 is copied. The new id comes back through the in-out parameter
  // newevent_id.
  auto copy = call(conn, "UNIGUI_clone_event", {{"vehicleschedule_id", 1001}, {"customer_id", 0}, {"respperson_id", 2}});
  const int copied = copy->paramByName("newevent_id").asInteger();
  EXPECT_GT(copied, lastJob);
  // Joins the new event to event 1001 to compare each copied column. It also checks the fixed
  // values a copy gets: status 'O', received 'N', and the caller as creator.
  const std::string same =
      "SELECT count(*) FROM vehicleschedule n JOIN vehicleschedule o ON o.vehicleschedule_id = 1001 "
      "WHERE n.vehicleschedule_id = :id AND n.company_id = 1 AND n.customer_id = o.customer_id "
      "AND n.vehicle_id = o.vehicle_id AND n.vehicleschedule_notes = o.vehicleschedule_notes "
      "AND n.status = 'O' AND n.received = 'N' AND n.vehicleschedule_createdby = 2 "
      "AND n.pickup_time = o.pickup_time AND n.vehicleschedule_pickupdelivery = o.vehicleschedule_pickupdelivery";
  EXPECT_EQ(count(conn, same, {{"id", copied}}), 1);
  // The copy keeps the event's special instructions.
  EXPECT_EQ(column(*call(conn, "UNIGUI_fetch_selected_event_specialinstructions",
                         {{"vehicleschedule_id", copied}, {"company_id", kCompany}}),
                   "Selected"),
            column(*call(conn, "UNIGUI_fetch_selected_event_specialinstructions",
                         {{"vehicleschedule_id", 1001}, {"company_id", kCompany}}),
                   "Selected"));

  // With event id 0, a new event is started for customer 2 instead of a copy. The check below
  // expects location 2 and the caller as creator.
  auto fresh = call(conn, "UNIGUI_clone_event", {{"vehicleschedule_id", 0}, {"customer_id", 2}, {"respperson_id", 3}});
  const int created = fresh->paramByName("newevent_id").asInteger();
  EXPECT_EQ(count(conn,
                  "SELECT count(*) FROM vehicleschedule WHERE vehicleschedule_id = :id AND customer_id = 2 "
                  "AND company_id = 1 AND sclocation_id = 2 AND vehicleschedule_createdby = 3",
                  {{"id", created}}),
            1);
  // Both show in the customer's events list, newest first.
  EXPECT_EQ(column(*call(conn, "UNIGUI_usp_fetch_events",
                         {{"customer_id", 2}, {"company_id", kCompany}, {"Orderby", "vehicleschedule_id"}, {"AscDesc", "D"}}),
                   "vehicleschedule_id")
                .front(),
            std::to_string(created));
}

// ------------------------------------------------------------------ the workbench's delete

TEST(SessionProcedures, DeleteRecordDeletesOnlyWhitelistedRowsOfTheCallersCompany) {
  // Each permitted table with its key column, in the mixed-case spellings the procedure must
  // accept.
  const std::vector<std::pair<const char*, const char*>> allowed = {
      {"recyclelist", "recyclelist_id"}, {"InvoiceRules", "Invoicerules_id"}, {"custpreference", "custpreference_id"},
      {"databearingdevices", "Databearing_id"}, {"notes", "notes_id"}, {"equipment", "equipment_id"}};
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  for (const auto& [table, key] : allowed) {
    SCOPED_TRACE(table);
    // Lowest key among each company's rows, so that one row of each company is known to exist.
    const std::string idOf = std::string("SELECT MIN(") + key + ") FROM " + table + " WHERE company_id = :c";
    const int64_t mine = count(conn, idOf, {{"c", kCompany}}), theirs = count(conn, idOf, {{"c", kOther}});
    const std::string exists = std::string("SELECT count(*) FROM ") + table + " WHERE " + key + " = :id";
    ASSERT_EQ(count(conn, exists, {{"id", mine}}), 1);
    ASSERT_EQ(count(conn, exists, {{"id", theirs}}), 1);

    // Not wrapped in EXPECT_THROW: another company's row must be skipped without an error, and the
    // row check below shows it survived.
    call(conn, "UNIGUI_del_record", {{"tablename", table}, {"fieldname", key}, {"primarykey", theirs}, {"company_id", kCompany}});
    EXPECT_EQ(count(conn, exists, {{"id", theirs}}), 1) << "another company's row was deleted";
    auto sp = call(conn, "UNIGUI_del_record",
                   {{"tablename", table}, {"fieldname", key}, {"primarykey", mine}, {"company_id", kCompany}});
    EXPECT_EQ(count(conn, exists, {{"id", mine}}), 0);
    // RETURN_VALUE is expected to be 1 after the demo row is deleted.
    EXPECT_EQ(sp->paramByName("RETURN_VALUE").asInteger(), 1);
  }
}

TEST(SessionProcedures, DeleteRecordRefusesOtherTablesFieldsAndHostileTexts) {
  // Refused inputs: tables outside the list, a listed table with any field but its own key, and
  // names carrying extra SQL, a comment mark, brackets, a schema prefix, a trailing space, or
  // nothing at all. Each must fail with the 'cannot be deleted' message.
  const std::vector<std::pair<const char*, const char*>> refused = {
      {"customer", "customer_id"},
      {"item", "item_id"},
      {"respperson", "respperson_id"},
      {"recyclelist", "customer_id"},
      {"recyclelist", "company_id"},
      {"notes", "recyclelist_id"},
      {"recyclelist; DELETE FROM item", "recyclelist_id"},
      {"recyclelist", "recyclelist_id OR 1=1"},
      {"recyclelist --", "recyclelist_id"},
      {"[recyclelist]", "recyclelist_id"},
      {"dbo.recyclelist", "recyclelist_id"},
      {"recyclelist ", "recyclelist_id"},
      {"", ""},
  };
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  // Tables that any refused call could touch; their row counts must not change.
  const char* tables[] = {"recyclelist", "customer", "item", "notes", "respperson"};
  auto counts = [&] {
    std::vector<int64_t> out;
    for (const char* t : tables) out.push_back(count(conn, std::string("SELECT count(*) FROM ") + t));
    return out;
  };
  const auto before = counts();
  for (const auto& [table, field] : refused) {
    SCOPED_TRACE(std::string(table) + " / " + field);
    try {
      call(conn, "UNIGUI_del_record", {{"tablename", table}, {"fieldname", field}, {"primarykey", 1}, {"company_id", kCompany}});
      // Reached only if the call returned normally.
      ADD_FAILURE() << "no error";
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be deleted"), std::string::npos) << e.what();
    }
  }
  // Without company_id, even a permitted table and key are refused.
  EXPECT_THROW(call(conn, "UNIGUI_del_record", {{"tablename", "recyclelist"}, {"fieldname", "recyclelist_id"}, {"primarykey", 1}}),
               data::DatabaseError);
  EXPECT_EQ(counts(), before);
}

// ------------------------------------------------------------------ behaviour of the lists

TEST(SessionProcedures, ProcessFlowFilters) {
  struct Case {
    const char* what;
    Args args;
    const char* expected;   // counts the rows the filter must give
  };
  // Each filter's expected count comes from plain SQL on process_flow. Customer names match in any
  // case. A job number matches as a prefix, so 101 gives jobs 1010 to 1019. % and _ are plain
  // characters, so those cases match nothing.
  const std::vector<Case> cases = {
      {"all stages, closed included", {{"sortprocess", "Clear Filter"}, {"showclosed", "Y"}},
       "SELECT count(*) FROM process_flow WHERE company_id = 1"},
      {"closed excluded", {{"sortprocess", "Clear Filter"}, {"showclosed", "N"}},
       "SELECT count(*) FROM process_flow WHERE company_id = 1 AND closed <> 'Y'"},
      {"one stage", {{"sortprocess", "Sorting"}, {"showclosed", "Y"}},
       "SELECT count(*) FROM process_flow WHERE company_id = 1 AND sortprocess = 'Sorting'"},
      {"customer name, any case", {{"sortprocess", "Clear Filter"}, {"showclosed", "Y"}, {"customername", "brightLINE"}},
       "SELECT count(*) FROM process_flow WHERE company_id = 1 AND customer_id = 2"},
      {"job number prefix", {{"sortprocess", "Clear Filter"}, {"showclosed", "Y"}, {"jobno", "101"}},
       "SELECT count(*) FROM process_flow WHERE company_id = 1 AND jobnumber BETWEEN 1010 AND 1019"},
      {"wildcards are plain text", {{"sortprocess", "Clear Filter"}, {"showclosed", "Y"}, {"customername", "%"}},
       "SELECT 0"},
      {"job wildcard is plain text", {{"sortprocess", "Clear Filter"}, {"showclosed", "Y"}, {"jobno", "10_2"}},
       "SELECT 0"},
  };
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Args args = c.args;
    // company_id is appended to every case, so the case table leaves it out.
    args.emplace_back("company_id", kCompany);
    const int64_t expected = count(conn, c.expected);
    // A non-zero expected count rules out a filter that matches nothing by accident. Only the
    // 'SELECT 0' cases may expect no rows.
    if (std::string(c.expected) != "SELECT 0") {
      EXPECT_GT(expected, 0);
    }
    EXPECT_EQ(rowsOf(*call(conn, "usp_fetch_process_flow_unigui", args)), expected);
  }
}

TEST(SessionProcedures, JobStatusSplitsTheJobsItemsByProgress) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  // Give one item of the job every step so that each group has members.
  conn.execute("UPDATE item SET grade_abbreviation = 'A', datawipe = 'Y' WHERE item_barcode = 'DM000129'");
  conn.execute("INSERT INTO item_deductions (company_id, item_id, deduction_description_id) "
               "SELECT company_id, item_id, 1 FROM item WHERE item_barcode = 'DM000129'");
  conn.execute("INSERT INTO manual_testresults (company_id, item_id, testconditions_id) "
               "SELECT company_id, item_id, 1 FROM item WHERE item_barcode = 'DM000129'");
  // The job is read from that item rather than fixed.
  const int job = static_cast<int>(count(conn, "SELECT jobnumber FROM item WHERE item_barcode = 'DM000129'"));
  auto status = [&](const char* s) {
    return call(conn, "usp_fetch_jobstatus", {{"jobno", job}, {"company_id", kCompany}, {"jobstatus", s}});
  };
  // A gives every item of the job. C rows show Yes for every step and Y rows show No, and C, P and
  // Y together must add up to A.
  const int all = rowsOf(*status("A")), complete = rowsOf(*status("C")), partial = rowsOf(*status("P")),
            none = rowsOf(*status("Y"));
  EXPECT_EQ(all, count(conn, "SELECT count(*) FROM item WHERE company_id = 1 AND jobnumber = :j", {{"j", job}}));
  EXPECT_EQ(complete + partial + none, all);
  EXPECT_GT(complete, 0);
  auto done = status("C");
  for (const char* step : {"Test Result", "Deductions", "Graded", "Data Wiped"})
    for (const auto& v : column(*done, step)) EXPECT_EQ(v, "Yes") << step;
  auto untouched = status("Y");
  for (const char* step : {"Test Result", "Deductions", "Graded", "Data Wiped"})
    for (const auto& v : column(*untouched, step)) EXPECT_EQ(v, "No") << step;
}

TEST(SessionProcedures, SortableListsOrderByKnownColumnsOnly) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  // Serial numbers of customer 1's devices, sorted by the given column and direction, 'A' or 'D'.
  auto devices = [&](const char* by, const char* dir) {
    return column(*call(conn, "usp_fetch_dbdevices",
                        {{"customer_id", 1}, {"company_id", kCompany}, {"orderby", by}, {"ascdesc", dir}}),
                  "Serialno");
  };
  // The column name matches in any case. For the three devices, descending must be the exact
  // reverse of ascending.
  auto up = devices("Serialno", "A"), down = devices("serialno", "D");
  ASSERT_EQ(up.size(), 3u);
  EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
  EXPECT_EQ(std::vector<std::string>(up.rbegin(), up.rend()), down);
  // Unknown or hostile sort texts fall back to the list's own order.
  const auto byId = devices("databearing_id", "A");
  EXPECT_EQ(devices("serialno; DROP TABLE item", "A"), byId);
  EXPECT_EQ(devices("", ""), byId);
  // The item table still has rows, so the DROP text ran no statement.
  EXPECT_GT(count(conn, "SELECT count(*) FROM item"), 0);

  auto dates = column(*call(conn, "UNIGUI_usp_fetch_events",
                            {{"customer_id", 1}, {"company_id", kCompany}, {"Orderby", "vehicleschedule_Date"}, {"AscDesc", "D"}}),
                      "vehicleschedule_Date");
  ASSERT_EQ(dates.size(), 3u);
  // With 'D' the dates must be non-increasing.
  EXPECT_TRUE(std::is_sorted(dates.rbegin(), dates.rend()));
  // An unknown sort column and direction must still return all three events.
  EXPECT_EQ(rowsOf(*call(conn, "UNIGUI_usp_fetch_events",
                         {{"customer_id", 1}, {"company_id", kCompany}, {"Orderby", "1; DELETE FROM customer"}, {"AscDesc", "x"}})),
            3);
}

TEST(SessionProcedures, RoutesDescribeThePickupRule) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  auto routes = call(conn, "UNIGUI_usp_fetch_routes", {{"customer_id", 1}});
  // The Schedule text spells out the route's pickup rule: a weekday, one day per quarter, or a
  // monthly weekday.
  EXPECT_EQ(column(*routes, "RouteName"), (std::vector<std::string>{"Downtown Weekly", "Quarterly Sweep"}));
  EXPECT_EQ(column(*routes, "PickupType"), (std::vector<std::string>{"Weekly", "Quarterly"}));
  EXPECT_EQ(column(*routes, "Schedule"),
            (std::vector<std::string>{"Every Tuesday", "Q1 1st Monday, Q2 1st Monday, Q3 2nd Wednesday, Q4 1st Friday"}));
  // Customer 5 is first on its route and has a monthly rule.
  auto north = call(conn, "UNIGUI_usp_fetch_routes", {{"customer_id", 5}});
  EXPECT_EQ(column(*north, "Schedule"), std::vector<std::string>{"2nd Thursday of every month"});
  EXPECT_EQ(column(*north, "Pickup Order"), std::vector<std::string>{"1"});
}

TEST(SessionProcedures, DashboardFiguresCountTheTenantsWorkInThePeriod) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  const std::string from = day(-400), to = day(0);
  const data::Binds period = {{"f", from}, {"t", to}};
  // Runs the top-sales listing for one company over the whole period, with n capping the number of
  // rows.
  auto sales = [&](const char* type, int n, int company) {
    return call(conn, "UNIGUI_top10_sales",
                {{"fromdate", from}, {"todate", to}, {"type", type}, {"reccnt", n}, {"company_id", company}});
  };
  // All of the tenant's sales of the period, and none of the other tenant's.
  int64_t sold = 0;
  auto everything = sales("Q", 100, kCompany);
  // With a cap of 100 every row is returned, so the cnt column must sum to the company's sold
  // stock items in the period.
  for (const auto& n : column(*everything, "cnt")) sold += std::stoll(n);
  EXPECT_EQ(sold, count(conn, "SELECT count(*) FROM item WHERE company_id = 1 AND stock_item_flag = 'S' "
                              "AND solddate >= :f AND solddate <= :t", period));
  auto top3 = sales("V", 3, kCompany);
  auto values = column(*top3, "value");
  ASSERT_EQ(values.size(), 3u);
  // Values must be non-increasing when compared as numbers, not as text.
  EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend(), [](const std::string& a, const std::string& b) {
    return std::stod(a) < std::stod(b);
  }));
  // A cap of 0 acts as 10 rows, or fewer when the full list is shorter.
  EXPECT_EQ(rowsOf(*sales("V", 0, kCompany)), std::min<int>(10, everything->recordCount()));
  // Dates must be in ISO form; a slashed date raises an error.
  EXPECT_THROW(call(conn, "UNIGUI_top10_sales", {{"fromdate", "01/02/2024"}, {"todate", to}, {"type", "V"}, {"reccnt", 10}, {"company_id", kCompany}}),
               data::DatabaseError);

  auto work = call(conn, "UNIGUI_usp_calculate_productivity", {{"company_id", kCompany}, {"fromdate", from}, {"todate", to}});
  int64_t items = 0;
  // Items per employee must add up to the company's items with an employee that were added in the
  // period.
  for (const auto& n : column(*work, "itemcount")) items += std::stoll(n);
  EXPECT_EQ(items, count(conn, "SELECT count(*) FROM item WHERE company_id = 1 AND respperson_id IS NOT NULL "
                               "AND stockadded_on >= :f AND stockadded_on <= :t", period));
  // No employee of the other company may appear.
  for (const auto& name : column(*work, "respperson_name")) EXPECT_NE(name, "Otto Other");
  // A period with no work gives no rows.
  EXPECT_EQ(rowsOf(*call(conn, "UNIGUI_usp_calculate_productivity",
                         {{"company_id", kCompany}, {"fromdate", "2001-01-01"}, {"todate", "2001-12-31"}})),
            0);
}

}  // namespace
