// The recycling dashboard: the weights (or carbon footprint) of the tenant's items added in a
// date range, narrowed by the organisation tree (entity, locations, groups, customers, jobs),
// as a grid with drill-down from category to sub-category to template and as a pie chart; and
// the productivity and hours of the employees of one role.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/chart.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"
#include "platform/web/treeview.h"

class TUniFDashboard : public web::Form {
 public:
  // Builds and wires every control and dataset. The roles, the tree and the defaults are loaded
  // only when the form is about to show.
  explicit TUniFDashboard(web::Session& s);
  ~TUniFDashboard() override;

  // ---- form state
  int MinVal = 1;
  // Drill-down filters: 0 means none. At most one of them is non-zero after a drill.
  int catID = 0, SubID = 0;
  // Counts drill-downs since the last reset. Only values 1 and 2 change the filters.
  int DisplayLevel = 0;
  // Filled by GetValues from the checked tree nodes: location, customer and job ids as text, and
  // the group by name. An empty string means no node is checked at that level.
  std::string Locations, Groups, Customers, Jobs;

  // ---- the tree and the top panel
  web::TreeView& UniTreeView = make<web::TreeView>("UniTreeView");
  web::Panel& UniPanelMain = make<web::Panel>("UniPanelMain");
  // Created inside UniPanelMain, so the filter bar sits above the total and the pages.
  web::Panel& UniPanelTop = make<web::Panel>(UniPanelMain, "UniPanelTop");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPanelTop, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPanelTop, "UniDTPTo");
  web::ComboBox& UniCBWeightOrCarbon =
      make<web::ComboBox>(UniPanelTop, "UniCBWeightOrCarbon", std::vector<std::string>{"Weights", "Carbon Footprint"});
  web::ComboBox& UniLevelCombo = make<web::ComboBox>(
      UniPanelTop, "UniLevelCombo", std::vector<std::string>{"Everything", "Category", "Sub Category", "Template"});
  // The blank third item maps to display type "D", like "Detail".
  web::ComboBox& UniCBDataDetail =
      make<web::ComboBox>(UniPanelTop, "UniCBDataDetail", std::vector<std::string>{"Summary", "Detail", ""});
  // Hidden, and holds "S" or "D". It is the value the refresh actually sends as displaytype.
  web::Edit& UniEditDisplayType = make<web::Edit>(UniPanelTop, "UniEditDisplayType", "S");
  web::Edit& UniEMinWeight = make<web::Edit>(UniPanelTop, "UniEMinWeight", "1");
  web::Button& BRefreshData = make<web::Button>(UniPanelTop, "BRefreshData", "Refresh Data");
  web::Label& UniLabelTotal = make<web::Label>(UniPanelMain, "UniLabelTotal");

  // ---- pages
  web::PageControl& UniPageControl1 = make<web::PageControl>(UniPanelMain, "UniPageControl1");
  web::TabSheet& UniTSGraph = make<web::TabSheet>(UniPageControl1, "UniTSGraph", "Graph");
  web::CheckBox& UniCBShowUnits = make<web::CheckBox>(UniTSGraph, "UniCBShowUnits", "Show Units");
  web::Button& UniBSaveGraph = make<web::Button>(UniTSGraph, "UniBSaveGraph", "Save Graph to File");
  web::Chart& UniChart1 = make<web::Chart>(UniTSGraph, "UniChart1");
  web::TabSheet& UniTSData = make<web::TabSheet>(UniPageControl1, "UniTSData", "Data");
  web::Button& UniBExportExcel = make<web::Button>(UniTSData, "UniBExportExcel", "Export to Excel");
  web::DBGrid& UniHGridReport = make<web::DBGrid>(UniTSData, "UniHGridReport");
  web::TabSheet& UniTSControl = make<web::TabSheet>(UniPageControl1, "UniTSControl", "Control View");
  web::Memo& UniMemoControl = make<web::Memo>(UniTSControl, "UniMemoControl");
  web::TabSheet& UniTSProductivity = make<web::TabSheet>(UniPageControl1, "UniTSProductivity", "Productivity");
  web::DBLookupComboBox& UniDBLookupComboBox1 = make<web::DBLookupComboBox>(UniTSProductivity, "UniDBLookupComboBox1");
  web::CheckBox& UniCBExcludeZero = make<web::CheckBox>(UniTSProductivity, "UniCBExcludeZero", "Exclude 0 Count");
  web::CheckBox& UniCBTodayOnly = make<web::CheckBox>(UniTSProductivity, "UniCBTodayOnly", "Today Only");
  web::CheckBox& UniCBShowHourly = make<web::CheckBox>(UniTSProductivity, "UniCBShowHourly", "Show Hourly");
  web::Button& UniBExcelExport = make<web::Button>(UniTSProductivity, "UniBExcelExport", "Excel Export");
  web::DBGrid& UniHGProductivity = make<web::DBGrid>(UniTSProductivity, "UniHGProductivity");

  // ---- datasets
  data::StoredProc UniSPReport;
  // Bound to the report grid. Its dataset stays UniSPReport; only the procedure name changes.
  data::DataSource UniDSReport{&UniSPReport};
  data::StoredProc UniSPPerformance, UniSPHours;
  // Pointed at either UniSPPerformance or UniSPHours each time a role is picked, so the
  // productivity grid, its footers and the export follow the last choice.
  data::DataSource UniDSPerformance{&UniSPPerformance};
  data::Query UniQueryRoles;
  // Supplies the role lookup combo with the company's role names.
  data::DataSource UniDSRoles{&UniQueryRoles};

  // ---- operations
  void GetValues();
  // Public, so other code can run a refresh with the current tree, dates, drill state and minimum
  // weight.
  void BRefreshDataClick();
  void UniButton2Click();   // rebuilds the pie from the report rows
  // The most locations of one entity the tree shows.
  static constexpr int kMaxLocations = 26;

 private:
  void UniFormBeforeShow();
  void BuildTree();
  void UniTreeViewChange(web::TreeNode& node);
  void UniHGridReportCellClick(int col);
  void UniDBLookupComboBox1CloseUp();
  void UniEMinWeightChange();
  void ExportActiveGrid();
  // Resets the grid's columns to match the dataset just opened, so it must run after the dataset
  // is executed.
  void SizeColumns(web::DBGrid& grid, data::Dataset& ds, int first, int narrow, int wide);
};

TUniFDashboard& UniFDashboard();
