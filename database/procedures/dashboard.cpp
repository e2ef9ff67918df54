// The recycling dashboard: weights (or carbon footprint) of the items a company added in a date
// range, narrowed by the organisation tree and drilled from category to sub-category to
// template; the productivity of the employees of one role; and their hours on one day.
#include <chrono>
#include <optional>
#include <string>

#include "database/procedures/dashboard.h"

#include "database/procedures.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"

namespace db {
namespace {

using namespace proc;

}  // namespace

namespace dashboard {

// One statement of fixed fragments, every value bound. A filter text that is not a number matches
// nothing rather than being ignored.
ReportSql reportSql(const ReportParams& p) {
  // The statement is built as a growing WHERE text with a matching list of named binds, so no form
  // value is ever pasted into the SQL; each filter adds its condition and its bind together.
  data::Binds b;
  const bool carbon = p.carbon;
  std::string where = " WHERE i.company_id = :company AND i.deleted = 'N'";
  bool none = false;
  // A company text that wholeNumber rejects still binds 0, so the :company placeholder always has
  // a value, and it sets `none`, which empties the result later.
  auto company = data::wholeNumber(p.company);
  b.emplace_back("company", data::Value(static_cast<long long>(company.value_or(0))));
  none = none || !company;
  // Both days go through isoDay; if either fails, a placeholder day is bound so every placeholder
  // stays filled, and `none` makes the query return no rows.
  auto from = isoDay(p.from), to = isoDay(p.to);
  none = none || !from || !to;
  b.emplace_back("date_from", data::Value(from.value_or("0001-01-01")));
  // The upper bound is exclusive and is the day after "to", so items stamped at any time on the
  // "to" day are counted.
  b.emplace_back("date_after", data::Value(to ? dayAfter(*to) : "0001-01-01"));
  where += " AND i.stockadded_on >= :date_from AND i.stockadded_on < :date_after";
  // Each optional number filter follows one rule: blank (after trimming) adds nothing; a number
  // adds its condition and bind; text that wholeNumber rejects binds 0 and sets `none`. For
  // example, location "12" narrows to location 12, while "12a" empties the whole report.
  auto number = [&](const std::string& param, const char* bind, const char* condition) {
    std::string text(data::trimmed(param));
    if (text.empty()) return;
    auto v = data::wholeNumber(text);
    none = none || !v;
    b.emplace_back(bind, data::Value(static_cast<long long>(v.value_or(0))));
    where += condition;
  };
  number(p.location, "location", " AND i.sclocation_id = :location");
  number(p.customer, "customer", " AND i.customer_id = :customer");
  number(p.jobno, "job", " AND i.jobnumber = :job");
  // The customer group is matched by name as text, so it needs no number check.
  std::string group(data::trimmed(p.group));
  if (!group.empty()) {
    // The group's customers of this company only: a same-named group of another tenant adds none.
    where += " AND i.customer_id IN (SELECT customer_id FROM customer_group_link WHERE company_id = :company AND custgroup_name = :grp)";
    b.emplace_back("grp", data::Value(group));
  }
  // These two values pick the drill level, and the subcategory wins. With sub 5 the rows are per
  // template of subcategory 5 and no category filter is added. With cat 3 and sub 0 the rows are
  // per subcategory of category 3. With both below 1 the rows are per category.
  const int64_t cat = p.category, sub = p.subcategory;
  std::string idExpr, nameExpr, join;
  // Each level's name table is joined on the item's company too, so a same-numbered row of another
  // company cannot supply the name.
  if (sub > 0) {
    idExpr = "i.itemtemplate_id";
    nameExpr = "t.itemtemplate_name";
    join = " JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id AND t.company_id = i.company_id";
    where += " AND i.subcategory_id = :sub";
    b.emplace_back("sub", data::Value(static_cast<long long>(sub)));
  } else if (cat > 0) {
    idExpr = "i.subcategory_id";
    nameExpr = "s.subcategory_name";
    join = " JOIN subcategory s ON s.subcategory_id = i.subcategory_id AND s.company_id = i.company_id";
    where += " AND i.category_id = :cat";
    b.emplace_back("cat", data::Value(static_cast<long long>(cat)));
  } else {
    idExpr = "i.category_id";
    nameExpr = "c.category_name";
    join = " JOIN category c ON c.category_id = i.category_id AND c.company_id = i.company_id";
  }
  // This is added after every bind exists, so the statement keeps its full shape and binds but
  // matches no row.
  if (none) where += " AND 1 = 0";
  // Only exactly "D" gives the per-bill-of-lading detail; any other text gives the summary.
  const bool detail = p.displayType == "D";
  // COALESCE makes a group whose values are all null sum to 0 instead of null, so it still reaches
  // ROUND and the HAVING test.
  const std::string amount = carbon ? "SUM(COALESCE(i.carbon_footprint, 0))" : "SUM(COALESCE(i.weight, 0))";
  // Weights carry their own unit, so the grouping below keeps different units in separate rows
  // instead of adding them together. Carbon is reported under one fixed label.
  const std::string unitExpr = carbon ? "'CO2e'" : "COALESCE(i.uom, '')";
  std::string groupBy = idExpr + ", " + nameExpr;
  if (!carbon) groupBy += ", " + unitExpr;
  // Sums of fractional weights are rounded to hundredths, so no float noise reaches the grid.
  std::string sql = "SELECT ROUND(CAST(" + amount + " AS NUMERIC), 2)" + (carbon ? " AS carbon_footprint, " : " AS weight, ") + unitExpr + " AS unit, " +
                    idExpr + " AS id, " + nameExpr + " AS " + (sub > 0 ? "template_name" : cat > 0 ? "subcategory_name" : "category_name") +
                    ", COUNT(*) AS items";
  // In detail mode the bill of lading joins both the columns and the grouping, so each summary row
  // splits into one row per bill.
  if (detail) {
    sql += ", COALESCE(i.bol, '') AS bol";
    groupBy += ", COALESCE(i.bol, '')";
  }
  // HAVING compares the raw, unrounded sum with :minval. Ordering is by name, then unit for
  // weights, then bill in detail mode.
  sql += " FROM item i" + join + where + " GROUP BY " + groupBy + " HAVING " + amount + " >= :minval ORDER BY " + nameExpr +
         (carbon ? "" : ", " + unitExpr) + (detail ? ", COALESCE(i.bol, '')" : "");
  b.emplace_back("minval", data::Value(static_cast<long long>(p.minval)));
  return {sql, b};
}

}  // namespace dashboard

namespace {

// Both report procedures: the statement above for their parameters.
void runReport(data::ProcContext& ctx, bool carbon) {
  dashboard::ReportParams p;
  p.jobno = ctx.inText("jobno");
  p.location = ctx.inText("sclocation_id");
  p.group = ctx.inText("custgroup");
  p.customer = ctx.inText("customer_id");
  p.from = ctx.inText("fromdate");
  p.to = ctx.inText("todate");
  p.company = ctx.inText("company_id");
  p.displayType = ctx.inText("displaytype");
  // A null drill-down or minimum becomes 0, which means no drill-down and no lower limit on the
  // sums.
  p.category = ctx.isNull("category_id") ? 0 : ctx.inInt("category_id");
  p.subcategory = ctx.isNull("subcategory_id") ? 0 : ctx.inInt("subcategory_id");
  p.minval = ctx.isNull("minval") ? 0 : ctx.inInt("minval");
  p.carbon = carbon;
  auto q = dashboard::reportSql(p);
  ctx.setRows(ctx.conn.select(q.sql, q.binds));
}

// The declaration list is built once and shared by both report registrations, which differ only in
// the carbon flag.
const std::vector<ProcParamDecl>& dashboardParams() {
  static const std::vector<ProcParamDecl> p = {textIn("jobno", 10),         intIn("category_id"),  intIn("subcategory_id"),
                                               textIn("sclocation_id", 100), textIn("custgroup", 50), textIn("customer_id", 100),
                                               textIn("fromdate", 10),      textIn("todate", 11),  textIn("company_id", 100),
                                               intIn("minval"),             textIn("displaytype", 1)};
  return p;
}

// Per employee of the role and per category of the company: items added, tested and deducted in
// the range, and how many of the tested and deducted ones were scrapped.
void productivity(data::ProcContext& ctx) {
  // A day that isoDay rejects leaves a placeholder. "from" falls back to the latest day and "to"
  // to the earliest, so no timestamp lies in the range and every count is 0.
  auto from = isoDay(ctx.inText("fromdate")), to = isoDay(ctx.inText("todate"));
  data::Binds b = {{"company", ctx.in("company_id")},
                   {"role", ctx.in("roles_id")},
                   {"date_from", data::Value(from.value_or("9999-12-31"))},
                   {"date_after", data::Value(to ? dayAfter(*to) : "0001-01-01")}};
  // `between` builds the half-open test `col >= :date_from AND col < :date_after` for the column
  // it is given.
  const char* inRange = " >= :date_from AND ";
  auto between = [&](const std::string& col) { return col + inRange + col + " < :date_after"; };
  // Counts distinct items of this employee and category that got a test result in the range.
  // `extra` narrows the count to items whose stock_item_flag is 'D'.
  auto tested = [&](const std::string& extra) {
    return "(SELECT COUNT(DISTINCT m.item_id) FROM manual_testresults m JOIN item ti ON ti.item_id = m.item_id AND ti.company_id = m.company_id "
           "WHERE m.company_id = :company AND m.respperson_id = r.respperson_id AND ti.category_id = c.category_id AND " +
           between("m.created_on") + extra + ")";
  };
  // Same as `tested`, but over deductions. An item with several deductions in the range counts
  // once.
  auto deducted = [&](const std::string& extra) {
    return "(SELECT COUNT(DISTINCT d.item_id) FROM item_deductions d JOIN item di ON di.item_id = d.item_id AND di.company_id = d.company_id "
           "WHERE d.company_id = :company AND d.respperson_id = r.respperson_id AND di.category_id = c.category_id AND " +
           between("d.created_on") + extra + ")";
  };
  // Every employee of the role is paired with every category of the company, so a pair with no
  // activity still appears with zeros.
  std::string sql =
      "SELECT c.category_name AS \"Category Name\", r.respperson_name AS \"Respperson Name\", "
      "(SELECT COUNT(*) FROM item a WHERE a.company_id = :company AND a.deleted = 'N' AND a.respperson_id = r.respperson_id AND a.category_id = c.category_id AND " +
      between("a.stockadded_on") + ") AS \"Items Added to ZORV\", " + tested("") + " AS \"Items Tested\", " +
      tested(" AND ti.stock_item_flag = 'D'") + " AS \"Tested Number Scrapped\", " + deducted("") + " AS \"Item Deductions\", " +
      deducted(" AND di.stock_item_flag = 'D'") +
      " AS \"Deducted Number Scrapped\" "
      "FROM employees_role er JOIN respperson r ON r.respperson_id = er.respperson_id AND r.company_id = er.company_id "
      "JOIN category c ON c.company_id = er.company_id "
      "WHERE er.company_id = :company AND er.roles_id = :role "
      "ORDER BY r.respperson_name, c.category_name";
  data::RowSet rows = ctx.conn.select(sql, b);
  // Only "T" hides the rows where every count is zero; any other value keeps them.
  const bool suppress = ctx.inText("supresszero") == "T";
  data::RowSet out;
  out.columns = rows.columns;
  // The extra column holds one GUID made per call, so every row of this result carries the same
  // value.
  out.columns.push_back(data::Column{"Guid", data::FieldType::String, 40});
  const std::string guid = db::newGuid();
  for (auto& row : rows.rows) {
    bool allZero = true;
    // Columns from index 2 on are the five counts; the first two are the category and employee
    // names.
    for (size_t i = 2; i < row.size(); ++i) allZero = allZero && row[i].asInt64() == 0;
    if (suppress && allZero) continue;
    row.push_back(data::Value(guid));
    out.rows.push_back(std::move(row));
  }
  ctx.setRows(std::move(out));
}

}  // namespace

void registerDashboardProcedures(data::ProcedureCatalog& cat) {
  add(cat, "Usp_Fetch_dashboard_all_multiple", dashboardParams(), [](data::ProcContext& ctx) { runReport(ctx, false); });
  add(cat, "Usp_Fetch_dashboard_all_multiple_CF", dashboardParams(), [](data::ProcContext& ctx) { runReport(ctx, true); });
  add(cat, "usp_fetch_employee_productivity",
      {intIn("company_id"), dateIn("fromdate"), dateIn("todate"), intIn("roles_id"), textIn("supresszero", 1)}, productivity);
  // The role's time cards of one day, per employee; the company keeps another tenant's role out.
  add(cat, "usp_fetch_hrs", {intIn("roles_id"), dateIn("processdate"), intIn("company_id")}, [](data::ProcContext& ctx) {
    // The day is cut to a calendar day by isoDay. An unreadable day binds a placeholder instead.
    auto day = isoDay(ctx.inText("processdate"));
    data::Binds b = {{"company_id", ctx.in("company_id")}, {"roles_id", ctx.in("roles_id")}, {"processdate", data::Value(day.value_or("0001-01-01"))}};
    // Rows are grouped by employee name. A time card with null hours adds 0, and COUNT(*) counts
    // every card of the day.
    ctx.setRows(ctx.conn.select(
             "SELECT r.respperson_name AS \"Employee\", COUNT(*) AS \"Time Cards\", "
             "SUM(COALESCE(j.total_hrs, 0)) AS \"Hours\" "
             "FROM job_timecard j JOIN respperson r ON r.respperson_id = j.respperson_id AND r.company_id = j.company_id "
             "WHERE j.company_id = :company_id AND j.roles_id = :roles_id AND j.work_date = :processdate "
             "GROUP BY r.respperson_name ORDER BY r.respperson_name", b));
  });
}

}  // namespace db
