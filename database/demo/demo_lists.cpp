/*
 * Seeds the customer workbench lists and event-editor choices for both tenants in three phases.
 * Fixed rows with explicit ids go in first (actions, routes, route days, sort levels, special
 * instructions), because the per-customer rows built later refer to those ids. demoCustomers then
 * reads every non-carrier customer, and one loop fills row buffers that are bulk-inserted after
 * it. Last come a few rows for the second tenant's customer, and UPDATEs that fill extra columns
 * of equipment and event rows.
 */
#include "database/demo/demo_lists.h"

#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {
namespace {

using data::Value;
using Rows = std::vector<std::vector<Value>>;

constexpr const char* kPortal = "https://portal.zorv.example/";

// One customer as read by demoCustomers; firstEvent and stockedItem stay as Values so that a null
// result passes straight into the inserted rows.
struct Customer {
  int id, company;
  Value firstEvent;     // vehicleschedule_id of its first event, null when it has none
  Value stockedItem;    // an in-stock item of its jobs, null when none
};

// Each correlated subquery is limited to the customer's own company and takes MIN, so a customer
// with no events or no stocked items gets NULL rather than losing its row. Ordering by customer_id
// fixes the order that the pickup counters in loadDemoLists rely on.
std::vector<Customer> demoCustomers(data::Connection& conn) {
  std::vector<Customer> out;
  data::RowSet rs = conn.select(
      "SELECT c.customer_id, c.company_id, "
      "(SELECT MIN(v.vehicleschedule_id) FROM vehicleschedule v WHERE v.customer_id = c.customer_id "
      " AND v.company_id = c.company_id), "
      "(SELECT MIN(i.item_id) FROM item i WHERE i.customer_id = c.customer_id AND i.company_id = c.company_id "
      " AND i.stock_item_flag = 'Y') "
      "FROM customer c WHERE c.carrier <> 'Y' ORDER BY c.customer_id");
  for (const auto& r : rs.rows) out.push_back({r[0].asInteger(), r[1].asInteger(), r[2], r[3]});
  return out;
}

}  // namespace

