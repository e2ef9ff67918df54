// Maintain Stock: the stock register of the tenant. One grid of items, filtered by status, type,
// catalogue, dates, job, grade and location, or narrowed to one serial, one barcode or a scanned
// list of barcodes. The filter is written as condition text, stored under a batch GUID and listed
// by UNIGUI_usp_fetch_item_with_conditions, which reads that text back strictly and binds every
// value (see database/procedures/stock_listing.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/links.h"
#include "platform/web/session.h"

// Groups working strings and a barcode list under names also used by the form's own fields. The
// listing and row code set the form's fields, not these.
struct TFProcessVars {
  std::string SellGuid, CurrBarcode, UOM, CurrWeight, Currec, CompoundGuid, item_type, AssignGuid;
  std::vector<std::string> SerialsList;
};

// One form holds the register's controls, datasets and working state. Controls are created in
// member order with their parent, and the datasets are bound to the main module's connection in
// the constructor.
class TUniFormProcessStock : public web::Form {
 public:
  explicit TUniFormProcessStock(web::Session& s);
  ~TUniFormProcessStock() override;

  // ---- working values
  TFProcessVars ProcVars;
  // Column for the filter listing's Order by, set by a header click. Under two characters it
  // becomes Item_id descending. Serial and barcode searches ignore it.
  std::string SortFieldName;
  // Flipped on each accepted header click and reset to "D" at every show.
  std::string AscDesc;            // "D" descending, "" ascending
  // Rebuilt from the status boxes by GenerateTypeParams; the boxes' defaults give the example
  // shown.
  std::string stockitemflag;      // "(#Y#,#N#)"
  // The last condition built. It always starts " and i.company_id = ", followed by a serial, a
  // barcode, a barcode list, or the full filter with Order by.
  std::string WhereCond;
  // Item id of the current row as text, shown in the grid title and cleared when a listing fails.
  std::string Currec;
  std::string SellGuid;
  // Copied from the login record at each show.
  std::string Database;
  // Barcode and weight of the current row, set when a row becomes current.
  std::string CurrBarcode;
  std::string CurrWeight;
  // Key the condition is stored under. A new one is fetched on every PrepWhereCond, and the
  // listing reads with the current one, so PrepWhereCond must run before LoadGrid.
  std::string ProcessGuid;
  std::string Item_type;          // "(#S#,#C#)"; the current row's type text after a row click
  std::string CompoundGuid;
  // Audit_scrap_item_barcode from the company's settings, read at each show; empty when the
  // company has no settings row.
  std::string AuditSpare;
  // Stays empty until a choice is made in UniCBSearchFor.
  std::string SearchField;        // "Serial_Number", "Item_Name", "Item_Barcode"
  // Row count of the last listing, 0 after a failed one. Select First refuses counts above it.
  int GridRecords = 0;
  // Job number of the current row, 0 when null, and reset to 0 at each show.
  int CurrJobno = 0;
  // While true, PrepWhereCond lists SerialsList instead of the search boxes. It is cleared after
  // any search branch and at each show.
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
  // Hidden and disabled at construction.
  web::MenuItem& Item1 = make<web::MenuItem>(UniMainMenu, "Item1", "Item");
  // Hidden at construction; its handler opens the settings form.
  web::MenuItem& Settings1 = make<web::MenuItem>(UniMainMenu, "Settings1", "Settings");
  // Hidden at construction; its handler opens the worksheet import form.
  web::MenuItem& ImportData = make<web::MenuItem>(UniMainMenu, "ImportData", "Import Worksheet");
  web::MenuItem& Scheduling1 = make<web::MenuItem>(UniMainMenu, "Scheduling1", "Scheduling");
  // A child of Scheduling1 rather than of the menu bar.
  web::MenuItem& RouteMaintenance1 = make<web::MenuItem>(Scheduling1, "RouteMaintenance1", "Route Maintenance");
  web::MenuItem& ShowVault1 = make<web::MenuItem>(UniMainMenu, "ShowVault1", "Show Vault");
  // The only menu entry opened modally.
  web::MenuItem& CO2Dashboard1 = make<web::MenuItem>(UniMainMenu, "CO2Dashboard1", "CO2 Dashboard");
  web::MenuItem& RunChecklist1 = make<web::MenuItem>(UniMainMenu, "RunChecklist1", "Run Checklist");

