/*
 * Runs an incident portal. A date-range and filter panel loads issues through the Usp_Fetch_issues
 * stored procedure into a list. Each move in that list reloads the issue's detail row into flag
 * boxes and comment memos, and a popup work menu starts labour entries, sets status or closes
 * incidents. Lookup tables for severity, type and scope feed the filters, the new-issue form and
 * the setup tab, which shows for company ids of 1 or less or after the server's access code is
 * typed. Every write passes the user's company id and is followed by a reload of the list or the
 * detail.
 */
#include "incidents/incident_portal_form.h"

#include "server/settings.h"
#include "session/dates.h"
#include "session/export_xlsx.h"
#include "session/main_module.h"

// Returns this session's instance of the form through web::formOf.
TMainFormActivity& MainFormActivity() { return web::formOf<TMainFormActivity>(); }

namespace {
const web::Color kCaptionGreen = web::colors::Green;

// Steps back one month three times; this gives the default "From" date from the "To" date.
std::string threeMonthsBefore(const std::string& iso) { return monthBefore(monthBefore(monthBefore(iso))); }

// Uses the lookup's chosen key when there is one, and a key that stoi cannot read gives 0. With no
// choice, it falls back to the id on the table's current row, or to 0 when the table is closed or
// empty. Example: key "3" gives 3.
int codeOf(web::DBLookupComboBox& lookup, data::Table& table, const char* idField) {
  const std::string key = lookup.keyValue();
  if (!key.empty()) {
    try {
      return std::stoi(key);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return table.active() && !table.isEmpty() ? table.field(idField).asInteger() : 0;
}
}  // namespace

// The detail query and the three lookup tables share the main module connection; the tables are
// opened in UniFormBeforeShow.
TMainFormActivity::TMainFormActivity(web::Session& s)
    : Form(s, "TMainFormActivity"),
      UniSPIssues(&UniMainModule().uniconn),
      UniTableIncidentDetail(&UniMainModule().uniconn),
      UniTableSeverity(&UniMainModule().uniconn, "issueseverity"),
      UniTableType(&UniMainModule().uniconn, "issuetype"),
      UniTableScope(&UniMainModule().uniconn, "issuescope") {
  setCaption("Brindlework Incident Reporting Portal");
  setClientSize(1200, 760);
  setLayout(web::Layout::Column);

  // ---- top panel
  UniPanelTop.setLayout(web::Layout::Flow);
  for (auto* p : {&UniDTPFrom, &UniDTPTo}) p->dateFormat = "MM/dd/yyyy";
  UniDTPFrom.setFieldLabel("From");
  UniDTPTo.setFieldLabel("To");
  UniButtonNew.onClick = [this] { UniButtonNewClick(); };
  UniEAccessCode.setFieldLabel("Access code");
  // A four-character masked entry, hidden until the top panel is clicked.
  UniEAccessCode.setMaxLength(4);
  UniEAccessCode.setPasswordChar('*');
  UniEAccessCode.setWidth(80);
  UniEAccessCode.hide();
  UniEAccessCode.onChange = [this] { UniEAccessCodeChange(); };
  UniPanelTop.onClick = [this] { UniPanelTopClick(); };

  // ---- graph
  UniChart1.setTitle("Weight by Commodity for date range");
  UniChart1.setColors({web::rgb(0, 0, 255), web::rgb(0, 255, 0), web::rgb(255, 0, 0), web::rgb(0, 255, 255), web::rgb(255, 255, 0),
                       web::rgb(255, 0, 255)});
  UniChart1.setWidth(700);
  UniBSaveGraph.onClick = [this] { UniChart1.requestImage(); };
  // The chart image arrives asynchronously after requestImage and is sent to the browser as a PNG
  // download.
  UniChart1.onChartImage = [this](const std::string& png) { session().download("DashboardChart.png", png, "image/png"); };

  // ---- filters
  UniPanelSelectIssues.setLayout(web::Layout::Flow);
  UniDBLookupSeverity.setListSource(&UniDSSeverity, "issueseverity_id", "issueseverity_name");
  UniDBLookupSeverity.setFieldLabel("Severity");
  UniDBLookupType.setListSource(&UniDSType, "issuetype_id", "issuetype_name");
  UniDBLookupType.setFieldLabel("Issue Type");
  UniDBLookupScope.setListSource(&UniDSScope, "issuescope_id", "scope_name");
  UniDBLookupScope.setFieldLabel("Scope");
  // Every one of these boxes runs the same handler, which reloads the list only while "everything"
  // is ticked.
  for (auto* box : {&UniCBAllSeverity, &UniCBAllType, &UniCBEverything, &UniCBClosed, &UniCBOpen})
    box->onChange = [this] { UniCBEverythingChange(); };
  UniBShowIssues.onClick = [this] { UniBShowIssuesClick(); };
  UniBExcel.onClick = [this] {
    // Export needs an open list, which first exists after a Show Issues run.
    if (!UniSPIssues.active()) return showMessage("There is no list to export yet.");
    session::ExportDataSetToXlsx(session(), UniSPIssues, "Performance Data", "PerformanceData.xlsx");
  };

  // ---- new issue
  UniPanelAddIssue.setLayout(web::Layout::Column);
  UniPanelAddIssue.hide();
  UniIssueDescription.setWidth(600);
  UniIssueDescription.setHeight(120);
  // The default text goes on entering, but never text the user has typed.
  UniIssueDescription.onEnter = [this] {
    if (UniIssueDescription.text() == kDescribeText) UniIssueDescription.clear();
  };
  UniBAddIssue.onClick = [this] { UniBAddIssueClick(); };
  UniButtonCancel.onClick = [this] { UniButtonCancelClick(); };

  // ---- list
  UniDBGridIssues.setDataSource(&UniDSIssues);
  const std::pair<const char*, const char*> cols[] = {
      {"issues_id", "Issue #"},        {"ReportedDate", "Reported Date"},   {"Severity", "Severity"},
      {"IssueScope", "Issue Scope"},   {"IssueType", "Issue Type"},         {"IssueTypeID", "Issue Type ID"},
      {"IssueDescription", "Issue Description"}, {"Employee", "Employee"}, {"status", " Status"}};
  for (auto [field, title] : cols) {
    auto& c = UniDBGridIssues.addColumn(field, title);
    // The list only shows: descriptions typed into it were never kept, so it takes no typing.
    c.readOnly = true;
    if (std::string(field) == "IssueDescription") c.width = 400;
  }
  // CurrentIssue is taken on click and right-click only; CloseIncident1Click acts on it, not on
  // the list's current row.
  UniDBGridIssues.onCellClick = [this](int) { CurrentIssue = currentIssueOfList(); };
  UniDBGridIssues.onTitleClick = [this](int col, const std::string& field) { UniDBGridIssuesTitleClick(col, field); };
  UniDBGridIssues.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b != web::MouseButton::Right) return;
    // The row under the pointer is the one the menu acts on.
    CurrentIssue = currentIssueOfList();
    OpenWorkMenu(x, y);
  };
  UniSPIssues.name = "UniSPIssues";
  UniSPIssues.readOnly = true;
  UniSPIssues.setStoredProcName("Usp_Fetch_issues;1");
  // Every scroll or open of the list reloads the detail, and so does a tab change, so the detail
  // always follows the list's current row.
  UniSPIssues.afterScroll = [this](data::Dataset&) { ReadDetail(); };
  UniSPIssues.afterOpen = [this](data::Dataset&) { ReadDetail(); };
  UniPCIncidents.setActivePage(UniTSList);
  UniPCIncidents.onChange = [this] { ReadDetail(); };

