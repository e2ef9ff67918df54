/*
 * Seeds a database with two demo tenants, their reference rows, catalogue, customers, jobs and
 * items, and creates the database first when it does not exist yet. loadDemoData inserts most
 * tables with explicit ids in dependency order: companies and locations, then staff, catalogue,
 * customers and jobs, then items and the rows that point at them. The other demo loaders are
 * called from inside it. ensureDemoDatabases is the entry point: for each URI it prepares a SQLite
 * file path or a PostgreSQL database, and fills the schema and demo rows only when the database is
 * empty. One running itemId and one job list are shared between the item loops, so the order of
 * those loops fixes every generated id.
 */
#include "database/demo/demo.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo_dashboard.h"
#include "database/demo/demo_import.h"
#include "database/demo/demo_wizard.h"
#include "database/demo/demo_intake.h"
#include "database/demo/demo_accounting.h"
#include "database/demo/demo_audit.h"
#include "database/demo/demo_customers.h"
#include "database/demo/demo_lists.h"
#include "database/demo/demo_quality.h"
#include "database/demo/demo_checklists.h"
#include "database/demo/demo_reports.h"
#include "database/demo/demo_wallet.h"
#include "database/demo/demo_carbon.h"
#include "database/demo/demo_contents.h"
#include "database/demo/demo_wipe.h"
#include "database/demo/demo_sfa.h"
#include "database/demo/demo_templates.h"
#include "database/demo/demo_returns.h"
#include "database/passwords.h"
#include "database/schema.h"

