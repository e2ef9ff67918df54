/*
 * Keeps one session's database connection, its user record and the datasets the forms share. The
 * constructor declares every dataset (its SQL or stored procedure, its parameters and its master
 * links) and then wires their handlers. On create it reads the hand-over row named by the start
 * URL's guid; when exactly one matches, it fills the user record and opens the lists.
 * OpenEverything sets the tenant and the company parameters, then opens the lists with each master
 * before its details. Scrolling the customer table runs CustomerCascade, which points every
 * customer-scoped dataset at the new customer. The SortProgress list exists from create until
 * before-destroy and is rebuilt after each open of the sort-process procedure.
 */
#include "session/main_module.h"

#include <cmath>

#include <charconv>

#include "server/settings.h"
#include "session/hub_form.h"

using data::FieldType;
using data::ParamDirection;

namespace {

// Declares an integer input parameter; textParam below declares a string parameter of the given
// size.
void intParam(data::StoredProc& sp, const char* name) { sp.declareParam(name, FieldType::Integer); }
void textParam(data::StoredProc& sp, const char* name, int size) { sp.declareParam(name, FieldType::String, size); }

// Integer text as the start URL carries it; anything else counts as absent.
int urlInteger(const std::string& s) {
  // from_chars must consume the whole text: "12" gives 12 and "-5" gives -5. "12a", an empty
  // string and "99999999999" (out of range for int) all give 0.
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

// An open list follows the current customer, also when it is empty: an empty list left alone
// would go on showing nothing for a customer that has rows. A closed one is filled with the right
// customer when its page opens it.
void refreshWhenOpen(data::Dataset& ds) {
  // A closed dataset is left alone and picks up the parameter when it is opened.
  if (ds.active()) ds.refresh();
}

}  // namespace

TUniMainModule& UniMainModule() { return web::mainModuleOf<TUniMainModule>(); }

// The connection starts on the production database; the password login may point it at the sandbox
// instead.
TUniMainModule::TUniMainModule(web::Session& s) : web::MainModule(s), uniconn(serverSettings().productionDb) {
  title = kTitle;
  // No company until someone logs in: tables of tenants read and write nothing before that.
  uniconn.setTenant(0);
  declareDatasets();
  wireHandlers();
  onCreate = [this] { UniGUIMainModuleCreate(); };
  onBeforeDestroy = [this] { UniGUIMainModuleBeforeDestroy(); };
  // Between events a session keeps no database pages of its own: many sessions wait at once.
  onIdle = [this] { uniconn.releaseMemory(); };
}

TUniMainModule::~TUniMainModule() = default;

void TUniMainModule::declareDatasets() {
  UniQueryGetLogin.name = "UniQueryGetLogin";
  // The hand-over reads who the companion application logged in; the stored password is no
  // business of this program, so it is not selected.
  UniQueryGetLogin.setSql(
      "Select unigui_usersession_id, username, u.company_id, u.respperson_id, sclocation_id,\n"
      "u.guid, u.E_first,RESTRICTED_ITEM_ACCESS from unigui_usersession u,respperson r where u.guid = :guid\n"
      "and u.respperson_id = r.respperson_id");

  UniQueryCompanyid.name = "UniQueryCompanyid";
  UniQueryCompanyid.setSql("Select * from Company where company_id = :compid");

  UniSPSortProcess.name = "UniSPSortProcess";
  UniSPSortProcess.setStoredProcName("usp_fetch_sortprocess_respperson_unigui;1");
  intParam(UniSPSortProcess, "respperson_id");
  intParam(UniSPSortProcess, "company_id");

  UniSPProcessFlow.name = "UniSPProcessFlow";
  UniSPProcessFlow.setStoredProcName("usp_fetch_process_flow_unigui;1");
  intParam(UniSPProcessFlow, "company_id");
  textParam(UniSPProcessFlow, "sortprocess", 50);
  textParam(UniSPProcessFlow, "customername", 20);
  textParam(UniSPProcessFlow, "showclosed", 1);
  textParam(UniSPProcessFlow, "jobno", 6);

  UniSPUpdateSortProgress.name = "UniSPUpdateSortProgress";
  UniSPUpdateSortProgress.setStoredProcName("update_process_throughput;1");
  intParam(UniSPUpdateSortProgress, "jobno");
  textParam(UniSPUpdateSortProgress, "sortprocess", 50);
  textParam(UniSPUpdateSortProgress, "priority", 10);
  textParam(UniSPUpdateSortProgress, "status", 35);
  textParam(UniSPUpdateSortProgress, "old_sortprocess", 35);
  intParam(UniSPUpdateSortProgress, "respperson_id");
  textParam(UniSPUpdateSortProgress, "datacert", 25);

  UniQueryUpdateSortProgress.name = "UniQueryUpdateSortProgress";

  UniSPJobStatus.name = "UniSPJobStatus";
  UniSPJobStatus.setStoredProcName("usp_fetch_jobstatus;1");
  intParam(UniSPJobStatus, "jobno");
  intParam(UniSPJobStatus, "company_id");
  textParam(UniSPJobStatus, "jobstatus", 1);
  UniSPJobSales.name = "UniSPJobSales";
  UniSPJobSales.setStoredProcName("usp_fetch_jobstatus_sales;1");
  UniSPJobAccounting.name = "UniSPJobAccounting";
  UniSPJobAccounting.setStoredProcName("usp_fetch_jobstatus_accounting;1");
  // The sales and accounting job-status procedures take the same two integer parameters.
  for (auto* sp : {&UniSPJobSales, &UniSPJobAccounting}) {
    intParam(*sp, "jobno");
    intParam(*sp, "company_id");
  }

  UniQueryLocation.name = "UniQueryLocation";
  UniQueryLocation.setSql("Select sclocation_name, company_id, sclocation_id from sclocation\nwhere company_id = :compid");
  UniQueryLocations.name = "UniQueryLocations";
  UniQueryLocations.setSql("Select SCLocation_name, SClocation_id, company_id, SCLocation_State from SCLocation");
  // Locations, vehicles, categories, customers and employees follow the company query on
  // company_id. Subcategories follow categories, and templates follow subcategories.
  UniQueryLocations.setMaster(&UniQueryCompanyid, "company_id", "company_id");
  UniQVehicle.name = "UniQVehicle";
  UniQVehicle.setSql("Select vehicle_id, vehicle_name, company_id from vehicle");
  UniQVehicle.setMaster(&UniQueryCompanyid, "company_id", "company_id");
  UniQCategory.name = "UniQCategory";
  UniQCategory.setSql("Select category_id, category_name, company_id from category");
  UniQCategory.setMaster(&UniQueryCompanyid, "company_id", "company_id");
  UniQSubCat.name = "UniQSubCat";
  UniQSubCat.setSql("Select category_id, Subcategory_name, subcategory_id, company_id from subcategory");
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  UniQTemplate.name = "UniQTemplate";
  UniQTemplate.setSql("Select subcategory_id, itemtemplate_name, itemtemplate_id, category_type from itemtemplate");
  UniQTemplate.setMaster(&UniQSubCat, "subcategory_id", "subcategory_id");

  UniTableCustomer.name = "UniTableCustomer";
  UniTableCustomer.setTableName("Customer");
  // SwitchIndex later replaces this ordering with the field the user picks.
  UniTableCustomer.orderFields = "CUSTOMER_ID";
  UniTableCustomer.keyFields = "CUSTOMER_ID";
  UniTableCustomer.setMaster(&UniQueryCompanyid, "company_id", "company_id");
  UniTableNotes.name = "UniTableNotes";
  UniTableNotes.setTableName("notes");
  // Notes follow the customer. The customer table's after-open and before-close handlers open and
  // close them.
  UniTableNotes.setMaster(&UniTableCustomer, "CUSTOMER_ID", "CUSTOMER_ID");

  UniQueryRespPerson.name = "UniQueryRespPerson";
  UniQueryRespPerson.setSql("Select respperson_id, company_id, respperson_name, emp_id from \nRespperson where emp_id = 'Active'");
  UniQueryRespPerson.setMaster(&UniQueryCompanyid, "company_id", "company_id");

  UniSPDB_Devices.name = "UniSPDB_Devices";
  UniSPDB_Devices.setStoredProcName("usp_fetch_dbdevices;1");
  intParam(UniSPDB_Devices, "customer_id");
  intParam(UniSPDB_Devices, "company_id");
  textParam(UniSPDB_Devices, "orderby", 50);
  textParam(UniSPDB_Devices, "ascdesc", 1);

  UniQVehSchedule.name = "UniQVehSchedule";
  UniQVehSchedule.setSql("Select * from VehicleSchedule");
  UniQVehSchedule.setMaster(&UniTableCustomer, "CUSTOMER_ID", "Customer_id");

  UniSPAddDBDevices.name = "UniSPAddDBDevices";
  UniSPAddDBDevices.setStoredProcName("add_dbdevices;1");
  {
    auto& p = UniSPAddDBDevices;
    intParam(p, "custid");
    intParam(p, "jobno");
    textParam(p, "sno", 50);
    textParam(p, "make", 50);
    textParam(p, "devicetype", 50);
    intParam(p, "respperson_id");
    textParam(p, "host_device_id", 25);
    textParam(p, "parent", 20);
    textParam(p, "method", 1);
    textParam(p, "hddsize", 10);
    intParam(p, "company_id");
  }

  UniSPInvoices.name = "UniSPInvoices";
  UniSPInvoices.setStoredProcName("usp_fetch_invoice;1");
  intParam(UniSPInvoices, "customer_id");
  intParam(UniSPInvoices, "company_id");
  UniSPInvoiceRules.name = "UniSPInvoiceRules";
  UniSPInvoiceRules.setStoredProcName("UNIGUI_usp_fetch_invoicerules_for_customer;1");
  intParam(UniSPInvoiceRules, "customer_id");
  UniSPAddInvoiceRule.name = "UniSPAddInvoiceRule";
  UniSPAddInvoiceRule.setStoredProcName("add_invoicerules_customer");
  {
    auto& p = UniSPAddInvoiceRule;
    intParam(p, "customer_id");
    intParam(p, "category_id");
    intParam(p, "subcategory_id");
    intParam(p, "itemtemplate_id");
    textParam(p, "always_Value", 3);
    intParam(p, "company_id");
  }

  UniTableRecycleList.name = "UniTableRecycleList";
  UniTableRecycleList.setTableName("Recyclelist");
  UniTableRecycleList.setMaster(&UniTableCustomer, "CUSTOMER_ID", "customer_id");
  UniQRecycleListGrid.name = "UniQRecycleListGrid";
  // The grid takes the customer and the company as explicit parameters, not through a master:
  // CustomerCascade sets Custid and OpenEverything sets Compid.
  UniQRecycleListGrid.setSql(
      "Select r.recyclelist_id, r.customer_id AS [Customer ID], c.category_name AS [Category Name], "
      "s.subcategory_name AS [Subcategory Name], t.itemtemplate_name AS [Item Template Name], "
      "ISNULL(r.imagefile, '') AS [Image File], "
      "ISNULL((Select l.sclocation_name from sclocation l where l.sclocation_id = r.downstream_processor), '') "
      "AS [Downstream Processor] "
      "from recyclelist r "
      "left join category c on c.category_id = r.category_id "
      "left join subcategory s on s.subcategory_id = r.subcategory_id "
      "left join itemtemplate t on t.itemtemplate_id = r.itemtemplate_id "
      "where r.customer_id = :Custid and r.company_id = :Compid order by r.recyclelist_id");
  // A customer id alone could name another tenant's customer: the list also keeps to the company.
  UniQRecycleListGrid.paramByName("Custid").setType(FieldType::Integer);
  UniQRecycleListGrid.paramByName("Compid").setType(FieldType::Integer);
  // The company stays 0 until OpenEverything sets the session's company.
  UniQRecycleListGrid.paramByName("Compid").setAsInteger(0);

  UniSPAddRecycleList.name = "UniSPAddRecycleList";
  UniSPAddRecycleList.setStoredProcName("UNIGUI_Add_recyclelist;1");
  for (const char* n : {"customer_id", "category_id", "subcategory_id", "itemtemplate_id", "company_id",
                        "Downstream_Processor"})
    intParam(UniSPAddRecycleList, n);
  UniSPAddtoPreferences.name = "UniSPAddtoPreferences";
  UniSPAddtoPreferences.setStoredProcName("UNIGUI_add_custpreference;1");
  for (const char* n : {"customer_id", "tentative_quantity", "category_id", "subcategory_id", "company_id",
                        "itemtemplate_id"})
    intParam(UniSPAddtoPreferences, n);
  UniSPCustPreference.name = "UniSPCustPreference";
  UniSPCustPreference.setStoredProcName("UNIGUI_usp_fetch_Custpreference;1");
  intParam(UniSPCustPreference, "custpreference_id");

  // company marks the procedures that also get a company_id parameter; of the six, only the
  // purchase orders procedure does.
  struct CustomerProc {
    data::StoredProc* sp;
    const char* name;
    const char* proc;
    bool company;
  };
  for (auto& c : {CustomerProc{&UniSPProcessedActions, "UniSPProcessedActions", "UNIGUI_usp_fetch_processed_actions;1", false},
                  CustomerProc{&UniSPPending, "UniSPPending", "UNIGUI_usp_fetch_pending_actions;1", false},
                  CustomerProc{&UniSPPurchaseOrders, "UniSPPurchaseOrders", "UNIGUI_Usp_Fetch_customer_po_list;1", true},
                  CustomerProc{&UniSPEquipment, "UniSPEquipment", "UNIGUI_usp_fetch_equipments;1", false},
                  CustomerProc{&UniSPRoutes, "UniSPRoutes", "UNIGUI_usp_fetch_routes;1", false},
                  CustomerProc{&UniSPInterractions, "UniSPInterractions", "UNIGUI_usp_fetch_interactions;1", false}}) {
    c.sp->name = c.name;
    c.sp->setStoredProcName(c.proc);
    intParam(*c.sp, "customer_id");
    if (c.company) intParam(*c.sp, "company_id");
  }

  UniSPEventList.name = "UniSPEventList";
  UniSPEventList.setStoredProcName("UNIGUI_usp_fetch_events;1");
  intParam(UniSPEventList, "customer_id");
  intParam(UniSPEventList, "company_id");
  textParam(UniSPEventList, "Orderby", 50);
  textParam(UniSPEventList, "AscDesc", 1);

  UniQEquipment.name = "UniQEquipment";
  UniQEquipment.setSql("Select * from Equipment");
  UniQEquipment.setMaster(&UniTableCustomer, "CUSTOMER_ID", "customer_id");

  UniSPCloneEvent.name = "UniSPCloneEvent";
  UniSPCloneEvent.setStoredProcName("UNIGUI_clone_event;1");
  intParam(UniSPCloneEvent, "vehicleschedule_id");
  intParam(UniSPCloneEvent, "customer_id");
  intParam(UniSPCloneEvent, "respperson_id");
  // newevent_id is declared as input-output.
  UniSPCloneEvent.declareParam("newevent_id", FieldType::Integer, 0, ParamDirection::InputOutput);

  UniTableNewJob.name = "UniTableNewJob";
  UniTableNewJob.setTableName("VEHICLESCHEDULE");
  UniTableNewJob.keyFields = "Vehicleschedule_id";
  // The new-job table follows the event list's current row by vehicleschedule_id.
  UniTableNewJob.setMaster(&UniSPEventList, "vehicleschedule_id", "vehicleschedule_id");
  UniTablePickupType.name = "UniTablePickupType";
  UniTablePickupType.setTableName("Events_pickup_type");

  UniQueryCarrier.name = "UniQueryCarrier";
  UniQueryCarrier.setSql("Select Customer_id, customer_name from customer where carrier = 'Y' and company_id = :compID");

  UniSPSortLevel.name = "UniSPSortLevel";
  UniSPSortLevel.setStoredProcName("UNIGUI_usp_fetch_sort_level_jobno;1");
  intParam(UniSPSortLevel, "jobno");
  intParam(UniSPSortLevel, "sclocation_id");
  UniSPSpecial.name = "UniSPSpecial";
  UniSPSpecial.setStoredProcName("UNIGUI_fetch_selected_event_specialinstructions;1");
  intParam(UniSPSpecial, "vehicleschedule_id");
  intParam(UniSPSpecial, "company_id");
  UniSPDeleteRecord.name = "UniSPDeleteRecord";
  UniSPDeleteRecord.setStoredProcName("UNIGUI_del_record;1");
  textParam(UniSPDeleteRecord, "tablename", 50);
  textParam(UniSPDeleteRecord, "fieldname", 50);
  intParam(UniSPDeleteRecord, "primarykey");
  // The delete is confined to the session's tenant: without the company a generic delete by table
  // and key could reach another tenant's row.
  intParam(UniSPDeleteRecord, "company_id");
  UniSPGetGUID.name = "UniSPGetGUID";
  UniSPGetGUID.setStoredProcName("usp_generate_guid;1");
  // The GUID comes back in this input-output parameter, and the after-execute handler copies it
  // into GuidOut.
  UniSPGetGUID.declareParam("guidout", FieldType::String, 50, ParamDirection::InputOutput);

  dbReportMan.name = "dbReportMan";
  dbReportMan.setSql("select PK_GUID, SQL, respperson_id, Company_id, Title, sclocation_id, \nitemaccessrestriction from ReportManager");
  dbData.name = "dbData";
}

void TUniMainModule::wireHandlers() {
  // The customer table's scroll, open and close handlers drive the cascade and the notes table.
  UniTableCustomer.afterScroll = [this](data::Dataset& d) { UniTableCustomerAfterScroll(d); };
  UniTableCustomer.afterOpen = [this](data::Dataset& d) { UniTableCustomerAfterOpen(d); };
  UniTableCustomer.beforeClose = [this](data::Dataset& d) { UniTableCustomerBeforeClose(d); };
  UniQRecycleListGrid.afterScroll = [this](data::Dataset& d) { UniQRecycleListGridAfterScroll(d); };
  // A note typed for a customer without one becomes the customer's note row.
  UniDSNotes.autoInsert = true;
  UniTableNotes.beforePost = [this](data::Dataset& d) {
    // Only an empty company is filled in, with the session's company; a value already set is kept.
    if (d.field("company_id").isNull()) d.field("company_id").setAsInteger(FUserRecord.Companyid);
  };
  UniSPSortProcess.afterOpen = [this](data::Dataset& d) { UniSPSortProcessAfterOpen(d); };
  UniSPGetGUID.afterExecute = [this](data::Dataset& d) { UniSPGetGUIDAfterExecute(d); };
  dbData.afterOpen = [this](data::Dataset& d) { dbDataAfterOpen(d); };
  UniQueryCarrier.beforeOpen = [this](data::Dataset& d) { UniQueryCarrierBeforeOpen(d); };
  UniQVehicle.beforeOpen = [this](data::Dataset& d) { UniQVehicleBeforeOpen(d); };
  UniSPAddRecycleList.beforeOpen = [this](data::Dataset& d) { UniSPAddRecycleListBeforeOpen(d); };
  UniSPAddtoPreferences.beforeOpen = [this](data::Dataset& d) { UniSPAddtoPreferencesBeforeOpen(d); };
  // The preference list shares the add procedure's before-open handler.
  UniSPCustPreference.beforeOpen = [this](data::Dataset& d) { UniSPAddtoPreferencesBeforeOpen(d); };
  UniSPSpecial.beforeOpen = [this](data::Dataset& d) { UniSPSpecialBeforeOpen(d); };
}

// ---------------------------------------------------------------- session start and end

void TUniMainModule::UniGUIMainModuleCreate() {
  // The list is created before anything can fail, and UniSPSortProcessAfterOpen does nothing while
  // it is absent.
  FUserRecord.SortProgress = std::make_unique<std::vector<std::string>>();
  FUserRecord.CustAdd = false;
  FUserRecord.LoggedIn = false;
  try {
    FUserRecord.FormToShow.clear();
    const std::string guid = session().urlParam("guid");
    FUserRecord.FormToShow = session().urlParam("form");
    // Roles_id from the URL goes through urlInteger, so anything that is not a clean integer
    // becomes role 0.
    FUserRecord.loginRole = urlInteger(session().urlParam("Roles_id"));

    UniQueryGetLogin.close();
    UniQueryGetLogin.paramByName("guid").setAsString(guid);
    FUserRecord.Guid = guid;
    // Without a hand-over GUID no session row can match: a visitor who has not logged in costs
    // no database connection until the login makes one.
    if (!guid.empty()) {
      uniconn.connect();
      UniQueryGetLogin.open();
    }
    // Only exactly one matching row logs the session in; zero rows or several leave LoggedIn
    // false.
    if (UniQueryGetLogin.active() && UniQueryGetLogin.recordCount() == 1) {
      FUserRecord.RespID = UniQueryGetLogin.field("Respperson_id").asInteger();
      FUserRecord.Companyid = UniQueryGetLogin.field("Company_id").asInteger();
      // Requests outside the session (the warehouse-plan endpoints) ask which tenant it is in.
      session().setTenant(FUserRecord.Companyid);
      FUserRecord.SClocation = UniQueryGetLogin.field("SCLocation_id").asInteger();
      FUserRecord.FirstName = UniQueryGetLogin.field("E_First").asString();
      FUserRecord.RestrictedItem = UniQueryGetLogin.field("RESTRICTED_ITEM_ACCESS").asString();
      FUserRecord.Guid = guid;
      UniQueryCompanyid.paramByName("Compid").setAsInteger(FUserRecord.Companyid);
      FUserRecord.LoggedIn = true;
      // NonZORV is cleared only when the start form is FormWallet.
      if (FUserRecord.FormToShow == "FormWallet") FUserRecord.NonZORV = false;
      if (FUserRecord.RestrictedItem == "N")
        for (auto* item : Brindlework().UniMainMenu.items()) item->setEnabled(true);
    }
    // A session without an employee opens no tenant's lists and keeps no connection; the password
    // login connects and opens them.
    UniQueryGetLogin.close();
    // A logged-in session opens its lists now, while any other session drops the connection until
    // the password login.
    if (FUserRecord.LoggedIn) OpenEverything();
    else uniconn.disconnect();
  } catch (...) {
    FUserRecord.SortProgress.reset();
    throw;
  }
}

void TUniMainModule::UniGUIMainModuleBeforeDestroy() { FUserRecord.SortProgress.reset(); }

// ---------------------------------------------------------------- shared lists

void TUniMainModule::OpenEverything() {
  const int company = FUserRecord.Companyid;
  // The tenant is set on the connection before any list opens, so every read is limited to this
  // company.
  uniconn.setTenant(company);
  UniQRecycleListGrid.paramByName("Compid").setAsInteger(company);
  UniQueryCompanyid.paramByName("Compid").setAsInteger(company);
  // The company query opens first because the location, vehicle, category, customer and employee
  // lists are its details.
  UniQueryCompanyid.open();

  UniSPSortProcess.paramByName("Company_id").setAsInteger(company);
  UniSPSortProcess.paramByName("Respperson_id").setAsInteger(FUserRecord.RespID);
  // When the procedure's result opens, its after-open handler rebuilds SortProgress from it.
  UniSPSortProcess.execProc();

  UniSPAddInvoiceRule.paramByName("Company_id").setAsInteger(company);
  UniSPProcessFlow.paramByName("Company_id").setAsInteger(company);
  // The process flow first opens with the "Clear Filter" sort process and with closed jobs
  // excluded ("N").
  UniSPProcessFlow.paramByName("Sortprocess").setAsString("Clear Filter");
  UniSPProcessFlow.paramByName("ShowClosed").setAsString("N");
  UniSPProcessFlow.open();

  UniQueryLocation.paramByName("Compid").setAsInteger(company);
  UniQueryLocation.open();
  UniQueryLocations.open();
  UniQVehicle.open();

  // These procedures only get the company here; CustomerCascade gives them the customer and opens
  // or refreshes them.
  for (auto* sp : {&UniSPDB_Devices, &UniSPInvoices, &UniSPEventList, &UniSPPurchaseOrders, &UniSPDeleteRecord})
    sp->paramByName("Company_id").setAsInteger(company);

  UniQCategory.open();
  UniQSubCat.open();
  UniQTemplate.open();
  // Opening the customer table opens the notes and, when the company has no customers, cascades
  // customer 0.
  UniTableCustomer.open();
  UniQueryRespPerson.open();
}

void TUniMainModule::UniSPSortProcessAfterOpen(data::Dataset& ds) {
  // The list is absent before create and after before-destroy; the handler then leaves it alone.
  auto* list = FUserRecord.SortProgress.get();
  if (!list) return;
  list->clear();
  ds.first();
  // The loop takes as many steps as recordCount, appending each sortprocess_name in row order.
  for (int i = 0, n = ds.recordCount(); i < n; ++i) {
    list->push_back(ds.field("sortprocess_name").asString());
    ds.next();
  }
}

// ---------------------------------------------------------------- the customer cascade

void TUniMainModule::UniTableCustomerAfterScroll(data::Dataset& ds) {
  // An empty table does not cascade from a scroll; the after-open handler covers that case with
  // customer 0.
  if (ds.isEmpty()) return;
  CustomerCascade(ds.field("CUSTOMER_ID").asInteger());
}

// Every customer-scoped dataset follows `cust`; 0 when the company has no customer, so that no
// list goes on showing a customer of the company (or tenant) before.
void TUniMainModule::CustomerCascade(int cust) {
  // SwitchIndex reads CurrentCust to return to the same customer after reordering.
  FUserRecord.CurrentCust = cust;

  // The devices procedure is always closed and reopened, while most other lists are refreshed only
  // when they are already open.
  UniSPDB_Devices.close();
  UniSPDB_Devices.paramByName("Customer_id").setAsInteger(cust);
  UniSPDB_Devices.open();

  UniSPAddRecycleList.paramByName("Customer_id").setAsInteger(cust);
  UniSPAddtoPreferences.paramByName("Customer_id").setAsInteger(cust);
  // The preference procedure's Custpreference_id parameter receives the customer id.
  UniSPCustPreference.paramByName("Custpreference_id").setAsInteger(cust);
  // The likes-to-buy list shows its customer's name: left alone it would show the previous
  // customer's preferences under the new one.
  refreshWhenOpen(UniSPCustPreference);

  UniSPInvoices.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPInvoices);
  UniSPInvoiceRules.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPInvoiceRules);
  UniSPEquipment.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPEquipment);
  UniQRecycleListGrid.paramByName("Custid").setAsInteger(cust);
  refreshWhenOpen(UniQRecycleListGrid);
  UniSPInterractions.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPInterractions);
  UniSPRoutes.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPRoutes);

  // The purchase orders and the processed actions are executed on every customer change, whether
  // or not they were open.
  UniSPPurchaseOrders.paramByName("Customer_id").setAsInteger(cust);
  UniSPPurchaseOrders.execProc();
  UniSPProcessedActions.paramByName("Customer_id").setAsInteger(cust);
  UniSPProcessedActions.execProc();

  UniSPPending.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPPending);
  UniSPEventList.paramByName("Customer_id").setAsInteger(cust);
  refreshWhenOpen(UniSPEventList);
}

