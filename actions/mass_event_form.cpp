/*
 * Picks customers by filters, then runs one action for each ticked customer, either at once
 * (Broadcast) or spread over days (Drip). Select runs the customer search procedure into the grid
 * and loads the actions that have a text; the chosen action's template becomes the offered text.
 * Broadcast calls UNIGUI_process_action for each ticked customer while updating a progress bar,
 * and Test runs it in test mode for the grid's current customer. Drip stages the ticked customers
 * under a GUID from the main module. The modal drip panel then schedules them (Setup) or discards
 * them (Abort) under that GUID, so Drip must run first.
 */
#include "actions/mass_event_form.h"

#include <cmath>

#include "database/mail.h"
#include "session/main_module.h"

TUniFMassEvent& UniFMassEvent() { return web::formOf<TUniFMassEvent>(); }

// UniQFromEmployee reuses UniQEmployee's SQL, so both employee boxes offer the same active people
// from separate datasets.
TUniFMassEvent::TUniFMassEvent(web::Session& s)
    : Form(s, "TUniFMassEvent"),
      UniQLeadFrom(&UniMainModule().uniconn,
                   "Select distinct Lead_from from Customer where company_id = :compid and Lead_from is not null "
                   "order by Lead_from"),
      UniQEmployee(&UniMainModule().uniconn,
                   "Select Respperson_name, Respperson_id, emp_id from respperson where company_id = :compid and "
                   "Emp_id = 'Active' order by Respperson_name"),
      UniQFromEmployee(&UniMainModule().uniconn, UniQEmployee.sql()),
      UniQState(&UniMainModule().uniconn,
                "Select Distinct N_STATE from customer where company_id = :compid and N_State <> '' and N_State is not "
                "null order by N_STATE ASC"),
      UniQCity(&UniMainModule().uniconn,
               "Select Distinct N_CITY from customer where company_id = :compid And N_STATE = :State and N_City <> '' "
               "and N_City is not null order by N_CITY asc"),
      // Keyed by the action: two actions sharing a text are two choices.
      UniQActions(&UniMainModule().uniconn,
                  "Select Actions_id, A_name, A_EmailTemplate FROM Actions where A_EmailTemplate is not null AND "
                  "A_EmailTemplate > 0 AND Company_id = :compid order by A_name, Actions_id"),
      UniQActionText(&UniMainModule().uniconn,
                     "Select Title, EMAILTemplate_id from EMAILTemplate where company_id = :compid and "
                     "EMAILTemplate_id = :templ"),
      UniSPFetchCustomers(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_search"),
      UniSPProcess(&UniMainModule().uniconn, "UNIGUI_process_action;1"),
      UniSPTempDrip(&UniMainModule().uniconn, "UNIGUI_temp_drip_pendhist;1"),
      UniSPDrip(&UniMainModule().uniconn, "UNIGUI_drip_pendhist;1"),
      UniSPDripAbort(&UniMainModule().uniconn, "UNIGUI_drip_abort;1") {
  // Every procedure is prepared once here; the handlers only set parameters and execute.
  for (data::StoredProc* sp : {&UniSPFetchCustomers, &UniSPProcess, &UniSPTempDrip, &UniSPDrip, &UniSPDripAbort})
    sp->prepare();
  UniSPFetchCustomers.readOnly = true;
  // The city list opens for this state until a state is picked in UniDBLCBState.
  UniQCity.paramByName("State").setAsString("AZ");
  setCaption("Mass Event Setup");
  setStayOnTop(true);
  setLayout(web::Layout::Column);
  setClientSize(1000, 640);

  UniPFilter.setLayout(web::Layout::Row);
  struct Lookup {
    web::DBLookupComboBox* box;
    const char* label;
    const char* empty;
    data::DataSource* list;
    const char* key;
    const char* shown;
  };
  // These boxes only list values and are bound to no data field, so the handlers read each choice
  // through keyValue().
  for (const Lookup& l :
       {Lookup{&UniDBLCBLeadFrom, "Lead From", "Select Lead Source", &UniDSLeadFrom, "Lead_from", "Lead_from"},
        Lookup{&UniDBLCBEmployee, "Current Employee", "Select Employee", &UniDSEmployee, "Respperson_id", "Respperson_name"},
        Lookup{&UniDBLCBState, "State", "Select State", &UniDSState, "N_STATE", "N_STATE"},
        Lookup{&UniDBLCBCity, "City", "Select City", &UniDSCity, "N_CITY", "N_CITY"},
        Lookup{&UniDBLCBAction, "Action", "Select Action", &UniDSActions, "Actions_id", "A_name"},
        Lookup{&UniDBLCBActionText, "Action Text", "Select Action Text", &UniDSActionText, "EMAILTemplate_id", "Title"},
        Lookup{&UniDBLookupComboBox2, "From Employee", "Select Employee", &UniDSFromEmployee, "Respperson_id",
               "Respperson_name"}}) {
    l.box->setFieldLabel(l.label);
    l.box->setEmptyText(l.empty);
    l.box->setListSource(l.list, l.key, l.shown);
  }
  UniDBLCBState.onCloseUp = [this] { UniDBLCBStateCloseUp(); };
  UniDBLCBAction.onCloseUp = [this] { UniDBLCBActionChange(); };
  UniBSelect.onClick = [this] { UniBSelectClick(); };

  UniDBGMassMail.setFlex(1);
  UniDBGMassMail.setDataSource(&UniDSFetchCustomers);
  // Several customers can be ticked; tickedCustomers and selectedBookmarks read the ticks.
  UniDBGMassMail.checkBoxSelect = true;
  UniDBGMassMail.pageSize = 0;
  const std::pair<const char*, const char*> columns[] = {{"Customer_name", "Customer Name"}, {"N_Company", " Company"},
                                                         {"N_Email", "Email"},              {"N_CITY", "City"},
                                                         {"N_STATE", "State"},              {"LEAD_FROM", "Lead From"}};
  for (const auto& [field, title] : columns) UniDBGMassMail.addColumn(field, title);
  UniDBGMassMail.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    // A right click opens UniPMGrid at the pointer.
    if (b == web::MouseButton::Right) UniPMGrid.popup(x, y);
  };
  PagedDisplay1.onClick = [this] { PagedDisplay1Click(); };

  UniPBottom.setLayout(web::Layout::Row);
  // The actions area stays hidden and Drip stays disabled until a search has filled the grid.
  UniPBottom.setVisible(false);
  UniBDrip.setEnabled(false);
  // The browser keeps the page masked while a broadcast runs.
  UniBBroadcast.setScreenMask("Broadcasting...");
  UniBBroadcast.onClick = [this] { UniBBroadcastClick(); };
  UniBTest.onClick = [this] { UniBTestClick(); };
  UniBDrip.onClick = [this] { UniBDripClick(); };

  UniPProgress.setVisible(false);
  UniPProgress.setLayout(web::Layout::Column);

  UniPDrip.setVisible(false);
  UniPDrip.setModal(true);
  UniPDrip.setLayout(web::Layout::Column);
  UniDTPStart.setFieldLabel("Start On");
  UniDTPStart.dateFormat = "dd/MM/yyyy";
  UniNENumbPerDay.setFieldLabel("# Per Day");
  // These limits match the 1 to 500 check that UniBSetupClick repeats.
  UniNENumbPerDay.setLimits(1, 500);
  UniBSetup.onClick = [this] { UniBSetupClick(); };
  UniBAbort.onClick = [this] { UniBAbortClick(); };

  onBeforeShow = [this] { UniFormBeforeShow(); };
}

