// Procedures of the category set wizard: creating a category set (category, subcategories and
// templates) in one go, listing a company's sets for review, filling in the templates' missing
// values in bulk, linking templates to a compound template, and deleting templates or the whole
// of what the wizard made. A template that has items is never deleted.
#include <cmath>
#include <string>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

// The longest names the catalogue's columns hold.
constexpr size_t kMaxCatalogueName = 100;
constexpr size_t kMaxTemplateName = 150;

// Gives the trimmed text as a std::string of its own for the checks and binds below.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// Every procedure that names a company passes through here first. A missing, zero or negative id
// is refused before any other check.
Value requireCompany(data::ProcContext& ctx) {
  const Value c = ctx.in("company_id");
  if (c.isNull() || c.asInt64() <= 0) throw DatabaseError("No company given.");
  // A logged-in session works for its own company only.
  if (const auto& tenant = ctx.conn.tenant(); tenant && *tenant != c.asInt64())
    throw DatabaseError("Company " + c.asString() + " is not the company of this session.");
  // The id is rebuilt as a long long, so every later bind carries the same 64-bit integer.
  return Value(static_cast<long long>(c.asInt64()));
}

// Trims first, so a name of only spaces counts as empty and the length check measures the trimmed
// text. size() counts bytes, so a name with multi-byte letters reaches the limit sooner.
std::string requireName(data::ProcContext& ctx, const char* param, const char* what, size_t maxLength) {
  const std::string name = trimmed(ctx.inText(param));
  if (name.empty()) throw DatabaseError(std::string(what) + " cannot be empty.");
  if (name.size() > maxLength)
    throw DatabaseError(std::string(what) + " \"" + name + "\" is longer than " + std::to_string(maxLength) +
                        " characters.");
  return name;
}

// The type letter of a template: S simple, C composite, R compounded, A assay, P placeholder,
// V service. A template given no type is a simple one.
std::string templateType(data::ProcContext& ctx) {
  // An empty or missing type falls back to "S" before any check.
  std::string t = trimmed(ctx.inText("itemtemplate_type"));
  if (t.empty()) return "S";
  // Upper-casing lets "r" pass as "R".
  for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The length test is needed because find also matches longer pieces of "SCRAPV". For example,
  // "SC" would be found at position 0 and pass without it.
  if (t.size() != 1 || std::string("SCRAPV").find(t) == std::string::npos)
    throw DatabaseError("\"" + t + "\" is no template type (S, C, R, A, P or V).");
  return t;
}

// Null when there are no rows. A MIN() over no matching rows returns one row holding NULL, so that
// case is null too, and findOrInsert then inserts.
Value firstValue(const data::RowSet& rs) { return rs.rows.empty() ? Value() : rs.rows[0][0]; }

// The row of that name, or a new one marked as the wizard's.
Value findOrInsert(data::Connection& conn, const std::string& findSql, const std::string& insertSql,
                   const data::Binds& binds, const char* key) {
  // The same binds serve the lookup and the insert, so both statements must use the same marker
  // names.
  const Value found = firstValue(conn.select(findSql, binds));
  if (!found.isNull()) return found;
  // conn.insert gives the new row's key, read from the column named by key.
  return Value(static_cast<long long>(conn.insert(insertSql, binds, key)));
}

