// Procedures of selling stock and of a compound's members: the staged sale batch listed with its
// totals, priced for the buyer, updated by row, by item name or by ticked rows, and finalised
// into a sale with its lines and the buyer's invoice; the members of a compound, and taking a
// member back out of its compound.
//
// A batch is read and written only with the caller's company: a GUID of another tenant lists and
// changes nothing. Finalising is one transaction (the catalog's savepoint): a refused sale leaves
// every item, the batch and the sales tables as they were.
#include <cstdio>
#include <string>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// The batch's rows: joined to their items so that a row always shows the item as it is now.
constexpr const char* kBatchFrom =
    " FROM unigui_sales_info s JOIN item i ON i.item_id = s.item_id AND i.company_id = s.company_id "
    "WHERE s.guid = :guid AND s.company_id = :company_id";

// The amounts of the batch's rows matching `where` (over unigui_sales_info) follow their price,
// unit and tax: by weight for "LBS", each otherwise; tax is a percentage of the value.
int64_t recompute(data::Connection& conn, const std::string& where, const data::Binds& binds) {
  const int64_t n = conn.execute(
      "UPDATE unigui_sales_info SET salevalue = ROUND(CAST(CASE WHEN uom = 'LBS' THEN price * COALESCE("
      "(SELECT i.weight FROM item i WHERE i.item_id = unigui_sales_info.item_id), 0) ELSE price END AS NUMERIC), 2) "
      "WHERE " + where, binds);
  conn.execute("UPDATE unigui_sales_info SET taxamount = ROUND(CAST(salevalue * taxpercentage / 100 AS NUMERIC), 2) WHERE " + where,
               binds);
  conn.execute("UPDATE unigui_sales_info SET totalvalue = salevalue + taxamount WHERE " + where, binds);
  return n;
}

constexpr const char* kBatchRows = "guid = :g AND company_id = :c";

// ------------------------------------------------------------------ the batch

void fetchSalesInfo(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string guid = trimmed(ctx.inText("guid"));
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"Item_Name", "i.item_name"},          {"item_barcode", "s.item_barcode"},   {"weight", "i.weight"},
      {"price", "s.price"},                  {"uom", "s.uom"},                     {"taxpercentage", "s.taxpercentage"},
      {"taxamount", "s.taxamount"},          {"totalvalue", "s.totalvalue"},       {"customer_id", "s.customer_id"},
      {"Deductions", "\"Deductions\""},      {"TestResults", "\"TestResults\""},   {"created_on", "s.created_on"}};
  const data::Binds binds = {{"guid", guid}, {"company_id", company}};
  auto totals = ctx.conn.select(std::string("SELECT COALESCE(SUM(s.taxamount), 0), COALESCE(SUM(s.totalvalue), 0)") +
                                    kBatchFrom,
                                binds);
  ctx.setOut("tottax", Value(totals.rows[0][0].asFloat()));
  ctx.setOut("totvalue", Value(totals.rows[0][1].asFloat()));
  ctx.setRows(ctx.conn.select(
      std::string("SELECT s.sales_info_id AS \"UNIGUI_sales_info_id\", s.item_barcode, i.item_name, i.itemtemplate_id, "
                  "i.weight, s.price, s.taxpercentage, s.taxamount, s.customer_id, s.guid, s.created_on, "
                  "s.respperson_id, s.totalvalue, s.uom, "
                  "CASE WHEN EXISTS (SELECT 1 FROM item_deductions d WHERE d.item_id = s.item_id) "
                  "THEN 'Y' ELSE 'N' END AS \"Deductions\", "
                  "CASE WHEN EXISTS (SELECT 1 FROM manual_testresults m WHERE m.item_id = s.item_id) "
                  "OR EXISTS (SELECT 1 FROM brevane_testresults b WHERE b.item_id = s.item_id) "
                  "THEN 'Y' ELSE 'N' END AS \"TestResults\"") +
          kBatchFrom + orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc")) + ", s.sales_info_id",
      binds));
}