  // ---- detail
  UniTableIncidentDetail.name = "UniTableIncidentDetail";
  UniTableIncidentDetail.readOnly = true;
  // The detail row is looked up by issue and by the user's company.
  UniTableIncidentDetail.setSql("SELECT * FROM incident_detail WHERE issues_id = :issues_id AND company_id = :company_id");
  UniPanelProgress.setLayout(web::Layout::Flow);
  // Each box writes its own flag name through FlagClick.
  UniDBCBAssigned.onChange = [this] { FlagClick(UniDBCBAssigned, "task_assigned"); };
  UniDBCBDuplicated.onChange = [this] { FlagClick(UniDBCBDuplicated, "issue_duplicated"); };
  UniDBCBProgramming.onChange = [this] { FlagClick(UniDBCBProgramming, "programming_fix"); };
  UniDBCBProgrammingComplete.onChange = [this] { FlagClick(UniDBCBProgrammingComplete, "fix_completed"); };
  UniCBClosedFlag.setReadOnly(true);
  UniDBEIssueNo.setFieldLabel("Issue #");
  UniDBEIssueNo.setReadOnly(true);
  UniDBEIssueNo.setWidth(80);
  UniPanelCommentsHeader.setLayout(web::Layout::Row);
  UniPanelComments.setLayout(web::Layout::Row);
  for (auto* p : {&UniPanelRS, &UniPanelCust}) {
    p->setLayout(web::Layout::Column);
    p->setFlex(1);
  }
  for (auto* m : {&UniDBMemoRSComments, &UniDBMemoCustComments}) {
    m->setReadOnly(true);
    m->setWidth(520);
    m->setHeight(260);
  }
  for (auto* m : {&UniMemoRSEntry, &UniMemoCustEntry}) {
    m->setEmptyText("Please add your comments here.");
    m->setWidth(520);
    m->hide();
  }
  UniBAddRSComment.hide();
  UniButtonAddComment.hide();
  UniDBMemoRSComments.onEnter = [this] { UniLabelRSComments.setFontColor(web::colors::Blue); };
  UniDBMemoRSComments.onExit = [this] { UniLabelRSComments.setFontColor(web::colors::Black); };
  UniDBMemoCustComments.onEnter = [this] { UniLabelCustComments.setFontColor(web::colors::Blue); };
  UniDBMemoCustComments.onExit = [this] { UniLabelCustComments.setFontColor(web::colors::Black); };
  // The entry memo and its add button stay hidden until the matching "add new" button shows them;
  // side "B" goes with the RS entry and "C" with the customer entry.
  UniBAddNewRSComment.onClick = [this] { ShowEntry(UniMemoRSEntry, UniBAddRSComment); };
  UniBAddComment.onClick = [this] { ShowEntry(UniMemoCustEntry, UniButtonAddComment); };
  UniBAddRSComment.onClick = [this] { AddComment("B", UniMemoRSEntry, UniBAddRSComment); };
  UniButtonAddComment.onClick = [this] { AddComment("C", UniMemoCustEntry, UniButtonAddComment); };
  // A right-click on the progress flags or comment header opens the same work menu as the list.
  for (auto* panel : {&UniPanelProgress, &UniPanelCommentsHeader})
    panel->onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
      if (b == web::MouseButton::Right) OpenWorkMenu(x, y);
    };

  // ---- work menu
  Programming1.onClick = [this] {
    // %now% is replaced with the time the entry is written, after confirmation, not the time of
    // the menu click.
    StartWork("Start Programming for Issue ", "Programming",
              "Programming work started on %now% by " + UniMainModule().UserRecord.FullName +
                  " Unless actively renewed this activity will terminate in 60 minutes.");
  };
  UserSupport1.onClick = [this] {
    StartWork("Start User Support Session for Issue ", "User Support",
              "User Support work started on %now% by " + UniMainModule().UserRecord.FirstName +
                  " Unless actively renewed this activity will terminate in 10 minutes.");
  };
  CloseIncident1.onClick = [this] { CloseIncident1Click(); };
  WaitForCust.onClick = [this] { UpdateStatus("Waiting for Customer"); };
  WaitingforBrindlework1.onClick = [this] { UpdateStatus("Waiting for Brindlework"); };

  // ---- setup
  struct SetupGrid {
    web::DBGrid* grid;
    data::DataSource* source;
    const char *nameField, *nameTitle, *descField, *descTitle, *label;
    std::vector<std::string> picks;
  };
  const SetupGrid grids[] = {
      {&UniGridSeverity, &UniDSSeverity, "issueseverity_name", "Issue Severity Name", "issueseverity_description",
       "Issue Severity Description", "Current Selection is Issue Severity", {"Severe", "Moderate", "Light"}},
      {&UniGridType, &UniDSType, "issuetype_name", "Issue Type Name", "issuetype_description", "Issue Type Description",
       "Current Selection is Issue Type", {"Bug Report", "Change Request", "Data Error", "Data Adjustment"}},
      {&UniGridScope, &UniDSScope, "scope_name", "Scope Name", "scope_description", "Scope Description", "Current Selection is Scope",
       {"Platform Wide", "Instance Wide", "Module Specific"}},
  };
  for (const auto& g : grids) {
    g.grid->setDataSource(g.source);
    g.grid->editing = true;
    g.grid->addColumn(g.nameField, g.nameTitle).pickList = g.picks;
    g.grid->addColumn(g.descField, g.descTitle);
    web::DBGrid* grid = g.grid;
    std::string label = g.label;
    // The grid pointer and label are copied into the handler, because the grids array ends with
    // the constructor.
    g.grid->onCellClick = [this, grid, label](int) { SetupGridClick(*grid, label.c_str()); };
  }
  // Each lookup table is ordered by its id, so "first row" in ShowFilterControls means the lowest
  // id.
  UniTableSeverity.orderFields = "issueseverity_id";
  UniTableType.orderFields = "issuetype_id";
  UniTableScope.orderFields = "issuescope_id";
  UniMemoLog.setReadOnly(true);
  UniMemoLog.setWidth(600);
  UniMemoLog.setHeight(300);

  UniPCMain.setActivePage(UniTSIncidents);
  onBeforeShow = [this] { UniFormBeforeShow(); };
  // Closing the form closes the three lookup tables; UniFormBeforeShow reopens them.
  onClose = [this](web::CloseAction&) {
    for (auto* t : {&UniTableSeverity, &UniTableType, &UniTableScope}) t->close();
  };
}

