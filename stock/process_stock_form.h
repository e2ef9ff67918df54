// Maintain Stock: the stock register. This holds what the login and the hub already rely on:
// the database mode box and the role-selection check box.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/session.h"

class TUniFormProcessStock : public web::Form {
 public:
  explicit TUniFormProcessStock(web::Session& s);

  web::Edit& UniEMode = make<web::Edit>("UniEMode");
  // Checked when the employee holds several roles and must pick the one to work in.
  web::CheckBox& UniCBRole = make<web::CheckBox>("UniCBRole", "Role required");
};

TUniFormProcessStock& UniFormProcessStock();
