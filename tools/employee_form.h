// Clone Exiting Employee: a new employee of the user's location made as a copy of an existing one
// (company, location, roles, sort processes) with new names, username, password and rights.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/session.h"

class TUniFEmployee : public web::Form {
 public:
  explicit TUniFEmployee(web::Session& s);

  data::Query UniQEmployees;
  data::DataSource UniDSEmployees{&UniQEmployees};
  data::StoredProc UniSPAddEmployee;

  web::CheckBox& UniCBStatus = make<web::CheckBox>("UniCBStatus", "List Active Employees Only", true);
  web::DBLookupComboBox& UniDBLCBEmployees = make<web::DBLookupComboBox>("UniDBLCBEmployees");
  web::ComboBox& UniCBSal = make<web::ComboBox>("UniCBSal", std::vector<std::string>{"Mr.", "Mrs.", "Ms."});
  web::Edit& UniEFirst = make<web::Edit>("UniEFirst");
  web::Edit& UniELast = make<web::Edit>("UniELast");
  web::Edit& UniEUserName = make<web::Edit>("UniEUserName");
  web::Edit& UniEPassword = make<web::Edit>("UniEPassword");
  web::Edit& UniECell = make<web::Edit>("UniECell");
  web::NumberEdit& UniNERights = make<web::NumberEdit>("UniNERights", 5);
  web::CheckBox& UniCBRestricted = make<web::CheckBox>("UniCBRestricted", "Restricted Item Access", true);
  web::Button& UniBSubmit = make<web::Button>("UniBSubmit", "Submit");
  web::Label& UniLabelFull = make<web::Label>("UniLabelFull", "For full Employee Maintenance please use ZORV");

  void UniFormBeforeShow();
  void UniQEmployeesBeforeOpen();
  void UniCBStatusChange();
  void UniBSubmitClick();

 private:
  // The refusal's message, "" when the typed values can be sent.
  std::string checkInput() const;
};

TUniFEmployee& UniFEmployee();
