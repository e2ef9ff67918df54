/*
 * A Customer Maintenance screen over the session main module's customer table and the lists that
 * follow its current row. The constructor sets the form up, wires every handler, then has
 * buildLayout bind the detail controls and grid columns and buildListPages set up the per-page
 * lists. Each tab page opens or reruns its lists when it becomes active. Each add button clears a
 * stored procedure's parameters, fills them from the pickers and the user record, runs it, then
 * reopens the list so the grid shows the change. On the events page, JobNumber (set by mouse-down
 * or click) drives copying and editing events, while SelectedJob (set only by a click) picks the
 * job's file folder under Events.
 */
#include "customers/customer_form.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <optional>

#include "actions/mass_event_form.h"
#include "actions/my_calls_form.h"
#include "actions/process_form.h"
#include "customers/add_customer_form.h"
#include "customers/event_add_form.h"
#include "platform/web/links.h"
#include "platform/web/server_module.h"
#include "server/http_client.h"
#include "server/settings.h"
#include "session/char_count.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_serials_form.h"
#include "tools/blanksweep_form.h"

// Returns this session's customer form through web::formOf.
TUniFormCustomer& UniFormCustomer() { return web::formOf<TUniFormCustomer>(); }

// The action list, route list and the three procedures this form owns run on the main module's
// connection; the other lists it shows belong to the main module itself.
TUniFormCustomer::TUniFormCustomer(web::Session& s)
    : Form(s, "TUniFormCustomer"),
      UniQActions(&UniMainModule().uniconn),
      UniSPAddAction(&UniMainModule().uniconn, "UNIGUI_addanaction;1"),
      UniQRoutes(&UniMainModule().uniconn),
      UniSPAddRouteCust(&UniMainModule().uniconn, "UNIGUI_add_route_customer"),
      UniSPAddDBDeviceToStock(&UniMainModule().uniconn, "add_dbdevice_take_into_stock;1") {
  setCaption("Customer Maintenance");
  setStayOnTop(true);
  setMaximized(true);
  setLayout(web::Layout::Column);
  buildLayout();

  // The main menu and the popup menu items share one handler, so either path behaves the same.
  MMAddCustomer.onClick = PMAddCustomer.onClick = [this] { AddCustomerClick(); };
  MMEditCustomer.onClick = PMEditCustomer.onClick = [this] { EditCustomerClick(); };
  MMMapCustomers.onClick = PMMapCustomers.onClick = [this] { MapCustomersClick(); };
  PMMyCalls.onClick = [this] { MyCallsClick(); };
  MMBroadcastEmail.onClick = PMBroadcastEmail.onClick = [this] { BroadcastEmailClick(); };
  MMShowBlanksweep.onClick = UniBDatawipe.onClick = [this] { ShowBlanksweepClick(); };
  UniBMapPickups.onClick = [this] { UniBMapPickupsClick(); };

  UniECustNum.onChange = [this] { UniECustNumChange(); };
  UniECompName.onChange = [this] { UniECompNameChange(); };
  UniECustLast.onChange = [this] { UniECustLastChange(); };
  UniEJobNo.onChange = [this] { UniEJobNoChange(); };
  // Each of the three customer search boxes clears the other two on Enter, so only one search text
  // is left standing.
  for (web::Edit* e : {&UniECustNum, &UniECustLast, &UniECompName}) e->onEnter = [this, e] { CustomerSearchEnter(*e); };
  // Entering one of these detail fields makes its bound field the search and sort key through
  // DetailEditEnter.
  for (web::DBEdit* e : {&UniDBELast, &UniDBECompanyName, &UniDBEEmail, &UniDBEMobile, &UniDBELeadSource})
    e->onEnter = [this, e] { DetailEditEnter(*e); };

  UniDBGridCustomer.onTitleClick = [this](int col, const std::string& f) { UniDBGridCustomerTitleClick(col, f); };
  // Shared by the customer grid and the detail panel: only a right button opens the customer
  // popup, and other buttons do nothing here.
  auto customerMenu = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPMCustomer.popup(x, y);
  };
  UniDBGridCustomer.onMouseDown = customerMenu;
  UniPDetail.onMouseDown = customerMenu;
  // JobNumber is taken from the current event row before any popup opens, so Copy/Add and Edit act
  // on that row; with the list closed or empty, JobNumber keeps its earlier value.
  UniDBGridEvents.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    data::StoredProc& events = UniMainModule().UniSPEventList;
    if (events.active() && !events.isEmpty()) JobNumber = events.field("vehicleschedule_id").asInteger();
    if (b == web::MouseButton::Right) UniPopupMenuEvents.popup(x, y);
  };
  UniDBGridEvents.onCellClick = [this](int col) { UniDBGridEventsCellClick(col); };
  UniDBGridEvents.onTitleClick = [this](int col, const std::string& f) { UniDBGridEventsTitleClick(col, f); };
  // The events grid has one button column, "Pickup Form", so the column index is ignored; the
  // current row's job id goes to pickupform.asp as vsid, together with r=p.
  UniDBGridEvents.onButtonClick = [this](int) {
    session().openWindow(web::centralUrl(
        "pickupform.asp",
        {{"vsid", UniMainModule().UniSPEventList.field("vehicleschedule_id").asString()}, {"r", "p"}}));
  };
  CopyAddEvent1.onClick = [this] { CopyAddEventClick(); };
  UniPCEvents.onChange = [this] { UniPCEventsChange(); };
  UniBDownload.onClick = [this] { UniBDownloadClick(); };
  UniECurrentPath.setFieldLabel("Selected Path");
  UniECurrentPath.setReadOnly(true);
  UniPKinds.setLayout(web::Layout::Row);
  UniPFileButtons.setLayout(web::Layout::Row);
  // Ticking or unticking any file kind rebuilds the file list from the folder.
  for (web::CheckBox* kind : {&UniCBXlsx, &UniCBTxt, &UniCBJpg, &UniCBDocx, &UniCBPdf})
    kind->onChange = [this] { ListJobFiles(); };
  // After an upload is saved, the list is rebuilt so the new file shows if its kind is ticked.
  UniUploadFiles.onSaved = [this](const std::filesystem::path&) { ListJobFiles(); };
  EditEvent1.onClick = [this] { EditEventClick(); };

  UniPCCustDetail.onChange = [this] { UniPCCustDetailChange(); };
  UniPCCustomer.onChange = [this] { UniPCCustomerChange(); };
  UniPCActions.onChange = [this] { UniPCActionsChange(); };

  // The list pages are built after buildLayout; the create and before-show handlers are hooked up
  // last.
  buildListPages();
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFormCustomer::buildLayout() {
  TUniMainModule& mm = UniMainModule();

  // Edit Customer and Blanksweep stay disabled until a customer number search finds a row;
  // setCustomerControlsEnabled turns them on and off together with the Datawipe button.
  MMEditCustomer.setEnabled(false);
  MMShowBlanksweep.setEnabled(false);

  UniPTop.setLayout(web::Layout::Flow);
  UniDBECompany.setFieldLabel("Current Company");
  UniDBECompany.setDataSource(&mm.UniDSCustomer, "N_COMPANY");
  UniDBLCBLinkedLocation.setFieldLabel("Linked Location");
  // Linked Location here and Linked Processor below use the same location list and the same
  // sclocation_id field of the customer row.
  UniDBLCBLinkedLocation.setListSource(&mm.UniDSLocation, "sclocation_id", "sclocation_name");
  UniDBLCBLinkedLocation.setDataSource(&mm.UniDSCustomer, "sclocation_id");
  UniECustNum.setEmptyText("Search Customer #");
  UniECustNum.setInputType(web::InputType::Number);
  UniECustLast.setEmptyText("Search Last Name");
  UniECompName.setEmptyText("Search Company Name");
  UniEJobNo.setEmptyText("Search Job #");
  // The Job # search is enabled only while the Events page (index 4) is shown;
  // UniPCCustDetailChange turns it on and off.
  UniEJobNo.setEnabled(false);
  for (web::DatePicker* p : {&UniDTPFrom, &UniDTPTo}) p->dateFormat = "MM/dd/yyyy";
  UniDTPFrom.setFieldLabel("From");
  UniDTPTo.setFieldLabel("To");
  UniBDatawipe.setEnabled(false);
  UniDBECustNo.setReadOnly(true);
  UniDBECustNo.setDataSource(&mm.UniDSCustomer, "CUSTOMER_ID");
  UniEFilter.setVisible(false);

  UniPCCustDetail.setFlex(1);
  UniDBGridCustomer.setDataSource(&mm.UniDSCustomer);
  UniDBGridCustomer.checkBoxSelect = true;
  UniDBGridCustomer.setHint("Click column title to change sort order");
  // Grid columns in display order; column 0, CUSTOMER_ID, is then made read-only so the key cannot
  // be typed over in the grid.
  const std::pair<const char*, const char*> columns[] = {
      {"CUSTOMER_ID", "Customer #"}, {"CUSTOMER_NAME", "Customer Name"}, {"N_SAL", "Sal"},
      {"N_FIRST", "First Name"},     {"N_LAST", "Last Name"},            {"N_TITLE", "Job Title"},
      {"N_COMPANY", "Company Name"}, {"N_ADD1", "Address"},              {"N_ADD2", "Address 2"},
      {"N_CITY", "City"},            {"N_ZIP", "Zip"},                   {"N_STATE", "State"},
      {"N_PHONE", "Phone"},          {"N_EMAIL", "Email"},               {"N_LEADFROM", "Lead From"},
      {"MOBILE", "Cellphone"},       {"supplier", "Is Supplier?"},       {"carrier", "Is Carrier?"},
      {"county", "County"},          {"manufacturer", "Is Manufacturer?"}, {"EMPLOYEES", "Internal Contact"}};
  for (const auto& [field, title] : columns) UniDBGridCustomer.addColumn(field, title);
  UniDBGridCustomer.column(0).readOnly = true;

  // Each detail edit paired with its label and its field of the customer row, so that
  // DetailEditEnter can read both back later.
  const struct {
    web::DBEdit* edit;
    const char* label;
    const char* field;
  } edits[] = {{&UniDBESal, "Salutation", "N_SAL"},        {&UniDBEFirst, "First Name", "N_FIRST"},
               {&UniDBELast, "Family Name", "N_LAST"},     {&UniDBETitle, "Job Title", "N_TITLE"},
               {&UniDBECompanyName, "Company Name", "N_COMPANY"}, {&UniDBEAdd1, "Address 1", "N_ADD1"},
               {&UniDBEAdd2, "Address 2", "N_ADD2"},       {&UniDBECity, "City", "N_CITY"},
               {&UniDBEState, "State", "N_STATE"},         {&UniDBEZip, "Zip", "N_ZIP"},
               {&UniDBEEmail, "Email Address", "N_EMAIL"}, {&UniDBEPhone, "Switchboard", "N_PHONE"},
               {&UniDBEMobile, "Cellphone", "MOBILE"},     {&UniDBELeadSource, "Lead Source", "lead_from"}};
  for (const auto& e : edits) {
    e.edit->setFieldLabel(e.label);
    e.edit->setDataSource(&mm.UniDSCustomer, e.field);
  }
  UniEExt.setFieldLabel("Ext");
  UniDBLCBEmployee.setFieldLabel("Employee");
  UniDBLCBEmployee.setListSource(&mm.UniDSRespPerson, "respperson_name", "respperson_name");
  UniDBLCBEmployee.setDataSource(&mm.UniDSCustomer, "EMPLOYEES");
  UniDBLCBProcessor.setFieldLabel("Linked Processor");
  UniDBLCBProcessor.setListSource(&mm.UniDSLocation, "sclocation_id", "sclocation_name");
  UniDBLCBProcessor.setDataSource(&mm.UniDSCustomer, "sclocation_id");
  // "Add as Location?" and "E BOL Only?" have fields of their own: ticking them must never
  // change whether the customer is a supplier.
  const std::pair<web::DBCheckBox*, const char*> flags[] = {
      {&UniDBCBSupplier, "supplier"},       {&UniDBCBManufacturer, "manufacturer"}, {&UniDBCBCarrier, "carrier"},
      {&UniDBCBResidential, "Residential"}, {&UniDBCBPickups, "requirespickup"},    {&UniDBCBAddLocation, "addaslocation"},
      {&UniDBCBEBol, "ebol"}};
  for (const auto& [box, field] : flags) box->setDataSource(&mm.UniDSCustomer, field);


  UniComboMake.style = web::ComboStyle::DropDown;
  UniComboMake.setItems({"Seagate", "Western Digital", "IBM", "Panasonic", "Crucial", "Tohiba", "Samsung", "Sandisk",
                         "Corsair", "Minor Brand"});
  UniComboMake.setEmptyText("Make");
  UniComboMake.setFieldLabel("Make");
  UniComboType.setItems({"Hard Drive", "2.5\" Mechanical", "3.5\" Mechanical", "2.5\" SSD", "3.5\" SSD", "Thumbdrive",
                         "Gumstick", "Cellphone", "Watch", "Other"});
  UniComboType.setEmptyText("Type");
  UniComboType.setFieldLabel("Storage Type");
  UniNESize.decimals = true;
  UniNESize.setFieldLabel("Size");
  UniCBSize.setItems({"MB", "GB", "TB"});
  UniCBSize.setEmptyText("Size");
  UniCBSize.setFieldLabel("MB/TB/GB");
  UniEParent.setEmptyText("Host");
  UniEParent.setFieldLabel("Host Barcode");
  // The item order matters: SendDevice maps indexes 0–3 to the codes N, P, W and D, and the empty
  // fifth item (index 4) sends no method.
  UniCBMethod.setItems({"Not Processed", "Pre-Sanitized", "Wiped", "Destroyed", ""});
  UniCBMethod.setEmptyText("Wipe Method");
  UniCBMethod.setFieldLabel("Wipe Method");
}

