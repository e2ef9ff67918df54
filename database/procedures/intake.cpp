// Procedures of the stock intake: finding the customer, the open jobs and the template to book
// from, the compound templates, and the intake itself, which books one or many identical items.
//
// Every id an intake names is checked against the caller's company before anything is written,
// and the items of one call are written in one transaction (the catalog's savepoint): either all
// of them exist afterwards or none.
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

// More than this in one call is a typing slip (an extra digit), not a delivery.
constexpr int64_t kMaxItemsPerIntake = 1000;

// Returns an owned string copy of data::trimmed's result.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// A number parameter that is finite, and not negative where `signedOk` is false; null counts as 0.
double requireAmount(data::ProcContext& ctx, const char* name, const char* what, bool signedOk) {
  const Value& v = ctx.in(name);
  // A null amount counts as 0, so an amount left out always passes.
  const double d = v.isNull() ? 0.0 : v.asFloat();
  // NaN and infinities are rejected. A negative value is rejected only when `signedOk` is false:
  // weight -1 fails, purchase price -1 passes.
  if (!std::isfinite(d)) throw DatabaseError(std::string(what) + " is not a number.");
  if (d < 0 && !signedOk) throw DatabaseError(std::string(what) + " cannot be negative.");
  return d;
}

// Fetches a new GUID by calling the catalog procedure usp_generate_guid with one input-output text
// parameter and returning that parameter's text afterwards.
std::string newBatchGuid(data::Connection& conn) {
  data::Params p;
  p.add("guidout", data::FieldType::String, 50, data::ParamDirection::InputOutput);
  data::ProcedureCatalog::instance().call(conn, "usp_generate_guid", p);
  return p.byName("guidout").asString();
}

// ------------------------------------------------------------------ look-ups of the intake form

void fetchCustomers(data::ProcContext& ctx) {
  // The typed text becomes a LIKE pattern; the statement declares backslash as its escape
  // character.
  const std::string pattern = likePattern(trimmed(ctx.inText("inputvalue")), true, true);
  // Only active customers of the caller's company are listed. The LEFT JOIN keeps customers
  // without a location.
  ctx.setRows(selectWith(ctx,
      "SELECT c.customer_name AS \"CustomerName\", c.customer_id AS \"CUSTOMER_ID\", c.sclocation_id, "
      "c.contact_name, l.sclocation_name "
      "FROM customer c LEFT JOIN sclocation l ON l.sclocation_id = c.sclocation_id AND l.company_id = c.company_id "
      "WHERE c.company_id = :company_id AND c.active = 'Y' "
      "AND c.customer_name LIKE :pattern ESCAPE '\\' ORDER BY c.customer_name",
      {{"pattern", pattern}}));
}

void fetchCatSubcatTemplates(data::ProcContext& ctx) {
  // Only these grid names can choose the sort. The template name is appended afterwards as a
  // tie-breaker.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"Category_name", "c.category_name"}, {"SubCategory_name", "s.subcategory_name"},
      {"Templates", "t.itemtemplate_name"}};
  // One pattern is matched against the template, subcategory and category names, so typing a
  // category name lists all of that category's templates.
  const std::string pattern = likePattern(trimmed(ctx.inText("inputvalue")), true, true);
  ctx.setRows(selectWith(ctx,
      "SELECT t.itemtemplate_name AS \"Templates\", c.category_id AS \"Category_id\", "
      "s.subcategory_id AS \"SubCategory_id\", t.itemtemplate_id AS \"ItemTemplate_id\", "
      "c.category_name, s.subcategory_name, t.category_type "
      "FROM itemtemplate t "
      "JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
      "JOIN category c ON c.category_id = s.category_id AND c.company_id = t.company_id "
      "WHERE t.company_id = :company_id AND (t.itemtemplate_name LIKE :pattern ESCAPE '\\' "
      "OR s.subcategory_name LIKE :pattern ESCAPE '\\' OR c.category_name LIKE :pattern ESCAPE '\\')" +
          orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc")) + ", t.itemtemplate_name",
      {{"pattern", pattern}}));
}

// ------------------------------------------------------------------ the intake