// Every row of the batch goes to the customer and takes the item's target value as its price
// (the template's when the item has none), each.
void pricingForSales(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string guid = requireBatchGuid(ctx);
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", ctx.in("customer_id"), company);
  const data::Binds binds = {{"g", guid}, {"c", company}, {"cust", ctx.in("customer_id")}};
  ctx.conn.execute(
      "UPDATE unigui_sales_info SET customer_id = :cust, uom = 'Each', price = COALESCE("
      "(SELECT COALESCE(i.target_value, t.target_value) FROM item i LEFT JOIN itemtemplate t "
      "ON t.itemtemplate_id = i.itemtemplate_id AND t.company_id = i.company_id "
      "WHERE i.item_id = unigui_sales_info.item_id), 0) WHERE guid = :g AND company_id = :c",
      binds);
  recompute(ctx.conn, kBatchRows, binds);
}

// One row by barcode, or (no barcode) every row whose item has the name. The return value is the
// number of rows changed.
void updateSalesInfo(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const std::string guid = requireBatchGuid(ctx);
  const Value price = ctx.in("price"), tax = ctx.in("taxpercentage");
  if (price.isNull()) throw DatabaseError("No price given.");
  if (price.asFloat() < 0) throw DatabaseError("The price cannot be below 0.");
  const double pct = tax.isNull() ? 0.0 : tax.asFloat();
  if (pct < 0 || pct > 100) throw DatabaseError("The tax percentage must lie between 0 and 100.");
  const std::string uomText = trimmed(ctx.inText("uom"));
  std::string uom;
  if (data::iequals(uomText, "Each") || uomText.empty()) uom = "Each";
  else if (data::iequals(uomText, "LBS")) uom = "LBS";
  else throw DatabaseError("The unit is Each or LBS, not \"" + uomText + "\".");
  const std::string barcode = trimmed(ctx.inText("item_barcode"));
  const std::string name = trimmed(ctx.inText("item_name"));
  data::Binds binds = {{"g", guid}, {"c", company}};
  std::string where = kBatchRows;
  if (!barcode.empty()) {
    where += " AND item_barcode = :b";
    binds.push_back({"b", barcode});
  } else if (!name.empty()) {
    where += " AND item_id IN (SELECT i.item_id FROM item i WHERE i.company_id = :c AND i.item_name = :n)";
    binds.push_back({"n", name});
  } else {
    ctx.setReturnValue(0);
    return;
  }
  data::Binds set = binds;
  set.push_back({"p", Value(price.asFloat())});
  set.push_back({"u", uom});
  set.push_back({"t", Value(pct)});
  ctx.conn.execute("UPDATE unigui_sales_info SET price = :p, uom = :u, taxpercentage = :t WHERE " + where, set);
  ctx.setReturnValue(static_cast<int>(recompute(ctx.conn, where, binds)));
}

// ------------------------------------------------------------------ finalising

