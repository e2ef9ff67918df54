// PostgreSQL connections closed in good order are kept for the next connection to the same
// database: the next user must find a connection as new, never a broken one, and a database must
// still be droppable once its idle connections are closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/data/fixture.h"

namespace {

using datatest::DataTest;

// All these tests run against the fixture's `conn` and need a PostgreSQL server, so SetUp skips
// each of them on any other backend.
class IdleConnectionTest : public DataTest {
 protected:
  void SetUp() override {
    if (!pg()) GTEST_SKIP() << "an embedded database has no server connections to keep";
  }

  // Asks the server which backend process serves `c`; matching values before and after a reconnect
  // show that the pooled server process was handed back.
  int64_t pid(data::Connection& c) { return c.select("SELECT pg_backend_pid()").rows.at(0).at(0).asInt64(); }
  // Reads the first cell of the first row of `sql` on `conn` as a boolean; `at` throws if the
  // query returns no row.
  bool truth(const std::string& sql) { return conn.select(sql).rows.at(0).at(0).asBoolean(); }

  // Waits (a few seconds at most) until the server process `p` has ended.
  static void awaitGone(data::Connection& watcher, int64_t p) {
    // 500 polls 10 ms apart give roughly five seconds, plus the time the queries take.
    for (int i = 0; i < 500; ++i) {
      if (watcher.select("SELECT count(*) FROM pg_stat_activity WHERE pid = :p", {{"p", p}}).rows[0][0].asInt64() == 0)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // FAIL marks the test failed and returns only from this helper, so the caller goes on after
    // it.
    FAIL() << "server process " << p << " did not end";
  }
};

TEST_F(IdleConnectionTest, ATakenBackConnectionShowsNothingOfItsLastUser) {
  const std::string settings =
      "SELECT current_setting('statement_timeout') || '|' || current_setting('DateStyle') || '|' || "
      "current_setting('search_path') || '|' || current_setting('application_name')";
  // Taken before anything is changed, so the check after the reconnect can require the very same
  // string.
  const std::string settingsBefore = conn.select(settings).rows[0][0].asString();
  const int64_t before = pid(conn);

  // State that outlives a transaction, then a transaction left open with a write and a cursor.
  conn.executeScript(
      "CREATE TEMP TABLE zorv_left (x int); SET statement_timeout = 1234; SET DateStyle = 'SQL, DMY'; "
      "SET search_path = pg_catalog; SET application_name = 'previous user'; SELECT pg_advisory_lock(4242); "
      "DECLARE zorv_held CURSOR WITH HOLD FOR SELECT 1; PREPARE zorv_prepared AS SELECT 1; LISTEN zorv_channel");
  // From here a transaction, an uncommitted write and a partly read cursor are all still open when
  // `conn` disconnects, and the pool has to clean up every one of them.
  conn.begin();
  conn.execute("UPDATE public.customer SET city = 'Uncommitted' WHERE customer_id = 1");
  auto open = conn.openCursor("SELECT g FROM generate_series(1, 1000) g");
  conn.disconnect();

  conn.connect();
  // ASSERT stops the test here, because if a new process had been opened the checks below would
  // prove nothing about cleaning.
  ASSERT_EQ(pid(conn), before) << "the same server process is used again";
  EXPECT_EQ(conn.transactionDepth(), 0);
  struct Case {
    const char* what;
    const char* nothingLeft;   // true when none of it is left
  };
  for (const Case& c : {
           // Expects the fixture's city for customer 1, so it fails if the 'Uncommitted' value
           // survived the disconnect.
           Case{"the uncommitted write", "SELECT city = 'Leeds' FROM public.customer WHERE customer_id = 1"},
           Case{"the temporary table", "SELECT to_regclass('pg_temp.zorv_left') IS NULL"},
           Case{"the advisory lock", "SELECT count(*) = 0 FROM pg_locks WHERE locktype = 'advisory'"},
           Case{"the cursors", "SELECT count(*) = 0 FROM pg_cursors WHERE name <> ''"},
           Case{"the prepared statement", "SELECT count(*) = 0 FROM pg_prepared_statements"},
           Case{"the LISTEN", "SELECT count(*) = 0 FROM pg_listening_channels()"},
           Case{"the transaction", "SELECT pg_current_xact_id_if_assigned() IS NULL"},
       })
    EXPECT_TRUE(truth(c.nothingLeft)) << c.what;
  EXPECT_EQ(conn.select(settings).rows[0][0].asString(), settingsBefore);
  // Under the 'SQL, DMY' style set earlier the date would not come back in ISO form.
  EXPECT_EQ(conn.select("SELECT DATE '2024-03-05'").rows[0][0].asString(), "2024-03-05") << "the DateStyle reads";

  // The data layer's cursor carries on from where it was, on the connection taken back.
  std::vector<data::Value> cells;
  while (!open->done()) open->fetch(1000, cells);
  // `fetch` appends up to 1000 cells per call until the cursor is done; a single column over 1000
  // rows gives exactly 1000 cells.
  ASSERT_EQ(cells.size(), 1000u);
  EXPECT_EQ(cells.front().asInt64(), 1);
  EXPECT_EQ(cells.back().asInt64(), 1000);
}

TEST_F(IdleConnectionTest, ACursorsOwnTransactionIsEndedAndWritesCommitAfterReuse) {
  const int64_t before = pid(conn);
  // Opened outside any explicit transaction, the cursor runs in one of its own. After the
  // disconnect and `reset`, that transaction must be ended, or the UPDATE below would stay
  // uncommitted and hidden from `other`.
  auto open = conn.openCursor("SELECT g FROM generate_series(1, 1000) g");
  ASSERT_FALSE(open->done());
  conn.disconnect();
  open.reset();
  // Querying the disconnected `conn` connects it again, here onto the same pooled process.
  ASSERT_EQ(pid(conn), before);
  EXPECT_EQ(count("SELECT count(*) FROM pg_cursors WHERE name <> ''"), 0);
  conn.execute("UPDATE customer SET city = 'Hull' WHERE customer_id = 3");
  data::Connection other(db.uri());
  EXPECT_EQ(other.select("SELECT city FROM customer WHERE customer_id = 3").rows[0][0].asString(), "Hull");
}

TEST_F(IdleConnectionTest, AFailedTransactionIsRolledBackAndTheConnectionKept) {
  const int64_t before = pid(conn);
  conn.begin();
  conn.execute("DELETE FROM note WHERE note_id = 1");
  // The failed statement leaves the transaction aborted, so the disconnect has to roll back the
  // DELETE, which keeps three notes.
  EXPECT_THROW(conn.execute("INSERT INTO note (customer_id) VALUES (999)"), data::DatabaseError);
  conn.disconnect();
  EXPECT_EQ(data::idleConnections(db.uri()), 1u);
  ASSERT_EQ(pid(conn), before);
  EXPECT_EQ(count("SELECT count(*) FROM note"), 3);
}

TEST_F(IdleConnectionTest, AConnectionWhoseServerProcessEndedIsNeverHandedOut) {
  data::Connection killer(db.uri());
  killer.connect();
  struct Case {
    const char* when;
    bool idle;   // ended while waiting in the pool, or while still in use
  };
  // Both cases run in turn on the same `conn`; the second starts on the fresh process that the
  // first case's final query opened.
  for (const Case& c : {Case{"while idle", true}, Case{"while in use", false}}) {
    SCOPED_TRACE(c.when);
    const int64_t victim = pid(conn);
    if (c.idle) {
      conn.disconnect();
      ASSERT_EQ(data::idleConnections(db.uri()), 1u);
    }
    // `killer` is a separate connection, and the termination is only awaited afterwards, so
    // `awaitGone` polls until the process has ended.
    killer.select("SELECT pg_terminate_backend(:p)", {{"p", victim}});
    awaitGone(killer, victim);
    if (!c.idle) {
      conn.disconnect();
      EXPECT_EQ(data::idleConnections(db.uri()), 0u) << "a connection that cannot be cleaned is not kept";
    }
    EXPECT_EQ(count("SELECT count(*) FROM customer"), 3) << "the next open works at once";
    EXPECT_NE(pid(conn), victim);
  }
}

TEST_F(IdleConnectionTest, AtMostAFewIdleConnectionsAreKeptPerDatabase) {
  // `conn`'s process goes to the pool, and the first new connection takes it again, so while all
  // are open none is idle.
  conn.disconnect();
  std::vector<std::unique_ptr<data::Connection>> many;
  for (size_t i = 0; i < data::kIdleConnectionsPerUri + 3; ++i) {
    many.push_back(std::make_unique<data::Connection>(db.uri()));
    many.back()->connect();
  }
  EXPECT_EQ(data::idleConnections(db.uri()), 0u);
  // Destroying them returns every connection; three more than the limit, so the pool stops at
  // `kIdleConnectionsPerUri`.
  many.clear();
  EXPECT_EQ(data::idleConnections(db.uri()), data::kIdleConnectionsPerUri);
}

TEST_F(IdleConnectionTest, ClosingTheIdleConnectionsLetsTheDatabaseBeDropped) {
  const std::string name = conn.select("SELECT current_database()").rows[0][0].asString();
  {
    data::Connection second(db.uri());
    second.connect();
    // Both `conn` and `second` (through its destructor) disconnect here, leaving two idle
    // processes still connected to the database.
    conn.disconnect();
  }
  data::Connection admin(std::getenv("ZORV_TEST_DB"));
  EXPECT_EQ(admin.select("SELECT count(*) FROM pg_stat_activity WHERE datname = :d AND backend_type = 'client backend'",
                         {{"d", name}}).rows[0][0].asInt64(), 2)
      << "both wait connected";
  // The appended text makes a different URI, so nothing pooled for `db.uri()` is closed.
  data::closeIdleConnections(db.uri() + "&unrelated");
  EXPECT_EQ(data::idleConnections(db.uri()), 2u) << "another URI's are closed alone";
  data::closeIdleConnections(db.uri());
  EXPECT_EQ(data::idleConnections(db.uri()), 0u);
  // PostgreSQL refuses DROP DATABASE while other sessions are connected, so success shows the idle
  // processes have ended.
  EXPECT_NO_THROW(admin.execute("DROP DATABASE " + name));
}

}  // namespace