// Handlers bound by the form are released before its members are destroyed.
TMainFormActivity::~TMainFormActivity() { unbindAll(); }

// Each showing resets the range to now and three months back, and reopens the lookup tables so
// that setup edits appear.
void TMainFormActivity::UniFormBeforeShow() {
  const auto& user = UniMainModule().UserRecord;
  UniDTPTo.setNow();
  UniDTPFrom.setValue(threeMonthsBefore(UniDTPTo.date()));
  for (auto* t : {&UniTableSeverity, &UniTableType, &UniTableScope}) {
    t->close();
    t->open();
  }
  // This is set again on each showing, so a tab opened by access code is hidden again for company
  // ids above 1.
  UniTSSetup.setTabVisible(user.Companyid <= 1);
  UniEAccessCode.hide();
  UniLabelWelcome.setCaption("Welcome back " + user.FirstName + "!");
  // Ticking an already-ticked box would raise no change, so in that case the handler is called
  // directly.
  if (UniCBEverything.checked())
    UniCBEverythingChange();
  else
    UniCBEverything.setChecked(true);   // its change handler loads the list
}

void TMainFormActivity::UniCBEverythingChange() {
  const bool everything = UniCBEverything.checked();
  for (auto* l : {&UniDBLookupSeverity, &UniDBLookupType, &UniDBLookupScope}) l->setEnabled(!everything);
  if (everything) UniBShowIssuesClick();
}