// ---------------------------------------------------------------- creation and showing

void TUniFormCustomer::UniFormCreate() {
  // Runs once when the form is created: both page controls start on their first page.
  UniPCCustomer.setActivePageIndex(0);
  UniPCEvents.setActivePageIndex(0);
  // AscDesc is shared by three sorts. The customer grid toggles it between "Desc" and "Asc", while
  // the devices and events grids toggle it between "D" and "A". So the first title click after
  // another grid has sorted always gives descending; for example, "Desc" followed by an events
  // click gives "D".
  AscDesc = "Desc";
  // The events list sorts by job number, newest first, until its grid is sorted.
  TUniMainModule& mm = UniMainModule();
  // The defaults are set only while the parameters are null, so a sort chosen on the events grid
  // survives the form being created again.
  if (mm.UniSPEventList.paramByName("Orderby").isNull()) mm.UniSPEventList.paramByName("Orderby").setAsString("Vehicleschedule_id");
  if (mm.UniSPEventList.paramByName("AscDesc").isNull()) mm.UniSPEventList.paramByName("AscDesc").setAsString("D");
}

void TUniFormCustomer::UniFormBeforeShow() {
  TUniMainModule& mm = UniMainModule();
  // The customer and notes tables are opened together, and only on a first show; later shows leave
  // the open table and its current row as they are.
  if (!mm.UniTableCustomer.active()) {
    mm.UniTableCustomer.open();
    mm.UniTableNotes.open();
  }
  // Every show returns both page controls to their first page and the customer number box to a
  // width of 150.
  UniDBECustNo.setWidth(150);
  UniPCCustDetail.setActivePageIndex(0);
  UniPCCustomer.setActivePageIndex(0);
  // Deleting events is for rights 20 and above; the item has no action of its own yet.
  DeleteEvent1.setEnabled(mm.UserRecord.rights > 19);
}

