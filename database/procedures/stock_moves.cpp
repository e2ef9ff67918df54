// Procedures of Move Stock, Compound Items and Contained Items: moving a staged batch to another
// location (and scrapping it on the way), grouping a staged batch under a compound, and the
// contents of a composite item that are taken into stock one row at a time.
//
// Each procedure keeps to one company: the one named by company_id, or the employee's. A batch
// GUID, barcode or row id of another tenant finds nothing and changes nothing. Every write runs
// in one transaction (the catalog's savepoint), so a refused call leaves nothing behind.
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

std::string requireBatch(data::ProcContext& ctx) {
  std::string g = trimmed(ctx.inText("guid"));
  if (g.empty()) throw DatabaseError("No batch GUID given.");
  return g;
}

// A new item's barcode comes from its own id, as booked-in items' do: two sessions writing at
// once cannot pick the same one. The row is written with a unique stand-in first.
std::string standInBarcode(const std::string& batch) { return "ZT" + batch.substr(0, 12); }

std::string barcodeFromId(data::Connection& conn, int64_t id) {
  char barcode[24];
  std::snprintf(barcode, sizeof barcode, "ZV%08lld", static_cast<long long>(id));
  conn.execute("UPDATE item SET item_barcode = :b WHERE item_id = :id", {{"b", barcode}, {"id", id}});
  return barcode;
}

// ------------------------------------------------------------------ move

// The staged items of a move that can go: in stock, not deleted.
constexpr const char* kMovable =
    "FROM item_batch_temp t JOIN item m ON m.item_id = t.item_id AND m.company_id = t.company_id "
    "WHERE t.guid = :g AND t.company_id = :c AND t.kind = 'M' AND m.stock_item_flag = 'Y' AND m.deleted <> 'Y'";

// Moves the batch to the location under the employee and the seal; "Y" scraps the items on the
// same date. Items sold, scrapped or unavailable stay where they are. A move to another location
// leaves the old location's shelf position behind. Returns how many items moved; the batch is
// consumed either way.
void assignBatch(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const std::string guid = requireBatch(ctx);
  const std::string date = requireIsoDate(trimmed(ctx.inText("itemhisdate")).substr(0, 10), "The date of assignment");
  requireOwned(conn, "Location", "sclocation", "sclocation_id", ctx.in("newstoreloc"), company);
  requireOwned(conn, "Employee", "respperson", "respperson_id", ctx.in("resppersonid"), company);
  const std::string scrap = trimmed(ctx.inText("scrapflag"));
  if (scrap != "Y" && scrap != "N") throw DatabaseError("The scrap flag must be Y or N.");
  const std::string seal = trimmed(ctx.inText("sealnumber"));
  const data::Binds binds = {{"g", guid}, {"c", company}, {"d", date}, {"loc", ctx.in("newstoreloc")},
                             {"resp", ctx.in("resppersonid")}, {"seal", seal.empty() ? Value() : Value(seal)},
                             {"scrap", scrap}};
  conn.execute(std::string("INSERT INTO itemhistory (company_id, item_id, itemhis_date, from_sclocation_id, "
                           "to_sclocation_id, respperson_id, sealnumber, scrapped) "
                           "SELECT CAST(:c AS INTEGER), m.item_id, :d, m.sclocation_id2, CAST(:loc AS INTEGER), "
                           "CAST(:resp AS INTEGER), CAST(:seal AS VARCHAR(25)), CAST(:scrap AS VARCHAR(1)) ") + kMovable,
               binds);
  const int64_t moved = conn.execute(
      std::string("UPDATE item SET "
                  "sc_sublocation_id = CASE WHEN sclocation_id2 = :loc THEN sc_sublocation_id ELSE NULL END, "
                  "rack_name = CASE WHEN sclocation_id2 = :loc THEN rack_name ELSE NULL END, "
                  "rackposition = CASE WHEN sclocation_id2 = :loc THEN rackposition ELSE NULL END, "
                  "rowposition = CASE WHEN sclocation_id2 = :loc THEN rowposition ELSE NULL END, "
                  "cellno = CASE WHEN sclocation_id2 = :loc THEN cellno ELSE 0 END, "
                  "sclocation_id2 = :loc, respperson_id = :resp, sealnumber = :seal") +
          (scrap == "Y" ? ", stock_item_flag = 'D', destroydate = :d, scrappedby = :resp" : "") +
          " WHERE company_id = :c AND item_id IN (SELECT m.item_id " + kMovable + ")",
      binds);
  conn.execute("DELETE FROM item_batch_temp WHERE guid = :g AND company_id = :c AND kind = 'M'", binds);
  ctx.setReturnValue(static_cast<int>(moved));
}

// ------------------------------------------------------------------ compound