void TMainFormActivity::UniBShowIssuesClick() {
  const bool open = UniCBOpen.checked(), closed = UniCBClosed.checked();
  // With neither box ticked, the list keeps its previous contents.
  if (!open && !closed) return showMessage("You must select Open or Closed Status");
  const auto& user = UniMainModule().UserRecord;
  UniSPIssues.close();
  UniMemoLog.clear();
  UniSPIssues.prepare();
  auto p = [this](const char* n) -> data::Param& { return UniSPIssues.paramByName(n); };
  auto yn = [](bool b) { return std::string(b ? "Y" : "N"); };
  auto tf = [](bool b) { return std::string(b ? "T" : "F"); };
  // "A" means both open and closed, "O" open only and "C" closed only.
  const std::string itemtype = open && closed ? "A" : open ? "O" : "C";
  const int scope = codeOf(UniDBLookupScope, UniTableScope, "issuescope_id");
  const int type = codeOf(UniDBLookupType, UniTableType, "issuetype_id");
  const int severity = codeOf(UniDBLookupSeverity, UniTableSeverity, "issueseverity_id");
  p("fromdate").setAsString(UniDTPFrom.date());
  p("todate").setAsString(UniDTPTo.date());
  p("itemtype").setAsString(itemtype);
  p("raisedbyme").setAsString(tf(UniCBRaisedByMe.checked()));
  p("showeverything").setAsString(tf(UniCBEverything.checked()));
  p("respperson_id").setAsInteger(user.RespID);
  p("scope").setAsInteger(scope);
  p("issuetype").setAsInteger(type);
  p("severity").setAsInteger(severity);
  p("company_id").setAsInteger(user.Companyid);
  p("AllScope").setAsString(yn(UniCBAllScope.checked()));
  p("AllSeverity").setAsString(yn(UniCBAllSeverity.checked()));
  p("AllType").setAsString(yn(UniCBAllType.checked()));
  // The last title click's sort is sent again, so a reload keeps the sort.
  p("sortby").setAsString(SortFieldname);
  p("ascdesc").setAsString(AscDesc);
  // The log mirrors the parameters sent, except the sort.
  for (const std::string& line :
       {"FromDate = " + UniDTPFrom.date(), "ToDate = " + UniDTPTo.date(), "Open or Closed = " + itemtype,
        "Raised By Me = " + tf(UniCBRaisedByMe.checked()), "ShowEverything = " + tf(UniCBEverything.checked()),
        "Respperson = " + std::to_string(user.RespID), "IssueScope PK = " + std::to_string(scope), "IssueType PK = " + std::to_string(type),
        "Severity PK = " + std::to_string(severity), "Company ID = " + std::to_string(user.Companyid),
        "All Scope = " + yn(UniCBAllScope.checked()), "All Severity = " + yn(UniCBAllSeverity.checked()),
        "All Type = " + yn(UniCBAllType.checked())})
    UniMemoLog.addLine(line);
  UniSPIssues.execProc();
  // The list ends on its last row, and the scroll handler shows that issue's detail.
  UniSPIssues.last();
}