// Sells the batch to its customer: the items are sold (status, date, amount, buyer), a sale with
// one line per item and the buyer's invoice are written, and the batch is used up. Returns the
// addresses of the invoice and the bill of lading on the tenant's host.
void addSales(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const std::string guid = requireBatchGuid(ctx);
  const std::string host = requireHostName(ctx.inText("db"));
  const data::Binds binds = {{"g", guid}, {"c", company}};

  auto sum = conn.select(
      "SELECT COUNT(*), COUNT(DISTINCT customer_id), COUNT(customer_id), MIN(customer_id), MIN(respperson_id), "
      "COALESCE(SUM(taxamount), 0), COALESCE(SUM(totalvalue), 0) FROM unigui_sales_info WHERE guid = :g AND company_id = :c",
      binds);
  const auto& t = sum.rows[0];
  if (t[0].asInt64() == 0) throw DatabaseError("There are no items in this sale.");
  if (t[2].asInt64() < t[0].asInt64()) throw DatabaseError("Select a customer before finalising the sale.");
  if (t[1].asInt64() > 1) throw DatabaseError("The items of this sale are for more than one customer.");
  const Value customer = t[3];
  requireOwned(conn, "Customer", "customer", "customer_id", customer, company);

  auto bad = conn.select(
      "SELECT s.item_barcode, i.stock_item_flag, i.deleted FROM unigui_sales_info s LEFT JOIN item i "
      "ON i.item_id = s.item_id AND i.company_id = s.company_id "
      "WHERE s.guid = :g AND s.company_id = :c AND (i.item_id IS NULL OR i.deleted = 'Y' OR i.stock_item_flag IN ('S', 'D')) "
      "ORDER BY s.sales_info_id LIMIT 1",
      binds);
  if (!bad.rows.empty()) {
    const auto& r = bad.rows[0];
    const std::string barcode = r[0].asString();
    if (r[1].isNull() || r[2].asString() == "Y") throw DatabaseError("Item " + barcode + " was not found.");
    throw DatabaseError("Item " + barcode + (r[1].asString() == "S" ? " is already sold." : " is scrapped.") +
                        " Nothing was sold.");
  }

  const Value tax = Value(t[5].asFloat()), total = Value(t[6].asFloat());
  const int64_t sale = conn.insert(
      "INSERT INTO sales (company_id, customer_id, respperson_id, sales_date, guid, totalvalue, totaltax) "
      "VALUES (:c, :cust, :r, CURRENT_DATE, :g, :total, :tax)",
      {{"c", company}, {"cust", customer}, {"r", t[4]}, {"g", guid}, {"total", total}, {"tax", tax}}, "sales_id");
  char number[32];
  std::snprintf(number, sizeof number, "SI-%06lld", static_cast<long long>(sale));
  const std::string base = "https://" + host + "/";
  const std::string invoiceUrl = base + "invoice.asp?invno=" + number;
  const std::string bolUrl = base + "bol.asp?salesid=" + std::to_string(sale);
  const int64_t invoice = conn.insert(
      "INSERT INTO invoice (company_id, customer_id, invoiceno, invoicedate, salevalue, shipped, view_url, edit_url) "
      "VALUES (:c, :cust, :no, CURRENT_DATE, :total, 'N', :view, :edit)",
      {{"c", company}, {"cust", customer}, {"no", std::string(number)}, {"total", total}, {"view", invoiceUrl},
       {"edit", base + "editinvoice.asp?invno=" + number}},
      "invoice_id");
  conn.execute("UPDATE sales SET invoice_id = :v WHERE sales_id = :s", {{"v", Value(static_cast<long long>(invoice))},
                                                                         {"s", Value(static_cast<long long>(sale))}});
  data::Binds withSale = binds;
  withSale.push_back({"s", Value(static_cast<long long>(sale))});
  withSale.push_back({"cust", customer});
  conn.execute("INSERT INTO salestr (sales_id, company_id, item_id, salestr_value, salestr_tax, uom) "
               "SELECT :s, company_id, item_id, salevalue, taxamount, uom FROM unigui_sales_info "
               "WHERE guid = :g AND company_id = :c ORDER BY sales_info_id",
               withSale);
  conn.execute("UPDATE item SET stock_item_flag = 'S', solddate = CURRENT_DATE, soldto_customer_id = :cust, "
               "soldamount = (SELECT s.salevalue FROM unigui_sales_info s WHERE s.item_id = item.item_id "
               "AND s.guid = :g AND s.company_id = :c) "
               "WHERE company_id = :c AND item_id IN (SELECT item_id FROM unigui_sales_info WHERE guid = :g AND company_id = :c)",
               withSale);
  conn.execute("DELETE FROM unigui_sales_info WHERE guid = :g AND company_id = :c", binds);
  ctx.setOut("invurl_out", invoiceUrl);
  ctx.setOut("bolurl_out", bolUrl);
}

// ------------------------------------------------------------------ a compound's members

