// Procedures of an item's properties (the deductions that apply to it, its manual test results
// and its automated test results, each of which the user may set) and of returns (the sold-items
// search, return authorisations, their notes and taking a returned item back into stock).
//
// Every item is found by its barcode within the caller's company: the company given, or the
// company of the employee named. A barcode of another tenant is "not found" and changes nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/sold_items.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

// Wraps the result of data::trimmed in an owned std::string, so callers can store it and join it
// into messages.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// The columns of one item row that the property and return procedures read. The ids and the two
// test fields stay Values, so a null passes into a later query unchanged; barcode and flag are
// text for messages and for the sold check against "S".
struct PropertyItem {
  Value id, subcategory, origin, category, r2product, resaleScrap;
  std::string barcode, flag;
};

// The company's (not deleted) item of a barcode, or nothing.
std::optional<PropertyItem> findItem(data::Connection& conn, const Value& company, const std::string& rawBarcode) {
  // A blank or all-space barcode returns nothing without a query, so it never matches an item with
  // an empty barcode.
  const std::string barcode = trimmed(rawBarcode);
  if (barcode.empty()) return std::nullopt;
  // Ordered by item_id descending: when several undeleted items of the company share a barcode,
  // the one with the highest id is used.
  auto r = conn.select("SELECT item_id, subcategory_id, sclocation_id, category_id, r2productfunctionality, resalescrap, "
                       "item_barcode, stock_item_flag FROM item "
                       "WHERE company_id = :c AND item_barcode = :b AND deleted <> 'Y' ORDER BY item_id DESC",
                       {{"c", company}, {"b", barcode}});
  if (r.rows.empty()) return std::nullopt;
  const auto& row = r.rows[0];
  // The row indexes follow the column order of the select, from item_id at 0 to stock_item_flag at
  // 7.
  return PropertyItem{row[0], row[1], row[2], row[3], row[4], row[5], row[6].asString(), row[7].asString()};
}

// Same lookup as findItem, but a missing item becomes an error that names the trimmed barcode.
PropertyItem requireItem(data::Connection& conn, const Value& company, const std::string& barcode) {
  auto item = findItem(conn, company, barcode);
  if (!item) throw DatabaseError("Item " + trimmed(barcode) + " was not found.");
  return *item;
}

// ------------------------------------------------------------------ item properties

// The deductions of the item's subcategory, each marked "Yes" when recorded on the item. An
// unknown barcode lists nothing (the form then asks to reselect).
void fetchDeductionValues(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // The sort names the caller may pass, mapped to the SQL each one orders by; Deductionavailable
  // is the computed column, so it is sorted by its alias without a table prefix.
  static const std::vector<std::pair<std::string, std::string>> kSort = {
      {"deduction_description", "d.deduction_description"},
      {"Deductionavailable", "Deductionavailable"},
      {"deduction_description_id", "d.deduction_description_id"}};
  const std::string order = orderByClause(kSort, ctx.inText("sortby"), ctx.inText("ascdesc"));
  // The item may be absent. The query still runs, so the form always gets a row set.
  const auto item = findItem(ctx.conn, company, ctx.inText("item_barcode"));
  // Without an item, 0 is bound for both the item and the subcategory. A row is "Yes" only when
  // item_deductions has a row for this item, this company and that deduction.
  ctx.setRows(ctx.conn.select(
      "SELECT d.deduction_description_id, d.deduction_description, "
      "CASE WHEN EXISTS (SELECT 1 FROM item_deductions x WHERE x.item_id = :i AND x.company_id = :c "
      "AND x.deduction_description_id = d.deduction_description_id) THEN 'Yes' ELSE 'No' END AS Deductionavailable "
      "FROM deduction_description d WHERE d.company_id = :c AND d.subcategory_id = :s" + order,
      {{"c", company}, {"i", item ? item->id : Value(0LL)}, {"s", item ? item->subcategory : Value(0LL)}}));
}