// ---------------------------------------------------------------- searches
// Every search is a locate in the rows the customer table already holds, which are this
// company's only: the typed text is compared as a value and never becomes part of a statement.

void TUniFormCustomer::setCustomerControlsEnabled(bool on) {
  // The three controls that need a located customer, switched together.
  UniBDatawipe.setEnabled(on);
  MMEditCustomer.setEnabled(on);
  MMShowBlanksweep.setEnabled(on);
}

void TUniFormCustomer::UniECustNumChange() {
  const std::string& text = UniECustNum.text();
  // The search starts only from the fifth character: "1234" does nothing and "12345" searches.
  // Until then the controls keep their earlier state.
  if (charCount(text) <= 4) return;
  data::Table& customers = UniMainModule().UniTableCustomer;
  // Text that wholeNumber turns into no number disables the controls, just as a number with no
  // matching row does.
  const std::optional<long long> id = wholeNumber(text);
  setCustomerControlsEnabled(id && customers.locate("Customer_id", data::Value(*id)));
}

void TUniFormCustomer::UniECompNameChange() {
  const std::string& text = UniECompName.text();
  // The company search starts from the fourth character as a partial, case-insensitive match. Its
  // result is ignored, so the customer controls keep their state whether or not a row is found.
  if (charCount(text) <= 3) return;
  UniMainModule().UniTableCustomer.locate("N_COMPANY", data::Value(text), {.caseInsensitive = true, .partialKey = true});
}

void TUniFormCustomer::UniECustLastChange() {
  const std::string& text = UniECustLast.text();
  // The last-name search works like the company search but starts from the third character.
  if (charCount(text) <= 2) return;
  UniMainModule().UniTableCustomer.locate("N_LAST", data::Value(text), {.caseInsensitive = true, .partialKey = true});
}

void TUniFormCustomer::UniEJobNoChange() {
  const std::string& text = UniEJobNo.text();
  // The job search starts from the fourth character and moves only within the events list, and
  // only while that list is active.
  if (charCount(text) <= 3) return;
  data::StoredProc& events = UniMainModule().UniSPEventList;
  if (const auto job = wholeNumber(text); job && events.active()) events.locate("VehicleSchedule_id", data::Value(*job));
}

void TUniFormCustomer::CustomerSearchEnter(web::Edit& entered) {
  // Empties every search box except the one Enter was pressed in.
  for (web::Edit* e : {&UniECustNum, &UniECustLast, &UniECompName})
    if (e != &entered) e->clear();
}

// ---------------------------------------------------------------- sorting the customer table

void TUniFormCustomer::DetailEditEnter(web::DBEdit& entered) {
  // For example, Enter in the Family Name edit sets the caption to "Search by Family Name" and
  // Searchby to N_LAST, the field it was bound to in buildLayout.
  UniLSearchBy.setCaption("Search by " + entered.fieldLabel());
  Searchby = entered.link.fieldName();
  UniMainModule().SwitchIndex(this, Searchby);
}

void TUniFormCustomer::UniDBGridCustomerTitleClick(int, const std::string& fieldName) {
  // Only the grid's own columns sort the table: the name goes into the table's ORDER BY.
  if (!UniDBGridCustomer.columnByField(fieldName)) return;
  // Toggles the direction: "Desc" becomes "Asc", and anything else, "Asc" included, becomes
  // "Desc".
  AscDesc = AscDesc != "Desc" ? "Desc" : "Asc";
  // Hands SwitchIndex the field and direction in one string, for example "N_LAST Desc".
  UniMainModule().SwitchIndex(this, fieldName + " " + AscDesc);
}

// ---------------------------------------------------------------- pages
// A list opens the first time its page is shown; from then on the session module's customer
// cascade keeps it on the current customer.

void TUniFormCustomer::UniPCCustDetailChange() {
  TUniMainModule& mm = UniMainModule();
  // Detail pages by index: 1 is jobs and processed actions, 2 is data bearing devices, 3 is
  // invoices and 4 is events; page 0 opens nothing. The Job # search is enabled only on page 4.
  switch (UniPCCustDetail.activePageIndex()) {
    case 1:
      mm.UniQVehSchedule.open();
      mm.UniSPProcessedActions.execProc();
      // The device type and wipe method pickers go back to their first item each time this page is
      // shown.
      UniComboType.setItemIndex(0);
      UniCBMethod.setItemIndex(0);
      UniEJobNo.setEnabled(false);
      break;
    case 2:
      UniEJobNo.setEnabled(false);
      mm.UniSPDB_Devices.open();
      // Redraws the grid over the rows just opened, since button visibility and red text depend on
      // each row's Stock value.
      UniDBGridDevices.invalidate();
      break;
    case 3:
      mm.UniSPInvoices.open();
      UniEJobNo.setEnabled(false);
      break;
    case 4:
      UniEJobNo.setEnabled(true);
      // "0" is the value UniPCEventsChange treats as no job chosen, so the file page stays closed
      // until an event is clicked.
      UniEJobNo.setText("0");
      mm.UniQVehSchedule.open();
      mm.UniTableNewJob.open();
      // The event list procedure is run again on every visit to this page, so it shows events
      // added since the last visit.
      mm.UniSPEventList.execProc();
      break;
    default:
      break;
  }
}

void TUniFormCustomer::UniPCCustomerChange() {
  TUniMainModule& mm = UniMainModule();
  // Customer pages by index: 1 routes, 2 recycle list, 3 purchase orders, 4 invoice rules, 5
  // equipment, 6 interactions, 7 notes and 8 likes to buy; page 0 opens nothing.
  switch (UniPCCustomer.activePageIndex()) {
    case 1: mm.UniSPRoutes.open(); break;
    case 2:
      mm.UniTableRecycleList.open();
      mm.UniQRecycleListGrid.open();
      break;
    case 3: mm.UniSPPurchaseOrders.open(); break;
    case 4: mm.UniSPInvoiceRules.open(); break;
    case 5: mm.UniSPEquipment.open(); break;
    case 6: mm.UniSPInterractions.open(); break;
    case 7: mm.UniTableNotes.open(); break;
    case 8: mm.UniSPCustPreference.open(); break;
    default: break;
  }
}

void TUniFormCustomer::UniPCActionsChange() {
  TUniMainModule& mm = UniMainModule();
  // Processed actions are rerun on any actions page change; pending actions are rerun only when
  // the pending page is the one shown.
  mm.UniSPProcessedActions.execProc();
  if (UniPCActions.activePage() == &UniTSPending) mm.UniSPPending.execProc();
}

// ---------------------------------------------------------------- menus and buttons

void TUniFormCustomer::AddCustomerClick() {
  TUniMainModule& mm = UniMainModule();
  // Both flags are set before showModal, so the add form sees add mode when it shows.
  mm.UpdateCustEdit(false);
  mm.UpdateCustAdd(true);
  UniFAddCust().showModal();
}

void TUniFormCustomer::EditCustomerClick() {
  TUniMainModule& mm = UniMainModule();
  // With no open or non-empty customer table there is no row to load, so the user is told and the
  // editor never opens.
  if (!mm.UniTableCustomer.active() || mm.UniTableCustomer.isEmpty()) {
    showMessage("There is no customer to edit.");
    return;
  }
  // The customer's number is kept in CustomerID, and LoadCustomer copies the current row into the
  // editor's controls before it shows.
  CustomerID = mm.UniTableCustomer.field("CUSTOMER_ID").asInteger();
  mm.UpdateCustEdit(true);
  mm.UpdateCustAdd(false);
  TUniFAddCust& editor = UniFAddCust();
  editor.LoadCustomer(mm.UniTableCustomer);
  editor.showModal();
}

