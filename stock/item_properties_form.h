// Item Properties: for one barcode, the deductions that apply to the item, its manual test
// results and its automated test results, each set or cleared from a right-click menu. Closing
// rebuilds the item's report data.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFormItemProperties : public web::Form {
 public:
  explicit TUniFormItemProperties(web::Session& s);

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLCProperties = make<web::Label>(UniPTop, "UniLCProperties", "Deductions for Item Barcode ");
  web::Edit& UniEBarcode = make<web::Edit>(UniPTop, "UniEBarcode");
  web::Button& UniBChange = make<web::Button>(UniPTop, "UniBChange", "Change Barcode");

  web::PageControl& UniPCDeductions = make<web::PageControl>("UniPCDeductions");
  web::TabSheet& UniTSDeductions = make<web::TabSheet>(UniPCDeductions, "UniTSDeductions", "Deductions");
  web::TabSheet& UniTSManual = make<web::TabSheet>(UniPCDeductions, "UniTSManual", "Manual Testing");
  web::TabSheet& UniTSBlanksweep = make<web::TabSheet>(UniPCDeductions, "UniTSBlanksweep", "Blanksweep Results");
  web::DBGrid& UniDBGDeductions = make<web::DBGrid>(UniTSDeductions, "UniDBGDeductions");
  web::DBGrid& UniDBGManual = make<web::DBGrid>(UniTSManual, "UniDBGManual");
  web::DBGrid& UniDBGGBlanksweep = make<web::DBGrid>(UniTSBlanksweep, "UniDBGGBlanksweep");

  web::PopupMenu& UniPMDeductions = make<web::PopupMenu>("UniPMDeductions");
  web::MenuItem& Yes1 = make<web::MenuItem>(UniPMDeductions, "Yes1", "Yes");
  web::MenuItem& No1 = make<web::MenuItem>(UniPMDeductions, "No1", "No");
  web::PopupMenu& UniPMManual = make<web::PopupMenu>("UniPMManual");
  web::MenuItem& Passed1 = make<web::MenuItem>(UniPMManual, "Passed1", "Passed");
  web::MenuItem& Failed1 = make<web::MenuItem>(UniPMManual, "Failed1", "Failed");
  web::PopupMenu& UniPMBlanksweep = make<web::PopupMenu>("UniPMBlanksweep");
  web::MenuItem& Passed2 = make<web::MenuItem>(UniPMBlanksweep, "Passed2", "Passed");
  web::MenuItem& Failed2 = make<web::MenuItem>(UniPMBlanksweep, "Failed2", "Failed");
  web::MenuItem& NA1 = make<web::MenuItem>(UniPMBlanksweep, "NA1", "N/A");

  data::StoredProc UniSPDeductions;
  data::StoredProc UniSPManualTest;
  data::StoredProc UniSPBlanksweep;
  data::StoredProc UniSPAddDeductions;
  data::StoredProc UniSPDelDeduction;
  data::StoredProc UniSPAddManual;
  data::StoredProc UniSPDeleteManual;
  data::StoredProc UniSPEditBlanksweep;
  data::StoredProc UniSPUpdateDeductions;
  // The item of the barcode edit within the company: its id names it for the report rebuild,
  // its origin and subcategory choose the deductions that apply.
  data::Query UniQItem;
  data::DataSource UniDSDeductions{&UniSPDeductions};
  data::DataSource UniDSManual{&UniSPManualTest};
  data::DataSource UniDSBlanksweep{&UniSPBlanksweep};

  // Writes the barcode into the form and shows it modally: what Maintain Stock's and Compounded
  // Items' "Tests and Deductions" do.
  void ShowForBarcode(const std::string& barcode);

  void UniFormBeforeShow();
  void UniFormClose();
  void UniPCDeductionsChange();
  void UniEBarcodeEnter();
  void UniBChangeClick();
  void UniDBGDeductionsTitleClick(const std::string& fieldName);
  void Yes1Click();
  void No1Click();
  void Passed1Click();
  void Failed1Click();
  void SetAutomatedResult(const std::string& result);

 private:
  void SetListParams();
  static void Rerun(data::StoredProc& sp);
};

TUniFormItemProperties& UniFormItemProperties();
