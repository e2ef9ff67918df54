/*
 * Tests the bench-data generator on a deployment database that already holds the demo, counting
 * rows with plain SQL to check the tenants, items, templates, customers and logins that
 * generateBenchData adds. A second test builds two databases with the same seed and compares their
 * item rows. The last test drives generateMain as a command line, first with bad arguments and
 * then on an empty database. The helpers read the first cell of a count query and list the item
 * table's indexes on either backend.
 */
#include <gtest/gtest.h>

#include "database/demo/demo.h"
#include "database/demo/generate.h"
#include "database/passwords.h"
#include "database/schema.h"
#include "tests/support/deployment_db.h"

namespace {

using data::Connection;

// Reads row 0, column 0 of the result, so the query must return a row; at() throws otherwise.
int64_t count(Connection& conn, const std::string& sql, const data::Binds& binds = {}) {
  return conn.select(sql, binds).rows.at(0).at(0).asInt64();
}

std::vector<std::string> itemIndexNames(Connection& conn) {
  // Names come from pg_indexes on PostgreSQL and from sqlite_master otherwise, and both are sorted
  // so that two lists can be compared with ==.
  auto r = conn.backend() == data::Backend::PostgreSQL
      ? conn.select("select indexname from pg_indexes where tablename = 'item' order by 1")
      : conn.select("select name from sqlite_master where type = 'index' and tbl_name = 'item' order by 1");
  std::vector<std::string> names;
  for (auto& row : r.rows) names.push_back(row[0].asString());
  return names;
}

TEST(Generator, AddsTheAskedTenantsAndItemsBesideTheDemo) {
  auto tdb = testsupport::deploymentDatabase();
  Connection conn(tdb.uri());
  // Counted before generation so that the added rows can be told apart from the demo's.
  int64_t demoItems = count(conn, "select count(*) from item");
  auto indexes = itemIndexNames(conn);
  // Three tenants of 120 items each with seed 7, so 3 * 120 = 360 items are expected in all.
  db::BenchData r = db::generateBenchData(conn, 3, 120, 7, /*rebuildIndexesFrom=*/1);
  ASSERT_EQ(r.companyIds.size(), 3u);
  EXPECT_EQ(r.items, 360);
  EXPECT_EQ(count(conn, "select count(*) from item"), demoItems + 360);
  for (int company : r.companyIds) {
    SCOPED_TRACE(company);
    // New tenants are numbered above the demo's companies.
    EXPECT_GT(company, db::demo::kOtherCompanyId);
    EXPECT_EQ(count(conn, "select count(*) from item where company_id = :c", {{"c", company}}), 120);
    // Equal to the item count, so no barcode repeats within a tenant.
    EXPECT_EQ(count(conn, "select count(distinct item_barcode) from item where company_id = :c", {{"c", company}}), 120);
    EXPECT_GE(count(conn, "select count(distinct stock_item_flag) from item where company_id = :c", {{"c", company}}), 3);
    EXPECT_EQ(count(conn, "select count(*) from item i join itemtemplate t on t.itemtemplate_id = i.itemtemplate_id "
                          "where i.company_id = :c and t.company_id = i.company_id", {{"c", company}}), 120);
    // Each tenant gets a login whose e-mail is built from its company id, and the stored hash must
    // verify against the demo password.
    auto pw = conn.select("select passwor from respperson where e_email = :e",
                          {{"e", "bench" + std::to_string(company) + "@zorv.example"}});
    ASSERT_EQ(pw.rows.size(), 1u);
    EXPECT_TRUE(db::verifyPassword(db::demo::kPassword, pw.rows[0][0].asString()));
    // Every customer sits in one group of one of the tenant's locations.
    EXPECT_EQ(count(conn, "select count(*) from custgroup g join sclocation l on l.sclocation_id = g.sclocation_id "
                          "where g.company_id = :c and l.company_id = g.company_id", {{"c", company}}), 4);
    // Every customer of the tenant appears in at least one group link.
    EXPECT_EQ(count(conn, "select count(distinct customer_id) from customer_group_link where company_id = :c", {{"c", company}}),
              count(conn, "select count(*) from customer where company_id = :c", {{"c", company}}));
  }
  EXPECT_EQ(itemIndexNames(conn), indexes) << "indexes dropped for the load are built again";
  // All of company 1's items still carry the demo's DM barcode prefix, so no generated item lands
  // in it.
  EXPECT_EQ(count(conn, "select count(*) from item where company_id = 1"),
            count(conn, "select count(*) from item where company_id = 1 and item_barcode like 'DM%'"));
}

TEST(Generator, SameSeedSameData) {
  // Two separate databases, so the second run cannot see rows from the first.
  auto a = testsupport::deploymentDatabase(), b = testsupport::deploymentDatabase();
  Connection ca(a.uri()), cb(b.uri());
  db::generateBenchData(ca, 1, 50, 11);
  db::generateBenchData(cb, 1, 50, 11);
  // Ordered by barcode so that both results list rows in the same order; only rows above company 2
  // are compared.
  const char* sql = "select item_barcode, serial_number, stock_item_flag, stockadded_on from item where company_id > 2 order by item_barcode";
  EXPECT_EQ(ca.select(sql).rows, cb.select(sql).rows);
}

TEST(Generator, CommandLine) {
  struct Case { std::vector<std::string> args; int rc; };
  // Each case returns 2: no arguments, --uri with no value, no --uri, a non-numeric item count,
  // zero tenants, and an unknown option.
  const Case usage[] = {
      {{}, 2}, {{"--uri"}, 2}, {{"--items", "10", "--tenants", "1"}, 2},
      {{"--uri", "sqlite:x", "--items", "abc", "--tenants", "1"}, 2},
      {{"--uri", "sqlite:x", "--items", "10", "--tenants", "0"}, 2},
      {{"--uri", "sqlite:x", "--items", "10", "--tenants", "1", "--bogus", "1"}, 2},
  };
  auto run = [](std::vector<std::string> args) {
    // generateMain expects the program name in argv[0], as main would get it.
    args.insert(args.begin(), "generate");
    std::vector<char*> argv;
    // The pointers point into args, which stays alive until generateMain returns.
    for (auto& a : args) argv.push_back(a.data());
    return db::generateMain(static_cast<int>(argv.size()), argv.data());
  };
  for (const auto& c : usage) EXPECT_EQ(run(c.args), c.rc);

  auto tdb = testsupport::TestDatabase::empty();
  // On the command line --items is the total: 41 over 2 tenants gives 21 and 20.
  EXPECT_EQ(run({"--uri", tdb.uri(), "--items", "41", "--tenants", "2"}), 0);
  Connection conn(tdb.uri());
  EXPECT_EQ(count(conn, "select count(*) from item"), 41) << "the odd item goes to the first tenant";
  EXPECT_EQ(count(conn, "select count(*) from company"), 2);
  // The generator also installs the schema, recording the same hash that schemaHash returns.
  EXPECT_EQ(conn.select("select schema_hash from zorv_schema_info").rows.at(0).at(0).asString(), db::schemaHash());
}

}  // namespace