// Lists the test conditions of the item's subcategory. The item's R2 functionality and
// resale/scrap values are repeated on every row as :r2 and :rs, and are null when no item is
// found. The order by text and then id fixes the order of conditions with equal text.
void fetchManualTestResults(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const auto item = findItem(ctx.conn, company, ctx.inText("item_barcode"));
  ctx.setRows(ctx.conn.select(
      "SELECT t.testcondition, t.category_id, t.subcategory_id, t.key_functionality, t.required_to_resale, "
      ":r2 AS R2ProductFunctionality, :rs AS resalescrap, t.testconditions_id, "
      "CASE WHEN EXISTS (SELECT 1 FROM manual_testresults x WHERE x.item_id = :i AND x.company_id = :c "
      "AND x.testconditions_id = t.testconditions_id) THEN 'Yes' ELSE 'No' END AS Tested "
      "FROM testconditions t WHERE t.company_id = :c AND t.subcategory_id = :s ORDER BY t.testcondition, t.testconditions_id",
      {{"c", company}, {"i", item ? item->id : Value(0LL)}, {"s", item ? item->subcategory : Value(0LL)},
       {"r2", item ? item->r2product : Value()}, {"rs", item ? item->resaleScrap : Value()}}));
}

void fetchAutomatedResults(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const auto item = findItem(ctx.conn, company, ctx.inText("item_barcode"));
  // ret_status tells the form whether the barcode was found. The rows are still selected, with
  // item id 0 bound when it was not.
  ctx.setOut("ret_status", item ? "TRUE" : "FALSE");
  ctx.setRows(ctx.conn.select(
      "SELECT brevane_testresults_id, item_id, component_name, result FROM brevane_testresults "
      "WHERE item_id = :i AND company_id = :c ORDER BY brevane_testresults_id",
      {{"c", company}, {"i", item ? item->id : Value(0LL)}}));
}

// Refuses a deduction id that is not one of the company's, so one tenant's deduction is never
// recorded on another tenant's item.
void requireDeduction(data::ProcContext& ctx, const Value& company) {
  if (ctx.conn.select("SELECT 1 FROM deduction_description WHERE deduction_description_id = :d AND company_id = :c",
                      {{"d", ctx.in("deduction_description_id")}, {"c", company}}).rows.empty())
    throw DatabaseError("Deduction " + ctx.inText("deduction_description_id") + " does not belong to this company.");
}

// Recording a deduction twice keeps one row.
void addItemDeduction(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // The employee given must belong to the company given, so a deduction is never recorded under an
  // employee of another company.
  if (companyOfEmployee(ctx.conn, ctx.in("respperson_id")) != company.asInt64())
    throw DatabaseError("Employee " + ctx.inText("respperson_id") + " does not belong to this company.");
  const PropertyItem item = requireItem(ctx.conn, company, ctx.inText("item_barcode"));
  requireDeduction(ctx, company);
  // INSERT ... SELECT with NOT EXISTS makes a repeated call insert zero rows. The item and the
  // deduction are checked before this point, so the insert only sees ids owned by the company.
  ctx.conn.execute("INSERT INTO item_deductions (company_id, item_id, deduction_description_id, respperson_id) "
                   "SELECT :c, :i, :d, :r WHERE NOT EXISTS (SELECT 1 FROM item_deductions "
                   "WHERE item_id = :i AND company_id = :c AND deduction_description_id = :d)",
                   {{"c", company}, {"i", item.id}, {"d", ctx.in("deduction_description_id")}, {"r", ctx.in("respperson_id")}});
}

// Deleting a deduction the item does not have removes zero rows and raises no error; only an
// unknown barcode is refused.
void delItemDeduction(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const PropertyItem item = requireItem(ctx.conn, company, ctx.inText("item_barcode"));
  ctx.conn.execute("DELETE FROM item_deductions WHERE item_id = :i AND company_id = :c AND deduction_description_id = :d",
                   {{"i", item.id}, {"c", company}, {"d", ctx.in("deduction_description_id")}});
}

// A pass is a result row of the item and the test condition; a failure has none.
void addManualResult(data::ProcContext& ctx) {
  // This procedure is registered without company_id, so the company comes through companyOf from
  // the respperson_id parameter.
  const Value company = companyOf(ctx, "respperson_id");
  const PropertyItem item = requireItem(ctx.conn, company, ctx.inText("item_barcode"));
  requireOwned(ctx.conn, "Test condition", "testconditions", "testconditions_id", ctx.in("testconditions_id"), company);
  // Same NOT EXISTS pattern as the deductions: a pass is stored at most once per item and test
  // condition.
  ctx.conn.execute("INSERT INTO manual_testresults (company_id, item_id, testconditions_id, respperson_id) "
                   "SELECT :c, :i, :t, :r WHERE NOT EXISTS (SELECT 1 FROM manual_testresults "
                   "WHERE item_id = :i AND company_id = :c AND testconditions_id = :t)",
                   {{"c", company}, {"i", item.id}, {"t", ctx.in("testconditions_id")}, {"r", ctx.in("respperson_id")}});
}