struct Intake {
  // Checked values are kept as data::Value, so a null means "not given" and can be bound straight
  // into the insert.
  Value company, respperson, category, subcategory, itemTemplate, location, storeLocation;
  Value customer, purchaseOrder, layout, compoundTemplate, job, salesUom;
  std::string itemType, resaleScrap;
  int64_t count = 1;
  // When non-empty, this holds exactly `count` entries, one for each item in order.
  std::vector<std::string> serials;   // one per item when a serial batch was staged
};

// A null id is returned as is. A given id goes to requireOwned with the company before it is
// returned.
Value optionalOwned(data::ProcContext& ctx, const char* param, const char* what, const char* table,
                    const char* key, const Value& company) {
  Value id = optionalId(ctx, param);
  if (!id.isNull()) requireOwned(ctx.conn, what, table, key, id, company);
  return id;
}

// All checks run before the caller writes anything. Company and employee come first because every
// later ownership check uses the company.
Intake checkedIntake(data::ProcContext& ctx) {
  Intake in;
  in.company = ctx.in("company_id");
  // A null, zero or negative company is rejected.
  if (in.company.isNull() || in.company.asInt64() <= 0) throw DatabaseError("No company given.");
  in.respperson = ctx.in("RespPersonID");
  if (in.respperson.isNull() || in.respperson.asInt64() <= 0) throw DatabaseError("No employee given.");
  // The employee must belong to the company given.
  if (companyOfEmployee(ctx.conn, in.respperson) != in.company.asInt64())
    throw DatabaseError("Employee " + in.respperson.asString() + " does not belong to this company.");

  in.category = optionalId(ctx, "CategoryID");
  in.subcategory = optionalId(ctx, "SubCategoryID");
  in.itemTemplate = optionalId(ctx, "itemtemplateid");
  // All three are required before requireCatalogue checks them against the company.
  if (in.category.isNull() || in.subcategory.isNull() || in.itemTemplate.isNull())
    throw DatabaseError("An intake needs a category, a subcategory and an item template.");
  requireCatalogue(ctx.conn, in.company, in.category, in.subcategory, in.itemTemplate);

  in.itemType = trimmed(ctx.inText("ItemType"));
  // A blank item type falls back to the template's category_type, read after requireCatalogue has
  // been given the template.
  if (in.itemType.empty())
    in.itemType = ctx.conn.select("SELECT category_type FROM itemtemplate WHERE itemtemplate_id = :t",
                                  {{"t", in.itemTemplate}}).rows[0][0].asString();
  // The type must be exactly one character, and that character must occur in the allowed set: "S"
  // passes, while "SC" fails on length.
  if (in.itemType.size() != 1 || std::string("SCRPAV").find(in.itemType) == std::string::npos)
    throw DatabaseError("Unknown item type \"" + in.itemType + "\".");

  in.location = optionalOwned(ctx, "LocationID", "Location", "sclocation", "sclocation_id", in.company);
  in.storeLocation = optionalOwned(ctx, "StoreLocationID", "Location", "sclocation", "sclocation_id", in.company);
  // The store location is required; the plain location defaults to it below.
  if (in.storeLocation.isNull()) throw DatabaseError("An intake needs the location the items are stored at.");
  if (in.location.isNull()) in.location = in.storeLocation;
  in.customer = optionalOwned(ctx, "custid", "Customer", "customer", "customer_id", in.company);
  in.layout = optionalOwned(ctx, "layout_id", "Label layout", "bclayout", "bclayout_id", in.company);
  in.compoundTemplate = optionalOwned(ctx, "compounditemtemplateid", "Item template", "itemtemplate",
                                      "itemtemplate_id", in.company);
  const Value po = ctx.in("porid");
  // A null or zero porid means no purchase order. A fractional one is truncated by the cast, so
  // 12.7 checks and stores order 12.
  if (!po.isNull() && po.asFloat() != 0) {
    in.purchaseOrder = Value(static_cast<long long>(po.asFloat()));
    requireOwned(ctx.conn, "Purchase order", "porequest", "porequest_id", in.purchaseOrder, in.company);
  }

  in.job = optionalId(ctx, "jobnumber");
  // jobnumber wins; pickupid is used only when jobnumber is null.
  if (in.job.isNull()) in.job = optionalId(ctx, "pickupid");
  if (!in.job.isNull()) {
    if (in.job.asInt64() < 0) throw DatabaseError("A job number cannot be negative.");
    // The job must be a vehicleschedule row of this company. Its customer is then either taken
    // over or compared with the customer chosen.
    auto r = ctx.conn.select("SELECT customer_id FROM vehicleschedule WHERE company_id = :c AND vehicleschedule_id = :j",
                             {{"c", in.company}, {"j", in.job}});
    if (r.rows.empty()) throw DatabaseError("Job " + in.job.asString() + " is not a job of this company.");
    // Items booked against a job without a customer chosen belong to the job's customer; a job of
    // another customer than the one chosen would book the items to the wrong customer's job.
    if (in.customer.isNull()) in.customer = r.rows[0][0];
    else if (r.rows[0][0].asInt64() != in.customer.asInt64())
      throw DatabaseError("Job " + in.job.asString() + " belongs to another customer: choose one of this customer's jobs.");
  }

  const Value uomId = optionalId(ctx, "salesuom");
  if (!uomId.isNull()) {
    // The unit must be the company's own. Its name, not its id, is what gets stored.
    auto r = ctx.conn.select("SELECT uom_name FROM salesuom WHERE uom_id = :u AND company_id = :c",
                             {{"u", uomId}, {"c", in.company}});
    if (r.rows.empty()) throw DatabaseError("Unit " + uomId.asString() + " does not belong to this company.");
    in.salesUom = r.rows[0][0];
  }

  in.resaleScrap = trimmed(ctx.inText("resalescrap"));
  // A blank resale-or-scrap value becomes "E".
  if (in.resaleScrap.empty()) in.resaleScrap = "E";
  if (in.resaleScrap != "R" && in.resaleScrap != "S" && in.resaleScrap != "E")
    throw DatabaseError("Resale or scrap is R, S or E, not \"" + in.resaleScrap + "\".");

  // Weights and counts measure something and cannot be below zero; money values and the carbon
  // figure may be (a credit, a template whose carbon figure is a net cost).
  struct Amount {
    const char* name;
    const char* what;
    bool signedOk;
  };
  // These calls only validate; their results are unused, and the insert binds the raw parameters.
  for (const Amount& a : {Amount{"weight", "The weight", false}, {"tareweight", "The tare weight", false},
                          {"piececount", "The piece count", false}, {"InternalValue", "The internal value", true},
                          {"TargetValue", "The target value", true}, {"EbayValue", "The online value", true},
                          {"purchaseprice", "The purchase price", true}, {"carbon_footprint", "The carbon footprint", true}})
    requireAmount(ctx, a.name, a.what, a.signedOk);

  const std::string serialGuid = trimmed(ctx.inText("snoguid"));
  // Serials staged under the batch GUID for this company are read in the order they were staged.
  if (!serialGuid.empty())
    for (auto& row : ctx.conn.select("SELECT serialno FROM serialno_temp WHERE guid = :g AND company_id = :c "
                                     "ORDER BY serialno_temp_id",
                                     {{"g", serialGuid}, {"c", in.company}}).rows)
      in.serials.push_back(row[0].asString());
  if (!in.serials.empty()) {
    // A staged serial batch sets the count and overrides noofitems.
    in.count = static_cast<int64_t>(in.serials.size());
  } else {
    const Value n = ctx.in("noofitems");
    // A null noofitems means one item.
    in.count = n.isNull() ? 1 : n.asInt64();
    if (in.count < 1) throw DatabaseError("The item count must be at least 1.");
    // A typed serial number cannot be shared by several items.
    if (!trimmed(ctx.inText("serialno")).empty() && in.count > 1)
      throw DatabaseError("A serial number belongs to one item: use Add Multiple to book several serial numbers.");
  }
  // The limit applies to staged serial batches as well as to typed counts.
  if (in.count > kMaxItemsPerIntake)
    throw DatabaseError("At most " + std::to_string(kMaxItemsPerIntake) + " items can be added at once.");
  return in;
}