// Checks every input before it writes anything, so a bad template name or type leaves no new
// category or subcategory behind. Writes run in this order: category, then the subcategory under
// that category's id, then the template under both.
void addCategorySet(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const std::string category = requireName(ctx, "category_name", "The category name", kMaxCatalogueName);
  const std::string subcategory = requireName(ctx, "subcategory_name", "The subcategory name", kMaxCatalogueName);
  const std::string name = requireName(ctx, "itemtemplate_name", "The template name", kMaxTemplateName);
  const std::string type = templateType(ctx);

  // When a company has the same category name more than once, MIN picks the lowest id.
  const Value categoryId = findOrInsert(
      conn, "SELECT MIN(category_id) FROM category WHERE company_id = :c AND category_name = :n",
      "INSERT INTO category (company_id, category_name, wizard) VALUES (:c, :n, 'Y')",
      {{"c", company}, {"n", category}}, "category_id");
  // The subcategory is looked up inside the chosen category. The same name under another category
  // therefore makes a new row.
  const Value subcategoryId = findOrInsert(
      conn,
      "SELECT MIN(subcategory_id) FROM subcategory WHERE company_id = :c AND category_id = :cat "
      "AND subcategory_name = :n",
      "INSERT INTO subcategory (company_id, category_id, subcategory_name, wizard) VALUES (:c, :cat, :n, 'Y')",
      {{"c", company}, {"cat", categoryId}, {"n", subcategory}}, "subcategory_id");
  // A template the subcategory already has stays as it is (submitting the same screen twice
  // makes nothing twice).
  findOrInsert(conn,
               "SELECT MIN(itemtemplate_id) FROM itemtemplate WHERE company_id = :c AND subcategory_id = :sub "
               "AND itemtemplate_name = :n",
               "INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, "
               "wizard) VALUES (:c, :cat, :sub, :n, :type, 'Y')",
               {{"c", company}, {"cat", categoryId}, {"sub", subcategoryId}, {"n", name}, {"type", type}},
               "itemtemplate_id");
}

// A template of the company with no items booked on it (nor compounds made from it) is removed;
// links of other templates to it go with it.
bool deleteTemplateWithoutItems(data::Connection& conn, const Value& company, const Value& tpl) {
  // A template counts as used when an item names it either as its template or as its compound
  // template.
  const bool used = !conn.select("SELECT 1 FROM item WHERE company_id = :c AND (itemtemplate_id = :t "
                                 "OR compound_itemtemplate_id = :t)",
                                 {{"c", company}, {"t", tpl}})
                         .rows.empty();
  if (used) return false;
  // Links from other templates are cleared first, so no template points at the removed id.
  conn.execute("UPDATE itemtemplate SET linkcompound_itemtemplate_id = NULL WHERE company_id = :c "
               "AND linkcompound_itemtemplate_id = :t",
               {{"c", company}, {"t", tpl}});
  conn.execute("DELETE FROM itemtemplate WHERE company_id = :c AND itemtemplate_id = :t", {{"c", company}, {"t", tpl}});
  return true;
}

// Sets status to "D" when the template was deleted and "E" when items kept it. The ownership check
// runs before anything is changed.
void deleteTemplate(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value tpl = optionalId(ctx, "itemtemplate_id");
  if (tpl.isNull()) throw DatabaseError("No template given.");
  requireOwned(ctx.conn, "Template", "itemtemplate", "itemtemplate_id", tpl, company);
  ctx.setOut("status", deleteTemplateWithoutItems(ctx.conn, company, tpl) ? "D" : "E");
}

// Everything the wizard made for the company: its templates that have no items, then its
// subcategories and categories that are left empty.
void deleteWizardCategorySets(data::ProcContext& ctx) {
  // The order matters: templates go first so their subcategories can become empty, and
  // subcategories go before categories. A wizard template with items keeps its subcategory and
  // category, because the NOT EXISTS tests still find it.
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  int removed = 0;
  const auto templates = conn.select(
      "SELECT itemtemplate_id FROM itemtemplate WHERE company_id = :c AND wizard = 'Y' ORDER BY itemtemplate_id",
      {{"c", company}});
  // removed counts only deleted templates. Kept ones add nothing.
  for (const auto& row : templates.rows) removed += deleteTemplateWithoutItems(conn, company, row[0]) ? 1 : 0;
  conn.execute("DELETE FROM subcategory WHERE company_id = :c AND wizard = 'Y' AND NOT EXISTS "
               "(SELECT 1 FROM itemtemplate t WHERE t.subcategory_id = subcategory.subcategory_id) AND NOT EXISTS "
               "(SELECT 1 FROM item i WHERE i.subcategory_id = subcategory.subcategory_id)",
               {{"c", company}});
  conn.execute("DELETE FROM category WHERE company_id = :c AND wizard = 'Y' AND NOT EXISTS "
               "(SELECT 1 FROM subcategory s WHERE s.category_id = category.category_id) AND NOT EXISTS "
               "(SELECT 1 FROM itemtemplate t WHERE t.category_id = category.category_id) AND NOT EXISTS "
               "(SELECT 1 FROM item i WHERE i.category_id = category.category_id)",
               {{"c", company}});
  // The return value is the number of templates removed. Removed subcategories and categories are
  // not counted.
  ctx.setReturnValue(removed);
}

