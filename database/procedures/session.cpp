// Procedures of the session's shared lists: sort processes, the process flow of the jobs and a
// job's status, sales and labour; and the two dashboard figures of the hub.
#include <algorithm>
#include <string>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;

// True for an empty string and for one made only of spaces; any other character, a tab included,
// makes the text non-blank.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Strips leading and trailing spaces only, and returns "" for empty or all-space input. For "  C
// ", b is 2 and the last non-space is also 2, so substr(2, 1) gives "C".
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Days since the job came in, per backend.
std::string daysSince(data::Backend backend, const std::string& column) {
  // On PostgreSQL, subtracting a date from CURRENT_DATE already gives whole days. Otherwise
  // julianday is used: the difference between two plain dates is whole days, and a time part on
  // the column would leave a fraction that the CAST drops.
  if (backend == data::Backend::PostgreSQL) return "(CURRENT_DATE - " + column + ")";
  return "CAST(julianday(date('now')) - julianday(" + column + ") AS INTEGER)";
}

// Fills the process-flow grid of a company. Each filter the caller supplies is appended after the
// company condition. extra carries only the LIKE patterns built here; :company_id and :sortprocess
// are not in it, so selectWith must supply them from the call's inputs.
void fetchProcessFlow(data::ProcContext& ctx) {
  std::string sql =
      "SELECT c.customer_name AS \"Customer\", pf.customer_id AS \"Cust #\", pf.jobnumber AS \"Job\", "
      "pf.date_in AS \"Date In\", vs.vehicleschedule_notes, " + daysSince(ctx.conn.backend(), "pf.date_in") +
      " AS diffdays, pf.priority AS \"Priority\", pf.sorttier AS \"Sort Tier\", pf.sortprocess AS \"Sort Progress\", "
      "pf.datacert AS \"Data Cert?\", pf.dismantle AS \"Sent to IT Room?\", pf.status AS \"IT Room Status\", "
      "pf.readytobill AS \"Ready to Bill?\", pf.jobnotes AS \"Job Notes\" "
      "FROM process_flow pf "
      "LEFT JOIN customer c ON c.customer_id = pf.customer_id AND c.company_id = pf.company_id "
      "LEFT JOIN vehicleschedule vs ON vs.vehicleschedule_id = pf.jobnumber AND vs.company_id = pf.company_id "
      "WHERE pf.company_id = :company_id";
  data::Binds extra;
  // "Clear Filter" is the filter box's entry for all stages.
  const std::string stage = trimmed(ctx.inText("sortprocess"));
  // An empty stage, or "Clear Filter" in any letter case, adds no stage condition, so every sort
  // process is listed.
  if (!stage.empty() && !data::iequals(stage, "Clear Filter")) sql += " AND pf.sortprocess = :sortprocess";
  // Closed jobs are hidden unless showclosed trims to Y or y; blank, N or anything else hides
  // them.
  if (!data::iequals(trimmed(ctx.inText("showclosed")), "Y")) sql += " AND pf.closed <> 'Y'";
  // The customer filter compares c.customer_name, which comes from a LEFT JOIN. A job with no
  // matching customer has a NULL name, never matches LIKE, and drops out whenever a name is given.
  if (const std::string name = ctx.inText("customername"); !blank(name)) {
    sql += " AND c.customer_name LIKE :name_pattern ESCAPE '\\'";
    extra.emplace_back("name_pattern", likePattern(trimmed(name), true, true));
  }
  if (const std::string job = ctx.inText("jobno"); !blank(job)) {
    // The job number is cast to text so that part of a number typed in the box can match through
    // LIKE; the ESCAPE clause makes backslash the escape character the pattern may use.
    sql += " AND CAST(pf.jobnumber AS VARCHAR(20)) LIKE :job_pattern ESCAPE '\\'";
    extra.emplace_back("job_pattern", likePattern(trimmed(job), false, true));
  }
  // Jobs come out in job-number order whatever filters were applied.
  sql += " ORDER BY pf.jobnumber";
  ctx.setRows(selectWith(ctx, sql, extra));
}

