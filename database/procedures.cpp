/*
 * Fills the process-wide procedure catalog by calling each area's registration function in turn.
 * std::call_once runs that list once per process. Concurrent callers wait until it finishes, and
 * later calls return at once. If a registration throws, the flag stays unset and the next call
 * runs the whole list again.
 */
#include "database/procedures.h"

#include <mutex>

#include "database/procedures/areas.h"

namespace db {

void registerProcedures() {
  static std::once_flag once;
  std::call_once(once, [] {
    auto& cat = data::ProcedureCatalog::instance();
    registerCoreProcedures(cat);
    registerSessionProcedures(cat);
    registerCustomerListProcedures(cat);
    registerCustomerEditProcedures(cat);
    registerIntakeProcedures(cat);
    registerStockListingProcedures(cat);
    registerAccountingProcedures(cat);
    registerToolProcedures(cat);
    registerWalletProcedures(cat);
    registerWipeStationProcedures(cat);
    registerCarbonProcedures(cat);
    registerDashboardProcedures(cat);
    registerIncidentProcedures(cat);
    registerRouteProcedures(cat);
    registerCustomReportProcedures(cat);
    registerStockActionProcedures(cat);
    registerStockMoveProcedures(cat);
    registerStockImportProcedures(cat);
    registerSfaProcedures(cat);
    registerTemplateProcedures(cat);
    registerAuditProcedures(cat);
    registerItemReturnProcedures(cat);
    registerStockSalesProcedures(cat);
    registerWizardProcedures(cat);
    registerChecklistProcedures(cat);
    registerIntakeStagingProcedures(cat);
  });
}

}  // namespace db
