// Demo checklists and CAPAs of both demo tenants.
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
inline constexpr int kCapasCompany1 = 3;   // one of them closed
inline constexpr int kOtherTenantCapaId = 4;
}  // namespace demo

// Adds the rows; called by loadDemoData once employees exist.
void loadDemoQuality(data::Connection& conn);

}  // namespace db
