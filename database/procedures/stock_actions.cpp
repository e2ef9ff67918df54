// Procedures of Maintain Stock's actions: saving an item's record, staging ticked items under a
// batch GUID for the dialog that consumes them (sale, move, compound, store listing), scrapping,
// sending to a process, adding to an existing compound, dismantling, soft deleting, positions,
// and the job time clock.
//
// Every item is found within the caller's company: a procedure that names an employee takes the
// employee's company, the others receive company_id. A barcode or id of another tenant is "not
// found" and changes nothing. Procedures that write run in one transaction each (the catalog's
// savepoint), so a refused call leaves nothing half-written.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

// Wraps data::trimmed into an owned std::string, so the helpers below can compare, concatenate and
// substring the result like any other string.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// One live item as itemByBarcode reads it. The id stays a Value so it can be bound again as is.
// The type "R" marks a compound. On the flag, the code reads "S" as sold and "Y" as in stock, sets
// "D" when scrapping, and sets "N" on a dismantled compound.
struct StockItem {
  Value id;
  std::string barcode, type, flag;
};

// The company's (not deleted) item of a barcode; raises "Item <barcode> was not found." when none.
StockItem itemByBarcode(data::Connection& conn, const Value& company, const std::string& rawBarcode) {
  // Surrounding blanks are dropped before the lookup, so " AB12 " finds "AB12", and the error
  // names the trimmed code.
  const std::string barcode = trimmed(rawBarcode);
  // The lookup is bounded by company and excludes soft-deleted rows, so another tenant's barcode
  // and a deleted item both end in the same "not found" error.
  auto r = conn.select("SELECT item_id, item_barcode, item_type, stock_item_flag FROM item "
                       "WHERE company_id = :c AND item_barcode = :b AND deleted <> 'Y'",
                       {{"c", company}, {"b", barcode}});
  if (r.rows.empty()) throw DatabaseError("Item " + barcode + " was not found.");
  // Only the first row is used. Columns come in SELECT order: id, barcode, type, flag.
  return {r.rows[0][0], r.rows[0][1].asString(), r.rows[0][2].asString(), r.rows[0][3].asString()};
}


// ------------------------------------------------------------------ staging

void addTempSales(data::ProcContext& ctx) {
  // The company comes from the employee, because this procedure gets no company_id. The batch
  // GUID, the item and the sold check are all settled before anything is written.
  const Value company = companyOf(ctx, "respperson_id");
  const std::string guid = requireBatchGuid(ctx);
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // Only sold items are refused here; scrapped or deleted-in-compound states are not checked at
  // this point.
  if (item.flag == "S") throw DatabaseError("Item " + item.barcode + " is already sold.");
  // An item already in the batch stays as it is (the batch's unique index).
  auto stage = [&](const Value& id, const Value& barcode, const char* member) {
    // Each staged row carries member_of_compound: "N" for the scanned item itself and "Y" for a
    // member pulled in with its compound.
    ctx.conn.execute("INSERT INTO unigui_sales_info (guid, company_id, item_id, item_barcode, respperson_id, "
                     "member_of_compound) VALUES (:g, :c, :i, :b, :r, :m) ON CONFLICT DO NOTHING",
                     {{"g", guid}, {"c", company}, {"i", id}, {"b", barcode}, {"r", ctx.in("respperson_id")},
                      {"m", member}});
  };
  // The compound branch runs only for type "R" with addsimpleitems exactly "Y" after trimming. Any
  // other item, or any other answer, stages just the scanned item.
  if (item.type != "R" || trimmed(ctx.inText("addsimpleitems")) != "Y") {
    stage(item.id, Value(item.barcode), "N");   // one statement: whole by itself
    return;
  }
  // A compound is sold with its members: all of them or none.
  data::Transaction tx(ctx.conn);
  // The scanned compound and its members go in under one transaction, committed only after the
  // last member. A failure part way through therefore leaves none of them staged.
  stage(item.id, Value(item.barcode), "N");
  // Members come from compounditem's item_id2 within the same company, skipping soft-deleted ones,
  // in item id order.
  for (auto& row : ctx.conn.select("SELECT m.item_id, m.item_barcode FROM compounditem ci "
                                   "JOIN item m ON m.item_id = ci.item_id2 AND m.company_id = ci.company_id "
                                   "WHERE ci.item_id = :i AND ci.company_id = :c AND m.deleted <> 'Y' "
                                   "ORDER BY m.item_id",
                                   {{"i", item.id}, {"c", company}}).rows)
    stage(row[0], row[1], "Y");
  tx.commit();
}

// kind tags the batch row with the dialog that will read it. The registrations below use "M" for
// ids, "C" for a compound by barcode and "W" for sales by barcode.
void stageBatch(data::ProcContext& ctx, const Value& company, const Value& itemId, const char* kind) {
  const std::string guid = requireBatchGuid(ctx);
  // An item already in the batch stays as it is (the batch's unique index).
  ctx.conn.execute("INSERT INTO item_batch_temp (guid, company_id, kind, item_id) VALUES (:g, :c, :k, :i) "
                   "ON CONFLICT DO NOTHING",
                   {{"g", guid}, {"c", company}, {"k", kind}, {"i", itemId}});
}

