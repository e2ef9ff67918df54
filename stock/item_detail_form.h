// Item Detail: an item browser with an in-place editor. A grid of stock items filtered by date,
// a record view that edits the current item's row directly, the item's contained items, and a
// customer change for the item.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// The Item Detail form, whose controls, datasets and handlers are all public members, bound
// together in the constructor.
class TuniFormItem : public web::Form {
 public:
  explicit TuniFormItem(web::Session& s);

  // item_id of the grid row last clicked, or of the item last given a customer. It is sent to the
  // main module on click.
  int CurrentItem = 0;
  // CUSTOMER_ID of the customer last written to an item.
  int Customerid = 0;
  // Set false in UniFormCreate and true when the customer panel is opened.
  bool ChangeCust = false;

  // ---- top panel
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Edit& UniESearchBarcode = make<web::Edit>(UniPTop, "UniESearchBarcode");
  web::Edit& UniESearchSerial = make<web::Edit>(UniPTop, "UniESearchSerial");
  web::Edit& UniESearchCustomer = make<web::Edit>(UniPTop, "UniESearchCustomer");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPTop, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPTop, "UniDTPTo");
  // The caption switches between "Edit Item" and "Save Changes" and tells UniBEditItemClick which
  // step to take. It is enabled only off the grid tab.
  web::Button& UniBEditItem = make<web::Button>(UniPTop, "UniBEditItem", "Edit Item");
  web::Button& UniBDeductions = make<web::Button>(UniPTop, "UniBDeductions", "Deductions");
  web::Button& UniBPosition = make<web::Button>(UniPTop, "UniBPosition", "Scan Position");
  web::Button& UniBQuickSale = make<web::Button>(UniPTop, "UniBQuickSale", "Quick Sale");
  web::Button& UniBAuditItem = make<web::Button>(UniPTop, "UniBAuditItem", "Audit Item");
  web::Button& UniBUploadImage = make<web::Button>(UniPTop, "UniBUploadImage", "Upload Image");
  web::Button& UniBCOD = make<web::Button>(UniPTop, "UniBCOD", "COD");
  web::Button& UniBCOR = make<web::Button>(UniPTop, "UniBCOR", "COR");
  web::Button& UniBHistory = make<web::Button>(UniPTop, "UniBHistory", "Show History");
  web::Button& UniBBlanksweep = make<web::Button>(UniPTop, "UniBBlanksweep", "Blanksweep");
  web::Button& UniBManualTest = make<web::Button>(UniPTop, "UniBManualTest", "Manual Test");
  web::Button& UniBInstructions = make<web::Button>(UniPTop, "UniBInstructions", "Item Instructions");
  web::CheckBox& UniCBScrapped = make<web::CheckBox>(UniPTop, "UniCBScrapped", "Scrapped");

  // The grid tab is for searching; the item and contained tabs lock the searches and allow
  // editing.
  web::PageControl& UniPCItem = make<web::PageControl>("UniPCItem");
  web::TabSheet& UniTSGrid = make<web::TabSheet>(UniPCItem, "UniTSGrid", "Grid View");
  web::TabSheet& UniTSItem = make<web::TabSheet>(UniPCItem, "UniTSItem", "Item View");
  web::TabSheet& UniTSContained = make<web::TabSheet>(UniPCItem, "UniTSContained", "Contained Items");
  web::DBGrid& UniDBGStock = make<web::DBGrid>(UniTSGrid, "UniDBGStock");

  // ---- "Item View": the record's columns
  web::Panel& UniPRecord = make<web::Panel>(UniTSItem, "UniPRecord");
  web::DBEdit& UniDBEItemID = make<web::DBEdit>(UniPRecord, "UniDBEItemID");
  web::DBEdit& UniDBEBarcode = make<web::DBEdit>(UniPRecord, "UniDBEBarcode");
  web::DBEdit& UniDBESerial = make<web::DBEdit>(UniPRecord, "UniDBESerial");
  web::DBEdit& UniDBEListing = make<web::DBEdit>(UniPRecord, "UniDBEListing");
  web::DBEdit& UniDBEAssetTag = make<web::DBEdit>(UniPRecord, "UniDBEAssetTag");
  web::DBEdit& UniDBEItemName = make<web::DBEdit>(UniPRecord, "UniDBEItemName");
  // Clicking this caption opens the customer panel.
  web::Label& UniLCustomer = make<web::Label>(UniPRecord, "UniLCustomer", "Customer Name");
  // This box is not bound to the record. UniTableItemAfterScroll fills it from the grid row's
  // n_company.
  web::Edit& UniECustomerName = make<web::Edit>(UniPRecord, "UniECustomerName");
  web::DBLookupComboBox& UniDBLCBCategory = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBCategory");
  web::DBLookupComboBox& UniDBLCBSubcategory = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBSubcategory");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBTemplate");
  web::DBLookupComboBox& UniDBLCBOrigin = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBOrigin");
  web::DBLookupComboBox& UniDBLCBCurrent = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBCurrent");
  web::DBLookupComboBox& UniDBLCBCreatedBy = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBCreatedBy");
  web::DBDatePicker& UniDBDTPAdded = make<web::DBDatePicker>(UniPRecord, "UniDBDTPAdded");
  web::DBLookupComboBox& UniDBLCBVerbiage = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBVerbiage");
  web::DBLookupComboBox& UniDBLCBFunctionality = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBFunctionality");
  web::DBLookupComboBox& UniDBLCBCondition = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBCondition");
  web::DBLookupComboBox& UniDBLCBUOM = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBUOM");
  web::DBEdit& UniDBEWeight = make<web::DBEdit>(UniPRecord, "UniDBEWeight");
  web::DBEdit& UniDBETare = make<web::DBEdit>(UniPRecord, "UniDBETare");
  web::DBEdit& UniDBETareUOM = make<web::DBEdit>(UniPRecord, "UniDBETareUOM");
  web::DBEdit& UniDBEJob = make<web::DBEdit>(UniPRecord, "UniDBEJob");
  web::DBEdit& UniDBEOrderRef = make<web::DBEdit>(UniPRecord, "UniDBEOrderRef");
  web::DBEdit& UniDBETarget = make<web::DBEdit>(UniPRecord, "UniDBETarget");
  web::DBEdit& UniDBEOnline = make<web::DBEdit>(UniPRecord, "UniDBEOnline");
  web::DBEdit& UniDBERow = make<web::DBEdit>(UniPRecord, "UniDBERow");
  web::DBEdit& UniDBECol = make<web::DBEdit>(UniPRecord, "UniDBECol");
  web::DBEdit& UniDBERack = make<web::DBEdit>(UniPRecord, "UniDBERack");
  web::DBLookupComboBox& UniDBCBResaleScrap = make<web::DBLookupComboBox>(UniPRecord, "UniDBCBResaleScrap");
  web::DBLookupComboBox& UniDBLCBSublocation = make<web::DBLookupComboBox>(UniPRecord, "UniDBLCBSublocation");
  web::DBEdit& UniDBESaleValue = make<web::DBEdit>(UniPRecord, "UniDBESaleValue");
  web::DBEdit& UniDBECarbon = make<web::DBEdit>(UniPRecord, "UniDBECarbon");
  web::DBEdit& UniDBEGrade = make<web::DBEdit>(UniPRecord, "UniDBEGrade");
  web::DBEdit& UniDBEBOL = make<web::DBEdit>(UniPRecord, "UniDBEBOL");
  web::DBEdit& UniDBEAssetTag2 = make<web::DBEdit>(UniPRecord, "UniDBEAssetTag2");
  web::DBEdit& UniDBEAssetTag3 = make<web::DBEdit>(UniPRecord, "UniDBEAssetTag3");

  // ---- "Contained Items"
  web::Label& UniLContained = make<web::Label>(UniTSContained, "UniLContained", "Contained Items for Item Barcode ");
  web::DBGrid& UniDBGContained = make<web::DBGrid>(UniTSContained, "UniDBGContained");

  // ---- customer change
  web::FloatingPanel& UniPCustomer = make<web::FloatingPanel>("UniPCustomer", "Change Customer");
  web::Edit& UniESearchCust = make<web::Edit>(UniPCustomer, "UniESearchCust");
  web::DBGrid& UniDBGridCustomer = make<web::DBGrid>(UniPCustomer, "UniDBGridCustomer");

  // ---- position
  web::FloatingPanel& UniPPosition = make<web::FloatingPanel>("UniPPosition", "Scan Position");
  web::DBEdit& UniDBEPositionBarcode = make<web::DBEdit>(UniPPosition, "UniDBEPositionBarcode");
  web::Edit& UniEPosition = make<web::Edit>(UniPPosition, "UniEPosition");
  web::Button& UniButton1 = make<web::Button>(UniPPosition, "UniButton1", "Update Position");

  // The master listing, declared with its parameters in the constructor.
  data::StoredProc UniSPGrid;
  // The detail of UniSPGrid on item_id. It is the dataset the record boxes edit and post.
  data::Table UniTableItem;
  // Takes item_barcode and company_id from the current record.
  data::StoredProc UniSPContained;
  data::StoredProc UniSPLookupCustomer;
  // Writes customer_id for one item, limited to the session's company.
  data::Query UniQUpdateCust;
  data::Query UniQCategory, UniQSubCategory, UniQTemplate, UniQVerbiage, UniQFunctionality, UniQCondition, UniQUOM,
      UniQRespperson, UniQSublocation, UniQResaleScrap;
  data::DataSource UniDSGrid{&UniSPGrid};
  data::DataSource UniDSItem{&UniTableItem};
  data::DataSource UniDSContained{&UniSPContained};
  data::DataSource UniDSCustomer{&UniSPLookupCustomer};
  // UniDSLocations starts without a dataset and is pointed at the main module's locations query in
  // the constructor.
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCategory{&UniQSubCategory}, UniDSTemplate{&UniQTemplate},
      UniDSVerbiage{&UniQVerbiage}, UniDSFunctionality{&UniQFunctionality}, UniDSCondition{&UniQCondition},
      UniDSUOM{&UniQUOM}, UniDSRespperson{&UniQRespperson}, UniDSSublocation{&UniQSublocation},
      UniDSResaleScrap{&UniQResaleScrap}, UniDSLocations;

  void UniFormCreate();
  void UniPCItemChange();
  void UniDBGStockCellClick();
  void UniESearchBarcodeChange();
  void UniDTPFromChange();
  void UniBEditItemClick();
  void UniLCustomerClick();
  void UniESearchCustChange();
  void UniDBGridCustomerDblClick();
  void UniBPositionClick();
  void UniButton1Click();
  void UniBDeductionsClick();
  // Public so the table's afterScroll hook and the handlers can call it.
  void UniTableItemAfterScroll();

 private:
  // Reruns the grid with the pickers' current dates.
  void RefreshGrid();
  // Toggles all five search and date controls at once.
  void SetSearchesEnabled(bool on);
};

TuniFormItem& uniFormItem();
