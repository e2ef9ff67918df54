// Procedures of the workbook import: dropping a company's earlier import table, the template
// check and job look-up of an import row, and booking a row: its template (made when the company
// has none of that name) and its items, in one transaction, every id checked against the company.
#include <cmath>
#include <cstdio>
#include <string>

#include "database/import_tables.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

// More than this from one sheet row is a typing slip in the sheet, not a delivery.
constexpr int64_t kMaxItemsPerRow = 1000;

// Returns an owned std::string copy of data::trimmed's result, so callers can keep, compare and
// reassign it.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

int64_t requireCompany(data::ProcContext& ctx) {
  const Value c = ctx.in("company_id");
  // A null, zero or negative company id is refused, so every procedure that calls this runs
  // against a positive company.
  if (c.isNull() || c.asInt64() <= 0) throw DatabaseError("No company given.");
  return c.asInt64();
}

Value textOrNull(data::ProcContext& ctx, const char* name) {
  // Text that is empty or only blanks after trimming becomes NULL rather than an empty string; "
  // Box " is stored as "Box".
  std::string t = trimmed(ctx.inText(name));
  return t.empty() ? Value() : Value(t);
}

double amount(data::ProcContext& ctx, const char* name, const char* what) {
  const Value& v = ctx.in(name);
  // A missing amount counts as 0.0; NaN or an infinite value is refused with a message naming the
  // field, such as "The weight is not a number."
  const double d = v.isNull() ? 0.0 : v.asFloat();
  if (!std::isfinite(d)) throw DatabaseError(std::string(what) + " is not a number.");
  return d;
}

std::string yesNo(data::ProcContext& ctx, const char* name) {
  // Only "Y" or "y", blanks ignored, gives "Y"; anything else, empty included, gives "N".
  return data::iequals(trimmed(ctx.inText(name)), "Y") ? "Y" : "N";
}

// The table name is checked before anything happens; only the company's own import table of
// that name is dropped.
void dropImportTable(data::ProcContext& ctx) {
  const int64_t company = requireCompany(ctx);
  // The status input is declared in the registration but not read here; only the table name and
  // the company decide what is dropped.
  const std::string name = imports::checkedTableName(ctx.inText("tablename"));
  // The boolean from dropRegistered only chooses which of the two messages goes back in
  // ret_Status.
  ctx.setOut("ret_Status", imports::dropRegistered(ctx.conn, company, name) ? "Table dropped" : "No such table");
}

// The select runs from a one-row derived table with left joins, so it returns exactly one row:
// 'TRUE' with the template's ids and names, or 'FALSE' with nulls. When names repeat, MIN picks
// the lowest template id, and the category and subcategory joins also require the template's
// company.
void fetchTemplateExists(data::ProcContext& ctx) {
  ctx.setRows(select(ctx,
      "SELECT CASE WHEN t.itemtemplate_id IS NULL THEN 'FALSE' ELSE 'TRUE' END AS resultstr, "
      "c.category_id, c.category_name, s.subcategory_id, s.subcategory_name, t.itemtemplate_id, t.itemtemplate_name "
      "FROM (SELECT 1 AS one) x "
      "LEFT JOIN itemtemplate t ON t.itemtemplate_id = (SELECT MIN(itemtemplate_id) FROM itemtemplate "
      "  WHERE company_id = :company_id AND itemtemplate_name = :itemtemplate_name) "
      "LEFT JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
      "LEFT JOIN category c ON c.category_id = t.category_id AND c.company_id = t.company_id"));
}

void fetchJobCustomer(data::ProcContext& ctx) {
  // The company is validated first. The result is empty when the job is not the company's or its
  // customer row is missing, because that join is inner; the location join is outer, so the
  // location name may be null.
  requireCompany(ctx);
  ctx.setRows(select(ctx,
      "SELECT v.customer_id, l.sclocation_name, c.n_company, v.sclocation_id "
      "FROM vehicleschedule v "
      "JOIN customer c ON c.customer_id = v.customer_id AND c.company_id = v.company_id "
      "LEFT JOIN sclocation l ON l.sclocation_id = v.sclocation_id AND l.company_id = v.company_id "
      "WHERE v.vehicleschedule_id = :jobno AND v.company_id = :company_id"));
}

