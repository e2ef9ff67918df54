// Procedures of the item templates: showing and saving one template, retyping the items booked
// from it, a composite template's default contents, an employee's template vault (its favourites,
// name and sharing) and booking items from the vault.
//
// Every template, job, parent barcode, vault row and employee a caller names is checked against
// the caller's company (taken from the employee where no company is passed) before anything is
// read or written.
#include <cmath>
#include <cstdio>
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

std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// The employee's company, which must be the session's own when the connection has one.
int64_t companyOfSessionEmployee(data::ProcContext& ctx, const char* param) {
  // The employee's company is looked up before any check, so every caller gets an exception here
  // for an employee that resolves to a different company than the session's, before it reads or
  // writes anything.
  const Value resp = ctx.in(param);
  const int64_t company = companyOfEmployee(ctx.conn, resp);
  // The tenant is only compared when the connection has one; without a tenant the employee's
  // company is returned unchecked and callers then scope their queries to it.
  if (ctx.conn.tenant() && *ctx.conn.tenant() != company)
    throw DatabaseError("Employee " + resp.asString() + " does not belong to this company.");
  return company;
}

// A number parameter as a finite value; null counts as 0.
double amount(data::ProcContext& ctx, const char* name, const char* what, bool signedOk = true) {
  const Value& v = ctx.in(name);
  // A null parameter is taken as 0, so an omitted amount is stored as 0 rather than left null.
  const double d = v.isNull() ? 0.0 : v.asFloat();
  // NaN and the infinities are refused here because a float parameter can carry them and the
  // comparisons below would not catch NaN.
  if (!std::isfinite(d)) throw DatabaseError(std::string(what) + " is not a number.");
  // Only weights pass signedOk as false. For example, a weight of -1.5 throws "The weight cannot
  // be negative.", while -0.0 passes because -0.0 < 0 is false.
  if (d < 0 && !signedOk) throw DatabaseError(std::string(what) + " cannot be negative.");
  return d;
}

// Ids arrive through parameters registered as floats, so they are rounded to whole numbers before
// binding. std::llround rounds halves away from zero: 41.4 gives 41, 41.5 gives 42 and -2.5 gives
// -3. Null stays null.
Value wholeId(const Value& v) {
  if (v.isNull()) return {};
  return Value(static_cast<long long>(std::llround(v.asFloat())));
}

// ------------------------------------------------------------------ one template

void fetchTemplateDisplay(data::ProcContext& ctx) {
  // The company filter is in the WHERE clause, so a template of another company yields no row
  // instead of an error. The quoted aliases keep their letter case in the result's column names.
  ctx.setRows(ctx.conn.select(
      "SELECT itemtemplate_id AS \"ITEMTEMPLATE_ID\", itemtemplate_name AS \"ITEMTEMPLATE_NAME\", "
      "category_id AS \"CATEGORY_ID\", subcategory_id AS \"SUBCATEGORY_ID\", category_type AS \"CATEGORY_TYPE\", "
      "internal_value_each, target_value AS \"TARGET_VALUE\", ebay_value AS \"EBAY_VALUE\", "
      "categorydet_desc AS \"CATEGORYDET_DESC\", weight AS \"WEIGHT\", tareweight, tareuom, "
      "processing_cost AS \"Processing_Cost\", carbon_footprint, datasanitizationstatus AS \"DataSanitizationStatus\", "
      "tech_cut, dimensions AS \"Dimensions\", incoming, outgoing, includeinaccounting, salesuom AS \"SALESUOM\", "
      "uom AS \"UOM\", bclayout_id, r2v3verbage AS \"R2V3Verbage\", r2productfunctionality AS \"R2ProductFunctionality\", "
      "r2cosmeticdescription, defaultactivity "
      "FROM itemtemplate WHERE itemtemplate_id = :id AND company_id = :company",
      {{"id", wholeId(ctx.in("itemtemplateNo"))}, {"company", ctx.in("company_id")}}));
  // ret_status is "TRUE" whether or not a row matched. An empty row set is how a missing or
  // foreign template shows.
  ctx.setOut("ret_status", "TRUE");
}