// Stored text of an optional text parameter: blanks become null.
Value textOrNull(data::ProcContext& ctx, const char* name) {
  // Blank text, including whitespace only, is stored as null.
  std::string t = trimmed(ctx.inText(name));
  return t.empty() ? Value() : Value(t);
}

void addItemMultiple(data::ProcContext& ctx) {
  // Every check runs before the first write.
  const Intake in = checkedIntake(ctx);
  auto& conn = ctx.conn;

  const std::string stamp = ctx.in("stkaddedon").isNull() ? "" : ctx.inText("stkaddedon");
  // Only the first ten characters of stkaddedon are kept. A null or shorter value leaves the added
  // date null.
  const Value addedOn = stamp.size() >= 10 ? Value(stamp.substr(0, 10)) : Value();
  const Value itemName = textOrNull(ctx, "ItemName");
  // A blank item name falls back to the template's name. A null weight is stored as 0.
  data::Binds binds = {
      {"company", in.company}, {"name", itemName.isNull() ? conn.select(
          "SELECT itemtemplate_name FROM itemtemplate WHERE itemtemplate_id = :t", {{"t", in.itemTemplate}}).rows[0][0]
          : itemName},
      {"description", textOrNull(ctx, "ItemDescription")}, {"category", in.category}, {"subcategory", in.subcategory},
      {"tpl", in.itemTemplate}, {"type", in.itemType}, {"location", in.location}, {"store", in.storeLocation},
      {"resp", in.respperson}, {"customer", in.customer}, {"job", in.job},
      {"added", addedOn}, {"weight", ctx.in("weight").isNull() ? Value(0.0) : ctx.in("weight")},
      {"uom", textOrNull(ctx, "uom")}, {"salesuom", in.salesUom},
      {"tare", ctx.in("tareweight")}, {"tareuom", textOrNull(ctx, "tareuom")},
      {"target", ctx.in("TargetValue")}, {"internal", ctx.in("InternalValue")}, {"ebay", ctx.in("EbayValue")},
      {"price", ctx.in("purchaseprice")}, {"listing", textOrNull(ctx, "ebaylistingno")}, {"bol", textOrNull(ctx, "bol")},
      {"carbon", ctx.in("carbon_footprint")}, {"tag", textOrNull(ctx, "asset_tag")},
      {"tag1", textOrNull(ctx, "assettag1")}, {"tag2", textOrNull(ctx, "assettag2")},
      {"tag3", textOrNull(ctx, "assettag3")}, {"grade", textOrNull(ctx, "grade")},
      {"verbiage", textOrNull(ctx, "verbiage")}, {"cosmetic", textOrNull(ctx, "r2cosmetic")},
      {"product", textOrNull(ctx, "r2product")}, {"sanitization", textOrNull(ctx, "datasanitization")},
      {"resalescrap", in.resaleScrap}, {"po", in.purchaseOrder}, {"pieces", ctx.in("piececount")},
      {"layout", in.layout}, {"compound", in.compoundTemplate},
      {"massbalance", data::iequals(trimmed(ctx.inText("donotincludeinmassbalance")), "True") ? "True" : "False"},
      {"barcode", Value()}, {"serial", Value()}};
  // Returns a reference into `binds`, so the loop can overwrite the barcode and serial values in
  // place on each pass. An unknown name throws.
  auto bind = [&](const char* name) -> Value& {
    for (auto& [n, v] : binds)
      if (n == name) return v;
    throw DatabaseError(std::string("no bind ") + name);
  };
  // The template's manufacturer and part number travel with each item, as the register shows them.
  const auto tpl = conn.select("SELECT manufacturer, part_number, mmid FROM itemtemplate WHERE itemtemplate_id = :t",
                               {{"t", in.itemTemplate}});
  // These binds go after the list, so `bind` still finds every earlier entry.
  binds.emplace_back("manufacturer", tpl.rows[0][0]);
  binds.emplace_back("part", tpl.rows[0][1]);
  binds.emplace_back("mmid", tpl.rows[0][2]);

  // Every intake row is written with stock_item_flag 'Y'.
  static const char* const kInsert =
      "INSERT INTO item (company_id, item_barcode, item_name, serial_number, item_description, category_id, "
      "subcategory_id, itemtemplate_id, item_type, stock_item_flag, sclocation_id, sclocation_id2, respperson_id, "
      "customer_id, jobnumber, stockadded_on, weight, uom, salesuom, tareweight, tareweightuom, target_value, "
      "internal_value, ebay_value, purchaseprice, ebay_listing_no, bol, carbon_footprint, asset_tag, asset_tag1, "
      "asset_tag2, asset_tag3, grade_abbreviation, r2v3verbage, r2cosmeticdescription, r2productfunctionality, "
      "datasanitizationstatus, resalescrap, manufacturer, part_number, mmid, porequest_id, piececount, bclayout_id, "
      "compound_itemtemplate_id, donotincludeinmassbalance) VALUES (:company, :barcode, :name, :serial, :description, "
      ":category, :subcategory, :tpl, :type, 'Y', :location, :store, :resp, :customer, :job, :added, :weight, :uom, "
      ":salesuom, :tare, :tareuom, :target, :internal, :ebay, :price, :listing, :bol, :carbon, :tag, :tag1, :tag2, "
      ":tag3, :grade, :verbiage, :cosmetic, :product, :sanitization, :resalescrap, :manufacturer, :part, :mmid, :po, "
      ":pieces, :layout, :compound, :massbalance)";

  // One label batch GUID covers all items of the call and is returned in barcodeguid.
  const std::string labelGuid = newBatchGuid(conn);
  const Value typedSerial = textOrNull(ctx, "serialno");
  const std::string testGuid = trimmed(ctx.inText("testguid")), dednsGuid = trimmed(ctx.inText("dednsguid"));
  for (int64_t i = 0; i < in.count; ++i) {
    // The barcode comes from the item's own id, so two intakes running at once cannot pick the
    // same one; the row is written with a unique stand-in first.
    bind("barcode") = "ZV" + labelGuid.substr(0, 8) + "-" + std::to_string(i);
    // Staged serials are used one per item. Otherwise every item gets the typed serial, which can
    // be non-null only when the count is 1.
    bind("serial") = in.serials.empty() ? typedSerial : Value(in.serials[static_cast<size_t>(i)]);
    const int64_t id = conn.insert(kInsert, binds, "item_id");
    char barcode[24];
    // The final barcode is "ZV" followed by the id zero-padded to eight digits: id 42 gives
    // ZV00000042. Longer ids simply print more digits within the 24-byte buffer.
    std::snprintf(barcode, sizeof barcode, "ZV%08lld", static_cast<long long>(id));
    conn.execute("UPDATE item SET item_barcode = :b WHERE item_id = :id", {{"b", barcode}, {"id", id}});
    // Each item joins the label batch with the layout chosen, which may be null.
    conn.execute("INSERT INTO barcode_label_batch (guid, company_id, item_id, bclayout_id) VALUES (:g, :c, :id, :l)",
                 {{"g", labelGuid}, {"c", in.company}, {"id", id}, {"l", in.layout}});
    // A batch staged for another template's subcategory (the user changed the template after
    // ticking) or ticked twice records each condition and deduction of this subcategory once.
    if (!testGuid.empty())
      conn.execute("INSERT INTO manual_testresults (company_id, item_id, testconditions_id, respperson_id) "
                   "SELECT :c, :id, t.testconditions_id, MIN(t.respperson_id) FROM testconditions_temp t "
                   "JOIN testconditions tc ON tc.testconditions_id = t.testconditions_id AND tc.company_id = :c "
                   "AND tc.subcategory_id = :sub WHERE t.guid = :g AND t.company_id = :c GROUP BY t.testconditions_id",
                   {{"c", in.company}, {"id", id}, {"g", testGuid}, {"sub", in.subcategory}});
    // Deductions follow the same rule as test conditions: only those of this company and
    // subcategory are copied, one row each.
    if (!dednsGuid.empty())
      conn.execute("INSERT INTO item_deductions (company_id, item_id, deduction_description_id, respperson_id) "
                   "SELECT :c, :id, d.deduction_description_id, MIN(d.respperson_id) FROM deductions_temp d "
                   "JOIN deduction_description dd ON dd.deduction_description_id = d.deduction_description_id "
                   "AND dd.company_id = :c AND dd.subcategory_id = :sub WHERE d.guid = :g AND d.company_id = :c "
                   "GROUP BY d.deduction_description_id",
                   {{"c", in.company}, {"id", id}, {"g", dednsGuid}, {"sub", in.subcategory}});
  }
  // Staging rows are removed only after every item is written, within the same call.
  const std::string serialGuid = trimmed(ctx.inText("snoguid"));
  if (!serialGuid.empty()) conn.execute("DELETE FROM serialno_temp WHERE guid = :g AND company_id = :c", {{"g", serialGuid}, {"c", in.company}});
  if (!testGuid.empty()) conn.execute("DELETE FROM testconditions_temp WHERE guid = :g AND company_id = :c", {{"g", testGuid}, {"c", in.company}});
  if (!dednsGuid.empty()) conn.execute("DELETE FROM deductions_temp WHERE guid = :g AND company_id = :c", {{"g", dednsGuid}, {"c", in.company}});

  ctx.setOut("barcodeguid", labelGuid);
  // The return value is the number of items booked.
  ctx.setReturnValue(static_cast<int>(in.count));
}

}  // namespace

