/*
 * Offers the outcomes that may follow the pending call current in My Calls, and processes the one
 * picked. Before showing, that call's customer and action go into UNIGUI_process_action as
 * customer_id and originaction_id, the outcome list is reopened and My Calls is closed. The list's
 * beforeOpen hook reads the same pending row, so that cursor must not move in between. Process
 * adds the user and the chosen outcome, runs the procedure, refreshes My Calls' pending list and
 * shows that form again.
 */
#include "actions/action_picker_form.h"

#include "actions/my_calls_form.h"
#include "session/main_module.h"

TUniFActionPicker& UniFActionPicker() { return web::formOf<TUniFActionPicker>(); }

TUniFActionPicker::TUniFActionPicker(web::Session& s)
    : Form(s, "TUniFActionPicker"),
      UniSPProcess(&UniMainModule().uniconn, "UNIGUI_process_action;1"),
      UniQOutcomes(&UniMainModule().uniconn,
                   "Select * from Actions Where company_id = :compid and A_from = :Afrom order by actions_id") {
  UniSPProcess.prepare();
  UniQOutcomes.readOnly = true;
  setCaption("Action Selector");
  setStayOnTop(true);
  setLayout(web::Layout::Column);
  setClientSize(480, 360);
  UniDBGOutcomes.setFlex(1);
  UniDBGOutcomes.setDataSource(&UniDSOutcomes);
  UniDBGOutcomes.addColumn("A_NAME", "Possible Outcomes");
  UniDBGOutcomes.addColumn("ACTIONS_ID", "Select Action").buttonCaption = "Process";
  UniDBGOutcomes.onButtonClick = [this](int) { UniBWProcessClick(); };
  UniQOutcomes.beforeOpen = [](data::Dataset& ds) {
    auto& q = static_cast<data::Query&>(ds);
    q.paramByName("Compid").setAsInteger(UniMainModule().UserRecord.Companyid);
    q.paramByName("Afrom").setValue(UniFMyCalls().UniSPPendingCalls.field("actions_id").value());
  };
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFActionPicker::UniFormBeforeShow() {
  data::StoredProc& pending = UniFMyCalls().UniSPPendingCalls;
  UniSPProcess.paramByName("customer_id").setValue(pending.field("customer_id").value());
  UniSPProcess.paramByName("originaction_id").setValue(pending.field("actions_id").value());
  UniQOutcomes.close();
  UniQOutcomes.open();
  UniFMyCalls().close();
}

void TUniFActionPicker::UniBWProcessClick() {
  // The grid button's row argument is ignored: the outcome processed is UniQOutcomes' current row,
  // and nothing runs without one.
  if (!UniQOutcomes.active() || UniQOutcomes.isEmpty()) return;
  UniSPProcess.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  UniSPProcess.paramByName("actions_id").setValue(UniQOutcomes.field("ACTIONS_ID").value());
  UniSPProcess.execProc();
  TUniFMyCalls& calls = UniFMyCalls();
  calls.FetchPending();
  close();
  calls.show();
  calls.bringToFront();
}
