// Carbon Footprint Calculator: four AI estimates (high, medium, low, recycled) of an item
// template's cradle-to-gate footprint per unit of measure, shown on tabs and stored for the
// template; a stored calculation is shown instead of asking again unless Recalculate is ticked.
//
// The requests run on background tasks (tools/carbon_request.h); the 2-second tick picks up what
// has arrived. A new click discards the earlier run; closing the form or ending the session
// cancels it.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"
#include "tools/carbon_request.h"

class TUniCarbonForm : public web::Form {
 public:
  explicit TUniCarbonForm(web::Session& s);
  ~TUniCarbonForm() override;

  // ---- form fields
  std::string UOM, Desc, APIKey;   // copies taken when a calculation starts
  std::string OriginalName;        // the description the form was shown with: what is stored
  int ItemTemplateID = 0;
  std::chrono::milliseconds aiTimeout{120000};   // per request

  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");
  web::TabSheet& UniTSInputs = make<web::TabSheet>(UniPageControl1, "UniTSInputs", "Inputs");
  web::TabSheet& UniTSHigh = make<web::TabSheet>(UniPageControl1, "UniTSHigh", "High");
  web::TabSheet& UniTSMedium = make<web::TabSheet>(UniPageControl1, "UniTSMedium", "Medium");
  web::TabSheet& UniTSLow = make<web::TabSheet>(UniPageControl1, "UniTSLow", "Low");
  web::TabSheet& UniTSRecycle = make<web::TabSheet>(UniPageControl1, "UniTSRecycle", "Recycle");

  web::Edit& UniEType = make<web::Edit>(UniTSInputs, "UniEType");
  web::Edit& UniEditUOM = make<web::Edit>(UniTSInputs, "UniEditUOM", "KG");
  web::Label& UniLUOMNote = make<web::Label>(UniTSInputs, "UniLUOMNote", "The calculation wil be per UOM ");
  web::CheckBox& UniCBRecalculate = make<web::CheckBox>(UniTSInputs, "UniCBRecalculate", "Recalculate");
  web::Edit& UniEditItemTemplateID = make<web::Edit>(UniTSInputs, "UniEditItemTemplateID");
  web::Edit& UniEditDesc = make<web::Edit>(UniTSInputs, "UniEditDesc");
  web::Label& UniLDescNote = make<web::Label>(UniTSInputs, "UniLDescNote",
                                              "This is what will be sent to the AI to calculate the CO2 Footprint");
  web::ProgressBar& UniProgressBar1 = make<web::ProgressBar>(UniTSInputs, "UniProgressBar1");
  web::Label& UniLFootprint = make<web::Label>(UniTSInputs, "UniLFootprint", "Footprint Already Calculated at ");
  web::Edit& UniEFootprint = make<web::Edit>(UniTSInputs, "UniEFootprint");
  web::Button& UniButtonSend = make<web::Button>(UniTSInputs, "UniButtonSend", "Send to Brindlework AI");
  web::Edit& UniEditAPIKey = make<web::Edit>(UniTSInputs, "UniEditAPIKey");
  web::Memo& UniMemoHighCalc = make<web::Memo>(UniTSHigh, "UniMemoHighCalc");
  web::Memo& UniMemoMedCalc = make<web::Memo>(UniTSMedium, "UniMemoMedCalc");
  web::Memo& UniMemoLowCalc = make<web::Memo>(UniTSLow, "UniMemoLowCalc");
  web::Memo& UniMemoRecycleCalc = make<web::Memo>(UniTSRecycle, "UniMemoRecycleCalc");
  web::Timer& UniTimer1 = make<web::Timer>("UniTimer1", 2000, false);

  data::Query UniQExisting;
  data::StoredProc UniSPAddCarbon;

  // Fills the template edits and shows the form (modal from Maintain Stock).
  void openFor(int templateId, const std::string& templateName, bool modal);

  void UniFormAfterShow();
  void UniButtonSendClick();
  void UniTimer1Timer();
  void AddCalctoable();

  // The run in progress (null when idle); tests wait on it.
  const std::shared_ptr<carbon::CarbonRun>& run() const { return run_; }

 private:
  web::Memo& memoOf(carbon::Scenario s);
  void discardRun();

  std::shared_ptr<carbon::CarbonRun> run_;
  int runNumber_ = 0;
};

TUniCarbonForm& UniCarbonForm();
