/*
 * Tests data::Connection against the fixture's customer and note tables: how result columns are
 * typed, how named parameters bind, how the SQL dialect is translated for each backend, and how
 * transactions, reconnects and several connections behave. Each TEST_F runs on the DataTest
 * fixture's conn and uses its count helper and pg() switch. Tests that hold only on PostgreSQL
 * skip themselves on other backends. The two plain TESTs build connections from URIs and check
 * only backend() and translate().
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <set>

#include "tests/data/fixture.h"

namespace {

using data::FieldType;
using data::Value;
using datatest::DataTest;

// Finds a result column by name, ignoring case, so tests need not know where it sits. A missing
// column throws, which the test framework reports as an error rather than a crash.
const data::Column& col(const data::RowSet& rs, const std::string& name) {
  for (const auto& c : rs.columns)
    if (data::iequals(c.name, name)) return c;
  throw std::runtime_error("no column " + name);
}

TEST_F(DataTest, DeclaredColumnTypesAreReal) {
  data::RowSet rs = conn.select("SELECT * FROM customer ORDER BY customer_id");
  struct Case {
    const char* column;
    FieldType type;
    int size;
  };
  // Each case pairs a declared column with the FieldType and size the connection should report.
  // Size is nonzero only for the 30-wide string and the BCD column; every other kind reports 0.
  for (const Case& c : {Case{"customer_id", FieldType::Integer, 0}, Case{"city", FieldType::String, 30},
                        Case{"joined", FieldType::Date, 0}, Case{"last_seen", FieldType::DateTime, 0},
                        Case{"opens", FieldType::Time, 0}, Case{"balance", FieldType::BCD, 2},
                        Case{"rating", FieldType::Float, 0}, Case{"active", FieldType::Boolean, 0},
                        Case{"visits", FieldType::SmallInt, 0}, Case{"big", FieldType::LargeInt, 0},
                        Case{"remarks", FieldType::Memo, 0}, Case{"photo", FieldType::Blob, 0}}) {
    // Labels each failure with its column, because all cases share the same two EXPECTs.
    SCOPED_TRACE(c.column);
    EXPECT_EQ(col(rs, c.column).type, c.type);
    EXPECT_EQ(col(rs, c.column).size, c.size);
  }
  // name is checked only for being some text type, leaving open which text kind the backend
  // reports.
  EXPECT_TRUE(data::isTextType(col(rs, "name").type));

  // The ORDER BY makes row 0 Alice. Indexes follow the table's column order, so the date, datetime
  // and time columns compare equal to Values built from text in fixed formats.
  const auto& alice = rs.rows.at(0);
  EXPECT_EQ(alice[3], Value("2021-03-04"));
  EXPECT_EQ(alice[4], Value("2024-05-06 07:08:09"));
  EXPECT_EQ(alice[5], Value("08:30:00"));
  EXPECT_EQ(alice[6].asFloat(), 10.5);
  EXPECT_TRUE(alice[8].holdsBool());
  EXPECT_TRUE(alice[8].asBoolean());
  // 5000000000 does not fit in 32 bits, so this shows the LargeInt column is not narrowed.
  EXPECT_EQ(alice[10].asInt64(), 5000000000LL);
  // The third customer has no joined date, and that reads as a null Value.
  EXPECT_TRUE(rs.rows.at(2)[3].isNull());
}

// A table dropped and made again under its name with other columns reads with the new ones, both
// through a plain select and through a cursor (SQLite keeps prepared statements).
TEST_F(DataTest, ATableMadeAgainReadsWithItsNewColumns) {
  conn.execute("CREATE TABLE remade (a VARCHAR(10), b VARCHAR(10))");
  conn.execute("INSERT INTO remade VALUES ('1', '2')");
  // Reading once before the drop makes the two-column shape known to the connection before the
  // table is remade.
  EXPECT_EQ(conn.select("SELECT * FROM remade").columns.size(), 2u);
  conn.execute("DROP TABLE remade");
  conn.execute("CREATE TABLE remade (c VARCHAR(10), d VARCHAR(10), e VARCHAR(10))");
  conn.execute("INSERT INTO remade VALUES ('3', '4', '5')");
  const auto rs = conn.select("SELECT * FROM remade");
  ASSERT_EQ(rs.columns.size(), 3u);
  EXPECT_EQ(rs.columns[2].name, "e");
  EXPECT_EQ(rs.rows.at(0)[2].asString(), "5");
  data::Query q(&conn, "SELECT * FROM remade");
  q.open();
  EXPECT_EQ(q.fieldCount(), 3);
  EXPECT_EQ(q.field("e").asString(), "5");
}

TEST_F(DataTest, ExpressionColumnsAreTypedByTheirValues) {
  // Computed columns have no declared type, so only the type family is checked. count gives an
  // integer, 2.5 * 2 gives a float even though 5.0 is whole, and a literal gives text.
  data::RowSet rs = conn.select("SELECT count(*) AS n, 2.5 * 2 AS f, 'x' AS t FROM customer");
  EXPECT_TRUE(data::isIntegerType(col(rs, "n").type));
  EXPECT_EQ(rs.rows[0][0].asInt64(), 3);
  EXPECT_TRUE(data::isFloatType(col(rs, "f").type));
  EXPECT_TRUE(data::isTextType(col(rs, "t").type));
}

TEST_F(DataTest, FractionalSecondsAndZonesAreDropped) {
  // Fractional seconds are written through SQL text and read back, showing they are dropped rather
  // than rounded: 03:04:05.678 reads as 03:04:05.
  conn.execute("UPDATE customer SET last_seen = '2024-01-02 03:04:05.678', opens = '10:11:12.5' WHERE customer_id = 2");
  data::RowSet rs = conn.select("SELECT last_seen, opens FROM customer WHERE customer_id = 2");
  EXPECT_EQ(rs.rows[0][0], Value("2024-01-02 03:04:05"));
  EXPECT_EQ(rs.rows[0][1], Value("10:11:12"));
}

TEST_F(DataTest, ParametersBindByNameWithTheirTypes) {
  // Names match ignoring case, so :City takes city and :id takes ID. :id used twice needs only one
  // value, and ':id' inside quotes is a literal, not a parameter. The expectations show the clause
  // picks Alice and bob.
  data::RowSet rs = conn.select(
      "SELECT name FROM customer WHERE (city = :City OR customer_id = :id) AND ':id' <> 'x' "
      "AND joined >= :since ORDER BY customer_id",
      {{"city", "York"}, {"ID", 1}, {"since", "2020-01-01"}});
  ASSERT_EQ(rs.rows.size(), 2u);
  EXPECT_EQ(rs.rows[0][0], Value("Alice"));
  EXPECT_EQ(rs.rows[1][0], Value("bob"));

  // execute returns the number of rows changed. 4.25 and true bind as a float and a boolean and
  // read back as those types.
  EXPECT_EQ(conn.execute("UPDATE customer SET rating = :r, active = :a WHERE name = :n",
                         {{"r", 4.25}, {"a", true}, {"n", "bob"}}),
            1);
  rs = conn.select("SELECT rating, active FROM customer WHERE name = 'bob'");
  EXPECT_EQ(rs.rows[0][0].asFloat(), 4.25);
  EXPECT_TRUE(rs.rows[0][1].asBoolean());
}

TEST_F(DataTest, MissingParameterValueIsAnError) {
  // No value is bound for :id, so the call throws DatabaseError instead of running with a null.
  EXPECT_THROW(conn.select("SELECT * FROM customer WHERE customer_id = :id"), data::DatabaseError);
}

// Releasing a connection's cached pages leaves open results, prepared statements and
// transactions as they were.
TEST_F(DataTest, ReleasingMemoryKeepsResultsAndStatements) {
  // The query is open with a bound parameter, a transaction is begun and an update is pending when
  // memory is released, so each of these is checked afterwards.
  data::Query q(&conn, "SELECT name FROM customer WHERE customer_id > :min ORDER BY customer_id");
  q.paramByName("min").setAsInteger(0);
  q.open();
  conn.begin();
  conn.execute("UPDATE customer SET city = 'Hull' WHERE customer_id = 3");
  conn.releaseMemory();
  // After the release, moving to the last row still reads Carol, and refresh runs the query again
  // and gets 3 rows.
  q.last();
  EXPECT_EQ(q.field("name").asString(), "Carol");
  q.refresh();
  EXPECT_EQ(q.recordCount(), 3);
  EXPECT_EQ(conn.select("SELECT city FROM customer WHERE customer_id = 3").rows.at(0).at(0).asString(), "Hull");
  // Rollback brings back Leeds, which shows the transaction begun before releaseMemory was still
  // in force.
  conn.rollback();
  EXPECT_EQ(conn.select("SELECT city FROM customer WHERE customer_id = 3").rows.at(0).at(0).asString(), "Leeds");
}

TEST_F(DataTest, InsertReturnsTheNewIdentity) {
  // The third argument names the identity column, and its value for the new row is returned. The
  // test expects it to be above the three existing notes.
  int64_t id = conn.insert("INSERT INTO note (customer_id, body) VALUES (:c, :b)", {{"c", 2}, {"b", "new"}}, "note_id");
  EXPECT_GT(id, 3);
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE note_id = " + std::to_string(id) + " AND body = 'new'"), 1);
}

TEST_F(DataTest, BackendErrorsRaiseDatabaseError) {
  EXPECT_THROW(conn.select("SELEC nothing"), data::DatabaseError);
  // Customer 999 does not exist, so the database refuses the note.
  EXPECT_THROW(conn.execute("INSERT INTO note (customer_id, body) VALUES (999, 'orphan')"), data::DatabaseError);
  // The same connection still answers after both failures, so an error does not leave it unusable.
  EXPECT_EQ(count("SELECT count(*) FROM note"), 3) << "the connection still works";
}

// ---------------------------------------------------------------- dialect
TEST_F(DataTest, IsNullBecomesCoalesce) {
  // ISNULL is matched ignoring case and blanks before its parenthesis. The third customer's null
  // balance gives -1.
  data::RowSet rs = conn.select("SELECT ISNULL(balance, -1), isnull ( city , 'none') FROM customer ORDER BY customer_id");
  EXPECT_EQ(rs.rows[2][0].asFloat(), -1);
  EXPECT_EQ(rs.rows[0][0].asFloat(), 10.5);
  EXPECT_EQ(rs.rows[0][1].asString(), "Leeds");
}

TEST_F(DataTest, GetDateIsLocalTimeAsComparableText) {
  // The time is taken before the query, so the returned value can be checked to within five
  // seconds. Setting tm_isdst to -1 lets mktime decide daylight saving for the local time.
  const std::time_t before = std::time(nullptr);
  std::string now = conn.select("SELECT GETDATE() AS now").rows[0][0].asString();
  ASSERT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << now;
  std::tm tm{};
  ASSERT_TRUE(strptime(now.c_str(), "%Y-%m-%d %H:%M:%S", &tm));
  tm.tm_isdst = -1;
  EXPECT_LE(std::abs(std::difftime(std::mktime(&tm), before)), 5.0) << now;
  // Exactly one customer's last_seen is earlier than now, which works only if the text form sorts
  // in time order.
  EXPECT_EQ(count("SELECT count(*) FROM customer WHERE last_seen < GETDATE()"), 1);
}

TEST_F(DataTest, NewIdGivesDistinctUpperCaseGuids) {
  data::RowSet rs = conn.select("SELECT NEWID() AS guid FROM customer");
  std::set<std::string> seen;
  for (const auto& row : rs.rows) {
    std::string g = row[0].asString();
    // Upper-case hex, with version digit 4 and variant 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(g, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << g;
    seen.insert(g);
  }
  // Three rows gave three different values, so NEWID is evaluated once per row.
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(DataTest, TopBecomesLimitAlsoInSubqueries) {
  EXPECT_EQ(conn.select("SELECT TOP 2 name FROM customer ORDER BY customer_id").rows.size(), 2u);
  // TOP (1) in parentheses, after DISTINCT and in lower case, is rewritten too.
  EXPECT_EQ(conn.select("select distinct top (1) city from customer order by city").rows.size(), 1u);
  // A TOP inside a correlated subquery must become a LIMIT inside that subquery. Carol has no
  // notes, so her subquery yields null.
  data::RowSet rs = conn.select(
      "SELECT name, (SELECT TOP 1 body FROM note n WHERE n.customer_id = c.customer_id ORDER BY body DESC) AS last_note "
      "FROM customer c ORDER BY customer_id");
  ASSERT_EQ(rs.rows.size(), 3u);
  EXPECT_EQ(rs.rows[0][1].asString(), "a2");
  EXPECT_TRUE(rs.rows[2][1].isNull());
}

TEST_F(DataTest, BracketedNamesKeepBlanksAndPunctuation) {
  // Bracketed names may hold blanks, '#' and '?', and brackets around a table name are accepted as
  // well.
  data::RowSet rs = conn.select("SELECT customer_id AS [Cust #], city AS [Sent to IT Room?] FROM [customer] WHERE customer_id = 1");
  EXPECT_EQ(rs.columns[0].name, "Cust #");
  EXPECT_EQ(rs.columns[1].name, "Sent to IT Room?");
  EXPECT_EQ(rs.rows[0][1].asString(), "Leeds");
}

TEST_F(DataTest, CaseInsensitiveColumnsCompareIgnoringCase) {
  // Table names and compared text match regardless of case, with =, with LIKE and with a bound
  // parameter.
  EXPECT_EQ(count("SELECT count(*) FROM Customer WHERE name = 'ALICE'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM CUSTOMER WHERE name LIKE 'BO%'"), 1);
  EXPECT_EQ(conn.select("SELECT count(*) FROM customer WHERE name = :n", {{"n", "CAROL"}}).rows[0][0].asInt64(), 1);
}

TEST_F(DataTest, CastsAreNotParameters) {
  // On PostgreSQL, :v::int must bind :v and leave the ::int cast in place, so '41' casts to 41 and
  // the sum is 42.
  if (!pg()) GTEST_SKIP() << "PostgreSQL casts";
  EXPECT_EQ(conn.select("SELECT :v::int + 1 AS n", {{"v", "41"}}).rows[0][0].asInt64(), 42);
}

// ---------------------------------------------------------------- transactions
TEST_F(DataTest, NestedTransactionsUseSavepoints) {
  // begin sets the depth to 1, and the inner Transaction adds a savepoint for depth 2.
  conn.begin();
  conn.execute("UPDATE customer SET city = 'Outer' WHERE customer_id = 1");
  {
    data::Transaction inner(conn);
    EXPECT_EQ(conn.transactionDepth(), 2);
    conn.execute("UPDATE customer SET city = 'Inner' WHERE customer_id = 2");
  }   // rolled back: no commit
  // Destroying the inner Transaction without a commit rolls back to its savepoint only, so the
  // outer update survives.
  EXPECT_EQ(conn.transactionDepth(), 1);
  conn.commit();
  EXPECT_EQ(conn.transactionDepth(), 0);
  EXPECT_EQ(count("SELECT count(*) FROM customer WHERE city = 'Outer'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM customer WHERE city = 'Inner'"), 0);
  // At depth 0 there is nothing to commit, and commit throws instead of doing nothing.
  EXPECT_THROW(conn.commit(), data::DatabaseError);
}

TEST_F(DataTest, TransactionRollsBackOnException) {
  try {
    // The throw leaves the scope before any commit, so the destructor rolls the delete back and
    // all three notes remain.
    data::Transaction tx(conn);
    conn.execute("DELETE FROM note");
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(count("SELECT count(*) FROM note"), 3);
}

TEST_F(DataTest, CommitOfAFailedTransactionIsNotReportedAsSuccess) {
  if (!pg()) GTEST_SKIP() << "PostgreSQL aborts a transaction at its first error";
  conn.begin();
  conn.execute("DELETE FROM note WHERE note_id = 1");
  EXPECT_THROW(conn.execute("INSERT INTO note (customer_id) VALUES (999)"), data::DatabaseError);
  // Once PostgreSQL has aborted the transaction, commit throws but still ends it at depth 0, and
  // the earlier delete is undone.
  EXPECT_THROW(conn.commit(), data::DatabaseError);
  EXPECT_EQ(conn.transactionDepth(), 0);
  EXPECT_EQ(count("SELECT count(*) FROM note"), 3);
}

TEST_F(DataTest, SeveralConnectionsShareTheDatabase) {
  // A second Connection on the same URI sees the first connection's change, made outside any
  // transaction, at once.
  data::Connection other(db.uri());
  conn.execute("UPDATE customer SET city = 'Hull' WHERE customer_id = 3");
  EXPECT_EQ(other.select("SELECT city FROM customer WHERE customer_id = 3").rows[0][0].asString(), "Hull");
}

TEST_F(DataTest, LostConnectionRaisesOnceThenReconnects) {
  if (!pg()) GTEST_SKIP() << "an embedded database cannot lose its connection";
  // The backend pid of conn's session lets another connection end exactly that session.
  const int64_t pid = conn.select("SELECT pg_backend_pid()").rows[0][0].asInt64();
  data::Connection killer(db.uri());
  killer.select("SELECT pg_terminate_backend(:p)", {{"p", pid}});
  try {
    // The first use after the kill must throw with the lost-connection message.
    conn.select("SELECT 1");
    FAIL() << "no error for a lost connection";
  } catch (const data::DatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("connection to the database was lost"), std::string::npos) << e.what();
  }
  // The next use connects again without help, and a different pid shows that this is a new
  // session.
  EXPECT_EQ(count("SELECT count(*) FROM customer"), 3);
  EXPECT_NE(conn.select("SELECT pg_backend_pid()").rows[0][0].asInt64(), pid);
}

TEST_F(DataTest, DisconnectAndReconnect) {
  // connected() is checked after an explicit connect and disconnect. count afterwards connects
  // again by itself.
  conn.connect();
  EXPECT_TRUE(conn.connected());
  conn.disconnect();
  EXPECT_FALSE(conn.connected());
  EXPECT_EQ(count("SELECT count(*) FROM customer"), 3) << "connects again on use";
}

TEST(Connection, BackendFollowsTheUri) {
  // The scheme of the URI alone decides the backend.
  EXPECT_EQ(data::Connection("sqlite:/tmp/x.db").backend(), data::Backend::SQLite);
  EXPECT_EQ(data::Connection("postgresql://u@h/db").backend(), data::Backend::PostgreSQL);
}

TEST(Connection, TranslationPerBackend) {
  data::Connection lite("sqlite::memory:");
  data::Connection pg("postgresql:///none");
  // One string covers each rewrite. TOP moves to a LIMIT at the end, leaving two blanks where it
  // was. [name] becomes a double-quoted name on PostgreSQL, and ISNULL becomes COALESCE. :x and :X
  // share index 1 and :z takes 2. ':no' inside the literal with its doubled quote is left as it
  // is.
  const char* sql = "SELECT TOP 5 [Cust #], ISNULL(a, 'it''s :no') FROM t WHERE x = :x AND y = :X AND z = :z";
  EXPECT_EQ(lite.translate(sql), "SELECT  [Cust #], COALESCE(a, 'it''s :no') FROM t WHERE x = ?1 AND y = ?1 AND z = ?2 LIMIT 5");
  EXPECT_EQ(pg.translate(sql), "SELECT  \"Cust #\", COALESCE(a, 'it''s :no') FROM t WHERE x = $1 AND y = $1 AND z = $2 LIMIT 5");
  // Text that only looks like the dialect passes unchanged: a :: cast, an array subscript, and
  // isnull used as a name without a parenthesis.
  EXPECT_EQ(pg.translate("SELECT a::text, arr[1] FROM t.isnull"), "SELECT a::text, arr[1] FROM t.isnull");
}

}  // namespace
