// Master-detail links of every dataset kind: a detail shows its master row's rows and nothing when
// the master is closed or empty or the link value is null; details that read from the database
// read their master's rows only, again when the master moves. A Table orders in its SELECT.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/procedures.h"
#include "tests/data/fixture.h"

namespace {

using data::DatabaseError;
using data::FieldType;
using data::ParamDirection;
using data::Value;
using datatest::DataTest;
using Names = std::vector<std::string>;

Names column(data::Dataset& ds, const std::string& field) {
  Names out;
  for (ds.first(); !ds.eof(); ds.next()) out.push_back(ds.field(field).asString());
  return out;
}

// The notes of a customer, or every note when the customer is null (as lists with an optional
// filter do): a detail must not show them all when its link is null.
void registerNotesProcedure() {
  auto& cat = data::ProcedureCatalog::instance();
  if (cat.find("zt_notes_of")) return;
  cat.add({"zt_notes_of",
           {{"customer_id", FieldType::Integer, 0, ParamDirection::Input}},
           [](data::ProcContext& ctx) {
             ctx.setRows(ctx.conn.select(
                 ctx.isNull("customer_id")
                     ? "SELECT customer_id, body FROM note ORDER BY note_id"
                     : "SELECT customer_id, body FROM note WHERE customer_id = :c ORDER BY note_id",
                 ctx.isNull("customer_id") ? data::Binds{} : data::Binds{{"c", ctx.in("customer_id")}}));
           },
           false});
}

struct DetailKind {
  const char* name;
  std::function<std::unique_ptr<data::Dataset>(data::Connection&)> make;
};

std::vector<DetailKind> detailKinds() {
  return {
      {"query with a link parameter",
       [](data::Connection& c) {
         return std::make_unique<data::Query>(&c, "SELECT customer_id, body FROM note WHERE customer_id = :customer_id "
                                                  "ORDER BY note_id");
       }},
      {"query without a link parameter",
       [](data::Connection& c) {
         return std::make_unique<data::Query>(&c, "SELECT customer_id, body FROM note ORDER BY note_id");
       }},
      {"table",
       [](data::Connection& c) {
         auto t = std::make_unique<data::Table>(&c, "note");
         t->orderFields = "note_id";
         return t;
       }},
      {"stored procedure",
       [](data::Connection& c) { return std::make_unique<data::StoredProc>(&c, "zt_notes_of"); }},
      {"procedure call text, filtered in memory",
       [](data::Connection& c) { return std::make_unique<data::Query>(&c, "EXEC zt_notes_of"); }},
      {"memory table",
       [](data::Connection&) {
         auto m = std::make_unique<data::MemTable>();
         m->addFieldDef("customer_id", FieldType::Integer);
         m->addFieldDef("body", FieldType::String, 100);
         data::RowSet rs;
         rs.rows = {{1, "a1"}, {1, "a2"}, {2, "b1"}};
         m->setRows(rs);
         return m;
       }},
  };
}

// The master's `link` is null on customer 1 (who has notes a1 and a2) and the customer id otherwise.
const char* const kMasterSql =
    "SELECT customer_id, CASE WHEN customer_id = 1 THEN NULL ELSE customer_id END AS link FROM customer "
    "ORDER BY customer_id";

class DetailTest : public DataTest {
 protected:
  void SetUp() override { registerNotesProcedure(); }
};

TEST_F(DetailTest, NoMasterRowOrANullLinkShowsNoRowsWhateverTheKind) {
  struct Situation {
    const char* name;
    std::function<void(data::Query& master, data::Dataset& detail)> arrange;
  };
  const std::vector<Situation> situations = {
      {"master never opened", [](data::Query&, data::Dataset& d) { d.open(); }},
      {"master closed after the detail opened",
       [](data::Query& m, data::Dataset& d) {
         m.open();
         m.locate("customer_id", Value(2));
         d.open();
         ASSERT_EQ(d.recordCount(), 1);
         m.close();
       }},
      {"master without rows",
       [](data::Query& m, data::Dataset& d) {
         m.setSql(std::string(kMasterSql).replace(std::string(kMasterSql).find("ORDER BY"), 0, "WHERE 1 = 0 "));
         m.open();
         d.open();
       }},
      {"null link value",
       [](data::Query& m, data::Dataset& d) {
         m.open();
         d.open();
       }},
      {"master moved to a null link value",
       [](data::Query& m, data::Dataset& d) {
         m.open();
         m.locate("customer_id", Value(2));
         d.open();
         ASSERT_EQ(d.recordCount(), 1);
         m.first();
       }},
  };
  for (const auto& kind : detailKinds()) {
    for (const auto& s : situations) {
      SCOPED_TRACE(std::string(kind.name) + ", " + s.name);
      data::Query master(&conn, kMasterSql);
      auto detail = kind.make(conn);
      detail->setMaster(&master, "link", "customer_id");
      s.arrange(master, *detail);
      EXPECT_TRUE(detail->active());
      EXPECT_EQ(detail->recordCount(), 0);
      EXPECT_TRUE(detail->eof());
      EXPECT_NE(detail->findField("body"), nullptr) << "the fields stay for the controls bound to them";
      // Once the master has a row again, the detail follows it.
      if (!master.active() || master.isEmpty()) {
        master.close();
        master.setSql(kMasterSql);
        master.open();
      }
      master.locate("customer_id", Value(2));
      EXPECT_EQ(column(*detail, "body"), (Names{"b1"}));
    }
  }
}

TEST_F(DetailTest, DetailsReadingFromTheDatabaseReadTheMasterRowsAgainWhenTheMasterMoves) {
  for (const char* kind : {"table", "query without a link parameter", "query with a link parameter"}) {
    SCOPED_TRACE(kind);
    data::Table master(&conn, "customer");
    master.orderFields = "customer_id";
    std::unique_ptr<data::Dataset> detail;
    for (auto& k : detailKinds())
      if (std::string(k.name) == kind) detail = k.make(conn);
    detail->setMaster(&master, "customer_id", "customer_id");
    master.open();
    detail->open();
    EXPECT_EQ(column(*detail, "body"), (Names{"a1", "a2"}));
    // Written by another session meanwhile: seen once the master arrives at its customer.
    data::Connection other(db.uri());
    other.execute("INSERT INTO note (customer_id, body) VALUES (2, 'b-late')");
    master.next();
    EXPECT_EQ(column(*detail, "body"), (Names{"b1", "b-late"}));
    other.execute("DELETE FROM note WHERE body = 'b-late'");
  }
}

TEST_F(DetailTest, TableDetailInsertBelongsToTheMasterRowAndStaysAfterMoving) {
  data::Table master(&conn, "customer");
  master.orderFields = "customer_id";
  data::Table detail(&conn, "note");
  detail.orderFields = "note_id";
  detail.setMaster(&master, "customer_id", "customer_id");
  master.open();
  detail.open();
  master.locate("customer_id", Value(3));
  EXPECT_TRUE(detail.isEmpty());
  detail.insert();
  EXPECT_EQ(detail.field("customer_id").asInteger(), 3);
  detail.field("body").setAsString("c1");
  detail.post();
  master.first();
  master.last();
  EXPECT_EQ(column(detail, "body"), (Names{"c1"}));
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE customer_id = 3 AND body = 'c1'"), 1);
}

// ---------------------------------------------------------------- order of a Table

TEST_F(DetailTest, TableOrdersInItsSelectByKnownColumnsOnly) {
  data::Table t(&conn, "Customer");
  t.setIndexFieldNames("joined DESC;name");
  t.open();
  // Nulls last going down, on both backends: Carol has no date.
  EXPECT_EQ(column(t, "name"), (Names{"bob", "Alice", "Carol"}));
  t.setIndexFieldNames("joined;name");
  EXPECT_EQ(column(t, "name"), (Names{"Carol", "Alice", "bob"})) << "and first going up";
  t.locate("name", Value("Alice"));
  // The order is re-read: a customer added meanwhile takes its place in it.
  conn.execute("INSERT INTO customer (name, city) VALUES ('Dave', 'Zetland')");
  t.setIndexFieldNames("name DESC");
  EXPECT_EQ(t.field("name").asString(), "Alice") << "the current row stays";
  EXPECT_EQ(column(t, "name"), (Names{"Dave", "Carol", "bob", "Alice"}));   // ignoring case

  for (const char* hostile : {"nope", "name; DROP TABLE note", "name DESC, (SELECT 1)", "city DESC;name --",
                              "\"name\"", "1"}) {
    SCOPED_TRACE(hostile);
    EXPECT_THROW(t.setIndexFieldNames(hostile), DatabaseError);
    EXPECT_EQ(t.indexFieldNames(), "name DESC") << "the order stays as it was";
    EXPECT_EQ(column(t, "name"), (Names{"Dave", "Carol", "bob", "Alice"}));
  }
  EXPECT_EQ(count("SELECT count(*) FROM note"), 3);

  data::Table closed(&conn, "customer");
  closed.orderFields = "name; DROP TABLE note";
  EXPECT_THROW(closed.open(), DatabaseError);
  EXPECT_FALSE(closed.active());
}

}  // namespace
