// Process an Action: any action of the catalogue recorded for the customer chosen in Customer
// Maintenance (which hands the customer over before showing this form).
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFProcess : public web::Form {
 public:
  explicit TUniFProcess(web::Session& s);

  data::StoredProc UniSPProcess;
  data::Query UniQActions;
  data::DataSource UniDSActions{&UniQActions};
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLCustomer = make<web::Label>(UniPTop, "UniLCustomer", "Process For Customer # ");
  web::Edit& UniECustNum = make<web::Edit>(UniPTop, "UniECustNum");
  web::DBGrid& UniDBGActions = make<web::DBGrid>("UniDBGActions");

  void UniFormBeforeShow();
  void UniBSelectClick();
};

TUniFProcess& UniFProcess();
