// Special Instructions: the instructions of one job, shown to whoever is about to process its
// equipment, and the acknowledgement that they were read. The form has no close button: the
// acknowledgement is the way out.
#pragma once

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFSpecial : public web::Form {
 public:
  explicit TUniFSpecial(web::Session& s);

  data::StoredProc UniSPSpecial, UniSPNoted;
  data::DataSource UniDSSpecial{&UniSPSpecial};

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Label& UniLJob = make<web::Label>(UniPTop, "UniLJob", "Special Instruction for Job #");
  web::Edit& UniEJobno = make<web::Edit>(UniPTop, "UniEJobno");
  web::Button& UniBNoted = make<web::Button>(UniPTop, "UniBNoted", "Noted!!!");
  web::DBGrid& UniDBGSpecial = make<web::DBGrid>("UniDBGSpecial");

  void UniBNotedClick();
};

TUniFSpecial& UniFSpecial();

// Hands the job to the form, lists its instructions and shows it modally.
void ShowJobSpecialInstructions(int jobno, std::function<void()> onClosed = {});