void TUniMainModule::UniTableCustomerAfterOpen(data::Dataset& ds) {
  UniTableNotes.open();
  // An empty customer table still resets every customer list, to customer 0.
  if (ds.isEmpty()) CustomerCascade(0);
}

void TUniMainModule::UniTableCustomerBeforeClose(data::Dataset&) { UniTableNotes.close(); }

void TUniMainModule::UniQRecycleListGridAfterScroll(data::Dataset& ds) {
  // When the grid is empty or the table is closed, nothing is located; otherwise the table moves
  // to the grid row's RecycleList_id.
  if (ds.isEmpty() || !UniTableRecycleList.active()) return;
  UniTableRecycleList.locate("RecycleList_id", ds.field("RecycleList_id").value());
}

void TUniMainModule::SwitchIndex(void*, const std::string& fieldName) {
  // The current customer is saved before the reorder, and the table is located on it afterwards
  // and refreshed only when the locate succeeds.
  const int keep = FUserRecord.CurrentCust;
  UniTableCustomer.setIndexFieldNames(fieldName);
  UniTableCustomer.orderFields = fieldName;
  // By the exact id: a text-prefix match would stop on customer 12 when looking for 1.
  if (UniTableCustomer.locate("Customer_id", data::Value(keep))) UniTableCustomer.refresh();
}