// The template of that name the company has, or a new one in the chosen subcategory.
int64_t templateFor(data::ProcContext& ctx, const Value& company, const Value& category, const Value& subcategory,
                    const std::string& name, const std::string& activity, const Value& layout) {
  auto& conn = ctx.conn;
  const auto found = conn.select(
      "SELECT MIN(itemtemplate_id) FROM itemtemplate WHERE company_id = :c AND itemtemplate_name = :n",
      {{"c", company}, {"n", name}});
  // Any existing template with this name is reused whatever its category_type, and the row's
  // weight, costs and texts then touch nothing. MIN(...) yields one row holding NULL when nothing
  // matches, hence the null test.
  if (!found.rows.empty() && !found.rows[0][0].isNull()) return found.rows[0][0].asInt64();
  // A new template is always type 'S' and takes the resale code as its default activity. All
  // amount() calls run while the bind list is built, so a non-numeric amount throws before the
  // insert.
  return conn.insert(
      "INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
      "defaultactivity, weight, uom, target_value, carbon_footprint, processing_cost, dimensions, categorydet_desc, "
      "incoming, outgoing, r2v3verbage, r2cosmeticdescription, r2productfunctionality, datasanitizationstatus, "
      "bclayout_id, worksheet_field_name) VALUES (:c, :cat, :sub, :n, 'S', :act, :w, :uom, :target, :carbon, :cost, "
      ":dim, :descr, :inc, :out, :verb, :cosm, :func, :status, :layout, :sheet)",
      {{"c", company}, {"cat", category}, {"sub", subcategory}, {"n", name}, {"act", activity},
       {"w", amount(ctx, "weight", "The weight")}, {"uom", textOrNull(ctx, "uom")},
       {"target", amount(ctx, "target_value", "The target value")},
       {"carbon", amount(ctx, "carbon_footprint", "The carbon footprint")},
       {"cost", amount(ctx, "processing_cost", "The processing cost")}, {"dim", textOrNull(ctx, "dimension")},
       {"descr", textOrNull(ctx, "item_description")}, {"inc", yesNo(ctx, "incoming")}, {"out", yesNo(ctx, "outgoing")},
       {"verb", textOrNull(ctx, "r2v3veribage")}, {"cosm", textOrNull(ctx, "r2cosmeticdescription")},
       {"func", textOrNull(ctx, "r2productfunctionality")}, {"status", textOrNull(ctx, "datastatus")},
       {"layout", layout}, {"sheet", textOrNull(ctx, "Worksheet_field_name")}},
      "itemtemplate_id");
}

// A compound template (type R) of that name, made in the same subcategory when the company has none.
int64_t compoundTemplateFor(data::Connection& conn, const Value& company, const Value& category,
                            const Value& subcategory, const std::string& name) {
  const auto found = conn.select("SELECT MIN(itemtemplate_id) FROM itemtemplate WHERE company_id = :c "
                                 "AND itemtemplate_name = :n AND category_type = 'R'",
                                 {{"c", company}, {"n", name}});
  // Only a type 'R' template counts here: an 'S' template of the same name does not, and a
  // separate 'R' template is created beside it.
  if (!found.rows.empty() && !found.rows[0][0].isNull()) return found.rows[0][0].asInt64();
  return conn.insert("INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, "
                     "category_type) VALUES (:c, :cat, :sub, :n, 'R')",
                     {{"c", company}, {"cat", category}, {"sub", subcategory}, {"n", name}},
                     "itemtemplate_id");
}