// Blank or whitespace-only text is stored as null, not as an empty string.
Value textOrNull(data::ProcContext& ctx, const char* name) {
  const std::string t = trimmed(ctx.inText(name));
  return t.empty() ? Value() : Value(t);
}

void modItemTemplate(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = ctx.in("company_id");
  const Value id = wholeId(ctx.in("itemtemplateno"));
  // Ownership is settled before anything else is read, so the later reads of this template by id
  // alone stay within the company.
  requireOwned(conn, "Item template", "itemtemplate", "itemtemplate_id", id, company);
  const Value category = wholeId(ctx.in("CategoryNo")), subcategory = wholeId(ctx.in("subcategoryno"));
  requireCatalogue(conn, company, category, subcategory, id);

  // The template's name arrives in the SubCategoryDesc parameter.
  const std::string name = trimmed(ctx.inText("SubCategoryDesc"));
  if (name.empty()) throw DatabaseError("A template needs a name.");
  // No type chosen keeps the template's own.
  std::string type = trimmed(ctx.inText("category_type"));
  // The stored type is read without a company filter; id has already passed requireOwned above.
  if (type.empty())
    type = conn.select("SELECT category_type FROM itemtemplate WHERE itemtemplate_id = :id", {{"id", id}}).rows[0][0].asString();
  // The type must be exactly one character found in "SCRPAV". "P" passes (found at index 2), while
  // "SC" fails the size test even though find would locate it. A blank stored type also fails
  // here.
  if (type.size() != 1 || std::string("SCRPAV").find(type) == std::string::npos)
    throw DatabaseError("Unknown template type \"" + type + "\".");
  std::string activity = trimmed(ctx.inText("defaultactivity"));
  // A blank default activity becomes "E". Anything other than S, R or E is refused.
  if (activity.empty()) activity = "E";
  if (activity != "S" && activity != "R" && activity != "E")
    throw DatabaseError("Default activity is S, R or E, not \"" + activity + "\".");
  const std::string acct = trimmed(ctx.inText("acct"));
  // Unlike the other flags, acct has no default: a blank value is refused.
  if (acct != "Y" && acct != "N") throw DatabaseError("Include in accounting is Y or N, not \"" + acct + "\".");
  // Only an exact "Y" after trimming counts as yes; "y", "N" or blank all store "N".
  auto yesNo = [&](const char* param) { return trimmed(ctx.inText(param)) == "Y" ? "Y" : "N"; };

  // optionalId decides whether a layout was given. Only then is the raw parameter rounded and
  // checked against the company's label layouts.
  const Value layout = optionalId(ctx, "bclayout_id1").isNull() ? Value() : wholeId(ctx.in("bclayout_id1"));
  if (!layout.isNull()) requireOwned(conn, "Label layout", "bclayout", "bclayout_id", layout, company);
  // The sales unit is handled the same way, checked against the company's salesuom rows by uom_id.
  const Value salesUom = optionalId(ctx, "salesuom").isNull() ? Value() : wholeId(ctx.in("salesuom"));
  if (!salesUom.isNull()) requireOwned(conn, "Unit", "salesuom", "uom_id", salesUom, company);

  // The binds are built left to right in the braced list, so the first invalid amount throws
  // before the UPDATE runs and the template is left unchanged. internal_value_each comes from the
  // internal_valueeach parameter. The description is stored untrimmed, and a blank account type
  // becomes "I".
  conn.execute(
      "UPDATE itemtemplate SET itemtemplate_name = :name, category_type = :type, internal_value_each = :internal, "
      "target_value = :target, ebay_value = :ebay, categorydet_desc = :description, category_id = :category, "
      "subcategory_id = :subcategory, weight = :weight, uom = :uom, bclayout_id = :layout, salesuom = :salesuom, "
      "tareweight = :tare, tareuom = :tareuom, processing_cost = :cost, incoming = :incoming, outgoing = :outgoing, "
      "carbon_footprint = :carbon, r2v3verbage = :verbiage, r2cosmeticdescription = :cosmetic, "
      "r2productfunctionality = :product, defaultactivity = :activity, account_type = :account, "
      "includeinaccounting = :accounting, datasanitizationstatus = :sanitization, tech_cut = :techcut, "
      "covered = :covered, included = :included WHERE itemtemplate_id = :id AND company_id = :company",
      {{"name", name}, {"type", type}, {"internal", amount(ctx, "internal_valueeach", "The internal value")},
       {"target", amount(ctx, "target_value", "The target value")}, {"ebay", amount(ctx, "ebay_value", "The online value")},
       {"description", ctx.inText("Categorydet_desc")}, {"category", category}, {"subcategory", subcategory},
       {"weight", amount(ctx, "weight", "The weight", false)}, {"uom", textOrNull(ctx, "uom")}, {"layout", layout},
       {"salesuom", salesUom}, {"tare", amount(ctx, "tareweight", "The tare weight", false)},
       {"tareuom", textOrNull(ctx, "tareuom")}, {"cost", amount(ctx, "processingcost", "The cost to process")},
       {"incoming", yesNo("incoming")}, {"outgoing", yesNo("outgoing")},
       {"carbon", amount(ctx, "carbon_footprint", "The carbon footprint")}, {"verbiage", textOrNull(ctx, "Verbiage")},
       {"cosmetic", textOrNull(ctx, "r2cosmetic")}, {"product", textOrNull(ctx, "r2product")},
       {"activity", activity}, {"account", trimmed(ctx.inText("account_type")).empty() ? "I" : trimmed(ctx.inText("account_type"))},
       // The viewer ticks its box from "T"; the caller's Y/N is stored that way so that what is
       // saved shows again as it was saved.
       {"accounting", acct == "Y" ? "T" : "F"}, {"sanitization", textOrNull(ctx, "datasanization")},
       {"techcut", amount(ctx, "tech_cut", "The tech cut")}, {"covered", yesNo("covered")},
       {"included", yesNo("included")}, {"id", id}, {"company", company}});
  // 0 means saved; every refusal above is an exception instead.
  ctx.setReturnValue(0);
}

