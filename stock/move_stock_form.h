// Move Stock: moves the batch Maintain Stock staged for a move to another location, under a
// responsible person of that location and a truck seal number, and can scrap the items on the
// way. The dialog keeps what was entered for the next move: closing it only hides it.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

class TUniFAssign : public web::Form {
 public:
  explicit TUniFAssign(web::Session& s);

  data::Query UniQLocation, UniQResp;
  data::DataSource UniDSLocation{&UniQLocation}, UniDSResp{&UniQResp};
  data::StoredProc UniSPAssign;

  web::DatePicker& UniDTPAssignDate = make<web::DatePicker>("UniDTPAssignDate");
  web::DBLookupComboBox& UniDbLCBLocation = make<web::DBLookupComboBox>("UniDbLCBLocation");
  web::DBLookupComboBox& UniDBLookupComboBox1 = make<web::DBLookupComboBox>("UniDBLookupComboBox1");
  web::Edit& UniESealNum = make<web::Edit>("UniESealNum");
  web::CheckBox& UniCBScrap = make<web::CheckBox>("UniCBScrap", "Scrap Assigned Items");
  web::Button& UniBAssign = make<web::Button>("UniBAssign", "Assign Items");

  void UniFormShow();
  void UniBAssignClick();
};

TUniFAssign& UniFAssign();
