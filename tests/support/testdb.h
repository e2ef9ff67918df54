// Fresh databases for tests, on the backend this run uses.
//
// ZORV_TEST_DB selects the backend: "sqlite" (default) or a postgresql:// URI of a server on
// which databases may be created and dropped. ZORV_TEST_DIR is a folder for templates and
// per-test files (default: a folder under the system temp folder).
//
// A template is built once per run and key (by `init`, under a lock, so parallel test processes
// share it) and copied for each test: a file copy on SQLite, CREATE DATABASE ... TEMPLATE on
// PostgreSQL. No test rebuilds a schema.
#pragma once

#include <functional>
#include <string>

#include "platform/data/connection.h"

namespace testsupport {

bool usingPostgres();

class TestDatabase {
 public:
  // `key` names the template; change it (e.g. add a schema hash) when `init` changes.
  TestDatabase(const std::string& key, const std::function<void(data::Connection&)>& init);
  ~TestDatabase();   // drops the database / removes the file
  TestDatabase(TestDatabase&&) noexcept;
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // An empty database.
  static TestDatabase empty();

  const std::string& uri() const { return uri_; }

 private:
  std::string uri_;
  std::string name_;   // PostgreSQL database name or SQLite file path
};

}  // namespace testsupport