void updateItemTemplateType(data::ProcContext& ctx) {
  const Value company = ctx.in("company_id"), id = ctx.in("itemtemplate_id");
  requireOwned(ctx.conn, "Item template", "itemtemplate", "itemtemplate_id", id, company);
  // The item type is trimmed before the blank check, so whitespace alone also counts as no type.
  const std::string type = trimmed(ctx.inText("item_type"));
  // No type chosen: nothing to change.
  if (type.empty()) {
    ctx.setOut("itemcnt", Value(0LL));
    return;
  }
  // Item types follow the same one-letter "SCRPAV" rule as template types.
  if (type.size() != 1 || std::string("SCRPAV").find(type) == std::string::npos)
    throw DatabaseError("Unknown item type \"" + type + "\".");
  // Every item of the company booked from the template is retyped, whatever its stock status or
  // deleted flag; execute's count of changed rows becomes itemcnt.
  const int64_t n = ctx.conn.execute(
      "UPDATE item SET item_type = :type WHERE itemtemplate_id = :id AND company_id = :company",
      {{"type", type}, {"id", id}, {"company", company}});
  ctx.setOut("itemcnt", Value(static_cast<long long>(n)));
}

void fetchCompositeContents(data::ProcContext& ctx) {
  // The joins are inner, so a contained template without a subcategory, or whose subcategory has
  // no category, drops out of the list. The parent join keeps only contents whose parent template
  // exists in the same company. Rows come in contents-id order.
  ctx.setRows(select(ctx,
      "SELECT c.category_name, s.subcategory_name, t.itemtemplate_name, t.weight, t.uom "
      "FROM itemtemplate_default_contents d "
      "JOIN itemtemplate p ON p.itemtemplate_id = d.itemtemplate_id AND p.company_id = d.company_id "
      "JOIN itemtemplate t ON t.itemtemplate_id = d.contained_itemtemplate_id AND t.company_id = d.company_id "
      "JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
      "JOIN category c ON c.category_id = s.category_id AND c.company_id = t.company_id "
      "WHERE d.itemtemplate_id = :itemtemplate_id AND d.company_id = :company_id "
      "ORDER BY d.itemtemplate_default_contents_id"));
}

