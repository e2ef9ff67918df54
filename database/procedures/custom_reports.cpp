// Procedures of custom reports: the columns a report does not show yet, adding one, and moving
// a column to another place. Every procedure takes the caller's company and touches only that
// company's reports.
#include "database/procedures/custom_reports.h"

#include <algorithm>
#include <set>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {

// A function-local static, so the list is built once, on the first call. Its order is the order in
// which fetchUnusedColumns lists unused columns, and its spelling is what addReportDetail stores,
// whatever case the caller typed.
const std::vector<std::string>& customReportColumns() {
  static const std::vector<std::string> columns = {
      "Item_Barcode",      "Item_Name",        "Serial_Number",      "Category_Name",   "SubCategory_Name",
      "ItemTemplate_Name", "JobNumber",        "Customer_Name",      "Origin_Location", "Current_Location",
      "Sublocation_Name",  "Employee",         "StockAdded_On",      "SoldDate",        "DestroyDate",
      "Weight",            "UOM",              "Grade_Abbreviation", "Manufacturer",    "Part_Number",
      "Asset_Tag",         "Target_Value",     "SoldAmount",         "SaleStatus",      "DataSanitizationStatus",
      "DataWipe",          "Carbon_Footprint", "BOL",                "Item_Description"};
  return columns;
}

namespace {

using namespace proc;
using data::Value;

// optionalId's null means no company was sent. Every procedure here stops on it, so no query below
// runs with a null company bind.
Value requireCompany(data::ProcContext& ctx) {
  const Value company = optionalId(ctx, "company_id");
  if (company.isNull()) throw data::DatabaseError("No company given.");
  return company;
}

// The report's field names in lower case.
std::set<std::string> fieldsOf(data::ProcContext& ctx, const Value& report, const Value& company) {
  // Names are lower-cased so that comparisons ignore case. For example, a stored "item_name"
  // counts as the column "Item_Name".
  std::set<std::string> out;
  for (const auto& r : ctx.conn.select("SELECT fieldname FROM customreport_detail WHERE customreport_header_id = :report "
                                       "AND company_id = :company",
                                       {{"report", report}, {"company", company}})
                           .rows)
    out.insert(data::lower(r[0].asString()));
  return out;
}

// Lists each known column whose lower-cased name is not among the report's fields, in
// customReportColumns order, as a one-column row set.
void fetchUnusedColumns(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value report = optionalId(ctx, "customreport_id");
  requireOwned(ctx.conn, "Report", "customreport_header", "customreport_header_id", report, company);
  const std::set<std::string> used = fieldsOf(ctx, report, company);
  data::RowSet out;
  out.columns = {{"name", data::FieldType::String, 128}};
  for (const std::string& c : customReportColumns())
    if (!used.count(data::lower(c))) out.rows.push_back({Value(c)});
  ctx.setRows(std::move(out));
}

void addReportDetail(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value report = optionalId(ctx, "customreport_header_id");
  requireOwned(ctx.conn, "Report", "customreport_header", "customreport_header_id", report, company);
  // Trimming and lower-casing let " WEIGHT " match "Weight". The error message still quotes the
  // text as it was sent.
  const std::string wanted = data::lower(data::trimmed(ctx.inText("fieldname")));
  const auto& all = customReportColumns();
  const auto column = std::find_if(all.begin(), all.end(), [&](const std::string& c) { return data::lower(c) == wanted; });
  if (column == all.end())
    throw data::DatabaseError("\"" + ctx.inText("fieldname") + "\" is not a column of the item report.");
  // A column that is already present is skipped without an error, so repeating the call adds no
  // duplicate row.
  if (fieldsOf(ctx, report, company).count(wanted)) return;   // already on the report
  // Stores the canonical spelling from customReportColumns, not the caller's text. The new field
  // goes one past the highest sort_order; on an empty report, COALESCE turns the missing MAX into
  // 0, so the first field gets 1.
  ctx.conn.execute(
      "INSERT INTO customreport_detail (customreport_header_id, company_id, fieldname, sort_order) "
      "SELECT :report, :company, :name, COALESCE(MAX(sort_order), 0) + 1 FROM customreport_detail "
      "WHERE customreport_header_id = :report AND company_id = :company",
      {{"report", report}, {"company", company}, {"name", *column}});
}

// Moves a field to a place of its report (below 1: first, beyond the last: last) and numbers
// the report's fields 1..n.
void updateSortOrder(data::ProcContext& ctx) {
  const Value company = requireCompany(ctx);
  const Value id = optionalId(ctx, "customreport_detail_id");
  // After this check the field exists in this company, so the lookup below always has a first row
  // to read.
  requireOwned(ctx.conn, "Report field", "customreport_detail", "customreport_detail_id", id, company);
  const Value report = ctx.conn.select("SELECT customreport_header_id FROM customreport_detail "
                                       "WHERE customreport_detail_id = :id",
                                       {{"id", id}})
                           .rows[0][0];
  // Ties in sort_order are broken by id, which gives a stable order to renumber from.
  std::vector<std::vector<Value>> fields =
      ctx.conn.select("SELECT customreport_detail_id, sort_order FROM customreport_detail "
                      "WHERE customreport_header_id = :report AND company_id = :company "
                      "ORDER BY sort_order, customreport_detail_id",
                      {{"report", report}, {"company", company}})
          .rows;
  const auto self = std::find_if(fields.begin(), fields.end(), [&](const auto& r) { return r[0].asInt64() == id.asInt64(); });
  std::vector<Value> moved = *self;
  // With the moved field taken out, the other fields keep their order and the field is inserted
  // back among them.
  fields.erase(self);
  // A null newsortorder moves the field to the first place.
  const int64_t wanted = ctx.in("newsortorder").isNull() ? 1 : ctx.in("newsortorder").asInt64();
  // For example, with 4 fields, 3 remain after the removal: a wanted place of 9 clamps to 4
  // (last), and -2 clamps to 1.
  const int64_t place = std::clamp<int64_t>(wanted, 1, static_cast<int64_t>(fields.size()) + 1);
  fields.insert(fields.begin() + (place - 1), std::move(moved));
  // Only rows whose sort_order is null or differs from its new 1-based place are written. For
  // example, moving the third of orders 1, 2, 3, 4 to place 1 rewrites three rows and leaves the
  // fourth at 4.
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i][1].isNull() || fields[i][1].asInt64() != static_cast<int64_t>(i + 1))
      ctx.conn.execute("UPDATE customreport_detail SET sort_order = :n WHERE customreport_detail_id = :id",
                       {{"n", static_cast<int64_t>(i + 1)}, {"id", fields[i][0]}});
}

}  // namespace

void registerCustomReportProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_usp_fetch_custom_report_unused_columns", {intIn("customreport_id"), intIn("company_id")},
      fetchUnusedColumns);
  add(cat, "UNIGUI_add_report_detail", {intIn("customreport_header_id"), textIn("fieldname", 100), intIn("company_id")},
      addReportDetail, true);
  // newsortorder may be left null, which updateSortOrder reads as place 1.
  add(cat, "UNIGUI_usp_update_customreport_sort_order",
      {intIn("customreport_detail_id"), intIn("newsortorder"), intIn("company_id")}, updateSortOrder, true);
}

}  // namespace db