// Returns 0 when the list is closed or empty; callers treat 0 as no issue chosen.
int TMainFormActivity::currentIssueOfList() {
  if (!UniSPIssues.active() || UniSPIssues.isEmpty()) return 0;
  return UniSPIssues.field("issues_id").asInteger();
}

void TMainFormActivity::UniDBGridIssuesTitleClick(int col, const std::string& fieldName) {
  // Column 0 is ignored. Each click flips AscDesc between "D" and empty, whatever column is
  // clicked, so a newly clicked column can sort either way first.
  if (col == 0 || !UniSPIssues.active()) return;
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldname = fieldName;
  UniSPIssues.close();
  UniSPIssues.paramByName("sortby").setAsString(SortFieldname);
  UniSPIssues.paramByName("ascdesc").setAsString(AscDesc);
  UniSPIssues.execProc();
}

// Switches between the filter view and the new-issue view. It moves each open lookup table to its
// first row, so codeOf falls back to the lowest id when no lookup choice is made, and it enables
// the lookups in both views.
void TMainFormActivity::ShowFilterControls(bool show) {
  for (web::Control* c : std::initializer_list<web::Control*>{&UniCBOpen, &UniCBClosed, &UniCBRaisedByMe, &UniCBEverything,
                                                              &UniBShowIssues, &UniBExcel})
    c->setVisible(show);
  UniIssueDescription.setVisible(!show);
  UniBAddIssue.setVisible(!show);
  UniPanelAddIssue.setVisible(!show);
  for (auto* t : {&UniTableSeverity, &UniTableType, &UniTableScope})
    if (t->active()) t->first();
  for (auto* l : {&UniDBLookupSeverity, &UniDBLookupType, &UniDBLookupScope}) l->setEnabled(true);
}

void TMainFormActivity::UniButtonNewClick() {
  // Unticking raises the change handler, which enables the lookups and does not reload the list.
  UniCBEverything.setChecked(false);
  UniIssueDescription.setText(kDescribeText);
  ShowFilterControls(false);
}

void TMainFormActivity::UniBAddIssueClick() {
  // Only a blank or all-space description is refused; the default text passes this check.
  if (data::trimmed(UniIssueDescription.text()).empty()) return showMessage("Please describe the issue.");
  const auto& user = UniMainModule().UserRecord;
  data::StoredProc add(&UniMainModule().uniconn, "add_issues;1");
  add.prepare();
  add.paramByName("scope").setAsInteger(codeOf(UniDBLookupScope, UniTableScope, "issuescope_id"));
  add.paramByName("issuetype").setAsInteger(codeOf(UniDBLookupType, UniTableType, "issuetype_id"));
  add.paramByName("severity").setAsInteger(codeOf(UniDBLookupSeverity, UniTableSeverity, "issueseverity_id"));
  add.paramByName("issuedesc").setAsString(UniIssueDescription.text());
  add.paramByName("respperson_id").setAsInteger(user.RespID);
  add.paramByName("company_id").setAsInteger(user.Companyid);
  add.execProc();
  // After saving, the view returns to the list and reloads it.
  UniButtonCancelClick();
}