void TUniFormCustomer::MapCustomersClick() {
  // Opens the customer map for the user's company only.
  session().openWindow(
      web::centralUrl("googlemap_withme.asp", {{"cid", std::to_string(UniMainModule().UserRecord.Companyid)}}));
}

void TUniFormCustomer::UniBMapPickupsClick() {
  // Opens the pickups map for the same company, limited by the From and To dates as their text
  // reads in the MM/dd/yyyy format set in buildLayout.
  session().openWindow(web::centralUrl("googlemap_withme.asp",
                                       {{"cid", std::to_string(UniMainModule().UserRecord.Companyid)},
                                        {"fdt", UniDTPFrom.text()},
                                        {"tdt", UniDTPTo.text()}}));
}

void TUniFormCustomer::MyCallsClick() {
  TUniFMyCalls& calls = UniFMyCalls();
  // Shown first and then brought to the front, so an already open calls form comes forward as
  // well.
  calls.show();
  calls.bringToFront();
}

void TUniFormCustomer::BroadcastEmailClick() { UniFMassEvent().show(); }

void TUniFormCustomer::ShowBlanksweepClick() {
  data::Table& customers = UniMainModule().UniTableCustomer;
  // Passes the current customer from the user record and, when the customer table is open, the
  // company name of its current row; otherwise the name is empty.
  UniFormBlanksweep().showForCustomer(UniMainModule().UserRecord.CurrentCust,
                                      customers.active() ? customers.field("N_COMPANY").asString() : std::string());
}

// ---------------------------------------------------------------- the customer's lists

namespace {

// A column's field name and its shown title.
struct Col {
  const char* field;
  const char* title;
};

// Binds the grid to the source, then appends the columns in the order given. Column indexes used
// later, such as 5 in the purchase order grid, count in this order.
void setColumns(web::DBGrid& g, data::DataSource* source, std::initializer_list<Col> cols) {
  g.setDataSource(source);
  for (const Col& c : cols) g.addColumn(c.field, c.title);
}

// The caption doubles as the button caption, which the devices title click checks to skip button
// columns. The column is returned so a caller can also make it a link.
web::GridColumn& addButtonColumn(web::DBGrid& g, const char* field, const char* caption) {
  web::GridColumn& c = g.addColumn(field, caption);
  c.buttonCaption = caption;
  return c;
}

// The chosen key of a lookup as a number; 0 when nothing is chosen.
int keyOf(const web::DBLookupComboBox& c) {
  // Returns the key as a number, for example "42" becomes 42; an empty key, or one wholeNumber
  // cannot read, becomes 0.
  const std::optional<long long> v = wholeNumber(c.keyValue());
  return v ? static_cast<int>(*v) : 0;
}

// Category, subcategory and template pickers over the session's catalogue lists; choosing one
// clears the choices below it, which belonged to the previous one.
void setCataloguePickers(web::DBLookupComboBox& category, web::DBLookupComboBox& subcategory,
                         web::DBLookupComboBox& itemTemplate) {
  TUniMainModule& mm = UniMainModule();
  category.setListSource(&mm.UniDSCategory, "category_id", "category_name");
  category.setFieldLabel("Category");
  subcategory.setListSource(&mm.UniDSSubCat, "subcategory_id", "Subcategory_name");
  subcategory.setFieldLabel("Subcategory");
  itemTemplate.setListSource(&mm.UniDSTemplate, "itemtemplate_id", "itemtemplate_name");
  itemTemplate.setFieldLabel("Template");
  // Choosing a category clears both lower pickers, and choosing a subcategory clears only the
  // template. The template's own changes clear nothing.
  category.onChange = [&subcategory, &itemTemplate] {
    subcategory.clear();
    itemTemplate.clear();
  };
  subcategory.onChange = [&itemTemplate] { itemTemplate.clear(); };
}

// Every parameter of a call set afresh: a value left from an earlier call is never sent again.
void clearParams(data::StoredProc& sp) {
  // Walks the parameters by index and clears each one.
  for (size_t i = 0; i < sp.params().size(); ++i) sp.params()[i].clear();
}

void reopen(data::Dataset& ds) {
  // Closing first makes the following open read the rows again with the parameters as they are
  // now.
  ds.close();
  ds.open();
}

}  // namespace

