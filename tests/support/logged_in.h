// A test session of the program's own module and hub, logged in with a demo employee's email
// and the demo password (the login form shows whatever follows, as in a browser).
#pragma once

#include <memory>
#include <string>

#include "database/demo/demo.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "tests/support/test_session.h"

namespace testsupport {

inline std::unique_ptr<TestSession> loggedInSession(const std::string& email) {
  auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
  auto& login = ts->form<TUniFormLogin>();
  ts->type(login.UniEUserName, email);
  ts->type(login.UniEPassword, db::demo::kPassword);
  ts->click(login.btnLogin);
  return ts;
}

}  // namespace testsupport
