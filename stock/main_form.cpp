/*
 * Drives the Process Throughput form: a grid over the main module's process flow procedure, with
 * filters, clicks and cell edits. Every filter sets a parameter of that one procedure and re-runs
 * it. The text filters go through refreshGrid, which first cancels cached cell edits. Accepted
 * edits stay in the grid's cache and are stored by their own statements: sort progress through a
 * stored procedure, and the other saved columns through an update scoped to the session's company.
 * Clicking a customer number opens the customer form, and clicking a job prepares the three job
 * procedures and shows Job Status.
 */
#include "stock/main_form.h"

#include <algorithm>

#include "customers/customer_form.h"
#include "session/char_count.h"
#include "session/export_xlsx.h"
#include "session/main_module.h"
#include "session/whole_number.h"
#include "stock/job_status_form.h"

TMainForm& MainForm() { return web::formOf<TMainForm>(); }

namespace {

// Declared column order. Each value is the index passed to column() and handed to the handlers, so
// the enum must follow the columns table in the constructor.
enum Col { kCustomer, kCustNo, kJob, kDateIn, kNotes, kDays, kPriority, kSortTier, kSortProgress, kDataCert, kSentToIT,
           kITRoomStatus, kReadyToBill, kJobNotes };

// Case-insensitive membership, so "high" passes for "High", and the value is then saved as typed.
bool inList(const std::vector<std::string>& list, const std::string& value) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& v) { return data::iequals(v, value); });
}

}  // namespace