void loadDemoLists(data::Connection& conn) {
  const int c1 = demo::kCompanyId, c2 = demo::kOtherCompanyId;
  const int admin = demo::kAdminId, riley = demo::kTwoRolesId, otto = demo::kOtherAdminId;

  // a_from holds the id of another action in this same list, or null for the two that start a
  // chain. Ids 1 to 5 must stay as they are: loadDemoSfa updates actions 2 and 5, and the customer
  // actions below use 1, 2 and 5.
  insertAll(conn, "actions", {"actions_id", "company_id", "a_name", "a_type", "a_format", "a_outputto", "a_cost", "a_from", "a_timesensitive", "indays", "respperson_id"},
             {{1, c1, "Intro Call", "Call", "Phone", "Sales", 0, Value(), "No", 0, admin},
              {2, c1, "Send Quote", "Email", "PDF", "Customer", 5, 1, "Yes", 2, admin},
              {3, c1, "Site Visit", "Meeting", "In person", "Sales", 50, 1, "No", 7, admin},
              {4, c1, "Follow-up Call", "Call", "Phone", "Sales", 0, 2, "Yes", 14, admin},
              {5, c2, "Welcome Email", "Email", "HTML", "Customer", 0, Value(), "No", 0, otto}});

  // Route ids 1 to 4 are the ones the route_customer rows below use; the frequency in days fits
  // the W, M and Q pickup types in routedates.
  insertAll(conn, "routes", {"route_id", "company_id", "sclocation_id", "route_name", "vehicle_id", "frequency", "startdate"},
             {{1, c1, demo::kMainLocationId, "Downtown Weekly", 1, 7, isoDateFromToday(-180)},
              {2, c1, demo::kNorthLocationId, "North Loop", 2, 30, isoDateFromToday(-120)},
              {3, c1, demo::kMainLocationId, "Quarterly Sweep", 1, 90, isoDateFromToday(-300)},
              {4, c2, demo::kOtherLocationId, "Tulsa Run", 3, 7, isoDateFromToday(-60)}});
  // Rows find their route by company, location and route_name, not by id. Only the quarterly row
  // fills the second to fourth day and quarter columns.
  insertAll(conn, "routedates", {"company_id", "sclocation_id", "route_name", "pickup_type", "dayname", "dayno", "qno", "dayname2", "qno2", "dayname3", "qno3", "dayname4", "qno4", "updated"},
             {{c1, demo::kMainLocationId, "Downtown Weekly", "W", "Tuesday", Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), "Y"},
              {c1, demo::kNorthLocationId, "North Loop", "M", "Thursday", 2, Value(), Value(), Value(), Value(), Value(), Value(), Value(), "Y"},
              {c1, demo::kMainLocationId, "Quarterly Sweep", "Q", "Monday", Value(), 1, "Monday", 1, "Wednesday", 2, "Friday", 1, "Y"},
              {c2, demo::kOtherLocationId, "Tulsa Run", "W", "Friday", Value(), Value(), Value(), Value(), Value(), Value(), Value(), Value(), "Y"}});

  // A null sclocation_id makes a level company-wide. The Tier 2 display_value is reused as
  // vehicleschedule.sorttype at the end.
  insertAll(conn, "sort_level", {"company_id", "sclocation_id", "display_value", "sort_level", "sort_description"},
             {{c1, Value(), "Tier 1 - Full Audit", 1, "Full Audit"}, {c1, Value(), "Tier 2 - Test and Grade", 2, "Test and Grade"},
              {c1, Value(), "Tier 3 - Recycle Only", 3, "Recycle Only"},
              {c1, demo::kNorthLocationId, "North: Bulk Sort", 4, "Bulk Sort"},
              {c2, Value(), "Standard Sort", 1, "Standard"}});
  insertAll(conn, "event_specialinstructions", {"event_specialinstructions_id", "company_id", "event_specialinstruction"},
             {{1, c1, "Call ahead 30 minutes"}, {2, c1, "Use loading dock B"}, {3, c1, "Bring a pallet jack"},
              {4, c1, "Record serial numbers on site"}, {5, c2, "Gate code at the front desk"}});

  Rows devices, invoices, rules, prefs, custActions, orders, talks, routeMembers, eventInstructions;
  // Running pickup_order counters for routes 1 and 2. Customers arrive in id order, so each route
  // numbers its members 1, 2, 3 in that order.
  int downtownOrder = 0, northOrder = 0;
  const char* makes[] = {"Seagate", "Western Digital", "Samsung"};
  const char* types[] = {"Hard Drive", "2.5\" SSD", "Thumbdrive"};
  const char* methods[] = {"N", "W", "D"};
  const char* sizes[] = {"500GB", "1TB", "64GB"};
  for (const Customer& c : demoCustomers(conn)) {
    const bool mine = c.company == c1;
    // Company 1 splits owners by id parity: customer 3 goes to the admin and customer 4 to the
    // two-roles employee. Each other-tenant customer goes to that tenant's admin.
    const int resp = mine ? (c.id % 2 ? admin : riley) : otto;
    const std::string tag = std::to_string(c.id);
    // Customer 3 of company 1 gets serials DBD-3-1 to DBD-3-3. Only the first device carries the
    // stocked item.
    for (int n = 0; n < (mine ? 3 : 1); ++n)
      devices.push_back({c.company, c.id, c.firstEvent, "DBD-" + tag + "-" + std::to_string(n + 1), makes[n], types[n],
                         "HOST-" + tag, "HOST-" + tag, methods[n], sizes[n], n == 0 ? c.stockedItem : Value(), resp});
    // Numbers are id*100+k+1, so customer 3 gets INV-301 and INV-302, with sale values
    // 250*(3+0)=750 and 250*(3+1)=1000. Only k=0 is shipped, eight days ago; k=1 keeps a null
    // shipped date.
    for (int k = 0; k < (mine ? 2 : 1); ++k) {
      const std::string invoiceNo = "INV-" + std::to_string(c.id * 100 + k + 1);
      invoices.push_back({c.company, c.id, invoiceNo, isoDateFromToday(-10 - 20 * k), 250.0 * (c.id + k), k ? "N" : "Y",
                          k ? Value() : Value(isoDateFromToday(-8)), std::string(kPortal) + "viewinvoice.asp?invno=" + invoiceNo,
                          std::string(kPortal) + "editinvoice.asp?invno=" + invoiceNo});
      // k=0 is a PO and k=1 a quote, on the invoice numbering: customer 3 gets PO-301 and Q-302.
      orders.push_back({c.company, c.id, (k ? "Q-" : "PO-") + std::to_string(c.id * 100 + k + 1), isoDateFromToday(-15 - 7 * k),
                        resp, k ? "Quote" : "PO", std::string(kPortal) + "printpo.asp?po=" + std::to_string(c.id * 100 + k + 1)});
      talks.push_back({c.company, c.id, isoDateFromToday(-3 - 30 * k), k ? "Email" : "Call",
                       k ? "Sent the pickup checklist." : "Asked about the next pickup.",
                       std::string(kPortal) + "activity.asp?cid=" + tag + "&n=" + std::to_string(k + 1), resp});
    }
    // The catalogue ids in rules and prefs are category, subcategory and template. Each company 1
    // customer gets action 1 done twenty days ago, with processed_on made by appending a clock
    // time to the date string, and action 2 due in five days and not yet processed.
    if (mine) {
      rules.push_back({c1, c.id, 1, 1, 1, "Add"});
      rules.push_back({c1, c.id, 4, 8, 9, "Ask"});
      prefs.push_back({c1, c.id, 1, 1, 2, 10});
      prefs.push_back({c1, c.id, 5, 10, 12, 25});
      custActions.push_back({c1, c.id, 1, isoDateFromToday(-20), resp, "Y", isoDateFromToday(-20) + " 10:00:00"});
      custActions.push_back({c1, c.id, 2, isoDateFromToday(5), resp, "N", Value()});
      // Customers with id 4 or less join route 1 and the rest join route 2, each taking the next
      // number of that route's counter.
      if (c.id <= 4) routeMembers.push_back({c1, 1, c.id, ++downtownOrder});
      else routeMembers.push_back({c1, 2, c.id, ++northOrder});
      if (c.id == 1) routeMembers.push_back({c1, 3, c.id, 1});
      // Instructions need an event. Every first event gets instruction 1, and those of odd-id
      // customers also get 3.
      if (!c.firstEvent.isNull()) {
        eventInstructions.push_back({c1, c.firstEvent, 1});
        if (c.id % 2) eventInstructions.push_back({c1, c.firstEvent, 3});
      }
    } else {
      rules.push_back({c2, c.id, 7, 14, 16, "Add"});
      prefs.push_back({c2, c.id, 7, 14, 16, 5});
      custActions.push_back({c2, c.id, 5, isoDateFromToday(-2), otto, "Y", isoDateFromToday(-2) + " 09:00:00"});
      custActions.push_back({c2, c.id, 5, isoDateFromToday(3), otto, "N", Value()});
      // Every other-tenant customer joins route 4 with pickup_order 1.
      routeMembers.push_back({c2, 4, c.id, 1});
      if (!c.firstEvent.isNull()) eventInstructions.push_back({c2, c.firstEvent, 5});
    }
  }
  insertAll(conn, "databearingdevices", {"company_id", "customer_id", "jobno", "serialno", "make", "devicetype", "host_device_id", "parent", "method", "hddsize", "item_id", "respperson_id"}, devices);
  insertAll(conn, "invoice", {"company_id", "customer_id", "invoiceno", "invoicedate", "salevalue", "shipped", "shippeddate", "view_url", "edit_url"}, invoices);
  insertAll(conn, "invoicerules", {"company_id", "customer_id", "category_id", "subcategory_id", "itemtemplate_id", "always_value"}, rules);
  insertAll(conn, "custpreference", {"company_id", "customer_id", "category_id", "subcategory_id", "itemtemplate_id", "tentative_quantity"}, prefs);
  insertAll(conn, "customer_actions", {"company_id", "customer_id", "actions_id", "actiondate", "respperson_id", "processed", "processed_on"}, custActions);
  insertAll(conn, "porequest", {"company_id", "customer_id", "ponumber", "podate", "respperson_id", "potype", "printpo_url"}, orders);
  insertAll(conn, "interactions", {"company_id", "customer_id", "contactdate", "contacttype", "contactnotes", "url", "respperson_id"}, talks);
  insertAll(conn, "route_customer", {"company_id", "route_id", "customer_id", "pickup_order"}, routeMembers);
  insertAll(conn, "vehicleschedule_specialinstructions", {"company_id", "vehicleschedule_id", "event_specialinstructions_id"}, eventInstructions);

  // The second tenant's customer gets what the first tenant's customers already have, so that
  // every list has a row on each side of the tenant line.
  insertAll(conn, "recyclelist", {"company_id", "customer_id", "category_id", "subcategory_id", "itemtemplate_id", "downstream_processor"},
             {{c2, 9, 7, 14, 16, Value()}});
  insertAll(conn, "notes", {"company_id", "customer_id", "note", "respperson_id"},
             {{c2, 9, "Pickups only after 2 pm.", otto}});
  insertAll(conn, "equipment", {"company_id", "customer_id", "equipment_name", "equipment_type", "serial_number", "quantity", "notes"},
             {{c2, 9, "Shred bins", "Container", "EQ-901", 2, ""}});

  // Touches every company 1 equipment row, not just rows inserted here. The barcode comes from
  // each row's own id, so equipment_id 12 becomes EQB-12.
  conn.execute("UPDATE equipment SET description = 'Rack servers on loan for the data center move', "
               "barcode = 'EQB-' || CAST(equipment_id AS VARCHAR(10)), dimensions = '24 x 42 x 80 in', weight = 350, "
               "cost = 12000, current_lat = 30.2672, current_lon = -97.7431, collectiondate = :day WHERE company_id = :c",
               {{"day", isoDateFromToday(30)}, {"c", c1}});
  // Same for the other tenant, including the shred-bin row above, but with a collection date 14
  // days ahead instead of 30.
  conn.execute("UPDATE equipment SET description = 'Locked shred bins', barcode = 'EQB-' || CAST(equipment_id AS VARCHAR(10)), "
               "dimensions = '24 x 24 x 40 in', weight = 40, cost = 300, current_lat = 36.154, current_lon = -95.9928, "
               "collectiondate = :day WHERE company_id = :c",
               {{"day", isoDateFromToday(14)}, {"c", c2}});
  conn.execute("UPDATE vehicleschedule SET sorttype = 'Tier 2 - Test and Grade', "
               "vehicleschedule_resources = '2 movers, pallet jack', privatenotes = 'Loading dock behind the building' "
               "WHERE company_id = :c",
               {{"c", c1}});
  // There is no company filter here: events with an even id in either tenant are flagged.
  conn.execute("UPDATE vehicleschedule SET data_cert_needed = 'Y' WHERE vehicleschedule_id % 2 = 0");
}

}  // namespace db