void addTemplateAndItem(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  // The company is wrapped once as a Value and bound to every query and insert below.
  const Value company(static_cast<long long>(requireCompany(ctx)));

  const std::string name = trimmed(ctx.inText("itemtemplate_name"));
  // A row whose name is blank after trimming is refused before any id is checked.
  if (name.empty()) throw DatabaseError("The import row has no name for its template.");
  const Value category = optionalId(ctx, "category_id");
  const Value subcategory = optionalId(ctx, "subcategory_id");
  if (category.isNull() || subcategory.isNull())
    throw DatabaseError("Choose a category and a subcategory for the template.");
  // Both ids are checked against the company here. Items later take the category and subcategory
  // of the template actually used, which for a reused template may differ from these.
  requireCatalogue(conn, company, category, subcategory, Value());

  const Value quantity = ctx.in("quantity");
  // A missing quantity becomes 0 and fails the range check. For example, 1000 is accepted and 1001
  // is refused.
  const int64_t count = quantity.isNull() ? 0 : quantity.asInt64();
  if (count < 1 || count > kMaxItemsPerRow)
    throw DatabaseError("The quantity must be between 1 and " + std::to_string(kMaxItemsPerRow) + ".");

  const Value location = optionalId(ctx, "originlocation_id");
  // The origin location is mandatory and must be the company's. It fills both location columns of
  // each item.
  if (location.isNull()) throw DatabaseError("Choose the origin location of the items.");
  requireOwned(conn, "Location", "sclocation", "sclocation_id", location, company);
  const Value layout = optionalId(ctx, "bclayout_id");
  // The label layout and customer are optional and are checked against the company only when
  // given.
  if (!layout.isNull()) requireOwned(conn, "Label layout", "bclayout", "bclayout_id", layout, company);
  Value customer = optionalId(ctx, "customer_id");
  if (!customer.isNull()) requireOwned(conn, "Customer", "customer", "customer_id", customer, company);
  const Value job = optionalId(ctx, "jobno");
  if (!job.isNull()) {
    const auto r = conn.select("SELECT customer_id FROM vehicleschedule WHERE company_id = :c AND vehicleschedule_id = :j",
                               {{"c", company}, {"j", job}});
    // No row means the job number is unknown for this company.
    if (r.rows.empty()) throw DatabaseError("Job " + job.asString() + " is not a job of this company.");
    // The items come in with the job: they belong to its customer.
    if (customer.isNull()) customer = r.rows[0][0];
    else if (r.rows[0][0].asInt64() != customer.asInt64())
      throw DatabaseError("Job " + job.asString() + " belongs to another customer.");
  }

  // "Y"/"N" from the form's "Resale as Default?"; the letters themselves are taken as they are.
  std::string resale = trimmed(ctx.inText("resalescrap"));
  // "Y" or "y" becomes "R", and blank, "N" or "n" become "E". "R", "S" and "E" pass only in
  // capitals, so "r" is refused below.
  if (data::iequals(resale, "Y")) resale = "R";
  else if (resale.empty() || data::iequals(resale, "N")) resale = "E";
  if (resale != "R" && resale != "S" && resale != "E")
    throw DatabaseError("Resale or scrap is Y, N, R, S or E, not \"" + resale + "\".");

  const int64_t tpl = templateFor(ctx, company, category, subcategory, name, resale, layout);
  // The items copy their name, category, subcategory and type from the stored template, not from
  // the row's inputs. A reused type 'R' template makes the items type 'R'.
  const auto t = conn.select("SELECT category_id, subcategory_id, category_type, itemtemplate_name FROM itemtemplate "
                             "WHERE itemtemplate_id = :t", {{"t", tpl}});
  const std::string compoundName = trimmed(ctx.inText("compound_template_name"));
  // A compound template is looked up or made only when a compound name is given. It is placed in
  // the template's category and subcategory.
  const Value compound = compoundName.empty()
                             ? Value()
                             : Value(static_cast<long long>(compoundTemplateFor(conn, company, t.rows[0][0], t.rows[0][1], compoundName)));

  // "barcode" must remain the last bind: the loop below rewrites binds.back() for each item.
  data::Binds binds = {
      {"company", company}, {"name", t.rows[0][3]}, {"description", textOrNull(ctx, "item_description")},
      {"category", t.rows[0][0]}, {"subcategory", t.rows[0][1]}, {"tpl", tpl}, {"type", t.rows[0][2]},
      {"location", location}, {"customer", customer}, {"job", job},
      {"weight", amount(ctx, "weight", "The weight")}, {"uom", textOrNull(ctx, "uom")},
      {"target", amount(ctx, "target_value", "The target value")},
      {"price", amount(ctx, "purchaseprice", "The purchase price")},
      {"carbon", amount(ctx, "carbon_footprint", "The carbon footprint")},
      {"serial", textOrNull(ctx, "serialno")}, {"verbiage", textOrNull(ctx, "r2v3veribage")},
      {"cosmetic", textOrNull(ctx, "r2cosmeticdescription")}, {"product", textOrNull(ctx, "r2productfunctionality")},
      {"status", textOrNull(ctx, "datastatus")}, {"resale", resale}, {"layout", layout}, {"compound", compound},
      {"barcode", Value()}};
  // Each item starts in stock (flag 'Y'), dated today by the database, with sclocation_id and
  // sclocation_id2 both set to the origin location.
  static const char* const kInsert =
      "INSERT INTO item (company_id, item_barcode, item_name, serial_number, item_description, category_id, "
      "subcategory_id, itemtemplate_id, item_type, stock_item_flag, sclocation_id, sclocation_id2, customer_id, "
      "jobnumber, stockadded_on, weight, uom, target_value, purchaseprice, carbon_footprint, r2v3verbage, "
      "r2cosmeticdescription, r2productfunctionality, datasanitizationstatus, resalescrap, bclayout_id, "
      "compound_itemtemplate_id) VALUES (:company, :barcode, :name, :serial, :description, :category, :subcategory, "
      ":tpl, :type, 'Y', :location, :location, :customer, :job, CURRENT_DATE, :weight, :uom, :target, :price, "
      ":carbon, :verbiage, :cosmetic, :product, :status, :resale, :layout, :compound)";
  // Each unit of the quantity becomes one item row. For tpl 7, the third item is first inserted
  // with the barcode "ZI7-2".
  for (int64_t i = 0; i < count; ++i) {
    // Barcodes come from the items' own ids, as the intake makes them; a unique stand-in first.
    binds.back().second = "ZI" + std::to_string(tpl) + "-" + std::to_string(i);
    const int64_t id = conn.insert(kInsert, binds, "item_id");
    char barcode[24];
    // The final barcode is "ZV" plus the new id padded to eight digits: id 42 gives "ZV00000042".
    // Longer ids print in full, and the 24-byte buffer holds any int64 value.
    std::snprintf(barcode, sizeof barcode, "ZV%08lld", static_cast<long long>(id));
    conn.execute("UPDATE item SET item_barcode = :b WHERE item_id = :id", {{"b", barcode}, {"id", id}});
  }
  // Returns the number of items made. It is at most kMaxItemsPerRow, so the int cast cannot
  // overflow.
  ctx.setReturnValue(static_cast<int>(count));
}

}  // namespace

