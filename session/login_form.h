// The login form: e-mail and password against the production or the sandbox database, the
// corporate sign-on redirect and the Google sign-in callback.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"

class TUniFormLogin : public web::Form {
 public:
  explicit TUniFormLogin(web::Session& s);

  web::Label& UniLUserName = make<web::Label>("UniLUserName", "Username");
  web::Edit& UniEUserName = make<web::Edit>("UniEUserName");
  web::Label& UniLPassword = make<web::Label>("UniLPassword", "Password");
  web::Edit& UniEPassword = make<web::Edit>("UniEPassword");
  web::CheckBox& UniCBShowPass = make<web::CheckBox>("UniCBShowPass", "Show Password", false);
  web::CheckBox& UniCBProduction = make<web::CheckBox>("UniCBProduction", "Production", true);
  web::CheckBox& UniCBSandbox = make<web::CheckBox>("UniCBSandbox", "Sandbox", false);
  web::Button& btnLogin = make<web::Button>("btnLogin", "Login");
  web::Button& btnLoginCorp = make<web::Button>("btnLoginCorp", "Velmor SSO");

  data::Query UniQueryLogin;
  data::Query UniQueryRole;
  bool RoleRequired = false;

  void btnLoginClick();
  void LogUserIn();
  void btnLoginCorpClick();

  // Where the sign-in callback service sends the browser back to, by provider.
  std::string googleRedirectUri() const;
  std::string corporateRedirectUri() const;

 private:
  void UniFormCreate();
  void UniFormBeforeShow();
  void handleGoogleCallback(const std::string& code);
  // The login rows whose stored password matches the typed one, in query order.
  std::vector<data::Bookmark> rowsWithPassword(const std::string& typed);
};

TUniFormLogin& UniFormLogin();