// Moves a job to another sort process, with its priority, IT-room status and data handling as the
// grid row shows them; the stage it left goes into the job's history.
void updateProcessThroughput(data::ProcContext& ctx) {
  // The company is taken from the responsible employee rather than from an input, so the update
  // can only reach jobs of that employee's company.
  const data::Value company(static_cast<long long>(companyOfEmployee(ctx.conn, ctx.in("respperson_id"))));
  // The job's row takes every field the grid sent and is stamped with the database's current time.
  const int64_t changed = ctx.conn.execute(
      "UPDATE process_flow SET sortprocess = :sortprocess, priority = :priority, status = :status, "
      "datacert = :datacert, respperson_id = :respperson_id, updated_on = CURRENT_TIMESTAMP "
      "WHERE company_id = :company AND jobnumber = :jobno",
      {{"sortprocess", ctx.in("sortprocess")}, {"priority", ctx.in("priority")}, {"status", ctx.in("status")},
       {"datacert", ctx.in("datacert")}, {"respperson_id", ctx.in("respperson_id")}, {"company", company},
       {"jobno", ctx.in("jobno")}});
  // When no row matched, this throws before the history insert, so a missing job leaves no history
  // row.
  if (changed == 0) throw data::DatabaseError("Job " + ctx.inText("jobno") + " was not found.");
  // The old stage is written as the caller sent it in old_sortprocess; it is not read back from
  // the row that was just changed.
  ctx.conn.execute(
      "INSERT INTO process_flow_history (company_id, jobnumber, old_sortprocess, sortprocess, priority, status, "
      "datacert, respperson_id) VALUES (:company, :jobno, :old, :sortprocess, :priority, :status, :datacert, :resp)",
      {{"company", company}, {"jobno", ctx.in("jobno")}, {"old", ctx.in("old_sortprocess")},
       {"sortprocess", ctx.in("sortprocess")}, {"priority", ctx.in("priority")}, {"status", ctx.in("status")},
       {"datacert", ctx.in("datacert")}, {"resp", ctx.in("respperson_id")}});
}

// The items of a job with the four processing steps each has been through. jobstatus "C" keeps the
// items through all four, "P" those through some, "Y" those through none; anything else keeps all.
void fetchJobStatus(data::ProcContext& ctx) {
  // Counts how many of the four step columns say 'Yes', giving 0 to 4. It names the aliases of the
  // inner select, which is why the filter is applied to the derived table j and not inside it. For
  // example, an item that was tested and graded but has no deductions and no wipe counts 2, so it
  // appears only under "P".
  const std::string yes =
      "(CASE WHEN \"Test Result\" = 'Yes' THEN 1 ELSE 0 END + CASE WHEN \"Deductions\" = 'Yes' THEN 1 ELSE 0 END + "
      "CASE WHEN \"Graded\" = 'Yes' THEN 1 ELSE 0 END + CASE WHEN \"Data Wiped\" = 'Yes' THEN 1 ELSE 0 END)";
  std::string filter;
  const std::string status = trimmed(ctx.inText("jobstatus"));
  // The status is trimmed and compared in any letter case. When it is blank or unknown, filter
  // stays empty and no WHERE is added to the outer select.
  if (data::iequals(status, "C")) filter = " WHERE " + yes + " = 4";
  else if (data::iequals(status, "P")) filter = " WHERE " + yes + " BETWEEN 1 AND 3";
  else if (data::iequals(status, "Y")) filter = " WHERE " + yes + " = 0";
  // An item counts as tested if either test-result table holds a row for it. It counts as graded
  // if its grade abbreviation is neither NULL nor empty. Deleted items are left out.
  ctx.setRows(select(ctx,
      "SELECT * FROM (SELECT i.item_barcode AS \"Item Barcode\", i.item_name AS \"Item Name\", "
      "c.category_name AS \"Category\", s.subcategory_name AS \"Subcategory\", t.itemtemplate_name AS \"Item Template\", "
      "CASE WHEN EXISTS (SELECT 1 FROM manual_testresults m WHERE m.item_id = i.item_id) "
      "OR EXISTS (SELECT 1 FROM brevane_testresults b WHERE b.item_id = i.item_id) THEN 'Yes' ELSE 'No' END AS \"Test Result\", "
      "CASE WHEN EXISTS (SELECT 1 FROM item_deductions d WHERE d.item_id = i.item_id) THEN 'Yes' ELSE 'No' END AS \"Deductions\", "
      "CASE WHEN COALESCE(i.grade_abbreviation, '') <> '' THEN 'Yes' ELSE 'No' END AS \"Graded\", "
      "CASE WHEN i.datawipe = 'Y' THEN 'Yes' ELSE 'No' END AS \"Data Wiped\" "
      "FROM item i "
      "LEFT JOIN category c ON c.category_id = i.category_id AND c.company_id = i.company_id "
      "LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id AND s.company_id = i.company_id "
      "LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id AND t.company_id = i.company_id "
      "WHERE i.company_id = :company_id AND i.jobnumber = :jobno AND i.deleted <> 'Y') j" + filter +
      " ORDER BY \"Item Barcode\""));
}

