// Procedures around an intake: the deductions offered for a subcategory, test conditions and
// deductions staged under a batch GUID, the serial numbers scanned for the next intake, and the
// acknowledgement of a job's special instructions. (The test conditions of a subcategory and the
// customer of a job are listed by the audit and template areas' procedures.)
//
// Job numbers, condition and deduction ids repeat nothing across tenants by themselves: each is
// looked up within the caller's company (the one passed, or the employee's).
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

Value employeesCompany(data::ProcContext& ctx) {
  return Value(static_cast<long long>(companyOfEmployee(ctx.conn, ctx.in("respperson_id"))));
}

std::string requireGuid(data::ProcContext& ctx) {
  const std::string g = trimmed(ctx.inText("guid"));
  if (g.empty()) throw DatabaseError("No batch GUID given.");
  return g;
}

// One staged row of a batch: the id must be one of the employee's company.
void stage(data::ProcContext& ctx, const char* idParam, const char* what, const char* table, const char* tempTable) {
  const Value company = employeesCompany(ctx);
  const std::string guid = requireGuid(ctx);
  const Value id = ctx.in(idParam);
  if (id.isNull()) throw DatabaseError(std::string(what) + " not given.");
  requireOwned(ctx.conn, what, table, idParam, id, company);
  ctx.conn.execute(std::string("INSERT INTO ") + tempTable + " (company_id, guid, " + idParam +
                       ", respperson_id) VALUES (:c, :g, :id, :r)",
                   {{"c", company}, {"g", guid}, {"id", id}, {"r", ctx.in("respperson_id")}});
}

}  // namespace

void registerIntakeStagingProcedures(data::ProcedureCatalog& cat) {
  addListing(cat, "UNIGUI_usp_fetch_deductions_for_catsubat",
             {intIn("category_id"), intIn("subcategory_id"), intIn("company_id")},
             "SELECT deduction_description_id, deduction_description FROM deduction_description "
             "WHERE category_id = :category_id AND subcategory_id = :subcategory_id AND company_id = :company_id "
             "ORDER BY deduction_description_id");

  add(cat, "UNIGUI_add_testconditions_temp", {intIn("testconditions_id"), intIn("respperson_id"), textIn("guid", 50)},
      [](data::ProcContext& ctx) { stage(ctx, "testconditions_id", "Test condition", "testconditions", "testconditions_temp"); });
  add(cat, "UNIGUI_add_deductions_temp",
      {intIn("deduction_description_id"), intIn("respperson_id"), textIn("guid", 50)},
      [](data::ProcContext& ctx) {
        stage(ctx, "deduction_description_id", "Deduction", "deduction_description", "deductions_temp");
      });

  // One scanned serial for the next intake, which books one item per serial of the batch.
  add(cat, "UNIGUI_add_serialno", {textIn("serialno", 50), textIn("guid", 50), intIn("company_id")},
      [](data::ProcContext& ctx) {
        const Value company = requireCompany(ctx);
        const std::string guid = requireGuid(ctx);
        const std::string serial = trimmed(ctx.inText("serialno"));
        if (serial.empty()) throw DatabaseError("No serial number given.");
        ctx.conn.execute("INSERT INTO serialno_temp (company_id, guid, serialno) VALUES (:c, :g, :s)",
                         {{"c", company}, {"g", guid}, {"s", serial}});
      });

  add(cat, "UNIGUI_add_spinstructions_noted", {intIn("jobno"), intIn("respperson_id")},
      [](data::ProcContext& ctx) {
        const Value company = employeesCompany(ctx);
        const Value job = ctx.in("jobno");
        if (job.isNull() || job.asInt64() <= 0) throw DatabaseError("No job given.");
        if (ctx.conn.select("SELECT 1 FROM vehicleschedule WHERE vehicleschedule_id = :j AND company_id = :c",
                            {{"j", job}, {"c", company}}).rows.empty())
          throw DatabaseError("Job " + job.asString() + " is not a job of this company.");
        ctx.conn.execute("INSERT INTO spinstructions_noted (company_id, jobnumber, respperson_id) VALUES (:c, :j, :r)",
                         {{"c", company}, {"j", job}, {"r", ctx.in("respperson_id")}});
      });
}

}  // namespace db
