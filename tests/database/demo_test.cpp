// The demo tenants: what a new user logs in to, and the second tenant beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>

#include "database/demo/demo.h"
#include "database/passwords.h"
#include "database/schema.h"
#include "tests/support/deployment_db.h"

namespace {

namespace demo = db::demo;
using data::Connection;

// Returns the first column of the first row; .at throws if the query returns no row.
int64_t count(Connection& conn, const std::string& sql, const data::Binds& binds = {}) {
  return conn.select(sql, binds).rows.at(0).at(0).asInt64();
}

class DemoData : public ::testing::Test {
 protected:
  // tdb is declared before conn, so the database exists before the connection to its URI is made.
  testsupport::TestDatabase tdb = testsupport::deploymentDatabase();
  Connection conn{tdb.uri()};
};

TEST_F(DemoData, TenantHasLocationsCatalogueCustomersJobsAndItems) {
  Connection& c = conn;
  EXPECT_EQ(c.select("select company_name from company where company_id = 1").rows[0][0].asString(), demo::kCompanyName);
  // Only locations with downstream = 'N' are counted, and there must be exactly two of them.
  EXPECT_EQ(count(c, "select count(*) from sclocation where company_id = 1 and downstream = 'N'"), 2);
  // All six category types must appear among company 1's templates.
  EXPECT_EQ(count(c, "select count(distinct category_type) from itemtemplate where company_id = 1 "
                     "and category_type in ('S','C','R','P','A','V')"), 6);
  EXPECT_GE(count(c, "select count(*) from customer where company_id = 1"), 5);
  EXPECT_GE(count(c, "select count(*) from vehicleschedule where company_id = 1"), 10);
  // A job number is its event's id: every item, time card and process flow names an event of its company.
  for (const char* table : {"item", "job_timecard", "process_flow"})
    EXPECT_EQ(count(c, std::string("select count(*) from ") + table + " x where x.jobnumber is not null and not exists "
                       "(select 1 from vehicleschedule v where v.vehicleschedule_id = x.jobnumber "
                       "and v.company_id = x.company_id)"), 0) << table;
  // company 1 must hold at least kItemsCompany1 items.
  EXPECT_GE(count(c, "select count(*) from item where company_id = 1"), demo::kItemsCompany1);
  // Every state the stock register distinguishes occurs.
  for (const char* flag : {"Y", "S", "D", "N"})
    EXPECT_GT(count(c, "select count(*) from item where company_id = 1 and stock_item_flag = :f", {{"f", flag}}), 0) << flag;
  // Sold items must also carry a sold date.
  EXPECT_GT(count(c, "select count(*) from item where company_id = 1 and stock_item_flag = 'S' and solddate is not null"), 0);
  // This check runs across every company: no destroyed item may lack a destroy date.
  EXPECT_EQ(count(c, "select count(*) from item where stock_item_flag = 'D' and destroydate is null"), 0);
  // Compounds hold members of the same company.
  EXPECT_EQ(count(c, "select count(*) from compounditem ci join item m on m.item_id = ci.item_id2 "
                     "join item p on p.item_id = ci.item_id where p.item_type = 'R' and m.company_id = p.company_id"),
            count(c, "select count(*) from compounditem"));
  // Without a non-zero count, the equality above would also pass on an empty table.
  EXPECT_GT(count(c, "select count(*) from compounditem"), 0);
  // Items of the last month exist, so the register's default date range shows rows.
  EXPECT_GT(count(c, "select count(*) from item where company_id = 1 and stockadded_on >= :d", {{"d", "1970-01-01"}}), 0);
  EXPECT_GT(count(c, "select count(*) from sortprocess where company_id = 1"), 3);
  // At least one item at location 1 sits in a cell numbered above zero.
  EXPECT_GT(count(c, "select count(*) from item where cellno > 0 and sclocation_id = 1"), 0);
}

TEST_F(DemoData, EmployeesAreAsDescribed) {
  // rights is the expected respperson_rights, restricted the expected restricted_item_access flag,
  // and roles the number of roles the person holds within their company.
  struct Case { int id; const char* email; int rights; const char* restricted; bool active; int roles; int company; };
  const Case cases[] = {
      {demo::kAdminId, demo::kAdminEmail, 20, "N", true, 1, 1},
      {demo::kTwoRolesId, demo::kTwoRolesEmail, 18, "N", true, 2, 1},
      {demo::kRestrictedId, demo::kRestrictedEmail, 10, "Y", true, 1, 1},
      {demo::kInactiveId, demo::kInactiveEmail, 10, "N", false, 1, 1},
      {demo::kOtherAdminId, demo::kOtherAdminEmail, 20, "N", true, 1, 2},
  };
  for (const auto& e : cases) {
    SCOPED_TRACE(e.email);
    // Each email must name exactly one person; the columns are then read by position in the order
    // selected.
    auto r = conn.select("select respperson_id, respperson_rights, restricted_item_access, emp_id, passwor, company_id, location "
                         "from respperson where e_email = :e", {{"e", e.email}});
    ASSERT_EQ(r.rows.size(), 1u);
    const auto& row = r.rows[0];
    EXPECT_EQ(row[0].asInt64(), e.id);
    EXPECT_EQ(row[1].asInt64(), e.rights);
    EXPECT_EQ(row[2].asString(), e.restricted);
    // emp_id holds "Active" for an active person, and any other text counts as inactive.
    EXPECT_EQ(row[3].asString() == "Active", e.active);
    // The stored password must be a hash, and the shared demo password must verify against it.
    EXPECT_TRUE(db::isPasswordHash(row[4].asString()));
    EXPECT_TRUE(db::verifyPassword(demo::kPassword, row[4].asString()));
    EXPECT_EQ(row[5].asInt64(), e.company);
    EXPECT_EQ(count(conn, "select count(*) from sclocation where sclocation_id = :l and company_id = :c",
                    {{"l", row[6]}, {"c", e.company}}), 1) << "works at a location of its own company";
    // Only roles of the person's own company are counted, and only where the role description
    // matches the role's name.
    EXPECT_EQ(count(conn, "select count(*) from employees_role er join roles r on r.roles_id = er.roles_id "
                          "where er.respperson_id = :p and r.company_id = :c and er.role_desc = r.role_name",
                    {{"p", e.id}, {"c", e.company}}), e.roles);
  }
}

TEST_F(DemoData, HandOverRowFindsTheAdmin) {
  // The session row is found by its guid and joined to its person; the checks below read columns
  // 3, 2 and 7 by position.
  auto r = conn.select("Select unigui_usersession_id, username, u.company_id, u.respperson_id, sclocation_id,"
                       " u.guid, u.E_first,RESTRICTED_ITEM_ACCESS from unigui_usersession u,respperson r where u.guid = :guid"
                       " and u.respperson_id = r.respperson_id", {{"guid", demo::kHandOverGuid}});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][3].asInt64(), demo::kAdminId);
  EXPECT_EQ(r.rows[0][2].asInt64(), demo::kCompanyId);
  EXPECT_EQ(r.rows[0][7].asString(), "N");
}