// Lists the company's templates with their category, subcategory, linked compound, label layout
// and sales unit names. The type letter is also shown spelled out. Binds grow only with the
// filters actually given.
void fetchCategorySet(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  std::string sql =
      "SELECT c.category_name, s.subcategory_name, t.itemtemplate_name, lt.itemtemplate_name AS Linkedtemplatename, "
      "CASE t.category_type WHEN 'S' THEN 'Simple' WHEN 'C' THEN 'Composite' WHEN 'R' THEN 'Compounded' "
      "WHEN 'A' THEN 'Assay' WHEN 'P' THEN 'Placeholder' WHEN 'V' THEN 'Service' ELSE t.category_type END "
      "AS itemtype_name, t.r2v3verbage AS R2V3Verbage, t.r2cosmeticdescription, "
      "t.r2productfunctionality AS R2ProductFunctionality, t.datasanitizationstatus AS DataSanitizationStatus, "
      "t.weight, t.tareweight, t.uom, t.tareuom, t.carbon_footprint, t.processing_cost AS Processing_Cost, "
      "t.target_value AS TARGET_VALUE, t.defaultactivity, t.incoming AS inbound, t.outgoing AS outbound, "
      "b.bclayout_name AS BCLayout_name, u.uom_name AS SalesUOMName, c.category_id, s.subcategory_id, "
      "t.itemtemplate_id, t.salesuom, t.bclayout_id, t.autocreated, t.linkcompound_itemtemplate_id AS "
      "linkedtemplateid, t.category_type AS itemtype_abbreviation "
      "FROM itemtemplate t "
      "JOIN category c ON c.category_id = t.category_id AND c.company_id = t.company_id "
      "JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
      "LEFT JOIN itemtemplate lt ON lt.itemtemplate_id = t.linkcompound_itemtemplate_id "
      "AND lt.company_id = t.company_id "
      "LEFT JOIN bclayout b ON b.bclayout_id = t.bclayout_id AND b.company_id = t.company_id "
      "LEFT JOIN salesuom u ON u.uom_id = t.salesuom AND u.company_id = t.company_id "
      "WHERE t.company_id = :company";
  data::Binds binds{{"company", company}};
  // Trimmed, and case does not matter. Any value other than Y lists wizard and non-wizard
  // templates alike.
  if (data::iequals(trimmed(ctx.inText("wizard")), "Y")) sql += " AND t.wizard = 'Y'";
  // Only N narrows the list, leaving out templates whose autocreated is Y.
  if (data::iequals(trimmed(ctx.inText("autocreated")), "N")) sql += " AND t.autocreated <> 'Y'";
  const std::pair<const char*, const char*> filters[] = {
      {"category_id", "t.category_id"}, {"subcategory_id", "t.subcategory_id"}, {"itemtemplate_id", "t.itemtemplate_id"}};
  // A filter is added only where optionalId yields a value, and its bind uses the parameter's own
  // name.
  for (const auto& [param, column] : filters) {
    const Value id = optionalId(ctx, param);
    if (id.isNull()) continue;
    sql += std::string(" AND ") + column + " = :" + param;
    binds.emplace_back(param, id);
  }
  // The names the grid sorts by: its columns' field names.
  static const std::vector<std::pair<std::string, std::string>> kSort = {
      {"category_name", "c.category_name"}, {"subcategory_name", "s.subcategory_name"},
      {"itemtemplate_name", "t.itemtemplate_name"}, {"Linkedtemplatename", "lt.itemtemplate_name"},
      {"itemtype_name", "t.category_type"}, {"R2V3Verbage", "t.r2v3verbage"},
      {"r2cosmeticdescription", "t.r2cosmeticdescription"}, {"R2ProductFunctionality", "t.r2productfunctionality"},
      {"DataSanitizationStatus", "t.datasanitizationstatus"}, {"weight", "t.weight"}, {"tareweight", "t.tareweight"},
      {"uom", "t.uom"}, {"tareuom", "t.tareuom"}, {"carbon_footprint", "t.carbon_footprint"},
      {"Processing_Cost", "t.processing_cost"}, {"TARGET_VALUE", "t.target_value"},
      {"defaultactivity", "t.defaultactivity"}, {"inbound", "t.incoming"}, {"outbound", "t.outgoing"},
      {"BCLayout_name", "b.bclayout_name"}, {"SalesUOMName", "u.uom_name"}};
  // The caller's sort name is matched against kSort, so only listed columns reach the SQL.
  sql += orderByClause(kSort, trimmed(ctx.inText("sortby")), trimmed(ctx.inText("ascdesc")));
  // Appended with a comma, so it extends the ORDER BY list from orderByClause and gives rows with
  // equal sort values a fixed order.
  sql += ", t.itemtemplate_id";
  ctx.setRows(ctx.conn.select(sql, binds));
}

