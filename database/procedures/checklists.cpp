// Running a checklist: its items, one stored result per answered item, and the CAPA a run may raise.
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;

// Checklists are kept per company; every location of it runs the same items, so the location
// the caller sends does not narrow them.
const char* const kItemsSql =
    "SELECT i.checklist_items_id, i.checklist_title, i.checklist_description, c.checklist_name "
    "FROM checklist_items i JOIN checklist c ON c.checklist_id = i.checklist_id "
    "WHERE i.checklist_id = :checklist_id AND c.company_id = :company_id "
    "ORDER BY i.sort_order, i.checklist_items_id";

void addChecklistResult(data::ProcContext& ctx) {
  const data::Value company(static_cast<long long>(companyOfEmployee(ctx.conn, ctx.in("respperson_id"))));
  requireOwned(ctx.conn, "Checklist", "checklist", "checklist_id", ctx.in("checklistid"), company);
  // The checklist may have been edited since the form listed its items.
  if (ctx.conn.select("SELECT 1 FROM checklist_items WHERE checklist_items_id = :item AND checklist_id = :list "
                      "AND company_id = :company",
                      {{"item", ctx.in("checklistitemid")}, {"list", ctx.in("checklistid")}, {"company", company}})
          .rows.empty())
    throw data::DatabaseError("Checklist item " + ctx.inText("checklistitemid") +
                              " is no longer part of this checklist.");
  if (ctx.isNull("result") || ctx.inText("result").empty()) throw data::DatabaseError("A result is required.");
  ctx.conn.execute(
      "INSERT INTO checklist_results (company_id, checklist_id, checklist_items_id, respperson_id, result, comments) "
      "VALUES (:company, :list, :item, :resp, :result, :comments)",
      {{"company", company}, {"list", ctx.in("checklistid")}, {"item", ctx.in("checklistitemid")},
       {"resp", ctx.in("respperson_id")}, {"result", ctx.in("result")}, {"comments", ctx.in("comments")}});
}

// An open CAPA named after the checklist, dated today; CAPA Maintenance fills in the rest.
void addCapa(data::ProcContext& ctx) {
  requireOwned(ctx.conn, "Checklist", "checklist", "checklist_id", ctx.in("checklists_id"), ctx.in("company_id"));
  ctx.conn.execute(
      "INSERT INTO capa (company_id, capa_date, checklist_id, capa_title, closed) "
      "SELECT company_id, CURRENT_DATE, checklist_id, checklist_name, 'N' FROM checklist WHERE checklist_id = :list",
      {{"list", ctx.in("checklists_id")}});
}

}  // namespace

void registerChecklistProcedures(data::ProcedureCatalog& cat) {
  addListing(cat, "UNIGUI_Usp_Fetch_checklistitems_list",
             {intIn("checklist_id"), intIn("sclocation_id"), intIn("company_id")}, kItemsSql);
  // A result keeps every option ticked, however many: no size limit on it.
  add(cat, "UNIGUI_Add_checklistresults",
      {intIn("checklistid"), intIn("checklistitemid"), memoIn("comments"), memoIn("result"), intIn("respperson_id")},
      addChecklistResult, true);
  add(cat, "UNIGUI_usp_add_capa", {intIn("checklists_id"), intIn("company_id")}, addCapa, true);
}

}  // namespace db
