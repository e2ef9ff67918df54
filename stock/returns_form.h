// Returns / RMA: finds sold items, issues a return authorisation for one of them with a reason,
// shows an authorisation's details with its notes, and takes a returned item back into stock.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// Form with three tabs: find a sold item, view one RMA, evaluate a return. Each tab's controls are
// created with that tab or one of its panels as parent, so they show only on that page.
class TUniFReturns : public web::Form {
 public:
  explicit TUniFReturns(web::Session& s);

  // Sort column and direction kept as plain strings on the form, so they outlive each reload of
  // the sold list.
  std::string Sortby, AscDesc;
  // The barcode of the sold row last clicked: the row an RMA is for, even when the list reloads
  // while the reason is typed.
  std::string ReturnBarcode;

  // The page control has no parent argument, so it sits on the form itself. The three tab sheets
  // below take it as parent, in the order the tabs appear.
  web::PageControl& UniPCReturns = make<web::PageControl>("UniPCReturns");
  web::TabSheet& UniTSFind = make<web::TabSheet>(UniPCReturns, "UniTSFind", "Find Item");
  web::TabSheet& UniTSRMA = make<web::TabSheet>(UniPCReturns, "UniTSRMA", "RMA Details");
  web::TabSheet& UniTSEvaluate = make<web::TabSheet>(UniPCReturns, "UniTSEvaluate", "Evaluate Return");

  // "Find Item"
  web::Panel& UniPSearch = make<web::Panel>(UniTSFind, "UniPSearch");
  // Each of the four text filters has a Change and an Enter handler declared below. Of the two
  // date pickers, only UniDTPFrom has a change handler declared.
  web::Edit& UniEBarcode = make<web::Edit>(UniPSearch, "UniEBarcode");
  web::Edit& UniESearchLast = make<web::Edit>(UniPSearch, "UniESearchLast");
  web::Edit& UniESearchCompany = make<web::Edit>(UniPSearch, "UniESearchCompany");
  web::Edit& UniEItemName = make<web::Edit>(UniPSearch, "UniEItemName");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPSearch, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPSearch, "UniDTPTo");
  web::Button& UniBReturn = make<web::Button>(UniPSearch, "UniBReturn", "Return Item");
  web::Label& UniLRMAExists = make<web::Label>(UniPSearch, "UniLRMAExists", "RMA Already Exists");
  // Sold-items grid on the Find tab, outside the search panel. Its title and cell clicks drive
  // sorting and set ReturnBarcode.
  web::DBGrid& UniDBGSold = make<web::DBGrid>(UniTSFind, "UniDBGSold");

  // Floating panel made without a parent, so it is not placed inside any tab. It collects the
  // reason for a new RMA, either typed into UniENewReason or picked from the lookup, and ends with
  // Approve or Abort.
  web::FloatingPanel& UniPReasons = make<web::FloatingPanel>("UniPReasons");
  web::Label& UniLReason = make<web::Label>(UniPReasons, "UniLReason", "Enter New Reason");
  web::Edit& UniENewReason = make<web::Edit>(UniPReasons, "UniENewReason");
  web::DBLookupComboBox& UniDBLCBReason = make<web::DBLookupComboBox>(UniPReasons, "UniDBLCBReason");
  web::Button& UniBApprove = make<web::Button>(UniPReasons, "UniBApprove", "Approve RMA");
  web::Button& UniBAbort = make<web::Button>(UniPReasons, "UniBAbort", "Abort");

  // "RMA Details"
  web::Panel& UniPDetail = make<web::Panel>(UniTSRMA, "UniPDetail");
  web::DBEdit& UniDBERMANo = make<web::DBEdit>(UniPDetail, "UniDBERMANo");
  web::DBEdit& UniDBERMADate = make<web::DBEdit>(UniPDetail, "UniDBERMADate");
  web::DBEdit& UniDBELocation = make<web::DBEdit>(UniPDetail, "UniDBELocation");
  web::DBEdit& UniDBEReason = make<web::DBEdit>(UniPDetail, "UniDBEReason");
  web::DBEdit& UniDBECustomer = make<web::DBEdit>(UniPDetail, "UniDBECustomer");
  web::DBEdit& UniDBEAuthBy = make<web::DBEdit>(UniPDetail, "UniDBEAuthBy");
  web::DBEdit& UniDBEItemName = make<web::DBEdit>(UniPDetail, "UniDBEItemName");
  web::DBEdit& UniDBEBarcode = make<web::DBEdit>(UniPDetail, "UniDBEBarcode");
  web::DBEdit& UniDBECategory = make<web::DBEdit>(UniPDetail, "UniDBECategory");
  web::DBEdit& UniDBESubcategory = make<web::DBEdit>(UniPDetail, "UniDBESubcategory");
  web::DBEdit& UniDBETemplate = make<web::DBEdit>(UniPDetail, "UniDBETemplate");
  // A plain Memo rather than a data-bound control, so its text is filled and read by code, not
  // through a data source. It sits on the RMA tab, beside the detail panel.
  web::Memo& UniDBNotes = make<web::Memo>(UniTSRMA, "UniDBNotes");
  web::Panel& UniPDetailButtons = make<web::Panel>(UniTSRMA, "UniPDetailButtons");
  web::Button& UniBSubmit = make<web::Button>(UniPDetailButtons, "UniBSubmit", "Update Notes");
  web::Button& UniBGood = make<web::Button>(UniPDetailButtons, "UniBGood", "Received Good");
  web::Button& UniBBad = make<web::Button>(UniPDetailButtons, "UniBBad", "Received BAD");

  // "Evaluate Return"
  web::DBEdit& UniDBEEvalBarcode = make<web::DBEdit>(UniTSEvaluate, "UniDBEEvalBarcode");
  web::DBEdit& UniDBEEvalRMA = make<web::DBEdit>(UniTSEvaluate, "UniDBEEvalRMA");

  // Of the six datasets, only three get a DataSource below (sold list, reasons, RMA detail). The
  // other three are run by code and are bound to no control.
  data::StoredProc UniSPSold;
  data::Query UniQReasons;
  data::StoredProc UniSPApproveRMA;
  data::StoredProc UniSPRMADetail;
  data::Query UniQUpdateNotes;
  data::StoredProc UniSPResult;
  // Each DataSource is built from the address of a dataset declared above it. Members are
  // constructed in declaration order, so these three must stay below their datasets.
  data::DataSource UniDSSold{&UniSPSold};
  data::DataSource UniDSReasons{&UniQReasons};
  data::DataSource UniDSRMADetail{&UniSPRMADetail};

  void UniFormBeforeShow();
  void GetSoldItems();
  void UniEBarcodeChange();
  void UniEBarcodeEnter();
  void UniESearchLastChange();
  void UniESearchLastEnter();
  void UniESearchCompanyChange();
  void UniESearchCompanyEnter();
  void UniEItemNameChange();
  void UniEItemNameEnter();
  void UniDTPFromChange();
  // Receives the field name of the clicked grid column.
  void UniDBGSoldTitleClick(const std::string& fieldName);
  void UniDBGSoldCellClick();
  void UniBReturnClick();
  void UniBAbortClick();
  void UniDBLCBReasonCloseUp();
  void UniBApproveClick();
  void UniBSubmitClick();
  void UniBGoodClick();

 private:
  // Loads one authorisation's detail by its RMA number.
  void FetchDetail(const std::string& rmaNo);
  void ShowNotes();
};

// Accessor for this session's instance of the form.
TUniFReturns& UniFReturns();