  // ---- filter panel
  web::Panel& UniPanelTop = make<web::Panel>("UniPanelTop");
  // Its caption and colour change with Sold and Scrapped to name the date the range applies to.
  web::Label& UniLAddedFrom = make<web::Label>(UniPanelTop, "UniLAddedFrom", "Added From");
  // Start of the range, defaulting to monthBefore of the end date. While it has focus, Multiple
  // Barcodes is disabled.
  web::DatePicker& UniDTPAddedFrom = make<web::DatePicker>(UniPanelTop, "UniDTPAddedFrom");
  web::Label& UniLAddedTo = make<web::Label>(UniPanelTop, "UniLAddedTo", "Added To");
  // End of the range, set to now at create; both ends are inclusive in the condition.
  web::DatePicker& UniDTPAddedTo = make<web::DatePicker>(UniPanelTop, "UniDTPAddedTo");
  // Category filter listed from UniQCategory with a blank first entry. Its text, when charCount
  // exceeds 2, filters by category name.
  web::DBLookupComboBox& UniDBComboCat = make<web::DBLookupComboBox>(UniPanelTop, "UniDBComboCat");
  // Used only when a category is also chosen.
  web::DBLookupComboBox& UniDBComboSubcat = make<web::DBLookupComboBox>(UniPanelTop, "UniDBComboSubcat");
  // Used only when a category is also chosen, and independently of the subcategory.
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPanelTop, "UniDBLCBTemplate");
  // Appended bare to the condition when charCount of its text exceeds 2.
  web::Edit& UniEJobno = make<web::Edit>(UniPanelTop, "UniEJobno");
  // The chosen codes are read back as text separated by ; or , and become the grade in-list.
  web::CheckComboBox& UNICCBGrade = make<web::CheckComboBox>(
      UniPanelTop, "UNICCBGrade", std::vector<std::string>{"AA", "A", "B", "C", "D", "E", "U"});

  web::GroupBox& UniGBStatus = make<web::GroupBox>(UniPanelTop, "UniGBStatus", "Show Selected Item Status");
  // Starts ticked along with Unavailable, giving the flag "(#Y#,#N#)".
  web::CheckBox& UniCBInStock = make<web::CheckBox>(UniGBStatus, "UniCBInStock", "In Stock Items", true);
  // Ticking it ticks Compound, unticks Scrapped and Simple, shows the Sold Date column and moves
  // the range onto the sold date.
  web::CheckBox& UniCBSold = make<web::CheckBox>(UniGBStatus, "UniCBSold", "Sold Items");
  // Ticking it ticks Compound, unticks Sold and moves the range onto the destroy date.
  web::CheckBox& UniCBScrapped = make<web::CheckBox>(UniGBStatus, "UniCBScrapped", "Scrapped");
  web::CheckBox& UniCBOutOfStock = make<web::CheckBox>(UniGBStatus, "UniCBOutOfStock", "Unavailable", true);

  web::GroupBox& UniGBTypes = make<web::GroupBox>(UniPanelTop, "UniGBTypes", "Show Selected Item Types");
  // Simple, Composite, Placeholder, Service and Assay start ticked, so the default type list is
  // "(#S#,#C#,#P#,#V#,#A#)".
  web::CheckBox& UniCBSimple = make<web::CheckBox>(UniGBTypes, "UniCBSimple", "Simple", true);
  web::CheckBox& UniCBComposite = make<web::CheckBox>(UniGBTypes, "UniCBComposite", "Composite", true);
  // Starts unticked. Ticking it shows the Count column and enables Show Inside and Show All.
  web::CheckBox& UniCBCompounded = make<web::CheckBox>(UniGBTypes, "UniCBCompounded", "Compound");
  web::CheckBox& UniCBPlaceH = make<web::CheckBox>(UniGBTypes, "UniCBPlaceH", "Placeholder", true);
  web::CheckBox& UniCBService = make<web::CheckBox>(UniGBTypes, "UniCBService", "Service", true);
  web::CheckBox& UniCBAssay = make<web::CheckBox>(UniGBTypes, "UniCBAssay", "Assay", true);
  // When ticked, only members of a compound are listed.
  web::CheckBox& UniCBShowInside = make<web::CheckBox>(UniGBTypes, "UniCBShowInside", "Show Inside");
  // When enabled and unticked, it keeps compound members out. Ticking it ticks In Stock and
  // Simple.
  web::CheckBox& UniCBShowAll = make<web::CheckBox>(UniGBTypes, "UniCBShowAll", "Show All");

  // Barcode search: text whose charCount exceeds 4 lists that one barcode. It is emptied after
  // each condition build.
  web::Edit& UniESearch = make<web::Edit>(UniPanelTop, "UniESearch");
  // Serial search: text whose charCount exceeds 4 lists by serial and wins over the barcode box. A
  // listing does not empty it, so it also applies to later refreshes.
  web::Edit& UniESearchSerial = make<web::Edit>(UniPanelTop, "UniESearchSerial");
  // Starts ticked: moving the category list away from the chosen entry then clears the category
  // lookup.
  web::CheckBox& UniCBNoCatLink = make<web::CheckBox>(UniPanelTop, "UniCBNoCatLink", "Do not link Category on Refresh", true);
  web::CheckBox& UniCBSpecial = make<web::CheckBox>(UniPanelTop, "UniCBSpecial", "Show Special Instructions", true);
  // Count for Select First, starting at 0; left blank, it goes back to 0 on exit.
  web::Edit& UniENumRows = make<web::Edit>(UniPanelTop, "UniENumRows", "0");
  web::Button& UniBSelectFirstN = make<web::Button>(UniPanelTop, "UniBSelectFirstN", "Select First");
  web::Label& UniLCount = make<web::Label>(UniPanelTop, "UniLCount", "Current Selection Count =");
  // Read-only; holds the ticked-row count.
  web::Edit& UniECount = make<web::Edit>(UniPanelTop, "UniECount", "0");

  // Finder search, separate from the grid filter: its results go to UniPFinder, not to the grid.
  web::GroupBox& UniGBSearch = make<web::GroupBox>(UniPanelTop, "UniGBSearch", "Search for Item");
  web::Edit& UniESearchTerm = make<web::Edit>(UniGBSearch, "UniESearchTerm");
  // Index 0 sends search type E; anything else sends C.
  web::ComboBox& UniCBSearchLike =
      make<web::ComboBox>(UniGBSearch, "UniCBSearchLike", std::vector<std::string>{"Exact Match", "Contains"});
  // Its index picks SearchField.
  web::ComboBox& UniCBSearchFor = make<web::ComboBox>(
      UniGBSearch, "UniCBSearchFor", std::vector<std::string>{"Serial #", "Item Name", "Item Barcode"});
  web::Button& UniBGo = make<web::Button>(UniGBSearch, "UniBGo", "Go");

  // Both refresh buttons run UniBRefreshClick.
  web::Button& UniBRefresh = make<web::Button>(UniPanelTop, "UniBRefresh", "Refresh Grid");
  web::Button& UniBGridRefresh = make<web::Button>(UniPanelTop, "UniBGridRefresh", "Refresh Grid");
  // Opens Add Serials for a barcode list; disabled while the From date has focus.
  web::Button& UniBMultipleBarcodes = make<web::Button>(UniPanelTop, "UniBMultipleBarcodes", "Multiple Barcodes");
  // Ticked by the login when the employee holds several roles and must pick one.
  web::CheckBox& UniCBRole = make<web::CheckBox>(UniPanelTop, "UniCBRole", "Role required");
  // The login writes the database kind here; its text ends the caption.
  web::Edit& UniEMode = make<web::Edit>(UniPanelTop, "UniEMode");

  // ---- pages
  web::PageControl& UniPCProcessStock = make<web::PageControl>("UniPCProcessStock");
  web::TabSheet& UniTSStockGrid = make<web::TabSheet>(UniPCProcessStock, "UniTSStockGrid", "Stock Grid");
  // Shown during a refresh and hidden after the listing, whether it succeeds or fails.
  web::Panel& UniPLoading = make<web::Panel>(UniTSStockGrid, "UniPLoading", "Loading Data...Please Wait");
  // Bound to UniDSGrid, with tick selection and 50-row pages; rows are coloured by type and
  // status.
  web::DBGrid& UniDBGStock = make<web::DBGrid>(UniTSStockGrid, "UniDBGStock");
  // Enabled only with fewer than two ticked rows and only for unrestricted employees.
  web::TabSheet& UniTSItemView = make<web::TabSheet>(UniPCProcessStock, "UniTSItemView", "Detailed Item View");

  // ---- action buttons of the grid page (process_stock_actions.cpp)
  web::Panel& UniPButtons = make<web::Panel>(UniTSStockGrid, "UniPButtons");
  web::Button& UniBSellStock = make<web::Button>(UniPButtons, "UniBSellStock", "Sell Selected Items");
  web::Button& UniBScrapItems = make<web::Button>(UniPButtons, "UniBScrapItems", "Scrap Selected Items");
  web::Button& UniBAssign = make<web::Button>(UniPButtons, "UniBAssign", "Assign Selected Items");
  web::Button& UniBCompound = make<web::Button>(UniPButtons, "UniBCompound", "Compound Selected Items");
  web::Button& UniBSendToProcess = make<web::Button>(UniPButtons, "UniBSendToProcess", "Send Selected to Process");
  web::Button& UniBSendToBuyer = make<web::Button>(UniPButtons, "UniBSendToBuyer", "Send Selected to Buyer List ");
  web::Button& UniBSendToStore = make<web::Button>(UniPButtons, "UniBSendToStore", "Send to Store");

  web::FloatingPanel& UniPDatePicker = make<web::FloatingPanel>("UniPDatePicker", "Select Scrapped Date");
  web::DatePicker& UniDatePicker = make<web::DatePicker>(UniPDatePicker, "UniDatePicker");
  web::CheckBox& UniCBDestroy = make<web::CheckBox>(UniPDatePicker, "UniCBDestroy", "Destroy");
  web::Button& UniBSetDate = make<web::Button>(UniPDatePicker, "UniBSetDate", "Set Date");
  web::Button& UniBCancelDate = make<web::Button>(UniPDatePicker, "UniBCancelDate", "Cancel");
  web::FloatingPanel& UniPSelectProcess = make<web::FloatingPanel>("UniPSelectProcess", "Select Process");
  web::DBLookupComboBox& UniDBLCBProcess = make<web::DBLookupComboBox>(UniPSelectProcess, "UniDBLCBProcess");
  web::Button& UniBSelect = make<web::Button>(UniPSelectProcess, "UniBSelect", "Select Process");
  web::FloatingPanel& UniPStores = make<web::FloatingPanel>("UniPStores", "Select Online Stores");
  web::CheckBox& UniCBWix = make<web::CheckBox>(UniPStores, "UniCBWix", "Wix Store", true);
  web::CheckBox& UniCBAmazon = make<web::CheckBox>(UniPStores, "UniCBAmazon", "Amazon", true);
  web::CheckBox& UniCBEbay = make<web::CheckBox>(UniPStores, "UniCBEbay", "Ebay", true);
  web::Button& UniBList = make<web::Button>(UniPStores, "UniBList", "List");
  web::Button& UniBCancelStores = make<web::Button>(UniPStores, "UniBCancelStores", "Cancel");

  // ---- row menu of the grid (process_stock_actions.cpp)
  web::PopupMenu& UniPopupMenu = make<web::PopupMenu>("UniPopupMenu");
  web::MenuItem& AuditItem1 = make<web::MenuItem>(UniPopupMenu, "AuditItem1", "Audit Item");
  web::MenuItem& UseAuditItem1 = make<web::MenuItem>(AuditItem1, "UseAuditItem1", "Use Audit Item");
  web::MenuItem& UseTemplateVault1 = make<web::MenuItem>(AuditItem1, "UseTemplateVault1", "Use Template Vault");
  web::MenuItem& AuditWaste1 = make<web::MenuItem>(AuditItem1, "AuditWaste1", "Show Waste Item");
  web::MenuItem& DismantleCompounded1 = make<web::MenuItem>(UniPopupMenu, "DismantleCompounded1", "Dismantle Compounded");
  web::MenuItem& DeleteItem1 = make<web::MenuItem>(UniPopupMenu, "DeleteItem1", "Delete Item");
  web::MenuItem& CertRecycling1 = make<web::MenuItem>(UniPopupMenu, "CertRecycling1", "Certificate of Recycling");
  web::MenuItem& AllforJob1 = make<web::MenuItem>(CertRecycling1, "AllforJob1", "All for Job");
  web::MenuItem& JustthisItem1 = make<web::MenuItem>(CertRecycling1, "JustthisItem1", "Just this Item");
  web::MenuItem& CertDestruction1 = make<web::MenuItem>(UniPopupMenu, "CertDestruction1", "Certificate of Destruction");
  web::MenuItem& AllforJob2 = make<web::MenuItem>(CertDestruction1, "AllforJob2", "All for Job");
  web::MenuItem& JustthisItem2 = make<web::MenuItem>(CertDestruction1, "JustthisItem2", "Just this Item");
  web::MenuItem& ShowHistory1 = make<web::MenuItem>(UniPopupMenu, "ShowHistory1", "Show History");
  web::MenuItem& UpdatePosition1 = make<web::MenuItem>(UniPopupMenu, "UpdatePosition1", "Update Position");
  web::MenuItem& LookInside1 = make<web::MenuItem>(UniPopupMenu, "LookInside1", "Look Inside");
  web::MenuItem& TestsDeductions1 = make<web::MenuItem>(UniPopupMenu, "TestsDeductions1", "Tests and Deductions");
  web::MenuItem& ShowTemplate1 = make<web::MenuItem>(UniPopupMenu, "ShowTemplate1", "Edit Template");
  web::MenuItem& ValuationEstimate1 = make<web::MenuItem>(UniPopupMenu, "ValuationEstimate1", "Valuation Estimate");
  web::MenuItem& ShowToolkit1 = make<web::MenuItem>(UniPopupMenu, "ShowToolkit1", "Show Carbon Calculation");
  web::MenuItem& AddtoExistingCompounded1 =
      make<web::MenuItem>(UniPopupMenu, "AddtoExistingCompounded1", "Add Selected to Existing Compounded");
  web::MenuItem& AddtoThisExistingCompounded1 =
      make<web::MenuItem>(UniPopupMenu, "AddtoThisExistingCompounded1", "Add to This Existing Compounded?");
  web::MenuItem& ClearSelected1 = make<web::MenuItem>(AddtoThisExistingCompounded1, "ClearSelected1", "Clear Selected");
  web::MenuItem& ClockinoutofSelectedJob1 =
      make<web::MenuItem>(UniPopupMenu, "ClockinoutofSelectedJob1", "Clock in to Selected Job");
  web::MenuItem& ExporttoExcel1 = make<web::MenuItem>(UniPopupMenu, "ExporttoExcel1", "Export to Excel");
  web::MenuItem& RMAReturn1 = make<web::MenuItem>(UniPopupMenu, "RMAReturn1", "RMA / Return");
  web::MenuItem& GenerateDatawipe1 =
      make<web::MenuItem>(UniPopupMenu, "GenerateDatawipe1", "Generate Datawipe Certificates");
  web::MenuItem& AllforJob3 = make<web::MenuItem>(GenerateDatawipe1, "AllforJob3", "All for Job");
  web::MenuItem& JustThisDrive1 = make<web::MenuItem>(GenerateDatawipe1, "JustThisDrive1", "Just This Drive");

  web::FloatingPanel& UniPPositional = make<web::FloatingPanel>("UniPPositional", "Scan Positional Barcode");
  web::Edit& UniEPositional = make<web::Edit>(UniPPositional, "UniEPositional");
  web::Button& UniBUpdatePosition = make<web::Button>(UniPPositional, "UniBUpdatePosition", "Update Position");
  web::Button& UniBCancelPosition = make<web::Button>(UniPPositional, "UniBCancelPosition", "Cancel");

  // ---- special instructions of the current row's job
  web::FloatingPanel& UniPSpecial = make<web::FloatingPanel>("UniPSpecial", "Special Instructions");
  web::Label& UniLSpecial = make<web::Label>(UniPSpecial, "UniLSpecial");
  web::Button& UniBShowSpecial = make<web::Button>(UniPSpecial, "UniBShowSpecial", "View Special Instructions");

  // ---- serials the register and the automated tests disagree on
  web::FloatingPanel& UniPSerial = make<web::FloatingPanel>("UniPSerial", "Current Mismatched  Serials");
  web::DBGrid& UniDBGSerials = make<web::DBGrid>(UniPSerial, "UniDBGSerials");
  web::Button& UniBUpdateSerials = make<web::Button>(UniPSerial, "UniBUpdateSerials", "Update Selected");
  web::Button& UniBCloseSerials = make<web::Button>(UniPSerial, "UniBCloseSerials", "Close");

  // ---- job clock reminder
  web::FloatingPanel& UniPJobTime = make<web::FloatingPanel>("UniPJobTime");
  web::Label& UniLJobTimeText = make<web::Label>(UniPJobTime, "UniLJobTimeText", "Adding time to Job");
  web::Label& UniLJobNoTime = make<web::Label>(UniPJobTime, "UniLJobNoTime", "Job # = ");
  web::Timer& UniTimerJob = make<web::Timer>("UniTimerJob", 10000, false);

  // ---- detail page (process_stock_detail.cpp)
  web::DBEdit& UniDBEItemNumber = make<web::DBEdit>(UniTSItemView, "UniDBEItemNumber");
  web::DBEdit& UniDBEBarcode = make<web::DBEdit>(UniTSItemView, "UniDBEBarcode");
  web::DBEdit& UniDBEItemName = make<web::DBEdit>(UniTSItemView, "UniDBEItemName");
  web::DBEdit& UniDBESerial = make<web::DBEdit>(UniTSItemView, "UniDBESerial");
  web::DBMemo& UniDBMemo1 = make<web::DBMemo>(UniTSItemView, "UniDBMemo1");
  web::DBLookupComboBox& UniDBLCBOriginLoc = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBOriginLoc");
  web::DBLookupComboBox& UniDBLCBCurrLoc = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBCurrLoc");
  web::DBLookupComboBox& UniDBLCBEmployee = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBEmployee");
  web::DBDatePicker& UniDBDTPAddedOn = make<web::DBDatePicker>(UniTSItemView, "UniDBDTPAddedOn");
  // Number boxes are plain edits filled from the record: a typed text that is no number is
  // reported by the save, naming the box, instead of failing inside the record.
  web::Edit& UniDBEGrossWeight = make<web::Edit>(UniTSItemView, "UniDBEGrossWeight");
  web::DBLookupComboBox& UniDBLCBWeightUOM = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBWeightUOM");
  web::Edit& UniDBETareWeight = make<web::Edit>(UniTSItemView, "UniDBETareWeight");
  web::DBLookupComboBox& UniDBLCBTareUOM = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBTareUOM");
  web::DBEdit& UniDBECustomer = make<web::DBEdit>(UniTSItemView, "UniDBECustomer");
  web::Edit& UniDBESalesVal = make<web::Edit>(UniTSItemView, "UniDBESalesVal");
  web::DBLookupComboBox& UniDBLCBSalesUOM = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBSalesUOM");
  web::Edit& UniDBECarbon = make<web::Edit>(UniTSItemView, "UniDBECarbon");
  web::DBEdit& UniDBEPrimary = make<web::DBEdit>(UniTSItemView, "UniDBEPrimary");
  web::DBEdit& UniDBETag1 = make<web::DBEdit>(UniTSItemView, "UniDBETag1");
  web::DBEdit& UniDBEAsset2 = make<web::DBEdit>(UniTSItemView, "UniDBEAsset2");
  web::DBEdit& UniDBEAsset3 = make<web::DBEdit>(UniTSItemView, "UniDBEAsset3");
  web::Edit& UniDBEInternal = make<web::Edit>(UniTSItemView, "UniDBEInternal");
  web::DBDatePicker& UniDBDDTPScrapDate = make<web::DBDatePicker>(UniTSItemView, "UniDBDDTPScrapDate");
  web::Edit& UniDBEOnline = make<web::Edit>(UniTSItemView, "UniDBEOnline");
  web::DBEdit& UniDBEBOL = make<web::DBEdit>(UniTSItemView, "UniDBEBOL");
  web::DBEdit& UniDBERackPos = make<web::DBEdit>(UniTSItemView, "UniDBERackPos");
  web::DBEdit& UniDBERowPos = make<web::DBEdit>(UniTSItemView, "UniDBERowPos");
  web::DBEdit& UniDBECell = make<web::DBEdit>(UniTSItemView, "UniDBECell");
  web::DBLookupComboBox& UniDBLCBSubLoc = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBSubLoc");
  web::Edit& UniEPositionBC = make<web::Edit>(UniTSItemView, "UniEPositionBC");
  web::Button& UniBUpdatePos = make<web::Button>(UniTSItemView, "UniBUpdatePos", "Update Position");
  web::DBEdit& UniDBEOnlineRef = make<web::DBEdit>(UniTSItemView, "UniDBEOnlineRef");
  web::DBLookupComboBox& DBLCBGrade = make<web::DBLookupComboBox>(UniTSItemView, "DBLCBGrade");
  web::DBLookupComboBox& UniDBLCBVerbage = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBVerbage");
  web::DBLookupComboBox& UniDBLCBR2Condition = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBR2Condition");
  web::DBLookupComboBox& UniDBLCBR2Function = make<web::DBLookupComboBox>(UniTSItemView, "UniDBLCBR2Function");
  web::DBComboBox& UniDBR2Data = make<web::DBComboBox>(
      UniTSItemView, "UniDBR2Data", std::vector<std::string>{"Non Data", "Pre-sanitized - Non Data"});
  web::ComboBox& UniDBCBScrapResale =
      make<web::ComboBox>(UniTSItemView, "UniDBCBScrapResale", std::vector<std::string>{"Scrap", "Resale"});
  web::Edit& UniDBEPurchase = make<web::Edit>(UniTSItemView, "UniDBEPurchase");
  web::GroupBox& UniGBCategory = make<web::GroupBox>(UniTSItemView, "UniGBCategory", "Category Block");
  web::DBLookupComboBox& UniDBLCBCurrCat = make<web::DBLookupComboBox>(UniGBCategory, "UniDBLCBCurrCat");
  web::DBLookupComboBox& UniDBLCBCurrSub = make<web::DBLookupComboBox>(UniGBCategory, "UniDBLCBCurrSub");
  web::DBLookupComboBox& UniDBLCBItemTemplate = make<web::DBLookupComboBox>(UniGBCategory, "UniDBLCBItemTemplate");
  web::CheckBox& UniCBEditCat = make<web::CheckBox>(UniGBCategory, "UniCBEditCat", "Edit This Block");
  web::DBEdit& UniDBESubcatName = make<web::DBEdit>(UniGBCategory, "UniDBESubcatName");
  web::DBEdit& UniDBETemplateName = make<web::DBEdit>(UniGBCategory, "UniDBETemplateName");
  web::DBEdit& UniDBEResp = make<web::DBEdit>(UniTSItemView, "UniDBEResp");
  web::DBCheckBox& UniDBCBDeductions = make<web::DBCheckBox>(UniTSItemView, "UniDBCBDeductions", "Has Deductions?");
  web::DBCheckBox& UniDBCBHasMTest = make<web::DBCheckBox>(UniTSItemView, "UniDBCBHasMTest", "Has Manual Test Results?");
  web::DBCheckBox& UniDBCBAutomated =
      make<web::DBCheckBox>(UniTSItemView, "UniDBCBAutomated", "Has Automated Test Results?");
  web::DBEdit& UniDBEJobno = make<web::DBEdit>(UniTSItemView, "UniDBEJobno");
  web::Button& UniBSave = make<web::Button>(UniTSItemView, "UniBSave", "Save Changes");
  web::Button& UniBPrintLabel = make<web::Button>(UniTSItemView, "UniBPrintLabel", "Print Label");

  // ---- floating panels
  web::Panel& UniPFinder = make<web::Panel>("UniPFinder", "Select from Search Results");
  web::DBGrid& UniDBGFinder = make<web::DBGrid>(UniPFinder, "UniDBGFinder");
  web::Button& UniBCloseFinder = make<web::Button>(UniPFinder, "UniBCloseFinder", "Close");
  // Shown at show time when a role is required; a double-click picks the role and unlocks the
  // form.
  web::Panel& UniPRole = make<web::Panel>("UniPRole", "Double Click to Select Role");
  web::DBGrid& UniDBGRole = make<web::DBGrid>(UniPRole, "UniDBGRole");

  // ---- datasets
  data::StoredProc UniSPGrid;
  // Feeds the stock grid.
  data::DataSource UniDSGrid{&UniSPGrid};
  // Inserts the condition with ProcessGuid and the company, fetching a fresh GUID before each
  // execute.
  data::Query UniQGetItems;
  // Finder search by value, field, type E or C, and company.
  data::StoredProc UniSPFindItem;
  data::DataSource UniDSFinder{&UniSPFindItem};
  // The category lookup, then subcategories and templates, each following the current row of the
  // one before.
  data::Query UniQCategory, UniQSubCat, UniQTemplate;
  data::DataSource UniDSCategory{&UniQCategory}, UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniQTemplate};
  // Reads the company's audit-scrap barcode setting at each show.
  data::Query UniQAuditSpare;
  // Roles of the logged-in person, listed in the role picker.
  data::Query UniQueryRole;
  data::DataSource UniDSRole{&UniQueryRole};
  // The detail page's record and lists.
  data::Query UniQItem;
  data::DataSource UniDSItem{&UniQItem};
  data::Query UniQR2Verbage, UniQR2Function, UniQR2Condition, UniQueryUOM, UniQSalesUOM, UniQLocation, UniQSubLoc,
      UniQGrade, UniQItemCat, UniQItemSub, UniQItemTemplate, UniQItemEmployee;
  data::DataSource UniDSR2Verbage{&UniQR2Verbage}, UniDSR2Function{&UniQR2Function},
      UniDSR2Condition{&UniQR2Condition}, UniDSUOM{&UniQueryUOM}, UniDSSalesUOM{&UniQSalesUOM},
      UniDSLocation{&UniQLocation}, UniDSSubLoc{&UniQSubLoc}, UniDSGrade{&UniQGrade}, UniDSItemCat{&UniQItemCat},
      UniDSItemSub{&UniQItemSub}, UniDSItemTemplate{&UniQItemTemplate}, UniDSItemEmployee{&UniQItemEmployee};
  data::StoredProc UniSPModItem, UniSPReportData, UniSPUpdatePosition;
  // Actions.
  data::StoredProc UniSPSendToSales, UniSPScrapItem, UniSPAssign, UniSPAddCompound, UniSPProcesses,
      UniSPSendToProcess, UniSPSendToWix, UniSPAddToCompound, UniSPDismantle, UniSPDeleteItem, UniSPClockinout;
  data::DataSource UniDSProcesses{&UniSPProcesses};
  data::Query UniQCheckClock;
  data::StoredProc UniSPSpecial, UniSPBarcode, UniSPMismatch, UniSPUpdateMismatch;
  data::DataSource UniDSMismatch{&UniSPMismatch};
  data::Query UniQFavourites;

  // ---- operations other forms call
  void PrepWhereCond();
  // Rebuilds stockitemflag and Item_type from the boxes and touches nothing else.
  void GenerateTypeParams();
  // Re-runs the listing for the current ProcessGuid. On failure it zeroes the count, clears
  // Currec, redraws the title and tick count, hides the loading panel and rethrows.
  void LoadGrid();
  // The full refresh: loading panel, PrepWhereCond, then LoadGrid.
  void UniBRefreshClick();
  // The job of the employee's open time card, 0 when clocked out.
  int OpenClockJob();

 private:
  // Sets the default date range once, at creation.
  void UniFormCreate();
  // Runs at each show: database, caption, audit setting, finder company, role picker, category
  // lists, company layout, access rules and clock state.
  void UniFormBeforeShow();
  void UniFormShow();
  // Builds the first condition and listing of a showing, then checks mismatched serials.
  void UniFormAfterShow();
  void SetCaption();
  // Runs when the listing opens. It records the count and refreshes the current row, the title and
  // the tick count.
  void UniSPGridAfterOpen();
  // Writes the tick count and enables the detail tab for at most one tick.
  void UpdateSelectionCount();
  void UniBSelectFirstNClick();
  void UniBGoClick();
  void UniDBGFinderDblClick();
  void UniDBGRoleDblClick();
  // Ignores columns below 1; otherwise flips the direction and lists again sorted by fieldName.
  void UniDBGStockTitleClick(int col, const std::string& fieldName);
  // Lists again after a lookup closes; true marks the category lookup.
  void LookupCloseUp(bool category);
  void UniCBSoldChange();
  void UniCBScrappedChange();
  void UniCBCompoundedChange();
  void UniBMultipleBarcodesClick();
  // Copies the current listing row into the form and the main module. Does nothing when the
  // listing is closed or empty.
  void SetCurrentRow();
  // Writes GridRecords and Currec into the grid title.
  void UpdateGridTitle();
  // With true, disables every enabled control outside UniPRole and records it in RoleLocked; with
  // false, re-enables exactly those.
  void LockForRolePicker(bool on);

  // ---- detail page and rules (process_stock_detail.cpp)
  void BuildDetailPage();
  void ApplyAccessRules();
  void ApplyCompanyLayout();
  // Guard for ApplyCompanyLayout: starts false and is set on the first qualifying show.
  bool CompanyLayoutApplied = false;
  void AfterGridScroll();
  void UniPCProcessStockChange();
  void OpenDetailRecord();
  void LoadNumberBoxes();
  void UniCBEditCatChange();
  void UniBUpdatePosClick();
  void UniBSaveClick();
  void SetEnabledRowItems();

  // ---- actions (process_stock_actions.cpp)
  void BuildActions();
  // Runs `perRow` with the listing on each ticked row, in one transaction: all rows or none.
  void ForEachTicked(const std::function<void()>& perRow);
  std::string NewGuid();
  void UniBSellStockClick();
  void UniBSetDateClick();
  void UniBAssignClick();
  void UniBCompoundClick();
  void UniBSendToProcessClick();
  void UniBSelectClick();
  void UniBListClick();
  void AddtoExistingCompounded1Click();
  void AddtoThisExistingCompounded1Click();
  void ShowAddToExisting(bool choosingTarget);
  void DismantleCompounded1Click();
  void DeleteItem1Click();
  void UpdatePosition(const std::string& barcode, const std::string& code);
  void OpenTenantPage(const std::string& page, const web::QueryKeys& keys);
  void ClockinoutofSelectedJob1Click();
  void ShowClockState();
  void ExporttoExcel1Click();
  void ShowSpecialInstructions();
  void UniBPrintLabelClick();
  void ShowVault(bool auditMode);
  void ShowWasteItems();
  void UniDBGStockBodyDblClick();
  void CheckMismatchedSerials();
  void UniBUpdateSerialsClick();
  void UniDBGSerialsDblClick();
  std::vector<web::Control*> RoleLocked;   // disabled while the role picker is shown
};

// Returns the form instance for the current session's code.
TUniFormProcessStock& UniFormProcessStock();
