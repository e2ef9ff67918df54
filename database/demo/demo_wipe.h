// Demo reports of the wiping stations (see database/schema/wipe_stations.sql).
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// Company 1's jobs with wipe reports: 1001 (customer 1) and 1004 (customer 2); company 2's 5001.
inline constexpr int kWipeJob = 1001;
inline constexpr int kWipeJob2 = 1004;
inline constexpr int kOtherWipeJob = 5001;
}  // namespace demo

// Drives in container mode, hosts in laptop mode and drives wiped in laptop mode, for both tenants.
void loadDemoWipeReports(data::Connection& conn);

}  // namespace db
