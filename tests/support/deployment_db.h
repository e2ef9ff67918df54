// A fresh deployment database for a test: the schema and the demo data, copied from a template
// built once per run (see testdb.h).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/dataset.h"
#include "tests/support/testdb.h"

namespace testsupport {

// Also registers the stored procedures (db::registerProcedures()).
TestDatabase deploymentDatabase();

// Calls a procedure as the forms do: through data::StoredProc with its declared parameters, the
// named ones set; the caller reads outputs and rows from the result.
using ProcArgs = std::vector<std::pair<std::string, data::Value>>;
std::unique_ptr<data::StoredProc> callProcedure(data::Connection& conn, const std::string& proc, const ProcArgs& args);

}  // namespace testsupport