void addItemIds(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value id = ctx.in("item_id");
  // The null check comes first, so a missing id is refused without a query. The same message
  // covers a foreign id and a soft-deleted one.
  if (id.isNull() || ctx.conn.select("SELECT 1 FROM item WHERE item_id = :i AND company_id = :c AND deleted <> 'Y'",
                                     {{"i", id}, {"c", company}}).rows.empty())
    throw DatabaseError("Item " + id.asString() + " was not found.");
  stageBatch(ctx, company, id, "M");
}

void addByBarcode(data::ProcContext& ctx, const char* kind) {
  const Value company = requireCompany(ctx);
  // The barcode is resolved inside the caller's company before staging, so the staged id is always
  // one of its live items.
  stageBatch(ctx, company, itemByBarcode(ctx.conn, company, ctx.inText("item_barcode")).id, kind);
}

// ------------------------------------------------------------------ single-item changes

void scrapItem(data::ProcContext& ctx) {
  // The company arrives as company_id. The employee who scraps must belong to it, so a foreign
  // respperson_id cannot be written into scrappedby.
  const Value company = requireCompany(ctx);
  if (companyOfEmployee(ctx.conn, ctx.in("respperson_id")) != company.asInt64())
    throw DatabaseError("Employee " + ctx.inText("respperson_id") + " does not belong to this company.");
  // The scrap date is trimmed and must be an ISO date before any item is looked at.
  const std::string date = requireIsoDate(trimmed(ctx.inText("scrappedon")), "The scrap date");
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // Only sold items are refused. An item that is already scrapped is accepted again, and its date
  // and employee are overwritten.
  if (item.flag == "S") throw DatabaseError("Item " + item.barcode + " is sold and cannot be scrapped.");
  // Matching by item_id alone is enough, because the id was found within the company just above.
  ctx.conn.execute("UPDATE item SET stock_item_flag = 'D', destroydate = :d, scrappedby = :r WHERE item_id = :i",
                   {{"d", date}, {"r", ctx.in("respperson_id")}, {"i", item.id}});
}

void sendToProcess(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // Both the item and the process header are checked against the company before the link row is
  // inserted.
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  requireOwned(ctx.conn, "Process", "process_header", "process_header_id", ctx.in("process_id"), company);
  ctx.conn.execute("INSERT INTO process_item (company_id, process_header_id, item_id) VALUES (:c, :p, :i)",
                   {{"c", company}, {"p", ctx.in("process_id")}, {"i", item.id}});
}

// Adds the items staged under the GUID to an in-stock compound. Members already inside a
// compound, items not in stock, and the target itself are left out; itemcnt says how many went in.
void addToCompoundExisting(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string guid = requireBatchGuid(ctx);
  // The counter stays 0 when the target does not qualify, so itemcnt then reports 0 and the
  // staging rows are kept.
  int64_t added = 0;
  const StockItem target = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // Only an in-stock compound (type "R", flag "Y") takes members. Any other target changes nothing
  // at all.
  if (target.type == "R" && target.flag == "Y") {
    // This reads the sales staging table that addTempSales fills, in staging order. It skips items
    // not in stock, deleted items, the target itself, and items that are already a member of any
    // compound. Example: four staged items, one sold and one already in a compound, gives itemcnt
    // 2.
    for (auto& row : ctx.conn.select(
             "SELECT s.item_id FROM unigui_sales_info s JOIN item m ON m.item_id = s.item_id AND m.company_id = s.company_id "
             "WHERE s.guid = :g AND s.company_id = :c AND m.stock_item_flag = 'Y' AND m.deleted <> 'Y' "
             "AND m.item_id <> :t AND NOT EXISTS (SELECT 1 FROM compounditem ci WHERE ci.item_id2 = m.item_id) "
             "ORDER BY s.sales_info_id",
             {{"g", guid}, {"c", company}, {"t", target.id}}).rows) {
      ctx.conn.execute("INSERT INTO compounditem (company_id, item_id, item_id2) VALUES (:c, :t, :m)",
                       {{"c", company}, {"t", target.id}, {"m", row[0]}});
      ++added;
    }
    // The whole batch is cleared, including the rows that were left out. This happens only when
    // the target qualified.
    ctx.conn.execute("DELETE FROM unigui_sales_info WHERE guid = :g AND company_id = :c", {{"g", guid}, {"c", company}});
  }
  ctx.setOut("itemcnt", Value(static_cast<long long>(added)));
}

