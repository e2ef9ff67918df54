#include "customers/customer_form.h"

#include <charconv>
#include <optional>

#include "customers/add_customer_form.h"
#include "platform/web/links.h"
#include "session/char_count.h"
#include "session/hub_form.h"
#include "session/main_module.h"

namespace {

// A whole number typed into a search box; anything else is no number (and finds nothing).
std::optional<long long> wholeNumber(const std::string& s) {
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}


}  // namespace

TUniFormCustomer& UniFormCustomer() { return web::formOf<TUniFormCustomer>(); }

TUniFormCustomer::TUniFormCustomer(web::Session& s) : Form(s, "TUniFormCustomer") {
  setCaption("Customer Maintenance");
  setStayOnTop(true);
  setMaximized(true);
  setLayout(web::Layout::Column);
  buildLayout();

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
  for (web::Edit* e : {&UniECustNum, &UniECustLast, &UniECompName}) e->onEnter = [this, e] { CustomerSearchEnter(*e); };
  for (web::DBEdit* e : {&UniDBELast, &UniDBECompanyName, &UniDBEEmail, &UniDBEMobile, &UniDBELeadSource})
    e->onEnter = [this, e] { DetailEditEnter(*e); };

  UniDBGridCustomer.onTitleClick = [this](int col, const std::string& f) { UniDBGridCustomerTitleClick(col, f); };
  auto customerMenu = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPMCustomer.popup(x, y);
  };
  UniDBGridCustomer.onMouseDown = customerMenu;
  UniPDetail.onMouseDown = customerMenu;
  UniDBGridEvents.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenuEvents.popup(x, y);
  };

  UniPCCustDetail.onChange = [this] { UniPCCustDetailChange(); };
  UniPCCustomer.onChange = [this] { UniPCCustomerChange(); };
  UniPCActions.onChange = [this] { UniPCActionsChange(); };

  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFormCustomer::buildLayout() {
  TUniMainModule& mm = UniMainModule();

  MMEditCustomer.setEnabled(false);
  MMShowBlanksweep.setEnabled(false);

  UniPTop.setLayout(web::Layout::Flow);
  UniDBECompany.setFieldLabel("Current Company");
  UniDBECompany.setDataSource(&mm.UniDSCustomer, "N_COMPANY");
  UniDBLCBLinkedLocation.setFieldLabel("Linked Location");
  UniDBLCBLinkedLocation.setListSource(&mm.UniDSLocation, "sclocation_id", "sclocation_name");
  UniDBLCBLinkedLocation.setDataSource(&mm.UniDSCustomer, "sclocation_id");
  UniECustNum.setEmptyText("Search Customer #");
  UniECustNum.setInputType(web::InputType::Number);
  UniECustLast.setEmptyText("Search Last Name");
  UniECompName.setEmptyText("Search Company Name");
  UniEJobNo.setEmptyText("Search Job #");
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

  UniDBGridProcessed.setDataSource(&mm.UniDSProcessedActions);
  UniDBGridPending.setDataSource(&mm.UniDSPending);
  UniDBGridRoutes.setDataSource(&mm.UniDSRoutes);
  UniDBGridRecycle.setDataSource(&mm.UniDSRecycleListGrid);
  UniDBGridPOs.setDataSource(&mm.UniDSPurchaseOrders);
  UniDBGridInvoiceRules.setDataSource(&mm.UniDSInvoiceRules);
  UniDBGridEquipment.setDataSource(&mm.UniDSEquipment);
  UniDBGridInteractions.setDataSource(&mm.UniDSInterractions);
  UniDBMNotes.setDataSource(&mm.UniDSNotes, "NOTE");
  UniDBGridLikes.setDataSource(&mm.UniDSCustPreference);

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
  UniCBMethod.setItems({"Not Processed", "Pre-Sanitized", "Wiped", "Destroyed", ""});
  UniCBMethod.setEmptyText("Wipe Method");
  UniCBMethod.setFieldLabel("Wipe Method");
  UniDBGridDevices.setDataSource(&mm.UniDSDB_Devices);

  UniDBGridInvoices.setDataSource(&mm.UniDSInvoices);
  UniDBGridEvents.setDataSource(&mm.UniDSEventList);
  UniDBGridEvents.setHint("Riight Click to clone selected event");
}

// ---------------------------------------------------------------- creation and showing

void TUniFormCustomer::UniFormCreate() {
  UniPCCustomer.setActivePageIndex(0);
  UniPCEvents.setActivePageIndex(0);
  AscDesc = "Desc";
  // The events list sorts by job number, newest first, until its grid is sorted.
  TUniMainModule& mm = UniMainModule();
  if (mm.UniSPEventList.paramByName("Orderby").isNull()) mm.UniSPEventList.paramByName("Orderby").setAsString("Vehicleschedule_id");
  if (mm.UniSPEventList.paramByName("AscDesc").isNull()) mm.UniSPEventList.paramByName("AscDesc").setAsString("D");
}

void TUniFormCustomer::UniFormBeforeShow() {
  TUniMainModule& mm = UniMainModule();
  if (!mm.UniTableCustomer.active()) {
    mm.UniTableCustomer.open();
    mm.UniTableNotes.open();
  }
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
  UniBDatawipe.setEnabled(on);
  MMEditCustomer.setEnabled(on);
  MMShowBlanksweep.setEnabled(on);
}

