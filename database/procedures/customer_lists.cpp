// Procedures of the customer workbench: the lists beside the current customer, adding to them,
// the customer's events with their sort levels and special instructions, copying an event, and
// the workbench's delete.
//
// Lists that receive only a customer id take the tenant from the customer row itself: a row is
// listed only when its company is the customer's, and the customer must be of the session's
// company (the connection's tenant) when the caller is a session.
#include <array>
#include <cstdio>
#include <string>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/route_rules.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::Value;

// Each add procedure and the delete take the tenant from this caller-supplied company_id and test
// every referenced row against it with requireOwned. They do not read the tenant from the customer
// row.
Value companyParam(data::ProcContext& ctx) { return ctx.in("company_id"); }


// ------------------------------------------------------------------ data-bearing devices

void fetchDevices(data::ProcContext& ctx) {
  // Maps each sort name a caller may pass to the column or alias it sorts by. The double-quoted
  // entries repeat the quoted aliases of the select below, because quoted aliases keep their exact
  // case in SQL.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"databearing_id", "databearing_id"}, {"jobno", "jobno"}, {"serialno", "\"Serialno\""},
      {"make", "make"}, {"devicetype", "devicetype"}, {"host_device_id", "\"Host_Device_ID\""},
      {"parent", "parent"}, {"method", "\"Method\""}, {"hddsize", "hddsize"}, {"stock", "\"Stock\""}};
  // Rows are limited to both the given company and the given customer. The Stock column comes from
  // item_id: a device with no item shows 'Take into Stock', one linked to an item shows 'In
  // Stock'. customer_id is selected last and has no sort entry.
  ctx.setRows(select(ctx,
      "SELECT d.databearing_id, d.jobno, d.serialno AS \"Serialno\", d.make, d.devicetype, "
      "d.host_device_id AS \"Host_Device_ID\", d.parent, d.method AS \"Method\", d.hddsize, "
      "CASE WHEN d.item_id IS NULL THEN 'Take into Stock' ELSE 'In Stock' END AS \"Stock\", d.customer_id "
      "FROM databearingdevices d WHERE d.company_id = :company_id AND d.customer_id = :customer_id" +
      orderByClause(order, ctx.inText("orderby"), ctx.inText("ascdesc"))));
}

// Checks that the customer belongs to the company, and that any given job is an event of that same
// customer and company, before inserting the device under the parameter company.
void addDevice(data::ProcContext& ctx) {
  const Value company = companyParam(ctx);
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", ctx.in("custid"), company);
  // When optionalId yields null, the job check below is skipped and the device is stored with a
  // null jobno.
  const Value job = optionalId(ctx, "jobno");
  if (!job.isNull() &&
      ctx.conn.select("SELECT 1 FROM vehicleschedule WHERE vehicleschedule_id = :job AND company_id = :company "
                      "AND customer_id = :customer",
                      {{"job", job}, {"company", company}, {"customer", ctx.in("custid")}}).rows.empty())
    throw data::DatabaseError("Job " + job.asString() + " is not a job of customer " + ctx.inText("custid") + ".");
  // A device whose wipe method was not chosen is stored without one.
  Value method = ctx.in("method");
  // An empty or all-blank method becomes null: for "" or " ", find_first_not_of(' ') finds nothing
  // and returns npos.
  if (!method.isNull() && method.asString().find_first_not_of(' ') == std::string::npos) method = Value();
  // company is the parameter, tied to the customer by requireOwned above. Every other value is
  // stored as passed, with sno read as text.
  ctx.conn.execute(
      "INSERT INTO databearingdevices (company_id, customer_id, jobno, serialno, make, devicetype, host_device_id, "
      "parent, method, hddsize, respperson_id) VALUES (:company, :customer, :job, :sno, :make, :devicetype, :host, "
      ":parent, :method, :hddsize, :resp)",
      {{"company", company}, {"customer", ctx.in("custid")}, {"job", job}, {"sno", ctx.inText("sno")},
       {"make", ctx.in("make")}, {"devicetype", ctx.in("devicetype")}, {"host", ctx.in("host_device_id")},
       {"parent", ctx.in("parent")}, {"method", method}, {"hddsize", ctx.in("hddsize")},
       {"resp", ctx.in("respperson_id")}});
}