bool TUniMainModule::DoesFieldExist(const std::string& fieldName, data::Dataset& ds) {
  // The field is looked up by name; a missing field gives false.
  return ds.findField(fieldName) != nullptr;
}

// ---------------------------------------------------------------- other handlers

void TUniMainModule::UniSPGetGUIDAfterExecute(data::Dataset& ds) {
  // The cast holds only because this handler is attached to UniSPGetGUID alone.
  FUserRecord.GuidOut = static_cast<data::StoredProc&>(ds).paramByName("Guidout").asString();
}

void TUniMainModule::dbDataAfterOpen(data::Dataset& ds) {
  // Weights with fractions add up as they are (12.5 stays 12.5); the integer total is rounded.
  double total = 0;
  ds.first();
  // Without a Weight field the total stays 0.
  if (DoesFieldExist("Weight", ds)) {
    while (!ds.eof()) {
      total += ds.field("Weight").asFloat();
      ds.next();
    }
  }
  // The sum is rounded to six decimals, so 0.1 + 0.2 (0.30000000000000004) becomes 0.3.
  total = std::round(total * 1e6) / 1e6;
  // llround rounds halves away from zero, so a total of 12.5 gives a TotalWeight of 13.
  FUserRecord.TotalWeight = static_cast<int>(std::llround(total));
  FUserRecord.DataSetWeight = data::formatFloat(total);
}

void TUniMainModule::UniQueryCarrierBeforeOpen(data::Dataset&) {
  // The carrier list reads the company from the user record at every open, so it follows the
  // current login.
  UniQueryCarrier.paramByName("compID").setAsInteger(FUserRecord.Companyid);
}
void TUniMainModule::UniQVehicleBeforeOpen(data::Dataset&) {
  // The vehicle list's company comes from its master; a parameter is set only when the text has one.
  if (auto* p = UniQVehicle.params().find("company_id")) p->setAsInteger(FUserRecord.Companyid);
}
void TUniMainModule::UniSPAddRecycleListBeforeOpen(data::Dataset&) {
  UniSPAddRecycleList.paramByName("Company_id").setAsInteger(FUserRecord.Companyid);
}
void TUniMainModule::UniSPAddtoPreferencesBeforeOpen(data::Dataset&) {
  UniSPAddtoPreferences.paramByName("Company_id").setAsInteger(FUserRecord.Companyid);
}
void TUniMainModule::UniSPSpecialBeforeOpen(data::Dataset&) {
  UniSPSpecial.paramByName("Company_id").setAsInteger(FUserRecord.Companyid);
}