// ------------------------------------------------------------------ jobs

void fetchCustomerForJob(data::ProcContext& ctx) {
  ctx.setRows(select(ctx,
      "SELECT v.customer_id, c.customer_name AS custname, COALESCE(c.sclocation_id, v.sclocation_id) AS sclocationid "
      "FROM vehicleschedule v JOIN customer c ON c.customer_id = v.customer_id AND c.company_id = v.company_id "
      "WHERE v.vehicleschedule_id = :jobno AND v.company_id = :company_id"));
}

// ------------------------------------------------------------------ the vault

// The vault's name of an employee (its rows all carry the same one).
Value vaultNameOf(data::Connection& conn, const Value& resp) {
  // Only rows with a name count, and the lowest template_vault_id among them decides. The row is
  // read by employee alone, so callers check the employee first.
  auto r = conn.select("SELECT vault_name, shared FROM template_vault WHERE respperson_id = :r AND vault_name IS NOT NULL "
                       "ORDER BY template_vault_id",
                       {{"r", resp}});
  // An employee with no named row gets an empty string, not null.
  return r.rows.empty() ? Value("") : r.rows[0][0];
}

void fetchItemTemplateVault(data::ProcContext& ctx) {
  // The employee is checked before listing, and the list is scoped to both the employee and that
  // employee's company.
  const int64_t company = companyOfSessionEmployee(ctx, "respperson_id");
  ctx.setRows(selectWith(ctx,
      "SELECT c.category_name, s.subcategory_name, t.itemtemplate_name, v.template_vault_id, v.vault_name, v.shared "
      "FROM template_vault v "
      "JOIN itemtemplate t ON t.itemtemplate_id = v.itemtemplate_id AND t.company_id = v.company_id "
      "JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
      "JOIN category c ON c.category_id = s.category_id AND c.company_id = t.company_id "
      "WHERE v.respperson_id = :respperson_id AND v.company_id = :company ORDER BY v.template_vault_id",
      {{"company", Value(static_cast<long long>(company))}}));
  ctx.setOut("vaultname", vaultNameOf(ctx.conn, ctx.in("respperson_id")));
}

void addTemplateVault(data::ProcContext& ctx) {
  const Value resp = ctx.in("respperson_id");
  const Value company(static_cast<long long>(companyOfSessionEmployee(ctx, "respperson_id")));
  // The template must belong to the employee's company, not merely exist.
  requireOwned(ctx.conn, "Item template", "itemtemplate", "itemtemplate_id", ctx.in("itemtemplate_id"), company);
  // A new favourite joins the vault under its name and sharing.
  auto r = ctx.conn.select("SELECT vault_name, shared FROM template_vault WHERE respperson_id = :r ORDER BY template_vault_id",
                           {{"r", resp}});
  ctx.conn.execute(
      "INSERT INTO template_vault (company_id, itemtemplate_id, respperson_id, vault_name, shared) "
      "VALUES (:company, :tpl, :resp, :name, :shared)",
      {{"company", company}, {"tpl", ctx.in("itemtemplate_id")}, {"resp", resp},
       {"name", r.rows.empty() ? Value() : r.rows[0][0]}, {"shared", r.rows.empty() ? Value("N") : r.rows[0][1]}});
}

