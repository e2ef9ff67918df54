// Action Selector: the possible outcomes of one pending action; "Process" records the chosen one
// for the pending action's customer and settles the pending action.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFActionPicker : public web::Form {
 public:
  explicit TUniFActionPicker(web::Session& s);

  data::StoredProc UniSPProcess;
  data::Query UniQOutcomes;
  data::DataSource UniDSOutcomes{&UniQOutcomes};
  web::DBGrid& UniDBGOutcomes = make<web::DBGrid>("UniDBGOutcomes");

  void UniFormBeforeShow();
  void UniBWProcessClick();
};

TUniFActionPicker& UniFActionPicker();
