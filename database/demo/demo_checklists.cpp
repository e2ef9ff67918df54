#include "database/demo/demo_checklists.h"

#include "database/demo/bulk.h"

namespace db {

void loadDemoChecklists(data::Connection& conn) {
  insertAll(conn, "checklist_items",
            {"checklist_items_id", "checklist_id", "sort_order", "checklist_title", "checklist_description"},
            {{1, 1, 1, "Fire exits", "Every fire exit is clear and its sign is lit."},
             {2, 1, 2, "Fire extinguishers", "Tag dated within the year, pin and seal in place."},
             {3, 1, 3, "Forklift daily check", "The operator signed today's check sheet."},
             {4, 2, 1, "Wipe certificates", "Pick ten wiped drives: each has its certificate on file."},
             {5, 2, 2, "Scale calibration", "The calibration sticker of the floor scale is current."},
             {6, 3, 1, "Yard fence", "The fence is intact and the gate locks."}});
  insertAll(conn, "checklists_detail", {"checklists_detail_id", "checklist_id", "checklist_items_id", "options"},
            {{1, 1, 1, "Pass"}, {2, 1, 1, "Fail"}, {3, 1, 1, "N/A"}, {4, 1, 2, "Pass"}, {5, 1, 2, "Fail"},
             {6, 2, 4, "All found"}, {7, 2, 4, "Some missing"}, {8, 2, 4, "None found"}, {9, 2, 5, "Current"},
             {10, 2, 5, "Expired"}, {11, 3, 6, "Pass"}, {12, 3, 6, "Fail"}});
}

}  // namespace db