// One value of the bulk update: nothing typed (an empty text, a zero) changes nothing; with
// overwrite off only a template's empty value is filled.
struct Assignments {
  // With overwrite on, a given value replaces the stored one. With it off, the value fills the
  // column only where it is empty.
  bool overwrite;
  // Comma-joined "column = ..." pieces of the UPDATE's SET list.
  std::string sets;
  data::Binds binds;

  // Markers are numbered by how many binds exist already, and that count includes name and type.
  // For example, with only the name bound, a weight of 5 gets v1. With overwrite off this gives
  // "weight = CASE WHEN weight IS NULL OR weight = 0 THEN :v1 ELSE weight END".
  void add(const char* column, const Value& v, bool emptyWhenZero) {
    const std::string mark = "v" + std::to_string(binds.size());
    binds.emplace_back(mark, v);
    std::string empty = std::string(column) + " IS NULL";
    if (emptyWhenZero) empty += std::string(" OR ") + column + " = 0";
    else empty += std::string(" OR ") + column + " = ''";
    sets += std::string(sets.empty() ? "" : ", ") + column + " = " +
            (overwrite ? ":" + mark : "CASE WHEN " + empty + " THEN :" + mark + " ELSE " + column + " END");
  }
  // An empty text is skipped, so a text column can never be cleared this way.
  void text(const char* column, const std::string& t) {
    if (!t.empty()) add(column, Value(t), false);
  }
  // A null reads as 0 and a zero is skipped, so no number can be set to zero here. Infinity and
  // NaN are refused.
  void number(data::ProcContext& ctx, const char* column, const char* param, const char* what) {
    const Value& v = ctx.in(param);
    const double d = v.isNull() ? 0.0 : v.asFloat();
    if (!std::isfinite(d)) throw DatabaseError(std::string(what) + " is not a number.");
    if (d != 0.0) add(column, Value(d), true);
  }
  // A null id is skipped. Ids count zero as empty when filling.
  void id(const char* column, const Value& v) {
    if (!v.isNull()) add(column, v, true);
  }
};

