// Maintain Stock: the stock register of the tenant. One grid of items, filtered by status, type,
// catalogue, dates, job, grade and location, or narrowed to one serial, one barcode or a scanned
// list of barcodes. The filter is written as condition text, stored under a batch GUID and listed
// by UNIGUI_usp_fetch_item_with_conditions, which reads that text back strictly and binds every
// value (see database/procedures/stock_listing.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

struct TFProcessVars {
  std::string SellGuid, CurrBarcode, UOM, CurrWeight, Currec, CompoundGuid, item_type, AssignGuid;
  std::vector<std::string> SerialsList;
};

class TUniFormProcessStock : public web::Form {
 public:
  explicit TUniFormProcessStock(web::Session& s);
  ~TUniFormProcessStock() override;

  // ---- working values
  TFProcessVars ProcVars;
  std::string SortFieldName;
  std::string AscDesc;            // "D" descending, "" ascending
  std::string stockitemflag;      // "(#Y#,#N#)"
  std::string WhereCond;
  std::string Currec;
  std::string SellGuid;
  std::string Database;
  std::string CurrBarcode;
  std::string CurrWeight;
  std::string ProcessGuid;
  std::string Item_type;          // "(#S#,#C#)"; the current row's type text after a row click
  std::string CompoundGuid;
  std::string AuditSpare;
  std::string SearchField;        // "Serial_Number", "Item_Name", "Item_Barcode"
  int GridRecords = 0;
  int CurrJobno = 0;
  bool MultipleSerials = false;
  std::string ScrapDate;
  // The scanned barcodes, one line each ("#barcode#," and the last "#barcode#"); created by the
  // first "Multiple Barcodes", filled by Add Serials.
  std::unique_ptr<std::vector<std::string>> SerialsList;
  // The list as text: every line ended by a carriage return and line feed.
  std::string SerialsListText() const;

  // ---- main menu
  web::MainMenu& UniMainMenu = make<web::MainMenu>("UniMainMenu");
  web::MenuItem& Customer1 = make<web::MenuItem>(UniMainMenu, "Customer1", "Customer");
  web::MenuItem& AddStock1 = make<web::MenuItem>(UniMainMenu, "AddStock1", "Add Stock");
  web::MenuItem& ProcessStock1 = make<web::MenuItem>(UniMainMenu, "ProcessStock1", "Process Stock");
  web::MenuItem& ProcessThroughput1 = make<web::MenuItem>(UniMainMenu, "ProcessThroughput1", "Process Throughput");
  web::MenuItem& Blanksweep1 = make<web::MenuItem>(UniMainMenu, "Blanksweep1", "Blanksweep");
  web::MenuItem& Item1 = make<web::MenuItem>(UniMainMenu, "Item1", "Item");
  web::MenuItem& Settings1 = make<web::MenuItem>(UniMainMenu, "Settings1", "Settings");
  web::MenuItem& ImportData = make<web::MenuItem>(UniMainMenu, "ImportData", "Import Worksheet");
  web::MenuItem& Scheduling1 = make<web::MenuItem>(UniMainMenu, "Scheduling1", "Scheduling");
  web::MenuItem& RouteMaintenance1 = make<web::MenuItem>(Scheduling1, "RouteMaintenance1", "Route Maintenance");
  web::MenuItem& ShowVault1 = make<web::MenuItem>(UniMainMenu, "ShowVault1", "Show Vault");
  web::MenuItem& CO2Dashboard1 = make<web::MenuItem>(UniMainMenu, "CO2Dashboard1", "CO2 Dashboard");
  web::MenuItem& RunChecklist1 = make<web::MenuItem>(UniMainMenu, "RunChecklist1", "Run Checklist");

