/*
 * Adds customer groups and their members for both tenants, marks bills of lading on company 1
 * items and books today's time cards. It then fills the incident code tables shared by all
 * tenants, and six issues with their details. Both companies have a group under the shared name,
 * with different ids. Dates are counted back from today, so the data keeps the same age on every
 * load.
 */
#include "database/demo/demo_dashboard.h"

#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoDashboard(data::Connection& conn) {
  using data::Value;
  insertAll(conn, "custgroup", {"custgroup_id", "company_id", "sclocation_id", "custgroup_name"},
            {{demo::kCentralHubId, 1, demo::kMainLocationId, demo::kSharedGroupName},
             {2, 1, demo::kMainLocationId, "Coastal Hub"},
             {3, 1, demo::kNorthLocationId, "North Hub"},
             {demo::kOtherCentralHubId, 2, demo::kOtherLocationId, demo::kSharedGroupName}});
  // Each link row repeats the group name next to its id. Customer 6 is in no group, and customer 9
  // sits in company 2's group of the shared name.
  insertAll(conn, "customer_group_link", {"company_id", "custgroup_id", "custgroup_name", "customer_id"},
            {{1, 1, demo::kSharedGroupName, 1}, {1, 1, demo::kSharedGroupName, 2}, {1, 1, demo::kSharedGroupName, 3},
             {1, 2, "Coastal Hub", 4}, {1, 2, "Coastal Hub", 5}, {1, 3, "North Hub", 7}, {1, 3, "North Hub", 8},
             {2, demo::kOtherCentralHubId, demo::kSharedGroupName, 9}});
  // Bills of lading on part of company 1's items.
  conn.execute("UPDATE item SET bol = 'BOL-7001' WHERE company_id = 1 AND item_id - (item_id / 3) * 3 = 0");
  // With integer division, item_id - (item_id / 3) * 3 is item_id mod 3. Remainder 0 gets
  // BOL-7001, remainder 1 gets BOL-7002, and remainder 2 gets no bill; item 7 gives 7 - 6 = 1, so
  // BOL-7002.
  conn.execute("UPDATE item SET bol = 'BOL-7002' WHERE company_id = 1 AND item_id - (item_id / 3) * 3 = 1");
  // Today's time cards of the technicians.
  const std::string today = isoDateFromToday(0);
  // total_hrs matches the gap between time_in and time_out: 4.0 for 07:30 to 11:30 and 6.5 for
  // 08:00 to 14:30.
  insertAll(conn, "job_timecard", {"company_id", "respperson_id", "roles_id", "work_date", "time_in", "time_out", "total_hrs"},
            {{1, demo::kTwoRolesId, 3, today, today + " 07:30:00", today + " 11:30:00", 4.0},
             {1, demo::kRestrictedId, 3, today, today + " 08:00:00", today + " 14:30:00", 6.5}});

  // The incident code tables are shared by every tenant.
  insertAll(conn, "issueseverity", {"issueseverity_id", "issueseverity_name", "issueseverity_description"},
            {{1, "Severe", "Work cannot go on"}, {2, "Moderate", "Work goes on with a workaround"}, {3, "Light", "A nuisance"}});
  insertAll(conn, "issuetype", {"issuetype_id", "issuetype_name", "issuetype_description"},
            {{1, "Bug Report", "Something does not work as it should"},
             {2, "Change Request", "Something should work differently"},
             {3, "Data Error", "Stored data is wrong"},
             {4, "Data Adjustment", "Stored data needs changing"}});
  insertAll(conn, "issuescope", {"issuescope_id", "scope_name", "scope_description"},
            {{1, "Platform Wide", "Every company"}, {2, "Instance Wide", "This company"}, {3, "Module Specific", "One screen"}});
  // Gives the date daysAgo before today at 10:15:00.
  auto at = [](int daysAgo) { return isoDateFromToday(-daysAgo) + " 10:15:00"; };
  // Issue 2 is Open as a ticket but its status is Waiting for Customer, so the two columns can
  // differ. Only issues 4 and 6 are Closed.
  insertAll(conn, "issues", {"issues_id", "company_id", "respperson_id", "reported_on", "issueseverity_id", "issuetype_id", "issuescope_id", "issuedescription", "ticketstatus", "status"},
            {{1, 1, demo::kAdminId, at(20), 1, 1, 3, "Refresh Grid on Maintain Stock times out for a whole year.", "Open", "Open"},
             {2, 1, demo::kTwoRolesId, at(12), 2, 2, 3, "Please add the grade to the barcode label.", "Open", "Waiting for Customer"},
             {3, 1, demo::kAdminId, at(5), 3, 3, 2, "Customer Harbor Hotels shows the wrong city.", "Open", "Open"},
             {4, 1, demo::kAdminId, at(40), 2, 4, 2, "Merge two duplicate customers.", "Closed", "Closed"},
             {5, 2, demo::kOtherAdminId, at(8), 1, 1, 1, "Other tenant: login page slow.", "Open", "Open"},
             {6, 2, demo::kOtherAdminId, at(30), 3, 2, 3, "Other tenant: wider grid columns.", "Closed", "Closed"}});
  // Rows follow issues 1 to 6. Only the closed issues 4 and 6 have closedby and time_closed, five
  // days after they were reported. Issue 1's comment carries a date one day after the issue was
  // reported.
  insertAll(conn, "incident_detail", {"company_id", "issues_id", "task_assigned", "issue_duplicated", "programming_fix", "fix_completed", "closedby", "time_closed", "brindlwork_comments", "customer_comments"},
            {{1, 1, "Y", "Y", "N", "N", Value(), Value(), "New comment added on " + at(19) + " by Support     Reproduced with 2 years of items.", "It happens every Monday."},
             {1, 2, "N", "N", "N", "N", Value(), Value(), Value(), "The grade should be printed under the barcode."},
             {1, 3, "y", "N", "N", "N", Value(), Value(), Value(), Value()},
             {1, 4, "Y", "Y", "Y", "Y", demo::kAdminId, at(35), "Merged.", "Thanks!"},
             {2, 5, "N", "N", "N", "N", Value(), Value(), "Looking into it.", Value()},
             {2, 6, "Y", "N", "Y", "Y", demo::kOtherAdminId, at(25), Value(), Value()}});
}

}  // namespace db
