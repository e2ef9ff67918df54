// Sell Stock: the second step of a sale. A listing form stages the items under a batch GUID and
// writes it into UniEGuid; here the user picks the buying customer, sets prices, units and tax on
// one row, on every row of one item name or on the ticked rows, and finalises the sale, opening
// the invoice and the bill of lading the database returns.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

class TUniFormSellStock : public web::Form {
 public:
  explicit TUniFormSellStock(web::Session& s);

  // ---- working values
  int Customerid = 0;
  std::string SortFieldName;
  std::string AscDesc;   // "D" descending, "" ascending

  web::Edit& UniEGuid = make<web::Edit>("UniEGuid");
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLCustomer = make<web::Label>(UniPTop, "UniLCustomer", "You must select a Customer to Proceed");
  web::Button& UniBChangeCust = make<web::Button>(UniPTop, "UniBChangeCust", "Change Customer");
  web::DBEdit& UniDBECurrentItem = make<web::DBEdit>(UniPTop, "UniDBECurrentItem");
  web::Edit& UniEPrice = make<web::Edit>(UniPTop, "UniEPrice");
  web::Edit& UniETaxPct = make<web::Edit>(UniPTop, "UniETaxPct", "0");
  web::ComboBox& UniCBAdjust = make<web::ComboBox>(
      UniPTop, "UniCBAdjust", std::vector<std::string>{"Just this Record", "Adjust all Identical", "Selected Rows"});
  web::ComboBox& UniCBUOM = make<web::ComboBox>(UniPTop, "UniCBUOM", std::vector<std::string>{"Each", "LBS"});
  web::Button& UniBUpdate = make<web::Button>(UniPTop, "UniBUpdate", "Update");
  web::Edit& UniECurrentVal = make<web::Edit>(UniPTop, "UniECurrentVal");
  web::Edit& UniETax = make<web::Edit>(UniPTop, "UniETax");
  web::CheckBox& UniCBInvoice = make<web::CheckBox>(UniPTop, "UniCBInvoice", "Generate Invoice");
  web::CheckBox& UniCBBOL = make<web::CheckBox>(UniPTop, "UniCBBOL", "Generate BOL");
  web::Button& UniBFinalize = make<web::Button>(UniPTop, "UniBFinalize", "Finalize Sale");
  web::DBGrid& UniDBGridSellItems = make<web::DBGrid>("UniDBGridSellItems");

  web::FloatingPanel& UniPCustomerSelect = make<web::FloatingPanel>("UniPCustomerSelect", "Select a Customer");
  web::Edit& UniESearchCust = make<web::Edit>(UniPCustomerSelect, "UniESearchCust");
  web::DBGrid& UniDBGridCustomer = make<web::DBGrid>(UniPCustomerSelect, "UniDBGridCustomer");

  // ---- datasets
  data::StoredProc UniSPGetItemsToSell, UniSPLookupCustomer, UniSPFetchPricing, UniSPUpdate, UniSPFinalize;
  data::Query UniQUpdateCustNum;
  data::DataSource UniDSGetItemsToSell{&UniSPGetItemsToSell}, UniDSLookupCustomer{&UniSPLookupCustomer};

  // ---- handlers
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniESearchCustChange();
  void UniDBGridCustomerDblClick();
  void UniBChangeCustClick();
  void UniDBGridSellItemsTitleClick(int col, const std::string& fieldName);
  void UniBUpdateClick();
  void UniBFinalizeClick();
  void UniSPLookupCustomerBeforeExecute();
  // "Selected Rows": the price, unit and tax go to every ticked row.
  void SellSelected(double price, double tax);
  void GenerateInvoice(const std::string& UrlStr);

 private:
  void RunList();
  void UpdateOne(const std::string& barcode, const std::string& itemName, double price, double tax);
};

TUniFormSellStock& UniFormSellStock();
