/*
 * Tests the Dataset cursor through Query, Table and MemTable. It covers moving between rows,
 * finding fields and rows, events, in-memory ordering, bookmarks, immediate and cached editing,
 * master-detail links, parameters, and what happens to datasets when their connection goes.
 * Datasets move from Browse into Edit or insert, and post or cancel ends the edit. Tests check
 * both the dataset and, through the fixture's count, what reached the database. The column helper
 * walks a dataset from first to eof so that a whole column can be compared at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/data/fixture.h"

namespace {

using data::DatabaseError;
using data::DataChange;
using data::DatasetState;
using data::Value;
using datatest::DataTest;

// Starts with first(), so it moves the cursor and fires scroll events. It leaves the dataset on
// its last row with eof set.
std::vector<std::string> column(data::Dataset& ds, const std::string& field) {
  std::vector<std::string> out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field(field).asString());
  return out;
}

using Names = std::vector<std::string>;

// ---------------------------------------------------------------- navigation and fields
TEST_F(DataTest, NavigationFollowsEofAndBofRules) {
  // Opening lands on row 1 with bof set, and recNo counts from 1.
  data::Query q(&conn, "SELECT name FROM customer ORDER BY customer_id");
  q.open();
  EXPECT_EQ(q.recordCount(), 3);
  EXPECT_TRUE(q.bof());
  EXPECT_FALSE(q.eof());
  EXPECT_EQ(q.recNo(), 1);
  q.next();
  q.next();
  EXPECT_EQ(q.field("name").asString(), "Carol");
  EXPECT_FALSE(q.eof());
  // A further next() from the last row does not move. eof becomes true and fields still show
  // Carol, even when looked up as NAME.
  q.next();
  EXPECT_TRUE(q.eof()) << "moving past the last row sets eof and stays on it";
  EXPECT_EQ(q.field("NAME").asString(), "Carol");
  q.prior();
  EXPECT_EQ(q.recNo(), 2);
  // prior() on the first row sets bof without moving. last() sets eof at once, while next() sets
  // it only on an attempt to go past the end.
  q.first();
  q.prior();
  EXPECT_TRUE(q.bof());
  q.last();
  EXPECT_TRUE(q.eof());
  EXPECT_EQ(q.recNo(), 3);
  q.setRecNo(2);
  EXPECT_EQ(q.field("name").asString(), "bob");
  EXPECT_EQ(column(q, "name"), (Names{"Alice", "bob", "Carol"}));
}

TEST_F(DataTest, EmptyResultIsEofAndBof) {
  // With no rows, recNo is 0 and fields read as null instead of throwing, but edit throws because
  // there is no row to edit.
  data::Query q(&conn, "SELECT * FROM customer WHERE customer_id < 0");
  q.open();
  EXPECT_TRUE(q.eof());
  EXPECT_TRUE(q.bof());
  EXPECT_TRUE(q.isEmpty());
  EXPECT_EQ(q.recNo(), 0);
  EXPECT_TRUE(q.field("name").isNull());
  EXPECT_THROW(q.edit(), DatabaseError);
}

TEST_F(DataTest, FieldsAreFoundIgnoringCaseAndMayHoldPunctuation) {
  // Bracketed aliases keep their case and punctuation in name(), while field and fieldByName match
  // ignoring case. findField returns nullptr where field throws the exact message checked below.
  data::Query q(&conn, "SELECT customer_id AS [Cust #], city AS [Data Cert?], name AS [Date In] FROM customer WHERE customer_id = 1");
  q.open();
  EXPECT_EQ(q.field("cust #").asInteger(), 1);
  EXPECT_EQ(q.field("DATA CERT?").asString(), "Leeds");
  EXPECT_EQ(q.fieldByName("Date In").asString(), "Alice");
  EXPECT_EQ(q.findField("missing"), nullptr);
  try {
    q.field("missing");
    FAIL();
  } catch (const DatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'missing' not found");
  }
  ASSERT_EQ(q.fieldCount(), 3);
  EXPECT_EQ(q.fieldAt(1).name(), "Data Cert?");
}

TEST_F(DataTest, EventsFireAroundOpenScrollAndClose) {
  data::Query q(&conn, "SELECT name FROM customer ORDER BY customer_id");
  std::vector<std::string> log;
  q.beforeOpen = [&](data::Dataset&) { log.push_back("beforeOpen"); };
  q.afterOpen = [&](data::Dataset& d) { log.push_back("afterOpen:" + d.field("name").asString()); };
  q.afterScroll = [&](data::Dataset& d) { log.push_back("scroll:" + d.field("name").asString()); };
  q.beforeClose = [&](data::Dataset&) { log.push_back("beforeClose"); };
  q.open();
  q.next();
  q.next();
  q.next();   // at eof: no new row
  q.first();
  q.first();  // already there
  q.locate("name", Value("bob"));
  q.close();
  // afterOpen and a scroll both fire on opening. next at eof fires nothing, and first on the first
  // row fires nothing. locate fires a scroll because it moves to bob.
  EXPECT_EQ(log, (Names{"beforeOpen", "afterOpen:Alice", "scroll:Alice", "scroll:bob", "scroll:Carol",
                        "scroll:Alice", "scroll:bob", "beforeClose"}));
}

TEST_F(DataTest, LocateExactAndByCaseInsensitivePrefix) {
  data::Query q(&conn, "SELECT customer_id, name, city FROM customer ORDER BY customer_id");
  q.open();
  // The text "2" finds the integer 2, so locate compares across types. An exact match is
  // case-sensitive, so "ALICE" fails and the cursor stays.
  EXPECT_TRUE(q.locate("customer_id", Value("2")));   // the id's text finds the integer
  EXPECT_EQ(q.field("name").asString(), "bob");
  EXPECT_FALSE(q.locate("name", Value("ALICE")));
  EXPECT_EQ(q.field("name").asString(), "bob") << "a failed locate does not move";
  // The two flags turn on case-insensitive prefix matching, so "car" finds Carol.
  EXPECT_TRUE(q.locate("name", Value("car"), {true, true}));
  EXPECT_EQ(q.field("customer_id").asInteger(), 3);
  // Several fields go in one string separated by ';', with one value for each, in the same order.
  EXPECT_TRUE(q.locate("city;name", {Value("Leeds"), Value("Alice")}));
  EXPECT_EQ(q.recNo(), 1);
  // A field that does not exist throws instead of giving false.
  EXPECT_THROW(q.locate("nope", Value(1)), DatabaseError);
}

TEST_F(DataTest, IndexFieldNamesReorderInMemoryKeepingTheRow) {
  data::Query q(&conn, "SELECT customer_id, name, city FROM customer ORDER BY customer_id");
  q.open();
  q.locate("name", Value("bob"));
  // Reordering in memory keeps bob as the current row, and recNo now counts in the new order.
  q.setIndexFieldNames("name");
  EXPECT_EQ(q.field("name").asString(), "bob");
  EXPECT_EQ(q.recNo(), 2);
  // Alice, bob, Carol holds only if the sort ignores case. A byte order would put bob last.
  EXPECT_EQ(column(q, "name"), (Names{"Alice", "bob", "Carol"}));   // ignoring case
  // bob's city sorts first going down. The two Leeds rows tie and fall back to customer_id 1, then
  // 3.
  q.setIndexFieldNames("city DESC;customer_id");
  EXPECT_EQ(column(q, "customer_id"), (Names{"2", "1", "3"}));
  q.refresh();
  EXPECT_EQ(column(q, "customer_id"), (Names{"2", "1", "3"})) << "the order stays after a refresh";
  // An order taken off while closed is gone when other rows open.
  q.close();
  // Clearing the order while closed lets the new SQL's own ORDER BY ... DESC decide the row order.
  q.setIndexFieldNames("");
  q.setSql("SELECT name FROM customer ORDER BY customer_id DESC");
  q.open();
  EXPECT_EQ(column(q, "name"), (Names{"Carol", "bob", "Alice"}));
}

TEST_F(DataTest, BookmarksSurviveReorderingAndRefresh) {
  data::Query q(&conn, "SELECT customer_id, name FROM customer ORDER BY customer_id");
  q.open();
  q.last();
  // Bookmarks are taken in id order and used after reordering by name, so they identify rows, not
  // positions.
  const data::Bookmark carol = q.bookmark();
  q.first();
  const data::Bookmark alice = q.bookmark();
  q.setIndexFieldNames("name DESC");
  q.gotoBookmark(carol);
  EXPECT_EQ(q.field("name").asString(), "Carol");
  // The row's name changes in the database. refresh keeps the cursor on the same key and shows the
  // new name.
  conn.execute("UPDATE customer SET name = 'Caroline' WHERE customer_id = 3");
  q.refresh();
  EXPECT_EQ(q.field("name").asString(), "Caroline") << "refresh keeps the row by key";
  q.gotoBookmark(alice);
  EXPECT_EQ(q.field("name").asString(), "Alice");
  conn.execute("DELETE FROM note WHERE customer_id = 1");
  // Alice's notes are deleted first so that the customer delete is not refused for notes still
  // pointing at her.
  conn.execute("DELETE FROM customer WHERE customer_id = 1");
  q.refresh();
  // After the refresh, the deleted row's bookmark is invalid and going to it throws, while Carol's
  // bookmark still holds.
  EXPECT_FALSE(q.bookmarkValid(alice));
  EXPECT_THROW(q.gotoBookmark(alice), DatabaseError);
  EXPECT_TRUE(q.bookmarkValid(carol));
}

// ---------------------------------------------------------------- editing
TEST_F(DataTest, EditPostWritesByKey) {
  // The table name is given in another case. orderFields fixes the order the rows are read in, so
  // locate and next are predictable.
  data::Table t(&conn, "Customer");
  t.orderFields = "customer_id";
  t.open();
  ASSERT_TRUE(t.locate("customer_id", Value(2)));
  // Setting a field in Browse state throws, so edit() must come first.
  EXPECT_THROW(t.field("city").setAsString("x"), DatabaseError) << "not in edit mode";
  t.edit();
  EXPECT_EQ(t.state(), DatasetState::Edit);
  t.field("city").setAsString("Durham");
  // Text set into an integer field is converted. Text that is not a whole number throws
  // ConversionError.
  t.field("visits").setAsString("7");   // text into an integer field converts
  EXPECT_THROW(t.field("visits").setAsString("7x"), data::ConversionError);
  EXPECT_EQ(t.field("city").asString(), "Durham") << "the edit buffer is what fields show";
  t.post();
  EXPECT_EQ(t.state(), DatasetState::Browse);
  data::RowSet rs = conn.select("SELECT city, visits FROM customer WHERE customer_id = 2");
  EXPECT_EQ(rs.rows[0][0].asString(), "Durham");
  EXPECT_EQ(rs.rows[0][1].asInteger(), 7);
  // post writes by the row's key, so only customer 2 got Durham.
  EXPECT_EQ(count("SELECT count(*) FROM customer WHERE city = 'Durham'"), 1) << "only that row";
}

TEST_F(DataTest, TextIsCutToTheFieldSize) {
  data::Table t(&conn, "customer");
  t.open();
  t.edit();
  // 40 characters set into the 30-wide city keep only the first 30, already in the edit buffer
  // before post.
  t.field("city").setAsString(std::string(40, 'z'));
  EXPECT_EQ(t.field("city").asString(), std::string(30, 'z'));
  t.post();
}

TEST_F(DataTest, InsertTakesTheIdentityAndCancelDiscards) {
  data::Table t(&conn, "note");
  t.open();
  // After post, the identity the database gave comes back into note_id, and the dataset counts the
  // new row.
  t.insert();
  t.field("customer_id").setAsInteger(3);
  t.field("body").setAsString("c1");
  t.post();
  EXPECT_GT(t.field("note_id").asInteger(), 3);
  EXPECT_EQ(t.recordCount(), 4);
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'c1' AND note_id = " + t.field("note_id").asString()), 1);
  t.insert();
  t.field("body").setAsString("never");
  // cancel of an insert drops the row that was never posted, so the count stays 4 both in the
  // dataset and in the database.
  t.cancel();
  EXPECT_EQ(t.recordCount(), 4);
  EXPECT_EQ(count("SELECT count(*) FROM note"), 4);
}

TEST_F(DataTest, NavigatingPostsAPendingEdit) {
  data::Table t(&conn, "note");
  t.orderFields = "note_id";
  t.open();
  t.edit();
  t.field("body").setAsString("changed");
  // next() with an edit pending posts it first, so note 1 has changed in the database.
  t.next();
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE note_id = 1 AND body = 'changed'"), 1);
}

TEST_F(DataTest, DeleteRemovesTheRow) {
  data::Table t(&conn, "note");
  t.orderFields = "note_id";
  t.open();
  t.next();
  // After del, the cursor moves to the row that followed a2 in note_id order, which is b1.
  t.del();
  EXPECT_EQ(t.recordCount(), 2);
  EXPECT_EQ(t.field("body").asString(), "b1");
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'a2'"), 0);
}

TEST_F(DataTest, FailedPostKeepsTheEdit) {
  data::Table t(&conn, "note");
  t.open();
  t.edit();
  t.field("customer_id").setAsInteger(999);   // no such customer
  // A refused post leaves the dataset in Edit with its buffer. cancel then restores the stored
  // customer_id of 1.
  EXPECT_THROW(t.post(), DatabaseError);
  EXPECT_EQ(t.state(), DatasetState::Edit);
  t.cancel();
  EXPECT_EQ(t.field("customer_id").asInteger(), 1);
}

TEST_F(DataTest, UpdatableQueryWritesToItsFirstTable) {
  // The query reads one table, Customer, which edit and post write back to. :customer_id is bound
  // before open.
  data::Query q(&conn, "select * from Customer where customer_id = :customer_id");
  q.paramByName("customer_id").setAsInteger(1);
  q.open();
  ASSERT_TRUE(q.locate("customer_id", Value(1)));
  q.edit();
  q.field("remarks").setAsString("{\"tiles\":[]}");
  q.post();
  EXPECT_EQ(conn.select("SELECT remarks FROM customer WHERE customer_id = 1").rows[0][0].asString(), "{\"tiles\":[]}");
}

TEST_F(DataTest, ReadOnlyDatasetsAndFieldsRefuseChanges) {
  data::Table t(&conn, "customer");
  t.open();
  // readOnly on one field refuses setting it even in Edit. readOnly on the whole dataset refuses
  // both edit and insert.
  t.field("customer_id").readOnly = true;
  t.edit();
  EXPECT_THROW(t.field("customer_id").setAsInteger(9), DatabaseError);
  t.cancel();
  t.readOnly = true;
  EXPECT_THROW(t.edit(), DatabaseError);
  EXPECT_THROW(t.insert(), DatabaseError);
}

TEST_F(DataTest, CachedUpdatesWaitForApply) {
  data::Table t(&conn, "note");
  t.orderFields = "note_id";
  // With cachedUpdates set before open, each post and del is kept in memory until applyUpdates.
  t.cachedUpdates = true;
  t.open();
  t.edit();
  t.field("body").setAsString("edited");
  t.post();
  t.next();
  t.del();
  t.insert();
  t.field("customer_id").setAsInteger(3);
  t.field("body").setAsString("inserted");
  t.post();
  EXPECT_TRUE(t.updatesPending());
  // Neither the edit, the delete nor the insert has reached the database yet.
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body IN ('edited', 'inserted')"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM note"), 3);

  // applyUpdates writes the edit, the delete and the insert and clears the pending list. The
  // inserted row then holds its new identity.
  t.applyUpdates();
  EXPECT_FALSE(t.updatesPending());
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'edited' AND note_id = 1"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'a2'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'inserted'"), 1);
  ASSERT_TRUE(t.locate("body", Value("inserted")));
  EXPECT_FALSE(t.field("note_id").isNull()) << "the new identity came back";
}

TEST_F(DataTest, CancelUpdatesRestoresTheRows) {
  data::Table t(&conn, "note");
  t.orderFields = "note_id";
  t.cachedUpdates = true;
  t.open();
  t.edit();
  t.field("body").setAsString("edited");
  t.post();
  t.last();
  t.del();
  // cancelUpdates drops both the posted edit and the delete and restores the three original rows.
  t.cancelUpdates();
  EXPECT_FALSE(t.updatesPending());
  EXPECT_EQ(column(t, "body"), (Names{"a1", "a2", "b1"}));
  t.applyUpdates();   // nothing left to write
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'edited'"), 0);
}

TEST_F(DataTest, FailedApplyKeepsEveryPendingChange) {
  data::Table t(&conn, "note");
  t.orderFields = "note_id";
  t.cachedUpdates = true;
  t.open();
  t.edit();
  t.field("body").setAsString("edited");
  t.post();
  t.insert();
  t.field("customer_id").setAsInteger(999);
  t.post();
  // The insert for customer 999 fails. The edit before it is not written either, and both stay
  // pending.
  EXPECT_THROW(t.applyUpdates(), DatabaseError);
  EXPECT_TRUE(t.updatesPending());
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE body = 'edited'"), 0) << "all or nothing";
}

// ---------------------------------------------------------------- master-detail
// A dataset makes what it keeps of rows, fields and links when first used: one never opened
// answers every question as a closed one, and links to masters or details freed first are let go.
TEST_F(DataTest, ADatasetNeverOpenedAnswersAsAClosedOne) {
  // Every call below is made on a Query that was never opened, and only field throws.
  // removeObserver with an unknown id, disableControls, enableControls and close do nothing.
  data::Query q(&conn, "SELECT customer_id, name FROM customer ORDER BY customer_id");
  EXPECT_FALSE(q.active());
  EXPECT_TRUE(q.eof());
  EXPECT_TRUE(q.bof());
  EXPECT_EQ(q.recordCount(), 0);
  EXPECT_EQ(q.rowsFetched(), 0u);
  EXPECT_EQ(q.recNo(), 0);
  EXPECT_EQ(q.fieldCount(), 0);
  EXPECT_EQ(q.findField("name"), nullptr);
  EXPECT_TRUE(q.fields().empty());
  EXPECT_THROW(q.field("name"), data::DatabaseError);
  // -1 is the bookmark for no row.
  EXPECT_EQ(q.bookmark(), -1);
  EXPECT_FALSE(q.bookmarkValid(1));
  EXPECT_TRUE(q.rowValue(1, 0).isNull());
  EXPECT_EQ(q.rowBookmark(1), -1);
  EXPECT_FALSE(q.updatesPending());
  q.removeObserver(7);
  q.disableControls();
  q.enableControls();
  q.close();
  {
    data::Query master(&conn, "SELECT customer_id FROM customer");
    // master is destroyed at the end of this block while q still links to it, and afterwards
    // q.master() must be nullptr.
    q.setMaster(&master, "customer_id", "customer_id");
  }
  EXPECT_EQ(q.master(), nullptr) << "a master freed first lets go of its details";
  data::Query master(&conn, "SELECT customer_id FROM customer ORDER BY customer_id");
  {
    data::Query detail(&conn, "SELECT body FROM note");
    // Here the detail is destroyed first, and opening the master afterwards must not reach it.
    detail.setMaster(&master, "customer_id", "customer_id");
  }
  master.open();   // the freed detail is not told
  EXPECT_EQ(master.recordCount(), 3);
  q.open();
  EXPECT_EQ(q.recordCount(), 3);
  EXPECT_EQ(q.field("name").asString(), "Alice");
}

TEST_F(DataTest, DetailWithLinkParameterIsReopenedOnEveryMasterScroll) {
  data::Query master(&conn, "SELECT customer_id, name FROM customer ORDER BY customer_id");
  data::Query detail(&conn, "SELECT body FROM note WHERE customer_id = :customer_id ORDER BY body");
  // The link parameter :customer_id takes the master's customer_id on each master move, and the
  // detail reopens each time.
  detail.setMaster(&master, "customer_id", "customer_id");
  int opens = 0;
  detail.afterOpen = [&](data::Dataset&) { ++opens; };
  master.open();
  detail.open();
  EXPECT_EQ(column(detail, "body"), (Names{"a1", "a2"}));
  master.next();
  EXPECT_EQ(column(detail, "body"), (Names{"b1"}));
  EXPECT_EQ(detail.paramByName("customer_id").asInteger(), 2);
  master.next();
  EXPECT_TRUE(detail.isEmpty());
  // Three opens in all: the explicit open and one for each master next.
  EXPECT_EQ(opens, 3);
}

TEST_F(DataTest, DetailLinkParameterMayHaveTheMasterFieldName) {
  data::Query master(&conn, "SELECT customer_id AS location, name FROM customer ORDER BY customer_id");
  data::Query detail(&conn, "SELECT body FROM note WHERE customer_id = :location");
  // The master field location feeds a parameter of the same name, even though the detail field
  // named is customer_id.
  detail.setMaster(&master, "location", "customer_id");
  master.open();
  detail.open();
  master.locate("name", Value("bob"));
  EXPECT_EQ(column(detail, "body"), (Names{"b1"}));
}

TEST_F(DataTest, TableDetailFollowsTheMasterRow) {
  data::Table master(&conn, "customer");
  master.orderFields = "customer_id";
  data::Table detail(&conn, "note");
  detail.orderFields = "note_id";
  // A Table detail has no parameter, yet it shows only the notes whose customer_id equals the
  // master row's.
  detail.setMaster(&master, "customer_id", "customer_id");
  master.open();
  detail.open();
  EXPECT_EQ(column(detail, "body"), (Names{"a1", "a2"}));
  std::vector<std::string> scrolled;
  detail.afterScroll = [&](data::Dataset& d) { scrolled.push_back(d.field("body").asString()); };
  master.next();
  EXPECT_EQ(detail.recordCount(), 1);
  EXPECT_EQ(detail.field("body").asString(), "b1");
  // The master move gives the detail a single afterScroll, landing on b1.
  EXPECT_EQ(scrolled, (Names{"b1"}));
  detail.insert();   // a new detail row belongs to the master row
  EXPECT_EQ(detail.field("customer_id").asInteger(), 2);
  detail.field("body").setAsString("b2");
  detail.post();
  // Moving away and back shows that the posted row still belongs to customer 2.
  master.first();
  EXPECT_EQ(detail.recordCount(), 2);
  master.locate("customer_id", Value(2));
  EXPECT_EQ(column(detail, "body"), (Names{"b1", "b2"}));
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE customer_id = 2"), 2);
}

TEST_F(DataTest, DisabledControlsStopDetailsUntilEnabled) {
  data::Query master(&conn, "SELECT customer_id FROM customer ORDER BY customer_id");
  data::Query detail(&conn, "SELECT body FROM note WHERE customer_id = :customer_id");
  detail.setMaster(&master, "customer_id", "customer_id");
  int masterChanges = 0;
  // Counts change notifications from the master. The count is reset after opening so that only
  // moves are counted.
  master.addObserver([&](DataChange) { ++masterChanges; });
  master.open();
  detail.open();
  masterChanges = 0;
  int reopened = 0;
  detail.afterOpen = [&](data::Dataset&) { ++reopened; };
  // While controls are disabled, master moves tell neither observers nor the detail.
  // enableControls then sends one notification and reopens the detail once for the current row,
  // bob.
  master.disableControls();
  master.next();
  master.next();
  EXPECT_EQ(reopened, 0);
  EXPECT_EQ(masterChanges, 0);
  master.prior();
  master.enableControls();
  EXPECT_EQ(reopened, 1) << "one catch-up";
  EXPECT_EQ(masterChanges, 1);
  EXPECT_EQ(column(detail, "body"), (Names{"b1"}));
}

// ---------------------------------------------------------------- parameters and lifetime
TEST_F(DataTest, ParameterValuesStayAcrossTextChangesAndCalls) {
  // Values set before open are kept across close and open. setSql keeps values for names still
  // present, matched ignoring case as with :City, adds new names as null and drops :min.
  data::Query q(&conn, "SELECT name FROM customer WHERE city = :city AND customer_id > :min");
  q.paramByName("city").setAsString("Leeds");
  q.paramByName("min").setAsInteger(0);
  q.open();
  EXPECT_EQ(q.recordCount(), 2);
  q.close();
  q.open();
  EXPECT_EQ(q.recordCount(), 2) << "values stay between runs";
  q.close();
  q.setSql("SELECT name FROM customer WHERE city = :City AND name <> :skip");
  ASSERT_EQ(q.params().size(), 2u);
  EXPECT_EQ(q.paramByName("city").asString(), "Leeds");
  EXPECT_TRUE(q.paramByName("skip").isNull());
  EXPECT_EQ(q.params().find("min"), nullptr);
  EXPECT_THROW(q.paramByName("min"), DatabaseError);
}

TEST(Params, TextIsCutToTheDeclaredSize) {
  // Size 1 on a String param keeps one character. On a WideString, size counts characters, so
  // three two-byte characters remain. An Integer's size does not limit its number.
  data::Param p("db", data::FieldType::String, 1);
  p.setAsString("Zorv");
  EXPECT_EQ(p.asString(), "Z");
  data::Param wide("w", data::FieldType::WideString, 3);
  wide.setAsString("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9");   // four two-byte characters
  EXPECT_EQ(wide.asString(), "\xc3\xa9\xc3\xa9\xc3\xa9");
  data::Param n("n", data::FieldType::Integer, 1);
  n.setAsInteger(12345);
  EXPECT_EQ(n.asInteger(), 12345);
}

TEST_F(DataTest, ExecuteRunsStatementsAndOpensRowResults) {
  data::Query q(&conn, "UPDATE note SET body = :b WHERE customer_id = :c");
  std::vector<std::string> log;
  q.beforeExecute = [&](data::Dataset&) { log.push_back("before"); };
  q.afterExecute = [&](data::Dataset&) { log.push_back("after"); };
  q.paramByName("b").setAsString("x");
  q.paramByName("c").setAsInteger(1);
  // For a statement without rows, execute fires the before and after events, records rowsAffected
  // (customer 1's two notes) and leaves the query closed.
  q.execute();
  EXPECT_EQ(q.rowsAffected(), 2);
  EXPECT_FALSE(q.active());
  EXPECT_EQ(log, (Names{"before", "after"}));
  // :b keeps 'x' across setSql, so the SELECT finds the two updated notes, and execute opens its
  // rows.
  q.setSql("SELECT body FROM note WHERE body = :b");
  q.execute();
  EXPECT_TRUE(q.active());
  EXPECT_EQ(q.recordCount(), 2);
}

TEST_F(DataTest, DisconnectClosesEveryDataset) {
  data::Query a(&conn, "SELECT * FROM customer");
  data::Table b(&conn, "note");
  a.open();
  b.open();
  int closes = 0;
  a.beforeClose = [&](data::Dataset&) { ++closes; };
  // disconnect closes every open dataset of the connection and fires beforeClose. Opening again
  // connects again.
  conn.disconnect();
  EXPECT_FALSE(a.active());
  EXPECT_FALSE(b.active());
  EXPECT_EQ(closes, 1);
  a.open();
  EXPECT_EQ(a.recordCount(), 3);
}

TEST_F(DataTest, DatasetsOutlivingTheirConnectionAreClosed) {
  auto c = std::make_unique<data::Connection>(db.uri());
  data::Query q(c.get(), "SELECT * FROM customer");
  q.open();
  // Destroying the Connection closes its datasets and clears their connection, after which open
  // throws.
  c.reset();
  EXPECT_FALSE(q.active());
  EXPECT_EQ(q.connection(), nullptr);
  EXPECT_THROW(q.open(), DatabaseError);
}

TEST(MemTable, CopiesAnotherDatasetsVisibleRows) {
  data::MemTable src;
  src.addFieldDef("id", data::FieldType::Integer);
  src.addFieldDef("name", data::FieldType::String, 10);
  data::RowSet rs;
  // The rows are given out of id order. After indexing by id, recNo 2 is id 2.
  rs.rows = {{3, "c"}, {1, "a"}, {2, "b"}};
  src.setRows(rs);
  src.open();
  src.setIndexFieldNames("id");
  src.setRecNo(2);
  data::MemTable copy;
  // copyFrom takes the source's rows in their current order, so the copy lists a, b, c, and the
  // source keeps its row.
  copy.copyFrom(src);
  copy.open();
  EXPECT_EQ(column(copy, "name"), (Names{"a", "b", "c"}));
  EXPECT_EQ(src.field("id").asInteger(), 2) << "the source keeps its row";
  copy.first();
  copy.edit();
  copy.field("name").setAsString("changed");
  // Posting on a MemTable changes only its in-memory rows, and the change survives close and open.
  copy.post();
  copy.close();
  copy.open();
  EXPECT_EQ(copy.field("name").asString(), "changed");
}

}  // namespace
