/*
 * Adds one pickup schedule for customer 6 at location 2, with the fixed id kDemoImportJob. It then
 * brings identities in step and inserts an 'HDD' template, letting the database number that row.
 */
#include "database/demo/demo_import.h"

#include "database/demo/bulk.h"
#include "database/schema.h"

namespace db {

void loadDemoImport(data::Connection& conn) {
  insertAll(conn, "vehicleschedule", {"vehicleschedule_id", "company_id", "customer_id", "vehicleschedule_pickupdelivery",
                                      "sclocation_id", "vehicleschedule_date", "vehicleschedule_notes", "status"},
            {{kDemoImportJob, 1, 6, "P", 2, "2026-01-15", "Spreadsheet delivery to import", "O"}});
  // The schedule sets its id explicitly, so identities must be in step before the template insert,
  // which supplies no id.
  syncIdentities(conn);
  conn.execute("INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
               "defaultactivity, weight, uom, target_value, carbon_footprint, processing_cost, dimensions, "
               "categorydet_desc, incoming, outgoing) VALUES (1, 4, 8, 'HDD', 'S', 'E', 0.2, 'LBS', 4, 12, 1.5, "
               "'4 x 3 x 1', 'Loose hard drive', 'Y', 'N')");
}

}  // namespace db
