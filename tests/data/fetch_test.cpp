// Datasets read their rows as they are asked for: walking, paging, bookmarks, locate, counts,
// sorting, refresh and writes while a result is partly read, on the backend this run uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/procedures.h"
#include "tests/support/testdb.h"

namespace {

using data::Value;

constexpr int kRows = 3000;

void createWalk(data::Connection& c) {
  c.executeScript("CREATE TABLE walk (id INTEGER PRIMARY KEY, name VARCHAR(40), amount INTEGER);"
                  "CREATE TABLE other (id INTEGER PRIMARY KEY, note VARCHAR(40));"
                  "INSERT INTO other (id, note) VALUES (1, 'before')");
  data::Transaction tx(c);
  for (int i = 1; i <= kRows; i += 100) {
    std::string sql = "INSERT INTO walk (id, name, amount) VALUES ";
    for (int j = i; j < i + 100; ++j)
      sql += (j == i ? "(" : ", (") + std::to_string(j) + ", 'name " + std::to_string(j) + "', " + std::to_string(j % 7) + ")";
    c.execute(sql);
  }
  tx.commit();
}

void registerWalkProcedure() {
  data::ProcedureCatalog::instance().add(
      {"test_walk_rows", {{"above", data::FieldType::Integer}}, [](data::ProcContext& ctx) {
         ctx.setRowsOf("SELECT id, name, amount FROM walk WHERE id > :above ORDER BY id", {{"above", ctx.in("above")}});
       }});
}

std::vector<int64_t> range(int64_t from, int64_t to) {   // inclusive, counting down when from > to
  std::vector<int64_t> out;
  for (int64_t i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1) out.push_back(i);
  return out;
}

class FetchTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase db{"data-fetch-1", createWalk};
  data::Connection conn{db.uri()};
  bool pg() const { return conn.backend() == data::Backend::PostgreSQL; }

  // The ids from the current row to the end.
  static std::vector<int64_t> rest(data::Dataset& ds) {
    std::vector<int64_t> out;
    for (; !ds.eof(); ds.next()) out.push_back(ds.field("id").asLargeInt());
    return out;
  }
  static std::vector<int64_t> all(data::Dataset& ds) {
    ds.first();
    return rest(ds);
  }
  static std::vector<int64_t> head(std::vector<int64_t> v, size_t n) {
    v.resize(std::min(n, v.size()));
    return v;
  }
};

