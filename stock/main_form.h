// Process Throughput: the tenant's jobs in processing, one row per job, with their priority, sort
// progress, data handling and IT-room state edited in place.
#pragma once

#include <string>
#include <vector>

#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TMainForm : public web::Form {
 public:
  explicit TMainForm(web::Session& s);

  // ---- the fixed pick lists
  std::vector<std::string> PriorityValues, DataCertValues, ITRoomValues;
  // ---- the row whose cell is being edited
  int GridJobNumber = 0;
  std::string GridITRoomstatus, GridOld_sortprocess, GridDataCert, Gridpriority;

  web::Panel& pnlTop = make<web::Panel>("pnlTop");
  web::Button& btnExcelExport = make<web::Button>(pnlTop, "btnExcelExport", "&Export To Excel");
  web::ComboBox& UniCBFilterBy = make<web::ComboBox>(pnlTop, "UniCBFilterBy");
  web::Label& UniLabelWelcome = make<web::Label>(pnlTop, "UniLabelWelcome");
  web::Edit& UniEFilterJob = make<web::Edit>(pnlTop, "UniEFilterJob");
  web::Edit& UniECustomerSearch = make<web::Edit>(pnlTop, "UniECustomerSearch");
  web::CheckBox& UniCBExcludeClosed = make<web::CheckBox>(pnlTop, "UniCBExcludeClosed", "Exclude Closed Jobs", true);
  web::DBGrid& GridMain = make<web::DBGrid>("GridMain");

  void UniFormCreate();
  void UniFormBeforeShow();
  void UniCBFilterByCloseUp();
  void UniCBExcludeClosedChange();
  void UniECustomerSearchChange();
  void UniEFilterJobChange();
  void GridMainCellClick(int col);
  void GridMainDblClick();
  void GridMainColumnFilter(int col, const std::string& text);
  void GridMainSetCellValue(int col, std::string& value, bool& accept);
  void btnExcelExportClick();

 private:
  // The grid shows again what is stored.
  void refreshGrid();
};

TMainForm& MainForm();
