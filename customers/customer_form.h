// Customer Maintenance: the customer workbench. It holds no customer data of its own: the grid,
// the detail edits and every list work on the session module's customer table and the lists the
// session module keeps on the current customer (see UniTableCustomerAfterScroll there). Moving the
// customer table (grid click, search, locate) is all it takes to move every list.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// Web form built on web::Form. Every control below is a reference member bound by make<> while the
// form is constructed, so C++ declaration order is construction order. Each parent menu, panel or
// page is declared above the controls that name it. Moving a child above its parent would hand
// make<> a reference to an object not yet built.
class TUniFormCustomer : public web::Form {
 public:
  // Takes the session by reference. Explicit keeps a bare web::Session from turning into a form.
  // The web::Form base is complete before any member initializer below runs.
  explicit TUniFormCustomer(web::Session& s);

  // ---- the form's own datasets
  data::Query UniQActions;
  // The three stored procedures get no data source here; only the two queries get one below.
  data::StoredProc UniSPAddAction;
  data::Query UniQRoutes;
  data::StoredProc UniSPAddRouteCust;
  data::StoredProc UniSPAddDBDeviceToStock;
  // Declared after UniQActions and takes its address, so the query is already built when the
  // source is. Both are members, so the pointer lasts as long as the form.
  data::DataSource UniDSActions{&UniQActions};
  // Same ordering rule as UniDSActions, here for UniQRoutes.
  data::DataSource UniDSQRoutes{&UniQRoutes};

  // ---- form fields
  std::string Searchby;       // data field of the detail edit entered last
  // One field serves both the events grid and the devices grid, so the value may name a field of
  // the other grid than the one clicked now.
  std::string Sortedby;       // field last sorted in the events or devices grid
  // Two spellings share this one field. After a customer-grid sort it holds "Desc" or "Asc"; after
  // an events or devices sort it holds "D" or "A". Code that reads it must expect whichever
  // spelling the last sorted grid left.
  std::string AscDesc;        // customer grid: "Desc" / "Asc"; events and devices grids: "D" / "A"
  int SelectedJob = 0;
  int JobNumber = 0;
  std::string JobNumPath;
  // Stays 0 until Edit Customer has opened a customer.
  int CustomerID = 0;         // customer last opened with Edit Customer

  // ---- main menu
  web::MainMenu& UniMainMenu1 = make<web::MainMenu>("UniMainMenu1");
  // Six entries hang under UniMainMenu1, which must stay declared above them. The first five have
  // entries with the same captions in UniPMCustomer.
  web::MenuItem& MMAddCustomer = make<web::MenuItem>(UniMainMenu1, "MMAddCustomer", "Add Customer");
  web::MenuItem& MMEditCustomer = make<web::MenuItem>(UniMainMenu1, "MMEditCustomer", "Edit Customer");
  web::MenuItem& MMMapCustomers = make<web::MenuItem>(UniMainMenu1, "MMMapCustomers", "Map Customers");
  web::MenuItem& MMMyCalls = make<web::MenuItem>(UniMainMenu1, "MMMyCalls", "My Calls");
  web::MenuItem& MMBroadcastEmail = make<web::MenuItem>(UniMainMenu1, "MMBroadcastEmail", "Broadcast Email");
  // The only main-menu entry with no counterpart in the customer popup.
  web::MenuItem& MMShowBlanksweep = make<web::MenuItem>(UniMainMenu1, "MMShowBlanksweep", "Show Blanksweep");

  // ---- popup menus
  web::PopupMenu& UniPMCustomer = make<web::PopupMenu>("UniPMCustomer");
  // Repeats the main-menu captions except Show Blanksweep, in the same order.
  web::MenuItem& PMAddCustomer = make<web::MenuItem>(UniPMCustomer, "PMAddCustomer", "Add Customer");
  web::MenuItem& PMEditCustomer = make<web::MenuItem>(UniPMCustomer, "PMEditCustomer", "Edit Customer");
  web::MenuItem& PMMapCustomers = make<web::MenuItem>(UniPMCustomer, "PMMapCustomers", "Map Customers");
  web::MenuItem& PMMyCalls = make<web::MenuItem>(UniPMCustomer, "PMMyCalls", "My Calls");
  web::MenuItem& PMBroadcastEmail = make<web::MenuItem>(UniPMCustomer, "PMBroadcastEmail", "Broadcast Email");
  // Popup for the events grid with three entries. CopyAddEventClick and EditEventClick below match
  // the first two captions.
  web::PopupMenu& UniPopupMenuEvents = make<web::PopupMenu>("UniPopupMenuEvents");
  web::MenuItem& CopyAddEvent1 = make<web::MenuItem>(UniPopupMenuEvents, "CopyAddEvent1", "Copy/Add Event");
  web::MenuItem& EditEvent1 = make<web::MenuItem>(UniPopupMenuEvents, "EditEvent1", "Edit Event");
  web::MenuItem& DeleteEvent1 = make<web::MenuItem>(UniPopupMenuEvents, "DeleteEvent1", "Delete Event");