// Removing the result row turns a pass back into a failure. A condition without a row deletes
// nothing and raises no error.
void delManualResult(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const PropertyItem item = requireItem(ctx.conn, company, ctx.inText("item_barcode"));
  ctx.conn.execute("DELETE FROM manual_testresults WHERE item_id = :i AND company_id = :c AND testconditions_id = :t",
                   {{"i", item.id}, {"c", company}, {"t", ctx.in("testconditions_id")}});
}

void updateAutomatedResult(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const PropertyItem item = requireItem(ctx.conn, company, ctx.inText("item_barcode"));
  // The result is trimmed before the empty check, so a value of only spaces is refused.
  const std::string result = trimmed(ctx.inText("result"));
  if (result.empty()) throw DatabaseError("No test result given.");
  // execute returns the count of changed rows. Zero means the result id is not one of this item's
  // rows in this company, and that is reported instead of being silently ignored.
  if (ctx.conn.execute("UPDATE brevane_testresults SET result = :r WHERE brevane_testresults_id = :id "
                       "AND item_id = :i AND company_id = :c",
                       {{"r", result}, {"id", ctx.in("brevane_testresults_id")}, {"i", item.id}, {"c", company}}) == 0)
    throw DatabaseError("Test result " + ctx.inText("brevane_testresults_id") + " is not one of item " + item.barcode + ".");
}

// ------------------------------------------------------------------ returns

std::string rmaNumber(int64_t prid) {
  // Both formats give ten characters for prids up to 999999999. For example, prid 42 gives
  // "RMA0000042" and prid 12345678 gives "R012345678".
  char buf[24];
  std::snprintf(buf, sizeof buf, prid <= 9999999 ? "RMA%07lld" : "R%09lld", static_cast<long long>(prid));
  return buf;
}

// An RMA for the item's latest sale line. The item must be sold and have no open RMA; the
// reason is needed. Answers the new RMA's number.
void addRma(data::ProcContext& ctx) {
  // The checks run in this order: reason, item, open RMA, sale line and sold flag. Nothing is
  // written until all of them pass.
  auto& conn = ctx.conn;
  const Value resp = ctx.in("respperson_id");
  const Value company = companyOf(ctx, "respperson_id");
  const std::string reason = trimmed(ctx.inText("reason"));
  if (reason.empty()) throw DatabaseError("Please give a reason for the return.");
  const PropertyItem item = requireItem(conn, company, ctx.inText("item_barcode"));
  // An RMA is open when its purchasereturns row has status 'O' and one of its lines names the
  // item.
  auto open = conn.select("SELECT p.rmanumber FROM purchasereturns p JOIN purchasereturnstr t ON t.prid = p.prid "
                          "AND t.company_id = p.company_id WHERE t.item_id = :i AND p.company_id = :c AND p.status = 'O'",
                          {{"i", item.id}, {"c", company}});
  if (!open.rows.empty())
    throw DatabaseError("Item " + item.barcode + " already has the open RMA " + open.rows[0][0].asString() + ".");
  // The item's sale lines, newest sale date first and then highest salestr_id. Only row 0, the
  // latest sale, is used below.
  auto line = conn.select("SELECT st.salestr_id, st.sales_id, sa.customer_id FROM salestr st "
                          "JOIN sales sa ON sa.sales_id = st.sales_id AND sa.company_id = st.company_id "
                          "WHERE st.item_id = :i AND st.company_id = :c ORDER BY sa.sales_date DESC, st.salestr_id DESC",
                          {{"i", item.id}, {"c", company}});
  // The item needs both a sale line and stock_item_flag "S"; either one alone is refused as not
  // sold.
  if (line.rows.empty() || item.flag != "S") throw DatabaseError("Item " + item.barcode + " is not sold.");
  auto who = conn.select("SELECT location FROM respperson WHERE respperson_id = :r", {{"r", resp}});
  // The employee's location becomes the RMA's location; an unknown employee leaves it null.
  const Value location = who.rows.empty() ? Value() : who.rows[0][0];
  const auto& sale = line.rows[0];
  // conn.insert is given "prid", and its result is used as the new RMA's id for the number and the
  // line written next.
  const int64_t prid = conn.insert(
      "INSERT INTO purchasereturns (company_id, rmadate, sclocation_id, respperson_id, sales_id, customer_id, "
      "reason_return, status) VALUES (:c, CURRENT_DATE, :l, :r, :s, :cu, :reason, 'O')",
      {{"c", company}, {"l", location}, {"r", resp}, {"s", sale[1]}, {"cu", sale[2]}, {"reason", reason}}, "prid");
  // The number is derived from the generated prid, so it can only be stored by a second statement
  // after the insert.
  const std::string number = rmaNumber(prid);
  conn.execute("UPDATE purchasereturns SET rmanumber = :n WHERE prid = :p", {{"n", number}, {"p", prid}});
  // One return line links the RMA to the item and to the exact sale line being returned.
  conn.execute("INSERT INTO purchasereturnstr (prid, company_id, item_id, salestr_id) VALUES (:p, :c, :i, :st)",
               {{"p", prid}, {"c", company}, {"i", item.id}, {"st", sale[0]}});
  ctx.setOut("rmano_out", number);
}