void TUniFormCustomer::buildListPages() {
  TUniMainModule& mm = UniMainModule();
  auto company = [](data::Query& q) {
    // Installs a hook that sets :compid from the current user's company every time the query
    // opens, so each reopen uses the company at that moment.
    q.beforeOpen = [&q](data::Dataset&) { q.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid); };
  };
  UniQActions.setSql("Select A_name, actions_id from actions where company_id = :compid order by A_name");
  company(UniQActions);
  UniQRoutes.setSql("Select Route_id, Sclocation_id, route_name, Company_id From Routes where company_id = :compid "
                    "order by route_name");
  company(UniQRoutes);

  // Actions
  UniPActionButtons.setLayout(web::Layout::Row);
  UniPAddAction.setLayout(web::Layout::Row);
  // The add-action row stays hidden until Add Action is clicked, and is hidden again after a
  // successful add.
  UniPAddAction.setVisible(false);
  UniDTPAction.dateFormat = "MM/dd/yyyy";
  UniDTPAction.setFieldLabel("Action Date");
  UniDBLCBActions.setListSource(&UniDSActions, "actions_id", "A_name");
  UniDBLCBActions.setFieldLabel("Action");
  // The processed and pending grids share one column list.
  const std::initializer_list<Col> actionColumns = {{"Action Name", "Action Name"},
                                                     {"Action Date", "Action Date"},
                                                     {"Action Format", "Action Format"},
                                                     {"Employee", "Employee"},
                                                     {"Created Date", "Created Date"}};
  setColumns(UniDBGridProcessed, &mm.UniDSProcessedActions, actionColumns);
  setColumns(UniDBGridPending, &mm.UniDSPending, actionColumns);
  UniBAddAction.onClick = [this] { UniBAddActionClick(); };
  UniBAddActionOk.onClick = [this] { UniBAddActionOkClick(); };
  UniBProcessAction.onClick = [this] { UniBProcessActionClick(); };

  // Routes
  UniPRouteAdd.setLayout(web::Layout::Row);
  UniDBLCBRoutes.setListSource(&UniDSQRoutes, "Route_id", "route_name");
  UniDBLCBRoutes.setEmptyText("Choose a route");
  // The route picker stays disabled until Add Route reopens the routes. Its change handler adds
  // the customer as soon as a route is chosen, with no separate button.
  UniDBLCBRoutes.setEnabled(false);
  UniDBLCBRoutes.onChange = [this] { UniDBLCBRoutesCloseUp(); };
  UniBAddRoute.onClick = [this] { UniBAddRouteClick(); };
  setColumns(UniDBGridRoutes, &mm.UniDSRoutes,
             {{"Route Name", "Route Name"}, {"Pickup Order", "Pickup Order"}, {"Pickup Type", "Pickup Type"},
              {"Schedule", "Schedule"}});

  // Recycle list
  UniPAddToRecycleList.setLayout(web::Layout::Row);
  // The recycle entry row stays hidden until Add is clicked.
  UniPAddToRecycleList.setVisible(false);
  UniDBLCBRecycleProcessor.setListSource(&mm.UniDSLocation, "sclocation_id", "sclocation_name");
  UniDBLCBRecycleProcessor.setFieldLabel("DownStream Processor");
  setCataloguePickers(UniDBLCBRecycleCategory, UniDBLCBRecycleSubcat, UniDBLCBRecycleTemplate);
  UniBAddRecycle.onClick = [this] { UniBAddRecycleClick(); };
  UniBSubmitRecycle.onClick = [this] { UniBSubmitRecycleClick(); };
  setColumns(UniDBGridRecycle, &mm.UniDSRecycleListGrid,
             {{"Category Name", "Category"}, {"Subcategory Name", "Subcategory"}, {"Item Template Name", "Template"},
              {"Downstream Processor", "Processor"}, {"Image File", "Picture"}});
  // The recycle grid's only button column is this Delete one, so its click handler ignores the
  // column index.
  addButtonColumn(UniDBGridRecycle, "recyclelist_id", " Delete");
  UniDBGridRecycle.onButtonClick = [this](int) {
    // Deletes the current row of the recycle grid through the shared delete procedure: table
    // recyclelist, key field recyclelist_id.
    DeleteListRow("recyclelist", "recyclelist_id", UniMainModule().UniQRecycleListGrid);
  };

  // Purchase orders: the last column opens the order's page
  setColumns(UniDBGridPOs, &mm.UniDSPurchaseOrders,
             {{"PO Request ID", "PO Request ID"}, {"PO Number", "PO Number"}, {"PO Date", "PO Date"},
              {"Respperson Name", "Employee Name"}, {"PO Type", "PO Type"}, {"Print PO", "View PO"}});
  // Column 5, the sixth listed ("Print PO"), is shown as a link; its cell holds the address the
  // click opens.
  UniDBGridPOs.column(5).link = true;
  UniDBGridPOs.onCellClick = [this](int col) {
    // Only clicks on column 5 open anything; other cells do nothing.
    if (col == 5) session().openWindow(UniMainModule().UniSPPurchaseOrders.field("Print PO").asString());
  };

  // Invoice rules
  UniPAddRule.setLayout(web::Layout::Row);
  setCataloguePickers(UniDBLCBRuleCategory, UniDBLCBRuleSubcat, UniDBLCBRuleTemplate);
  // Index 0 ("Always") sends "Add" in UniBAddRuleClick; "Always Ask", and no choice at all (index
  // -1), both send "Ask".
  UniCBRule.setItems({"Always", "Always Ask"});
  UniCBRule.setFieldLabel("Rule");
  UniBAddRule.onClick = [this] { UniBAddRuleClick(); };
  setColumns(UniDBGridInvoiceRules, &mm.UniDSInvoiceRules,
             {{"category_name", "Category"}, {"subcategory_name", "Subcategory"}, {"itemtemplate_name", "Template"},
              {"always_value", "Ask or Add"}});
  addButtonColumn(UniDBGridInvoiceRules, "invoicerules_id", " Delete");
  UniDBGridInvoiceRules.onButtonClick = [this](int) {
    // The rule grid's Delete button removes the current rule row and reopens the rules.
    DeleteListRow("invoicerules", "Invoicerules_id", UniMainModule().UniSPInvoiceRules);
  };

  setColumns(UniDBGridEquipment, &mm.UniDSEquipment,
             {{"Name", "Name"}, {"Description", "Description"}, {"Barcode", "Barcode"}, {"Dimensions", "Dimensions"},
              {"Weight", "Weight"}, {"Cost", "Cost"}, {"Current_Lat", "Current Latitude"},
              {"Current_Lon", "Current Longitude"}, {"collectiondate", "collectiondate"}});
  setColumns(UniDBGridInteractions, &mm.UniDSInterractions,
             {{"Contact Date", "Contact Date"}, {"Contact Type", "Contact Type"}, {"URL", "Activity"},
              {"Contact Notes", "Contact Notes"}});
  UniDBMNotes.setDataSource(&mm.UniDSNotes, "NOTE");

  // Likes to buy
  UniPAddPreference.setLayout(web::Layout::Row);
  UniEMinQty.setEmptyText("Minimum Quantity");
  UniEMinQty.setFieldLabel("Min Quantity");
  setCataloguePickers(UniDBLCBPrefCategory, UniDBLCBPrefSubcat, UniDBLCBPrefTemplate);
  UniBAddPreference.onClick = [this] { UniBAddPreferenceClick(); };
  setColumns(UniDBGridLikes, &mm.UniDSCustPreference,
             {{"Customer", "Customer"}, {"Category", "Category"}, {"Subcategory", "Subcategory"},
              {"Template", "Template"}, {"TentativeQuantity", "Min Qty"}});
  addButtonColumn(UniDBGridLikes, "custpreference_id", "Delete");
  UniDBGridLikes.onButtonClick = [this](int) {
    DeleteListRow("custpreference", "custpreference_id", UniMainModule().UniSPCustPreference);
  };

  // Data bearing devices
  UniPDeviceEntry.setLayout(web::Layout::Flow);
  // Job numbers serve as both the key and the shown text of this picker.
  UniDBLCBJobno.setListSource(&mm.UniDSVehSchedule, "vehicleschedule_id", "vehicleschedule_id");
  UniDBLCBJobno.setFieldLabel("Job #");
  UniESerial.setEmptyText("Parent Serial");
  UniESerial.setFieldLabel("Serial #");
  UniESerial.setMaxLength(50);
  UniEParent.setMaxLength(20);
  UniBAddDevice.onClick = [this] { UniBAddDeviceClick(); };
  UniBAddMultiple.onClick = [this] { UniBAddMultipleClick(); };
  setColumns(UniDBGridDevices, &mm.UniDSDB_Devices,
             {{"jobno", "Job #"}, {"Serialno", "Serial #"}, {"make", "Make"}, {"devicetype", "Device Type"},
              {"Host_Device_ID", "Host Serial"}, {"parent", "Host Barcode"}, {"Method", "Wipe Method"},
              {"hddsize", "HDD Size"}});
  // The devices grid's column indexes are 0–7 for the data, 8 for Remove, 9 for Add to Stock and
  // 10 for Identifier; the button and title handlers below rely on 8 and 9.
  addButtonColumn(UniDBGridDevices, "databearing_id", " Remove");
  addButtonColumn(UniDBGridDevices, "Stock", "Add to Stock");
  UniDBGridDevices.addColumn("databearing_id", "Identifier");
  UniDBGridDevices.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    // Every cell of a row whose Stock reads "In Stock" is drawn in red, whatever its column.
    if (row.text("Stock") == "In Stock") a.fontColor = web::colors::Red;
  };
  UniDBGridDevices.onButtonVisible = [](const web::GridRow& row, int col) {
    // Only the Add to Stock column (9) hides its button, and only on rows not marked "Take into
    // Stock"; Remove is always shown.
    return col != 9 || row.text("Stock") == "Take into Stock";
  };
  UniDBGridDevices.onButtonClick = [this](int col) {
    if (col == 8) DeleteListRow("databearingdevices", "Databearing_id", UniMainModule().UniSPDB_Devices);
    else if (col == 9) TakeIntoStock();
  };
  UniDBGridDevices.onTitleClick = [this](int col, const std::string& f) { UniDBGridDevicesTitleClick(col, f); };

  // Invoices: the rows carry the addresses of their pages
  setColumns(UniDBGridInvoices, &mm.UniDSInvoices,
             {{"InvoiceNo", "Invoice No."}, {"InvoiceDate", "Invoice Date"}, {"SaleValue", "Sale Value"},
              {"Shipped", "Shipped"}, {"ShippedDate", "Shipped Date"}});
  // Both invoice buttons use field names that match their captions, and each field holds the
  // address of that invoice's page.
  addButtonColumn(UniDBGridInvoices, "View Invoice", "View Invoice").link = true;
  addButtonColumn(UniDBGridInvoices, "Edit Invoice", "Edit Invoice");
  UniDBGridInvoices.onButtonVisible = [this](const web::GridRow& row, int col) {
    // A button is shown only when the row's field for that column has text; for example, an
    // invoice with an empty Edit Invoice field shows only View Invoice.
    return !row.text(UniDBGridInvoices.column(col).fieldName).empty();
  };
  UniDBGridInvoices.onButtonClick = [this](int col) {
    // Opens the address in the current invoice row's field for the clicked column.
    session().openWindow(UniMainModule().UniSPInvoices.field(UniDBGridInvoices.column(col).fieldName).asString());
  };

  // Events
  UniDBGridEvents.setHint("Riight Click to clone selected event");
  setColumns(UniDBGridEvents, &mm.UniDSEventList,
             {{"vehicleschedule_id", "Job #"}, {"Customer_Name", "Customer Name"},
              {"vehicleschedule_Date", "Event Date"}, {"vehicle_name", "Vehicle"}, {"sclocation_name", "Facility"},
              {"VEHICLESCHEDULE_PICKUPDELIVERY", "Event Type"}, {"route_name", "Route"}, {"sorttype", "Sort Spec."},
              {"pickup_time", "Time"}, {"vehicleschedule_resources", "Resources"}, {"Carrier", "Carrier"},
              {"vehicleschedule_createdby", "Created By"}, {"privatenotes", "Private Notes"},
              {"data_cert_needed", "Data Cert?"}, {"vehicleschedule_closedby", "Closed or Open"}});
  // Column 14 (vehicleschedule_closedby) is shown as a link; UniDBGridEventsCellClick opens it
  // only when it holds a web address.
  UniDBGridEvents.column(14).link = true;
  // The Pickup Form button (column 15) and Notes (column 16) lie beyond the 0–14 range the title
  // click sorts.
  addButtonColumn(UniDBGridEvents, "Pickup Form", "View Pickup Form");
  UniDBGridEvents.addColumn("vehicleschedule_notes", "Notes");
}