// Every list here takes the user's company as :compid; reopening applies any changed parameter.
void TUniFMassEvent::reopen(data::Query& q) {
  q.close();
  q.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  q.open();
}

void TUniFMassEvent::UniFormBeforeShow() {
  // UniQActions is not loaded here but after each search. UniQCity reopens with whichever state it
  // last had.
  for (data::Query* q : {&UniQLeadFrom, &UniQEmployee, &UniQFromEmployee, &UniQState, &UniQCity}) reopen(*q);
  UniDTPStart.setNow();
}

void TUniFMassEvent::UniDBLCBStateCloseUp() {
  // An empty choice keeps the previous state, so the city list stays as it was.
  if (!UniDBLCBState.keyValue().empty()) UniQCity.paramByName("State").setAsString(UniDBLCBState.keyValue());
  reopen(UniQCity);
}

void TUniFMassEvent::UniDBLCBActionChange() {
  // The action's own text is the one offered.
  UniQActionText.close();
  // With no action chosen or an empty list, the parameter is null, which matches no row, so the
  // text box is cleared. Otherwise the template of UniQActions' current row is looked up and
  // selected.
  UniQActionText.paramByName("templ").setValue(
      UniDBLCBAction.keyValue().empty() || !UniQActions.active() || UniQActions.isEmpty()
          ? data::Value()
          : UniQActions.field("A_EmailTemplate").value());
  reopen(UniQActionText);
  if (UniQActionText.isEmpty()) UniDBLCBActionText.clear();
  else UniDBLCBActionText.setKeyValue(UniQActionText.field("EMAILTemplate_id").asString());
}