constexpr const char* kCompoundMembers =
    "SELECT m.item_barcode, m.weight, m.uom, CAST(m.stockadded_on AS VARCHAR(10)) AS stockadded_on, "
    "r.respperson_name, m.item_id, m.item_name, c.category_name, sc.subcategory_name, t.itemtemplate_name, "
    "m.itemtemplate_id, CAST(m.stockadded_on AS VARCHAR(10)) AS stockaddeddate, m.customer_id, "
    "cu.customer_name AS n_company "
    "FROM item p JOIN compounditem ci ON ci.item_id = p.item_id AND ci.company_id = p.company_id "
    "JOIN item m ON m.item_id = ci.item_id2 AND m.company_id = ci.company_id "
    "LEFT JOIN respperson r ON r.respperson_id = m.respperson_id "
    "LEFT JOIN category c ON c.category_id = m.category_id AND c.company_id = m.company_id "
    "LEFT JOIN subcategory sc ON sc.subcategory_id = m.subcategory_id AND sc.company_id = m.company_id "
    "LEFT JOIN itemtemplate t ON t.itemtemplate_id = m.itemtemplate_id AND t.company_id = m.company_id "
    "LEFT JOIN customer cu ON cu.customer_id = m.customer_id AND cu.company_id = m.company_id "
    "WHERE p.company_id = :company_id AND p.item_barcode = :item_barcode AND p.deleted <> 'Y' AND m.deleted <> 'Y' "
    "ORDER BY m.item_barcode";

// Takes a member out of its compound: the link goes, and an item that was unavailable as a member
// is back in stock. Sold or scrapped members keep their status.
void removeFromCompound(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value id = ctx.in("item_id");
  if (id.isNull() || ctx.conn.select("SELECT 1 FROM item WHERE item_id = :i AND company_id = :c AND deleted <> 'Y'",
                                     {{"i", id}, {"c", company}}).rows.empty())
    throw DatabaseError("Item " + id.asString() + " was not found.");
  const int64_t links = ctx.conn.execute("DELETE FROM compounditem WHERE item_id2 = :i AND company_id = :c",
                                         {{"i", id}, {"c", company}});
  if (links > 0)
    ctx.conn.execute("UPDATE item SET stock_item_flag = 'Y' WHERE item_id = :i AND stock_item_flag = 'N'", {{"i", id}});
  ctx.setReturnValue(static_cast<int>(links));
}

}  // namespace

void registerStockSalesProcedures(data::ProcedureCatalog& cat) {
  // company_id is ours throughout: a batch GUID alone could name another tenant's batch. db is the
  // tenant's host, which the invoice and bill-of-lading pages live on.
  add(cat, "UNIGUI_usp_fetch_sales_info",
      {textIn("guid", 40), textIn("sortby", 50), textIn("ascdesc", 1),
       {"tottax", data::FieldType::Float, 0, data::ParamDirection::InputOutput},
       {"totvalue", data::FieldType::Float, 0, data::ParamDirection::InputOutput}, intIn("company_id")},
      fetchSalesInfo);
  add(cat, "usp_fetch_pricing_for_sales", {textIn("guid", 50), intIn("customer_id"), intIn("company_id")},
      pricingForSales, true);
  add(cat, "UNIGUI_update_sales_info",
      {textIn("item_barcode", 20), textIn("item_name", 100), floatIn("price"), textIn("uom", 10),
       floatIn("taxpercentage"), textIn("guid", 40), intIn("company_id")},
      updateSalesInfo, true);
  add(cat, "UNIGUI_add_sales",
      {textIn("guid", 40), textOut("invurl_out", 500), textOut("bolurl_out", 500), intIn("company_id"),
       textIn("db", 100)},
      addSales, true);
  addListing(cat, "UNIGUI_usp_fetch_compound_items_detail", {textIn("item_barcode", 20), intIn("company_id")},
             kCompoundMembers);
  add(cat, "UNIGUI_update_item_stock_item_flag", {intIn("item_id"), intIn("company_id")}, removeFromCompound, true);
}

}  // namespace db