// Top sellers of a period by value ("V") or by quantity (anything else).
void topSales(data::ProcContext& ctx) {
  // Both days pass through requireIsoDate before they are bound, and each check names its own
  // field.
  const std::string from = requireIsoDate(ctx.inText("fromdate"), "fromdate");
  const std::string to = requireIsoDate(ctx.inText("todate"), "todate");
  // The row count defaults to 10 when it is NULL or below 1, and is capped at 100. For example, 0
  // gives 10 and 250 gives 100.
  int64_t count = ctx.isNull("reccnt") ? 10 : ctx.inInt("reccnt");
  if (count < 1) count = 10;
  count = std::min<int64_t>(count, 100);
  // The ORDER BY column is one of two fixed strings chosen by this flag, so no input text reaches
  // the SQL. Ties are broken by template name.
  const bool byValue = data::iequals(trimmed(ctx.inText("type")), "V");
  ctx.setRows(selectWith(ctx,
      "SELECT t.itemtemplate_name, SUM(COALESCE(i.soldamount, 0)) AS \"value\", COUNT(*) AS cnt "
      "FROM item i JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id AND t.company_id = i.company_id "
      "WHERE i.company_id = :company_id AND i.stock_item_flag = 'S' AND i.deleted <> 'Y' "
      "AND i.solddate >= :from_day AND i.solddate <= :to_day "
      "GROUP BY t.itemtemplate_name ORDER BY " + std::string(byValue ? "\"value\"" : "cnt") +
      " DESC, t.itemtemplate_name LIMIT :row_limit",
      {{"from_day", from}, {"to_day", to}, {"row_limit", data::Value(static_cast<long long>(count))}}));
}

// Per employee of the company, what they did in the period (both days included): items booked
// in, deductions and test results recorded, compounds made. Employees who did nothing are left out.
void productivity(data::ProcContext& ctx) {
  // Both ends of the period are validated before use.
  const std::string from = requireIsoDate(ctx.inText("fromdate"), "fromdate");
  const std::string to = requireIsoDate(ctx.inText("todate"), "todate");
  // Item counts compare stockadded_on with <= todate. Deductions and test results compare
  // created_on with < the next day, so a timestamp anywhere on todate is still counted. The counts
  // are aliases of the inner select p, so the rule that drops employees with a zero total is
  // applied outside it.
  ctx.setRows(selectWith(ctx,
      "SELECT * FROM (SELECT r.respperson_name, "
      "(SELECT COUNT(*) FROM item i WHERE i.company_id = r.company_id AND i.respperson_id = r.respperson_id "
      " AND i.deleted <> 'Y' AND i.stockadded_on >= :from_day AND i.stockadded_on <= :to_day) AS itemcount, "
      "(SELECT COUNT(*) FROM item_deductions d WHERE d.company_id = r.company_id AND d.respperson_id = r.respperson_id "
      " AND d.created_on >= :from_day AND d.created_on < :after_day) AS deductioncount, "
      "(SELECT COUNT(*) FROM manual_testresults m WHERE m.company_id = r.company_id AND m.respperson_id = r.respperson_id "
      " AND m.created_on >= :from_day AND m.created_on < :after_day) + "
      "(SELECT COUNT(*) FROM brevane_testresults b WHERE b.company_id = r.company_id AND b.respperson_id = r.respperson_id "
      " AND b.created_on >= :from_day AND b.created_on < :after_day) AS testresultscount, "
      "(SELECT COUNT(*) FROM item i WHERE i.company_id = r.company_id AND i.respperson_id = r.respperson_id "
      " AND i.item_type = 'R' AND i.deleted <> 'Y' AND i.stockadded_on >= :from_day AND i.stockadded_on <= :to_day) "
      " AS compounditemcount "
      "FROM respperson r WHERE r.company_id = :company_id) p "
      "WHERE itemcount + deductioncount + testresultscount + compounditemcount > 0 ORDER BY respperson_name",
      {{"from_day", from}, {"to_day", to}, {"after_day", nextIsoDate(to)}}));
}

}  // namespace

