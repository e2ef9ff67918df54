/*
 * Adds label layouts and container tares for both tenants, then sets label, tare and internal
 * value on every template. It adds R2 texts for subcategories 1, 8 and 14, and gives template 10
 * the large label. Customers get a location by company, and customers 3 and 4 are then moved to
 * location 2.
 */
#include "database/demo/demo_intake.h"

#include "database/demo/bulk.h"

namespace db {

void loadDemoIntake(data::Connection& conn) {
  insertAll(conn, "bclayout", {"bclayout_id", "company_id", "bclayout_name"},
            {{1, 1, "Standard 2x1 Label"}, {2, 1, "Large 4x2 Label"}, {3, 2, "Other Tenant Label"}});
  insertAll(conn, "container_tare", {"company_id", "container_name", "tareweight", "tareweightuom"},
            {{1, "Gaylord box", 45.0, "LBS"}, {1, "Wooden pallet", 38.5, "LBS"}, {1, "Plastic tote", 6.0, "LBS"},
             {2, "Steel cage", 120.0, "LBS"}});

  // Every template prints on the standard label; drives and laptops carry R2 texts.
  conn.execute("UPDATE itemtemplate SET bclayout_id = CASE WHEN company_id = 1 THEN 1 ELSE 3 END, tareweight = 0, "
               "internal_value_each = 5 * itemtemplate_id");
  conn.execute(
      "UPDATE itemtemplate SET r2v3verbage = 'R2v3 tested for resale', "
      "r2productfunctionality = 'Fully functional, all key functions tested', "
      "r2cosmeticdescription = 'Minor cosmetic wear', "
      "datasanitizationstatus = 'Data sanitized by overwrite (NIST 800-88 Clear)' WHERE subcategory_id IN (1, 8, 14)");
  // Runs after the update that sets every template, so template 10 keeps layout 2 and a 45 lb
  // tare.
  conn.execute("UPDATE itemtemplate SET bclayout_id = 2, tareweight = 45 WHERE itemtemplate_id = 10");
  conn.execute("UPDATE customer SET sclocation_id = CASE WHEN company_id = 1 THEN 1 ELSE 3 END");
  // Must follow the update above, which sets location 1 for customers 3 and 4 until this moves
  // them to 2.
  conn.execute("UPDATE customer SET sclocation_id = 2 WHERE customer_id IN (3, 4)");
}

}  // namespace db
