// Demo rows of the item templates and the template vaults: the values the Template Viewer shows,
// what the two composite templates hold by default, and the vaults of two employees of company 1
// (both shared) and of the other tenant's employee.
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// The admin's vault holds these templates, in this order.
inline constexpr const char* kAdminVaultName = "Receiving Bench";
inline constexpr int kAdminVaultTemplates[] = {1, 2, 9};
inline constexpr const char* kRestrictedVaultName = "North Depot Picks";
inline constexpr const char* kOtherVaultName = "Yard Favourites";
}  // namespace demo

// Called by loadDemoData once the catalogue, units, label layouts and employees exist.
void loadDemoTemplates(data::Connection& conn);

}  // namespace db