// The staged items that can join the compound :t: in stock, not deleted, in no compound yet,
// not the compound itself.
constexpr const char* kJoinable =
    "FROM item_batch_temp b JOIN item m ON m.item_id = b.item_id AND m.company_id = b.company_id "
    "WHERE b.guid = :g AND b.company_id = :c AND b.kind = 'C' AND m.stock_item_flag = 'Y' AND m.deleted <> 'Y' "
    "AND m.item_id <> :t AND NOT EXISTS (SELECT 1 FROM compounditem ci WHERE ci.item_id2 = m.item_id)";

Value textOrNull(data::ProcContext& ctx, const char* name) {
  const std::string t = trimmed(ctx.inText(name));
  return t.empty() ? Value() : Value(t);
}

std::string yesOrF(data::ProcContext& ctx, const char* name, const char* what) {
  const std::string v = trimmed(ctx.inText(name));
  if (v != "Y" && v != "F") throw DatabaseError(std::string(what) + " must be Y or F.");
  return v;
}

// The compound template of that name in the subcategory, made when there is none.
int64_t compoundTemplate(data::Connection& conn, const Value& company, const Value& category,
                         const Value& subcategory, const std::string& name) {
  auto found = conn.select("SELECT itemtemplate_id FROM itemtemplate WHERE company_id = :c AND subcategory_id = :s "
                           "AND category_type = 'R' AND itemtemplate_name = :n ORDER BY itemtemplate_id",
                           {{"c", company}, {"s", subcategory}, {"n", name}});
  if (!found.rows.empty()) return found.rows[0][0].asInt64();
  return conn.insert("INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, "
                     "category_type, defaultactivity, weight, uom) VALUES (:c, :cat, :s, :n, 'R', 'S', 0, 'LBS')",
                     {{"c", company}, {"cat", category}, {"s", subcategory}, {"n", name}}, "itemtemplate_id");
}

// Groups the items staged under the GUID under a compound: a new one ("N" as barcode; its
// template is the subcategory's compound template of that name, made when missing) or the
// in-stock compound of that barcode. The members become unavailable on their own; the compound
// carries the R2 texts, the data status and the pallet / gaylord flags, and its weight grows by
// theirs. Returns the compound's barcode. A batch with nothing to add is refused.
void addCompoundItem(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value resp = ctx.in("respperson_id");
  const Value company(static_cast<long long>(companyOfEmployee(conn, resp)));
  const std::string guid = requireBatch(ctx);
  const std::string pallet = yesOrF(ctx, "pallet", "The pallet flag");
  const std::string gaylord = yesOrF(ctx, "gayloard", "The gaylord flag");
  const std::string target = trimmed(ctx.inText("barcode"));
  const bool newCompound = target.empty() || target == "N";

  data::Binds binds = {{"g", guid}, {"c", company}, {"t", Value(0LL)}};
  int64_t compoundId = 0;
  std::string barcode;
  if (!newCompound) {
    auto r = conn.select("SELECT item_id, item_barcode FROM item WHERE company_id = :c AND item_barcode = :b "
                         "AND item_type = 'R' AND stock_item_flag = 'Y' AND deleted <> 'Y'",
                         {{"c", company}, {"b", target}});
    if (r.rows.empty()) throw DatabaseError("Item " + target + " is not a compound in stock.");
    compoundId = r.rows[0][0].asInt64();
    barcode = r.rows[0][1].asString();
    binds[2].second = Value(static_cast<long long>(compoundId));
  }
  const char* const kNothing = "None of the selected items can be compounded.";
  if (newCompound) {
    const Value category = optionalId(ctx, "category_id"), subcategory = optionalId(ctx, "subcategory_id");
    const std::string name = trimmed(ctx.inText("itemtemplatename"));
    if (category.isNull() || subcategory.isNull()) throw DatabaseError("Choose the category and subcategory of the new compound.");
    if (name.empty()) throw DatabaseError("Enter the name of the new compound template.");
    requireCatalogue(conn, company, category, subcategory, Value());
    const Value first = conn.select("SELECT MIN(item_id) FROM item_batch_temp WHERE guid = :g AND company_id = :c AND kind = 'C'",
                                    binds).rows[0][0];
    if (first.isNull()) throw DatabaseError(kNothing);
    const int64_t tpl = compoundTemplate(conn, company, category, subcategory, name);
    // The compound is stored where the first staged item is, for its job and customer.
    compoundId = conn.insert(
        "INSERT INTO item (company_id, item_barcode, item_name, category_id, subcategory_id, itemtemplate_id, "
        "item_type, stock_item_flag, sclocation_id, sclocation_id2, sc_sublocation_id, respperson_id, customer_id, "
        "jobnumber, stockadded_on, weight, uom) "
        "SELECT CAST(:c AS INTEGER), CAST(:stand AS VARCHAR(20)), CAST(:n AS VARCHAR(150)), CAST(:cat AS INTEGER), "
        "CAST(:s AS INTEGER), CAST(:tpl AS INTEGER), 'R', 'Y', m.sclocation_id, m.sclocation_id2, m.sc_sublocation_id, "
        "CAST(:resp AS INTEGER), m.customer_id, m.jobnumber, CURRENT_DATE, 0, COALESCE(m.uom, 'LBS') FROM item m WHERE m.item_id = :first",
        {{"c", company}, {"stand", standInBarcode(guid)}, {"n", name}, {"cat", category}, {"s", subcategory},
         {"tpl", Value(static_cast<long long>(tpl))}, {"resp", resp}, {"first", first}},
        "item_id");
    barcode = barcodeFromId(conn, compoundId);
    binds[2].second = Value(static_cast<long long>(compoundId));
  }
  // Nothing to add undoes the whole call (a new compound and its template too).
  if (conn.execute(std::string("INSERT INTO compounditem (company_id, item_id, item_id2) "
                               "SELECT CAST(:c AS INTEGER), CAST(:t AS INTEGER), m.item_id ") + kJoinable,
                   binds) == 0)
    throw DatabaseError(kNothing);
  // The members added now are the compound's members still in stock.
  conn.execute("UPDATE item SET weight = COALESCE(weight, 0) + COALESCE((SELECT SUM(m.weight) FROM compounditem ci "
               "JOIN item m ON m.item_id = ci.item_id2 WHERE ci.item_id = :t AND ci.company_id = :c "
               "AND m.stock_item_flag = 'Y'), 0), "
               "r2v3verbage = :v, r2cosmeticdescription = :cos, r2productfunctionality = :p, datasanitizationstatus = :ds, "
               "pallet = :pal, gaylord = :gay WHERE item_id = :t",
               {{"v", textOrNull(ctx, "Verbiage")}, {"cos", textOrNull(ctx, "r2cosmetic")},
                {"p", textOrNull(ctx, "r2product")}, {"ds", textOrNull(ctx, "datasanitization")}, {"pal", pallet},
                {"gay", gaylord}, {"t", Value(static_cast<long long>(compoundId))}, {"c", company}});
  conn.execute("UPDATE item SET stock_item_flag = 'N' WHERE company_id = :c AND stock_item_flag = 'Y' AND item_id IN "
               "(SELECT item_id2 FROM compounditem WHERE item_id = :t AND company_id = :c)",
               binds);
  conn.execute("DELETE FROM item_batch_temp WHERE guid = :g AND company_id = :c AND kind = 'C'", binds);
  ctx.setOut("item_barcode", barcode);
}