void TUniFMassEvent::UniBSelectClick() {
  const std::string employee = UniDBLCBEmployee.keyValue();
  UniSPFetchCustomers.close();
  // Empty filter boxes are passed as empty strings and no employee as 0; each check box becomes Y
  // or N.
  UniSPFetchCustomers.paramByName("leadfrom").setAsString(UniDBLCBLeadFrom.keyValue());
  UniSPFetchCustomers.paramByName("city").setAsString(UniDBLCBCity.keyValue());
  UniSPFetchCustomers.paramByName("state").setAsString(UniDBLCBState.keyValue());
  UniSPFetchCustomers.paramByName("residential").setAsString(UniCBResidential.checked() ? "Y" : "N");
  UniSPFetchCustomers.paramByName("respperson_id").setAsInteger(employee.empty() ? 0 : std::stoll(employee));
  UniSPFetchCustomers.paramByName("supplier").setAsString(UniCBSupplier.checked() ? "Y" : "N");
  UniSPFetchCustomers.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPFetchCustomers.execProc();
  // Actions are reloaded after each search, and the text box is brought back in line with the
  // current action.
  reopen(UniQActions);
  UniDBLCBActionChange();
  UniPBottom.setVisible(true);
  UniBDrip.setEnabled(true);
}

bool TUniFMassEvent::actionChosen() const {
  // Both an action and its text must be chosen. Since the text box is filled from the action, an
  // action whose template is missing leaves it empty and blocks sending.
  return !UniDBLCBAction.keyValue().empty() && !UniDBLCBActionText.keyValue().empty();
}

int TUniFMassEvent::sender() const {
  const std::string from = UniDBLookupComboBox2.keyValue();
  // The From Employee choice if one is set, otherwise the signed-in user's RespID.
  return from.empty() ? UniMainModule().UserRecord.RespID : std::stoi(from);
}

// Read from the rows without moving the list: the grid stays as the user left it, and nothing of
// it has to be drawn again while the work goes on.
std::vector<TUniFMassEvent::Target> TUniFMassEvent::tickedCustomers() {
  std::vector<Target> out;
  // A row counts only if its bookmark is ticked and its Customer_id is not null; its name is kept
  // for the failure list.
  if (!UniSPFetchCustomers.active()) return out;
  const int idCol = UniSPFetchCustomers.field("Customer_id").index();
  const int nameCol = UniSPFetchCustomers.field("Customer_name").index();
  for (int r = 1; r <= UniSPFetchCustomers.recordCount(); ++r) {
    if (!UniDBGMassMail.isSelected(UniSPFetchCustomers.rowBookmark(r))) continue;
    const data::Value& id = UniSPFetchCustomers.rowValue(r, idCol);
    if (!id.isNull()) out.push_back({id, UniSPFetchCustomers.rowValue(r, nameCol).asString()});
  }
  return out;
}