void delTemplateVault(data::ProcContext& ctx) {
  const Value id = ctx.in("template_vault_id");
  // The entry's company is looked up first, so an unknown id and a foreign one give the same
  // message. Without a tenant on the connection, any existing entry is deleted.
  auto r = ctx.conn.select("SELECT company_id FROM template_vault WHERE template_vault_id = :id", {{"id", id}});
  if (r.rows.empty() || (ctx.conn.tenant() && *ctx.conn.tenant() != r.rows[0][0].asInt64()))
    throw DatabaseError("Vault entry " + id.asString() + " does not belong to this company.");
  ctx.conn.execute("DELETE FROM template_vault WHERE template_vault_id = :id", {{"id", id}});
}

void updateVaultName(data::ProcContext& ctx) {
  // Called only for its check; the company itself is not needed, since the update filters by
  // employee.
  companyOfSessionEmployee(ctx, "respperson_id");
  const std::string name = trimmed(ctx.inText("vault_name"));
  if (name.empty()) throw DatabaseError("A shared vault needs a name.");
  // Every vault row of the employee is renamed and marked shared with a lowercase 'y'. Because
  // addTemplateVault copies the earliest row, later favourites inherit both the name and the 'y'.
  ctx.conn.execute("UPDATE template_vault SET vault_name = :name, shared = 'y' WHERE respperson_id = :resp",
                   {{"name", name}, {"resp", ctx.in("respperson_id")}});
}

// "mm-dd-yyyy" as "YYYY-MM-DD".
std::string isoFromMonthDayYear(const std::string& text) {
  int m = 0, d = 0, y = 0;
  char tail = 0;
  // sscanf returns 3 only when nothing follows the year, since %c would make it 4. "1-2-345678" is
  // ten characters but leaves '7' after the year, so it is refused. Blank text fails the size
  // test.
  if (text.size() != 10 || std::sscanf(text.c_str(), "%2d-%2d-%4d%c", &m, &d, &y, &tail) != 3)
    throw DatabaseError("The date \"" + text + "\" is not mm-dd-yyyy.");
  char iso[16];
  // Single digits are zero-padded, so a month of 1 prints as "01". Month and day ranges are not
  // checked here; the ISO text goes on to requireIsoDate.
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", y, m, d);
  return requireIsoDate(iso, "The date");
}