// Takes a customer's device into stock as a new item at the caller's location. A device already
// in stock is refused here, whatever the list showed, so a second click never makes a second item.
void takeDeviceIntoStock(data::ProcContext& ctx) {
  // Each input is checked against the parameter company in turn: the customer, the required
  // location, then the employee's own company. Only then is the device looked up.
  const Value company = companyParam(ctx), customer = ctx.in("customer_id");
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", customer, company);
  const Value location = optionalId(ctx, "sclocation_id");
  if (location.isNull()) throw data::DatabaseError("A device is taken into stock at a location.");
  requireOwned(ctx.conn, "Location", "sclocation", "sclocation_id", location, company);
  const Value resp = ctx.in("respperson_id");
  // companyOfEmployee returns the employee's company as an integer, compared with the parameter's
  // int64 value.
  if (companyOfEmployee(ctx.conn, resp) != company.asInt64())
    throw data::DatabaseError("Employee " + resp.asString() + " does not belong to this company.");
  const data::Binds device = {{"serial", ctx.inText("serialno")}, {"customer", customer}, {"company", company}};
  // The same serial can occur more than once for a customer. The ordering puts rows without an
  // item first, then the lowest id. For example, id 5 in stock and id 9 not in stock gives row 9,
  // so the take is refused only when every matching row is already in stock.
  data::RowSet found = ctx.conn.select(
      "SELECT databearing_id, jobno, make, devicetype, item_id FROM databearingdevices "
      "WHERE serialno = :serial AND customer_id = :customer AND company_id = :company "
      "ORDER BY CASE WHEN item_id IS NULL THEN 0 ELSE 1 END, databearing_id",
      device);
  if (found.rows.empty())
    throw data::DatabaseError("Device \"" + ctx.inText("serialno") + "\" is not a device of this customer.");
  // Columns of d follow the select: 0 id, 1 jobno, 2 make, 3 devicetype, 4 item_id.
  const auto& d = found.rows[0];
  if (!d[4].isNull()) throw data::DatabaseError("Item is already in stock");
  // The item name is make and device type joined by a space and trimmed, so make "Dell" with an
  // empty type gives "Dell". When both are blank, the name is "Data bearing device".
  const std::string name = data::trimmed(d[2].asString() + " " + d[3].asString()).empty()
                               ? std::string("Data bearing device")
                               : std::string(data::trimmed(d[2].asString() + " " + d[3].asString()));
  // The insert returns the new item_id, which the barcode step below is built from. The item is
  // dated today, flagged 'Y' as stock, and carries the device's job number.
  const int64_t item = ctx.conn.insert(
      "INSERT INTO item (company_id, item_barcode, item_name, serial_number, sclocation_id, respperson_id, "
      "customer_id, jobnumber, stockadded_on, stock_item_flag) VALUES (:company, :pending, :name, :serial, :location, "
      ":resp, :customer, :job, CURRENT_DATE, 'Y')",
      {{"company", company}, {"pending", "ZVNEW"}, {"name", name}, {"serial", ctx.inText("serialno")},
       {"location", location}, {"resp", resp}, {"customer", customer}, {"job", d[1]}},
      "item_id");
  // The barcode comes from the item's own id, as every new item's does.
  char barcode[24];
  // "ZV" followed by the id zero-padded to eight digits: item 42 gives "ZV00000042", and larger
  // ids simply take more digits. 24 bytes hold "ZV", any 64-bit value and the terminator.
  std::snprintf(barcode, sizeof barcode, "ZV%08lld", static_cast<long long>(item));
  ctx.conn.execute("UPDATE item SET item_barcode = :b WHERE item_id = :id", {{"b", barcode}, {"id", item}});
  // Only a device still out of stock is marked, so two takes at once cannot both succeed.
  if (ctx.conn.execute("UPDATE databearingdevices SET item_id = :item WHERE databearing_id = :id AND item_id IS NULL",
                       {{"item", item}, {"id", d[0]}}) != 1)
    throw data::DatabaseError("Item is already in stock");
  // The barcode goes back through the item_barcode in/out parameter registered for this procedure.
  ctx.setOut("item_barcode", std::string(barcode));
}

// ------------------------------------------------------------------ adding to the customer's lists

// A pending action for the customer on the chosen day ("MM/dd/yyyy").
void addAction(data::ProcContext& ctx) {
  // Checks that the customer and the chosen action both belong to the parameter company, then
  // turns the US-style date into ISO form before storing.
  const Value company = companyParam(ctx);
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", ctx.in("customer_id"), company);
  const Value action = optionalId(ctx, "actions_id");
  if (action.isNull()) throw data::DatabaseError("Choose the action to add.");
  requireOwned(ctx.conn, "Action", "actions", "actions_id", action, company);
  const std::string day = ctx.inText("actiondate");
  // tail catches any character after the year. A successful parse must convert exactly three
  // numbers, so trailing text makes the count four and the date is refused.
  unsigned m = 0, d = 0, y = 0;
  char tail = 0;
  // For example, "03/15/2024" parses to m=3, d=15, y=2024. "1/2/2024xx" is also ten characters,
  // but it fills tail and gives 4, so it is refused.
  if (day.size() != 10 || std::sscanf(day.c_str(), "%2u/%2u/%4u%c", &m, &d, &y, &tail) != 3)
    throw data::DatabaseError("The action date \"" + day + "\" is not a date of the form MM/dd/yyyy.");
  char iso[16];
  // "03/15/2024" becomes "2024-03-15". Out-of-range parts such as month 13 are formatted as they
  // are, and it is left to requireIsoDate to pass or refuse them.
  std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", y, m, d);
  // The text requireIsoDate returns is what is stored as actiondate.
  const std::string isoDay = requireIsoDate(iso, "The action date");
  // processed 'N' is what places the new action in the pending-actions listing registered below.
  ctx.conn.execute(
      "INSERT INTO customer_actions (company_id, customer_id, actions_id, actiondate, respperson_id, processed) "
      "VALUES (:company, :customer, :action, :day, :resp, 'N')",
      {{"company", company}, {"customer", ctx.in("customer_id")}, {"action", action}, {"day", isoDay},
       {"resp", ctx.in("resppersonid")}});
}

