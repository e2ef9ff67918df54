/*
 * Loads the demo rows of the category set wizard. First it adds one wizard row of four instruction
 * texts per company. It then updates the locations and details of three existing vehicles and five
 * existing roles. Last, for company 1, it inserts a category, one subcategory under it and three
 * templates under both, each flagged with wizard 'Y'. The category id and subcategory id come back
 * from their inserts and are bound into the later inserts, so the category, subcategory and
 * template inserts must keep this order.
 */
#include "database/demo/demo_wizard.h"

#include <string>
#include <utility>


namespace db {

void loadDemoWizard(data::Connection& conn) {
  // These go into instructions1 to instructions4 in this order, and both companies get the same
  // four texts.
  const char* const texts[] = {
      "<h3>Welcome to the Category Set Wizard</h3><p>The wizard sets up your item catalogue in a few steps: "
      "name a category with its subcategories and templates, review what was made, then fill in the values "
      "your templates still lack.</p>",
      "<p>Type the <b>category name</b>, add each <b>subcategory</b> and each <b>template</b> with its type to "
      "the lists, then press <i>Submit Screen Data</i>. Every subcategory gets every template.</p>",
      "<p>Tick rows on <i>Review Progress</i>, then fill in the values they lack here and press "
      "<i>Update Templates</i>. Leave <i>Overwrite Existing Values</i> unticked to fill only empty values.</p>",
      "<p>Keep the vehicles, sort levels and roles of your locations up to date.</p>"};
  // Company 1's row is created by user 1 at location 1, and company 2's row by user 5 at location
  // 3.
  for (int company : {1, 2})
    conn.insert("INSERT INTO wizard (company_id, created_by, instructions1, instructions2, instructions3, "
                "instructions4, sclocation_id) VALUES (:c, :by, :i1, :i2, :i3, :i4, :loc)",
                {{"c", company}, {"by", company == 1 ? 1 : 5}, {"i1", texts[0]}, {"i2", texts[1]}, {"i3", texts[2]},
                 {"i4", texts[3]}, {"loc", company == 1 ? 1 : 3}},
                "wizard_id");

  // The vehicles and roles of both companies, each at a location of its company.
  const char* const vehicles =
      "UPDATE vehicle SET sclocation_id = :loc, vehicle_type = :type, vehicle_capacity = :cap, "
      "vehicle_perdaytrip = :trips, vehicle_status = 'A', milage = :miles, milagedate = '2026-11-30 00:00:00' "
      "WHERE vehicle_id = :id";
  // These are UPDATEs of vehicles 1 to 3, which must already exist. An id that matches no row
  // changes nothing.
  conn.execute(vehicles, {{"id", 1}, {"loc", 1}, {"type", "T"}, {"cap", 12}, {"trips", 4}, {"miles", 48210}});
  conn.execute(vehicles, {{"id", 2}, {"loc", 2}, {"type", "V"}, {"cap", 4}, {"trips", 6}, {"miles", 23977}});
  conn.execute(vehicles, {{"id", 3}, {"loc", 3}, {"type", "F"}, {"cap", 20}, {"trips", 2}, {"miles", 90112}});
  // Each pair is a role id and a location id: roles 1 and 2 go to location 1, roles 3 and 4 to
  // location 2, and role 5 to location 3. Every role gets the same categoryset, internal cost and
  // billing cost.
  const std::pair<int, int> roleLocations[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}};
  for (const auto& [role, location] : roleLocations)
    conn.execute("UPDATE roles SET sclocation_id = :loc, categoryset_id = 0, internal_cost = 25, billing_cost = 60 "
                 "WHERE roles_id = :id",
                 {{"id", role}, {"loc", location}});

  // The returned id is widened to long long so it can be bound as a data::Value in the subcategory
  // and template inserts.
  const data::Value category(static_cast<long long>(conn.insert(
      "INSERT INTO category (company_id, category_name, wizard) VALUES (1, :n, 'Y')", {{"n", kDemoWizardCategory}},
      "category_id")));
  const data::Value subcategory(static_cast<long long>(
      conn.insert("INSERT INTO subcategory (company_id, category_id, subcategory_name, wizard) VALUES (1, :c, :n, 'Y')",
                  {{"c", category}, {"n", kDemoWizardSubcategory}}, "subcategory_id")));
  // Each pair is a template name and its category_type. Both keyboards get type S, and the
  // compound template gets type R.
  const std::pair<const char*, const char*> templates[] = {
      {"WiredKeyboard", "S"}, {"WirelessKeyboard", "S"}, {kDemoWizardCompound, "R"}};
  for (const auto& [name, type] : templates)
    conn.insert("INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
                "wizard) VALUES (1, :c, :s, :n, :t, 'Y')",
                {{"c", category}, {"s", subcategory}, {"n", name}, {"t", type}}, "itemtemplate_id");
}

}  // namespace db