// ------------------------------------------------------------------ contents of a composite item

constexpr const char* kContents =
    "SELECT c.itemtemplate_id, c.containeditem_for_addstock_id, cat.category_name, sub.subcategory_name AS \"SubCategory_name\", "
    "t.itemtemplate_name, c.weight, c.uom, t.itemtemplate_barcode, s.item_barcode, s.stock_item_flag "
    "FROM containeditem_for_addstock c "
    "JOIN item box ON box.item_id = c.item_id AND box.company_id = c.company_id "
    "JOIN itemtemplate t ON t.itemtemplate_id = c.itemtemplate_id AND t.company_id = c.company_id "
    "LEFT JOIN category cat ON cat.category_id = t.category_id AND cat.company_id = t.company_id "
    "LEFT JOIN subcategory sub ON sub.subcategory_id = t.subcategory_id AND sub.company_id = t.company_id "
    "LEFT JOIN item s ON s.item_id = c.stock_item_id AND s.company_id = c.company_id "
    "WHERE box.item_barcode = :item_barcode AND c.company_id = :company_id AND c.deleted <> 'Y' "
    "ORDER BY c.containeditem_for_addstock_id";

struct ContentRow {
  Value boxId, templateId, stockItemId;
};

ContentRow contentRow(data::Connection& conn, const Value& company, const Value& id) {
  auto r = conn.select("SELECT item_id, itemtemplate_id, stock_item_id FROM containeditem_for_addstock "
                       "WHERE containeditem_for_addstock_id = :id AND company_id = :c AND deleted <> 'Y'",
                       {{"id", id}, {"c", company}});
  if (id.isNull() || r.rows.empty()) throw DatabaseError("Content row " + id.asString() + " was not found.");
  return {r.rows[0][0], r.rows[0][1], r.rows[0][2]};
}

