/*
 * Fills the contact columns of customers 1 to 9, one UPDATE each. Company, address, city, state,
 * zip, phone and email are copied from the customer's own columns, and names, lead source, flags
 * and coordinates come from the table below. It then sets the coordinates of locations 1 to 4.
 * Customer 9 is the other tenant's contact and gets Tulsa values where the rest get Travis.
 */
#include "database/demo/demo_customers.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoCustomerDetails(data::Connection& conn) {
  insertAll(conn, "country", {"country_id", "country_name"}, {{1, "United States"}, {2, "Canada"}, {3, "United Kingdom"}});
  insertAll(conn, "states", {"country_id", "state_code", "state_name"},
            {{1, "TX", "Texas"}, {1, "OK", "Oklahoma"}, {1, "CA", "California"}, {1, "NY", "New York"},
             {1, "AZ", "Arizona"}, {2, "ON", "Ontario"}, {2, "BC", "British Columbia"}, {3, "ENG", "England"},
             {3, "SCT", "Scotland"}});
  struct Contact {
    int id;
    // flags holds four Y/N characters in the order the trailing comment gives.
    const char *sal, *first, *last, *title, *lead, *employee, *flags;   // flags: supplier, manufacturer, residential, pickups
    int location;
  };
  // Last names are distinct by their first three letters, except Hale / Hall, which share "Hal".
  const Contact contacts[] = {
      {1, "Dr", "Alice", "Morgan", "IT Director", "Referral", "Dana Demo", "NNNY", demo::kMainLocationId},
      {2, "Mr", "Ben", "Hale", "Facilities Manager", "Web", "Dana Demo", "NNNY", demo::kMainLocationId},
      {3, "Ms", "Carla", "Quinn", "Procurement Officer", "Trade Show", "Riley Morgan", "NNNY", demo::kNorthLocationId},
      {4, "Mrs", "Dora", "Hall", "Operations Lead", "Web", "Riley Morgan", "NNNN", demo::kNorthLocationId},
      {5, "Mr", "Evan", "Zimmer", "Lab Manager", "Cold Call", "Dana Demo", "YYNN", demo::kMainLocationId},
      {6, "Ms", "Fay", "Okafor", "Dispatcher", "Referral", "Dana Demo", "NNNN", demo::kMainLocationId},
      {7, "Mr", "Gus", "Bauer", "Risk Analyst", "Web", "Riley Morgan", "NNYY", demo::kMainLocationId},
      {8, "Ms", "Hana", "Ito", "Housekeeping Head", "Trade Show", "Dana Demo", "NNNY", demo::kNorthLocationId},
      {9, "Mr", "Oli", "Other", "Owner", "Web", "Otto Other", "NNNY", demo::kOtherLocationId},
  };
  // Indexed by a bool: a 'Y' character gives index 1 and "Y", and anything else gives "N".
  const char* yn[] = {"N", "Y"};
  for (const Contact& c : contacts) {
    auto flag = [&](int i) { return yn[c.flags[i] == 'Y']; };
    // For id 3, mobile is 555-0103. Sort type is Standard for 9, Full Audit for odd ids and Test
    // and Grade for even ids. The coordinate offset of id / 1000 gives id 3 30.273 / -97.743, so
    // no two customers share a point.
    conn.execute(
        "UPDATE customer SET n_sal = :sal, n_first = :first, n_last = :last, n_title = :title, "
        "n_company = customer_name, n_add1 = customer_address, n_city = customer_city, n_state = customer_state, "
        "n_zip = customer_zip, n_phone = customer_phone, n_email = customer_email, n_leadfrom = :lead, "
        "lead_from = :lead, mobile = :mobile, county = :county, employees = :employee, sclocation_id = :location, "
        "supplier = :supplier, manufacturer = :manufacturer, residential = :residential, "
        "requirespickup = :pickups, user3 = 'United States', webaddress = :web, payment_terms = '30 Days', "
        "pickuppriority = 'Medium', sorttype = :sort, taxrate = 8.25, latitude = :lat, longitude = :lng "
        "WHERE customer_id = :id",
        {{"sal", c.sal}, {"first", c.first}, {"last", c.last}, {"title", c.title}, {"lead", c.lead},
         {"mobile", "555-0" + std::to_string(100 + c.id)}, {"county", c.id == 9 ? "Tulsa" : "Travis"},
         {"employee", c.employee}, {"location", c.location}, {"supplier", flag(0)}, {"manufacturer", flag(1)},
         {"residential", flag(2)}, {"pickups", flag(3)}, {"id", c.id},
         {"web", "https://customer" + std::to_string(c.id) + ".example"},
         {"sort", c.id == 9 ? "Standard" : c.id % 2 ? "Full Audit" : "Test and Grade"},
         {"lat", (c.id == 9 ? 36.15 : 30.27) + c.id / 1000.0}, {"lng", (c.id == 9 ? -95.99 : -97.74) - c.id / 1000.0}});
  }
  // The locations' positions: the route map starts its directions there.
  const struct {
    int id;
    double lat, lng;
  } places[] = {{1, 30.2672, -97.7431}, {2, 32.7767, -96.7970}, {3, 36.1540, -95.9928}, {4, 29.7604, -95.3698}};
  // Only locations 1 to 4 get coordinates.
  for (const auto& p : places)
    conn.execute("UPDATE sclocation SET latitude = :lat, longitude = :lng WHERE sclocation_id = :id",
                 {{"lat", p.lat}, {"lng", p.lng}, {"id", p.id}});
}

}  // namespace db