// Binds each procedure name to its declared inputs and to either a fixed listing query or a
// handler; the names and sizes are what callers must send.
void registerSessionProcedures(data::ProcedureCatalog& cat) {
  // The sort processes the employee works in; an employee assigned to none sees all of the company's.
  // An employee of another company sees none.
  addListing(cat, "usp_fetch_sortprocess_respperson_unigui", {intIn("respperson_id"), intIn("company_id")},
             "SELECT s.sortprocess_name FROM sortprocess s WHERE s.company_id = :company_id "
             "AND EXISTS (SELECT 1 FROM respperson r WHERE r.respperson_id = :respperson_id "
             "AND r.company_id = s.company_id) AND ("
             "NOT EXISTS (SELECT 1 FROM sortprocess_respperson a WHERE a.company_id = s.company_id "
             "AND a.respperson_id = :respperson_id) OR EXISTS (SELECT 1 FROM sortprocess_respperson a "
             "WHERE a.company_id = s.company_id AND a.respperson_id = :respperson_id "
             "AND a.sortprocess_id = s.sortprocess_id)) ORDER BY s.sortorder, s.sortprocess_name");

  // Text inputs are declared with their maximum lengths; a job-number filter takes at most 6
  // characters.
  add(cat, "usp_fetch_process_flow_unigui",
      {intIn("company_id"), textIn("sortprocess", 50), textIn("customername", 20), textIn("showclosed", 1),
       textIn("jobno", 6)},
      fetchProcessFlow);

  // Registered with the extra true argument, as are the other writing procedures marked the same
  // way in this program.
  add(cat, "update_process_throughput",
      {intIn("jobno"), textIn("sortprocess", 50), textIn("priority", 10), textIn("status", 35),
       textIn("old_sortprocess", 35), intIn("respperson_id"), textIn("datacert", 25)},
      updateProcessThroughput, true);

  // The job-status grid; jobstatus is a single character, C, P or Y, as fetchJobStatus reads it.
  add(cat, "usp_fetch_jobstatus", {intIn("jobno"), intIn("company_id"), textIn("jobstatus", 1)}, fetchJobStatus);

  // What of the job has been sold.
  addListing(cat, "usp_fetch_jobstatus_sales", {intIn("jobno"), intIn("company_id")},
             "SELECT i.item_barcode, i.item_name, c.category_name, s.subcategory_name, t.itemtemplate_name "
             "FROM item i "
             "LEFT JOIN category c ON c.category_id = i.category_id AND c.company_id = i.company_id "
             "LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id AND s.company_id = i.company_id "
             "LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id AND t.company_id = i.company_id "
             "WHERE i.company_id = :company_id AND i.jobnumber = :jobno AND i.stock_item_flag = 'S' "
             "AND i.deleted <> 'Y' ORDER BY i.solddate, i.item_barcode");

  // The time cards booked on the job.
  addListing(cat, "usp_fetch_jobstatus_accounting", {intIn("jobno"), intIn("company_id")},
             "SELECT r.respperson_name, tc.work_date AS workdate, tc.time_in AS timein, tc.time_out AS timeout, "
             "tc.total_hrs AS totalhrs FROM job_timecard tc "
             "JOIN respperson r ON r.respperson_id = tc.respperson_id AND r.company_id = tc.company_id "
             "WHERE tc.company_id = :company_id AND tc.jobnumber = :jobno ORDER BY tc.work_date, tc.time_in");

  // Dates are sent as 10-character text and checked as ISO days inside topSales.
  add(cat, "UNIGUI_top10_sales",
      {textIn("fromdate", 10), textIn("todate", 10), textIn("type", 1), intIn("reccnt"), intIn("company_id")},
      topSales);

  // Productivity of every employee of the company over an inclusive range of days.
  add(cat, "UNIGUI_usp_calculate_productivity", {intIn("company_id"), textIn("fromdate", 10), textIn("todate", 10)},
      productivity);
}

}  // namespace db
