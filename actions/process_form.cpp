/*
 * Lists the actions of the user's company and records the chosen one through a stored procedure.
 * Each show reloads the list. The Select button in a row's second column runs the procedure with
 * that row's action, the user's responsible person and an origin action of 0. It then refreshes
 * the main module's processed and pending lists if they are open, and closes the form.
 */
#include "actions/process_form.h"

#include "session/main_module.h"

TUniFProcess& UniFProcess() { return web::formOf<TUniFProcess>(); }

TUniFProcess::TUniFProcess(web::Session& s)
    : Form(s, "TUniFProcess"),
      UniSPProcess(&UniMainModule().uniconn, "UNIGUI_process_action;1"),
      UniQActions(&UniMainModule().uniconn,
                  "Select A_name, actions_id from actions where company_id = :compid order by a_name, actions_id") {
  // Prepared once; UniBSelectClick sets its parameters before each run.
  UniSPProcess.prepare();
  UniQActions.readOnly = true;
  setCaption("Process an Action");
  setStayOnTop(true);
  setLayout(web::Layout::Column);
  setClientSize(480, 420);
  UniPTop.setLayout(web::Layout::Row);
  UniECustNum.setReadOnly(true);
  UniDBGActions.setFlex(1);
  UniDBGActions.setDataSource(&UniDSActions);
  UniDBGActions.addColumn("A_name", "Action Name");
  // The id column displays a Select button; the handler ignores the column index and reads
  // actions_id from the grid's current row.
  UniDBGActions.addColumn("actions_id", "").buttonCaption = "Select";
  UniDBGActions.onButtonClick = [this](int) { UniBSelectClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFProcess::UniFormBeforeShow() {
  // Closed before the parameter is set, so the list follows the user's company on every show.
  UniQActions.close();
  UniQActions.paramByName("Compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQActions.open();
}

void TUniFProcess::UniBSelectClick() {
  // With no list or no rows there is nothing to record, and the form stays open.
  if (!UniQActions.active() || UniQActions.isEmpty()) return;
  TUniMainModule& mm = UniMainModule();
  UniSPProcess.paramByName("originaction_id").setAsInteger(0);
  UniSPProcess.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
  UniSPProcess.paramByName("actions_id").setValue(UniQActions.field("actions_id").value());
  UniSPProcess.execProc();
  // What the processing added (a follow-up) shows on the pending list as well.
  for (data::StoredProc* list : {&mm.UniSPProcessedActions, &mm.UniSPPending})
    if (list->active()) list->refresh();
  close();
}
