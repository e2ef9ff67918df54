#include "database/demo/demo_templates.h"

#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoTemplates(data::Connection& conn) {
  // Values every template of a tenant shows in the viewer; a few differ so that each box shows
  // something of its own.
  conn.execute(
      "UPDATE itemtemplate SET ebay_value = 12 * itemtemplate_id, processing_cost = 2.5, tech_cut = 0, "
      "tareuom = 'LBS', categorydet_desc = 'Standard intake template', "
      "salesuom = (SELECT MIN(u.uom_id) FROM salesuom u WHERE u.company_id = itemtemplate.company_id "
      "AND u.uom_name = 'LBS')");
  conn.execute(
      "UPDATE itemtemplate SET incoming = 'Y', outgoing = 'Y', includeinaccounting = 'T', tech_cut = 15, "
      "dimensions = '14 x 9 x 1 in', categorydet_desc = 'Business laptops, tested and wiped before resale' "
      "WHERE itemtemplate_id IN (1, 2)");
  conn.execute("UPDATE itemtemplate SET incoming = 'Y', dimensions = '19 x 17 x 3.5 in' WHERE itemtemplate_id = 4");

  // A desktop holds a drive; a server holds two drives and a switch module.
  insertAll(conn, "itemtemplate_default_contents", {"company_id", "itemtemplate_id", "contained_itemtemplate_id"},
            {{1, 3, 9}, {1, 4, 9}, {1, 4, 9}, {1, 4, 5}});

  std::vector<std::vector<data::Value>> rows;
  for (int tpl : demo::kAdminVaultTemplates) rows.push_back({1, tpl, demo::kAdminId, demo::kAdminVaultName, "y"});
  for (int tpl : {7, 12}) rows.push_back({1, tpl, demo::kRestrictedId, demo::kRestrictedVaultName, "y"});
  rows.push_back({2, 16, demo::kOtherAdminId, demo::kOtherVaultName, "y"});
  insertAll(conn, "template_vault", {"company_id", "itemtemplate_id", "respperson_id", "vault_name", "shared"}, rows);
}

}  // namespace db
