/*
 * Builds the Special Instructions form around two stored procedures: one lists a job's
 * instructions for the session's company into the grid, and the other records that the session
 * employee noted them. ShowJobSpecialInstructions must run first. It fills the read-only job edit
 * and runs the list. The Noted button later reads the job back from that edit as text, records the
 * acknowledgement and closes the form.
 */
#include "stock/job_instructions_form.h"

#include <limits>

#include "session/main_module.h"

TUniFSpecial& UniFSpecial() { return web::formOf<TUniFSpecial>(); }

TUniFSpecial::TUniFSpecial(web::Session& s)
    : Form(s, "TUniFSpecial"),
      UniSPSpecial(&UniMainModule().uniconn, "UNIGUI_usp_fetch_spinstruction"),
      UniSPNoted(&UniMainModule().uniconn, "UNIGUI_add_spinstructions_noted") {
  setCaption("Special Instructions");
  setBorderIcons(false);
  setClientSize(520, 360);
  setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Row);
  UniLJob.setFontColor(web::rgb(0, 0, 255));
  UniEJobno.setReadOnly(true);
  UniEJobno.setEmptyText("No Job Selected");
  UniBNoted.setFontColor(web::rgb(255, 0, 0));
  UniBNoted.setBold(true);
  UniSPSpecial.params().add("jobno", data::FieldType::Integer);
  // Job numbers repeat across tenants: the list is the session's company's job.
  UniSPSpecial.params().add("company_id", data::FieldType::Integer);
  UniSPNoted.params().add("jobno", data::FieldType::Integer);
  UniSPNoted.params().add("respperson_id", data::FieldType::Integer);
  UniDBGSpecial.setDataSource(&UniDSSpecial);
  UniDBGSpecial.addColumn("event_specialinstruction", "Special Instructions");
  UniDBGSpecial.setFlex(1);
  UniBNoted.onClick = [this] { UniBNotedClick(); };
}

void TUniFSpecial::UniBNotedClick() {
  const auto job = data::wholeNumber(UniEJobno.text());
  // The form has no other way out: without a job there is nothing to record, and it still closes.
  if (!job || *job <= 0 || *job > std::numeric_limits<int>::max()) {
    showMessage("No job selected: nothing was recorded.");
    close();
    return;
  }
  // The range check above makes this narrowing cast exact.
  UniSPNoted.paramByName("jobno").setAsInteger(static_cast<int>(*job));
  UniSPNoted.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  UniSPNoted.execProc();
  close();
}

void ShowJobSpecialInstructions(int jobno, std::function<void()> onClosed) {
  auto& f = UniFSpecial();
  f.UniEJobno.setText(std::to_string(jobno));
  // Closed first so that a form shown earlier in the session lists this job and not the previous
  // one.
  f.UniSPSpecial.close();
  f.UniSPSpecial.paramByName("jobno").setAsInteger(jobno);
  f.UniSPSpecial.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  f.UniSPSpecial.execProc();
  // The callback runs once the modal form closes, whatever the modal result; an empty function is
  // skipped.
  f.showModal([cb = std::move(onClosed)](web::ModalResult) {
    if (cb) cb();
  });
}