void addMultipleItemFromVault(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value resp = ctx.in("respperson_id");
  const Value company(static_cast<long long>(companyOfSessionEmployee(ctx, "respperson_id")));
  const Value tpl = ctx.in("itemtemplate_id");
  requireOwned(conn, "Item template", "itemtemplate", "itemtemplate_id", tpl, company);
  const Value job = ctx.in("jobno");
  // A null, zero or negative job number is refused before the job is looked up.
  if (job.isNull() || job.asInt64() <= 0) throw DatabaseError("Please enter a valid Job #");
  auto jobRow = conn.select("SELECT customer_id FROM vehicleschedule WHERE vehicleschedule_id = :j AND company_id = :c",
                            {{"j", job}, {"c", company}});
  // The job must be the company's own, and its customer becomes the new item's customer.
  if (jobRow.rows.empty()) throw DatabaseError("Job " + job.asString() + " is not a job of this company.");
  const double weight = amount(ctx, "weight", "The weight", false);
  const double tare = amount(ctx, "TareWt", "The tare weight", false);
  const Value pieces = ctx.in("piececount");
  // A null piece count is allowed and is stored as 0.
  if (!pieces.isNull() && pieces.asInt64() < 0) throw DatabaseError("The piece count cannot be negative.");
  const std::string added = isoFromMonthDayYear(trimmed(ctx.inText("stockadded_on")));

  Value parent;
  const std::string parentBarcode = trimmed(ctx.inText("parent_item_barcode"));
  if (!parentBarcode.empty()) {
    // Only a parent whose deleted flag is exactly 'N' is accepted.
    auto p = conn.select("SELECT item_id FROM item WHERE item_barcode = :b AND company_id = :c AND deleted = 'N'",
                         {{"b", parentBarcode}, {"c", company}});
    if (p.rows.empty()) throw DatabaseError("Item " + parentBarcode + " is not an item of this company.");
    parent = p.rows[0][0];
  }

  // The template row is read by id alone; ownership was settled by requireOwned above.
  const auto t = conn.select(
      "SELECT itemtemplate_name, category_id, subcategory_id, category_type, uom, tareuom, target_value, "
      "internal_value_each, ebay_value, carbon_footprint, r2v3verbage, r2cosmeticdescription, r2productfunctionality, "
      "datasanitizationstatus, defaultactivity, manufacturer, part_number, mmid, bclayout_id "
      "FROM itemtemplate WHERE itemtemplate_id = :t",
      {{"t", tpl}}).rows[0];
  // The employee's location fills both sclocation_id and sclocation_id2.
  const auto location = conn.select("SELECT location FROM respperson WHERE respperson_id = :r", {{"r", resp}}).rows[0][0];
  const std::string description = trimmed(ctx.inText("itemdesc"));
  const std::string guid = trimmed(ctx.inText("guid"));
  // The first barcode is built from the employee id and up to eight characters of the guid (substr
  // takes what there is from a shorter or empty guid). It is overwritten once the id is known. The
  // template's default activity goes to resalescrap, with "E" when it is null.
  const int64_t id = conn.insert(
      "INSERT INTO item (company_id, item_barcode, item_name, item_description, category_id, subcategory_id, "
      "itemtemplate_id, item_type, stock_item_flag, sclocation_id, sclocation_id2, respperson_id, customer_id, jobnumber, "
      "stockadded_on, weight, uom, tareweight, tareweightuom, target_value, internal_value, ebay_value, carbon_footprint, "
      "r2v3verbage, r2cosmeticdescription, r2productfunctionality, datasanitizationstatus, resalescrap, manufacturer, "
      "part_number, mmid, piececount, bclayout_id, parent_item_id) VALUES (:company, :stand_in, :name, :description, "
      ":category, :subcategory, :tpl, :type, 'Y', :location, :location, :resp, :customer, :job, :added, :weight, :uom, "
      ":tare, :tareuom, :target, :internal, :ebay, :carbon, :verbiage, :cosmetic, :product, :sanitization, :activity, "
      ":manufacturer, :part, :mmid, :pieces, :layout, :parent)",
      {{"company", company}, {"stand_in", "ZV" + std::to_string(resp.asInt64()) + "-" + guid.substr(0, 8) + "-new"},
       {"name", t[0]}, {"description", description.empty() ? Value() : Value(description)}, {"category", t[1]},
       {"subcategory", t[2]}, {"tpl", tpl}, {"type", t[3]}, {"location", location}, {"resp", resp},
       {"customer", jobRow.rows[0][0]}, {"job", job}, {"added", added}, {"weight", weight}, {"uom", t[4]},
       {"tare", tare}, {"tareuom", t[5]}, {"target", t[6]}, {"internal", t[7]}, {"ebay", t[8]}, {"carbon", t[9]},
       {"verbiage", t[10]}, {"cosmetic", t[11]}, {"product", t[12]}, {"sanitization", t[13]},
       {"activity", t[14].isNull() ? Value("E") : t[14]}, {"manufacturer", t[15]}, {"part", t[16]}, {"mmid", t[17]},
       {"pieces", pieces.isNull() ? Value(0LL) : pieces}, {"layout", t[18]}, {"parent", parent}},
      "item_id");
  // The barcode comes from the item's own id, as every intake's does.
  char barcode[24];
  // The barcode is "ZV" plus the id zero-padded to eight digits: id 1234 gives "ZV00001234".
  // Longer ids simply widen, and 24 bytes hold any 64-bit value.
  std::snprintf(barcode, sizeof barcode, "ZV%08lld", static_cast<long long>(id));
  conn.execute("UPDATE item SET item_barcode = :b WHERE item_id = :id", {{"b", barcode}, {"id", id}});
  // Items are queued for label printing only when a guid was given, using the template's label
  // layout.
  if (!guid.empty())
    conn.execute("INSERT INTO barcode_label_batch (guid, company_id, item_id, bclayout_id) VALUES (:g, :c, :id, :l)",
                 {{"g", guid}, {"c", company}, {"id", id}, {"l", t[18]}});
  // The caller receives the new item's id.
  ctx.setReturnValue(static_cast<int>(id));
}

}  // namespace