void TUniFMassEvent::showProgress(int done) {
  // The browser hears of the bar when its width changes by a step, not for every row.
  const int before = UniProgressBar1.max ? UniProgressBar1.position() * 100 / UniProgressBar1.max : 0;
  UniProgressBar1.setPosition(done);
  const int now = UniProgressBar1.max ? done * 100 / UniProgressBar1.max : 0;
  if (now != before) session().synchronize();
}

std::string TUniFMassEvent::processFor(const data::Value& customer, const char* testMode) {
  // Returns an empty string on success and the error text otherwise, so one failing customer does
  // not stop a broadcast. originaction_id is 0 here, where the Action Selector passes the pending
  // action.
  try {
    UniSPProcess.paramByName("customer_id").setValue(customer);
    UniSPProcess.paramByName("respperson_id").setAsInteger(sender());
    UniSPProcess.paramByName("actions_id").setAsInteger(std::stoll(UniDBLCBAction.keyValue()));
    UniSPProcess.paramByName("originaction_id").setAsInteger(0);
    UniSPProcess.paramByName("testmode").setAsString(testMode);
    UniSPProcess.execProc();
    return {};
  } catch (const std::exception& e) {
    return e.what();
  }
}

void TUniFMassEvent::UniBBroadcastClick() {
  const std::vector<data::Bookmark> ticked = UniDBGMassMail.selectedBookmarks();
  // Ticks are checked before the action, so an empty selection gets its own message. The targets
  // can still come back empty when every ticked row lacks a Customer_id.
  if (ticked.empty()) {
    showMessage("No customers selected for broadcast.");
    return;
  }
  if (!actionChosen()) {
    showMessage("You need to select an Action & Action Text");
    return;
  }
  std::vector<Target> targets = tickedCustomers();
  if (targets.empty()) {
    showMessage("No valid customer IDs could be collected.");
    return;
  }
  const int total = static_cast<int>(targets.size());
  UniProgressBar1.min = 0;
  UniProgressBar1.max = total;
  UniProgressBar1.setPosition(0);
  UniPProgress.setVisible(true);
  // The progress panel reaches the browser before the loop starts.
  session().synchronize();
  const char* testMode = UniCBTestMode.checked() ? "Y" : "N";
  int sent = 0, done = 0;
  std::string failures;
  {
    db::MailBatch batch;   // one connection to the mail server for the whole broadcast
    for (const Target& t : targets) {
      // Ids below 1 are skipped without a note but still advance the bar and count in the total:
      // 10 ticked, one with id 0 and no errors, reports 9 of 10.
      if (t.id.asInt64() >= 1) {
        const std::string why = processFor(t.id, testMode);
        if (why.empty()) ++sent;
        else failures += "\n" + t.name + ": " + why;
      }
      showProgress(++done);
    }
  }
  // Reached after the batch has gone out of scope at the closing brace above.
  UniPProgress.setVisible(false);
  session().synchronize();
  showMessage("Broadcast finished.\nSuccessfully processed: " + std::to_string(sent) + " of " + std::to_string(total) +
              " valid customers." + (failures.empty() ? "" : "\nNot processed:" + failures));
}

void TUniFMassEvent::UniBTestClick() {
  if (!actionChosen()) {
    showMessage("You need to select an Action & Action Text");
    return;
  }
  if (!UniSPFetchCustomers.active() || UniSPFetchCustomers.isEmpty()) {
    showMessage("No customer to test with: select customers first.");
    return;
  }
  // The grid's current customer fills the placeholders; the mail goes to the sender only.
  const std::string why = processFor(UniSPFetchCustomers.field("Customer_id").value(), "Y");
  // A failure is raised as a database error rather than shown as a message.
  if (!why.empty()) throw data::DatabaseError(why);
  showMessage("Test Email sent");
}

