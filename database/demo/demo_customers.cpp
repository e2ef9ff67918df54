#include "database/demo/demo_customers.h"

#include "database/demo/demo.h"

namespace db {

void loadDemoCustomerDetails(data::Connection& conn) {
  struct Contact {
    int id;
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
  const char* yn[] = {"N", "Y"};
  for (const Contact& c : contacts) {
    auto flag = [&](int i) { return yn[c.flags[i] == 'Y']; };
    conn.execute(
        "UPDATE customer SET n_sal = :sal, n_first = :first, n_last = :last, n_title = :title, "
        "n_company = customer_name, n_add1 = customer_address, n_city = customer_city, n_state = customer_state, "
        "n_zip = customer_zip, n_phone = customer_phone, n_email = customer_email, n_leadfrom = :lead, "
        "lead_from = :lead, mobile = :mobile, county = :county, employees = :employee, sclocation_id = :location, "
        "supplier = :supplier, manufacturer = :manufacturer, residential = :residential, "
        "requirespickup = :pickups WHERE customer_id = :id",
        {{"sal", c.sal}, {"first", c.first}, {"last", c.last}, {"title", c.title}, {"lead", c.lead},
         {"mobile", "555-0" + std::to_string(100 + c.id)}, {"county", c.id == 9 ? "Tulsa" : "Travis"},
         {"employee", c.employee}, {"location", c.location}, {"supplier", flag(0)}, {"manufacturer", flag(1)},
         {"residential", flag(2)}, {"pickups", flag(3)}, {"id", c.id}});
  }
}

}  // namespace db