TMainForm::TMainForm(web::Session& s) : Form(s, "TMainForm") {
  setCaption("Process Throughput");
  setMaximized(true);
  setLayout(web::Layout::Column);
  TUniMainModule& mm = UniMainModule();
  // Cell edits change the listed row only; what is stored is written by the statements below.
  mm.UniSPProcessFlow.cachedUpdates = true;

  pnlTop.setLayout(web::Layout::Row);
  UniCBFilterBy.setFieldLabel("Sort Process Values");
  UniCBFilterBy.setEmptyText("Select Sort Progress");
  UniEFilterJob.setEmptyText("Job # Search");
  UniECustomerSearch.setEmptyText("Customer Search");

  GridMain.setTitle("Process Flow");
  GridMain.setDataSource(&mm.UniDSProcessFlow);
  GridMain.setFlex(1);
  GridMain.setLoadMask("Loading data...");
  GridMain.showSummary = true;
  // Staff sort by the titles (Shift adds a column), resize and move columns; the handlers below
  // keep receiving the declared column indexes whatever the order shown.
  GridMain.titleSort = GridMain.resizableColumns = GridMain.movableColumns = true;
  const std::pair<const char*, const char*> columns[] = {
      {"Customer", "Customer"},       {"Cust #", "Cust #"},
      {"Job", "Job #"},               {"Date In", "Date In"},
      {"vehicleschedule_notes", ""},  {"diffdays", "Days Since PU"},
      {"Priority", "Priority"},       {"Sort Tier", "Sort Tier"},
      {"Sort Progress", "Sort Progress"}, {"Data Cert?", "Data Cert?"},
      {"Sent to IT Room?", "Sent to IT Room?"}, {"IT Room Status", "IT Room Status"},
      {"Ready to Bill?", "Ready to Bill?"}, {"Job Notes", "Job Notes"}};
  for (const auto& [f, t] : columns) GridMain.addColumn(f, t);
  GridMain.column(kNotes).visible = false;
  // Identity, notes and days columns can't be edited. Of the editable ones, all but Sort Tier are
  // saved.
  for (int c : {kCustomer, kCustNo, kJob, kDateIn, kNotes, kDays, kJobNotes}) GridMain.column(c).readOnly = true;
  GridMain.column(kCustNo).link = true;
  GridMain.column(kCustomer).filter = true;
  GridMain.column(kJob).filter = true;
  GridMain.column(kJob).link = true;
  // These two columns show checkboxes whose values are the strings Yes and No, and those strings
  // are what gets stored.
  for (int c : {kSentToIT, kReadyToBill}) {
    GridMain.column(c).checkBox = true;
    GridMain.column(c).valueChecked = "Yes";
    GridMain.column(c).valueUnchecked = "No";
  }
  // Only the Customer column's footer shows a count: the number of records loaded, or 0 before the
  // first run.
  GridMain.onSummary = [](int col) -> std::string {
    if (col != kCustomer) return {};
    data::Dataset& ds = UniMainModule().UniSPProcessFlow;
    return "Jobs: " + std::to_string(ds.active() ? ds.recordCount() : 0);
  };

  btnExcelExport.onClick = [this] { btnExcelExportClick(); };
  GridMain.onExport = [this] { btnExcelExportClick(); };
  GridMain.onColumnFilter = [this](int col, const std::string& text) { GridMainColumnFilter(col, text); };
  UniCBFilterBy.onCloseUp = [this] { UniCBFilterByCloseUp(); };
  UniCBExcludeClosed.onChange = [this] { UniCBExcludeClosedChange(); };
  UniECustomerSearch.onChange = [this] { UniECustomerSearchChange(); };
  UniEFilterJob.onChange = [this] { UniEFilterJobChange(); };
  GridMain.onCellClick = [this](int col) { GridMainCellClick(col); };
  GridMain.onDblClick = [this] { GridMainDblClick(); };
  GridMain.onSetCellValue = [this](int col, std::string& v, bool& accept) { GridMainSetCellValue(col, v, accept); };
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TMainForm::UniFormCreate() {
  // Fixed pick lists; the cell-edit handler checks typed values against these same vectors.
  PriorityValues = {"Low", "Medium", "High", "Urgent"};
  DataCertValues = {"Yes", "No", "Physical", "Quarantine", "Special"};
  ITRoomValues = {"Recieved", "Sent", "In Progress", "Complete"};
  std::vector<std::string> items;
  // The user record's sort progress choices may be absent. Clear Filter is appended and
  // preselected as the last item, so with three stages it sits at index 3.
  if (const auto* sp = UniMainModule().UserRecord.SortProgress.get()) items = *sp;
  items.push_back("Clear Filter");
  UniCBFilterBy.setItems(items);
  UniCBFilterBy.setItemIndex(static_cast<int>(items.size()) - 1);
  UniCBFilterBy.setWidth(310);
}

void TMainForm::UniFormBeforeShow() {
  TUniMainModule& mm = UniMainModule();
  GridMain.column(kPriority).pickList = PriorityValues;
  // The edit check reads this copy of the sort progress list, not the user record.
  GridMain.column(kSortProgress).pickList = mm.UserRecord.SortProgress ? *mm.UserRecord.SortProgress
                                                                        : std::vector<std::string>{};
  GridMain.column(kDataCert).pickList = DataCertValues;
  GridMain.column(kITRoomStatus).pickList = ITRoomValues;
  GridMain.invalidate();
  UniLabelWelcome.setCaption("Welcome back " + mm.UserRecord.FirstName + "!");
  data::StoredProc& sp = mm.UniSPProcessFlow;
  // Starting filters: no sort filter, closed jobs hidden, the session's company. The procedure
  // opens only when closed; if it is already open, the rows stay as they are and later reruns use
  // these reset values.
  sp.paramByName("Sortprocess").setAsString("Clear Filter");
  sp.paramByName("ShowClosed").setAsString("N");
  sp.paramByName("Company_id").setAsInteger(mm.UserRecord.Companyid);
  if (!sp.active()) sp.open();
}

// ---------------------------------------------------------------- filters

void TMainForm::UniCBFilterByCloseUp() {
  // When nothing is picked, the first item is used: the first sort stage, or Clear Filter when
  // there are none.
  if (UniCBFilterBy.itemIndex() < 0) UniCBFilterBy.setItemIndex(0);
  data::StoredProc& sp = UniMainModule().UniSPProcessFlow;
  sp.paramByName("Company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  sp.paramByName("Sortprocess").setAsString(UniCBFilterBy.text());
  // A checked box means exclude, so it sends N.
  sp.paramByName("ShowClosed").setAsString(UniCBExcludeClosed.checked() ? "N" : "Y");
  sp.close();
  sp.execProc();
}

void TMainForm::UniCBExcludeClosedChange() {
  data::StoredProc& sp = UniMainModule().UniSPProcessFlow;
  sp.paramByName("ShowClosed").setAsString(UniCBExcludeClosed.checked() ? "N" : "Y");
  sp.close();
  sp.execProc();
}

void TMainForm::UniECustomerSearchChange() {
  const std::string& t = UniECustomerSearch.text();
  // Counts characters, not bytes. One to four characters leave the filter as it was, and each
  // further keystroke re-runs the list: "Smit" waits, "Smith" filters, and an empty box removes
  // the filter.
  const size_t n = charCount(t);
  if (n >= 1 && n <= 4) return;
  UniMainModule().UniSPProcessFlow.paramByName("CustomerName").setAsString(n == 0 ? std::string() : t);
  refreshGrid();
}

void TMainForm::UniEFilterJobChange() {
  const std::string& t = UniEFilterJob.text();
  // Below five characters the job filter is cleared rather than kept: "1234" lists all jobs again,
  // while "12345" filters.
  UniMainModule().UniSPProcessFlow.paramByName("jobno").setAsString(charCount(t) >= 5 ? t : std::string());
  refreshGrid();
}

// The filter boxes of the Customer and Job # columns narrow the list through the same parameters
// as the search boxes, from the first character on.
void TMainForm::GridMainColumnFilter(int col, const std::string& text) {
  // Trimmed, so a filter of only spaces clears the parameter.
  const std::string t(data::trimmed(text));
  data::StoredProc& sp = UniMainModule().UniSPProcessFlow;
  if (col == kCustomer) sp.paramByName("CustomerName").setAsString(t);
  else if (col == kJob) sp.paramByName("jobno").setAsString(t);
  else return;
  refreshGrid();
}

void TMainForm::refreshGrid() {
  data::StoredProc& sp = UniMainModule().UniSPProcessFlow;
  // Cached edits are discarded before the rerun, so the grid shows the stored values.
  sp.cancelUpdates();
  sp.close();
  sp.execProc();
}

// ---------------------------------------------------------------- clicks

void TMainForm::GridMainCellClick(int col) {
  TUniMainModule& mm = UniMainModule();
  data::StoredProc& sp = mm.UniSPProcessFlow;
  if (col == kCustNo) {
    long long customer = 0;
    // A customer number that isn't a whole number does nothing.
    if (!wholeNumber(sp.field("Cust #").asString(), customer)) return;
    if (!mm.UniTableCustomer.active()) mm.UniTableCustomer.open();
    // The form is shown before locating, so it opens even when the customer isn't found; in that
    // case the devices parameter keeps its previous value.
    UniFormCustomer().show();
    // The exact customer: "12" must not land on "120".
    if (mm.UniTableCustomer.locate("Customer_id", data::Value(customer)))
      mm.UniSPDB_Devices.paramByName("Customer_id").setAsInteger(mm.UniTableCustomer.field("CUSTOMER_ID").asInteger());
  } else if (col == kJob) {
    long long job = 0;
    if (!wholeNumber(sp.field("Job").asString(), job)) {
      showMessage("\"" + sp.field("Job").asString() + "\" is no job number.");
      return;
    }
    const int company = mm.UserRecord.Companyid;
    // The status list starts on All, matching the radio index 0 set on the form below.
    mm.UniSPJobStatus.paramByName("Jobno").setAsInteger(static_cast<int>(job));
    mm.UniSPJobStatus.paramByName("Company_id").setAsInteger(company);
    mm.UniSPJobStatus.paramByName("JobStatus").setAsString("A");
    for (data::StoredProc* p : {&mm.UniSPJobSales, &mm.UniSPJobAccounting}) {
      p->paramByName("Jobno").setAsInteger(static_cast<int>(job));
      p->paramByName("Company_id").setAsInteger(company);
    }
    for (data::StoredProc* p : {&mm.UniSPJobSales, &mm.UniSPJobAccounting, &mm.UniSPJobStatus}) {
      p->close();
      p->execProc();
    }
    TUniFormStatus& status = UniFormStatus();
    status.UniRadioGroup1.setItemIndex(0);
    status.UniPCDetail.setActivePage(status.UniTSJobAccounting);
    status.showModal();
  }
}

void TMainForm::GridMainDblClick() {
  // Double-click puts the grid into edit mode.
  GridMain.editing = true;
  GridMain.invalidate();
}

// ---------------------------------------------------------------- cell edits

void TMainForm::GridMainSetCellValue(int col, std::string& value, bool& accept) {
  TUniMainModule& mm = UniMainModule();
  data::StoredProc& sp = mm.UniSPProcessFlow;
  long long job = 0;
  // The current row is read before the edit applies, so Old_SortProcess holds the value being
  // replaced.
  const bool jobOk = wholeNumber(sp.field("Job").asString(), job);
  GridJobNumber = jobOk ? static_cast<int>(job) : 0;
  GridITRoomstatus = sp.field("IT Room Status").asString();
  GridOld_sortprocess = sp.field("Sort Progress").asString();
  GridDataCert = sp.field("Data Cert?").asString();
  Gridpriority = sp.field("Priority").asString();

  // Only the four pick-list columns are checked; checkbox and Sort Tier values pass unchecked.
  const std::vector<std::string>* pick = col == kPriority ? &PriorityValues
                                         : col == kSortProgress ? &GridMain.column(kSortProgress).pickList
                                         : col == kDataCert     ? &DataCertValues
                                         : col == kITRoomStatus ? &ITRoomValues
                                                                : nullptr;
  if (pick && !inList(*pick, value)) {
    showMessage("You must pick a value from the Dropdown list.");
    accept = false;
    // Refusing also reloads the list, which drops any other cached edits.
    refreshGrid();
    return;
  }
  const char* column = nullptr;
  const char* message = nullptr;
  switch (col) {
    case kSortProgress: message = "You have Updated Job Progress for Job # "; break;
    case kPriority: column = "Priority"; message = "You have Updated Job Priority for Job # "; break;
    case kDataCert: column = "datacert"; message = "You have Updated Data handling instructions for Job # "; break;
    case kITRoomStatus: column = "Status"; message = "You have Updated IT Room Status for Job # "; break;
    case kReadyToBill: column = "ReadyToBill"; message = "You have Updated Ready to Bill status for Job # "; break;
    case kSentToIT: column = "Dismantle"; message = "You have Updated IT Room Status for Job # "; break;
    default: return;   // "Sort Tier" and the rest change the grid only
  }
  // A job number is required only for the columns that are saved.
  if (!jobOk) {
    showMessage("\"" + sp.field("Job").asString() + "\" is no job number; nothing was saved.");
    accept = false;
    refreshGrid();
    return;
  }
  try {
    // Sort progress goes through a procedure that also receives the row's current priority, status
    // and data-cert values and the employee's id.
    if (col == kSortProgress) {
      data::StoredProc& up = mm.UniSPUpdateSortProgress;
      up.paramByName("Jobno").setAsInteger(GridJobNumber);
      up.paramByName("SortProcess").setAsString(value);
      up.paramByName("Priority").setAsString(Gridpriority);
      up.paramByName("Status").setAsString(GridITRoomstatus);
      up.paramByName("Old_SortProcess").setAsString(GridOld_sortprocess);
      up.paramByName("Respperson_id").setAsInteger(mm.UserRecord.RespID);
      up.paramByName("DataCert").setAsString(GridDataCert);
      up.execProc();
    } else {
      // Job numbers repeat across tenants: the update stays inside the session's.
      data::Query& q = mm.UniQueryUpdateSortProgress;
      // The column name comes only from the fixed switch above; the value, job and company are
      // bound as parameters.
      q.setSql(std::string("Update Process_Flow Set ") + column +
               " = :NewProgress where jobnumber = :Jobnum and company_id = :compid");
      q.paramByName("NewProgress").setAsString(value);
      q.paramByName("Jobnum").setAsInteger(GridJobNumber);
      q.paramByName("compid").setAsInteger(mm.UserRecord.Companyid);
      q.execute();
      // Zero rows updated, as with a job of another company, is reported like a database failure.
      if (q.rowsAffected() == 0) throw data::DatabaseError("Job " + std::to_string(GridJobNumber) + " was not found.");
    }
  } catch (const std::exception& e) {
    showMessage(std::string("The change was not saved: ") + e.what());
    accept = false;
    refreshGrid();
    return;
  }
  // On success the edit stays accepted in the cache, and the message quotes the value as entered.
  showMessage(message + std::to_string(GridJobNumber) + " to " + value);
}

void TMainForm::btnExcelExportClick() {
  // This is also the action behind the grid's own export.
  session::ExportDataSetToXlsx(session(), UniMainModule().UniSPProcessFlow, "data", "export.xlsx");
}
