// Template Vault: one booking row per favourite template of an employee's vault. The user ticks
// rows, fills weight, tare, piece count and comments, gives the job and date and submits; the
// ticked rows become stock together, and the batch's labels can be printed at once. In audit mode
// the new items are split out of one existing item (the parent) and may not weigh more than it.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// The controls of one booking row.
struct TRowControls {
  web::Panel* Panel = nullptr;
  web::CheckBox* CheckBox = nullptr;
  web::Edit* EdtWeight = nullptr;
  web::Edit* EdtPiece = nullptr;
  web::Edit* EdtComments = nullptr;
  web::Edit* EdtTare = nullptr;
  web::Button* EdtContainer = nullptr;
  int ItemTemplateID = 0;
  web::Edit* TareEdit = nullptr;
};

class TUniFVault : public web::Form {
 public:
  explicit TUniFVault(web::Session& s);

  // ---- form fields
  std::vector<TRowControls> FRows;
  std::string Guid, SharedVault;
  web::Edit* FLastClickedTare = nullptr;

  data::Query UniQFavourites, UniQShared, UniQTareWeights;
  data::StoredProc UniSPGetCustFromJob, UniSPAddStock;
  data::DataSource UniDSFavourites{&UniQFavourites}, UniDSTareWeights{&UniQTareWeights};

  web::MainMenu& UniMainMenu = make<web::MainMenu>("UniMainMenu");
  web::MenuItem& SharedVaults1 = make<web::MenuItem>(UniMainMenu, "SharedVaults1", "Shared Vaults");

  // ---- header
  web::Panel& UniPBottom = make<web::Panel>("UniPBottom");
  web::Label& UniLParent = make<web::Label>(UniPBottom, "UniLParent", "Auditing");
  web::Edit& UniEParent = make<web::Edit>(UniPBottom, "UniEParent");
  web::Edit& UniEParentWeight = make<web::Edit>(UniPBottom, "UniEParentWeight");
  web::DatePicker& UniDTPDate = make<web::DatePicker>(UniPBottom, "UniDTPDate");
  web::Edit& UniEJobno = make<web::Edit>(UniPBottom, "UniEJobno");
  web::Edit& UniEAdded = make<web::Edit>(UniPBottom, "UniEAdded");
  web::CheckBox& UniCBBarcodes = make<web::CheckBox>(UniPBottom, "UniCBBarcodes", "Print Barcode Labels", true);
  web::Button& UniBSubmit = make<web::Button>(UniPBottom, "UniBSubmit", "Submit");

  // ---- the rows; the design row shows the first favourite
  web::Panel& UniPRows = make<web::Panel>("UniPRows");
  web::Panel& UniPTop = make<web::Panel>(UniPRows, "UniPTop");
  web::CheckBox& UniCheckBox1 = make<web::CheckBox>(UniPTop, "UniCheckBox1", "Selected");
  web::Label& UniLTemplate = make<web::Label>(UniPTop, "UniLTemplate", "Template");
  web::DBEdit& UniDBETemplate = make<web::DBEdit>(UniPTop, "UniDBETemplate");
  web::Label& UniLWeight = make<web::Label>(UniPTop, "UniLWeight", "Weight");
  web::Edit& UniEdit1 = make<web::Edit>(UniPTop, "UniEdit1");
  web::Edit& UniETare = make<web::Edit>(UniPTop, "UniETare", "0");
  web::Button& UniBContainer = make<web::Button>(UniPTop, "UniBContainer", "Select Tare");
  web::Label& UniLPiece = make<web::Label>(UniPTop, "UniLPiece", "Piece Count");
  web::Edit& UniEdit3 = make<web::Edit>(UniPTop, "UniEdit3", "1");
  web::Label& UniLComments = make<web::Label>(UniPTop, "UniLComments", "Comments");
  web::Edit& UniEdit2 = make<web::Edit>(UniPTop, "UniEdit2");

  // ---- tare picker
  web::FloatingPanel& UniPTare = make<web::FloatingPanel>("UniPTare", "Tare Weights");
  web::DBGrid& UniDBGTare = make<web::DBGrid>(UniPTare, "UniDBGTare");
  web::Button& UniBCloseTare = make<web::Button>(UniPTare, "UniBCloseTare", "Close");

  // ---- operations
  void RefreshVault(int RespID, const std::string& VaultName);
  void CreateRowPanels();
  int CheckedPanelCount() const;
  double CalculateTotalWeight() const;
  void SubmitSelectedPanels();
  void PrintBarcodes(const std::string& guid);
  void PanelMouseDown(TRowControls& row);
  void DynamicMenuItemClick(const std::string& caption);

  // ---- handlers
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniFormAfterShow();
  void UniEJobnoChange();
  void UniBSubmitClick();
  void SelectTareClick(web::Edit& tare);
  void UniDBGTareDblClick();

 private:
  // Wires a row's controls (design row or run-time copy) and returns its record.
  TRowControls wireRow(web::Panel& panel, web::CheckBox& check, web::Edit& weight, web::Edit& piece,
                       web::Edit& comments, web::Edit& tare, web::Button& container, int itemTemplateId);
  void startRows();
  void removeRunTimeRows();
  void focus(web::Control& c);
  int rowSerial_ = 0;
};

TUniFVault& UniFVault();