void registerTemplateProcedures(data::ProcedureCatalog& cat) {
  // Ids such as itemtemplateNo and CategoryNo are registered as floats, which is why the
  // procedures round them with wholeId before use.
  add(cat, "UNIGUI_Usp_Fetch_itemtemplate_Display",
      {floatIn("itemtemplateNo"), intIn("company_id"), textInOut("ret_status", 5)}, fetchTemplateDisplay);
  add(cat, "UNIGUI_Mod_itemtemplate",
      {floatIn("itemtemplateno"), textIn("SubCategoryDesc", 75), textIn("category_type", 1), floatIn("internal_value"),
       floatIn("target_value"), floatIn("ebay_value"), textIn("Categorydet_desc", 1000), floatIn("CategoryNo"),
       floatIn("subcategoryno"), floatIn("weight"), textIn("uom", 15), floatIn("bclayout_id1"), floatIn("salesuom"),
       floatIn("tareweight"), textIn("tareuom", 15), intIn("company_id"), floatIn("processingcost"),
       floatIn("internal_valueeach"), textIn("incoming", 1), textIn("outgoing", 1), floatIn("carbon_footprint"),
       textIn("Verbiage", 100), textIn("r2cosmetic", 100), textIn("r2product", 100), textIn("defaultactivity", 1),
       textIn("account_type", 1), textIn("acct", 1), textIn("datasanization", 100), floatIn("tech_cut"),
       textIn("covered", 1), textIn("included", 1)},
      modItemTemplate, true);
  add(cat, "UNIGUI_usp_update_itemtemplate_type",
      {intIn("itemtemplate_id"), textIn("item_type", 1), intIn("company_id"), intInOut("itemcnt")},
      updateItemTemplateType, true);
  add(cat, "UNIGUI_usp_fetch_compositeitem_itemtemplate", {intIn("itemtemplate_id"), intIn("company_id")},
      fetchCompositeContents);
  add(cat, "UNIGUI_usp_fetch_customer_for_job", {intIn("jobno"), intIn("company_id")}, fetchCustomerForJob);

  add(cat, "UNIGUI_usp_fetch_itemtemplate_vault", {intIn("respperson_id"), textInOut("vaultname", 40)},
      fetchItemTemplateVault);
  add(cat, "UNIGUI_add_template_vault", {intIn("itemtemplate_id"), intIn("respperson_id")}, addTemplateVault, true);
  add(cat, "UNIGUI_del_template_vault", {intIn("template_vault_id")}, delTemplateVault, true);
  add(cat, "UNIGUI_usp_update_vault_name", {intIn("respperson_id"), textIn("vault_name", 40)}, updateVaultName, true);
  add(cat, "UNIGUI_add_multipleitem_from_vault",
      {intIn("jobno"), intIn("respperson_id"), intIn("itemtemplate_id"), floatIn("weight"), floatIn("TareWt"),
       textIn("itemdesc", 500), intIn("piececount"), textIn("stockadded_on", 10), textIn("parent_item_barcode", 20),
       textIn("last_item", 1), textIn("guid", 40)},
      addMultipleItemFromVault, true);
}

}  // namespace db