namespace db {
namespace {

using data::Value;
using Rows = std::vector<std::vector<Value>>;

// Passes the negated count to isoDateFromToday, so a positive daysAgo asks for a day in the past;
// the rows below use the returned string as a date column and also prefix clock times to it.
std::string isoDate(int daysAgo) { return isoDateFromToday(-daysAgo); }

// One catalogue row of company 1. Its id is also its 1-based position in kTemplates, which the
// item loops depend on when they index kTemplates[id - 1]; weight and carbon are copied into every
// item made from it.
struct Template {
  int id, category, subcategory;
  const char* name;
  const char* type;       // category_type
  const char* activity;   // defaultactivity
  const char* manufacturer;
  double weight;
  double carbon;
};

// Company 1's catalogue: every item type occurs.
const std::vector<Template> kTemplates = {
    {1, 1, 1, "Latitude 5420 Laptop", "S", "R", "Dellmont", 3.5, 210.0},
    {2, 1, 1, "ThinkPad T14 Laptop", "S", "R", "Lenara", 3.2, 205.0},
    {3, 1, 2, "OptiPlex 7090 Desktop", "C", "E", "Dellmont", 12.0, 320.0},
    {4, 1, 3, "PowerEdge R740 Server", "C", "E", "Dellmont", 28.0, 910.0},
    {5, 2, 4, "Catalyst 2960 Switch", "S", "R", "Cirrus", 8.0, 150.0},
    {6, 2, 5, "ISR 4331 Router", "S", "R", "Cirrus", 9.5, 160.0},
    {7, 3, 6, "Galaxy S21 Phone", "S", "R", "Samsan", 0.4, 55.0},
    {8, 3, 7, "IP Phone 8841", "S", "S", "Cirrus", 1.2, 20.0},
    {9, 4, 8, "2.5in SATA Hard Drive", "S", "E", "Seaforth", 0.2, 12.0},
    {10, 4, 9, "Mixed Drive Pallet", "R", "S", "", 0.0, 0.0},
    {11, 4, 9, "E-waste Placeholder Lot", "P", "S", "", 0.0, 0.0},
    {12, 5, 10, "24in LCD Monitor", "S", "R", "Viewline", 9.0, 120.0},
    {13, 5, 11, "Circuit Board Assay", "A", "S", "", 5.0, 40.0},
    {14, 6, 12, "Onsite Data Destruction", "V", "E", "", 0.0, 0.0},
    {15, 6, 13, "Pickup Service", "V", "E", "", 0.0, 0.0},
};
// Templates the stand-alone items are drawn from (not the compound, service or placeholder ones
// more than now and then).
const std::vector<int> kItemTemplates = {1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9, 12, 12, 1, 2, 7, 13, 11, 14, 15};

// Indexed by n % 8 in addItem. The last entry has no characters, so an item whose n % 8 is 7 gets
// a null grade_abbreviation instead of a grade.
const char* const kGrades[] = {"AA", "A", "B", "C", "D", "E", "U", ""};
constexpr int kNorthLocation = demo::kNorthLocationId;

}  // namespace

// Each table is counted on its own and filled only when it has no rows, so calling this again adds
// no duplicates and a table that already has rows is left as it is.
void ensureReferenceData(data::Connection& conn) {
  // The table name is concatenated straight into the SQL; it is only ever called with the literal
  // names below.
  auto empty = [&](const char* table) {
    return conn.select(std::string("SELECT count(*) FROM ") + table).rows[0][0].asInt64() == 0;
  };
  if (empty("grade"))
    insertAll(conn, "grade", {"grade_abbreviation", "grade_description"},
              {{"AA", "Like new"}, {"A", "Excellent"}, {"B", "Good"}, {"C", "Fair"}, {"D", "Poor"},
               {"E", "For parts"}, {"U", "Untested"}});
  if (empty("unigui_r2_values"))
    insertAll(conn, "unigui_r2_values", {"r2description", "r2type"},
              {{"Fully functional, all key functions tested", "P"},
               {"Key functions not tested", "P"},
               {"Minor cosmetic wear", "C"},
               {"Heavy cosmetic damage", "C"},
               {"Data sanitized by overwrite (NIST 800-88 Clear)", "S"},
               {"Data storage destroyed (NIST 800-88 Destroy)", "S"},
               {"R2v3 tested for resale", "V"}});
  if (empty("events_pickup_type"))
    insertAll(conn, "events_pickup_type", {"events_pickup_type", "events_pickup_type_full_desc"},
              {{"P", "Pickup at customer site"}, {"D", "Drop off by customer"},
               {"O", "Onsite service"}, {"S", "Onsite drive shredding"}});
}

// Everything up to tx.commit() at the end runs inside one transaction. The order matters: rows
// with explicit ids come first, syncIdentities then brings the identities in step, and only after
// that run the loaders that insert without ids (loadDemoSales and those after it). A call that
// throws leaves the commit unreached.
void loadDemoData(data::Connection& conn, bool sandbox) {
  data::Transaction tx(conn);
  ensureReferenceData(conn);
  // The sandbox flag only changes the two company names; every id and every other value is the
  // same in both databases.
  const std::string suffix = sandbox ? demo::kSandboxSuffix : "";

  insertAll(conn, "company", {"company_id", "company_name", "company_address", "company_city", "company_state", "company_zip", "company_phone", "company_email"},
            {{demo::kCompanyId, demo::kCompanyName + suffix, "100 Reuse Way", "Austin", "TX", "78701", "512-555-0100", "office@zorv.example"},
             {demo::kOtherCompanyId, "Other Tenant Ltd" + suffix, "9 Elsewhere Rd", "Tulsa", "OK", "74101", "918-555-0199", "office@other.example"}});

  // Location 2 is kNorthLocation and location 3 belongs to company 2. Location 4 is the one marked
  // downstream, and the recycle rows below name it as their downstream processor.
  insertAll(conn, "sclocation", {"sclocation_id", "company_id", "sclocation_name", "sclocation_city", "sclocation_state", "downstream", "totalcolumns", "totalrows", "warehouse_levels", "warehouse_json_data"},
            {{1, 1, "Main Warehouse", "Austin", "TX", "N", 10, 8, 3, "{}"},
             {2, 1, "North Depot", "Dallas", "TX", "N", 6, 5, 2, Value()},
             {3, 2, "Other Tenant Yard", "Tulsa", "OK", "N", 0, 0, 0, Value()},
             {4, 1, "GreenCycle Processing", "Houston", "TX", "Y", 0, 0, 0, Value()}});
  // Sublocations 1 and 2 lie in location 1, 3 in location 2 and 4 in company 2's location 3;
  // addItem's sublocation choice relies on exactly this mapping.
  insertAll(conn, "sc_sublocation", {"sc_sublocation_id", "company_id", "sclocation_id", "sublocation_name"},
            {{1, 1, 1, "Bay A"}, {2, 1, 1, "Bay B"}, {3, 1, 2, "Cage 1"}, {4, 2, 3, "Yard"}});

  insertAll(conn, "roles", {"roles_id", "company_id", "role_name"},
            {{1, 1, "Administrator"}, {2, 1, "Receiving"}, {3, 1, "Technician"}, {4, 1, "Sales"},
             {5, 2, "Administrator"}});

  // rights is written to both e_rights and respperson_rights, and status goes into the emp_id
  // column.
  struct Employee { int id, company; const char *first, *last, *email; int rights; const char *restricted, *status; int location; std::vector<int> roles; };
  const std::vector<Employee> employees = {
      {demo::kAdminId, 1, "Dana", "Demo", demo::kAdminEmail, 20, "N", "Active", 1, {1}},
      {demo::kTwoRolesId, 1, "Riley", "Morgan", demo::kTwoRolesEmail, 18, "N", "Active", 1, {2, 3}},
      {demo::kRestrictedId, 1, "Sam", "Keller", demo::kRestrictedEmail, 10, "Y", "Active", 2, {3}},
      {demo::kInactiveId, 1, "Ivy", "Former", demo::kInactiveEmail, 10, "N", "Inactive", 1, {2}},
      {demo::kOtherAdminId, 2, "Otto", "Other", demo::kOtherAdminEmail, 20, "N", "Active", 3, {5}},
  };
  // Indexed by role id, so entry 0 is unused and the order has to match the roles rows inserted
  // above.
  const char* roleNames[] = {"", "Administrator", "Receiving", "Technician", "Sales", "Administrator"};
  Rows people, roles;
  for (const auto& e : employees) {
    // Every employee gets the same hashed kPassword; e_sal is left empty.
    people.push_back({e.id, e.company, std::string(e.first) + " " + e.last, "", e.first, e.last, e.email,
                      hashPassword(demo::kPassword), "555-0100", e.rights, e.rights, e.restricted, e.status, e.location});
    // One employees_role row per role the employee holds, so the two-role employee gets two rows.
    for (int r : e.roles) roles.push_back({e.company, r, e.id, roleNames[r]});
  }
  insertAll(conn, "respperson", {"respperson_id", "company_id", "respperson_name", "e_sal", "e_first", "e_last", "e_email", "passwor", "e_mobile", "e_rights", "respperson_rights", "restricted_item_access", "emp_id", "location"}, people);
  insertAll(conn, "employees_role", {"company_id", "roles_id", "respperson_id", "role_desc"}, roles);

  // All three sessions belong to the admin at location 1; the two report GUIDs are the same keys
  // used for the reportmanager rows below.
  insertAll(conn, "unigui_usersession", {"guid", "username", "company_id", "respperson_id", "sclocation_id", "e_first"},
            {{demo::kHandOverGuid, demo::kAdminEmail, 1, demo::kAdminId, 1, "Dana"},
             {demo::kReportGuid, demo::kAdminEmail, 1, demo::kAdminId, 1, "Dana"},
             {demo::kItemReportGuid, demo::kAdminEmail, 1, demo::kAdminId, 1, "Dana"}});
  insertAll(conn, "settings", {"company_id", "audit_scrap_item_barcode", "templatesalevalue", "r2values", "carrier", "cremailid"},
            {{1, "DM-AUDIT", "Y", "Y", "Y", "reports@zorv.example"}, {2, "OT-AUDIT", "N", "N", "N", Value()}});

  // Catalogue.
  insertAll(conn, "category", {"category_id", "company_id", "category_name"},
            {{1, 1, "Computers"}, {2, 1, "Networking"}, {3, 1, "Phones"}, {4, 1, "Storage"},
             {5, 1, "Monitors"}, {6, 1, "Services"}, {7, 2, "Computers"}});
  // Subcategory ids are global, not per category; the Template rows and the deduction and test
  // rows refer to them by these ids.
  insertAll(conn, "subcategory", {"subcategory_id", "company_id", "category_id", "subcategory_name"},
            {{1, 1, 1, "Laptops"}, {2, 1, 1, "Desktops"}, {3, 1, 1, "Servers"}, {4, 1, 2, "Switches"},
             {5, 1, 2, "Routers"}, {6, 1, 3, "Smartphones"}, {7, 1, 3, "Desk Phones"}, {8, 1, 4, "Hard Drives"},
             {9, 1, 4, "Bulk Lots"}, {10, 1, 5, "LCD Monitors"}, {11, 1, 5, "Boards"}, {12, 1, 6, "Data Destruction"},
             {13, 1, 6, "Logistics"}, {14, 2, 7, "Laptops"}});
  Rows templates;
  // Part number and target value come from the template id, e.g. template 3 gets "PN-1003" and
  // target value 30.0.
  for (const auto& t : kTemplates)
    templates.push_back({t.id, 1, t.category, t.subcategory, t.name, t.type, t.activity, t.manufacturer,
                         "PN-" + std::to_string(1000 + t.id), t.weight, "LBS", 10.0 * t.id, t.carbon});
  // Company 2's only template, id 16; otherT further down repeats these values so that company 2's
  // items agree with this row.
  templates.push_back({16, 2, 7, 14, "Latitude 5420 Laptop", "S", "R", "Dellmont", "PN-1001", 3.5, "LBS", 10.0, 210.0});
  insertAll(conn, "itemtemplate", {"itemtemplate_id", "company_id", "category_id", "subcategory_id", "itemtemplate_name", "category_type", "defaultactivity", "manufacturer", "part_number", "weight", "uom", "target_value", "carbon_footprint"}, templates);
  insertAll(conn, "salesuom", {"company_id", "uom_name"}, {{1, "LBS"}, {1, "KG"}, {1, "EA"}, {2, "LBS"}});
  // The first three deduction descriptions belong to laptops (category 1, subcategory 1), the only
  // items that get deductions below.
  insertAll(conn, "deduction_description", {"deduction_description_id", "company_id", "category_id", "subcategory_id", "deduction_description"},
            {{1, 1, 1, 1, "Cracked screen"}, {2, 1, 1, 1, "Missing battery"}, {3, 1, 1, 1, "Keyboard damage"},
             {4, 1, 3, 6, "Cracked glass"}, {5, 1, 5, 10, "Dead pixels"}});
  // Manual test rows below use test conditions 1 and 2, both laptop conditions.
  insertAll(conn, "testconditions", {"testconditions_id", "company_id", "category_id", "subcategory_id", "testcondition", "key_functionality", "required_to_resale"},
            {{1, 1, 1, 1, "Powers on", "Yes", "Yes"}, {2, 1, 1, 1, "Display works", "Yes", "Yes"},
             {3, 1, 1, 1, "Webcam works", "No", "No"}, {4, 1, 3, 6, "Holds charge", "Yes", "Yes"}});

  // Customers, their jobs and what hangs off them.
  const char* custNames[] = {"Acme Health Systems", "Brightline Bank", "City of Riverton", "Delta Schools District",
                             "Evergreen Labs", "FastHaul Logistics", "Granite Insurance", "Harbor Hotels"};
  Rows customers, notes, jobs, flows, recycle, equipment;
  // The job number is the event's id: company 1's jobs are 1001 onwards, company 2's job 5001.
  int jobNo = 1001;
  // Pairs a job number with its customer so that each item can be tied to both.
  struct Job { int customer, jobnumber; };
  std::vector<Job> allJobs;
  // j only runs from 0 to 2, so jobs use the first three kinds and never the last.
  const char* const kEventTypes[] = {"P", "D", "O", "S"};
  for (int c = 0; c < 8; ++c) {
    int id = c + 1;
    // The sixth customer is the carrier: it gets its notes but skips jobs, recycle and equipment
    // rows, and its id 6 is the carrier_id of every company 1 job.
    bool carrier = c == 5;
    // Zip and phone are built from the index, e.g. c = 3 gives zip "78703" and phone
    // "512-555-0113".
    customers.push_back({id, 1, custNames[c], std::to_string(100 + c) + " Main St", "Austin", "TX", "7870" + std::to_string(c),
                         "512-555-01" + std::to_string(10 + c), "contact" + std::to_string(id) + "@customer.example",
                         "Pat Contact " + std::to_string(id), carrier ? "Y" : "N"});
    notes.push_back({1, id, "Prefers Tuesday pickups.", demo::kAdminId});
    // Customers at even indexes (ids 1, 3, 5, 7) get a second note from the two-role employee.
    if (c % 2 == 0) notes.push_back({1, id, "Certificate of destruction required for every job.", demo::kTwoRolesId});
    if (carrier) continue;
    for (int j = 0; j < 3; ++j, ++jobNo) {
      // Spreads the jobs out in time: c = 0, j = 0 gives 5 days ago and c = 7, j = 2 gives 5 + 23
      // × 11 = 258 days ago.
      int daysAgo = 5 + (c * 3 + j) * 11;
      // Of each customer's three jobs, the first has status "C" and the others "O"; only the third
      // is marked not received. Vehicles alternate between 1 and 2.
      jobs.push_back({jobNo, 1, id, kEventTypes[j % 4], 1 + j % 2, 6, 1, demo::kAdminId, isoDate(daysAgo),
                      "09:00", "Job " + std::to_string(jobNo) + ": " + std::to_string(10 + j * 5) + " pallets",
                      j == 0 ? "C" : "O", j == 2 ? "N" : "Y"});
      const char* stages[] = {"Receiving", "Sorting", "Data Wipe", "Testing", "Grading", "Shipping"};
      // The sort stage rotates with c + j. The first job of each customer is the complete,
      // ready-to-bill, closed one, matching its job status above.
      flows.push_back({1, jobNo, id, isoDate(daysAgo), stages[(c + j) % 6], "Tier " + std::to_string(1 + j),
                       j == 1 ? "Urgent" : j == 0 ? "Low" : "Medium",
                       j == 0 ? "Complete" : j == 1 ? "In Progress" : "Recieved",
                       j == 0 ? "Yes" : j == 1 ? "Physical" : "No",
                       j == 0 ? "Yes" : "No", "No", j == 0 ? "Yes" : "No", "", j == 0 ? "Y" : "N", demo::kAdminId});
      // allJobs keeps the insertion order; the item loops pick from it by index modulo its size,
      // so this order decides which job each item belongs to.
      allJobs.push_back({id, jobNo});
    }
    // One recycle row sends template 1 to downstream location 4; the other has an image file for
    // template 9 and no processor.
    recycle.push_back({1, id, 1, 1, 1, Value(), 4});
    recycle.push_back({1, id, 4, 8, 9, "drives.png", Value()});
    // Serial is "EQ-" + customer id + "01", e.g. customer 2 gives "EQ-201".
    equipment.push_back({1, id, "Rack servers", "Server", "EQ-" + std::to_string(id) + "01", 4, ""});
  }
  // Company 2: one customer and one job.
  customers.push_back({9, 2, "Other Tenant Customer", "1 Far Rd", "Tulsa", "OK", "74101", "918-555-0111", "c@other.example", "Oli", "N"});
  // Company 2's job 5001 has no carrier and lives at company 2's location 3.
  jobs.push_back({5001, 2, 9, "P", 3, Value(), 3, demo::kOtherAdminId, isoDate(3), "10:00", "Other tenant job", "O", "Y"});
  flows.push_back({2, 5001, 9, isoDate(3), "Receiving", "Tier 1", "Medium", "Recieved", "No", "No", "No", "No", "", "N", demo::kOtherAdminId});
  // Customers are inserted before loadDemoCustomerDetails runs, and before notes, jobs and flows,
  // all of which carry customer ids.
  insertAll(conn, "customer", {"customer_id", "company_id", "customer_name", "customer_address", "customer_city", "customer_state", "customer_zip", "customer_phone", "customer_email", "contact_name", "carrier"}, customers);
  loadDemoCustomerDetails(conn);
  insertAll(conn, "notes", {"company_id", "customer_id", "note", "respperson_id"}, notes);
  insertAll(conn, "vehicle", {"vehicle_id", "company_id", "vehicle_name", "vehicle_number"},
            {{1, 1, "Box Truck 1", "TX-1001"}, {2, 1, "Sprinter Van", "TX-1002"}, {3, 2, "Flatbed", "OK-2001"}});
  // vehicleschedule_id is the job number, which process_flow rows and items refer to as jobnumber.
  insertAll(conn, "vehicleschedule", {"vehicleschedule_id", "company_id", "customer_id", "vehicleschedule_pickupdelivery", "vehicle_id", "carrier_id", "sclocation_id", "vehicleschedule_createdby", "vehicleschedule_date", "pickup_time", "vehicleschedule_notes", "status", "received"}, jobs);
  insertAll(conn, "process_flow", {"company_id", "jobnumber", "customer_id", "date_in", "sortprocess", "sorttier", "priority", "status", "datacert", "senttoitroom", "dismantle", "readytobill", "jobnotes", "closed", "respperson_id"}, flows);
  insertAll(conn, "recyclelist", {"company_id", "customer_id", "category_id", "subcategory_id", "itemtemplate_id", "imagefile", "downstream_processor"}, recycle);
  insertAll(conn, "equipment", {"company_id", "customer_id", "equipment_name", "equipment_type", "serial_number", "quantity", "notes"}, equipment);

  // Company 1's sort process names match the stage names used in the process_flow rows.
  insertAll(conn, "sortprocess", {"sortprocess_id", "company_id", "sortprocess_name", "sortorder"},
            {{1, 1, "Receiving", 1}, {2, 1, "Sorting", 2}, {3, 1, "Data Wipe", 3}, {4, 1, "Testing", 4},
             {5, 1, "Grading", 5}, {6, 1, "Shipping", 6}, {7, 2, "Receiving", 1}});
  insertAll(conn, "sortprocess_respperson", {"company_id", "sortprocess_id", "respperson_id"},
            {{1, 1, demo::kTwoRolesId}, {1, 3, demo::kTwoRolesId}, {1, 4, demo::kRestrictedId}});
  // The last timecard has no time out and no total hours; the first spans 08:00 to 12:30, hence
  // 4.5.
  insertAll(conn, "job_timecard", {"company_id", "respperson_id", "roles_id", "jobnumber", "work_date", "time_in", "time_out", "total_hrs"},
            {{1, demo::kAdminId, 1, 1002, isoDate(2), isoDate(2) + " 08:00:00", isoDate(2) + " 12:30:00", 4.5},
             {1, demo::kTwoRolesId, 3, 1002, isoDate(2), isoDate(2) + " 09:00:00", isoDate(2) + " 17:00:00", 8.0},
             {1, demo::kTwoRolesId, 2, 1005, isoDate(1), isoDate(1) + " 08:00:00", Value(), Value()}});
  // Each report's SQL holds :company_id, and the second also :sclocation_id, for the report runner
  // to fill in.
  insertAll(conn, "reportmanager", {"pk_guid", "company_id", "respperson_id", "sclocation_id", "title", "sql", "itemaccessrestriction"},
            {{demo::kReportGuid, 1, demo::kAdminId, 1, "Items in stock by template",
              "select t.itemtemplate_name as Template, count(*) as Items, sum(i.weight) as Weight from item i "
              "join itemtemplate t on t.itemtemplate_id = i.itemtemplate_id "
              "where i.company_id = :company_id and i.stock_item_flag = 'Y' group by t.itemtemplate_name", "N"},
             {demo::kItemReportGuid, 1, demo::kAdminId, 1, "Items of the location in stock",
              "select i.item_barcode as Item_Barcode, i.jobnumber as JobNumber, i.item_name, i.weight as Weight "
              "from item i where i.company_id = :company_id and i.sclocation_id = :sclocation_id "
              "and i.stock_item_flag = 'Y' order by i.item_barcode", "N"}});

  // Items. Deterministic: item n of a company always gets the same values.
  std::vector<std::string> itemCols = {"item_id", "company_id", "item_barcode", "item_name", "serial_number", "category_id", "subcategory_id", "itemtemplate_id",
                                       "item_type", "stock_item_flag", "sclocation_id", "sclocation_id2", "sc_sublocation_id", "cellno", "respperson_id", "customer_id",
                                       "jobnumber", "stockadded_on", "solddate", "destroydate", "weight", "uom", "target_value", "soldamount", "salestatus",
                                       "carbon_footprint", "grade_abbreviation", "datawipe", "manufacturer", "part_number", "datasanitizationstatus"};
  // Item rows are only queued here; flush() further down writes what is left, before any table
  // that points at item ids is inserted.
  BulkInsert items(conn, "item", itemCols, 25);
  Rows compounds, deductions, manualTests, autoTests;
  // A single counter over both companies and both loops, so item ids follow the order in which
  // addItem is called.
  int itemId = 1;
  // Every value comes from n, company, location, template and job only, so item n always gets the
  // same values.
  auto addItem = [&](int company, const std::string& barcode, const Template& t, const char* flag, int n, int location,
                     const Job& job, const std::string& name) {
    // Every fourth n is recent (n % 28, under 28 days); the others spread over 0 to 399 days, e.g.
    // n = 5 gives 5 × 7919 % 400 = 395.
    int daysAgo = n % 4 == 0 ? n % 28 : (n * 7919) % 400;
    bool sold = std::string(flag) == "S", scrapped = std::string(flag) == "D";
    // Subcategories 8 (hard drives) and 1 (laptops) count as drives and get data wipe and
    // sanitization values; every other item gets "N" and a null status.
    bool drive = t.subcategory == 8 || t.subcategory == 1;
    // For company 1 every seventh n is stored at the north depot, whatever its location;
    // sclocation_id keeps location and sclocation_id2 gets store.
    int store = n % 7 == 0 && company == 1 ? kNorthLocation : location;   // some items were moved
    // Company 2 always uses sublocation 4, the north depot uses 3, and location 1 alternates
    // between 1 and 2 by parity.
    int sublocation = company == 2 ? 4 : store == kNorthLocation ? 3 : 1 + n % 2;
    const char* grade = kGrades[n % 8];
    // Service and placeholder types get no serial. Others get "SN" + (100000 + n × 37 + company),
    // e.g. n = 1 in company 1 gives "SN100038". cellno is set only at location 1 for every ninth
    // n, e.g. n = 9 gives 10.
    items.add({itemId, company, barcode, name, t.type[0] == 'V' || t.type[0] == 'P' ? Value() : Value("SN" + std::to_string(100000 + n * 37 + company)),
               t.category, t.subcategory, t.id, t.type, flag, location, store,
               sublocation, store == 1 && n % 9 == 0 ? 1 + n % 20 : 0,
               company == 2 ? demo::kOtherAdminId : n % 5 == 1 ? demo::kTwoRolesId : demo::kAdminId, job.customer, job.jobnumber,
               isoDate(daysAgo), sold ? Value(isoDate(daysAgo / 2)) : Value(), scrapped ? Value(isoDate(daysAgo / 3)) : Value(),
               t.weight, "LBS", 10.0 * t.id, sold ? Value(25.0 + n % 50) : Value(), sold ? Value("Invoiced") : Value(),
               t.carbon, *grade ? Value(grade) : Value(), drive && n % 2 == 0 ? "Y" : "N", t.manufacturer, "PN-" + std::to_string(1000 + t.id),
               drive ? Value(n % 2 == 0 ? "Sanitized" : "Pending") : Value()});
    // Returns the id just used and advances the counter, so callers can attach compound, deduction
    // and test rows.
    return itemId++;
  };
  // Indexed by n % 10: six in-stock "Y", two sold "S", one destroyed "D" and one "N" per ten
  // items.
  const char* flags[] = {"Y", "Y", "Y", "Y", "Y", "Y", "S", "S", "D", "N"};
  for (int n = 1; n <= demo::kItemsCompany1; ++n) {
    // kItemTemplates has 20 entries, e.g. n = 20 picks entry 0, template 1; repeated ids in that
    // list make those templates more frequent.
    const Template& t = kTemplates[kItemTemplates[n % kItemTemplates.size()] - 1];
    char barcode[16];
    // Six-digit zero-padded barcode, e.g. n = 42 gives "DM000042".
    std::snprintf(barcode, sizeof barcode, "DM%06d", n);
    // Every third item belongs to the north depot, and jobs are taken round-robin over the 21
    // company 1 jobs.
    int id = addItem(1, barcode, t, flags[n % 10], n, n % 3 == 0 ? kNorthLocation : 1, allJobs[n % allJobs.size()], t.name);
    // Only laptops whose n is a multiple of 3 get a deduction, two manual test results and a
    // battery result, passed for odd n and failed for even n.
    if (t.subcategory == 1 && n % 3 == 0) {
      deductions.push_back({1, id, 1 + n % 3, demo::kTwoRolesId});
      manualTests.push_back({1, id, 1, demo::kTwoRolesId});
      manualTests.push_back({1, id, 2, demo::kTwoRolesId});
      autoTests.push_back({1, id, "Battery", n % 2 ? "Passed" : "Failed", demo::kTwoRolesId});
    }
  }
  // Compounded items: pallets holding drives that are no longer available on their own.
  const Template& pallet = kTemplates[9];
  const Template& driveT = kTemplates[8];
  // Ten pallets: the first 8 in stock and the last 2 sold. Pallet p holds 3 + p % 3 drives, 39 in
  // all, each flagged "N". The n values 1000 + p and 2000 + p × 10 + m lie outside the stand-alone
  // range of 1 to 300.
  for (int p = 0; p < 10; ++p) {
    char barcode[16];
    std::snprintf(barcode, sizeof barcode, "DMC%05d", p + 1);
    const Job& job = allJobs[p % allJobs.size()];
    int palletId = addItem(1, barcode, pallet, p < 8 ? "Y" : "S", 1000 + p, 1, job, "Mixed Drive Pallet " + std::to_string(p + 1));
    for (int m = 0; m < 3 + p % 3; ++m) {
      // The buffer can be reused because addItem has already taken the pallet's barcode as a
      // std::string, e.g. p = 2, m = 1 gives "DMM00022".
      std::snprintf(barcode, sizeof barcode, "DMM%05d", p * 10 + m + 1);
      int member = addItem(1, barcode, driveT, "N", 2000 + p * 10 + m, 1, job, driveT.name);
      // Each row links a pallet to one of its drives, with the pallet id first.
      compounds.push_back({1, palletId, member});
    }
  }
  Template otherT{16, 7, 14, "Latitude 5420 Laptop", "S", "R", "Dellmont", 3.5, 210.0};
  // Company 2's items all go to location 3 and job 5001 of customer 9. The north-depot move in
  // addItem only applies to company 1.
  for (int n = 1; n <= demo::kItemsCompany2; ++n) {
    char barcode[16];
    std::snprintf(barcode, sizeof barcode, "OT%06d", n);
    addItem(2, barcode, otherT, flags[n % 10], n, 3, Job{9, 5001}, otherT.name);
  }
  // Must come before the inserts below, which refer to the item ids just generated.
  items.flush();
  insertAll(conn, "compounditem", {"company_id", "item_id", "item_id2"}, compounds);
  insertAll(conn, "item_deductions", {"company_id", "item_id", "deduction_description_id", "respperson_id"}, deductions);
  insertAll(conn, "manual_testresults", {"company_id", "item_id", "testconditions_id", "respperson_id"}, manualTests);
  insertAll(conn, "brevane_testresults", {"company_id", "item_id", "component_name", "result", "respperson_id"}, autoTests);

  // These loaders run while ids are still given explicitly, before syncIdentities.
  loadDemoLists(conn);
  loadDemoIntake(conn);
  loadDemoAccounting(conn);
  loadDemoQuality(conn);
  loadDemoChecklists(conn);
  loadDemoWallets(conn);
  loadDemoWipeReports(conn);
  loadDemoCarbon(conn);
  loadDemoDashboard(conn);
  loadDemoCustomReports(conn);
  loadDemoSfa(conn);
  // Processes a few templates' items can be sent to, shelf positions with their barcodes, and a
  // favourite template of the admin.
  insertAll(conn, "process_header", {"company_id", "itemtemplate_id", "process_name"},
            {{1, 1, "Data Wipe"}, {1, 1, "Refurbish"}, {1, 2, "Data Wipe"}, {1, 9, "Shred"}, {2, 16, "Refurbish"}});
  insertAll(conn, "rackdetails", {"company_id", "positional_barcode", "sclocation_id", "sc_sublocation_id", "rack_name", "rowposition", "cellno"},
            {{1, "POS-A-01-R1-C1", 1, 1, "Rack A1", "Row 1", 1}, {1, "POS-A-02-R2-C4", 1, 2, "Rack A2", "Row 2", 4},
             {1, "POS-N-01-R1-C2", 2, 3, "Rack N1", "Row 1", 2}, {2, "POS-Y-01-R1-C1", 3, 4, "Yard 1", "Row 1", 1}});
  loadDemoTemplates(conn);
  // Records kVersion so the stored demo data can be matched against the current demo rows.
  conn.execute("UPDATE zorv_schema_info SET demo_version = :v", {{"v", demo::kVersion}});
  // Must follow every explicit-id insert and precede loadDemoSales and the loaders after it, which
  // insert rows without ids.
  syncIdentities(conn);
  loadDemoSales(conn);
  loadDemoContents(conn);
  loadDemoImport(conn);
  loadDemoAudit(conn);
  loadDemoReturns(conn);
  loadDemoWizard(conn);
  tx.commit();
}

namespace {

// For a postgresql:// URI: the same URI naming the database `db` instead, and the name it had.
std::pair<std::string, std::string> withDatabase(const std::string& uri, const std::string& db) {
  size_t scheme = uri.find("://");
  size_t pathStart = uri.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  size_t query = uri.find('?');
  if (pathStart == std::string::npos || (query != std::string::npos && pathStart > query)) pathStart = query == std::string::npos ? uri.size() : query;
  size_t pathEnd = query == std::string::npos ? uri.size() : query;
  std::string name = pathStart < pathEnd ? uri.substr(pathStart + 1, pathEnd - pathStart - 1) : "";
  return {uri.substr(0, pathStart) + "/" + db + uri.substr(pathEnd), name};
}

// The name is later quoted straight into CREATE DATABASE, so only 1 to 63 letters, digits, '_' and
// '-' are accepted; an empty name, meaning a URI without a database, fails.
bool validDatabaseName(const std::string& name) {
  if (name.empty() || name.size() > 63) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

void ensureDemoDatabase(const std::string& uri, bool sandbox) {
  // The part after the 7-character "sqlite:" prefix is the file path; its folders are created
  // unless it is ":memory:" or has no parent.
  if (uri.rfind("sqlite:", 0) == 0) {
    std::filesystem::path file(uri.substr(7));
    if (file != ":memory:" && file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  } else {
    // Connects to the server's "postgres" database and creates the named database only when
    // pg_database has no row for it.
    auto [adminUri, name] = withDatabase(uri, "postgres");
    if (!validDatabaseName(name)) throw std::runtime_error("unusable database name in " + uri);
    data::Connection admin(adminUri);
    if (admin.select("SELECT 1 FROM pg_database WHERE datname = :name", {{"name", name}}).rows.empty())
      admin.execute("CREATE DATABASE \"" + name + "\"");
  }
  data::Connection conn(uri);
  // A database that databaseIsEmpty does not report as empty is left untouched, so reruns never
  // reload the demo rows.
  if (!databaseIsEmpty(conn)) return;
  createSchema(conn);
  loadDemoData(conn, sandbox);
}

}  // namespace

// Production first, then the sandbox, whose company names get the sandbox suffix.
void ensureDemoDatabases(const std::string& productionUri, const std::string& sandboxUri) {
  ensureDemoDatabase(productionUri, false);
  ensureDemoDatabase(sandboxUri, true);
}

}  // namespace db
