// A fresh deployment database and logged-in demo sessions, for the template forms' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_templates.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace templatestest {

using testsupport::TestSession;
namespace demo = db::demo;

// Each test object first builds a fresh deployment database and its server registration, then
// SetUp opens a direct connection for the test's own queries.
class TemplatesTest : public ::testing::Test {
 protected:
  // Runs after the members are built, so db_.uri() is already valid.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // EXPECT rather than ASSERT, so the session is returned and the test runs on even if the log-in
  // failed.
  std::unique_ptr<TestSession> loggedIn(const std::string& email = demo::kAdminEmail) {
    auto ts = testsupport::loggedInSession(email);
    EXPECT_TRUE(ts->mainModule<TUniMainModule>().UserRecord.LoggedIn);
    return ts;
  }
  static TUniMainModule& module(TestSession& ts) { return ts.mainModule<TUniMainModule>(); }

  std::vector<std::string> column(const std::string& sql, const data::Binds& binds = {}) {
    std::vector<std::string> out;
    // Null cells become "<null>", so they stay distinct from empty text.
    for (auto& r : conn_->select(sql, binds).rows) out.push_back(r[0].isNull() ? "<null>" : r[0].asString());
    return out;
  }
  std::string value(const std::string& sql, const data::Binds& binds = {}) {
    auto v = column(sql, binds);
    return v.empty() ? "<none>" : v[0];
  }
  int64_t count(const std::string& sql, const data::Binds& binds = {}) {
    // Meant for single-value aggregates such as COUNT(*), which always yield one row.
    return conn_->select(sql, binds).rows[0][0].asInt64();
  }
  // Every column of a row, as text, to compare before and after.
  std::vector<std::string> row(const std::string& sql, const data::Binds& binds = {}) {
    std::vector<std::string> out;
    auto rs = conn_->select(sql, binds);
    // Empty when no row matches, so a deleted row compares unequal to its snapshot.
    if (rs.rows.empty()) return out;
    for (auto& v : rs.rows[0]) out.push_back(v.isNull() ? "<null>" : v.asString());
    return out;
  }

  // db_ is declared before databases_ because databases_ is initialised from db_.uri(), and
  // members are built in declaration order.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

}  // namespace templatestest
