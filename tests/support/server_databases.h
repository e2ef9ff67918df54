// Points the server settings' production and sandbox databases at test databases for the
// lifetime of the guard, so session modules started meanwhile connect to them.
#pragma once

#include <string>

#include "server/settings.h"

namespace testsupport {

class ServerDatabases {
 public:
  ServerDatabases(const std::string& production, const std::string& sandbox) : saved_(serverSettings()) {
    ServerSettings s = saved_;
    s.productionDb = production;
    s.sandboxDb = sandbox;
    setServerSettings(s);
  }
  explicit ServerDatabases(const std::string& both) : ServerDatabases(both, both) {}
  ~ServerDatabases() { setServerSettings(saved_); }
  ServerDatabases(const ServerDatabases&) = delete;
  ServerDatabases& operator=(const ServerDatabases&) = delete;

 private:
  ServerSettings saved_;
};

}  // namespace testsupport
