// Demo rows of the recycling dashboard (customer groups of the organisation tree, bills of
// lading, time cards of today) and of the incident portal (the shared code tables, issues with
// their progress and comments), for both demo tenants.
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// Company 1's group "Central Hub" at the main warehouse; company 2 has a group of the same name.
inline constexpr const char* kSharedGroupName = "Central Hub";
inline constexpr int kCentralHubId = 1;
inline constexpr int kOtherCentralHubId = 4;
// Issues: 1-4 are company 1's (4 closed), 5-6 company 2's.
inline constexpr int kOpenIssueId = 1;
inline constexpr int kClosedIssueId = 4;
inline constexpr int kOtherIssueId = 5;
}  // namespace demo

// Adds the rows; called by loadDemoData once customers, jobs, employees, roles and items exist.
void loadDemoDashboard(data::Connection& conn);

}  // namespace db
