// One registration function per area file of database/procedures/. Each is called from
// registerProcedures() (database/procedures.cpp); add a new area there.
#pragma once

#include "platform/data/procedures.h"

namespace db {

// Each function takes the catalog by reference and adds its area's procedures to it. Each
// procedure is added by name, with its list of declared parameters and the handler that runs it,
// so calling one of these functions is all it takes to make an area's procedures known.
void registerCoreProcedures(data::ProcedureCatalog& cat);
void registerSessionProcedures(data::ProcedureCatalog& cat);
void registerCustomerListProcedures(data::ProcedureCatalog& cat);
void registerCustomerEditProcedures(data::ProcedureCatalog& cat);
void registerIntakeProcedures(data::ProcedureCatalog& cat);
void registerStockListingProcedures(data::ProcedureCatalog& cat);
void registerAccountingProcedures(data::ProcedureCatalog& cat);
void registerToolProcedures(data::ProcedureCatalog& cat);
void registerWalletProcedures(data::ProcedureCatalog& cat);
void registerWipeStationProcedures(data::ProcedureCatalog& cat);
void registerCarbonProcedures(data::ProcedureCatalog& cat);
void registerDashboardProcedures(data::ProcedureCatalog& cat);
void registerIncidentProcedures(data::ProcedureCatalog& cat);
void registerRouteProcedures(data::ProcedureCatalog& cat);
void registerCustomReportProcedures(data::ProcedureCatalog& cat);
void registerStockActionProcedures(data::ProcedureCatalog& cat);
void registerStockMoveProcedures(data::ProcedureCatalog& cat);
void registerStockImportProcedures(data::ProcedureCatalog& cat);
void registerSfaProcedures(data::ProcedureCatalog& cat);
void registerTemplateProcedures(data::ProcedureCatalog& cat);
// Defined in audit.cpp, where it adds sixteen procedures. They cover look-ups of templates, batch
// weights and pool movements, and the staging of audit children. They also cover the writing steps
// that book children, withdrawals, residuals and the finished audit.
void registerAuditProcedures(data::ProcedureCatalog& cat);
void registerItemReturnProcedures(data::ProcedureCatalog& cat);
void registerStockSalesProcedures(data::ProcedureCatalog& cat);
void registerWizardProcedures(data::ProcedureCatalog& cat);
void registerChecklistProcedures(data::ProcedureCatalog& cat);
void registerIntakeStagingProcedures(data::ProcedureCatalog& cat);

}  // namespace db
