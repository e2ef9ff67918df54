/*
 * Tests the stored-procedure catalog: registerProcedures fills data::ProcedureCatalog, and the
 * GUID procedure is called both through a StoredProc with named parameters and through call text
 * in a Query. The helper tests check paramMarks, which finds the :name marks in SQL. They also
 * check addListing, which registers a select whose marks are bound from parameters of the same
 * names.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "database/procedures.h"
#include "database/procedures/proc_util.h"
#include "platform/data/dataset.h"
#include "tests/support/deployment_db.h"

namespace {

// An upper-case version 4 GUID: the third group starts with 4 and the fourth with 8, 9, A or B.
const std::regex kGuid("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$");

TEST(Procedures, RegisteringTwiceKeepsOneOfEach) {
  // Called once first so that the list taken next already holds every procedure, whichever test
  // ran before.
  db::registerProcedures();
  auto before = data::ProcedureCatalog::instance().names();
  db::registerProcedures();
  EXPECT_EQ(data::ProcedureCatalog::instance().names(), before);
  // The lookup uses the upper-case name while the StoredProc below uses lower case, and both find
  // the procedure.
  EXPECT_NE(data::ProcedureCatalog::instance().find("USP_GENERATE_GUID;1"), nullptr);
}

TEST(Procedures, GenerateGuidThroughStoredProc) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  data::StoredProc sp(&conn, "usp_generate_guid;1");
  sp.prepare();
  // The parameter list is read after prepare has run.
  const data::Param* p = sp.params().find("guidout");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->direction(), data::ParamDirection::InputOutput);
  EXPECT_EQ(p->size(), 50);
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    sp.execProc();
    // Looked up as "Guidout" while find used "guidout", so name matching here ignores case.
    std::string g = sp.paramByName("Guidout").asString();
    EXPECT_TRUE(std::regex_match(g, kGuid)) << g;
    seen.insert(g);
  }
  // Twenty calls give twenty different values.
  EXPECT_EQ(seen.size(), 20u);
}

TEST(Procedures, GenerateGuidThroughCallText) {
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  data::Query q(&conn, "{:RETURN_VALUE = CALL usp_generate_guid;1 (:guidout)}");
  // The output parameter is given an empty string before execute.
  q.paramByName("guidout").setAsString("");
  q.execute();
  EXPECT_TRUE(std::regex_match(q.paramByName("guidout").asString(), kGuid));
  EXPECT_EQ(q.paramByName("RETURN_VALUE").asInteger(), 0);
}

TEST(ProcedureHelpers, FindsParameterMarks) {
  struct Case { const char* sql; std::vector<std::string> marks; };
  // Duplicates count once, in the spelling of their first use (:a then :A). Marks inside quotes
  // are skipped, a :: cast is no mark, and a lone colon followed by a space gives none.
  const Case cases[] = {
      {"select * from t where a = :a and b = :B_2", {"a", "B_2"}},
      {"select * from t where a = :a or a2 = :A", {"a"}},
      {"select ':x', \":y\" from t where d = :d", {"d"}},
      {"select a::text from t where e = :e", {"e"}},
      {"select 1 : 2", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(db::proc::paramMarks(c.sql), c.marks) << c.sql;
}

// A listing registered with the helper binds its marks from the parameters of the same names.
TEST(ProcedureHelpers, ListingBindsFromItsParameters) {
  using namespace db::proc;
  auto& cat = data::ProcedureCatalog::instance();
  addListing(cat, "test_categories_of_company", {intIn("company_id"), textIn("prefix", 10)},
             "select category_name from category where company_id = :company_id "
             "and category_name like :prefix order by category_name");
  auto tdb = testsupport::deploymentDatabase();
  data::Connection conn(tdb.uri());
  data::StoredProc sp(&conn, "test_categories_of_company;1");
  sp.prepare();
  sp.paramByName("company_id").setAsInteger(1);
  // prefix is the LIKE pattern, so the % wildcard comes from the caller.
  sp.paramByName("prefix").setAsString("s%");
  sp.open();
  std::vector<std::string> names;
  for (sp.first(); !sp.eof(); sp.next()) names.push_back(sp.field("category_name").asString());
  EXPECT_EQ(names, (std::vector<std::string>{"Services", "Storage"}));
  // Closed and opened again so that the new company id is bound for the second run, which returns
  // no rows.
  sp.close();
  sp.paramByName("company_id").setAsInteger(2);
  sp.open();
  EXPECT_EQ(sp.recordCount(), 0);
}

}  // namespace