void TMainFormActivity::UniButtonCancelClick() {
  ShowFilterControls(true);
  if (UniCBEverything.checked())
    UniCBEverythingChange();
  else
    UniCBEverything.setChecked(true);
}

void TMainFormActivity::UniPanelTopClick() {
  // No entry is shown while the tab is already visible or after three wrong codes.
  if (UniTSSetup.tabVisible() || WrongCodes >= 3) return;
  UniEAccessCode.clear();
  UniEAccessCode.show();
}

void TMainFormActivity::UniEAccessCodeChange() {
  const std::string typed = UniEAccessCode.text();
  // Acts only once four characters are typed and the field is visible; the field is cleared before
  // the result is used, so each attempt starts empty.
  if (typed.size() < 4 || !UniEAccessCode.visible()) return;
  const std::string& code = serverSettings().incidentSetupCode;
  UniEAccessCode.clear();
  // An empty configured code never matches, so the tab can then appear only through the company
  // id.
  if (!code.empty() && typed == code) {
    UniTSSetup.setTabVisible(true);
    UniEAccessCode.hide();
    return;
  }
  // Three wrong codes and the entry is gone for this session.
  if (++WrongCodes >= 3) UniEAccessCode.hide();
}

void TMainFormActivity::SetupGridClick(web::DBGrid& grid, const char* label) {
  // The chosen code table shows its column titles in green; its rows keep their colour.
  for (auto* g : {&UniGridSeverity, &UniGridType, &UniGridScope}) {
    // Every other grid's titles lose their colour, so only one table shows as chosen.
    for (auto& c : g->columns()) c.titleColor = g == &grid ? kCaptionGreen : web::Color::none();
    g->invalidate();
  }
  UniLabelParam.setCaption(label);
}

// ---------------------------------------------------------------- detail

void TMainFormActivity::ReadDetail() {
  // The flag stays set while the boxes are filled from data, so their change handlers write
  // nothing back.
  loadingDetail_ = true;
  const int id = currentIssueOfList();
  UniTableIncidentDetail.close();
  auto text = [this](const char* field) {
    // A field reads as empty when the query is closed or empty or lacks that field, so with no
    // issue every box clears and both memos empty.
    auto* f = UniTableIncidentDetail.active() ? UniTableIncidentDetail.findField(field) : nullptr;
    return f && !UniTableIncidentDetail.isEmpty() ? f->asString() : std::string();
  };
  // The detail is queried only for a positive issue id.
  if (id > 0) {
    UniTableIncidentDetail.paramByName("issues_id").setAsInteger(id);
    UniTableIncidentDetail.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
    UniTableIncidentDetail.open();
  }
  UniDBCBAssigned.setChecked(text("task_assigned") == "Y");
  UniDBCBDuplicated.setChecked(text("issue_duplicated") == "Y");
  UniDBCBProgramming.setChecked(text("programming_fix") == "Y");
  UniDBCBProgrammingComplete.setChecked(text("fix_completed") == "Y");
  UniDBMemoRSComments.setText(text("brindlwork_comments"));
  UniDBMemoCustComments.setText(text("customer_comments"));
  UniDBEIssueNo.setText(id > 0 ? std::to_string(id) : std::string());
  // The closed box follows the list row's status on every move, both ways.
  const bool isOpen = id == 0 || UniSPIssues.field("ticketstatus").asString() == "Open";
  UniCBClosedFlag.setChecked(!isOpen);
  UniCBClosedFlag.setFontColor(isOpen ? web::colors::Red : kCaptionGreen);
  ColourFlags();
  loadingDetail_ = false;
}

// Ticked flags show green and unticked flags show black.
void TMainFormActivity::ColourFlags() {
  for (auto* b : {&UniDBCBAssigned, &UniDBCBDuplicated, &UniDBCBProgramming, &UniDBCBProgrammingComplete})
    b->setFontColor(b->checked() ? kCaptionGreen : web::colors::Black);
}

void TMainFormActivity::FlagClick(web::CheckBox& box, const char* flag) {
  // Changes made while ReadDetail fills the boxes are not written.
  if (loadingDetail_) return;
  const int id = currentIssueOfList();
  if (id == 0) return;
  data::StoredProc sp(&UniMainModule().uniconn, "UNIGUI_set_incident_flag;1");
  sp.prepare();
  sp.paramByName("issues_id").setAsInteger(id);
  sp.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  sp.paramByName("flag").setAsString(flag);
  sp.paramByName("value").setAsString(box.checked() ? "Y" : "N");
  sp.execProc();
  // Reloading shows the flags as stored, not as clicked.
  ReadDetail();
}