// Books a content row into stock as an item of its template, where the composite item is stored,
// for the composite's job, customer and employee. A row goes into stock once, and not after the
// composite item was sold.
void takeContentIntoStock(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const Value id = ctx.in("contained_id");
  const ContentRow row = contentRow(conn, company, id);
  const std::string boxBarcode = trimmed(ctx.inText("itembc"));
  auto box = conn.select("SELECT stock_item_flag FROM item WHERE item_id = :i AND item_barcode = :b AND company_id = :c",
                         {{"i", row.boxId}, {"b", boxBarcode}, {"c", company}});
  if (box.rows.empty()) throw DatabaseError("Content row " + id.asString() + " is not inside item " + boxBarcode + ".");
  if (box.rows[0][0].asString() == "S") throw DatabaseError("Item " + boxBarcode + " is sold: its contents went with it.");
  if (!ctx.in("itemtemplate_id").isNull() && ctx.in("itemtemplate_id").asInt64() != row.templateId.asInt64())
    throw DatabaseError("Content row " + id.asString() + " is of another template.");
  if (!row.stockItemId.isNull()) {
    auto taken = conn.select("SELECT item_barcode FROM item WHERE item_id = :i", {{"i", row.stockItemId}});
    throw DatabaseError("Content row " + id.asString() + " is already in stock as item " +
                        (taken.rows.empty() ? row.stockItemId.asString() : taken.rows[0][0].asString()) + ".");
  }
  const int64_t itemId = conn.insert(
      "INSERT INTO item (company_id, item_barcode, item_name, category_id, subcategory_id, itemtemplate_id, item_type, "
      "stock_item_flag, sclocation_id, sclocation_id2, sc_sublocation_id, respperson_id, customer_id, jobnumber, "
      "stockadded_on, weight, uom, target_value, carbon_footprint, manufacturer, part_number, mmid) "
      "SELECT CAST(:c AS INTEGER), CAST(:stand AS VARCHAR(20)), t.itemtemplate_name, t.category_id, t.subcategory_id, t.itemtemplate_id, t.category_type, 'Y', "
      "box.sclocation_id, box.sclocation_id2, box.sc_sublocation_id, box.respperson_id, box.customer_id, box.jobnumber, "
      "CURRENT_DATE, COALESCE(c.weight, t.weight), COALESCE(c.uom, t.uom), t.target_value, t.carbon_footprint, "
      "t.manufacturer, t.part_number, t.mmid "
      "FROM containeditem_for_addstock c JOIN item box ON box.item_id = c.item_id "
      "JOIN itemtemplate t ON t.itemtemplate_id = c.itemtemplate_id WHERE c.containeditem_for_addstock_id = :id",
      {{"c", company}, {"stand", "ZT-content-" + id.asString()}, {"id", id}}, "item_id");
  barcodeFromId(conn, itemId);
  conn.execute("UPDATE containeditem_for_addstock SET stock_item_id = :s WHERE containeditem_for_addstock_id = :id",
               {{"s", Value(static_cast<long long>(itemId))}, {"id", id}});
}

// Removes a content row from the list (kept, marked with who removed it). An item it became
// stays in stock.
void deleteContentRow(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  if (companyOfEmployee(conn, ctx.in("respperson_id")) != company.asInt64())
    throw DatabaseError("Employee " + ctx.inText("respperson_id") + " does not belong to this company.");
  const Value id = ctx.in("containeditem_for_addstock_id");
  contentRow(conn, company, id);
  conn.execute("UPDATE containeditem_for_addstock SET deleted = 'Y', deletedby = :r WHERE containeditem_for_addstock_id = :id",
               {{"r", ctx.in("respperson_id")}, {"id", id}});
}

}  // namespace

void registerStockMoveProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_Add_itemassignnewgrid",
      {dateIn("itemhisdate"), intIn("newstoreloc"), intIn("resppersonid"), textIn("scrapflag", 1),
       textIn("sealnumber", 25), textIn("guid", 40), intIn("company_id")},
      assignBatch, true);
  add(cat, "UNIGUI_add_compounditem",
      {textIn("guid", 50), intIn("category_id"), intIn("subcategory_id"), intIn("itemtemplate_id"), textIn("barcode", 20),
       intIn("respperson_id"), textIn("itemtemplatename", 75), textIn("Verbiage", 100), textIn("r2cosmetic", 100),
       textIn("r2product", 100), textIn("datasanitization", 100), textIn("pallet", 1), textIn("gayloard", 1),
       textInOut("item_barcode", 20)},
      addCompoundItem, true);
  addListing(cat, "usp_fetch_contained_item_forstock", {textIn("item_barcode", 20), intIn("company_id")}, kContents);
  add(cat, "UNIGUI_add_contained_item_into_stock",
      {intIn("contained_id"), textIn("itembc", 20), intIn("itemtemplate_id"), intIn("company_id")},
      takeContentIntoStock, true);
  add(cat, "UNIGUI_del_containeditem_for_addstock",
      {intIn("containeditem_for_addstock_id"), intIn("company_id"), intIn("respperson_id")}, deleteContentRow, true);
}

}  // namespace db
