// Manage To-Do list: the logged-in employee's pending actions; a double click opens the pending
// action's possible outcomes for its customer.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFMyCalls : public web::Form {
 public:
  explicit TUniFMyCalls(web::Session& s);

  data::StoredProc UniSPPendingCalls;
  data::DataSource UniDSPendingCalls{&UniSPPendingCalls};
  std::string SortFieldname, AscDesc;

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLActionsFor = make<web::Label>(UniPTop, "UniLActionsFor", "Unprocessed Actions for ");
  web::Edit& UniEActionsFor = make<web::Edit>(UniPTop, "UniEActionsFor");
  web::DBGrid& UniDBGPending = make<web::DBGrid>("UniDBGPending");

  void UniFormBeforeShow();
  void FetchPending();
  void UniDBGPendingTitleClick(int col, const std::string& fieldName);
  void UniDBGPendingBodyDblClick();
};

TUniFMyCalls& UniFMyCalls();