void TUniFormCustomer::UniECustNumChange() {
  const std::string& text = UniECustNum.text();
  if (charCount(text) <= 4) return;
  data::Table& customers = UniMainModule().UniTableCustomer;
  const std::optional<long long> id = wholeNumber(text);
  setCustomerControlsEnabled(id && customers.locate("Customer_id", data::Value(*id)));
}

void TUniFormCustomer::UniECompNameChange() {
  const std::string& text = UniECompName.text();
  if (charCount(text) <= 3) return;
  UniMainModule().UniTableCustomer.locate("N_COMPANY", data::Value(text), {.caseInsensitive = true, .partialKey = true});
}

void TUniFormCustomer::UniECustLastChange() {
  const std::string& text = UniECustLast.text();
  if (charCount(text) <= 2) return;
  UniMainModule().UniTableCustomer.locate("N_LAST", data::Value(text), {.caseInsensitive = true, .partialKey = true});
}

void TUniFormCustomer::UniEJobNoChange() {
  const std::string& text = UniEJobNo.text();
  if (charCount(text) <= 3) return;
  data::StoredProc& events = UniMainModule().UniSPEventList;
  if (const auto job = wholeNumber(text); job && events.active()) events.locate("VehicleSchedule_id", data::Value(*job));
}

void TUniFormCustomer::CustomerSearchEnter(web::Edit& entered) {
  for (web::Edit* e : {&UniECustNum, &UniECustLast, &UniECompName})
    if (e != &entered) e->clear();
}

// ---------------------------------------------------------------- sorting the customer table

void TUniFormCustomer::DetailEditEnter(web::DBEdit& entered) {
  UniLSearchBy.setCaption("Search by " + entered.fieldLabel());
  Searchby = entered.link.fieldName();
  UniMainModule().SwitchIndex(this, Searchby);
}

void TUniFormCustomer::UniDBGridCustomerTitleClick(int, const std::string& fieldName) {
  // Only the grid's own columns sort the table: the name goes into the table's ORDER BY.
  if (!UniDBGridCustomer.columnByField(fieldName)) return;
  AscDesc = AscDesc != "Desc" ? "Desc" : "Asc";
  UniMainModule().SwitchIndex(this, fieldName + " " + AscDesc);
}

// ---------------------------------------------------------------- pages
// A list opens the first time its page is shown; from then on the session module's customer
// cascade keeps it on the current customer.

void TUniFormCustomer::UniPCCustDetailChange() {
  TUniMainModule& mm = UniMainModule();
  switch (UniPCCustDetail.activePageIndex()) {
    case 1:
      mm.UniQVehSchedule.open();
      mm.UniSPProcessedActions.execProc();
      UniComboType.setItemIndex(0);
      UniCBMethod.setItemIndex(0);
      UniEJobNo.setEnabled(false);
      break;
    case 2:
      UniEJobNo.setEnabled(false);
      mm.UniSPDB_Devices.open();
      UniDBGridDevices.invalidate();
      break;
    case 3:
      mm.UniSPInvoices.open();
      UniEJobNo.setEnabled(false);
      break;
    case 4:
      UniEJobNo.setEnabled(true);
      UniEJobNo.setText("0");
      mm.UniQVehSchedule.open();
      mm.UniTableNewJob.open();
      mm.UniSPEventList.execProc();
      break;
    default:
      break;
  }
}

void TUniFormCustomer::UniPCCustomerChange() {
  TUniMainModule& mm = UniMainModule();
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
  mm.UniSPProcessedActions.execProc();
  if (UniPCActions.activePage() == &UniTSPending) mm.UniSPPending.execProc();
}

// ---------------------------------------------------------------- menus and buttons

void TUniFormCustomer::AddCustomerClick() {
  TUniMainModule& mm = UniMainModule();
  mm.UpdateCustEdit(false);
  mm.UpdateCustAdd(true);
  UniFAddCust().showModal();
}

void TUniFormCustomer::EditCustomerClick() {
  TUniMainModule& mm = UniMainModule();
  if (!mm.UniTableCustomer.active() || mm.UniTableCustomer.isEmpty()) {
    showMessage("There is no customer to edit.");
    return;
  }
  CustomerID = mm.UniTableCustomer.field("CUSTOMER_ID").asInteger();
  mm.UpdateCustEdit(true);
  mm.UpdateCustAdd(false);
  TUniFAddCust& editor = UniFAddCust();
  editor.LoadCustomer(mm.UniTableCustomer);
  editor.showModal();
}

void TUniFormCustomer::MapCustomersClick() {
  session().openWindow(
      web::centralUrl("googlemap_withme.asp", {{"cid", std::to_string(UniMainModule().UserRecord.Companyid)}}));
}

void TUniFormCustomer::UniBMapPickupsClick() {
  session().openWindow(web::centralUrl("googlemap_withme.asp",
                                       {{"cid", std::to_string(UniMainModule().UserRecord.Companyid)},
                                        {"fdt", UniDTPFrom.text()},
                                        {"tdt", UniDTPTo.text()}}));
}

void TUniFormCustomer::MyCallsClick() { ShowFormNotAvailable(); }

void TUniFormCustomer::BroadcastEmailClick() { ShowFormNotAvailable(); }

void TUniFormCustomer::ShowBlanksweepClick() { ShowFormNotAvailable(); }
