/*
 * Adds six checklist items with fixed ids and the answer options they offer, for both tenants.
 * Item 3 gets no options, and item 6 with its two options belongs to company 2.
 */
#include "database/demo/demo_checklists.h"

#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoChecklists(data::Connection& conn) {
  const int c1 = demo::kCompanyId, c2 = demo::kOtherCompanyId;
  insertAll(conn, "checklist_items",
            {"checklist_items_id", "company_id", "checklist_id", "sort_order", "checklist_title", "checklist_description"},
            {{1, c1, 1, 1, "Fire exits", "Every fire exit is clear and its sign is lit."},
             {2, c1, 1, 2, "Fire extinguishers", "Tag dated within the year, pin and seal in place."},
             {3, c1, 1, 3, "Forklift daily check", "The operator signed today's check sheet."},
             {4, c1, 2, 1, "Wipe certificates", "Pick ten wiped drives: each has its certificate on file."},
             {5, c1, 2, 2, "Scale calibration", "The calibration sticker of the floor scale is current."},
             {6, c2, 3, 1, "Yard fence", "The fence is intact and the gate locks."}});
  // (item, checklist, company, option) in the order the items offer them.
  struct Option {
    int item, checklist, company;
    const char* text;
  };
  // Order here is the order each item offers its options, and it also sets their ids.
  const Option options[] = {{1, 1, c1, "Pass"},        {1, 1, c1, "Fail"},         {1, 1, c1, "N/A"},
                            {2, 1, c1, "Pass"},        {2, 1, c1, "Fail"},         {4, 2, c1, "All found"},
                            {4, 2, c1, "Some missing"}, {4, 2, c1, "None found"},  {5, 2, c1, "Current"},
                            {5, 2, c1, "Expired"},     {6, 3, c2, "Pass"},         {6, 3, c2, "Fail"}};
  std::vector<std::vector<data::Value>> rows;
  int id = 0;
  // Ids count up from 1 in array order, so options get ids 1 to 12. Each row follows the column
  // list below, which puts company before checklist even though Option stores it after.
  for (const auto& o : options) rows.push_back({++id, o.company, o.checklist, o.item, o.text});
  insertAll(conn, "checklists_detail", {"checklists_detail_id", "company_id", "checklist_id", "checklist_items_id", "options"},
            std::move(rows));
}

}  // namespace db