// Puts the customer on the company's route of that name, once.
void addRouteCustomer(data::ProcContext& ctx) {
  // The parameter names are capitalised here exactly as registered; ctx.in looks them up by these
  // exact spellings.
  const Value company = companyParam(ctx), customer = ctx.in("Customer_ID");
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", customer, company);
  const std::string name = ctx.inText("Route_Name");
  // An aggregate always yields one row, so a missing route shows as a null MIN rather than an
  // empty set. When several routes share the name, the lowest route_id is used.
  data::RowSet route = ctx.conn.select(
      "SELECT MIN(route_id) FROM routes WHERE route_name = :name AND company_id = :company",
      {{"name", name}, {"company", company}});
  if (route.rows.empty() || route.rows[0][0].isNull())
    throw data::DatabaseError("\"" + name + "\" is not a route of this company.");
  const Value routeId = route.rows[0][0];
  // The same customer on the same route is refused, so each route holds a customer at most once.
  if (!ctx.conn.select("SELECT 1 FROM route_customer WHERE route_id = :route AND customer_id = :customer "
                       "AND company_id = :company",
                       {{"route", routeId}, {"customer", customer}, {"company", company}}).rows.empty())
    throw data::DatabaseError("Customer " + customer.asString() + " is already on route " + name + ".");
  // A null Pickup_order is stored as 1. Any other value is stored as passed.
  ctx.conn.execute("INSERT INTO route_customer (company_id, route_id, customer_id, pickup_order) "
                   "VALUES (:company, :route, :customer, :order)",
                   {{"company", company}, {"route", routeId}, {"customer", customer},
                    {"order", ctx.isNull("Pickup_order") ? Value(1) : ctx.in("Pickup_order")}});
}

// The customer and the catalogue ids of an add call, checked against the caller's company.
struct CatalogueChoice {
  // company and customer come from the parameters. The three catalogue ids may each be null, as
  // optionalId returns them.
  Value company, customer, category, subcategory, itemTemplate;
};

// The customer is checked first, then the company's catalogue ids through requireCatalogue. Any
// failure throws before an add procedure writes anything.
CatalogueChoice checkedChoice(data::ProcContext& ctx) {
  CatalogueChoice c{companyParam(ctx), ctx.in("customer_id"), optionalId(ctx, "category_id"),
                    optionalId(ctx, "subcategory_id"), optionalId(ctx, "itemtemplate_id")};
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", c.customer, c.company);
  requireCatalogue(ctx.conn, c.company, c.category, c.subcategory, c.itemTemplate);
  return c;
}

// The bind names match the :company, :customer, :category, :subcategory and :tpl placeholders
// shared by the three catalogue inserts below.
data::Binds choiceBinds(const CatalogueChoice& c) {
  return {{"company", c.company}, {"customer", c.customer}, {"category", c.category},
          {"subcategory", c.subcategory}, {"tpl", c.itemTemplate}};
}

// The rule text is compared without regard to case and stored in one spelling: "ADD" is stored as
// "Add", "ask" as "Ask". Anything else is refused.
void addInvoiceRule(data::ProcContext& ctx) {
  const CatalogueChoice c = checkedChoice(ctx);
  const std::string rule = ctx.inText("always_Value");
  if (!data::iequals(rule, "Add") && !data::iequals(rule, "Ask"))
    throw data::DatabaseError("An invoice rule is \"Add\" or \"Ask\", not \"" + rule + "\".");
  data::Binds binds = choiceBinds(c);
  // Normalising here keeps always_value limited to the two exact spellings, whatever case the
  // caller used.
  binds.emplace_back("rule", data::iequals(rule, "Add") ? "Add" : "Ask");
  ctx.conn.execute("INSERT INTO invoicerules (company_id, customer_id, category_id, subcategory_id, itemtemplate_id, "
                   "always_value) VALUES (:company, :customer, :category, :subcategory, :tpl, :rule)",
                   binds);
}

// The downstream processor is optional. When given, it must be a location of the same company,
// like the catalogue ids.
void addRecycleListEntry(data::ProcContext& ctx) {
  const CatalogueChoice c = checkedChoice(ctx);
  const Value processor = optionalId(ctx, "Downstream_Processor");
  // A null processor skips the check and is stored as null.
  if (!processor.isNull()) requireOwned(ctx.conn, "Location", "sclocation", "sclocation_id", processor, c.company);
  data::Binds binds = choiceBinds(c);
  binds.emplace_back("processor", processor);
  ctx.conn.execute("INSERT INTO recyclelist (company_id, customer_id, category_id, subcategory_id, itemtemplate_id, "
                   "downstream_processor) VALUES (:company, :customer, :category, :subcategory, :tpl, :processor)",
                   binds);
}

