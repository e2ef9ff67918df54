/*
 * Defines four custom report headers, three for company 1 and one for the other tenant, along with
 * the ordered field lists that belong to them.
 */
#include "database/demo/demo_reports.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoCustomReports(data::Connection& conn) {
  using data::Value;
  const int c1 = demo::kCompanyId, c2 = demo::kOtherCompanyId;
  insertAll(conn, "customreport_header",
            {"customreport_header_id", "company_id", "custom_report_name", "respperson_id", "sclocation_id"},
            {{1, c1, "Sold Laptops", demo::kAdminId, demo::kMainLocationId},
             {2, c1, "Weights by Job", demo::kAdminId, demo::kMainLocationId},
             {3, c1, "Draft Report", demo::kAdminId, demo::kNorthLocationId},
             {4, c2, "Tulsa Stock", demo::kOtherAdminId, demo::kOtherLocationId}});
  // Fields join their header by id, and sort_order numbers the columns from 1 within each report.
  // Header 3 gets no fields, so it stays an empty draft.
  insertAll(conn, "customreport_detail", {"customreport_header_id", "company_id", "fieldname", "sort_order"},
            {{1, c1, "Item_Barcode", 1},
             {1, c1, "Item_Name", 2},
             {1, c1, "SoldDate", 3},
             {1, c1, "SoldAmount", 4},
             {2, c1, "JobNumber", 1},
             {2, c1, "Item_Barcode", 2},
             {2, c1, "Weight", 3},
             {2, c1, "Customer_Name", 4},
             {4, c2, "Item_Barcode", 1},
             {4, c2, "Current_Location", 2}});
}

}  // namespace db
