// Job Status: one job's items, sales and labour on three pages, prepared by Process Throughput.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// A form whose controls are members created through make, each parented to the control given as
// the first argument; the constructor wires the data sources, columns and events.
class TUniFormStatus : public web::Form {
 public:
  explicit TUniFormStatus(web::Session& s);

  web::PageControl& UniPCDetail = make<web::PageControl>("UniPCDetail");
  web::TabSheet& UniTSJobStatus = make<web::TabSheet>(UniPCDetail, "UniTSJobStatus", "Job Status");
  web::TabSheet& UniTSJobSales = make<web::TabSheet>(UniPCDetail, "UniTSJobSales", "Job Sales");
  web::TabSheet& UniTSJobAccounting = make<web::TabSheet>(UniPCDetail, "UniTSJobAccounting", "Job Accounting");
  // The item order fixes the status letters the change handler sends: All, Complete, Partially
  // Complete, Yet to Start.
  web::RadioGroup& UniRadioGroup1 = make<web::RadioGroup>(
      UniTSJobStatus, "UniRadioGroup1", "Show Options",
      std::vector<std::string>{"Show All", "Show Complete", "Show Partially Complete", "Show Yet to Start"});
  web::DBGrid& UniDBGridJobStatus = make<web::DBGrid>(UniTSJobStatus, "UniDBGridJobStatus");
  web::DBGrid& UniDBGridSales = make<web::DBGrid>(UniTSJobSales, "UniDBGridSales");
  // Sits on the accounting page and exports only that page's dataset.
  web::Button& UniBExcel = make<web::Button>(UniTSJobAccounting, "UniBExcel", "Export to Excel");
  web::DBGrid& UniDBGridAccounting = make<web::DBGrid>(UniTSJobAccounting, "UniDBGridAccounting");

  void UniRadioGroup1ChangeValue();
  void UniDBGridJobStatusCellClick(int col);
  // Called for each cell while drawing; it only changes the font colour of the step columns.
  void UniDBGridJobStatusDrawColumnCell(const web::GridRow& row, int col, web::CellAttribs& attribs);
  void UniBExcelClick();
};

TUniFormStatus& UniFormStatus();