// Takes a compound apart: its members are back in stock on their own, the compound is no longer
// available.
void dismantle(data::ProcContext& ctx) {
  // The compound is found by barcode within the company; any other item type is refused before
  // anything changes.
  const Value company = requireCompany(ctx);
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  if (item.type != "R") throw DatabaseError("Item " + item.barcode + " is not a compound.");
  // This has to run before the links are deleted, because the subquery reads them. Only members
  // flagged "N" return to "Y"; sold or scrapped members keep their flag.
  ctx.conn.execute("UPDATE item SET stock_item_flag = 'Y' WHERE company_id = :c AND stock_item_flag = 'N' AND item_id IN "
                   "(SELECT item_id2 FROM compounditem WHERE item_id = :i AND company_id = :c)",
                   {{"c", company}, {"i", item.id}});
  ctx.conn.execute("DELETE FROM compounditem WHERE item_id = :i AND company_id = :c", {{"i", item.id}, {"c", company}});
  // The compound itself becomes "N", so addToCompoundExisting no longer accepts it as a target.
  ctx.conn.execute("UPDATE item SET stock_item_flag = 'N' WHERE item_id = :i", {{"i", item.id}});
}

void deleteItem(data::ProcContext& ctx) {
  // As with scrapping, the acting employee must belong to the company given, so deletedby always
  // names one of its employees.
  const Value company = requireCompany(ctx);
  if (companyOfEmployee(ctx.conn, ctx.in("respperson_id")) != company.asInt64())
    throw DatabaseError("Employee " + ctx.inText("respperson_id") + " does not belong to this company.");
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // This is a soft delete. From then on itemByBarcode and the staging lookups treat the barcode as
  // unknown.
  ctx.conn.execute("UPDATE item SET deleted = 'Y', deletedby = :r WHERE item_id = :i",
                   {{"r", ctx.in("respperson_id")}, {"i", item.id}});
}

// Moves an item to the place a scanned position barcode names. An unknown code is refused.
void updateRackDetails(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // The position code is trimmed like the item barcode and looked up only among this company's
  // positions.
  const std::string code = trimmed(ctx.inText("positionalbarcode"));
  auto r = ctx.conn.select("SELECT sclocation_id, sc_sublocation_id, rack_name, rowposition, cellno FROM rackdetails "
                           "WHERE company_id = :c AND positional_barcode = :p",
                           {{"c", company}, {"p", code}});
  if (r.rows.empty()) throw DatabaseError("Position " + code + " is not a position of this company.");
  const auto& p = r.rows[0];
  // The position's rack name is written to both rack_name and rackposition. Location, sublocation,
  // row and cell all come from the position row.
  ctx.conn.execute("UPDATE item SET sclocation_id2 = :l, sc_sublocation_id = :s, rack_name = :rack, "
                   "rackposition = :rack, rowposition = :row, cellno = :cell WHERE item_id = :i",
                   {{"l", p[0]}, {"s", p[1]}, {"rack", p[2]}, {"row", p[3]}, {"cell", p[4]}, {"i", item.id}});
}

// One report row per item: its deductions and tests as text, replaced on each call.
void customizedReportData(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value id = ctx.in("item_id");
  // Unlike addItemIds, this existence check has no deleted filter, so a soft-deleted item's report
  // row can still be rebuilt.
  if (id.isNull() || ctx.conn.select("SELECT 1 FROM item WHERE item_id = :i AND company_id = :c",
                                     {{"i", id}, {"c", company}}).rows.empty())
    throw DatabaseError("Item " + id.asString() + " was not found.");
  // Each query is bound with the same :i and :c. Its first column is joined with "; " in query
  // order, and no rows give NULL rather than an empty string. Example: "Scratch" and "Dent" give
  // "Scratch; Dent".
  auto joined = [&](const char* sql) {
    std::string out;
    for (auto& row : ctx.conn.select(sql, {{"i", id}, {"c", company}}).rows) {
      if (!out.empty()) out += "; ";
      out += row[0].asString();
    }
    return out.empty() ? Value() : Value(out);
  };
  const Value deductions = joined(
      "SELECT d.deduction_description FROM item_deductions x JOIN deduction_description d "
      "ON d.deduction_description_id = x.deduction_description_id WHERE x.item_id = :i AND x.company_id = :c "
      "ORDER BY x.item_deductions_id");
  const Value manual = joined(
      "SELECT t.testcondition FROM manual_testresults x JOIN testconditions t ON t.testconditions_id = x.testconditions_id "
      "WHERE x.item_id = :i AND x.company_id = :c ORDER BY x.manual_testresults_id");
  // Automated results read "component: result" per row, for example "Battery: Pass".
  const Value automated = joined(
      "SELECT x.component_name || ': ' || x.result FROM brevane_testresults x WHERE x.item_id = :i AND x.company_id = :c "
      "ORDER BY x.brevane_testresults_id");
  // Delete then insert replaces any earlier row for the item. Both run in the procedure's
  // savepoint, so a failed insert keeps the old row.
  ctx.conn.execute("DELETE FROM customized_item_report_data WHERE item_id = :i AND company_id = :c", {{"i", id}, {"c", company}});
  ctx.conn.execute("INSERT INTO customized_item_report_data (company_id, item_id, deductions, manual_tests, automated_tests) "
                   "VALUES (:c, :i, :d, :m, :a)",
                   {{"c", company}, {"i", id}, {"d", deductions}, {"m", manual}, {"a", automated}});
}