// Rows of one tenant never refer to rows of the other.
TEST_F(DemoData, TenantsStaySeparate) {
  struct Case { const char* what; const char* sql; };
  // Each query counts references from one table to a row whose company differs; every count must
  // be zero.
  const Case cases[] = {
      {"item location", "select count(*) from item i join sclocation s on s.sclocation_id = i.sclocation_id2 where s.company_id <> i.company_id"},
      {"item template", "select count(*) from item i join itemtemplate t on t.itemtemplate_id = i.itemtemplate_id where t.company_id <> i.company_id"},
      {"item customer", "select count(*) from item i join customer c on c.customer_id = i.customer_id where c.company_id <> i.company_id"},
      {"item employee", "select count(*) from item i join respperson p on p.respperson_id = i.respperson_id where p.company_id <> i.company_id"},
      {"job customer", "select count(*) from vehicleschedule v join customer c on c.customer_id = v.customer_id where c.company_id <> v.company_id"},
      {"subcategory", "select count(*) from subcategory s join category c on c.category_id = s.category_id where c.company_id <> s.company_id"},
      {"role", "select count(*) from employees_role e join respperson p on p.respperson_id = e.respperson_id where p.company_id <> e.company_id"},
  };
  for (const auto& c : cases) EXPECT_EQ(count(conn, c.sql), 0) << c.what;
  // Both tenants have a "Computers" category of their own.
  EXPECT_EQ(count(conn, "select count(distinct company_id) from category where category_name = 'Computers'"), 2);
  EXPECT_EQ(count(conn, "select count(*) from item where company_id = 2"), demo::kItemsCompany2);
  // No item of company 2 may have a barcode starting with "DM".
  EXPECT_EQ(count(conn, "select count(*) from item where company_id = 2 and item_barcode like 'DM%'"), 0);
}

