// Add Stock: books incoming equipment into stock from an item template. The user finds the
// customer (or job), picks a template, adjusts the values the template fills in and submits; one
// procedure call books as many identical items as the item count says.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// A web form whose controls are members built with make<>. Where a control has a parent, the
// parent panel is the first argument. Controls made with only a name, such as UniPTop, UniPBody,
// UniPTare, the floating panels and the timer, belong to the form itself.
class TUniFormAddStock : public web::Form {
 public:
  // Explicit, so a web::Session is never turned into a form by implicit conversion.
  explicit TUniFormAddStock(web::Session& s);

  // ---- form state
  int Cat = 0, Sub = 0, Template = 0;
  bool GotCat = false, GotSub = false, GotTemplate = false;
  int Customerid = 0, Locationid = 0;
  std::string TemplateType, SellOrScrap;
  int BCLayoutID = 0, CompoundID = 0;
  // The four GUID strings start empty. stage takes its guid as a non-const std::string reference,
  // so it can write a GUID into members such as TestGUID or TestDednsGuid.
  std::string SerialsGuid, TestGUID, TestDednsGuid, BarcodeGuid;
  int CurrJobno = 0;
  bool Closing = false;

  // ---- lists
  data::Query UniQCategory, UniQSubCat, UniQTemplate, UniQLocation, UniQRespperson, UniQueryUOM, UniQLabel,
      UniQR2Values, UniQR2Verbage, UniQR2Condition, UniQR2Function, UniQR2Data, UniQTareWeights,
      UniQGetTemplateValues;
  // No data source below points at UniSPAddItems, UniSPAddTests, UniSPAddDedns,
  // UniSPCustomerForJob, UniSPSpInstruction or UniSPClockinout, so no grid or combo can show them
  // through this form's sources.
  data::StoredProc UniSPCustomers, UniSPJobNos, UniSPTemplateSearch, UniSPCompounds, UniSPAddItems;
  data::StoredProc UniSPGetTests, UniSPDeductions, UniSPAddTests, UniSPAddDedns, UniSPCustomerForJob, UniSPSpInstruction,
      UniSPClockinout;
  // UniQCheckClock, UniQR2Values and UniQGetTemplateValues also have no data source here.
  data::Query UniQCheckClock;
  // Each data source takes the address of a query or procedure declared above it. Members are
  // built in declaration order, so moving these sources above their datasets would hand them
  // objects not yet constructed.
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniQTemplate},
      UniDSLocation{&UniQLocation}, UniDSRespperson{&UniQRespperson}, UniDSUOM{&UniQueryUOM},
      UniDSLabel{&UniQLabel}, UniDSR2Verbage{&UniQR2Verbage}, UniDSR2Condition{&UniQR2Condition},
      UniDSR2Function{&UniQR2Function}, UniDSR2Data{&UniQR2Data}, UniDSTareWeights{&UniQTareWeights},
      UniDSCustomers{&UniSPCustomers}, UniDSJobNos{&UniSPJobNos}, UniDSTemplateSearch{&UniSPTemplateSearch},
      UniDSCompounds{&UniSPCompounds}, UniDSGetTests{&UniSPGetTests}, UniDSDeductions{&UniSPDeductions};

  // ---- top bar
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  // Each control's parent must be declared above it. Member initializers run in declaration order,
  // so a panel moved below its children would be passed to make<> before it exists.
  web::DBLookupComboBox& UniDBLCBLayout = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBLayout");
  web::Button& UniBAddTests = make<web::Button>(UniPTop, "UniBAddTests", "Add Test Conditions");
  web::Button& UniBDeductions = make<web::Button>(UniPTop, "UniBDeductions", "Add Deductions");
  web::Button& UniBAddCompound = make<web::Button>(UniPTop, "UniBAddCompound", "Add Into Compounded");
  web::DBLookupComboBox& UniDBLCBCompounds = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBCompounds");
  web::Label& UniLCompound = make<web::Label>(UniPTop, "UniLCompound", "Select Compound Template");

  // UniPBody holds both UniPMain and UniPanelLookups, which places the customer and template
  // result grids beside the entry fields rather than inside them.
  web::Panel& UniPBody = make<web::Panel>("UniPBody");
  web::Panel& UniPMain = make<web::Panel>(UniPBody, "UniPMain");

  // ---- customer, job and template
  web::Edit& UniESearchCustomer = make<web::Edit>(UniPMain, "UniESearchCustomer");
  web::Edit& UniJobNo = make<web::Edit>(UniPMain, "UniJobNo");
  web::DBLookupComboBox& UniDBLCBJobNo = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBJobNo");
  web::Button& UniBClockinout = make<web::Button>(UniPMain, "UniBClockinout", "Clock In");
  web::DBLookupComboBox& UniDBLCBPONum = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBPONum");
  web::Edit& UniESearchTemplates = make<web::Edit>(UniPMain, "UniESearchTemplates");
  web::DBLookupComboBox& UniDBLCBCategory = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBCategory");
  web::DBLookupComboBox& UniDBLCBSubCat = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBSubCat");
  web::Label& UniLTemplate = make<web::Label>(UniPMain, "UniLTemplate", "Template");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBTemplate");

  // ---- the item
  web::Edit& UniEItemName = make<web::Edit>(UniPMain, "UniEItemName");
  web::Memo& UniMDescription = make<web::Memo>(UniPMain, "UniMDescription");
  web::Edit& UniESerial = make<web::Edit>(UniPMain, "UniESerial");
  // The count starts at "1", so a submit with the box untouched books one item through the single
  // procedure call.
  web::Edit& UniEItemCount = make<web::Edit>(UniPMain, "UniEItemCount", "1");
  web::Button& UniBddMultiple = make<web::Button>(UniPMain, "UniBddMultiple", "Add Multiple");
  web::Edit& UniEWeight = make<web::Edit>(UniPMain, "UniEWeight");
  web::DBLookupComboBox& UniDBLCBUOM = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBUOM");
  // Tare and the value, price and carbon boxes start at "0" rather than empty, so they hold a
  // number even when the user never touches them.
  web::Edit& UniETare = make<web::Edit>(UniPMain, "UniETare", "0");
  web::Button& UniBTare = make<web::Button>(UniPMain, "UniBTare", "Tare Weight");
  web::DBLookupComboBox& UniDBLCBTareWeitUOM = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBTareWeitUOM");
  web::Label& UniLPieceCount = make<web::Label>(UniPMain, "UniLPieceCount", "Piece Count");
  web::Edit& UniEPieceCount = make<web::Edit>(UniPMain, "UniEPieceCount", "0");
  web::Edit& UniEInternalVal = make<web::Edit>(UniPMain, "UniEInternalVal", "0");
  web::Edit& UniETargetVal = make<web::Edit>(UniPMain, "UniETargetVal", "0");
  web::Edit& UniEOnlineVal = make<web::Edit>(UniPMain, "UniEOnlineVal", "0");
  web::Edit& UniEPurchasePrice = make<web::Edit>(UniPMain, "UniEPurchasePrice", "0");
  web::Edit& UniECarbon = make<web::Edit>(UniPMain, "UniECarbon", "0");
  web::DBLookupComboBox& DbLCBSalesUOM = make<web::DBLookupComboBox>(UniPMain, "DbLCBSalesUOM");
  web::ComboBox& UniCBGrade = make<web::ComboBox>(UniPMain, "UniCBGrade");
  web::ComboBox& UniCBScrapSell = make<web::ComboBox>(UniPMain, "UniCBScrapSell");

  // ---- where, who, labels
  web::DBLookupComboBox& UniDLCBOrigin = make<web::DBLookupComboBox>(UniPMain, "UniDLCBOrigin");
  web::DBLookupComboBox& UniDBLCBStoreLoc = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBStoreLoc");
  web::DBLookupComboBox& UniDBLCBEmployee = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBEmployee");
  web::DatePicker& UniDTPStockAdded = make<web::DatePicker>(UniPMain, "UniDTPStockAdded");
  web::DBLookupComboBox& UniDBLCBLabel = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBLabel");
  // The trailing true is the box's starting state, so barcode printing is on until the user clears
  // it.
  web::CheckBox& UniCBBarcode = make<web::CheckBox>(UniPMain, "UniCBBarcode", "Print Barcode(s)", true);

  // ---- R2 terms, tags and references
  web::DBLookupComboBox& UniDBLCBR2Verbage = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBR2Verbage");
  web::DBLookupComboBox& UniDBLCBR2Functionality = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBR2Functionality");
  web::DBLookupComboBox& UniDBLCBR2Cosmetic = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBR2Cosmetic");
  web::DBLookupComboBox& UniDBLCBR2Data = make<web::DBLookupComboBox>(UniPMain, "UniDBLCBR2Data");
  web::Edit& UniEAssetTag = make<web::Edit>(UniPMain, "UniEAssetTag");
  web::Edit& UniEAssetTag1 = make<web::Edit>(UniPMain, "UniEAssetTag1");
  web::Edit& UniEAssetTag2 = make<web::Edit>(UniPMain, "UniEAssetTag2");
  web::Edit& UniEAssetTag3 = make<web::Edit>(UniPMain, "UniEAssetTag3");
  web::Edit& UniEBOL = make<web::Edit>(UniPMain, "UniEBOL");
  web::Edit& UniEListingRef = make<web::Edit>(UniPMain, "UniEListingRef");
  web::Edit& UniEAmazonRef = make<web::Edit>(UniPMain, "UniEAmazonRef");

  // ---- submit buttons
  web::Panel& UniPButtons = make<web::Panel>(UniPMain, "UniPButtons");
  web::Button& UniBEditStock = make<web::Button>(UniPButtons, "UniBEditStock", "Submit Changes");
  web::Button& UniBSubmitView = make<web::Button>(UniPButtons, "UniBSubmitView", "Submit and Retain");
  web::Button& UniBSubmitSimilar = make<web::Button>(UniPButtons, "UniBSubmitSimilar", "Submit and Add Similar");
  web::Button& UniBSubmitMore = make<web::Button>(UniPButtons, "UniBSubmitMore", "Submit and Clear Values");

  // ---- the lookup panel beside the form: customer and template search results
  web::Panel& UniPanelLookups = make<web::Panel>(UniPBody, "UniPanelLookups");
  // Both result grids share UniPanelLookups; each is bound to a procedure result through
  // UniDSCustomers or UniDSTemplateSearch.
  web::DBGrid& UniDBGCustomers = make<web::DBGrid>(UniPanelLookups, "UniDBGCustomers");
  web::DBGrid& UniDBGTemplates = make<web::DBGrid>(UniPanelLookups, "UniDBGTemplates");

  // ---- tare picker
  web::Panel& UniPTare = make<web::Panel>("UniPTare", "Tare Weights");
  web::DBGrid& UniDBGTare = make<web::DBGrid>(UniPTare, "UniDBGTare");
  web::Button& UniBCloseTare = make<web::Button>(UniPTare, "UniBCloseTare", "Close");

  // ---- test conditions and deductions to stage for the next intake
  web::FloatingPanel& UniPAddTests = make<web::FloatingPanel>("UniPAddTests", "Select Applicable Test Conditions");
  web::DBGrid& UniDBGTests = make<web::DBGrid>(UniPAddTests, "UniDBGTests");
  web::Panel& UniPTestButtons = make<web::Panel>(UniPAddTests, "UniPTestButtons");
  web::Button& UniBSubmit = make<web::Button>(UniPTestButtons, "UniBSubmit", "Submit");
  web::Button& UniBAbortTests = make<web::Button>(UniPTestButtons, "UniBAbortTests", "Abort");
  web::FloatingPanel& UniPDedns = make<web::FloatingPanel>("UniPDedns", "Select Applicable Deductions");
  web::DBGrid& UniDBGDedns = make<web::DBGrid>(UniPDedns, "UniDBGDedns");
  web::Panel& UniPDednButtons = make<web::Panel>(UniPDedns, "UniPDednButtons");
  web::Button& UniBSubmitDedns = make<web::Button>(UniPDednButtons, "UniBSubmitDedns", "Submit");
  web::Button& UniBAbort = make<web::Button>(UniPDednButtons, "UniBAbort", "Abort");

  // ---- job clock reminder
  web::FloatingPanel& UniPjobtime = make<web::FloatingPanel>("UniPjobtime");
  web::Label& UniLJobTimeText = make<web::Label>(UniPjobtime, "UniLJobTimeText", "Adding time to Job");
  web::Label& UniLJobNoTime = make<web::Label>(UniPjobtime, "UniLJobNoTime", "Job # = ");
  // Built with only a name and no panel, the timer belongs to the form and not to UniPjobtime, so
  // hiding that panel does not take the timer with it.
  web::Timer& UniTimerJob = make<web::Timer>("UniTimerJob", 10000, false);

  // ---- operations
  // Validates, fills and runs the intake; true when the items were booked.
  bool GetAddStockParams();
  void GetTemplateValues();
  void SetNewItemValues();
  int GetR2VerbageID(const std::string& description);
  void SetAllUniEditTextToZero(bool Reset);
  void PrintBarcodes(const std::string& Guid);

  // ---- handlers
  void UniFormBeforeShow();
  void UniESearchCustomerChange();
  void UniDBGCustomersDblClick();
  void UniESearchTemplatesEnter();
  void UniESearchTemplatesChange();
  void UniDBGTemplatesTitleClick();
  void UniDBGTemplatesDblClick();
  void UniDBLCBCategoryCloseUp();
  void UniDBLCBSubCatCloseUp();
  void UniDBLCBTemplateCloseUp();
  void UniDBLCBLabelCloseUp();
  void UniEItemCountChange();
  void UniBddMultipleClick();
  void UniBAddCompoundClick();
  void UniDBLCBCompoundsCloseUp();
  void UniBTareClick();
  void UniDBGTareDblClick();
  void UniBEditStockClick();
  void UniBSubmitViewClick();
  void UniBSubmitSimilarClick();
  void UniBSubmitMoreClick();
  // Test conditions and deductions of the chosen template's category and subcategory.
  void RunTestLists();
  void UniBSubmitClick();
  void UniBSubmitDednsClick();
  void UniJobNoChange();
  void UniDBLCBJobNoCloseUp();
  void UniBClockinoutClick();
  void UniFormClose();

 private:
  void hideLookups();
  void applyChosenTemplate(const std::string& itemName);
  void emptyAllEdits();
  void zeroValueBoxes();
  void focus(web::Control& c);
  // A one-letter sort direction that starts at "D".
  std::string TemplateAscDesc = "D";
  void ForgetChoices();
  // R2 texts of the applied template, sent for a combo whose list does not hold them.
  std::string R2VerbageText, R2FunctionText, R2CosmeticText, R2DataText;
  // The job whose instructions and clock-in question were last shown: typing on in the job box
  // looks the job up again, and asks nothing twice.
  int JobAsked = 0;
  void AskClockIn();
  // Returns a callable instead of a bool, so the caller chooses when the check actually runs.
  std::function<bool()> openCheck();
  // The caption, panel and timer follow the employee's open time card.
  void ShowClockState();
  int OpenClockJob();
  // A grid, a list procedure, an add procedure, an id field name and a GUID member form one set.
  // Both the tests and the deductions pickers have such a set, so one body can serve either.
  void stage(web::DBGrid& grid, data::StoredProc& list, data::StoredProc& proc, const char* idField, std::string& guid);
};

// Returns a reference, so callers work on the form object itself and never on a copy.
TUniFormAddStock& UniFormAddStock();
