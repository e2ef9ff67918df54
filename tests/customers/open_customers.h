// A session handed over to the demo admin with Customer Maintenance opened from the hub and,
// given a company-name prefix, moved to that customer as a user does: by the company search.
#pragma once

#include <memory>
#include <string>

#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/test_session.h"

namespace testsupport {

inline std::unique_ptr<TestSession> openCustomerMaintenance(const std::string& companyPrefix = {}) {
  auto ts = std::make_unique<TestSession>(
      TestSession::with<TUniMainModule, TBrindlework>({{"guid", db::demo::kHandOverGuid}, {"form", "Other"}}));
  ts->click(ts->form<TBrindlework>().Customer1);
  if (!companyPrefix.empty()) {
    auto& f = ts->form<TUniFormCustomer>();
    ts->enter(f.UniECompName);
    ts->type(f.UniECompName, companyPrefix);
  }
  return ts;
}

}  // namespace testsupport