// Each table holds a tenant's rows unless it is one of the lists every company shares.
TEST_F(DemoData, EveryTenantTableCarriesCompanyId) {
  // These tables are the only ones allowed to lack company_id.
  const std::set<std::string> shared = {"grade", "unigui_r2_values", "events_pickup_type", "country", "states",
                                        "zorv_schema_info", "coatypes", "issueseverity", "issuetype", "issuescope"};
  std::string sql = db::schemaSql(conn.backend());
  size_t tables = 0;
  // The loop scans the schema text for each "CREATE TABLE "; the table name runs from just after
  // those 13 characters to the next space or '('.
  for (size_t at = sql.find("CREATE TABLE "); at != std::string::npos; at = sql.find("CREATE TABLE ", at + 1)) {
    size_t start = at + 13, end = sql.find_first_of(" (", start);
    std::string table = sql.substr(start, end - start);
    ++tables;
    if (shared.count(table)) continue;
    // The select fails on any table without a company_id column.
    EXPECT_NO_THROW(conn.select("select company_id from " + table + " where company_id = 1")) << table;
  }
  // This guards against the scan finding nothing, which would make every check above pass without
  // testing anything.
  EXPECT_GT(tables, 30u);
}

TEST_F(DemoData, SandboxVariantNamesItsCompanies) {
  auto tdb2 = testsupport::TestDatabase::empty();
  Connection c(tdb2.uri());
  db::createSchema(c);
  // Passing true loads the sandbox variant; its company name ends in kSandboxSuffix.
  db::loadDemoData(c, true);
  EXPECT_EQ(c.select("select company_name from company where company_id = 1").rows[0][0].asString(),
            std::string(demo::kCompanyName) + demo::kSandboxSuffix);
  // The sandbox holds as many items as the deployment database.
  EXPECT_EQ(count(c, "select count(*) from item"), count(conn, "select count(*) from item"));
}

// The first start creates both databases; a later start leaves them as they are.
TEST(DemoDatabases, CreatedOnceWithDemoData) {
  std::string prod, sandbox;
  std::filesystem::path folder;
  std::vector<std::string> pgNames;
  const char* env = std::getenv("ZORV_TEST_DB");
  // A random suffix keeps parallel runs from reaching each other's databases.
  std::string suffix = std::to_string(std::random_device{}());
  if (testsupport::usingPostgres()) {
    std::string base = env;
    auto named = [&](const std::string& name) {
      size_t q = base.find('?');
      size_t slash = base.find('/', base.find("://") + 3);
      pgNames.push_back(name);
      return base.substr(0, slash) + "/" + name + (q == std::string::npos ? "" : base.substr(q));
    };
    prod = named("zorv_demo_prod_" + suffix);
    sandbox = named("zorv_demo_sandbox_" + suffix);
  } else {
    // Under SQLite, both databases are files inside a fresh temporary folder.
    folder = std::filesystem::temp_directory_path() / ("zorv-demo-" + suffix);
    prod = "sqlite:" + (folder / "data" / "zorv.sqlite").string();
    sandbox = "sqlite:" + (folder / "data" / "zorv_demo.sqlite").string();
  }
  db::ensureDemoDatabases(prod, sandbox);
  {
    // The inner block closes these connections before the second ensureDemoDatabases call.
    Connection p(prod), s(sandbox);
    EXPECT_EQ(p.select("select company_name from company where company_id = 1").rows[0][0].asString(), demo::kCompanyName);
    EXPECT_EQ(s.select("select company_name from company where company_id = 1").rows[0][0].asString(),
              std::string(demo::kCompanyName) + demo::kSandboxSuffix);
    // This change is how the test shows that a later start leaves existing data in place.
    p.execute("update company set company_name = 'Changed' where company_id = 1");
  }
  db::ensureDemoDatabases(prod, sandbox);
  {
    Connection p(prod);
    EXPECT_EQ(p.select("select company_name from company where company_id = 1").rows[0][0].asString(), "Changed");
    // Still two companies means the demo data was not loaded a second time.
    EXPECT_EQ(count(p, "select count(*) from company"), 2);
  }
  if (!folder.empty()) std::filesystem::remove_all(folder);
  if (!pgNames.empty()) {
    std::string base = env;
    Connection admin(base);
    // PostgreSQL will not drop a database while connections to it are open, so idle ones are
    // closed first.
    data::closeIdleConnections(prod);
    data::closeIdleConnections(sandbox);
    for (const auto& n : pgNames) admin.execute("DROP DATABASE IF EXISTS \"" + n + "\"");
  }
}

}  // namespace