  // ---- filter panel
  web::Panel& UniPanelTop = make<web::Panel>("UniPanelTop");
  web::Label& UniLAddedFrom = make<web::Label>(UniPanelTop, "UniLAddedFrom", "Added From");
  web::DatePicker& UniDTPAddedFrom = make<web::DatePicker>(UniPanelTop, "UniDTPAddedFrom");
  web::Label& UniLAddedTo = make<web::Label>(UniPanelTop, "UniLAddedTo", "Added To");
  web::DatePicker& UniDTPAddedTo = make<web::DatePicker>(UniPanelTop, "UniDTPAddedTo");
  web::DBLookupComboBox& UniDBComboCat = make<web::DBLookupComboBox>(UniPanelTop, "UniDBComboCat");
  web::DBLookupComboBox& UniDBComboSubcat = make<web::DBLookupComboBox>(UniPanelTop, "UniDBComboSubcat");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPanelTop, "UniDBLCBTemplate");
  web::Edit& UniEJobno = make<web::Edit>(UniPanelTop, "UniEJobno");
  web::CheckComboBox& UNICCBGrade = make<web::CheckComboBox>(
      UniPanelTop, "UNICCBGrade", std::vector<std::string>{"AA", "A", "B", "C", "D", "E", "U"});

  web::GroupBox& UniGBStatus = make<web::GroupBox>(UniPanelTop, "UniGBStatus", "Show Selected Item Status");
  web::CheckBox& UniCBInStock = make<web::CheckBox>(UniGBStatus, "UniCBInStock", "In Stock Items", true);
  web::CheckBox& UniCBSold = make<web::CheckBox>(UniGBStatus, "UniCBSold", "Sold Items");
  web::CheckBox& UniCBScrapped = make<web::CheckBox>(UniGBStatus, "UniCBScrapped", "Scrapped");
  web::CheckBox& UniCBOutOfStock = make<web::CheckBox>(UniGBStatus, "UniCBOutOfStock", "Unavailable", true);

  web::GroupBox& UniGBTypes = make<web::GroupBox>(UniPanelTop, "UniGBTypes", "Show Selected Item Types");
  web::CheckBox& UniCBSimple = make<web::CheckBox>(UniGBTypes, "UniCBSimple", "Simple", true);
  web::CheckBox& UniCBComposite = make<web::CheckBox>(UniGBTypes, "UniCBComposite", "Composite", true);
  web::CheckBox& UniCBCompounded = make<web::CheckBox>(UniGBTypes, "UniCBCompounded", "Compound");
  web::CheckBox& UniCBPlaceH = make<web::CheckBox>(UniGBTypes, "UniCBPlaceH", "Placeholder", true);
  web::CheckBox& UniCBService = make<web::CheckBox>(UniGBTypes, "UniCBService", "Service", true);
  web::CheckBox& UniCBAssay = make<web::CheckBox>(UniGBTypes, "UniCBAssay", "Assay", true);
  web::CheckBox& UniCBShowInside = make<web::CheckBox>(UniGBTypes, "UniCBShowInside", "Show Inside");
  web::CheckBox& UniCBShowAll = make<web::CheckBox>(UniGBTypes, "UniCBShowAll", "Show All");

  web::Edit& UniESearch = make<web::Edit>(UniPanelTop, "UniESearch");
  web::Edit& UniESearchSerial = make<web::Edit>(UniPanelTop, "UniESearchSerial");
  web::CheckBox& UniCBNoCatLink = make<web::CheckBox>(UniPanelTop, "UniCBNoCatLink", "Do not link Category on Refresh", true);
  web::CheckBox& UniCBSpecial = make<web::CheckBox>(UniPanelTop, "UniCBSpecial", "Show Special Instructions", true);
  web::Edit& UniENumRows = make<web::Edit>(UniPanelTop, "UniENumRows", "0");
  web::Button& UniBSelectFirstN = make<web::Button>(UniPanelTop, "UniBSelectFirstN", "Select First");
  web::Label& UniLCount = make<web::Label>(UniPanelTop, "UniLCount", "Current Selection Count =");
  web::Edit& UniECount = make<web::Edit>(UniPanelTop, "UniECount", "0");

  web::GroupBox& UniGBSearch = make<web::GroupBox>(UniPanelTop, "UniGBSearch", "Search for Item");
  web::Edit& UniESearchTerm = make<web::Edit>(UniGBSearch, "UniESearchTerm");
  web::ComboBox& UniCBSearchLike =
      make<web::ComboBox>(UniGBSearch, "UniCBSearchLike", std::vector<std::string>{"Exact Match", "Contains"});
  web::ComboBox& UniCBSearchFor = make<web::ComboBox>(
      UniGBSearch, "UniCBSearchFor", std::vector<std::string>{"Serial #", "Item Name", "Item Barcode"});
  web::Button& UniBGo = make<web::Button>(UniGBSearch, "UniBGo", "Go");

  web::Button& UniBRefresh = make<web::Button>(UniPanelTop, "UniBRefresh", "Refresh Grid");
  web::Button& UniBGridRefresh = make<web::Button>(UniPanelTop, "UniBGridRefresh", "Refresh Grid");
  web::Button& UniBMultipleBarcodes = make<web::Button>(UniPanelTop, "UniBMultipleBarcodes", "Multiple Barcodes");
  // Ticked by the login when the employee holds several roles and must pick one.
  web::CheckBox& UniCBRole = make<web::CheckBox>(UniPanelTop, "UniCBRole", "Role required");
  // The login writes the database kind here; its text ends the caption.
  web::Edit& UniEMode = make<web::Edit>(UniPanelTop, "UniEMode");

  // ---- pages
  web::PageControl& UniPCProcessStock = make<web::PageControl>("UniPCProcessStock");
  web::TabSheet& UniTSStockGrid = make<web::TabSheet>(UniPCProcessStock, "UniTSStockGrid", "Stock Grid");
  web::Panel& UniPLoading = make<web::Panel>(UniTSStockGrid, "UniPLoading", "Loading Data...Please Wait");
  web::DBGrid& UniDBGStock = make<web::DBGrid>(UniTSStockGrid, "UniDBGStock");
  web::TabSheet& UniTSItemView = make<web::TabSheet>(UniPCProcessStock, "UniTSItemView", "Detailed Item View");

  // ---- floating panels
  web::Panel& UniPFinder = make<web::Panel>("UniPFinder", "Select from Search Results");
  web::DBGrid& UniDBGFinder = make<web::DBGrid>(UniPFinder, "UniDBGFinder");
  web::Button& UniBCloseFinder = make<web::Button>(UniPFinder, "UniBCloseFinder", "Close");
  web::Panel& UniPRole = make<web::Panel>("UniPRole", "Double Click to Select Role");
  web::DBGrid& UniDBGRole = make<web::DBGrid>(UniPRole, "UniDBGRole");

  // ---- datasets
  data::StoredProc UniSPGrid;
  data::DataSource UniDSGrid{&UniSPGrid};
  data::Query UniQGetItems;
  data::StoredProc UniSPFindItem;
  data::DataSource UniDSFinder{&UniSPFindItem};
  data::Query UniQCategory, UniQSubCat, UniQTemplate;
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniQTemplate};
  data::Query UniQAuditSpare;
  data::Query UniQueryRole;
  data::DataSource UniDSRole{&UniQueryRole};

  // ---- operations other forms call
  void PrepWhereCond();
  void GenerateTypeParams();
  void LoadGrid();
  void UniBRefreshClick();

 private:
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniFormShow();
  void UniFormAfterShow();
  void SetCaption();
  void UniSPGridAfterOpen();
  void UpdateSelectionCount();
  void UniBSelectFirstNClick();
  void UniBGoClick();
  void UniDBGFinderDblClick();
  void UniDBGRoleDblClick();
  void UniDBGStockTitleClick(int col, const std::string& fieldName);
  void LookupCloseUp(bool category);
  void UniCBSoldChange();
  void UniCBScrappedChange();
  void UniCBCompoundedChange();
  void UniBMultipleBarcodesClick();
  void SetCurrentRow();
  void UpdateGridTitle();
  void LockForRolePicker(bool on);
  std::vector<web::Control*> RoleLocked;   // disabled while the role picker is shown
};

TUniFormProcessStock& UniFormProcessStock();
