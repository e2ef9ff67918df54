/*
 * Builds a fresh deployment test database whose template name combines the schema hash and the
 * demo data version, and calls stored procedures the way the forms do, returning the executed
 * procedure so callers can read its outputs and rows.
 */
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

std::unique_ptr<data::StoredProc> callProcedure(data::Connection& conn, const std::string& proc, const ProcArgs& args) {
  auto sp = std::make_unique<data::StoredProc>(&conn, proc + ";1");
  // Parameters are set only after prepare(), because paramByName looks them up among the
  // procedure's declared parameters; args are applied in order, so a name given twice ends with
  // its last value.
  sp->prepare();
  for (const auto& [name, value] : args) sp->paramByName(name).setValue(value);
  sp->execProc();
  return sp;
}

}  // namespace testsupport