// tentative_quantity is stored as passed, null included. Only the customer and catalogue ids are
// checked.
void addPreference(data::ProcContext& ctx) {
  const CatalogueChoice c = checkedChoice(ctx);
  data::Binds binds = choiceBinds(c);
  binds.emplace_back("qty", ctx.in("tentative_quantity"));
  ctx.conn.execute("INSERT INTO custpreference (company_id, customer_id, category_id, subcategory_id, "
                   "itemtemplate_id, tentative_quantity) VALUES (:company, :customer, :category, :subcategory, "
                   ":tpl, :qty)",
                   binds);
}

// ------------------------------------------------------------------ routes

void fetchRoutes(data::ProcContext& ctx) {
  // The query receives only a customer id. sessionCompanyCondition adds the session-company
  // condition on the customer's company column, following the tenant rule stated at the top.
  data::RowSet found = select(ctx,
      "SELECT ro.route_name, rc.pickup_order, rd.pickup_type, rd.dayname, rd.dayno, rd.qno, rd.mth, rd.dy, "
      "rd.onetimedate, rd.startmonth, rd.dayno2, rd.dayname2, rd.qno2, rd.dayname3, rd.qno3, rd.dayname4, rd.qno4 "
      "FROM route_customer rc "
      "JOIN customer cu ON cu.customer_id = rc.customer_id AND cu.company_id = rc.company_id "
      "JOIN routes ro ON ro.route_id = rc.route_id AND ro.company_id = rc.company_id "
      "LEFT JOIN routedates rd ON rd.company_id = ro.company_id AND rd.route_name = ro.route_name "
      "AND rd.sclocation_id = ro.sclocation_id "
      "WHERE rc.customer_id = :customer_id" + sessionCompanyCondition(ctx.conn, "cu.company_id") +
      " ORDER BY ro.route_name");
  // Builds a fresh result set instead of returning the query rows. Each displayed value appears
  // twice, under a run-together name and a spaced name, for the two sets of column names the lists
  // read.
  data::RowSet out;
  using data::FieldType;
  // Only RouteName and its spaced twin take the route name. The three day and schedule values are
  // folded into the single Schedule text.
  out.columns = {{"RouteName", FieldType::String, 100},  {"PickupOrder", FieldType::Integer, 0},
                 {"PickupType", FieldType::String, 20},  {"Schedule", FieldType::String, 200},
                 {"Route Name", FieldType::String, 100}, {"Pickup Order", FieldType::Integer, 0},
                 {"Pickup Type", FieldType::String, 20}};
  // Routedates is LEFT JOINed on company, route name and location. A route with no dates still
  // yields one row with null schedule fields, and a route with several matching date rows yields
  // one row for each.
  for (const auto& row : found.rows) {
    // The RouteRule fields are taken by position from select columns 2 through 16. Reordering or
    // adding columns in the select shifts every one of them.
    RouteRule r{row[2], row[3], row[4], row[5], row[6], row[7], row[8], row[9], row[10], row[11], row[12], row[13],
                row[14], row[15], row[16]};
    // The type name is computed once and used for both the PickupType and Pickup Type columns.
    const std::string typeName = pickupTypeName(r.type.asString());
    out.rows.push_back({row[0], row[1], typeName, scheduleText(r), row[0], row[1], typeName});
  }
  ctx.setRows(std::move(out));
}

// ------------------------------------------------------------------ events

void fetchEvents(data::ProcContext& ctx) {
  // The sort names for events. The quoted entries match the quoted, case-kept aliases in the
  // select below.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"vehicleschedule_id", "vehicleschedule_id"},
      {"Customer_Name", "\"Customer_Name\""},
      {"vehicleschedule_Date", "\"vehicleschedule_Date\""},
      {"vehicle_name", "vehicle_name"},
      {"sclocation_name", "sclocation_name"},
      {"VEHICLESCHEDULE_PICKUPDELIVERY", "\"VEHICLESCHEDULE_PICKUPDELIVERY\""},
      {"route_name", "route_name"},
      {"sorttype", "sorttype"},
      {"pickup_time", "pickup_time"},
      {"vehicleschedule_resources", "vehicleschedule_resources"},
      {"Carrier", "\"Carrier\""},
      {"vehicleschedule_createdby", "vehicleschedule_createdby"},
      {"privatenotes", "privatenotes"},
      {"data_cert_needed", "data_cert_needed"},
      {"vehicleschedule_closedby", "vehicleschedule_closedby"},
      {"vehicleschedule_notes", "vehicleschedule_notes"}};
  // route_name is the alphabetically first route the customer is on, so an event lists once even
  // when its customer is on several routes. Status 'C' shows as Closed, and any other status, null
  // included, as Open.
  ctx.setRows(select(ctx,
      "SELECT vs.vehicleschedule_id, cu.customer_name AS \"Customer_Name\", vs.vehicleschedule_date AS \"vehicleschedule_Date\", "
      "v.vehicle_name, l.sclocation_name, vs.vehicleschedule_pickupdelivery AS \"VEHICLESCHEDULE_PICKUPDELIVERY\", "
      "(SELECT MIN(ro.route_name) FROM route_customer rc JOIN routes ro ON ro.route_id = rc.route_id "
      " AND ro.company_id = rc.company_id WHERE rc.customer_id = vs.customer_id AND rc.company_id = vs.company_id) "
      " AS route_name, "
      "vs.sorttype, vs.pickup_time, vs.vehicleschedule_resources, cr.customer_name AS \"Carrier\", "
      "r.respperson_name AS vehicleschedule_createdby, vs.privatenotes, vs.data_cert_needed, "
      "CASE WHEN vs.status = 'C' THEN 'Closed' ELSE 'Open' END AS vehicleschedule_closedby, "
      "'View' AS \"Pickup Form\", vs.vehicleschedule_notes, vs.customer_id "
      "FROM vehicleschedule vs "
      "JOIN customer cu ON cu.customer_id = vs.customer_id AND cu.company_id = vs.company_id "
      "LEFT JOIN vehicle v ON v.vehicle_id = vs.vehicle_id AND v.company_id = vs.company_id "
      "LEFT JOIN sclocation l ON l.sclocation_id = vs.sclocation_id AND l.company_id = vs.company_id "
      "LEFT JOIN customer cr ON cr.customer_id = vs.carrier_id AND cr.company_id = vs.company_id "
      "LEFT JOIN respperson r ON r.respperson_id = vs.vehicleschedule_createdby AND r.company_id = vs.company_id "
      "WHERE vs.company_id = :company_id AND vs.customer_id = :customer_id" +
      orderByClause(order, ctx.inText("Orderby"), ctx.inText("AscDesc"))));
}

