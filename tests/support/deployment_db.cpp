#include "tests/support/deployment_db.h"

#include "database/demo/demo.h"
#include "database/procedures.h"
#include "database/schema.h"

namespace testsupport {

TestDatabase deploymentDatabase() {
  db::registerProcedures();
  return TestDatabase(std::string("deploy-") + db::schemaHash() + "-" + db::demo::kVersion,
                      [](data::Connection& conn) {
                        db::createSchema(conn);
                        db::loadDemoData(conn);
                      });
}

}  // namespace testsupport