// Lists every line of one RMA number within the company, matching the trimmed number. The LEFT
// JOINs keep a line whose location, employee, customer, category, subcategory or template is
// missing, while the inner joins require the line's item to be the company's. The quoted alias
// keeps the mixed-case column name the form reads.
void fetchRma(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  ctx.setRows(ctx.conn.select(
      "SELECT p.prid, CAST(p.rmadate AS VARCHAR(10)) AS rmadate, l.sclocation_name, r.respperson_name, p.sales_id, "
      "p.reason_return, COALESCE(cu.n_company, cu.customer_name) AS n_company, i.item_name, i.item_barcode, "
      "c.category_name, s.subcategory_name, t.itemtemplate_name, x.notes, p.rmanumber, x.purchasereturnstr_id AS "
      "\"PURCHASERETURNSTR_id\" "
      "FROM purchasereturns p JOIN purchasereturnstr x ON x.prid = p.prid AND x.company_id = p.company_id "
      "JOIN item i ON i.item_id = x.item_id AND i.company_id = x.company_id "
      "LEFT JOIN sclocation l ON l.sclocation_id = p.sclocation_id "
      "LEFT JOIN respperson r ON r.respperson_id = p.respperson_id "
      "LEFT JOIN customer cu ON cu.customer_id = p.customer_id "
      "LEFT JOIN category c ON c.category_id = i.category_id "
      "LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id "
      "LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id "
      "WHERE p.rmanumber = :n AND p.company_id = :c ORDER BY x.purchasereturnstr_id",
      {{"n", trimmed(ctx.inText("rmano"))}, {"c", company}}));
}

// "G": the item is back in stock and the RMA received. An item without an open RMA is refused,
// so pressing twice takes nothing in twice.
void addReceiveReturn(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const std::string result = trimmed(ctx.inText("result"));
  // Only "G" is handled. Any other result, including an empty one, is refused before anything is
  // looked up.
  if (result != "G") throw DatabaseError("Unknown return result \"" + result + "\".");
  // The received date must pass requireIsoDate; the value it returns is the one stored on the
  // lines.
  const std::string day = requireIsoDate(trimmed(ctx.inText("receiveddate")), "The received date");
  const PropertyItem item = requireItem(conn, company, ctx.inText("item_barcode"));
  auto open = conn.select("SELECT p.prid, t.purchasereturnstr_id FROM purchasereturns p JOIN purchasereturnstr t "
                          "ON t.prid = p.prid AND t.company_id = p.company_id "
                          "WHERE t.item_id = :i AND p.company_id = :c AND p.status = 'O' ORDER BY p.prid",
                          {{"i", item.id}, {"c", company}});
  // Once an RMA is received it no longer has status 'O'. A second call for the same item stops
  // here, and the item is not taken into stock twice.
  if (open.rows.empty()) throw DatabaseError("Item " + item.barcode + " has no open RMA to receive.");
  // Every open RMA of the item is closed, oldest prid first. Each one's line gets result 'G' and
  // the date, and its RMA gets status 'R'.
  for (const auto& row : open.rows) {
    conn.execute("UPDATE purchasereturnstr SET result = 'G', receiveddate = :d WHERE purchasereturnstr_id = :t",
                 {{"d", day}, {"t", row[1]}});
    conn.execute("UPDATE purchasereturns SET status = 'R' WHERE prid = :p", {{"p", row[0]}});
  }
  // After the RMAs are closed, the item is marked back in stock: its sold date is cleared and its
  // sale status becomes 'Returned'.
  conn.execute("UPDATE item SET stock_item_flag = 'Y', solddate = NULL, salestatus = 'Returned' WHERE item_id = :i",
               {{"i", item.id}});
}

