// Custom Reports: the company's item report definitions as a tree of reports and their
// columns, where staff add, remove and move columns, and the filters with which the companion
// application's custom item report is opened for one of them.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"
#include "platform/web/treeview.h"

class TUniFCustom : public web::Form {
 public:
  explicit TUniFCustom(web::Session& s);

  // ---- form state
  int64_t NodeTag = 0;          // id of the selected tree node
  int CurrentSortOrder = 0;     // sort order of the selected field
  int CustID = 0, FromLoc = 0, CurrentLoc = 0;   // 0: none chosen

  web::Panel& UniPLeft = make<web::Panel>("UniPLeft");
  web::Edit& UniEName = make<web::Edit>(UniPLeft, "UniEName");
  web::Edit& UniETag = make<web::Edit>(UniPLeft, "UniETag");
  web::TreeView& UniTVReports = make<web::TreeView>(UniPLeft, "UniTVReports");
  web::PopupMenu& UniPMReports = make<web::PopupMenu>("UniPMReports");
  web::MenuItem& AddField1 = make<web::MenuItem>(UniPMReports, "AddField1", "Add Field");
  web::MenuItem& RemoveField1 = make<web::MenuItem>(UniPMReports, "RemoveField1", "Remove Field");
  web::MenuItem& AddReport1 = make<web::MenuItem>(UniPMReports, "AddReport1", "Add Report");
  web::MenuItem& MovetoPosition1 = make<web::MenuItem>(UniPMReports, "MovetoPosition1", "Move to Position #");

  web::FloatingPanel& UniPAddFields = make<web::FloatingPanel>("UniPAddFields", "Available Fields");
  web::Label& UniLDoubleClick = make<web::Label>(UniPAddFields, "UniLDoubleClick", "Doubleclick to Select");
  web::DBGrid& UniDBGAddFields = make<web::DBGrid>(UniPAddFields, "UniDBGAddFields");

  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");
  web::TabSheet& UniTabRun = make<web::TabSheet>(UniPageControl1, "UniTabRun", "Run Report");
  web::DBLookupComboBox& UniDBLCBReport = make<web::DBLookupComboBox>(UniTabRun, "UniDBLCBReport");
  web::Edit& UniECustomer = make<web::Edit>(UniTabRun, "UniECustomer");
  web::FloatingPanel& UniPCustomers = make<web::FloatingPanel>("UniPCustomers", "Customers");
  web::DBGrid& UniDBGCustomers = make<web::DBGrid>(UniPCustomers, "UniDBGCustomers");
  web::DBLookupComboBox& UniDBLCBOrigin = make<web::DBLookupComboBox>(UniTabRun, "UniDBLCBOrigin");
  web::Edit& UniEOrigin = make<web::Edit>(UniTabRun, "UniEOrigin");
  web::DBLookupComboBox& UniDBLCBCurrent = make<web::DBLookupComboBox>(UniTabRun, "UniDBLCBCurrent");
  web::DBLookupComboBox& UniDBLCBEmployee = make<web::DBLookupComboBox>(UniTabRun, "UniDBLCBEmployee");
  web::DBLookupComboBox& UniDBLCBGroup = make<web::DBLookupComboBox>(UniTabRun, "UniDBLCBGroup");
  web::NumberEdit& UniEJobno = make<web::NumberEdit>(UniTabRun, "UniEJobno");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniTabRun, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniTabRun, "UniDTPTo");
  web::ComboBox& UniCBRange = make<web::ComboBox>(UniTabRun, "UniCBRange");
  web::CheckBox& UniCBClosed = make<web::CheckBox>(UniTabRun, "UniCBClosed", "Show Closed Jobs");
  web::Button& UniBRun = make<web::Button>(UniTabRun, "UniBRun", "Run Report");

  data::Query UniQReportList, UniQFields, UniQDeleteField, UniQSortOrder, UniQLocation, UniQCurrentLoc,
      UniQRespperson, UniQueryGroups;
  data::StoredProc UniSPAddFields, UniSPAddField, UniSPSortOrder, UniSPLookupCustomer;
  data::DataSource UniDSReportList{&UniQReportList}, UniDSAddFields{&UniSPAddFields},
      UniDSLookupCustomer{&UniSPLookupCustomer}, UniDSLocation{&UniQLocation}, UniDSCurrentLoc{&UniQCurrentLoc},
      UniDSRespperson{&UniQRespperson}, UniDSGroups{&UniQueryGroups};

  // Reads the reports and their fields into the tree again (and resets the dates).
  void BuildTree();
  // The companion application's report page for the chosen report and filters.
  std::string RunReportUrl() const;

 private:
  void NodeSelected(web::TreeNode& node);
  void AddFieldClick();
  void AddFieldChosen();
  void RemoveFieldClick();
  void MoveToPositionClick();
  void SearchCustomers();
  void CustomerChosen();
};

TUniFCustom& UniFCustom();
