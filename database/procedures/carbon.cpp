// Storing a carbon footprint calculation of an item template.
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;

void addCarbonCalculation(data::ProcContext& ctx) {
  const data::Value company = ctx.in("company_id");
  requireOwned(ctx.conn, "Item template", "itemtemplate", "itemtemplate_id", ctx.in("itemtemplate_id"), company);
  // The template's footprint is the medium scenario's estimate: the realistic one of the four
  // (high and low bracket it, recycled is what reuse could reach). This figure is ours; the
  // calculator only shows it.
  const data::Value footprint = ctx.in("medval");
  ctx.conn.execute(
      "INSERT INTO carbon_calculation (company_id, itemtemplate_id, uom, description, highval, medval, lowval, "
      "recycleval, highval_calc, midval_calc, lowval_calc, recycleval_calc, carbon_footprint) VALUES (:company, "
      ":tpl, :uom, :description, :highval, :medval, :lowval, :recycleval, :highval_calc, :midval_calc, "
      ":lowval_calc, :recycleval_calc, :footprint)",
      {{"company", company}, {"tpl", ctx.in("itemtemplate_id")}, {"uom", ctx.in("uom")},
       {"description", ctx.in("description")}, {"highval", ctx.in("highval")}, {"medval", ctx.in("medval")},
       {"lowval", ctx.in("lowval")}, {"recycleval", ctx.in("recycleval")}, {"highval_calc", ctx.in("highval_calc")},
       {"midval_calc", ctx.in("midval_calc")}, {"lowval_calc", ctx.in("lowval_calc")},
       {"recycleval_calc", ctx.in("recycleval_calc")}, {"footprint", footprint}});
  ctx.setOut("carbon_output", footprint);
}

}  // namespace

void registerCarbonProcedures(data::ProcedureCatalog& cat) {
  add(cat, "Windows_add_carbon_calculation",
      {textIn("uom", 10), intIn("itemtemplate_id"), textIn("description", 100), floatIn("highval"), floatIn("medval"),
       floatIn("lowval"), floatIn("recycleval"), memoIn("highval_calc"), memoIn("midval_calc"), memoIn("lowval_calc"),
       memoIn("recycleval_calc"), {"carbon_output", FieldType::Float, 0, ParamDirection::InputOutput},
       intIn("company_id")},
      addCarbonCalculation, true);
}

}  // namespace db
