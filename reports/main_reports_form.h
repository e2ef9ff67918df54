// The report viewer: runs one stored report definition of the session's company and shows its
// rows with the total weight, links from barcode and job-number columns to the companion
// application, and an XLSX export.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// Why a report definition's SQL may not run ("" when it may): it must be one SELECT (or
// WITH ... SELECT) using no parameter but :company_id, :respperson_id and :sclocation_id.
std::string reportSqlProblem(const std::string& sql);

class TMainReports : public web::Form {
 public:
  explicit TMainReports(web::Session& s);

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Button& btnPrint = make<web::Button>(UniPTop, "btnPrint", "&Export To Excel");
  web::Label& LabelTotalWeight = make<web::Label>(UniPTop, "LabelTotalWeight", "Total Weight =");
  web::Edit& UniEGuid = make<web::Edit>(UniPTop, "UniEGuid");
  web::DBGrid& GridMain = make<web::DBGrid>("GridMain");

  std::string ReportGuid;   // the definition shown, "" when none

  static constexpr const char* kNotFound = "Report not found";

 private:
  void UniFormBeforeShow();
  void OpenReport(const std::string& guid);
  void SizeColumns();
  void GridMainCellClick(int col);
};

TMainReports& MainReports();