// Gathers the trimmed search fields for soldItemsSql. A From or To date that isoDay cannot read
// becomes "", which sets no bound on that side.
void fetchSalesData(data::ProcContext& ctx) {
  returns::SoldItemsSearch s;
  s.company = requireCompany(ctx).asInt64();
  s.barcode = trimmed(ctx.inText("item_barcode"));
  s.lastName = trimmed(ctx.inText("CustomerLastName"));
  s.companyName = trimmed(ctx.inText("CompanyName"));
  s.itemName = trimmed(ctx.inText("itemname"));
  s.from = isoDay(ctx.inText("FromDate")).value_or("");
  s.to = isoDay(ctx.inText("Todate")).value_or("");
  s.sortBy = ctx.inText("sortby");
  s.ascDesc = ctx.inText("ascdesc");
  returns::SoldItemsSql q = returns::soldItemsSql(s);
  // The page query, its binds and the count query are handed over together, so the rows and the
  // total use the same conditions.
  ctx.setRowsOf(std::move(q.sql), std::move(q.binds), std::move(q.countSql));
}

}  // namespace

namespace returns {

// Builds the sold-items search. The company condition is always present, and each other filter
// adds its condition and its bind only when it is given, so the SQL never has a placeholder
// without a value.
SoldItemsSql soldItemsSql(const SoldItemsSearch& s) {
  static const std::vector<std::pair<std::string, std::string>> kSort = {
      {"Item_Name", "i.item_name"},         {"item_barcode", "i.item_barcode"}, {"soldon", "sa.sales_date"},
      {"n_last", "cu.n_last"},              {"n_company", "COALESCE(cu.n_company, cu.customer_name)"},
      {"salestr_value", "st.salestr_value"}, {"respperson_name", "r.respperson_name"},
      {"sclocation_name", "l.sclocation_name"}, {"subcategory_name", "s.subcategory_name"},
      {"itemtemplate_name", "t.itemtemplate_name"}, {"category_name", "c.category_name"},
      {"jobnumber", "i.jobnumber"},         {"item_id", "i.item_id"}};
  SoldItemsSql q;
  q.binds.emplace_back("company", Value(static_cast<long long>(s.company)));
  std::string where = " WHERE st.company_id = :company AND i.deleted <> 'Y'";
  // Each text filter compares with LIKE, using backslash as the escape character for the pattern
  // likePattern builds. anyBefore is true for company and item names and false for barcode and
  // last name.
  auto like = [&](const std::string& text, const char* expr, const char* name, bool anyBefore) {
    if (text.empty()) return;
    where += std::string(" AND ") + expr + " LIKE :" + name + " ESCAPE '\\'";
    q.binds.emplace_back(name, Value(likePattern(text, anyBefore, true)));
  };
  like(s.barcode, "i.item_barcode", "barcode", false);
  like(s.lastName, "cu.n_last", "lastname", false);
  like(s.companyName, "COALESCE(cu.n_company, cu.customer_name)", "companyname", true);
  like(s.itemName, "i.item_name", "itemname", true);
  // From is inclusive and compares the sale date directly.
  if (!s.from.empty()) {
    where += " AND sa.sales_date >= :fromdate";
    q.binds.emplace_back("fromdate", Value(s.from));
  }
  // To is applied as "before the day after". With a To of day D, every sale on D passes, even when
  // sales_date carries a time of day.
  if (!s.to.empty()) {
    where += " AND sa.sales_date < :dayafter";
    q.binds.emplace_back("dayafter", Value(dayAfter(s.to)));
  }
  // Only the names in kSort can become sort expressions.
  std::string order = orderByClause(kSort, s.sortBy, s.ascDesc);
  const std::string lines = "FROM salestr st JOIN sales sa ON sa.sales_id = st.sales_id AND sa.company_id = st.company_id "
                            "JOIN item i ON i.item_id = st.item_id AND i.company_id = st.company_id ";
  const std::string buyer = "LEFT JOIN customer cu ON cu.customer_id = sa.customer_id ";
  // The count reads the buyer only when a condition names it.
  q.countSql = "SELECT COUNT(*) " + lines + (s.lastName.empty() && s.companyName.empty() ? "" : buyer) + where;
  // The RMA join takes the highest prid among the return lines of each sale line. RMA is 'Y' when
  // any return exists, and RMANo is the latest one's number or an empty string.
  q.sql =
      "SELECT cu.n_last, COALESCE(cu.n_company, cu.customer_name) AS n_company, c.category_name, s.subcategory_name, "
      "t.itemtemplate_name, i.itemtemplate_id, CAST(sa.sales_date AS VARCHAR(10)) AS soldon, st.salestr_value, "
      "r.respperson_name, sa.respperson_id, l.sclocation_name, i.item_id, i.item_barcode, "
      "CASE WHEN p.prid IS NULL THEN 'N' ELSE 'Y' END AS \"RMA\", i.item_name AS \"Item_Name\", "
      "COALESCE(p.rmanumber, '') AS \"RMANo\", i.jobnumber "
      + lines + buyer +
      "LEFT JOIN category c ON c.category_id = i.category_id "
      "LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id "
      "LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id "
      "LEFT JOIN respperson r ON r.respperson_id = sa.respperson_id "
      "LEFT JOIN sclocation l ON l.sclocation_id = i.sclocation_id "
      "LEFT JOIN purchasereturns p ON p.prid = (SELECT MAX(x.prid) FROM purchasereturnstr x "
      "WHERE x.salestr_id = st.salestr_id AND x.company_id = st.company_id)" +
      where + order + ", st.salestr_id";
  return q;
}

}  // namespace returns

