// Audit Item: breaks a weighed batch (the parent item) into child items booked under item
// templates, and books what is left of the batch's weight as one residual item when the audit is
// finished. Opened on the company's audit-scrap pool it takes single pieces out of the pool
// instead, and there is nothing to finish.
//
// The form stays open beside Maintain Stock while the user works, so the parent is the item whose
// barcode the form shows (found in the company), never Maintain Stock's current row, which moves.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

class TUniFAuditItem : public web::Form {
 public:
  explicit TUniFAuditItem(web::Session& s);

  // ---- form state
  std::string ParentItem;        // item id of the parent, as text
  std::string Guid;              // batch GUID of this audit's staged rows
  std::string SpecialBarcode;    // the company's audit-scrap pool barcode
  bool PartialsExist = false;
  bool SelResp = false;
  bool Finalizing = false;
  int SelectedSubloc = 0;
  std::string BcLayout;
  double TotWeight = 0, Remaining = 0, Tare = 0;
  // Selected test conditions as triples: selection index, employee, testconditions_id.
  std::vector<int> FTestValues;

  // ---- lists and calls
  data::Query UniQCategory, UniQSubCat, UniQTemplate, UniQSubloc, UniQUOM, UniQOperators, UniQSpecial,
      UniQPartialExists, UniQDellGridItem, UniQParent;
  data::StoredProc UniSPTemplate, UniSPLabels, UniSPWasteItemsIn, UniSPGetPartials, UniSPPartialDetails,
      UniSPAddAuditItem, UniSPTestCond, UniSPAddTests, UniSPLinked, UniSPAddSimple, UniSPAddCompounded,
      UniSPItemsInCompound, UniSPSpecialItem, UniSPAddWaste, UniSPFinalize;
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniSPTemplate},
      UniDSSubloc{&UniQSubloc}, UniDSUOM{&UniQUOM}, UniDSOperators{&UniQOperators}, UniDSPartials{&UniSPGetPartials},
      UniDSPartialDetails{&UniSPPartialDetails}, UniDSTestCond{&UniSPTestCond}, UniDSLinked{&UniSPLinked};

  // ---- top panel
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Edit& UniEAuditBarcode = make<web::Edit>(UniPTop, "UniEAuditBarcode");
  web::Label& UniStartWt = make<web::Label>(UniPTop, "UniStartWt", "Starting Weight = ");
  web::Label& UniLAuditWeight = make<web::Label>(UniPTop, "UniLAuditWeight", "Audited Weight = 0 Lbs");
  web::Label& UniLRemaining = make<web::Label>(UniPTop, "UniLRemaining", "Remaining = ");
  web::Label& UniLTare = make<web::Label>(UniPTop, "UniLTare", "Tare Weight = ");
  web::CheckBox& UniCBResidual = make<web::CheckBox>(UniPTop, "UniCBResidual", "Add Residual Weight to Tare", true);
  web::Edit& UniEJobno = make<web::Edit>(UniPTop, "UniEJobno");

  // ---- main panel
  web::Panel& UniPMain = make<web::Panel>("UniPMain");
  web::DBLookupComboBox& UniDBComboCat = make<web::DBLookupComboBox>(UniPMain, "UniDBComboCat");
  web::DBLookupComboBox& UniDBComboSubcat = make<web::DBLookupComboBox>(UniPMain, "UniDBComboSubcat");
  web::Edit& UniESearch = make<web::Edit>(UniPMain, "UniESearch");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBTemplate");
  web::Edit& UniEWeight = make<web::Edit>(UniPMain, "UniEWeight");
  web::DBLookupComboBox& UniDBLCBSubLoc = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBSubLoc");
  web::Edit& UniEItemName = make<web::Edit>(UniPMain, "UniEItemName");
  web::DBLookupComboBox& UniDBLCBUOM = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBUOM");
  web::Memo& UniMDescription = make<web::Memo>(UniPMain, "UniMDescription");
  web::Edit& UniEPieceCount = make<web::Edit>(UniPMain, "UniEPieceCount", "1");
  web::CheckBox& UniCBLabel = make<web::CheckBox>(UniPMain, "UniCBLabel", "Print Label");
  web::DBLookupComboBox& UniDBLCBOperator = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBOperator");
  web::DBEdit& UniDBELinked = make<web::DBEdit>(UniPMain, "UniDBELinked");
  web::DBLookupComboBox& UniDBLCBPartials = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBPartials");
  web::Panel& UniPButtons = make<web::Panel>(UniPMain, "UniPButtons");
  web::Button& UniBAddToGrid = make<web::Button>(UniPButtons, "UniBAddToGrid", "Add to Grid");
  web::Button& UniBFinishAudit = make<web::Button>(UniPButtons, "UniBFinishAudit", "Finish Audit");
  web::Button& UniBAddSimple = make<web::Button>(UniPButtons, "UniBAddSimple", "Add as Single Immediately");
  web::Button& UniBAddCompound = make<web::Button>(UniPButtons, "UniBAddCompound", "Add as Compound Immediately");
  web::Button& UniBTests = make<web::Button>(UniPButtons, "UniBTests", "Select Test Results");

  // ---- tests panel
  web::FloatingPanel& UniPTests = make<web::FloatingPanel>("UniPTests");
  web::Label& UniLTests = make<web::Label>(UniPTests, "UniLTests", "Select Applicable Test Conditions");
  web::DBGrid& UniDBGTests = make<web::DBGrid>(UniPTests, "UniDBGTests");
  web::Button& UniBDone = make<web::Button>(UniPTests, "UniBDone", "Done");

  // ---- staged rows
  web::DBGrid& UniDBGPartials = make<web::DBGrid>("UniDBGPartials");
  web::PopupMenu& UniPopupMenu1 = make<web::PopupMenu>("UniPopupMenu1");
  web::MenuItem& Delete1 = make<web::MenuItem>(UniPopupMenu1, "Delete1", "Delete");

  // ---- routines
  void FillTestArray();
  void ReadTestArray(int ItemID);
  void AddToWaste();
  void PrintBarcodes(const std::string& Itemid, const std::string& BCLayout, int CompID);

  // ---- handlers
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniFormAfterShow();
  void UniDBComboSubcatCloseUp();
  void UniDBLCBTemplateCloseUp();
  void UniESearchChange();
  void UniEPieceCountChange();
  void UniEPieceCountExit();
  void UniDBLCBSubLocCloseUp();
  void UniDBLCBOperatorCloseUp();
  void UniDBLCBPartialsCloseUp();
  void UniBTestsClick();
  void UniBDoneClick();
  void UniBAddSimpleClick();
  void UniBAddCompoundClick();
  void UniBAddToGridClick();
  void UniBFinishAuditClick();
  void Delete1Click();
  void UniDBGPartialsMouseDown(web::MouseButton button, int x, int y);

 private:
  bool IsPool() const;
  bool Company39() const;
  // The pool and company rules of the buttons, for the barcode the form now shows.
  void ApplyMode();
  // Finds the parent by the barcode shown and picks up its unfinished audit, if any.
  void LoadParent();
  // The weights of the barcode shown (after showing and after each add).
  void RefreshWeights();
  void FetchPartials();
  void PartialsFetched();
  void SetAddButtons(bool single);
  void PieceCountRule();
  void RunTestConditions(const data::Value& subcategory);
  std::string NewGuid();
  int Operator();
  // The number typed in the job box, 0 when empty; false (after telling the user) when not a number.
  bool JobNumber(long long& job);
  // The weight typed, after telling the user what is wrong with it.
  bool TypedWeight(double& weight);

  // The template picked in the combo (the search list moves when the user searches again).
  int PickedTemplate = 0;
  std::string PickedWeight, PickedLayout;
  double ParentWeight = 0;
  std::string LoadedBarcode;   // the barcode whose parent and audit are loaded
};

TUniFAuditItem& UniFAuditItem();