void TMainFormActivity::ShowEntry(web::Memo& entry, web::Button& add) {
  entry.clear();
  entry.show();
  add.show();
}

namespace {
// Appends one comment line through a stored procedure for the issue, the user's company and the
// side given.
void appendToLog(int issue, const char* side, const std::string& line) {
  data::StoredProc sp(&UniMainModule().uniconn, "UNIGUI_append_incident_comment;1");
  sp.prepare();
  sp.paramByName("issues_id").setAsInteger(issue);
  sp.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  sp.paramByName("side").setAsString(side);
  sp.paramByName("line").setAsString(line);
  sp.execProc();
}

std::string nowText() { return web::formatDateTime(web::nowIso(), "MM/dd/yyyy HH:mm:ss"); }
}  // namespace

void TMainFormActivity::AddComment(const char* side, web::Memo& entry, web::Button& add) {
  const int id = currentIssueOfList();
  // With no issue or a blank entry, nothing is written and the entry stays open.
  if (id == 0 || data::trimmed(entry.text()).empty()) return;
  appendToLog(id, side,
              "New comment added on " + nowText() + " by " + UniMainModule().UserRecord.FirstName + "     " + entry.text());
  ReadDetail();
  entry.clear();
  entry.hide();
  add.hide();
}

void TMainFormActivity::StartWork(const std::string& question, const std::string& workType, const std::string& note) {
  const int id = currentIssueOfList();
  if (id == 0) return showMessage("Please choose an issue first.");
  // A null issue type is sent as 0.
  const int type = UniSPIssues.field("IssueTypeID").isNull() ? 0 : UniSPIssues.field("IssueTypeID").asInteger();
  // The dialog answers later, so the issue, type and note are captured by value at the time of the
  // click.
  messageDlg(question + std::to_string(id), [this, id, type, workType, note](bool yes) {
    if (!yes) return;
    const auto& user = UniMainModule().UserRecord;
    data::StoredProc sp(&UniMainModule().uniconn, "add_issue_labour;1");
    sp.prepare();
    sp.paramByName("respperson_id").setAsInteger(user.RespID);
    sp.paramByName("issues_id").setAsInteger(id);
    sp.paramByName("issuestype").setAsInteger(type);
    sp.paramByName("work_type").setAsString(workType);
    sp.paramByName("company_id").setAsInteger(user.Companyid);
    // A labour id of 0 is sent with each new labour entry.
    sp.paramByName("issues_labour_id").setAsInteger(0);
    sp.execProc();
    std::string line = note;
    line.replace(line.find("%now%"), 5, nowText());
    appendToLog(id, "B", line);
    ReadDetail();
  });
}

void TMainFormActivity::CloseIncident1Click() {
  // Acts on CurrentIssue, the issue last clicked or right-clicked, not necessarily the list's
  // current row.
  if (CurrentIssue == 0) return showMessage("Please choose an issue first.");
  data::StoredProc sp(&UniMainModule().uniconn, "UNIGUI_close_incident");
  sp.prepare();
  sp.paramByName("issues_id").setAsInteger(CurrentIssue);
  sp.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  sp.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  sp.execProc();
  // An open list is reloaded and ends on its last row.
  if (UniSPIssues.active()) {
    UniSPIssues.close();
    UniSPIssues.execProc();
    UniSPIssues.last();
  }
}

// Writes the status directly into Issues for the current issue and company, reloads the list, and
// moves back to that issue by its id.
void TMainFormActivity::UpdateStatus(const std::string& status) {
  const int id = currentIssueOfList();
  if (id == 0) return;
  data::Query q(&UniMainModule().uniconn, "UPDATE Issues SET Status = :status WHERE issues_id = :id AND company_id = :company");
  q.paramByName("status").setAsString(status);
  q.paramByName("id").setAsInteger(id);
  q.paramByName("company").setAsInteger(UniMainModule().UserRecord.Companyid);
  q.execute();
  UniSPIssues.close();
  UniSPIssues.execProc();
  UniSPIssues.locate("issues_id", data::Value(id));
}

// Every right-click target (list, flags and comment header) opens this menu at the pointer.
void TMainFormActivity::OpenWorkMenu(int x, int y) { UniPopupMenu1.popup(x, y); }