// Each entry names a procedure, its parameters with their text lengths, and its handler. Only the
// RMA and receive-return entries, which write several rows, pass a trailing true.
void registerItemReturnProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_usp_fetch_deduction_values",
      {textIn("item_barcode", 20), intIn("originlocation_id"), intIn("subcategory_id"), intIn("company_id"),
       textIn("sortby", 50), textIn("ascdesc", 1), textInOut("ret_status", 3)},
      fetchDeductionValues);
  add(cat, "UNIGUI_usp_fetch_manual_testresults", {textIn("item_barcode", 159), intIn("company_id")},
      fetchManualTestResults);
  add(cat, "UNIGUI_usp_fetch_brevane_results",
      {textIn("item_barcode", 20), textInOut("ret_status", 5), intIn("company_id")}, fetchAutomatedResults);
  add(cat, "UNIGUI_add_item_deductions",
      {textIn("item_barcode", 20), intIn("deduction_description_id"), intIn("respperson_id"), intIn("company_id")},
      addItemDeduction);
  add(cat, "UNIGUI_del_item_deductions",
      {textIn("item_barcode", 20), intIn("deduction_description_id"), intIn("company_id")}, delItemDeduction);
  add(cat, "UNIGUI_add_manual_testresults",
      {textIn("item_barcode", 20), intIn("testconditions_id"), intIn("respperson_id")}, addManualResult);
  add(cat, "UNIGUI_del_manual_testresults",
      {textIn("item_barcode", 20), intIn("testconditions_id"), intIn("company_id")}, delManualResult);
  add(cat, "UNIGUI_update_automated_testresults",
      {intIn("brevane_testresults_id"), textIn("item_barcode", 20), textIn("result", 30), intIn("company_id")},
      updateAutomatedResult);

  // This entry spells its company parameter "Company_id", unlike the others.
  add(cat, "UNIGUI_usp_fetch_sales_data",
      {intIn("Company_id"), textIn("item_barcode", 20), textIn("CustomerLastName", 50), textIn("CompanyName", 50),
       textIn("itemname", 50), dateIn("FromDate"), dateIn("Todate"), textIn("sortby", 50), textIn("ascdesc", 1)},
      fetchSalesData);
  add(cat, "UNIGUI_add_rma",
      {textIn("reason", 60), textIn("item_barcode", 20), intIn("respperson_id"), textInOut("rmano_out", 12)}, addRma,
      true);
  add(cat, "UNIGUI_usp_fetch_data_from_rma", {textIn("rmano", 10), intIn("company_id")}, fetchRma);
  add(cat, "UNIGUI_add_receivereturn",
      {textIn("item_barcode", 20), textIn("result", 1), textIn("receiveddate", 10), intIn("company_id")},
      addReceiveReturn, true);
}

}  // namespace db
