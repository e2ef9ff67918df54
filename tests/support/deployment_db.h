// A fresh deployment database for a test: the schema and the demo data, copied from a template
// built once per run (see testdb.h).
#pragma once

#include "tests/support/testdb.h"

namespace testsupport {

// Also registers the stored procedures (db::registerProcedures()).
TestDatabase deploymentDatabase();

}  // namespace testsupport