// The label page of an item on the tenant's companion host `db`: its address with the barcode
// and id as encoded query values. A host that is not a plain host name is refused.
std::string queryValue(const std::string& v) {
  // Uppercase hex digits, indexed by each half of a byte.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Bytes are read as unsigned char, so bytes above 127 index the table correctly and are valid
  // arguments to std::isalnum.
  for (unsigned char c : v) {
    // Letters, digits and "-_.~" pass through unchanged; every other byte becomes %XX. Example: "A
    // B/1" becomes "A%20B%2F1".
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

void labelAddress(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // The host is checked before the item lookup, so a bad host is refused even for a valid barcode.
  const std::string host = requireHostName(ctx.inText("db"));
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // Only the barcode is encoded; the id is a number from the database and goes in as its text.
  ctx.setOut("url_out", "https://" + host + "/barcodeprinting.asp?itembc=" + queryValue(item.barcode) +
                            "&itemid=" + item.id.asString());
}

// ------------------------------------------------------------------ the item record

// "MM/dd/yyyy" as the picker shows it (or ISO) to "YYYY-MM-DD"; empty stays empty.
std::string addedOnDate(const std::string& text) {
  const std::string t = trimmed(text);
  // An empty or blank date returns empty, and modItem stores that as NULL.
  if (t.empty()) return t;
  unsigned m = 0, d = 0, y = 0;
  char tail = 0;
  // Three fields and no trailing character means a pure month/day/year text: "03/07/2024" gives
  // m=3, d=7, y=2024 and then "2024-03-07". Anything after the year fills tail, and the text takes
  // the ISO path instead.
  if (std::sscanf(t.c_str(), "%2u/%2u/%4u%c", &m, &d, &y, &tail) == 3) {
    char iso[16];
    // The widths limit the year to four digits and month and day to two, so the result always fits
    // the 16-byte buffer.
    std::snprintf(iso, sizeof iso, "%04u-%02u-%02u", y, m, d);
    // The built text still passes through requireIsoDate under the same label, so "13/40/2024" is
    // judged as "2024-13-40".
    return requireIsoDate(iso, "The added-on date");
  }
  // Only the first ten characters are checked, so "2024-03-07T00:00" is accepted as "2024-03-07".
  return requireIsoDate(t.substr(0, 10), "The added-on date");
}

Value textOrNull(data::ProcContext& ctx, const char* name) {
  std::string t = trimmed(ctx.inText(name));
  // A blank or whitespace-only value is stored as NULL, which clears the column instead of writing
  // an empty string.
  return t.empty() ? Value() : Value(t);
}

Value number(data::ProcContext& ctx, const char* name, const char* what) {
  const Value& v = ctx.in(name);
  // A missing number becomes 0.0 rather than NULL, unlike the text fields. NaN or infinity is
  // refused with the caller's label.
  const double d = v.isNull() ? 0.0 : v.asFloat();
  if (!std::isfinite(d)) throw DatabaseError(std::string(what) + " is not a number.");
  return Value(d);
}

void modItem(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  // The company comes from the editing employee, so the item, every referenced id and the UPDATE
  // are all bound to that employee's company.
  const Value company = companyOf(ctx, "respperson_id_edit");
  const Value id = ctx.in("ItemNo");
  // The current employee is read now so it can be kept when RespPersonID is not given.
  auto cur = conn.select("SELECT respperson_id FROM item WHERE item_id = :i AND company_id = :c AND deleted <> 'Y'",
                         {{"i", id}, {"c", company}});
  if (id.isNull() || cur.rows.empty()) throw DatabaseError("Item " + id.asString() + " was not found.");

  const Value category = optionalId(ctx, "CategoryID"), subcategory = optionalId(ctx, "SubCategoryID"),
              itemTemplate = optionalId(ctx, "itemtemplateid");
  // Category, subcategory and template are given to requireCatalogue together, after each blank id
  // has become NULL.
  requireCatalogue(conn, company, category, subcategory, itemTemplate);
  const std::string type = trimmed(ctx.inText("ItemType"));
  // The type must be exactly one of S, C, R, P, A or V after trimming; "", "RR" and "x" are
  // refused. The stock flag below follows the same rule with Y, S, D and N.
  if (type.size() != 1 || std::string("SCRPAV").find(type) == std::string::npos)
    throw DatabaseError("Unknown item type \"" + type + "\".");
  const std::string flag = trimmed(ctx.inText("StockItemFlag"));
  if (flag.size() != 1 || std::string("YSDN").find(flag) == std::string::npos)
    throw DatabaseError("Unknown stock status \"" + flag + "\".");

  // An id that is given must belong to the company in the named table. An absent id passes through
  // as NULL and clears its column.
  auto owned = [&](const char* param, const char* what, const char* table, const char* key) {
    Value v = optionalId(ctx, param);
    if (!v.isNull()) requireOwned(conn, what, table, key, v, company);
    return v;
  };
  const Value origin = owned("LocationID", "Location", "sclocation", "sclocation_id");
  const Value store = owned("StoreLocationID", "Location", "sclocation", "sclocation_id");
  const Value customer = owned("custid", "Customer", "customer", "customer_id");
  const Value job = owned("jobnumber", "Job", "vehicleschedule", "vehicleschedule_id");
  const Value sublocation = optionalId(ctx, "sublocation_id");
  // A sublocation has no company of its own, so ownership is checked through its location.
  if (!sublocation.isNull() &&
      conn.select("SELECT 1 FROM sc_sublocation s JOIN sclocation l ON l.sclocation_id = s.sclocation_id "
                  "WHERE s.sc_sublocation_id = :s AND l.company_id = :c",
                  {{"s", sublocation}, {"c", company}}).rows.empty())
    throw DatabaseError("Sublocation " + sublocation.asString() + " does not belong to this company.");
  Value salesUom;
  // A unit id is checked against the company, and its uom_name, not the id, is what gets stored.
  if (const Value u = optionalId(ctx, "salesuom"); !u.isNull()) {
    auto r = conn.select("SELECT uom_name FROM salesuom WHERE uom_id = :u AND company_id = :c", {{"u", u}, {"c", company}});
    if (r.rows.empty()) throw DatabaseError("Unit " + u.asString() + " does not belong to this company.");
    salesUom = r.rows[0][0];
  }
  const std::string resaleScrap = trimmed(ctx.inText("resalescrap"));
  // A blank value is allowed, and the UPDATE's COALESCE then keeps the stored resalescrap.
  if (!resaleScrap.empty() && resaleScrap != "R" && resaleScrap != "S" && resaleScrap != "E")
    throw DatabaseError("Resale or scrap is R, S or E, not \"" + resaleScrap + "\".");
  const std::string added = addedOnDate(ctx.inText("stockadded_on"));
  // The record keeps its employee unless one of this company is named.
  Value resp = cur.rows[0][0];
  // A new employee replaces the current one only if they belong to the company; otherwise the call
  // fails before any write.
  if (const Value r = optionalId(ctx, "RespPersonID"); !r.isNull()) {
    if (companyOfEmployee(conn, r) != company.asInt64())
      throw DatabaseError("Employee " + r.asString() + " does not belong to this company.");
    resp = r;
  }

  // Every validation above runs before this single statement. The WHERE repeats the company, so
  // the row written is the one checked at the start.
  conn.execute(
      "UPDATE item SET item_name = :name, item_description = :descr, category_id = :cat, subcategory_id = :sub, "
      "item_type = :type, sclocation_id = :origin, sclocation_id2 = :store, serial_number = :serial, "
      "stock_item_flag = :flag, internal_value = :internal, target_value = :target, ebay_value = :ebay, "
      "respperson_id = :resp, itemtemplate_id = :tpl, weight = :weight, uom = :uom, salesuom = :salesuom, "
      "purchaseprice = :price, rackposition = :rackpos, rowposition = :rowpos, ebay_listing_no = :listing, "
      "tareweight = :tare, tareweightuom = :tareuom, rack_name = :rack, stockadded_on = :added, bol = :bol, "
      "customer_id = :cust, carbon_footprint = :carbon, r2v3verbage = :verbiage, r2productfunctionality = :product, "
      "r2cosmeticdescription = :cosmetic, datasanitizationstatus = :sanitization, asset_tag = :tag, jobnumber = :job, "
      "sc_sublocation_id = :subloc, asset_tag1 = :tag1, asset_tag2 = :tag2, asset_tag3 = :tag3, "
      "resalescrap = COALESCE(:resalescrap, resalescrap), grade_abbreviation = :grade "
      "WHERE item_id = :id AND company_id = :company",
      {{"name", textOrNull(ctx, "ItemName")}, {"descr", textOrNull(ctx, "ItemDescription")}, {"cat", category},
       {"sub", subcategory}, {"type", type}, {"origin", origin}, {"store", store},
       {"serial", textOrNull(ctx, "SerialNumber")}, {"flag", flag},
       {"internal", number(ctx, "InternalValue", "The internal value")},
       {"target", number(ctx, "TargetValue", "The target value")}, {"ebay", number(ctx, "EbayValue", "The online value")},
       {"resp", resp}, {"tpl", itemTemplate}, {"weight", number(ctx, "weight", "The weight")},
       {"uom", textOrNull(ctx, "uom")}, {"salesuom", salesUom},
       {"price", number(ctx, "purchaseprice", "The purchase price")}, {"rackpos", textOrNull(ctx, "rackpos")},
       {"rowpos", textOrNull(ctx, "rowpos")}, {"listing", textOrNull(ctx, "ebaylistno")},
       {"tare", number(ctx, "tareweight", "The tare weight")}, {"tareuom", textOrNull(ctx, "tareweightuom")},
       {"rack", textOrNull(ctx, "rackname")}, {"added", added.empty() ? Value() : Value(added)},
       {"bol", textOrNull(ctx, "bolno")}, {"cust", customer},
       {"carbon", number(ctx, "carbon_footprint", "The carbon footprint")},
       {"verbiage", textOrNull(ctx, "verbiage")}, {"product", textOrNull(ctx, "r2product")},
       {"cosmetic", textOrNull(ctx, "r2cosmetic")}, {"sanitization", textOrNull(ctx, "datasanitization")},
       {"tag", textOrNull(ctx, "assettag")}, {"job", job}, {"subloc", sublocation},
       {"tag1", textOrNull(ctx, "asset_tag1")}, {"tag2", textOrNull(ctx, "asset_tag2")},
       {"tag3", textOrNull(ctx, "asset_tag3")},
       {"resalescrap", resaleScrap.empty() ? Value() : Value(resaleScrap)}, {"grade", textOrNull(ctx, "grade")},
       {"id", id}, {"company", company}});
}

// ------------------------------------------------------------------ job time clock

// Seconds since the epoch of "YYYY-MM-DD HH:MM:SS" (or with "T"); -1 when unreadable.
int64_t epochSeconds(const std::string& stamp) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // %*c skips the one character between date and time, either a space or "T". Seconds may be
  // missing: "2024-03-07 08:15" reads five fields and s stays 0. Fewer than five fields gives -1.
  if (std::sscanf(stamp.c_str(), "%d-%d-%d%*c%d:%d:%d", &y, &mo, &d, &h, &mi, &s) < 5) return -1;
  // Zero-initialising the struct leaves the fields that are not set at zero for timegm.
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  // timegm reads the fields as UTC with no local offset or DST. Since time_in and work_date both
  // go through it, their difference is plain wall-clock seconds.
  return static_cast<int64_t>(timegm(&tm));
}

// Opens a time card on the job, or closes this job's open card. A card of another job must be
// closed first. closeall "Y" closes every open card of the employee. The answer is in errormess;
// a refused call writes nothing.
void jobCheckin(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value resp = ctx.in("respperson_id");
  const Value company = companyOf(ctx, "respperson_id");
  const std::string when = trimmed(ctx.inText("work_date"));
  const int64_t now = epochSeconds(when);
  // An unreadable work date is thrown rather than reported in errormess, so the call fails before
  // any card is touched.
  if (now < 0) throw DatabaseError("The work date '" + when + "' is not a date and time.");
  // The stamp is normalised to a space separator: "2024-03-07T08:15:00" becomes "2024-03-07
  // 08:15:00".
  const std::string stamp = when.substr(0, 10) + " " + when.substr(11, 8);
  auto close = [&](const std::vector<Value>& card) {
    const int64_t in = epochSeconds(card[1].asString());
    // Hours are rounded to two decimals by counting hundredths of an hour (36 s each). Example:
    // 5400 s gives 150, then 1.5 h. An unreadable time_in, or one later than now, gives 0.
    const double hours = in < 0 || now < in ? 0.0 : std::round((now - in) / 36.0) / 100.0;
    conn.execute("UPDATE job_timecard SET time_out = :t, total_hrs = :h WHERE timecard_id = :id",
                 {{"t", stamp}, {"h", hours}, {"id", card[0]}});
  };
  // These are the employee's open cards in this company, oldest first. Every branch below decides
  // from this one read.
  auto open = conn.select("SELECT timecard_id, time_in, jobnumber FROM job_timecard "
                          "WHERE respperson_id = :r AND company_id = :c AND time_out IS NULL ORDER BY timecard_id",
                          {{"r", resp}, {"c", company}});
  // closeall ignores jobno and closes every open card at the same stamp.
  if (trimmed(ctx.inText("closeall")) == "Y") {
    for (auto& card : open.rows) close(card);
    ctx.setOut("errormess", open.rows.empty() ? "No open time card." : "Clocked out of every job.");
    return;
  }
  const Value job = ctx.in("jobno");
  // A missing or non-positive job is answered in errormess and writes nothing.
  if (job.isNull() || job.asInt64() <= 0) {
    ctx.setOut("errormess", "No valid job selected");
    return;
  }
  // The job must belong to the employee's company, so a foreign job id is refused without writing
  // anything.
  if (conn.select("SELECT 1 FROM vehicleschedule WHERE vehicleschedule_id = :j AND company_id = :c",
                  {{"j", job}, {"c", company}}).rows.empty()) {
    ctx.setOut("errormess", "Job " + job.asString() + " is not a job of this company.");
    return;
  }
  // An open card on the same job is closed instead of a new one being opened, so calling twice
  // clocks in and then out.
  for (auto& card : open.rows) {
    if (card[2].asInt64() == job.asInt64()) {
      close(card);
      ctx.setOut("errormess", "Clocked out of Job # " + job.asString());
      return;
    }
  }
  // Any card still open here belongs to another job, so clocking in is refused until that card is
  // closed.
  if (!open.rows.empty()) {
    ctx.setOut("errormess", "You cannot work on different jobs simultaneously");
    return;
  }
  const Value role = optionalId(ctx, "roles_id");
  // work_date keeps only the date part of the stamp; time_in gets the normalised stamp.
  conn.execute("INSERT INTO job_timecard (company_id, respperson_id, roles_id, jobnumber, work_date, time_in) "
               "VALUES (:c, :r, :role, :j, :d, :t)",
               {{"c", company}, {"r", resp}, {"role", role}, {"j", job}, {"d", when.substr(0, 10)}, {"t", stamp}});
  ctx.setOut("errormess", "Clocked in to Job # " + job.asString());
}

// Items whose register serial differs from the serial their automated tests read (the latest
// reading of each item), of one employee or (0) of all.
constexpr const char* kMismatches =
    "SELECT i.item_barcode, i.serial_number AS snoinzorv, b.serial_number AS snoinvoidmark, i.respperson_id, "
    "r.respperson_name AS resppersonname, "
    "CASE WHEN EXISTS (SELECT 1 FROM compounditem ci WHERE ci.item_id2 = i.item_id) THEN 'Y' ELSE 'N' END AS compounded "
    "FROM item i JOIN brevane_testresults b ON b.item_id = i.item_id AND b.company_id = i.company_id "
    "LEFT JOIN respperson r ON r.respperson_id = i.respperson_id "
    "WHERE i.company_id = :company_id AND i.deleted <> 'Y' AND b.serial_number IS NOT NULL AND b.serial_number <> '' "
    "AND b.brevane_testresults_id = (SELECT MAX(b2.brevane_testresults_id) FROM brevane_testresults b2 "
    "WHERE b2.item_id = i.item_id AND b2.serial_number IS NOT NULL AND b2.serial_number <> '') "
    "AND (i.serial_number IS NULL OR i.serial_number <> b.serial_number) "
    "AND (:respperson_id = 0 OR i.respperson_id = :respperson_id) ORDER BY i.item_barcode";

// The register takes the serial the automated tests read; the test results keep it too.
void updateMismatch(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const StockItem item = itemByBarcode(ctx.conn, company, ctx.inText("item_barcode"));
  // Newest first, so the first row is the latest non-empty reading, the same one the mismatch
  // listing compares.
  auto r = ctx.conn.select("SELECT serial_number FROM brevane_testresults WHERE item_id = :i AND company_id = :c "
                           "AND serial_number IS NOT NULL AND serial_number <> '' ORDER BY brevane_testresults_id DESC",
                           {{"i", item.id}, {"c", company}});
  if (r.rows.empty()) throw DatabaseError("Item " + item.barcode + " has no serial from its automated tests.");
  // Only the register is updated; the test results already hold this serial.
  ctx.conn.execute("UPDATE item SET serial_number = :s WHERE item_id = :i", {{"s", r.rows[0][0]}, {"i", item.id}});
}

}  // namespace

