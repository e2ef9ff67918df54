#include "stock/move_stock_form.h"

#include "session/main_module.h"
#include "stock/process_stock_form.h"

TUniFAssign& UniFAssign() { return web::formOf<TUniFAssign>(); }

TUniFAssign::TUniFAssign(web::Session& s)
    : Form(s, "TUniFAssign"),
      UniQLocation(&UniMainModule().uniconn),
      UniQResp(&UniMainModule().uniconn),
      UniSPAssign(&UniMainModule().uniconn) {
  setCaption("Move Stock");
  setClientSize(420, 330);
  setLayout(web::Layout::Column);
  closeAction = web::CloseAction::Hide;

  UniQLocation.name = "UniQLocation";
  UniQLocation.setSql("Select sclocation_name, sclocation_id, company_id from sclocation where company_id = :compid");
  UniQResp.name = "UniQResp";
  UniQResp.setSql("Select Respperson_id, Respperson_name, location from respperson where company_id = :compid");
  // The person list follows the chosen location: only the employees working there.
  UniQResp.setMaster(&UniQLocation, "sclocation_id", "location");
  UniSPAssign.name = "UniSPAssign";
  UniSPAssign.setStoredProcName("UNIGUI_Add_itemassignnewgrid");

  UniDTPAssignDate.setFieldLabel("Date of Assignment");
  UniDTPAssignDate.dateFormat = "dd/MM/yyyy";
  // A move is booked for the day it happens unless the user says otherwise.
  UniDTPAssignDate.setValue(web::todayIso());
  UniDbLCBLocation.setFieldLabel("Move to Location");
  UniDbLCBLocation.setListSource(&UniDSLocation, "sclocation_id", "sclocation_name");
  UniDBLookupComboBox1.setFieldLabel("Responsible Person");
  UniDBLookupComboBox1.setListSource(&UniDSResp, "Respperson_id", "Respperson_name");
  UniESealNum.setFieldLabel("Truck Seal #");
  UniESealNum.setEmptyText("Seal #");
  UniESealNum.setMaxLength(25);

  onShow = [this] { UniFormShow(); };
  // A person of the location chosen before stays chosen only while the new location has them.
  UniDbLCBLocation.onChange = [this] {
    if (UniDBLookupComboBox1.text().empty()) UniDBLookupComboBox1.clear();
  };
  UniBAssign.onClick = [this] { UniBAssignClick(); };
}

void TUniFAssign::UniFormShow() {
  const std::string location = UniDbLCBLocation.keyValue(), person = UniDBLookupComboBox1.keyValue();
  // The lists are the logged-in company's, read afresh on every show (a login may have changed it).
  const int company = UniMainModule().UserRecord.Companyid;
  UniQLocation.close();
  UniQResp.close();
  UniQLocation.paramByName("compid").setAsInteger(company);
  UniQResp.paramByName("compid").setAsInteger(company);
  UniQLocation.open();
  UniQResp.open();
  // The choices of the last move stay when the lists still hold them.
  UniDbLCBLocation.setKeyValue(location);
  if (UniDbLCBLocation.text().empty()) UniDbLCBLocation.clear();
  UniDBLookupComboBox1.setKeyValue(person);
  if (UniDBLookupComboBox1.text().empty()) UniDBLookupComboBox1.clear();
}

void TUniFAssign::UniBAssignClick() {
  const std::string locationName = UniDbLCBLocation.text();
  if (locationName.empty()) {
    showMessage("Choose the location to move the items to.");
    return;
  }
  if (UniDBLookupComboBox1.text().empty()) {
    showMessage("Choose the responsible person at " + locationName + ".");
    return;
  }
  // The seal is kept whole or not at all: a longer text would be cut.
  if (UniESealNum.text().size() > 25) {
    showMessage("The truck seal number takes at most 25 characters.");
    return;
  }
  if (UniDTPAssignDate.date().empty()) {
    showMessage("Enter the date of assignment.");
    return;
  }
  auto& mm = UniMainModule();
  UniSPAssign.paramByName("itemhisdate").setAsString(UniDTPAssignDate.date());
  UniSPAssign.paramByName("newstoreloc").setAsInteger(std::stoll(UniDbLCBLocation.keyValue()));
  UniSPAssign.paramByName("resppersonid").setAsInteger(std::stoll(UniDBLookupComboBox1.keyValue()));
  UniSPAssign.paramByName("scrapflag").setAsString(UniCBScrap.checked() ? "Y" : "N");
  UniSPAssign.paramByName("sealnumber").setAsString(UniESealNum.text());
  UniSPAssign.paramByName("guid").setAsString(UniFormProcessStock().ProcVars.AssignGuid);
  UniSPAssign.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  UniSPAssign.execProc();
  const int moved = UniSPAssign.paramByName("RETURN_VALUE").asInteger();
  if (moved > 0)
    showMessage("Items Successfuly Assigned to " + locationName);
  else
    showMessage("No items were moved: none of the selected items is in stock.");
  close();
}