// Builds one UPDATE from the values given, after checking the company, the template and any
// referenced sales unit or layout.
void updateWizardTemplate(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value company = requireCompany(ctx);
  const Value tpl = optionalId(ctx, "itemtemplate_id");
  if (tpl.isNull()) throw DatabaseError("No template given.");
  requireOwned(conn, "Template", "itemtemplate", "itemtemplate_id", tpl, company);
  // Any other value, or none, means fill-only.
  const bool overwrite = data::iequals(trimmed(ctx.inText("Overwrite")), "Y");
  Assignments a{overwrite, {}, {}};

  // A new name (only one template at a time is renamed) and the type are no "empty" values:
  // they are set as given.
  const std::string name = trimmed(ctx.inText("ItemTemplate_name"));
  // The length is checked before emptiness, but an empty name is not an error. It just leaves the
  // name unchanged.
  if (name.size() > kMaxTemplateName)
    throw DatabaseError("The template name is longer than " + std::to_string(kMaxTemplateName) + " characters.");
  if (!name.empty()) {
    a.binds.emplace_back("name", Value(name));
    // Assigned rather than appended, since the name is always the first piece.
    a.sets = "itemtemplate_name = :name";
  }
  if (overwrite) {
    // Only when overwriting. Because templateType gives S for an empty type, overwriting without a
    // type resets the template to simple.
    a.binds.emplace_back("type", Value(templateType(ctx)));
    a.sets += std::string(a.sets.empty() ? "" : ", ") + "category_type = :type";
  }

  a.number(ctx, "target_value", "TARGET_VALUE", "The target value");
  a.number(ctx, "weight", "WEIGHT", "The weight");
  a.number(ctx, "tareweight", "tareweight", "The tare weight");
  a.number(ctx, "processing_cost", "Processing_Cost", "The process cost");
  a.number(ctx, "carbon_footprint", "carbon_footprint", "The carbon cost");
  a.text("uom", trimmed(ctx.inText("UOM")));
  a.text("tareuom", trimmed(ctx.inText("tareuom")));
  const Value salesUom = optionalId(ctx, "SALESUOM");
  // Each referenced row must belong to the company before it is assigned.
  if (!salesUom.isNull()) requireOwned(conn, "Sales unit", "salesuom", "uom_id", salesUom, company);
  a.id("salesuom", salesUom);
  const Value layout = optionalId(ctx, "bclayout_id");
  if (!layout.isNull()) requireOwned(conn, "Label layout", "bclayout", "bclayout_id", layout, company);
  a.id("bclayout_id", layout);
  a.text("r2v3verbage", trimmed(ctx.inText("R2V3Verbage")));
  a.text("r2cosmeticdescription", trimmed(ctx.inText("r2cosmeticdescription")));
  a.text("r2productfunctionality", trimmed(ctx.inText("R2ProductFunctionality")));
  // "Not Set" arrives as its first letter: no activity chosen.
  std::string activity = trimmed(ctx.inText("defaultactivity"));
  for (char& ch : activity) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Trimmed and upper-cased, so "s" is stored as "S". Empty and N leave the column unchanged, and
  // anything else is refused.
  if (activity == "S" || activity == "R" || activity == "E") a.text("defaultactivity", activity);
  else if (!activity.empty() && activity != "N")
    throw DatabaseError("\"" + activity + "\" is no default activity (S, R or E).");
  // The mass-balance flags always hold Y or N, so they are written only when overwriting.
  if (overwrite) {
    // Anything but Y, blank included, is written as N.
    for (const auto& [column, param] : {std::pair{"incoming", "incoming"}, std::pair{"outgoing", "outgoing"}}) {
      a.binds.emplace_back(param, Value(data::iequals(trimmed(ctx.inText(param)), "Y") ? "Y" : "N"));
      a.sets += std::string(a.sets.empty() ? "" : ", ") + column + " = :" + param;
    }
  }
  // When nothing was given, no UPDATE runs and no return value is set.
  if (a.sets.empty()) return;
  // The key binds come last. Their names c and t cannot clash with the numbered v markers.
  a.binds.emplace_back("c", company);
  a.binds.emplace_back("t", tpl);
  conn.execute("UPDATE itemtemplate SET " + a.sets + " WHERE company_id = :c AND itemtemplate_id = :t", a.binds);
  // Signals that one update was sent.
  ctx.setReturnValue(1);
}