void registerIntakeProcedures(data::ProcedureCatalog& cat) {
  // Customers of the given company are searched by name.
  add(cat, "UNIGUI_usp_fetch_customer_for_company", {intIn("company_id"), textIn("inputvalue", 100)}, fetchCustomers);

  // Open jobs of a customer; the tenant is the customer's own, and the session's.
  addCustomerListing(cat, "UNIGUI_usp_fetch_open_jobnos", {intIn("customer_id")},
                     "SELECT v.vehicleschedule_id, v.vehicleschedule_date "
                     "FROM vehicleschedule v JOIN customer c ON c.customer_id = v.customer_id AND c.company_id = v.company_id "
                     "WHERE v.customer_id = :customer_id AND v.status = 'O' "
                     "ORDER BY v.vehicleschedule_id DESC",
                     "c.company_id");

  add(cat, "UNIGUI_usp_fetch_cat_subcat_template",
      {intIn("roles_id"), intIn("company_id"), textIn("inputvalue", 100), textIn("sortby", 50), textIn("ascdesc", 1)},
      fetchCatSubcatTemplates);

  // Compound templates are the company's templates whose category_type is 'R'. ret_status is
  // always set to "TRUE".
  add(cat, "usp_fetch_compound_itemtemplate", {intIn("company_id"), textInOut("ret_status", 5)},
      [](data::ProcContext& ctx) {
        ctx.setRows(select(ctx,
            "SELECT itemtemplate_id AS \"ItemTemplate_ID\", bclayout_id AS \"BCLayout_Id\", "
            "itemtemplate_name AS \"ItemTemplate_Name\" FROM itemtemplate "
            "WHERE company_id = :company_id AND category_type = 'R' ORDER BY itemtemplate_name"));
        ctx.setOut("ret_status", "TRUE");
      });

  // The declared parameters must match what the intake form sends. The procedure is registered as
  // one that writes.
  add(cat, "UNIGUI_Add_Itemmultiple",
      {floatIn("porid"), floatIn("portrid"), textIn("ItemName", 100), textIn("ItemDescription", 500),
       intIn("CategoryID"), intIn("SubCategoryID"), textIn("ItemType", 1), intIn("LocationID"),
       intIn("StoreLocationID"), textIn("StockItemFlag", 1), floatIn("InternalValue"), floatIn("TargetValue"),
       floatIn("EbayValue"), intIn("RespPersonID"), intIn("itemtemplateid"), floatIn("weight"), textIn("uom", 10),
       intIn("noofitems"), intIn("salesuom"), intIn("pickupid"), floatIn("purchaseprice"), textIn("rackpos", 50),
       textIn("rowpos", 50), textIn("rowloc", 50), textIn("bol", 50), dateTimeIn("stkaddedon"),
       floatIn("tareweight"), textIn("tareuom", 10), intIn("custid"), textIn("ebaylistingno", 50),
       textIn("serialno", 50), intIn("company_id"), intIn("dummybol_id"), textIn("donotincludeinmassbalance", 5),
       intIn("carbon_footprint"), textIn("verbiage", 100), textIn("r2product", 100), textIn("r2cosmetic", 100),
       textIn("datasanitization", 100), textIn("asset_tag", 20), intIn("jobnumber"), intIn("piececount"),
       textIn("assettag1", 20), textIn("assettag2", 20), textIn("assettag3", 20), textIn("snoguid", 50),
       intIn("compounditemtemplateid"), intIn("layout_id"), textIn("cell_name", 30), textIn("grade", 5),
       textIn("testguid", 50), textIn("dednsguid", 50), textIn("resalescrap", 1), textInOut("barcodeguid", 50)},
      addItemMultiple, /*writes=*/true);
}

}  // namespace db