// ---- actions

void TUniFormCustomer::UniBAddActionClick() {
  // The action list is read again for the user's company, and the date is set to now only when
  // empty, so a date chosen for the last action is kept.
  reopen(UniQActions);
  UniDBLCBActions.clear();
  if (UniDTPAction.value().empty()) UniDTPAction.setNow();
  UniPAddAction.setVisible(true);
}

void TUniFormCustomer::UniBAddActionOkClick() {
  TUniMainModule& mm = UniMainModule();
  // Checks run in order: an action, then a date, then a customer row; the first one missing is
  // reported and nothing is sent.
  if (UniDBLCBActions.keyValue().empty()) {
    showMessage("Please choose the action to add.");
    return;
  }
  if (UniDTPAction.value().empty()) {
    showMessage("Please choose the date of the action.");
    return;
  }
  if (!mm.UniTableCustomer.active() || mm.UniTableCustomer.isEmpty()) {
    showMessage("There is no customer to add the action to.");
    return;
  }
  // The action's shown name is kept for the confirmation message.
  const std::string name = UniDBLCBActions.text();
  data::StoredProc& sp = UniSPAddAction;
  sp.prepare();
  clearParams(sp);
  sp.paramByName("customer_id").setAsInteger(mm.UniTableCustomer.field("CUSTOMER_ID").asInteger());
  sp.paramByName("actions_id").setAsInteger(keyOf(UniDBLCBActions));
  // The date goes as text in MM/dd/yyyy form; the customer comes from the table's current row.
  sp.paramByName("actiondate").setAsString(web::formatDateTime(UniDTPAction.date(), "MM/dd/yyyy"));
  sp.paramByName("resppersonid").setAsInteger(mm.UserRecord.RespID);
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  sp.execProc();
  showMessage("Action " + name + " Added");
  UniPAddAction.setVisible(false);
}

void TUniFormCustomer::UniBProcessActionClick() {
  data::Table& customers = UniMainModule().UniTableCustomer;
  // Does nothing, without a message, when there is no customer row.
  if (!customers.active() || customers.isEmpty()) return;
  const int64_t id = customers.field("CUSTOMER_ID").asInteger();
  TUniFProcess& process = UniFProcess();
  // Fills the process form's customer number box and its procedure's customer_id before showing
  // it.
  process.UniECustNum.setText(std::to_string(id));
  process.UniSPProcess.paramByName("customer_id").setAsInteger(id);
  process.show();
}

// ---- routes

void TUniFormCustomer::UniBAddRouteClick() {
  // The routes are read again for the user's company, and the picker is emptied and enabled for a
  // choice.
  reopen(UniQRoutes);
  UniDBLCBRoutes.clear();
  UniDBLCBRoutes.setEnabled(true);
}

void TUniFormCustomer::UniDBLCBRoutesCloseUp() {
  // Only a route the user chose adds the customer: closing the list without a choice adds nothing.
  if (UniDBLCBRoutes.keyValue().empty()) return;
  // The customer comes from the read-only customer number box. If its text is not a number, the
  // user is told and the picker is emptied.
  const std::optional<long long> customer = wholeNumber(UniDBECustNo.text());
  if (!customer) {
    showMessage("There is no customer to add to the route.");
    UniDBLCBRoutes.clear();
    return;
  }
  TUniMainModule& mm = UniMainModule();
  data::StoredProc& sp = UniSPAddRouteCust;
  sp.prepare();
  clearParams(sp);
  // The route goes to the procedure by its name, not its id, always at pickup order 1.
  sp.paramByName("Route_Name").setAsString(UniDBLCBRoutes.text());
  sp.paramByName("Customer_ID").setAsInteger(*customer);
  sp.paramByName("Pickup_order").setAsInteger(1);
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  // Emptied before the call, so the picker is empty whether or not the call succeeds.
  UniDBLCBRoutes.clear();
  sp.execProc();
  // The routes grid is read again so the customer's new route shows.
  reopen(mm.UniSPRoutes);
}

// ---- recycle list, invoice rules, likes to buy

void TUniFormCustomer::UniBAddRecycleClick() {
  UniPAddToRecycleList.setVisible(true);
  // Shows the entry row and its Submit button.
  UniBSubmitRecycle.setVisible(true);
}

void TUniFormCustomer::UniBSubmitRecycleClick() {
  TUniMainModule& mm = UniMainModule();
  // Only a category is required; an empty subcategory, template or processor goes as 0 through
  // keyOf.
  if (UniDBLCBRecycleCategory.keyValue().empty()) {
    showMessage("Please choose a Category.");
    return;
  }
  data::StoredProc& sp = mm.UniSPAddRecycleList;
  // The customer comes from the user record's CurrentCust, not from the customer table's row.
  const int customer = mm.UserRecord.CurrentCust;
  clearParams(sp);
  sp.paramByName("customer_id").setAsInteger(customer);
  sp.paramByName("category_id").setAsInteger(keyOf(UniDBLCBRecycleCategory));
  sp.paramByName("subcategory_id").setAsInteger(keyOf(UniDBLCBRecycleSubcat));
  sp.paramByName("itemtemplate_id").setAsInteger(keyOf(UniDBLCBRecycleTemplate));
  sp.paramByName("Downstream_Processor").setAsInteger(keyOf(UniDBLCBRecycleProcessor));
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  sp.execProc();
  reopen(mm.UniQRecycleListGrid);
  UniPAddToRecycleList.setVisible(false);
}

void TUniFormCustomer::UniBAddRuleClick() {
  TUniMainModule& mm = UniMainModule();
  if (UniDBLCBRuleCategory.keyValue().empty()) {
    showMessage("Please choose a Category.");
    return;
  }
  data::StoredProc& sp = mm.UniSPAddInvoiceRule;
  clearParams(sp);
  sp.paramByName("customer_id").setAsInteger(mm.UserRecord.CurrentCust);
  sp.paramByName("category_id").setAsInteger(keyOf(UniDBLCBRuleCategory));
  sp.paramByName("subcategory_id").setAsInteger(keyOf(UniDBLCBRuleSubcat));
  sp.paramByName("itemtemplate_id").setAsInteger(keyOf(UniDBLCBRuleTemplate));
  sp.paramByName("always_Value").setAsString(UniCBRule.itemIndex() == 0 ? "Add" : "Ask");
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  sp.execProc();
  // The rules grid is read again so the new rule shows.
  reopen(mm.UniSPInvoiceRules);
}