// A template linked to a compound template: both of the same company (the session's, when it
// has one), and the compound one of type R.
void updateLinkedCompound(data::ProcContext& ctx) {
  auto& conn = ctx.conn;
  const Value tpl = optionalId(ctx, "itemtemplate_id");
  const Value compound = optionalId(ctx, "linkcompound_itemtemplate_id");
  if (tpl.isNull() || compound.isNull()) throw DatabaseError("Choose a template and a compound template to link.");
  // The join pairs the two rows by id, so a missing template or compound template gives no rows
  // and fails the next check.
  const auto rows = conn.select(
      "SELECT t.company_id, k.company_id, k.category_type FROM itemtemplate t, itemtemplate k "
      "WHERE t.itemtemplate_id = :t AND k.itemtemplate_id = :k",
      {{"t", tpl}, {"k", compound}});
  const auto& tenant = conn.tenant();
  if (rows.rows.empty() || rows.rows[0][0].asInt64() != rows.rows[0][1].asInt64() ||
      (tenant && *tenant != rows.rows[0][0].asInt64()))
    throw DatabaseError("Template " + tpl.asString() + " and compound template " + compound.asString() +
                        " are not templates of this company.");
  // Column 2 is the compound template's type letter.
  if (rows.rows[0][2].asString() != "R")
    throw DatabaseError("Template " + compound.asString() + " is no compound template.");
  // Reached only when the template is itself of type R.
  if (tpl.asInt64() == compound.asInt64()) throw DatabaseError("A compound template cannot be linked to itself.");
  // No company condition is needed here, since both rows were checked above.
  conn.execute("UPDATE itemtemplate SET linkcompound_itemtemplate_id = :k WHERE itemtemplate_id = :t",
               {{"t", tpl}, {"k", compound}});
}

void fetchSalesUom(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  // UPDATE_TYPE is always null, kept so the result has the columns the caller expects.
  ctx.setRows(ctx.conn.select("SELECT uom_id AS UOM_ID, uom_name AS UOM_NAME, CAST(NULL AS VARCHAR(10)) AS UOM_TYPE, "
                              "company_id FROM salesuom WHERE company_id = :c ORDER BY uom_name",
                              {{"c", company}}));
}

}  // namespace

// Procedures that change data are registered with writes set to true. The two lists are registered
// without it.
void registerWizardProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_add_categoryset",
      {textIn("category_name", 50), textIn("subcategory_name", 60), textIn("itemtemplate_name", 200),
       textIn("itemtemplate_type", 1), intIn("company_id")},
      addCategorySet, /*writes=*/true);
  add(cat, "UNIGUI_del_wizard_catset", {intIn("company_id")}, deleteWizardCategorySets, /*writes=*/true);
  add(cat, "UNIGUI_usp_fetch_category_set",
      {intIn("company_id"), textIn("wizard", 1), intIn("category_id"), intIn("subcategory_id"),
       intIn("itemtemplate_id"), textIn("autocreated", 1), textIn("sortby", 25), textIn("ascdesc", 1)},
      fetchCategorySet);
  add(cat, "UNIGUI_usp_update_wizard_itemtemplate",
      {intIn("itemtemplate_id"), textIn("ItemTemplate_name", 200), floatIn("TARGET_VALUE"), floatIn("WEIGHT"),
       textIn("UOM", 15), intIn("SALESUOM"), intIn("bclayout_id"), floatIn("tareweight"), textIn("tareuom", 15),
       floatIn("Processing_Cost"), textIn("incoming", 1), textIn("outgoing", 1), floatIn("carbon_footprint"),
       textIn("R2V3Verbage", 100), textIn("r2cosmeticdescription", 100), textIn("R2ProductFunctionality", 100),
       textIn("defaultactivity", 1), textIn("Overwrite", 1), textIn("itemtemplate_type", 1), intIn("company_id")},
      updateWizardTemplate, /*writes=*/true);
  add(cat, "UNIGUI_update_linked_compound", {intIn("itemtemplate_id"), intIn("linkcompound_itemtemplate_id")},
      updateLinkedCompound, /*writes=*/true);
  add(cat, "UNIGUI_del_template", {intIn("itemtemplate_id"), intIn("company_id"), textInOut("status", 1)},
      deleteTemplate, /*writes=*/true);
  // The sales unit list reads rows only, so it is registered without writes.
  add(cat, "UNIGUI_Usp_Fetch_Salesuom", {intIn("company_id")}, fetchSalesUom);
}

}  // namespace db