// Copies an event (vehicleschedule_id not 0) or starts a new one for the customer; the new event's
// id is its job number, and it is open and not yet received.
void cloneEvent(data::ProcContext& ctx) {
  // The procedure has no company parameter. The tenant is the employee's company, and the source
  // event and the customer are both checked against it.
  const Value resp = ctx.in("respperson_id");
  const Value company(static_cast<long long>(companyOfEmployee(ctx.conn, resp)));
  // A null source, which optionalId gives for the vehicleschedule_id input, starts a new event
  // instead of copying one.
  const Value source = optionalId(ctx, "vehicleschedule_id");
  const data::Binds common = {{"company", company}, {"resp", resp}};
  int64_t newId = 0;
  // The copy keeps every scheduling field of the source. It records the caller as creator and
  // resets the status to 'O' and received to 'N'.
  if (!source.isNull()) {
    // requireOwned ensures the source exists in this company, so the INSERT ... SELECT below finds
    // exactly one row to copy.
    requireOwned(ctx.conn, "Event", "vehicleschedule", "vehicleschedule_id", source, company);
    data::Binds binds = common;
    binds.emplace_back("source", source);
    newId = ctx.conn.insert(
        "INSERT INTO vehicleschedule (company_id, customer_id, vehicleschedule_pickupdelivery, vehicle_id, "
        "carrier_id, sclocation_id, vehicleschedule_createdby, vehicleschedule_date, pickup_time, "
        "vehicleschedule_tripnumber, customer_order_no, vehicleschedule_notes, sorttype, vehicleschedule_resources, "
        "privatenotes, data_cert_needed, status, received) "
        "SELECT company_id, customer_id, vehicleschedule_pickupdelivery, vehicle_id, carrier_id, sclocation_id, :resp, "
        "vehicleschedule_date, pickup_time, vehicleschedule_tripnumber, customer_order_no, vehicleschedule_notes, "
        "sorttype, vehicleschedule_resources, privatenotes, data_cert_needed, 'O', 'N' FROM vehicleschedule "
        "WHERE vehicleschedule_id = :source AND company_id = :company",
        binds, "vehicleschedule_id");
    // The source's special instructions are copied onto the new event's id. This must follow the
    // insert, which is where newId comes from.
    ctx.conn.execute(
        "INSERT INTO vehicleschedule_specialinstructions (company_id, vehicleschedule_id, event_specialinstructions_id) "
        "SELECT company_id, :new_id, event_specialinstructions_id FROM vehicleschedule_specialinstructions "
        "WHERE vehicleschedule_id = :source AND company_id = :company",
        {{"new_id", Value(static_cast<long long>(newId))}, {"source", source}, {"company", company}});
  } else {
    // A new event needs the customer to belong to the employee's company.
    requireOwned(ctx.conn, "Customer", "customer", "customer_id", ctx.in("customer_id"), company);
    data::Binds binds = common;
    binds.emplace_back("customer", ctx.in("customer_id"));
    // The new event's location is the employee's own location. rows.at(0) throws std::out_of_range
    // when no respperson row matches.
    binds.emplace_back("location", ctx.conn.select("SELECT location FROM respperson WHERE respperson_id = :resp",
                                                   {{"resp", resp}}).rows.at(0).at(0));
    // Only the customer, location, creator and today's date are set. The remaining fields are left
    // to the table's defaults.
    newId = ctx.conn.insert(
        "INSERT INTO vehicleschedule (company_id, customer_id, sclocation_id, vehicleschedule_createdby, "
        "vehicleschedule_date, status, received) VALUES (:company, :customer, :location, :resp, CURRENT_DATE, 'O', 'N')",
        binds, "vehicleschedule_id");
  }
  // The new id is returned through the newevent_id in/out parameter in both cases.
  ctx.setOut("newevent_id", Value(static_cast<long long>(newId)));
}

// ------------------------------------------------------------------ the workbench's delete