void TUniFormCustomer::UniBAddPreferenceClick() {
  TUniMainModule& mm = UniMainModule();
  // The text is trimmed and must be a whole number from 0 to 1,000,000,000; for example, " 10 "
  // passes as 10, while -1 and 2000000000 are refused.
  const std::optional<long long> qty = wholeNumber(std::string(data::trimmed(UniEMinQty.text())));
  if (!qty || *qty < 0 || *qty > 1000000000) {
    showMessage("Min Quantity must be a whole number, such as 10.");
    return;
  }
  if (UniDBLCBPrefCategory.keyValue().empty()) {
    showMessage("Please choose a Category.");
    return;
  }
  data::StoredProc& sp = mm.UniSPAddtoPreferences;
  clearParams(sp);
  sp.paramByName("tentative_quantity").setAsInteger(*qty);
  sp.paramByName("category_id").setAsInteger(keyOf(UniDBLCBPrefCategory));
  sp.paramByName("subcategory_id").setAsInteger(keyOf(UniDBLCBPrefSubcat));
  sp.paramByName("itemtemplate_id").setAsInteger(keyOf(UniDBLCBPrefTemplate));
  sp.paramByName("customer_id").setAsInteger(mm.UserRecord.CurrentCust);
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  sp.execProc();
  // The likes-to-buy grid is read again so the new preference shows.
  reopen(mm.UniSPCustPreference);
}

void TUniFormCustomer::DeleteListRow(const char* table, const char* keyField, data::Dataset& list) {
  TUniMainModule& mm = UniMainModule();
  // Does nothing, without a message, when the list is closed or empty.
  if (!list.active() || list.isEmpty()) return;
  // The key is read as a Value, so it keeps its type when passed as primarykey.
  const data::Value key = list.field(keyField).value();
  data::StoredProc& sp = mm.UniSPDeleteRecord;
  clearParams(sp);
  sp.paramByName("tablename").setAsString(table);
  sp.paramByName("fieldname").setAsString(keyField);
  sp.paramByName("primarykey").setValue(key);
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  // Deletes the list's current row, with the table and key field named by the caller, and then
  // reopens the list.
  sp.execProc();
  reopen(list);
}

// ---- data bearing devices

void TUniFormCustomer::UniBAddDeviceClick() {
  // The serial is trimmed; only spaces count as empty.
  const std::string serial(data::trimmed(UniESerial.text()));
  if (serial.empty()) {
    showMessage("Please enter the device's Serial #.");
    return;
  }
  // The device list is read again only when SendDevice reports the row was sent.
  if (SendDevice(serial)) reopen(UniMainModule().UniSPDB_Devices);
}

bool TUniFormCustomer::SendDevice(const std::string& serial) {
  TUniMainModule& mm = UniMainModule();
  // The size box starts at 0: no size figure is no size.
  std::string size(data::trimmed(UniNESize.text()));
  // A size made only of zeros and points counts as none: "0", "0.00" and "." become empty, while
  // "0.5" is kept.
  if (size.find_first_not_of("0.") == std::string::npos) size.clear();
  // A unit is required only when there is a size.
  if (!size.empty() && UniCBSize.itemIndex() < 0) {
    showMessage("Please choose MB, GB or TB for the size.");
    return false;
  }
  static const char* const kMethods[] = {"N", "P", "W", "D"};
  const int method = UniCBMethod.itemIndex();
  data::StoredProc& sp = mm.UniSPAddDBDevices;
  clearParams(sp);
  sp.paramByName("custid").setAsInteger(mm.UserRecord.CurrentCust);
  // jobno is set only for a chosen job above 0; otherwise it stays cleared.
  if (keyOf(UniDBLCBJobno) > 0) sp.paramByName("jobno").setAsInteger(keyOf(UniDBLCBJobno));
  sp.paramByName("sno").setAsString(serial);
  sp.paramByName("make").setAsString(UniComboMake.text());
  sp.paramByName("devicetype").setAsString(UniComboType.text());
  sp.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
  // The host barcode box feeds both host_device_id and parent.
  sp.paramByName("host_device_id").setAsString(UniEParent.text());
  sp.paramByName("parent").setAsString(UniEParent.text());
  // No method chosen stores none.
  if (method >= 0 && method < 4) sp.paramByName("method").setAsString(kMethods[method]);
  // For example, 500 with GB chosen gives "500GB"; no size sends an empty string.
  sp.paramByName("hddsize").setAsString(size.empty() ? std::string() : size + UniCBSize.text());
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  sp.execProc();
  // False comes only from the size check above; once the call is made the result is true.
  return true;
}

void TUniFormCustomer::UniBAddMultipleClick() {
  // SerialsType is set to "Drives" before the add-serials form opens modally.
  Brindlework().SerialsType = "Drives";
  UniFormAddSerials().showModal();
}

void TUniFormCustomer::UniDBGridDevicesTitleClick(int col, const std::string& fieldName) {
  // Only columns 0–14 sort, and never a button column, so Remove and Add to Stock do nothing on a
  // title click.
  if (col < 0 || col > 14 || !UniDBGridDevices.column(col).buttonCaption.empty()) return;
  Sortedby = fieldName;
  // Sortedby and AscDesc are set before the procedure is reopened with them; both are shared with
  // the events grid.
  AscDesc = AscDesc != "D" ? "D" : "A";
  data::StoredProc& devices = UniMainModule().UniSPDB_Devices;
  devices.paramByName("orderby").setAsString(Sortedby);
  devices.paramByName("ascdesc").setAsString(AscDesc);
  reopen(devices);
}

void TUniFormCustomer::TakeIntoStock() {
  TUniMainModule& mm = UniMainModule();
  data::StoredProc& devices = mm.UniSPDB_Devices;
  // Works on the device list's current row, the one whose button was clicked; a row already in
  // stock gets a message and no call.
  if (devices.field("Stock").asString() == "In Stock") {
    showMessage("Item is already in stock");
    return;
  }
  data::StoredProc& sp = UniSPAddDBDeviceToStock;
  sp.prepare();
  clearParams(sp);
  // Sends the row's serial with the user's location, person, current customer and company.
  sp.paramByName("serialno").setAsString(devices.field("Serialno").asString());
  sp.paramByName("sclocation_id").setAsInteger(mm.UserRecord.SClocation);
  sp.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
  sp.paramByName("customer_id").setAsInteger(mm.UserRecord.CurrentCust);
  sp.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  sp.execProc();
  // item_barcode is an output of the call, read once it has run.
  showMessage("Added successfully with new item barcode " + sp.paramByName("item_barcode").asString());
  reopen(devices);
}

// ---------------------------------------------------------------- events

void TUniFormCustomer::UniDBGridEventsCellClick(int col) {
  data::StoredProc& events = UniMainModule().UniSPEventList;
  // A closed or empty event list leaves both job numbers as they were.
  if (!events.active() || events.isEmpty()) return;
  // A click is a mouse-down on the row too.
  JobNumber = SelectedJob = events.field("vehicleschedule_id").asInteger();
  // The Job # box shows the clicked job, and a value other than "0" is what UniPCEventsChange
  // needs before it opens that job's files.
  UniEJobNo.setText(std::to_string(SelectedJob));
  if (col == 14) {
    // Only a web address is opened; the column may hold plain text.
    const std::string address = events.field("vehicleschedule_closedby").asString();
    if (address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0) session().openWindow(address);
  }
}

void TUniFormCustomer::UniDBGridEventsTitleClick(int col, const std::string& fieldName) {
  // Columns past 14, Pickup Form and Notes, do not sort.
  if (col < 0 || col > 14) return;
  Sortedby = fieldName;
  // Toggles between "D" and "A"; a value left by the customer grid, such as "Desc", becomes "D".
  AscDesc = AscDesc != "D" ? "D" : "A";
  data::StoredProc& events = UniMainModule().UniSPEventList;
  events.paramByName("Orderby").setAsString(Sortedby);
  events.paramByName("AscDesc").setAsString(AscDesc);
  reopen(events);
}