// ---------------------------------------------------------------- every kind of dataset
TEST_F(FetchTest, EveryKindOpensWithItsFirstRowsAndReadsTheRestAsItIsWalked) {
  registerWalkProcedure();
  struct Case {
    const char* what;
    std::function<std::unique_ptr<data::Dataset>(data::Connection&)> make;
  };
  const std::vector<Case> cases = {
      {"query", [](data::Connection& c) { return std::make_unique<data::Query>(&c, "SELECT id, name FROM walk ORDER BY id"); }},
      {"table", [](data::Connection& c) {
         auto t = std::make_unique<data::Table>(&c, "walk");
         t->orderFields = "id";
         return t;
       }},
      {"stored procedure", [](data::Connection& c) {
         auto p = std::make_unique<data::StoredProc>(&c, "test_walk_rows;1");
         p->paramByName("above").setAsInteger(0);
         return p;
       }},
      {"call text", [](data::Connection& c) {
         auto q = std::make_unique<data::Query>(&c, "{:RETURN_VALUE = CALL test_walk_rows;1 (:above)}");
         q->paramByName("above").setAsInteger(0);
         return q;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ds = c.make(conn);
    ds->open();
    EXPECT_LT(ds->rowsFetched(), 1000u) << "only a first batch is read at open";
    EXPECT_EQ(ds->recordCount(), kRows) << "the count comes from the database";
    EXPECT_LT(ds->rowsFetched(), 1000u) << "counting reads no rows";
    EXPECT_EQ(ds->field("id").asInteger(), 1);
    EXPECT_EQ(rest(*ds), range(1, kRows));
    EXPECT_EQ(ds->rowsFetched(), static_cast<size_t>(kRows));
    EXPECT_EQ(ds->recordCount(), kRows);
    ds->close();
    EXPECT_EQ(ds->rowsFetched(), 0u);
  }
}

TEST_F(FetchTest, ASmallResultIsReadWholeAndCountsWithoutAQueryOfItsOwn) {
  data::Query q(&conn, "SELECT id FROM walk WHERE id <= 10 ORDER BY id");
  q.open();
  EXPECT_EQ(q.rowsFetched(), 10u);
  EXPECT_EQ(q.recordCount(), 10);
  EXPECT_EQ(all(q), range(1, 10));
}

TEST_F(FetchTest, AStatementThatFailsOrWritesIsNotReadOnDemand) {
  data::Query bad(&conn, "SELECT id FROM no_such_table ORDER BY id");
  EXPECT_THROW(bad.open(), data::DatabaseError);
  EXPECT_FALSE(bad.active());
  // The connection still works, also for a result read on demand.
  data::Query q(&conn, "SELECT id FROM walk ORDER BY id");
  q.open();
  EXPECT_EQ(q.recordCount(), kRows);
  // A statement that writes runs once, whole, however it is read afterwards.
  data::Query w(&conn, "INSERT INTO other (id, note) SELECT id + 100, 'copy' FROM walk RETURNING id");
  w.open();
  conn.releaseCursors();
  std::vector<int64_t> ids = all(w);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, range(101, kRows + 100));
  EXPECT_EQ(conn.select("SELECT COUNT(*) FROM other WHERE note = 'copy'").rows[0][0].asInt64(), kRows);
  EXPECT_EQ(rest(q), range(1, kRows));
}

// ---------------------------------------------------------------- rows not read yet
TEST_F(FetchTest, RowsNotReadYetHaveBookmarksAndAreReachedByRecNoLocateAndLast) {
  data::Query q(&conn, "SELECT id, name FROM walk ORDER BY id");
  q.open();
  const size_t atOpen = q.rowsFetched();
  // Bookmarks of rows far beyond what was read are known without reading them (ticks, "select first n").
  std::vector<data::Bookmark> marks;
  for (int r = 1; r <= kRows; ++r) marks.push_back(q.rowBookmark(r));
  EXPECT_EQ(q.rowsFetched(), atOpen);
  EXPECT_EQ(q.rowBookmark(kRows + 1), -1);
  std::vector<data::Bookmark> sorted = marks;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "every row has its own bookmark";
  // Walking them in order finds each row.
  for (int r : {2900, 5, 1500, 3000}) {
    SCOPED_TRACE(r);
    ASSERT_TRUE(q.bookmarkValid(marks[static_cast<size_t>(r - 1)]));
    q.gotoBookmark(marks[static_cast<size_t>(r - 1)]);
    EXPECT_EQ(q.field("id").asInteger(), r);
    EXPECT_EQ(q.recNo(), r);
  }
  q.close();
  q.open();
  EXPECT_EQ(q.rowValue(2000, 1).asString(), "name 2000") << "a grid page far down reads up to it";
  EXPECT_TRUE(q.locate("name", Value("NAME 2500"), {.caseInsensitive = true}));
  EXPECT_EQ(q.field("id").asInteger(), 2500);
  EXPECT_FALSE(q.locate("name", Value("name 99999")));
  EXPECT_EQ(q.field("id").asInteger(), 2500) << "a failed locate does not move";
  q.setRecNo(2999);
  EXPECT_EQ(q.field("id").asInteger(), 2999);
  q.first();
  q.last();
  EXPECT_EQ(q.field("id").asInteger(), kRows);
  EXPECT_TRUE(q.eof());
  EXPECT_THROW(q.gotoBookmark(marks[0]), data::DatabaseError) << "bookmarks of an earlier opening are gone";
}

TEST_F(FetchTest, SortingInMemoryAndRefreshWorkOverRowsNotReadYet) {
  data::Query q(&conn, "SELECT id, name, amount FROM walk ORDER BY id");
  q.keyFields = "id";
  q.open();
  q.setIndexFieldNames("amount DESC;id");
  EXPECT_EQ(q.rowsFetched(), static_cast<size_t>(kRows)) << "ordering in memory needs every row";
  EXPECT_EQ(q.field("id").asInteger(), 1) << "the current row stays";
  q.first();
  EXPECT_EQ(q.field("id").asInteger(), 6) << "the first row with the highest amount";
  EXPECT_EQ(q.recordCount(), kRows);
  q.setIndexFieldNames("");
  q.close();
  q.open();
  q.setRecNo(1800);
  const data::Bookmark b = q.bookmark();
  conn.execute("UPDATE walk SET name = 'renamed' WHERE id = 1800");
  q.refresh();
  EXPECT_EQ(q.recNo(), 1800) << "the refresh reads as far as before and stays on the row";
  EXPECT_EQ(q.bookmark(), b);
  EXPECT_EQ(q.field("name").asString(), "renamed");
  EXPECT_EQ(rest(q), range(1800, kRows));
}

// ---------------------------------------------------------------- writes while a result is partly read
TEST_F(FetchTest, WritesWhileAResultIsPartlyReadCommitAtOnceAndTheWalkGoesOn) {
  struct Case {
    const char* what;
    std::function<void(data::Connection&, data::Query&)> write;
    const char* check;   // what another connection reads right after the write
    const char* want;
    std::vector<int64_t> expected;   // ids from row 100 on
  };
  const std::vector<Case> cases = {
      {"statement on another table",
       [](data::Connection& c, data::Query&) { c.execute("UPDATE other SET note = 'written' WHERE id = 1"); },
       "SELECT note FROM other WHERE id = 1", "written", range(100, kRows)},
      {"edit posted on the dataset itself",
       [](data::Connection&, data::Query& q) {
         q.edit();
         q.field("name").setAsString("written");
         q.post();
       },
       "SELECT name FROM walk WHERE id = 100", "written", range(100, kRows)},
      {"delete on the dataset itself", [](data::Connection&, data::Query& q) { q.del(); },
       "SELECT COUNT(*) FROM walk WHERE id = 100", "0", range(101, kRows)},
      {"transaction",
       [](data::Connection& c, data::Query&) {
         data::Transaction tx(c);
         c.execute("UPDATE other SET note = 'written' WHERE id = 1");
         tx.commit();
       },
       "SELECT note FROM other WHERE id = 1", "written", range(100, kRows)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestDatabase fresh("data-fetch-1", createWalk);
    data::Connection session(fresh.uri());
    data::Query q(&session, "SELECT id, name FROM walk ORDER BY id");
    q.keyFields = "id";
    q.updateTable = "walk";
    q.open();
    q.setRecNo(100);
    c.write(session, q);
    // Nothing of the session waits on the open result: another connection sees the write at once.
    data::Connection other(fresh.uri());
    EXPECT_EQ(other.select(c.check).rows.at(0).at(0).asString(), c.want);
    EXPECT_EQ(rest(q), c.expected) << "no row repeated or skipped";
  }
}

// A connection keeps a bounded number of prepared statements: hundreds of different statements
// run between the reads of open results, and results opened again, all read what they should.
TEST_F(FetchTest, ManyDifferentStatementsBetweenReadsLeaveEveryResultRight) {
  data::Query ascending(&conn, "SELECT id, name FROM walk ORDER BY id");
  data::Query descending(&conn, "SELECT id, name FROM walk ORDER BY id DESC");
  ascending.open();
  descending.open();
  ascending.setRecNo(300);
  descending.setRecNo(300);
  for (int i = 1; i <= 400; ++i) {
    // Each text differs, so each is prepared on its own; a wide one costs more than a narrow one.
    std::string sql = "SELECT id, name, amount, id + " + std::to_string(i) + " AS shifted";
    for (int k = 0; k < i % 5; ++k) sql += ", name AS n" + std::to_string(k);
    sql += " FROM walk WHERE id = :id";
    const auto rs = conn.select(sql, {{"id", Value(static_cast<long long>(i))}});
    ASSERT_EQ(rs.rows.size(), 1u) << sql;
    ASSERT_EQ(rs.rows[0][3].asInt64(), 2 * i) << sql;
    if (i % 50 == 0) {
      ascending.next();
      descending.next();
    }
    if (i % 100 == 0) {   // closed (its statement goes back to be reused) and opened again
      data::Query again(&conn, "SELECT id FROM walk WHERE amount = :a ORDER BY id");
      again.paramByName("a").setAsInteger(i % 7);
      again.open();
      const std::vector<int64_t> ids = range(1, kRows);
      EXPECT_EQ(again.recordCount(),
                std::count_if(ids.begin(), ids.end(), [&](int64_t id) { return id % 7 == i % 7; }));
    }
  }
  EXPECT_EQ(rest(ascending), range(308, kRows));
  EXPECT_EQ(rest(descending), range(kRows - 307, 1));
  // The first statements, long since let go, run again.
  const auto rs = conn.select("SELECT id, name, amount, id + 1 AS shifted, name AS n0 FROM walk WHERE id = :id",
                              {{"id", Value(1LL)}});
  EXPECT_EQ(rs.rows.at(0).at(1).asString(), "name 1");
}

TEST_F(FetchTest, AResultOpenedInATransactionSeesItsWritesAndOutlivesIt) {
  for (const bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    testsupport::TestDatabase fresh("data-fetch-1", createWalk);
    data::Connection session(fresh.uri());
    data::Query q(&session, "SELECT id, name FROM walk ORDER BY id DESC");
    q.keyFields = "id";
    {
      data::Transaction tx(session);
      session.execute("INSERT INTO walk (id, name, amount) VALUES (9001, 'new', 0)");
      q.open();
      EXPECT_EQ(q.field("id").asInteger(), 9001) << "the transaction's own row";
      EXPECT_EQ(q.recordCount(), kRows + 1);
      if (commit) tx.commit();
    }
    q.next();
    std::vector<int64_t> expected = range(kRows, 1);
    EXPECT_EQ(rest(q), expected) << "the walk goes on after the transaction";
    EXPECT_EQ(session.select("SELECT COUNT(*) FROM walk").rows[0][0].asInt64(), kRows + (commit ? 1 : 0));
  }
}

TEST_F(FetchTest, StatementsRunWhileAResultIsPartlyReadSeeWhatOthersCommitted) {
  data::Query q(&conn, "SELECT id FROM walk ORDER BY id");
  q.open();
  data::Connection other(db.uri());
  other.execute("INSERT INTO walk (id, name, amount) VALUES (9001, 'late', 0)");
  EXPECT_EQ(conn.select("SELECT COUNT(*) FROM walk").rows[0][0].asInt64(), kRows + 1);
  std::vector<int64_t> expected = range(1, kRows);
  expected.push_back(9001);
  EXPECT_EQ(all(q), expected) << "the rest is read as it is now";
  EXPECT_EQ(q.recordCount(), kRows + 1) << "exact once the last row was read";
}

// Between events the session lets go of its open results: a reader snapshot (SQLite) or a
// transaction (PostgreSQL) is not kept while the user looks at the first page.
TEST_F(FetchTest, ReleasedResultsHoldNothingInTheDatabase) {
  data::Query q(&conn, "SELECT id FROM walk ORDER BY id");
  q.open();
  conn.releaseCursors();
  data::Connection other(db.uri());
  if (pg()) {
    const auto rows = other.select(
        "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND state LIKE 'idle in transaction%'");
    EXPECT_EQ(rows.rows[0][0].asInt64(), 0);
  } else {
    other.execute("INSERT INTO other (id, note) VALUES (2, 'x')");
    // A checkpoint that must wait for no reader completes only when nobody holds an old snapshot.
    const auto rows = other.select("PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_EQ(rows.rows[0][0].asInt64(), 0) << "busy";
  }
  EXPECT_EQ(all(q), range(1, kRows));
}

// A result that its first read finishes, or whose statement fails, holds nothing in the database
// once it is open, without waiting for the end of the event.
TEST_F(FetchTest, AResultOpenedWholeOrFailingHoldsNothingInTheDatabase) {
  struct Case {
    const char* sql;
    bool fails;
  };
  for (const Case c : {Case{"SELECT id FROM walk WHERE id <= 10 ORDER BY id", false},
                       Case{"SELECT id FROM no_such_table ORDER BY id", true}}) {
    SCOPED_TRACE(c.sql);
    data::Query q(&conn, c.sql);
    if (c.fails) EXPECT_THROW(q.open(), data::DatabaseError);
    else q.open();
    data::Connection other(db.uri());
    if (pg()) {
      const auto rows = other.select(
          "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND state <> 'idle' AND "
          "pid <> pg_backend_pid()");
      EXPECT_EQ(rows.rows[0][0].asInt64(), 0);
    } else {
      other.execute("INSERT INTO other (id, note) VALUES (2, 'x')");
      EXPECT_EQ(other.select("PRAGMA wal_checkpoint(TRUNCATE)").rows[0][0].asInt64(), 0) << "busy";
      other.execute("DELETE FROM other WHERE id = 2");
    }
  }
}

// A statement that was small the last time it ran and has grown since is still read whole and in
// order (PostgreSQL guesses it small again, commits after its first rows and reads on by running
// it again), and the next time it is read as a large one.
TEST_F(FetchTest, AResultThatGrewSinceItsLastSmallRunIsReadWhole) {
  const std::string sql = "SELECT id, note FROM other WHERE id < :below ORDER BY id";
  auto open = [&](data::Query& q) {
    q.paramByName("below").setValue(Value(1000000));
    q.open();
  };
  {
    data::Query q(&conn, sql);
    open(q);
    EXPECT_EQ(all(q), range(1, 1));
  }
  conn.execute("INSERT INTO other (id, note) SELECT id + 1, name FROM walk WHERE id < 500");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    data::Query q(&conn, sql);
    open(q);
    EXPECT_EQ(all(q), range(1, 500));
  }
}

// A result that fails to open inside a transaction raises its error there; the transaction is
// rolled back as after any failed statement, and the connection goes on.
TEST_F(FetchTest, AResultThatFailsInATransactionLeavesItToBeRolledBack) {
  {
    data::Transaction tx(conn);
    conn.execute("INSERT INTO other (id, note) VALUES (2, 'in the transaction')");
    data::Query bad(&conn, "SELECT id FROM no_such_table ORDER BY id");
    EXPECT_THROW(bad.open(), data::DatabaseError);
  }
  EXPECT_EQ(conn.transactionDepth(), 0);
  EXPECT_EQ(conn.select("SELECT COUNT(*) FROM other").rows[0][0].asInt64(), 1);
  data::Query q(&conn, "SELECT id FROM walk ORDER BY id");
  q.open();
  EXPECT_EQ(all(q), range(1, kRows));
}

// Rows another user adds or removes before the point a released result had reached move that
// point: the rest is read from after the last row read, so none repeats and none is skipped.
TEST_F(FetchTest, RowsAddedOrRemovedBeforeTheReadPointNeitherRepeatNorSkip) {
  struct Case {
    const char* what;
    const char* change;
    bool keyed;
    std::vector<int64_t> gone;   // rows after the read point that the change removed
  };
  const std::vector<Case> cases = {
      {"rows added at the top", "INSERT INTO walk (id, name, amount) VALUES (9001, 'a', 0), (9002, 'b', 0)", true, {}},
      {"rows added at the top, no key", "INSERT INTO walk (id, name, amount) VALUES (9001, 'a', 0), (9002, 'b', 0)", false, {}},
      {"rows removed before", "DELETE FROM walk WHERE id BETWEEN 2990 AND 2999", true, {}},
      {"rows removed before, no key", "DELETE FROM walk WHERE id BETWEEN 2990 AND 2999", false, {}},
      {"the last row read removed", "DELETE FROM walk WHERE id IN (2744, 2745, 2746)", true, {2744}},
      {"rows removed after", "DELETE FROM walk WHERE id IN (100, 101)", true, {100, 101}},
      {"the last row read changed", "UPDATE walk SET name = 'x' WHERE id IN (2745, 2746)", true, {}},
      {"added and removed", "INSERT INTO walk (id, name, amount) VALUES (9001, 'a', 0); DELETE FROM walk WHERE id = 2900",
       true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestDatabase fresh("data-fetch-1", createWalk);
    data::Connection session(fresh.uri());
    data::Query q(&session, "SELECT id, name FROM walk ORDER BY id DESC");
    if (c.keyed) q.keyFields = "id";
    q.open();
    const size_t read = q.rowsFetched();
    ASSERT_LT(read, static_cast<size_t>(kRows));
    // Walk the rows read so far; the last of them is the read point.
    std::vector<int64_t> seen;
    for (q.first(); static_cast<size_t>(q.recNo()) < read; q.next()) seen.push_back(q.field("id").asLargeInt());
    session.releaseCursors();
    data::Connection(fresh.uri()).executeScript(c.change);
    std::vector<int64_t> after = rest(q);
    seen.insert(seen.end(), after.begin(), after.end());
    std::vector<int64_t> expected = range(kRows, 1);
    // Rows 3000 down to 2745 had been read (the first batch); of the rest only the rows the change
    // removed are missing.
    std::erase_if(expected, [&](int64_t id) { return std::find(c.gone.begin(), c.gone.end(), id) != c.gone.end(); });
    EXPECT_EQ(seen.size(), expected.size());
    EXPECT_EQ(seen, expected);
  }
}

// A long walk reads ahead: on a server the next trip's rows are asked for while the current ones
// are handed out. Two results walked in turn on one connection, with statements and a release of
// the session's results between their reads, each still read every row once, in order.
TEST_F(FetchTest, ResultsWalkedInTurnWithStatementsBetweenReadEveryRowOnce) {
  data::Query up(&conn, "SELECT id, name FROM walk ORDER BY id");
  data::Query down(&conn, "SELECT id, name FROM walk ORDER BY id DESC");
  up.keyFields = "id";
  down.keyFields = "id";
  up.open();
  down.open();
  std::vector<int64_t> ups, downs;
  for (int step = 0; !up.eof() || !down.eof(); ++step) {
    for (int k = 0; k < 3 && !up.eof(); ++k) {   // at its own pace: their trips fall apart
      ups.push_back(up.field("id").asLargeInt());
      up.next();
    }
    if (!down.eof()) {
      downs.push_back(down.field("id").asLargeInt());
      down.next();
    }
    if (step == 900) {
      ASSERT_EQ(conn.select("SELECT COUNT(*) FROM other").rows.at(0).at(0).asInt64(), 1);
    }
    if (step == 2000) data::Connection::releaseThreadCursors();
  }
  EXPECT_EQ(ups, range(1, kRows));
  EXPECT_EQ(downs, range(kRows, 1));
  EXPECT_EQ(up.recordCount(), kRows);
}

// A row that cannot be computed far into a result (PostgreSQL raises, SQLite gives null): the
// walk that reaches it raises, whether the failing rows were asked for ahead or not; it does not
// end early as if the result were shorter.
TEST_F(FetchTest, AnErrorFarIntoAResultRaisesWhenTheWalkReachesIt) {
  data::Query q(&conn, "SELECT id, 10 / (id - 2500) AS q FROM walk ORDER BY id");
  q.open();
  std::vector<int64_t> seen;
  bool raised = false;
  try {
    for (; !q.eof(); q.next()) seen.push_back(q.field("id").asLargeInt());
  } catch (const data::DatabaseError&) {
    raised = true;
  }
  if (pg()) {
    EXPECT_TRUE(raised) << "after " << seen.size() << " rows";
    EXPECT_LT(seen.size(), 2500u);
    EXPECT_EQ(seen, range(1, static_cast<int64_t>(seen.size()))) << "the rows before it, in order";
  } else {
    EXPECT_FALSE(raised);
    EXPECT_EQ(seen, range(1, kRows));
  }
  // The connection is fit for what comes next.
  data::Query again(&conn, "SELECT id FROM walk ORDER BY id");
  again.open();
  EXPECT_EQ(all(again), range(1, kRows));
}

}  // namespace
