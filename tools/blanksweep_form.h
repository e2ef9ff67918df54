// Blanksweep Management Console: what the company's wiping stations report (drives wiped in
// container mode, hosts and drives of laptop mode), with links to the companion application's
// certificates and job reports. It only reads.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFormBlanksweep : public web::Form {
 public:
  explicit TUniFormBlanksweep(web::Session& s);

  // ---- form fields
  std::string Database;        // the session record's Database, copied at each showing
  std::string SortFieldname;   // container grid: sort column and direction ("D" / "")
  std::string AscDesc;
  int FoundJob = 0;            // the job of "Restrict to Job#" that was found; 0: none

  web::PageControl& UniPageControlBlanksweep = make<web::PageControl>("UniPageControlBlanksweep");
  web::TabSheet& UniTSContainer = make<web::TabSheet>(UniPageControlBlanksweep, "UniTSContainer", "Container Mode");
  web::TabSheet& UniTSSingle = make<web::TabSheet>(UniPageControlBlanksweep, "UniTSSingle", "Laptop Mode");
  web::TabSheet& UniTSWipeHistory = make<web::TabSheet>(UniPageControlBlanksweep, "UniTSWipeHistory", "Wipe History");

  // "Container Mode"
  web::Panel& UniPContainerTop = make<web::Panel>(UniTSContainer, "UniPContainerTop");
  web::Edit& UniEContJobNo = make<web::Edit>(UniPContainerTop, "UniEContJobNo");
  web::Edit& UniECurrentCust = make<web::Edit>(UniPContainerTop, "UniECurrentCust");
  web::Label& UniLCustName = make<web::Label>(UniPContainerTop, "UniLCustName", "No Customer Selected");
  web::Button& UniBDownload = make<web::Button>(UniPContainerTop, "UniBDownload", "Download Report for this Job");
  web::Button& UniBJSON = make<web::Button>(UniPContainerTop, "UniBJSON", "Download Raw JSON for this Job");
  web::DBGrid& UniDBGContainer = make<web::DBGrid>(UniTSContainer, "UniDBGContainer");

  // "Laptop Mode"
  web::PageControl& UniPCLaptop = make<web::PageControl>(UniTSSingle, "UniPCLaptop");
  web::TabSheet& UniTSHosts = make<web::TabSheet>(UniPCLaptop, "UniTSHosts", "Hosts");
  web::TabSheet& UniTSWiped = make<web::TabSheet>(UniPCLaptop, "UniTSWiped", "Wiped Drives");
  web::Panel& UniPLegend = make<web::Panel>(UniTSHosts, "UniPLegend");
  web::Label& UniLProcess = make<web::Label>(UniPLegend, "UniLProcess", "Process Details");
  web::Label& UniLSettings = make<web::Label>(UniPLegend, "UniLSettings", "From Settings");
  web::Label& UniLOperator = make<web::Label>(UniPLegend, "UniLOperator", "Set By Operator");
  web::Label& UniLMethod = make<web::Label>(UniPLegend, "UniLMethod", "Wipe Methodology");
  web::DBGrid& UniDBGridHosts = make<web::DBGrid>(UniTSHosts, "UniDBGridHosts");
  web::DBGrid& UniDBGWiped = make<web::DBGrid>(UniTSWiped, "UniDBGWiped");

  web::PopupMenu& UniPMWiped = make<web::PopupMenu>("UniPMWiped");
  web::MenuItem& GenerateCertificate1 = make<web::MenuItem>(UniPMWiped, "GenerateCertificate1", "Generate Certificate");
  web::MenuItem& AllforJob1 = make<web::MenuItem>(GenerateCertificate1, "AllforJob1", "All for Job");
  web::MenuItem& hisDrive1 = make<web::MenuItem>(GenerateCertificate1, "hisDrive1", "This Drive");

  // ---- datasets (parameters keep their values between runs)
  data::StoredProc UniSPContainer;
  data::StoredProc UniSPLaptop;
  data::StoredProc UniSPWiped;
  data::StoredProc UniSPJobLookup;   // the company's whole container list for one job
  data::DataSource UniDSContainer{&UniSPContainer};
  data::DataSource UniDSLaptop{&UniSPLaptop};
  data::DataSource UniDSWiped{&UniSPWiped};

  // ---- handlers
  void UniFormBeforeShow();
  void UniPageControlBlanksweepChange();
  void UniEContJobNoChange();
  void UniECurrentCustChange();
  void UniDBGContainerTitleClick(int col, const std::string& fieldName);
  void UniSPLaptopBeforeExecute();
  void UniDBGWipedMouseDown(int x, int y);
  void AllforJob1Click();
  void hisDrive1Click();
  void UniBDownloadClick();
  void UniBJSONClick();

  // Opened from Customer Maintenance: the session's current customer is shown as chosen.
  void showForCustomer(int customerId, const std::string& companyName);

 private:
  void buildGrids();
  void setJobButtons(bool on);
};

TUniFormBlanksweep& UniFormBlanksweep();