  // ---- top panel
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  // A data-aware edit, so its text follows the current customer row rather than acting as a search
  // box like the plain edits below.
  web::DBEdit& UniDBECompany = make<web::DBEdit>(UniPTop, "UniDBECompany");
  web::DBLookupComboBox& UniDBLCBLinkedLocation = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBLinkedLocation");
  // These are plain edits, each with a change handler below. Entering one of the customer searches
  // clears the others through CustomerSearchEnter.
  web::Edit& UniECustNum = make<web::Edit>(UniPTop, "UniECustNum");
  web::Edit& UniECustLast = make<web::Edit>(UniPTop, "UniECustLast");
  web::Edit& UniECompName = make<web::Edit>(UniPTop, "UniECompName");
  web::Edit& UniEJobNo = make<web::Edit>(UniPTop, "UniEJobNo");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPTop, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPTop, "UniDTPTo");
  web::Button& UniBMapPickups = make<web::Button>(UniPTop, "UniBMapPickups", "Map Pickups");
  web::Button& UniBDatawipe = make<web::Button>(UniPTop, "UniBDatawipe", "Show Blanksweepwipe");
  // Like UniDBECompany, this is data-aware, and it sits in the top panel next to the search edits.
  web::DBEdit& UniDBECustNo = make<web::DBEdit>(UniPTop, "UniDBECustNo");
  web::Edit& UniEFilter = make<web::Edit>(UniPTop, "UniEFilter");
  web::Label& UniLSearchBy = make<web::Label>(UniPTop, "UniLSearchBy", "Search By");

  // ---- outer pages
  web::PageControl& UniPCCustDetail = make<web::PageControl>("UniPCCustDetail");
  web::TabSheet& UniTSGrid = make<web::TabSheet>(UniPCCustDetail, "UniTSGrid", "Customer Grid Display");
  web::TabSheet& UniTSDetail = make<web::TabSheet>(UniPCCustDetail, "UniTSDetail", "Customer Detail");
  web::TabSheet& UniTSDevices = make<web::TabSheet>(UniPCCustDetail, "UniTSDevices", "Data Bearing Devices");
  web::TabSheet& UniTSInvoices = make<web::TabSheet>(UniPCCustDetail, "UniTSInvoices", "Invoices");
  web::TabSheet& UniTSEvents = make<web::TabSheet>(UniPCCustDetail, "UniTSEvents", "Events/Jobs");

  // "Customer Grid Display"
  web::DBGrid& UniDBGridCustomer = make<web::DBGrid>(UniTSGrid, "UniDBGridCustomer");

  // "Customer Detail": edits on the current customer row
  web::Panel& UniPDetail = make<web::Panel>(UniTSDetail, "UniPDetail");
  // DetailEditEnter takes one of these DBEdits, and Searchby keeps the data field of the one
  // entered last. The customer order therefore depends on which of these edits was entered most
  // recently.
  web::DBEdit& UniDBESal = make<web::DBEdit>(UniPDetail, "UniDBESal");
  web::DBEdit& UniDBEFirst = make<web::DBEdit>(UniPDetail, "UniDBEFirst");
  web::DBEdit& UniDBELast = make<web::DBEdit>(UniPDetail, "UniDBELast");
  web::DBEdit& UniDBETitle = make<web::DBEdit>(UniPDetail, "UniDBETitle");
  web::DBEdit& UniDBECompanyName = make<web::DBEdit>(UniPDetail, "UniDBECompanyName");
  web::DBEdit& UniDBEAdd1 = make<web::DBEdit>(UniPDetail, "UniDBEAdd1");
  web::DBEdit& UniDBEAdd2 = make<web::DBEdit>(UniPDetail, "UniDBEAdd2");
  web::DBEdit& UniDBECity = make<web::DBEdit>(UniPDetail, "UniDBECity");
  web::DBEdit& UniDBEState = make<web::DBEdit>(UniPDetail, "UniDBEState");
  web::DBEdit& UniDBEZip = make<web::DBEdit>(UniPDetail, "UniDBEZip");
  web::DBEdit& UniDBEEmail = make<web::DBEdit>(UniPDetail, "UniDBEEmail");
  web::DBEdit& UniDBEPhone = make<web::DBEdit>(UniPDetail, "UniDBEPhone");
  web::DBEdit& UniDBEMobile = make<web::DBEdit>(UniPDetail, "UniDBEMobile");
  // Declared as a plain Edit among the DBEdits of this panel.
  web::Edit& UniEExt = make<web::Edit>(UniPDetail, "UniEExt");
  web::DBEdit& UniDBELeadSource = make<web::DBEdit>(UniPDetail, "UniDBELeadSource");
  web::DBLookupComboBox& UniDBLCBEmployee = make<web::DBLookupComboBox>(UniPDetail, "UniDBLCBEmployee");
  web::DBLookupComboBox& UniDBLCBProcessor = make<web::DBLookupComboBox>(UniPDetail, "UniDBLCBProcessor");
  // The seven check boxes are data-aware, so each stands on a field of the current customer row.
  web::DBCheckBox& UniDBCBSupplier = make<web::DBCheckBox>(UniPDetail, "UniDBCBSupplier", "Is a Supplier?");
  web::DBCheckBox& UniDBCBManufacturer = make<web::DBCheckBox>(UniPDetail, "UniDBCBManufacturer", "Is a Manufacturer?");
  web::DBCheckBox& UniDBCBCarrier = make<web::DBCheckBox>(UniPDetail, "UniDBCBCarrier", "Is a Carrier?");
  web::DBCheckBox& UniDBCBResidential = make<web::DBCheckBox>(UniPDetail, "UniDBCBResidential", "Is Residential?");
  web::DBCheckBox& UniDBCBPickups = make<web::DBCheckBox>(UniPDetail, "UniDBCBPickups", "Requires Pickups?");
  web::DBCheckBox& UniDBCBAddLocation = make<web::DBCheckBox>(UniPDetail, "UniDBCBAddLocation", "Add as Location?");
  web::DBCheckBox& UniDBCBEBol = make<web::DBCheckBox>(UniPDetail, "UniDBCBEBol", "E BOL Only?");

  // A second page control nested in the detail page, with its own change handler,
  // UniPCCustomerChange.
  web::PageControl& UniPCCustomer = make<web::PageControl>(UniTSDetail, "UniPCCustomer");
  web::TabSheet& UniTSActions = make<web::TabSheet>(UniPCCustomer, "UniTSActions", "Actions");
  web::TabSheet& UniTSRoutes = make<web::TabSheet>(UniPCCustomer, "UniTSRoutes", "Routes");
  web::TabSheet& UniTSRecycle = make<web::TabSheet>(UniPCCustomer, "UniTSRecycle", "Recycle List");
  web::TabSheet& UniTSPOs = make<web::TabSheet>(UniPCCustomer, "UniTSPOs", "PO's & Quotes");
  web::TabSheet& UniTSInvoiceRules = make<web::TabSheet>(UniPCCustomer, "UniTSInvoiceRules", "Invoice Rules");
  web::TabSheet& UniTSEquipment = make<web::TabSheet>(UniPCCustomer, "UniTSEquipment", "Equipment");
  web::TabSheet& UniTSInteractions = make<web::TabSheet>(UniPCCustomer, "UniTSInteractions", "Interractions");
  web::TabSheet& UniTSNotes = make<web::TabSheet>(UniPCCustomer, "UniTSNotes", "Notes");
  web::TabSheet& UniTSLikes = make<web::TabSheet>(UniPCCustomer, "UniTSLikes", "Likes to Buy");

  // Adding an action takes two clicks. UniBAddAction and the separate UniBAddActionOk in
  // UniPAddAction each have their own click handler, and the Ok button sits beside the date picker
  // and lookup it belongs with.
  web::Panel& UniPActionButtons = make<web::Panel>(UniTSActions, "UniPActionButtons");
  web::Button& UniBAddAction = make<web::Button>(UniPActionButtons, "UniBAddAction", "Add an Action");
  web::Button& UniBProcessAction = make<web::Button>(UniPActionButtons, "UniBProcessAction", "Process an Action");
  web::Panel& UniPAddAction = make<web::Panel>(UniTSActions, "UniPAddAction");
  web::DatePicker& UniDTPAction = make<web::DatePicker>(UniPAddAction, "UniDTPAction");
  web::DBLookupComboBox& UniDBLCBActions = make<web::DBLookupComboBox>(UniPAddAction, "UniDBLCBActions");
  web::Button& UniBAddActionOk = make<web::Button>(UniPAddAction, "UniBAddActionOk", "Add");
  // Previous and pending actions sit on separate pages, each with its own grid. UniPCActionsChange
  // is declared for this control.
  web::PageControl& UniPCActions = make<web::PageControl>(UniTSActions, "UniPCActions");
  web::TabSheet& UniTSPrevious = make<web::TabSheet>(UniPCActions, "UniTSPrevious", "Previous Actions");
  web::TabSheet& UniTSPending = make<web::TabSheet>(UniPCActions, "UniTSPending", "Pending Actions");
  web::DBGrid& UniDBGridProcessed = make<web::DBGrid>(UniTSPrevious, "UniDBGridProcessed");
  web::DBGrid& UniDBGridPending = make<web::DBGrid>(UniTSPending, "UniDBGridPending");
  web::Panel& UniPRouteAdd = make<web::Panel>(UniTSRoutes, "UniPRouteAdd");
  web::Button& UniBAddRoute = make<web::Button>(UniPRouteAdd, "UniBAddRoute", "Add Route");
  // Besides the Add Route click, the routes lookup has its own close-up handler,
  // UniDBLCBRoutesCloseUp.
  web::DBLookupComboBox& UniDBLCBRoutes = make<web::DBLookupComboBox>(UniPRouteAdd, "UniDBLCBRoutes");
  web::DBGrid& UniDBGridRoutes = make<web::DBGrid>(UniTSRoutes, "UniDBGridRoutes");
  // The Add button sits on the page itself, outside UniPAddToRecycleList. Submit sits inside that
  // panel with the four lookups, and each button has its own handler.
  web::Button& UniBAddRecycle = make<web::Button>(UniTSRecycle, "UniBAddRecycle", "Add to Recycle List");
  web::Panel& UniPAddToRecycleList = make<web::Panel>(UniTSRecycle, "UniPAddToRecycleList");
  web::DBLookupComboBox& UniDBLCBRecycleProcessor = make<web::DBLookupComboBox>(UniPAddToRecycleList, "UniDBLCBRecycleProcessor");
  web::DBLookupComboBox& UniDBLCBRecycleCategory = make<web::DBLookupComboBox>(UniPAddToRecycleList, "UniDBLCBRecycleCategory");
  web::DBLookupComboBox& UniDBLCBRecycleSubcat = make<web::DBLookupComboBox>(UniPAddToRecycleList, "UniDBLCBRecycleSubcat");
  web::DBLookupComboBox& UniDBLCBRecycleTemplate = make<web::DBLookupComboBox>(UniPAddToRecycleList, "UniDBLCBRecycleTemplate");
  web::Button& UniBSubmitRecycle = make<web::Button>(UniPAddToRecycleList, "UniBSubmitRecycle", "Submit");
  web::DBGrid& UniDBGridRecycle = make<web::DBGrid>(UniTSRecycle, "UniDBGridRecycle");
  web::DBGrid& UniDBGridPOs = make<web::DBGrid>(UniTSPOs, "UniDBGridPOs");
  // Uses the same category, subcat and template trio as the recycle panel, plus a plain combo box
  // for the rule itself.
  web::Panel& UniPAddRule = make<web::Panel>(UniTSInvoiceRules, "UniPAddRule");
  web::DBLookupComboBox& UniDBLCBRuleCategory = make<web::DBLookupComboBox>(UniPAddRule, "UniDBLCBRuleCategory");
  web::DBLookupComboBox& UniDBLCBRuleSubcat = make<web::DBLookupComboBox>(UniPAddRule, "UniDBLCBRuleSubcat");
  web::DBLookupComboBox& UniDBLCBRuleTemplate = make<web::DBLookupComboBox>(UniPAddRule, "UniDBLCBRuleTemplate");
  web::ComboBox& UniCBRule = make<web::ComboBox>(UniPAddRule, "UniCBRule");
  web::Button& UniBAddRule = make<web::Button>(UniPAddRule, "UniBAddRule", "Add Rule");
  web::DBGrid& UniDBGridInvoiceRules = make<web::DBGrid>(UniTSInvoiceRules, "UniDBGridInvoiceRules");
  web::DBGrid& UniDBGridEquipment = make<web::DBGrid>(UniTSEquipment, "UniDBGridEquipment");
  web::DBGrid& UniDBGridInteractions = make<web::DBGrid>(UniTSInteractions, "UniDBGridInteractions");
  // The only memo on the form, and it is data-aware.
  web::DBMemo& UniDBMNotes = make<web::DBMemo>(UniTSNotes, "UniDBMNotes");
  // Built like the rule panel, with a plain edit, UniEMinQty, in place of the rule combo.
  web::Panel& UniPAddPreference = make<web::Panel>(UniTSLikes, "UniPAddPreference");
  web::Edit& UniEMinQty = make<web::Edit>(UniPAddPreference, "UniEMinQty");
  web::DBLookupComboBox& UniDBLCBPrefCategory = make<web::DBLookupComboBox>(UniPAddPreference, "UniDBLCBPrefCategory");
  web::DBLookupComboBox& UniDBLCBPrefSubcat = make<web::DBLookupComboBox>(UniPAddPreference, "UniDBLCBPrefSubcat");
  web::DBLookupComboBox& UniDBLCBPrefTemplate = make<web::DBLookupComboBox>(UniPAddPreference, "UniDBLCBPrefTemplate");
  web::Button& UniBAddPreference = make<web::Button>(UniPAddPreference, "UniBAddPreference", "Add Preference");
  web::DBGrid& UniDBGridLikes = make<web::DBGrid>(UniTSLikes, "UniDBGridLikes");

  // "Data Bearing Devices": the entry controls Add Serials also reads in "Drives" mode
  web::Panel& UniPDeviceEntry = make<web::Panel>(UniTSDevices, "UniPDeviceEntry");
  // SendDevice takes only the serial as an argument and reads the rest from these controls. Every
  // device it records gets its other values from whatever this panel holds at that moment.
  web::DBLookupComboBox& UniDBLCBJobno = make<web::DBLookupComboBox>(UniPDeviceEntry, "UniDBLCBJobno");
  web::Edit& UniESerial = make<web::Edit>(UniPDeviceEntry, "UniESerial");
  web::ComboBox& UniComboMake = make<web::ComboBox>(UniPDeviceEntry, "UniComboMake");
  web::ComboBox& UniComboType = make<web::ComboBox>(UniPDeviceEntry, "UniComboType");
  web::NumberEdit& UniNESize = make<web::NumberEdit>(UniPDeviceEntry, "UniNESize");
  web::ComboBox& UniCBSize = make<web::ComboBox>(UniPDeviceEntry, "UniCBSize");
  web::Edit& UniEParent = make<web::Edit>(UniPDeviceEntry, "UniEParent");
  web::ComboBox& UniCBMethod = make<web::ComboBox>(UniPDeviceEntry, "UniCBMethod");
  web::Button& UniBAddDevice = make<web::Button>(UniPDeviceEntry, "UniBAddDevice", "Add Device");
  web::Button& UniBAddMultiple = make<web::Button>(UniPDeviceEntry, "UniBAddMultiple", "Add Multiple Identical");
  web::Label& UniLInStock = make<web::Label>(UniTSDevices, "UniLInStock", "Red indicates the item is in stock");
  // Sorted by UniDBGridDevicesTitleClick, which shares Sortedby and AscDesc with the events grid.
  web::DBGrid& UniDBGridDevices = make<web::DBGrid>(UniTSDevices, "UniDBGridDevices");

  // "Invoices"
  web::DBGrid& UniDBGridInvoices = make<web::DBGrid>(UniTSInvoices, "UniDBGridInvoices");

  // "Events/Jobs"
  web::PageControl& UniPCEvents = make<web::PageControl>(UniTSEvents, "UniPCEvents");
  // The event list and the uploaded files are two pages of the events tab. UniPCEventsChange is
  // declared for this page control.
  web::TabSheet& UniTSEventList = make<web::TabSheet>(UniPCEvents, "UniTSEventList", "Event List");
  web::TabSheet& UniTSUploaded = make<web::TabSheet>(UniPCEvents, "UniTSUploaded", "Uploaded Files");
  // Also has a cell-click handler and a title-click handler. The second shares the sort fields
  // with the devices grid.
  web::DBGrid& UniDBGridEvents = make<web::DBGrid>(UniTSEventList, "UniDBGridEvents");
  // "Uploaded Files": the selected job's folder. The path shown is relative to the files folder.
  web::Edit& UniECurrentPath = make<web::Edit>(UniTSUploaded, "UniECurrentPath");
  web::Panel& UniPKinds = make<web::Panel>(UniTSUploaded, "UniPKinds");
  web::CheckBox& UniCBXlsx = make<web::CheckBox>(UniPKinds, "UniCBXlsx", "XSLX Files");
  // The only kind box built with a fourth argument, true; the other four take the control's
  // default.
  web::CheckBox& UniCBTxt = make<web::CheckBox>(UniPKinds, "UniCBTxt", "Text Files", true);
  web::CheckBox& UniCBJpg = make<web::CheckBox>(UniPKinds, "UniCBJpg", "JPG Images");
  web::CheckBox& UniCBDocx = make<web::CheckBox>(UniPKinds, "UniCBDocx", "Word Docs");
  web::CheckBox& UniCBPdf = make<web::CheckBox>(UniPKinds, "UniCBPdf", "PDF Files");
  web::ListBox& UniListBoxFiles = make<web::ListBox>(UniTSUploaded, "UniListBoxFiles");
  web::Panel& UniPFileButtons = make<web::Panel>(UniTSUploaded, "UniPFileButtons");
  web::Upload& UniUploadFiles = make<web::Upload>(UniPFileButtons, "UniUploadFiles", "Upload Files");
  web::Button& UniBDownload = make<web::Button>(UniPFileButtons, "UniBDownload", "Download Files");

  // ---- handlers
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniECustNumChange();
  void UniECompNameChange();
  void UniECustLastChange();
  void UniEJobNoChange();
  // Entering one customer search clears the other two.
  void CustomerSearchEnter(web::Edit& entered);
  // Entering a detail edit re-sorts the customer table on its field.
  void DetailEditEnter(web::DBEdit& entered);
  // Receives the clicked column index and its field name. This grid's sort writes the long
  // "Asc"/"Desc" spelling into AscDesc.
  void UniDBGridCustomerTitleClick(int col, const std::string& fieldName);
  void UniPCCustDetailChange();
  void UniPCCustomerChange();
  void UniPCActionsChange();
  // Handler names carry no MM or PM prefix. Five of them share their caption with one entry in
  // each menu, while ShowBlanksweepClick matches only the main-menu entry.
  void AddCustomerClick();
  void EditCustomerClick();
  void MapCustomersClick();
  void UniBMapPickupsClick();
  void MyCallsClick();
  void BroadcastEmailClick();
  void ShowBlanksweepClick();
  // Customer lists
  void UniBAddActionClick();
  void UniBAddActionOkClick();
  void UniBProcessActionClick();
  void UniBAddRouteClick();
  void UniDBLCBRoutesCloseUp();
  void UniBAddRecycleClick();
  void UniBSubmitRecycleClick();
  void UniBAddRuleClick();
  void UniBAddPreferenceClick();
  // Deletes the current row of a list through the workbench's delete and shows the list again.
  void DeleteListRow(const char* table, const char* keyField, data::Dataset& list);
  // Devices
  void UniBAddDeviceClick();
  // Declared next to SendDevice, whose bool result lets a caller stop at the first device the
  // panel's values cannot record.
  void UniBAddMultipleClick();
  // Records one data-bearing device of the customer with the serial and the device panel's
  // values; false, after telling the user why, when the panel's values cannot be recorded.
  bool SendDevice(const std::string& serial);
  // Takes the column and field like the customer grid's title click, but sorts with the short
  // "D"/"A" spelling in AscDesc.
  void UniDBGridDevicesTitleClick(int col, const std::string& fieldName);
  void TakeIntoStock();
  // Events
  void UniDBGridEventsCellClick(int col);
  void UniDBGridEventsTitleClick(int col, const std::string& fieldName);
  void CopyAddEventClick();
  void EditEventClick();
  // Job files
  void UniPCEventsChange();
  // Takes no arguments, so the job and the file kinds it lists must come from the form's fields,
  // controls or session state.
  void ListJobFiles();
  void UniBDownloadClick();
  // Posts the job number to the companion's job service; a failure is shown as a message.
  void SendJobNoToEndpoint(const std::string& jobNumber);

 private:
  void buildLayout();
  void setCustomerControlsEnabled(bool on);
  void buildListPages();
};

// A free accessor that returns the form by reference, so callers get an object rather than a
// pointer to test for null. Where that object lives is settled by its definition.
TUniFormCustomer& UniFormCustomer();