void registerStockImportProcedures(data::ProcedureCatalog& cat) {
  // Registers each procedure under its caller-facing name with its typed, sized parameters. The
  // writes flag is set only for the procedures that drop or insert.
  add(cat, "UNIGUI_usp_fetch_Table_name",
      {textIn("tablename", 50), textIn("status", 1), textInOut("ret_Status", 75), intIn("company_id")},
      dropImportTable, /*writes=*/true);
  // The SQL in fetchTemplateExists and fetchJobCustomer names :company_id, :itemtemplate_name and
  // :jobno, matching the declared input names here.
  add(cat, "usp_fetch_template_exists", {intIn("company_id"), textIn("itemtemplate_name", 100)}, fetchTemplateExists);
  add(cat, "usp_fetch_job_customer", {intIn("jobno"), intIn("company_id")}, fetchJobCustomer);
  // The input names, including the spelling "r2v3veribage" and the capitalised
  // "Worksheet_field_name", are read by exactly these strings in templateFor and
  // addTemplateAndItem. Renaming one here requires renaming it there too.
  add(cat, "UNIGUI_add_template_and_item",
      {intIn("category_id"), intIn("subcategory_id"), textIn("itemtemplate_name", 100), intIn("customer_id"),
       intIn("originlocation_id"), textIn("datastatus", 50), textIn("r2v3veribage", 100),
       textIn("r2cosmeticdescription", 100), textIn("r2productfunctionality", 100), intIn("quantity"),
       textIn("serialno", 25), intIn("jobno"), floatIn("weight"), textIn("uom", 10), floatIn("purchaseprice"),
       floatIn("processing_cost"), textIn("dimension", 50), textIn("resalescrap", 1), floatIn("carbon_footprint"),
       floatIn("target_value"), intIn("bclayout_id"), textIn("incoming", 1), textIn("outgoing", 1),
       memoIn("item_description"), textIn("compound_template_name", 100), textIn("Worksheet_field_name", 100),
       intIn("company_id")},
      addTemplateAndItem, /*writes=*/true);
}

}  // namespace db
