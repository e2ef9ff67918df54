// The incident portal: the company's issue list, reporting an issue, the progress flags and
// comment logs of its detail row, work started on it, its status and closing. Every statement
// carries the caller's company, so no tenant reads or changes another's incidents.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"

namespace db {
namespace {

using namespace proc;

// Keeps only the first ten characters of the value's text, which drops the time of a date-time.
// Shorter text is returned unchanged.
std::string firstDay(const data::Value& v) {
  std::string s = v.asString();
  return s.size() >= 10 ? s.substr(0, 10) : s;
}

// The list's sortable columns by the field names the grid shows; anything else sorts by number.
std::string sortExpression(const std::string& field) {
  // The grid's sort field is only ever looked up in this table and never pasted into SQL. The
  // match ignores case.
  static const std::pair<const char*, const char*> cols[] = {
      {"issues_id", "i.issues_id"},           {"ReportedDate", "i.reported_on"},   {"Severity", "sv.issueseverity_name"},
      {"IssueScope", "sc.scope_name"},        {"IssueType", "ty.issuetype_name"}, {"IssueDescription", "i.issuedescription"},
      {"IssueTypeID", "i.issuetype_id"},      {"Employee", "r.respperson_name"},  {"ticketstatus", "i.ticketstatus"},
      {"status", "i.status"}};
  for (auto& [name, expr] : cols)
    if (data::iequals(field, name)) return expr;
  return "i.issues_id";
}

void fetchIssues(data::ProcContext& ctx) {
  // Both days are cut to their first ten characters. Only "to" is checked with isoDay; when it
  // fails, the placeholder upper bound lets no issue through.
  std::string from = firstDay(ctx.in("fromdate")), to = firstDay(ctx.in("todate"));
  data::Binds b = {{"company", ctx.in("company_id")}, {"date_from", data::Value(from)}, {"date_after", data::Value(isoDay(to) ? dayAfter(to) : std::string("0001-01-01"))}};
  // LEFT JOINs keep issues whose severity, scope, type or employee is missing. The employee join
  // also requires the issue's company.
  std::string sql =
      "SELECT i.issues_id, SUBSTR(CAST(i.reported_on AS VARCHAR(30)), 1, 10) AS ReportedDate, sv.issueseverity_name AS Severity, "
      "sc.scope_name AS IssueScope, ty.issuetype_name AS IssueType, i.issuedescription AS IssueDescription, "
      "i.issuetype_id AS IssueTypeID, r.respperson_name AS Employee, i.ticketstatus, i.status "
      "FROM issues i LEFT JOIN issueseverity sv ON sv.issueseverity_id = i.issueseverity_id "
      "LEFT JOIN issuescope sc ON sc.issuescope_id = i.issuescope_id LEFT JOIN issuetype ty ON ty.issuetype_id = i.issuetype_id "
      "LEFT JOIN respperson r ON r.respperson_id = i.respperson_id AND r.company_id = i.company_id "
      "WHERE i.company_id = :company AND i.reported_on >= :date_from AND i.reported_on < :date_after";
  // "O" gives open tickets, "C" all others and "A" every ticket; any other value matches nothing.
  std::string itemtype = ctx.inText("itemtype");
  if (itemtype == "O") sql += " AND i.ticketstatus = 'Open'";
  else if (itemtype == "C") sql += " AND i.ticketstatus <> 'Open'";
  else if (itemtype != "A") sql += " AND 1 = 0";
  // Only "T" restricts the list to issues the caller reported.
  if (ctx.inText("raisedbyme") == "T") {
    sql += " AND i.respperson_id = :me";
    b.emplace_back("me", ctx.in("respperson_id"));
  }
  // Unless showeverything is "T", each of the three code filters applies unless its All flag is
  // "Y". For example, AllScope "Y" with AllType "N" filters by type only.
  if (ctx.inText("showeverything") != "T") {
    // The procedure parameter's name doubles as the bind name, so each condition reads its value
    // straight from the call.
    auto code = [&](const char* all, const char* param, const char* col) {
      if (ctx.inText(all) == "Y") return;
      sql += std::string(" AND i.") + col + " = :" + param;
      b.emplace_back(param, ctx.in(param));
    };
    code("AllScope", "scope", "issuescope_id");
    code("AllType", "issuetype", "issuetype_id");
    code("AllSeverity", "severity", "issueseverity_id");
  }
  // Anything other than "D" sorts ascending.
  std::string dir = ctx.inText("ascdesc") == "D" ? " DESC" : " ASC";
  std::string order = sortExpression(ctx.inText("sortby"));
  sql += " ORDER BY " + order + dir;
  // Issue id breaks ties in the same direction, so rows with equal sort values keep a fixed order.
  // It is skipped when the sort is already by id.
  if (order != "i.issues_id") sql += ", i.issues_id" + dir;
  ctx.setRows(ctx.conn.select(sql, b));
}

// A code id of one of the shared tables, or null when there is no such row.
data::Value codeOrNull(data::ProcContext& ctx, const char* param, const char* table, const char* key) {
  // A null parameter gives null without a query. Otherwise an id with no row in the code table is
  // stored as null instead of failing the insert.
  if (ctx.isNull(param)) return {};
  // Table and key names come only from this file's literal arguments; the id itself is bound.
  auto rows = ctx.conn.select(std::string("SELECT ") + key + " FROM " + table + " WHERE " + key + " = :id", {{"id", ctx.in(param)}});
  return rows.rows.empty() ? data::Value() : rows.rows[0][0];
}

void addIssue(data::ProcContext& ctx) {
  // The blank check uses trimmed text, while the stored description is the text as sent.
  std::string text(data::trimmed(ctx.inText("issuedesc")));
  if (text.empty()) throw data::DatabaseError("Please describe the issue.");
  data::Binds b = {{"company", ctx.in("company_id")},
                   {"person", ctx.in("respperson_id")},
                   {"severity", codeOrNull(ctx, "severity", "issueseverity", "issueseverity_id")},
                   {"type", codeOrNull(ctx, "issuetype", "issuetype", "issuetype_id")},
                   {"scope", codeOrNull(ctx, "scope", "issuescope", "issuescope_id")},
                   {"text", data::Value(ctx.inText("issuedesc"))}};
  // Both status columns start as 'Open'. The insert returns the new issues_id.
  int64_t id = ctx.conn.insert(
      "INSERT INTO issues (company_id, respperson_id, issueseverity_id, issuetype_id, issuescope_id, issuedescription, ticketstatus, status) "
      "VALUES (:company, :person, :severity, :type, :scope, :text, 'Open', 'Open')",
      b, "issues_id");
  // The detail row is created at once, so the flag, comment and close procedures always find a row
  // to update.
  ctx.conn.execute("INSERT INTO incident_detail (company_id, issues_id) VALUES (:company, :id)",
                   {{"company", ctx.in("company_id")}, {"id", data::Value(static_cast<long long>(id))}});
  // The new id is returned as the procedure's int return value.
  ctx.setReturnValue(static_cast<int>(id));
}

void addLabour(data::ProcContext& ctx) {
  // Only these two exact texts are accepted; case and spacing must match.
  std::string work = ctx.inText("work_type");
  if (work != "Programming" && work != "User Support") throw data::DatabaseError("Unknown kind of work: " + work);
  // Only an issue of the caller's company takes work.
  auto own = select(ctx, "SELECT issues_id FROM issues WHERE issues_id = :issues_id AND company_id = :company_id");
  // An issue that is not the caller's company's writes nothing and reports 0 as the new labour id.
  if (own.rows.empty()) {
    ctx.setOut("issues_labour_id", data::Value(0));
    return;
  }
  // The issuestype parameter fills the issuetype_id column.
  int64_t id = ctx.conn.insert(
      "INSERT INTO issues_labour (company_id, issues_id, respperson_id, issuetype_id, work_type) "
      "VALUES (:company_id, :issues_id, :respperson_id, :issuestype, :work_type)",
      bindsFor(ctx, ":company_id :issues_id :respperson_id :issuestype :work_type"), "issues_labour_id");
  ctx.setOut("issues_labour_id", data::Value(static_cast<long long>(id)));
}

void closeIncident(data::ProcContext& ctx) {
  // n is the number of issues closed: 0 when the id is not one of this company's issues.
  int64_t n = execute(ctx,
                      "UPDATE issues SET ticketstatus = 'Closed', status = 'Closed' "
                      "WHERE issues_id = :issues_id AND company_id = :company_id");
  // The detail row is stamped only when an issue was actually closed.
  if (n > 0)
    execute(ctx,
            "UPDATE incident_detail SET closedby = :respperson_id, time_closed = CURRENT_TIMESTAMP "
            "WHERE issues_id = :issues_id AND company_id = :company_id");
  ctx.setReturnValue(static_cast<int>(n));
}

// The comment logs: the line goes below what is there after an empty line, in one statement,
// so two people adding at once both keep their text.
void appendComment(data::ProcContext& ctx) {
  std::string side = ctx.inText("side");
  // The column name comes only from these two literals, never from the input.
  const char* col = side == "B" ? "brindlwork_comments" : side == "C" ? "customer_comments" : nullptr;
  if (!col) throw data::DatabaseError("Unknown comment log: " + side);
  std::string c(col);
  // An empty or null log becomes the line alone. Otherwise two newlines and the line are appended,
  // so "a" followed by "b" gives "a", a blank line, then "b".
  ctx.conn.execute("UPDATE incident_detail SET " + c + " = CASE WHEN " + c + " IS NULL OR " + c + " = '' THEN :line ELSE " + c +
                       " || :gap || :line END WHERE issues_id = :id AND company_id = :company",
                   {{"line", ctx.in("line")}, {"gap", data::Value("\n\n")}, {"id", ctx.in("issues_id")}, {"company", ctx.in("company_id")}});
}

// One progress flag; ticking also stamps the flag's time when it has one.
void setFlag(data::ProcContext& ctx) {
  // Each progress flag pairs with the column that stamps its time; task_assigned has none.
  static const std::pair<const char*, const char*> flags[] = {{"task_assigned", nullptr},
                                                              {"issue_duplicated", "time_duplicated"},
                                                              {"programming_fix", "time_fixed"},
                                                              {"fix_completed", "fix_completed_time"}};
  std::string flag = ctx.inText("flag");
  for (auto& [name, stamp] : flags) {
    // Flag names match without regard to case, and only names in the table are ever written into
    // the statement.
    if (!data::iequals(flag, name)) continue;
    // Any value other than "Y" is stored as "N".
    std::string value = ctx.inText("value") == "Y" ? "Y" : "N";
    std::string sql = std::string("UPDATE incident_detail SET ") + name + " = :v";
    // Ticking stamps the current time, and unticking clears the stamp.
    if (stamp) sql += std::string(", ") + stamp + (value == "Y" ? " = CURRENT_TIMESTAMP" : " = NULL");
    ctx.conn.execute(sql + " WHERE issues_id = :id AND company_id = :company",
                     {{"v", data::Value(value)}, {"id", ctx.in("issues_id")}, {"company", ctx.in("company_id")}});
    return;
  }
  // Reached only when no table entry matched the flag.
  throw data::DatabaseError("Unknown progress flag: " + flag);
}

}  // namespace

// A trailing `true` registers the procedure as one that writes; the list procedure omits it.
void registerIncidentProcedures(data::ProcedureCatalog& cat) {
  add(cat, "Usp_Fetch_issues",
      {dateIn("fromdate"), dateIn("todate"), textIn("itemtype", 1), textIn("raisedbyme", 1), textIn("showeverything", 1),
       intIn("respperson_id"), intIn("scope"), intIn("issuetype"), intIn("severity"), intIn("company_id"), textIn("AllScope", 1),
       textIn("AllSeverity", 1), textIn("AllType", 1), textIn("sortby", 50), textIn("ascdesc", 1)},
      fetchIssues);
  add(cat, "add_issues",
      {intIn("scope"), intIn("issuetype"), intIn("severity"), memoIn("issuedesc"), intIn("respperson_id"), intIn("company_id")}, addIssue,
      true);
  add(cat, "add_issue_labour",
      {intIn("respperson_id"), intIn("issues_id"), intIn("issuestype"), textIn("work_type", 15), intIn("company_id"),
       intInOut("issues_labour_id")},
      addLabour, true);
  add(cat, "UNIGUI_close_incident", {intIn("issues_id"), intIn("respperson_id"), intIn("company_id")}, closeIncident, true);
  add(cat, "UNIGUI_append_incident_comment", {intIn("issues_id"), intIn("company_id"), textIn("side", 1), memoIn("line")}, appendComment,
      true);
  add(cat, "UNIGUI_set_incident_flag", {intIn("issues_id"), intIn("company_id"), textIn("flag", 20), textIn("value", 1)}, setFlag, true);
}

}  // namespace db