// The (table, key) pairs the workbench deletes rows of. Every one carries company_id.
struct Deletable {
  // The table name, spliced into the DELETE statement.
  const char* table;
  // The key column, spliced into the same statement.
  const char* key;
};
// The only table and key pairs deleteRecord can reach. Both strings are constants, so the
// statement text is fixed by this list alone.
constexpr Deletable kDeletable[] = {
    {"recyclelist", "recyclelist_id"},   {"invoicerules", "invoicerules_id"},
    {"custpreference", "custpreference_id"}, {"databearingdevices", "databearing_id"},
    {"notes", "notes_id"},               {"equipment", "equipment_id"},
};

// Deletes one row of a whitelisted table by its key, and only a row of the caller's company. The
// table and field texts only select an entry of the list; they never become SQL.
void deleteRecord(data::ProcContext& ctx) {
  // The caller's table and field names serve only to pick an entry. They are compared without
  // regard to case, so "NOTES" with "Notes_ID" selects the notes entry.
  const std::string table = ctx.inText("tablename"), field = ctx.inText("fieldname");
  const Deletable* target = nullptr;
  // The pairs are distinct, so at most one entry matches. A known table with another table's key
  // finds none.
  for (const auto& d : kDeletable)
    if (data::iequals(table, d.table) && data::iequals(field, d.key)) target = &d;
  if (!target)
    throw data::DatabaseError("Rows of table \"" + table + "\" cannot be deleted by \"" + field + "\".");
  // Without a company, the company_id condition below would compare against null.
  if (ctx.isNull("company_id")) throw data::DatabaseError("A delete needs the company it is made for.");
  // The key and company are bound values. Both must match, so a key belonging to another company
  // deletes nothing.
  const int64_t deleted = ctx.conn.execute(
      std::string("DELETE FROM ") + target->table + " WHERE " + target->key + " = :key AND company_id = :company",
      {{"key", ctx.in("primarykey")}, {"company", ctx.in("company_id")}});
  // The count of deleted rows: 1 when the row was found in this company, 0 when it was not.
  ctx.setReturnValue(static_cast<int>(deleted));
}

}  // namespace

