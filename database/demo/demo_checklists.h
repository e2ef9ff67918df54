// Demo checklist items and their results: the safety inspection has an item without results.
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
inline constexpr int kSafetyChecklistId = 1;       // company 1, three items
inline constexpr int kAuditChecklistId = 2;        // company 1, two items
inline constexpr int kOtherTenantChecklistId = 3;  // company 2
inline constexpr int kNoOptionsItemId = 3;         // the safety inspection's last item
inline constexpr int kOtherTenantItemId = 6;
}  // namespace demo

// Adds the rows; called by loadDemoData after the checklists themselves.
void loadDemoChecklists(data::Connection& conn);

}  // namespace db
