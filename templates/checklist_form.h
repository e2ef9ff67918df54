// Run Checklists: the employee picks one of the company's checklists, answers its items (one row
// per item, built when the checklist is chosen) and submits the answered ones together, optionally
// raising a CAPA for the checklist.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

class TUniFChecklist : public web::Form {
 public:
  explicit TUniFChecklist(web::Session& s);

  // One row of the running checklist; the panel owns the row's controls.
  struct TRowControls {
    web::Panel* Panel = nullptr;
    web::Edit* EdtItemName = nullptr;
    web::Edit* EdtInstructions = nullptr;
    web::CheckComboBox* CCBCResult = nullptr;
    int ChecklistItemsID = 0;
    bool IgnoreFirstChange = true;
  };

  // ---- data
  data::Query UniQCheckLists;
  data::StoredProc UniSPChecklistItems;
  data::Query UniQResults;
  data::StoredProc UniSPSaveResults;
  data::StoredProc UniSPGenCAPA;
  data::DataSource UniDSCheckLists{&UniQCheckLists};

  // ---- top
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::DBLookupComboBox& UniDBLCBChecklists = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBChecklists");
  web::DatePicker& UniDateTimePicker1 = make<web::DatePicker>(UniPTop, "UniDateTimePicker1");
  web::CheckBox& UniCBCAPA = make<web::CheckBox>(UniPTop, "UniCBCAPA", "Generate CAPA");
  web::Button& UniBSubmit = make<web::Button>(UniPTop, "UniBSubmit", "Submit Results");

  // ---- model row: what every item's row copies
  web::Panel& UniPChecklistItem = make<web::Panel>("UniPChecklistItem");
  web::Label& UniLItem = make<web::Label>(UniPChecklistItem, "UniLItem", "Checklist Item");
  web::Edit& UniDBEItemName = make<web::Edit>(UniPChecklistItem, "UniDBEItemName");
  web::Label& UniLInstructions = make<web::Label>(UniPChecklistItem, "UniLInstructions", "Instructions");
  web::Edit& UniDBEInstructions = make<web::Edit>(UniPChecklistItem, "UniDBEInstructions");
  web::Label& UniLResult = make<web::Label>(UniPChecklistItem, "UniLResult", "Checklist Item Result");
  web::CheckComboBox& UniCCBCResult = make<web::CheckComboBox>(UniPChecklistItem, "UniCCBCResult");

  // ---- rows of the chosen checklist
  web::Panel& UniPRows = make<web::Panel>("UniPRows");
  std::vector<TRowControls> FRows;

  // The control the form last moved the focus to (the browser follows).
  const web::Control* focused() const { return focused_; }

  // ---- handlers
  void UniFormShow();
  void UniFormAfterShow();
  void UniDBLCBChecklistsCloseUp();
  void UniBSubmitClick();
  void CCBCResultChange(web::CheckComboBox& sender);

  void CreateChecklistPanels();
  void ClearDynamicPanels();

 private:
  void focus(web::Control& c);
  // The options offered for an item, trimmed, or the one placeholder when it has none.
  std::vector<std::string> resultsOf(int checklistItemsId, int checklistId);
  int chosenChecklist() const;

  // The checklist whose items the rows show (0: none).
  int FChecklistId = 0;
  const web::Control* focused_ = nullptr;
  int rowSerial_ = 0;
};

TUniFChecklist& UniFChecklist();