// Each parameter name given here must match the name its procedure reads through ctx.in, inText or
// isNull. The text sizes limit what callers may pass.
void registerCustomerListProcedures(data::ProcedureCatalog& cat) {
  // The device list takes company and customer as parameters. Its sort direction is a single
  // character.
  add(cat, "usp_fetch_dbdevices",
      {intIn("customer_id"), intIn("company_id"), textIn("orderby", 50), textIn("ascdesc", 1)}, fetchDevices);

  // method is one character at most, and blank or empty becomes null in addDevice.
  add(cat, "add_dbdevices",
      {intIn("custid"), intIn("jobno"), textIn("sno", 50), textIn("make", 50), textIn("devicetype", 50),
       intIn("respperson_id"), textIn("host_device_id", 25), textIn("parent", 20), textIn("method", 1),
       textIn("hddsize", 10), intIn("company_id")},
      addDevice, true);

  // item_barcode is in/out so that takeDeviceIntoStock can return the barcode it made.
  add(cat, "add_dbdevice_take_into_stock",
      {textIn("serialno", 50), intIn("sclocation_id"), intIn("respperson_id"), intIn("customer_id"),
       intIn("company_id"), textInOut("item_barcode", 20)},
      takeDeviceIntoStock, true);

  // The action date is ten characters, the exact length addAction requires.
  add(cat, "UNIGUI_addanaction",
      {intIn("customer_id"), intIn("actions_id"), textIn("actiondate", 10), intIn("resppersonid"),
       intIn("company_id")},
      addAction, true);

  // company_id is ours: the route is found by its name within the caller's company only.
  add(cat, "UNIGUI_add_route_customer",
      {textIn("Route_Name", 100), intIn("Customer_ID"), intIn("Pickup_order"), intIn("company_id")},
      addRouteCustomer, true);

  // The billing pages are addresses the invoice rows carry.
  addListing(cat, "usp_fetch_invoice", {intIn("customer_id"), intIn("company_id")},
             "SELECT CASE WHEN v.shipped = 'Y' THEN 'Yes' ELSE 'No' END AS \"Shipped\", v.shippeddate AS \"ShippedDate\", "
             "v.invoiceno AS \"InvoiceNo\", v.invoicedate AS \"InvoiceDate\", v.salevalue AS \"SaleValue\", "
             "v.view_url AS \"ViewInvoice\", v.edit_url AS \"EditInvoice\", v.view_url AS \"View Invoice\", "
             "v.edit_url AS \"Edit Invoice\", v.invoice_id "
             "FROM invoice v WHERE v.company_id = :company_id AND v.customer_id = :customer_id "
             "ORDER BY v.invoicedate DESC, v.invoice_id DESC");

  // The last argument is the customer's company column, the one the session rule at the top of the
  // file applies to. The query itself filters only by customer.
  addCustomerListing(cat, "UNIGUI_usp_fetch_invoicerules_for_customer", {intIn("customer_id")},
             "SELECT r.invoicerules_id, c.category_name, s.subcategory_name, t.itemtemplate_name, r.always_value "
             "FROM invoicerules r "
             "JOIN customer cu ON cu.customer_id = r.customer_id AND cu.company_id = r.company_id "
             "LEFT JOIN category c ON c.category_id = r.category_id AND c.company_id = r.company_id "
             "LEFT JOIN subcategory s ON s.subcategory_id = r.subcategory_id AND s.company_id = r.company_id "
             "LEFT JOIN itemtemplate t ON t.itemtemplate_id = r.itemtemplate_id AND t.company_id = r.company_id "
             "WHERE r.customer_id = :customer_id ORDER BY r.invoicerules_id", "cu.company_id");

  // always_Value has room for three characters, enough for "Add" or "Ask" in any case.
  add(cat, "add_invoicerules_customer",
      {intIn("customer_id"), intIn("category_id"), intIn("subcategory_id"), intIn("itemtemplate_id"),
       textIn("always_Value", 3), intIn("company_id")},
      addInvoiceRule, true);

  // The downstream processor is optional and checked as a location of the company when present.
  add(cat, "UNIGUI_Add_recyclelist",
      {intIn("customer_id"), intIn("category_id"), intIn("subcategory_id"), intIn("itemtemplate_id"),
       intIn("company_id"), intIn("Downstream_Processor")},
      addRecycleListEntry, true);

  // The quantity is an integer parameter and is stored as passed.
  add(cat, "UNIGUI_add_custpreference",
      {intIn("customer_id"), intIn("tentative_quantity"), intIn("category_id"), intIn("subcategory_id"),
       intIn("company_id"), intIn("itemtemplate_id")},
      addPreference, true);

  // The workbench passes the customer id in custpreference_id.
  addCustomerListing(cat, "UNIGUI_usp_fetch_Custpreference", {intIn("custpreference_id")},
             "SELECT cu.customer_name AS \"Customer\", c.category_name AS \"Category\", "
             "s.subcategory_name AS \"Subcategory\", t.itemtemplate_name AS \"Template\", "
             "p.tentative_quantity AS \"TentativeQuantity\", p.custpreference_id "
             "FROM custpreference p "
             "JOIN customer cu ON cu.customer_id = p.customer_id AND cu.company_id = p.company_id "
             "LEFT JOIN category c ON c.category_id = p.category_id AND c.company_id = p.company_id "
             "LEFT JOIN subcategory s ON s.subcategory_id = p.subcategory_id AND s.company_id = p.company_id "
             "LEFT JOIN itemtemplate t ON t.itemtemplate_id = p.itemtemplate_id AND t.company_id = p.company_id "
             "WHERE p.customer_id = :custpreference_id ORDER BY p.custpreference_id", "cu.company_id");

  // Actions done (processed) and due (pending) for the customer, under both spellings of the columns
  // that the workbench's lists read. An action deleted from the catalogue still lists as done.
  const std::string actions =
      "SELECT COALESCE(a.a_name, 'Action ' || CAST(ca.actions_id AS VARCHAR(12))) AS \"ActionName\", ca.actiondate AS \"ActionDate\", a.a_format AS \"ActionFormat\", "
      "r.respperson_name AS \"Employee\", ca.created_on AS \"CreatedDate\", "
      "COALESCE(a.a_name, 'Action ' || CAST(ca.actions_id AS VARCHAR(12))) AS \"Action Name\", "
      "ca.actiondate AS \"Action Date\", a.a_format AS \"Action Format\", ca.created_on AS \"Created Date\", "
      "ca.customer_actions_id, ca.actions_id "
      "FROM customer_actions ca "
      "JOIN customer cu ON cu.customer_id = ca.customer_id AND cu.company_id = ca.company_id "
      "LEFT JOIN actions a ON a.actions_id = ca.actions_id AND a.company_id = ca.company_id "
      "LEFT JOIN respperson r ON r.respperson_id = ca.respperson_id AND r.company_id = ca.company_id "
      "WHERE ca.customer_id = :customer_id ";
  // Done actions are those marked processed 'Y', newest first.
  addCustomerListing(cat, "UNIGUI_usp_fetch_processed_actions", {intIn("customer_id")},
             actions + "AND ca.processed = 'Y' ORDER BY ca.actiondate DESC, ca.customer_actions_id DESC", "cu.company_id");
  // Due actions are those with processed 'N', the value addAction stores, oldest first.
  addCustomerListing(cat, "UNIGUI_usp_fetch_pending_actions", {intIn("customer_id")},
             actions + "AND ca.processed = 'N' ORDER BY ca.actiondate, ca.customer_actions_id", "cu.company_id");

  // The sort parameters here are spelled Orderby and AscDesc, unlike the device list's lower-case
  // names.
  add(cat, "UNIGUI_usp_fetch_events",
      {intIn("customer_id"), intIn("company_id"), textIn("Orderby", 50), textIn("AscDesc", 1)}, fetchEvents);

  // Purchase orders are filtered by both the company and the customer parameter.
  addListing(cat, "UNIGUI_Usp_Fetch_customer_po_list", {intIn("customer_id"), intIn("company_id")},
             "SELECT p.porequest_id AS \"PORequestID\", p.ponumber AS \"PONumber\", p.podate AS \"PODate\", "
             "r.respperson_name AS \"ResppersonName\", p.potype AS \"POType\", p.printpo_url AS \"PrintPO\", "
             "p.porequest_id AS \"PO Request ID\", p.ponumber AS \"PO Number\", p.podate AS \"PO Date\", "
             "r.respperson_name AS \"Respperson Name\", p.potype AS \"PO Type\", p.printpo_url AS \"Print PO\" "
             "FROM porequest p "
             "LEFT JOIN respperson r ON r.respperson_id = p.respperson_id AND r.company_id = p.company_id "
             "WHERE p.company_id = :company_id AND p.customer_id = :customer_id "
             "ORDER BY p.podate DESC, p.porequest_id DESC");

  // Equipment is filtered through the customer's company, like the other customer listings.
  addCustomerListing(cat, "UNIGUI_usp_fetch_equipments", {intIn("customer_id")},
             "SELECT e.equipment_id, e.equipment_name AS \"Name\", e.description AS \"Description\", "
             "e.barcode AS \"Barcode\", e.dimensions AS \"Dimensions\", e.weight AS \"Weight\", e.cost AS \"Cost\", "
             "e.current_lat AS \"Current_Lat\", e.current_lon AS \"Current_Lon\", e.collectiondate, "
             "e.equipment_type, e.serial_number, e.quantity "
             "FROM equipment e JOIN customer cu ON cu.customer_id = e.customer_id AND cu.company_id = e.company_id "
             "WHERE e.customer_id = :customer_id ORDER BY e.equipment_name, e.equipment_id", "cu.company_id");

  // Only a customer id is passed. fetchRoutes applies the session-company condition itself.
  add(cat, "UNIGUI_usp_fetch_routes", {intIn("customer_id")}, fetchRoutes);

  // Interactions are listed newest first, with ties broken by the highest id.
  addCustomerListing(cat, "UNIGUI_usp_fetch_interactions", {intIn("customer_id")},
             "SELECT i.contactdate AS \"ContactDate\", i.contactnotes AS \"ContactNotes\", "
             "i.contacttype AS \"ContactType\", i.url AS \"URL\", i.contactdate AS \"Contact Date\", "
             "i.contactnotes AS \"Contact Notes\", i.contacttype AS \"Contact Type\", i.interactions_id "
             "FROM interactions i JOIN customer cu ON cu.customer_id = i.customer_id AND cu.company_id = i.company_id "
             "WHERE i.customer_id = :customer_id ORDER BY i.contactdate DESC, i.interactions_id DESC", "cu.company_id");

  // There is no company parameter. cloneEvent takes the company from respperson_id, and
  // newevent_id carries the new id back.
  add(cat, "UNIGUI_clone_event",
      {intIn("vehicleschedule_id"), intIn("customer_id"), intIn("respperson_id"), intInOut("newevent_id")},
      cloneEvent, true);

  // The sort levels of the job's company; with a location, those of that location and the
  // company-wide ones.
  add(cat, "UNIGUI_usp_fetch_sort_level_jobno", {intIn("jobno"), intIn("sclocation_id")},
      [](data::ProcContext& ctx) {
        // The join to vehicleschedule only selects the job's company, so an unknown job gives an
        // empty list. With a location, the company-wide levels (null location) and that location's
        // levels are listed.
        ctx.setRows(select(ctx,
            std::string("SELECT sl.sort_level_id, sl.display_value FROM sort_level sl "
                        "JOIN vehicleschedule vs ON vs.company_id = sl.company_id "
                        "WHERE vs.vehicleschedule_id = :jobno") +
            (optionalId(ctx, "sclocation_id").isNull()
                 ? ""
                 : " AND (sl.sclocation_id IS NULL OR sl.sclocation_id = :sclocation_id)") +
            " ORDER BY sl.sort_level, sl.display_value"));
      });

  // Every active special instruction of the company, "Y" in Selected where the event has it.
  addListing(cat, "UNIGUI_fetch_selected_event_specialinstructions", {intIn("vehicleschedule_id"), intIn("company_id")},
             "SELECT e.event_specialinstructions_id, e.event_specialinstruction, "
             "CASE WHEN EXISTS (SELECT 1 FROM vehicleschedule_specialinstructions s "
             " WHERE s.event_specialinstructions_id = e.event_specialinstructions_id "
             " AND s.vehicleschedule_id = vs.vehicleschedule_id AND s.company_id = e.company_id) "
             "THEN 'Y' ELSE 'N' END AS \"Selected\" "
             "FROM event_specialinstructions e "
             "JOIN vehicleschedule vs ON vs.company_id = e.company_id AND vs.vehicleschedule_id = :vehicleschedule_id "
             "WHERE e.company_id = :company_id AND e.active = 'Y' "
             "ORDER BY e.event_specialinstruction");

  // company_id is ours: without it the delete could reach another tenant's row.
  add(cat, "UNIGUI_del_record",
      {textIn("tablename", 50), textIn("fieldname", 50), intIn("primarykey"), intIn("company_id")}, deleteRecord,
      true);
}

}  // namespace db