void TUniFMassEvent::UniBDripClick() {
  const std::vector<data::Bookmark> ticked = UniDBGMassMail.selectedBookmarks();
  UniProgressBar1.min = 0;
  UniProgressBar1.max = static_cast<int>(ticked.size());
  UniProgressBar1.setPosition(0);
  UniProgressBar1.setText("Setting up for Allocation");
  UniPProgress.setVisible(true);
  session().synchronize();
  // The panel is shown before these checks, so each early return hides it again.
  if (ticked.empty()) {
    UniPProgress.setVisible(false);
    showMessage("No customers selected for broadcast.");
    return;
  }
  if (!actionChosen()) {
    UniPProgress.setVisible(false);
    showMessage("You need to select an Action & Action Text");
    return;
  }
  TUniMainModule& mm = UniMainModule();
  // A fresh GUID keys this run's staged rows. Setup and Abort pass the same DripGuid, so they act
  // on the latest Drip.
  mm.UniSPGetGUID.execProc();
  DripGuid = mm.UniSPGetGUID.paramByName("Guidout").asString();
  int i = 0;
  for (const Target& t : tickedCustomers()) {
    try {
      UniSPTempDrip.paramByName("guid").setAsString(DripGuid);
      UniSPTempDrip.paramByName("actions_id").setAsInteger(std::stoll(UniDBLCBAction.keyValue()));
      UniSPTempDrip.paramByName("respperson_id").setAsInteger(sender());
      UniSPTempDrip.paramByName("customer_id").setValue(t.id);
      UniSPTempDrip.execProc();
    } catch (const std::exception&) {
      // a row that cannot be staged is left out
    }
    showProgress(++i);
  }
  UniPProgress.setVisible(false);
  // The modal panel now offers Setup or Abort for the staged rows.
  UniPDrip.popup();
}

void TUniFMassEvent::UniBSetupClick() {
  const double perDay = UniNENumbPerDay.value();
  // Empty text is refused first, then fractions and values outside 1 to 500: 2.5 and 0 fail, 40
  // passes.
  if (UniNENumbPerDay.text().empty() || perDay != std::floor(perDay) || perDay < 1 || perDay > 500) {
    showMessage("# Per Day must be a whole number from 1 to 500.");
    return;
  }
  if (UniDTPStart.date().empty()) {
    showMessage("Choose the day to start on.");
    return;
  }
  try {
    // Schedules the rows staged under DripGuid. Only a DatabaseError is caught, and it leaves the
    // panel open for another try.
    UniSPDrip.paramByName("guid").setAsString(DripGuid);
    UniSPDrip.paramByName("startdate").setAsString(UniDTPStart.date());
    UniSPDrip.paramByName("dailycount").setAsInteger(static_cast<int64_t>(perDay));
    UniSPDrip.paramByName("skipweekends").setAsString(UniCBSkip.checked() ? "Y" : "N");
    UniSPDrip.execProc();
  } catch (const data::DatabaseError& e) {
    showMessage(e.what());
    return;
  }
  UniPDrip.setVisible(false);
  showMessage("Actions Scheduled Successfully");
}

void TUniFMassEvent::UniBAbortClick() {
  // Discards the rows staged under DripGuid and closes the panel.
  UniSPDripAbort.paramByName("guid").setAsString(DripGuid);
  UniSPDripAbort.execProc();
  UniPDrip.setVisible(false);
}

void TUniFMassEvent::PagedDisplay1Click() {
  // Paged mode shows 50 rows a page and returns to the first page; while it is on, the caption
  // gains a leading mark.
  PagedDisplay = !PagedDisplay;
  PagedDisplay1.setCaption(PagedDisplay ? "\xE2\x9C\x93 Paged Display ON" : "Paged Display ON");
  UniDBGMassMail.pageSize = PagedDisplay ? 50 : 0;
  UniDBGMassMail.setPage(0);
  UniDBGMassMail.invalidate();
}