// add's last argument true wraps the procedure in the catalog's savepoint. Calls without it either
// write with one statement, manage their own transaction, or only read.
void registerStockActionProcedures(data::ProcedureCatalog& cat) {
  // No savepoint here: the single-item path is one statement, and the compound path opens its own
  // transaction.
  add(cat, "UNIGUI_add_temp_sales",
      {textIn("item_barcode", 20), textIn("guid", 40), intIn("respperson_id"), textIn("addsimpleitems", 1)},
      addTempSales);
  add(cat, "UNIGUI_scrap_item",
      {textIn("item_barcode", 20), textIn("scrappedon", 10), intIn("respperson_id"), intIn("company_id")}, scrapItem,
      true);
  // These write one row with one statement, which is whole by itself: no savepoint around it.
  add(cat, "UNIGUI_add_itemids", {intIn("item_id"), textIn("guid", 40), intIn("company_id")}, addItemIds);
  // Staged under kind "C" for the compound dialog; the sales-by-barcode entry below uses "W".
  add(cat, "UNIGUI_add_temp_compounditem", {textIn("item_barcode", 20), textIn("guid", 40), intIn("company_id")},
      [](data::ProcContext& ctx) { addByBarcode(ctx, "C"); });
  add(cat, "UNiGUI_add_itemidsforbsales", {textIn("guid", 40), textIn("item_barcode", 20), intIn("company_id")},
      [](data::ProcContext& ctx) { addByBarcode(ctx, "W"); });
  // This lists the processes defined for the item's template, within the company and only for a
  // live item.
  addListing(cat, "UNIGUI_process_name", {textIn("item_barcode", 20), intIn("company_id")},
             "SELECT p.process_name, p.process_header_id, p.itemtemplate_id FROM process_header p "
             "JOIN item i ON i.itemtemplate_id = p.itemtemplate_id AND i.company_id = p.company_id "
             "WHERE i.item_barcode = :item_barcode AND i.company_id = :company_id AND i.deleted <> 'Y' "
             "ORDER BY p.process_name");
  add(cat, "UNIGUI_add_sendtoprocess_item", {textIn("item_barcode", 20), intIn("process_id"), intIn("company_id")},
      sendToProcess, true);
  // itemcnt is in-out because addToCompoundExisting always sets it, including 0 when nothing was
  // added.
  add(cat, "UNIGUI_add_to_compound_existing",
      {textIn("item_barcode", 20), textIn("guid", 40), intInOut("itemcnt"), intIn("company_id")},
      addToCompoundExisting, true);
  add(cat, "UNIGUI_usp_itemdismantle", {textIn("item_barcode", 20), intIn("company_id")}, dismantle, true);
  add(cat, "UNIGUI_delete_item", {textIn("item_barcode", 20), intIn("respperson_id"), intIn("company_id")},
      deleteItem, true);
  add(cat, "UNIGUI_update_rackdetails",
      {textIn("item_barcode", 20), textIn("positionalbarcode", 15), intIn("company_id")}, updateRackDetails, true);
  add(cat, "usp_add_customized_item_report_data_itemid", {intIn("item_id"), intIn("company_id")},
      customizedReportData, true);
  // This lists the job's special instructions in the order they were attached, joined within the
  // same company.
  addListing(cat, "UNIGUI_usp_fetch_spinstruction", {intIn("jobno"), intIn("company_id")},
             "SELECT e.event_specialinstruction FROM vehicleschedule_specialinstructions v "
             "JOIN event_specialinstructions e ON e.event_specialinstructions_id = v.event_specialinstructions_id "
             "AND e.company_id = v.company_id "
             "WHERE v.vehicleschedule_id = :jobno AND v.company_id = :company_id ORDER BY v.vehicleschedule_specialinstructions_id");
  // The parameter list is the form's full field set. modItem reads its values by these exact
  // names, so renaming one here also needs the same change there.
  add(cat, "UNIGUI_Mod_Item",
      {intIn("ItemNo"), textIn("ItemName", 100), memoIn("ItemDescription"), intIn("CategoryID"),
       intIn("SubCategoryID"), textIn("ItemType", 1), intIn("LocationID"), intIn("StoreLocationID"),
       textIn("ItemBarcode", 25), textIn("SerialNumber", 100), textIn("StockItemFlag", 1), floatIn("InternalValue"),
       floatIn("TargetValue"), floatIn("EbayValue"), intIn("RespPersonID"), intIn("itemtemplateid"), floatIn("weight"),
       textIn("uom", 10), intIn("salesuom"), floatIn("purchaseprice"), textIn("rackpos", 50), textIn("rowpos", 50),
       textIn("rowloc", 50), textIn("ebaylistno", 50), floatIn("tareweight"), textIn("tareweightuom", 5),
       textIn("rackname", 50), textIn("stockadded_on", 10), textIn("bolno", 20), intIn("custid"),
       floatIn("carbon_footprint"), textIn("verbiage", 100), textIn("r2product", 100), textIn("r2cosmetic", 100),
       textIn("datasanitization", 100), textIn("assettag", 100), intIn("jobnumber"), intIn("sublocation_id"),
       textIn("asset_tag1", 20), textIn("asset_tag2", 20), textIn("asset_tag3", 20), textIn("resalescrap", 1),
       intIn("respperson_id_edit"), textIn("grade", 3)},
      modItem, true);
  // No savepoint: this procedure only reads and returns the address in url_out.
  add(cat, "UNIGUI_usp_fetch_item_details_for_bcprinting",
      {textIn("db", 100), textIn("item_barcode", 20), intIn("company_id"), textInOut("url_out", 500)}, labelAddress);
  // The statement's :company_id and :respperson_id are bound from these parameter names;
  // respperson_id 0 lists every employee's items.
  addListing(cat, "UNIGUI_usp_fetch_mismatchsno", {intIn("company_id"), intIn("respperson_id")}, kMismatches);
  add(cat, "UNIGUI_update_mismatch_sno", {textIn("item_barcode", 20), intIn("company_id")}, updateMismatch, true);
  // errormess is in-out because every answer except an unreadable work date comes back in it.
  add(cat, "UNIGUI_Job_Checkin",
      {intIn("respperson_id"), dateTimeIn("work_date"), intIn("jobno"), intIn("roles_id"), textIn("closeall", 1),
       textInOut("errormess", 100)},
      jobCheckin, true);
}

}  // namespace db
