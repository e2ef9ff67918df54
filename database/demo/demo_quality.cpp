/*
 * Adds three checklists and four CAPA records spread over the two tenants, each CAPA pointing at a
 * checklist of its own company.
 */
#include "database/demo/demo_quality.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

// Company 1's CAPAs are at three stages. Id 1 has its correction and corrective action filled in
// but stays open. Id 2 holds only the finding. Id 3 is corrected and closed, the one closed CAPA
// among the kCapasCompany1 rows. The other tenant's row uses kOtherTenantCapaId and checklist 3.
// Text columns hold HTML fragments.
void loadDemoQuality(data::Connection& conn) {
  using data::Value;
  const int c1 = demo::kCompanyId, c2 = demo::kOtherCompanyId;
  insertAll(conn, "checklist", {"checklist_id", "company_id", "checklist_name"},
            {{1, c1, "Monthly Safety Inspection"}, {2, c1, "R2 Internal Audit"}, {3, c2, "Yard Inspection"}});
  insertAll(conn, "capa",
            {"capa_id", "company_id", "capa_date", "checklist_id", "capa_title", "auditor", "typeofaudit",
             "statementoffinding", "objectiveevidence", "correction", "correctionresp", "correctiondate", "rootcause",
             "correctiveaction", "correctiveresp", "actionitems", "closed"},
            {{1, c1, "2026-10-05", 1, "Blocked fire exit", "Dana Demo", "Inspection",
              "<p>The fire exit of <b>Bay B</b> was blocked by pallets.</p>", "<p>Photo of the exit.</p>",
              "<p>Pallets moved.</p>", demo::kTwoRolesId, "2026-10-06", "<p>No marked floor area.</p>",
              "<p>Paint a keep-clear zone.</p>", demo::kAdminId, "Y", "N"},
             {2, c1, "2026-11-12", 2, "Data wipe log gaps", "Riley Morgan", "Internal Audit",
              "<p>Three wipe certificates missing.</p>", Value(), Value(), Value(), Value(), Value(), Value(), Value(),
              "N", "N"},
             {3, c1, "2026-08-20", 1, "Forklift checks", "Dana Demo", "Inspection", "<p>Daily checks not signed.</p>",
              Value(), "<p>Checks signed.</p>", demo::kAdminId, "2026-08-21", Value(), Value(), Value(), "Y", "Y"},
             {demo::kOtherTenantCapaId, c2, "2026-09-01", 3, "Yard fence damage", "Otto Other", "Inspection",
              "<p>Fence torn at the gate.</p>", Value(), Value(), Value(), Value(), Value(), Value(), Value(), "N",
              "N"}});
}

}  // namespace db
