/*
 * Shows the logged-in employee's pending actions in a grid and lets one be opened for processing.
 * The constructor binds a prepared stored procedure on the main module's connection to the grid.
 * FetchPending reruns it with the user's company, responsible person, and the current sort field
 * and direction. Every show resets the sort and refetches, and a title click flips the direction
 * and refetches. A double click moves the shared customer table to the row's customer, readies the
 * customer form and notes, then shows the action picker.
 */
#include "actions/my_calls_form.h"

#include "actions/action_picker_form.h"
#include "customers/customer_form.h"
#include "session/main_module.h"

TUniFMyCalls& UniFMyCalls() { return web::formOf<TUniFMyCalls>(); }

TUniFMyCalls::TUniFMyCalls(web::Session& s)
    : Form(s, "TUniFMyCalls"), UniSPPendingCalls(&UniMainModule().uniconn, "UNIGUI_usp_fetch_process_company;1") {
  // Prepared once here, so FetchPending only has to set parameters and execute.
  UniSPPendingCalls.prepare();
  UniSPPendingCalls.readOnly = true;
  setCaption("Manage To-Do list");
  // The picker closes the list while it is open and shows it again; its rows stay meanwhile.
  closeAction = web::CloseAction::Hide;
  setStayOnTop(true);
  setLayout(web::Layout::Column);
  setClientSize(900, 520);
  UniPTop.setLayout(web::Layout::Row);
  UniEActionsFor.setReadOnly(true);
  UniDBGPending.setFlex(1);
  UniDBGPending.setDataSource(&UniDSPendingCalls);
  const std::pair<const char*, const char*> columns[] = {{"actiondate", "Due Date"}, {"actionname", "Action Name"},
                                                         {"customer_name", "Customer Name"}, {"n_company", "Company"},
                                                         {"n_email", "Email"}, {"n_city", "City"}};
  for (const auto& [field, title] : columns) UniDBGPending.addColumn(field, title);
  UniDBGPending.setHint("Double click an action to process it");
  UniDBGPending.onTitleClick = [this](int col, const std::string& f) { UniDBGPendingTitleClick(col, f); };
  UniDBGPending.onDblClick = [this] { UniDBGPendingBodyDblClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

// Closing first lets the parameters change. The company and responsible person come from the main
// module's UserRecord, so the list covers only that employee.
void TUniFMyCalls::FetchPending() {
  TUniMainModule& mm = UniMainModule();
  UniSPPendingCalls.close();
  UniSPPendingCalls.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  UniSPPendingCalls.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
  UniSPPendingCalls.paramByName("sortby").setAsString(SortFieldname);
  UniSPPendingCalls.paramByName("ascdesc").setAsString(AscDesc);
  UniSPPendingCalls.execProc();
}

void TUniFMyCalls::UniFormBeforeShow() {
  SortFieldname = "actionname";
  AscDesc = "D";
  FetchPending();
  UniEActionsFor.setText(UniMainModule().UserRecord.FullName);
}

void TUniFMyCalls::UniDBGPendingTitleClick(int col, const std::string& fieldName) {
  if (col == 0) return;
  // Any value other than "D" becomes "D", so the direction flips on every click even when the
  // column changes: after "D" on actionname, a click on Due Date sorts actiondate with "".
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldname = fieldName;
  FetchPending();
}

void TUniFMyCalls::UniDBGPendingBodyDblClick() {
  if (!UniSPPendingCalls.active() || UniSPPendingCalls.isEmpty()) return;
  TUniMainModule& mm = UniMainModule();
  // locate also moves the shared customer table to that customer; if the table is closed or the
  // customer is not found, nothing opens.
  if (!mm.UniTableCustomer.active() ||
      !mm.UniTableCustomer.locate("Customer_id", UniSPPendingCalls.field("customer_id").value()))
    return;
  TUniFormCustomer& customers = UniFormCustomer();
  customers.UniPCCustDetail.setActivePage(customers.UniTSDetail);
  mm.UniTableNotes.open();
  UniFActionPicker().show();
}