namespace {

// The event's sort levels and special instructions, which Add Event shows.
void prepareEventLists(TUniMainModule& mm, int job, int location) {
  // Sort levels for the job at the given location are run again after a close, and the job's
  // special instructions are reopened.
  mm.UniSPSortLevel.paramByName("jobno").setAsInteger(job);
  mm.UniSPSortLevel.paramByName("sclocation_id").setAsInteger(location);
  mm.UniSPSortLevel.close();
  mm.UniSPSortLevel.execProc();
  mm.UniSPSpecial.paramByName("vehicleschedule_id").setAsInteger(job);
  reopen(mm.UniSPSpecial);
}

void editCurrentEvent(TUniMainModule& mm) {
  // Read afresh for the events list's current row: a newly copied event was not there before.
  reopen(mm.UniTableNewJob);
  // With no job row there is nothing to edit, and no form or message is shown.
  if (mm.UniTableNewJob.isEmpty()) return;
  // The job row is put in edit mode before the Add Event form opens modally.
  mm.UniTableNewJob.edit();
  UniEventAdd().showModal();
}

}  // namespace

void TUniFormCustomer::CopyAddEventClick() {
  TUniMainModule& mm = UniMainModule();
  const TFUserRecord& rec = mm.UserRecord;
  // With an event under the mouse it is copied; with none a new event starts for the customer.
  data::StoredProc& clone = mm.UniSPCloneEvent;
  // The clone call's parameters start cleared; the person and the event under the mouse are set
  // first.
  clearParams(clone);
  clone.paramByName("Respperson_id").setAsInteger(rec.RespID);
  clone.paramByName("vehicleschedule_id").setAsInteger(JobNumber);
  // A customer id goes only with a new event. For example, JobNumber 1234 sends 0 and copies job
  // 1234, while JobNumber 0 with customer 77 as the current row sends 77. An empty customer table
  // also sends 0.
  clone.paramByName("Customer_id")
      .setAsInteger(JobNumber != 0 || mm.UniTableCustomer.isEmpty() ? 0
                                                                    : mm.UniTableCustomer.field("CUSTOMER_ID").asInteger());
  clone.execProc();
  // The new event's number is an output of the clone call.
  const int newJob = clone.paramByName("NewEvent_id").asInteger();
  mm.UniTablePickupType.open();
  mm.UniQueryCarrier.open();
  mm.UniTableNewJob.open();
  // The sort levels are read for the new event at the user's own location; EditEventClick passes
  // location 0.
  prepareEventLists(mm, newJob, rec.SClocation);
  // The event list is run again so the new event is in it. If it cannot be found there, nothing
  // opens and JobNumber keeps its old value.
  mm.UniSPEventList.execProc();
  if (!mm.UniSPEventList.locate("VehicleSchedule_id", data::Value(newJob))) return;
  JobNumber = newJob;
  editCurrentEvent(mm);
}

void TUniFormCustomer::EditEventClick() {
  TUniMainModule& mm = UniMainModule();
  // The event under the mouse must still be in the open event list; otherwise the user is asked to
  // choose one.
  if (JobNumber == 0 || !mm.UniSPEventList.active() ||
      !mm.UniSPEventList.locate("VehicleSchedule_id", data::Value(JobNumber))) {
    showMessage("Please choose the event to edit.");
    return;
  }
  prepareEventLists(mm, JobNumber, 0);
  editCurrentEvent(mm);
}

// ---------------------------------------------------------------- job files

namespace {

std::filesystem::path filesFolder() {
  try {
    // Takes the server module's files folder, or the configured one when reading the server module
    // throws.
    return web::serverModule().filesFolderPath;
  } catch (const std::exception&) {
    return serverSettings().filesFolder;
  }
}

std::string lowered(std::string s) {
  // Lowercases byte by byte, casting each char to unsigned char before std::tolower, since a
  // negative char would be undefined there.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

void TUniFormCustomer::UniPCEventsChange() {
  // Acts only when the Uploaded page is the one being shown.
  if (UniPCEvents.activePage() != &UniTSUploaded) return;
  // The folder is that of the event last clicked in the list.
  if (UniEJobNo.text() == "0" || SelectedJob == 0) {
    showMessage("You have to select a Job before transferring files");
    UniPCEvents.setActivePage(UniTSEventList);
    return;
  }
  // The list, the path and the upload target are all cleared first, so a folder that cannot be
  // made leaves no old job's files or target behind.
  UniListBoxFiles.setItems({});
  JobNumPath.clear();
  UniUploadFiles.targetFolder.clear();
  std::error_code ec;
  const std::filesystem::path events = filesFolder() / "Events";
  // Errors go into ec rather than throwing; the is_directory check that follows decides whether to
  // go on.
  std::filesystem::create_directories(events, ec);
  if (!std::filesystem::is_directory(events, ec)) return;
  UniECurrentPath.setText("Events/");
  // For example, job 1234 gives <files>/Events/1234, shown as "Events/1234/", and becomes both the
  // listed folder and the upload target.
  const std::filesystem::path job = events / std::to_string(SelectedJob);
  std::filesystem::create_directories(job, ec);
  if (!std::filesystem::is_directory(job, ec)) {
    showMessage("Unable to create Event Directory");
    return;
  }
  UniECurrentPath.setText("Events/" + std::to_string(SelectedJob) + "/");
  JobNumPath = job.string();
  UniUploadFiles.targetFolder = job;
  ListJobFiles();
}

// The names in the job folder of each ticked kind, kind by kind; extensions in any case.
void TUniFormCustomer::ListJobFiles() {
  std::vector<std::string> names;
  // With no job folder set, the list is emptied.
  if (!JobNumPath.empty()) {
    std::vector<std::string> all;
    std::error_code ec;
    // Errors go into ec rather than throwing, so a folder that cannot be opened gives an empty
    // list.
    for (const auto& entry : std::filesystem::directory_iterator(JobNumPath, ec)) all.push_back(entry.path().filename().string());
    // Sorted once, so names come in name order within each kind, and the kinds come in a fixed
    // order. For example, with .txt and .pdf ticked, a.txt comes before b.PDF.
    std::sort(all.begin(), all.end());
    const std::pair<const web::CheckBox*, const char*> kinds[] = {
        {&UniCBXlsx, ".xlsx"}, {&UniCBTxt, ".txt"}, {&UniCBJpg, ".jpg"}, {&UniCBDocx, ".docx"}, {&UniCBPdf, ".pdf"}};
    for (const auto& [box, extension] : kinds) {
      if (!box->checked()) continue;
      // Extensions are lowercased before comparing, so ".PDF" and ".Pdf" both count as ".pdf".
      for (const std::string& n : all)
        if (lowered(std::filesystem::path(n).extension().string()) == extension) names.push_back(n);
    }
  }
  UniListBoxFiles.setItems(std::move(names));
}

// Sends whatever the Job # box holds; SendJobNoToEndpoint checks it.
void TUniFormCustomer::UniBDownloadClick() { SendJobNoToEndpoint(UniEJobNo.text()); }

void TUniFormCustomer::SendJobNoToEndpoint(const std::string& jobNumber) {
  // The text is trimmed and must be a whole number of 1 or more; for example, " 1234 " is sent as
  // 1234, while "0" is refused with a message quoting the text as typed.
  const std::optional<long long> job = wholeNumber(std::string(data::trimmed(jobNumber)));
  if (!job || *job < 1) {
    showMessage("The job number must be a whole number, not \"" + jobNumber + "\".");
    return;
  }
  try {
    // Posts {"jobno": 1234} to the configured job number address. A thrown error is shown as a
    // message, and success shows nothing.
    net::postJson(serverSettings().jobNumberUrl(), nlohmann::json{{"jobno", *job}});
  } catch (const std::exception& e) {
    showMessage(std::string("Error sending request: ") + e.what());
  }
}
