/*
 * Tests the stored-procedure layer against three small procedures placed in the shared
 * ProcedureCatalog, whose bodies read and write parameters through a ProcContext. The tests reach
 * these procedures through StoredProc, through Query with call or EXEC text, and through catalog
 * lookups by name. ProcTest builds on the DataTest fixture, which supplies conn and count, and
 * registers the procedures before each test. The cases cover how names are matched, how a
 * parameter list is built from the catalog and merged with earlier declarations, how values are
 * cut to declared sizes and read back after a call, how rows and outputs return together, and how
 * a failing writer is undone.
 */
#include <gtest/gtest.h>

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

// Small procedures of our own, registered as the database layer registers the real ones.
void registerTestProcedures() {
  // This runs at the start of every test, so the same three names are added to the one shared
  // catalog each time.
  auto& cat = data::ProcedureCatalog::instance();
  // Doubles `a`, upper-cases the in-out text `b` (5 characters) and reports in `msg`.
  cat.add({"zt_Echo",
           {{"a", FieldType::Integer, 0, ParamDirection::Input},
            {"b", FieldType::String, 5, ParamDirection::InputOutput},
            {"msg", FieldType::String, 12, ParamDirection::Output}},
           [](data::ProcContext& ctx) {
             // b is declared with size 5, so the text arrives already cut: "abcdefgh" comes in as
             // "abcde" and goes back as "ABCDE".
             std::string b = ctx.inText("b");
             // The cast to unsigned char keeps std::toupper away from negative char values, which
             // it does not accept.
             for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             ctx.setOut("b", b);
             // The full message is longer than msg's size of 12, so the caller gets it cut: for a
             // = 21, "a is 21 and more text" comes back as "a is 21 and ".
             ctx.setOut("msg", ctx.isNull("a") ? "no a" : "a is " + ctx.inText("a") + " and more text");
             // RETURN_VALUE receives twice a; for example, 21 gives 42 and 4 gives 8.
             ctx.setReturnValue(static_cast<int>(ctx.inInt("a") * 2));
           },
           false});
  // Rows and an output together: the customers of a city and their count.
  cat.add({"zt_city_list",
           {{"city", FieldType::String, 30, ParamDirection::Input},
            {"itemcnt", FieldType::Integer, 0, ParamDirection::InputOutput}},
           [](data::ProcContext& ctx) {
             // Ordering by customer_id fixes which customer is the current record when the dataset
             // opens.
             data::RowSet rs = ctx.conn.select("SELECT customer_id, name FROM customer WHERE city = :city ORDER BY customer_id",
                                               {{"city", ctx.in("city")}});
             // The count is taken before setRows moves rs away, because rs.rows cannot be relied
             // on after the move.
             ctx.setOut("itemcnt", static_cast<long long>(rs.rows.size()));
             ctx.setRows(std::move(rs));
           },
           false});
  // Two writes that must happen together; fails after the first when `fail` is set.
  cat.add({"zt_add_notes",
           {{"customer_id", FieldType::Integer, 0, ParamDirection::Input},
            {"fail", FieldType::Boolean, 0, ParamDirection::Input}},
           [](data::ProcContext& ctx) {
             // Of the three entries, only this one ends with true, and the transaction test
             // expects this first insert to be undone when the throw below follows it.
             ctx.conn.execute("INSERT INTO note (customer_id, body) VALUES (:c, 'first')", {{"c", ctx.in("customer_id")}});
             if (ctx.in("fail").asBoolean()) throw DatabaseError("stopped half way");
             ctx.conn.execute("INSERT INTO note (customer_id, body) VALUES (:c, 'second')", {{"c", ctx.in("customer_id")}});
           },
           true});
}

class ProcTest : public DataTest {
 protected:
  // Registering in SetUp gives every ProcTest the procedures, whatever order the tests run in.
  void SetUp() override { registerTestProcedures(); }
};

TEST(ProcedureCatalog, NamesIgnoreCaseGroupNumberAndBrackets) {
  // This plain TEST has no fixture, so it registers the procedures itself.
  registerTestProcedures();
  auto& cat = data::ProcedureCatalog::instance();
  // The lookup ignores case, a numeric ";1" group suffix, brackets with padding around them, and a
  // schema prefix; all four spellings must reach zt_Echo.
  for (const char* n : {"zt_echo", "ZT_ECHO;1", " [zt_Echo];1 ", "dbo.zt_echo"}) EXPECT_NE(cat.find(n), nullptr) << n;
  // A suffix after ';' that is not a number makes the lookup fail.
  EXPECT_EQ(cat.find("zt_echo;x"), nullptr);
  // The key is lower-cased with the group number dropped.
  EXPECT_EQ(data::procedureKey("UNIGUI_Add_Item;1"), "unigui_add_item");
}

TEST_F(ProcTest, UnknownProcedureIsADatabaseError) {
  data::StoredProc sp(&conn, "usp_missing;1");
  try {
    sp.execProc();
    FAIL();
  } catch (const DatabaseError& e) {
    // The message quotes the name exactly as it was given, group number included.
    EXPECT_STREQ(e.what(), "Could not find stored procedure 'usp_missing;1'.");
  }
  // Call text that names an unknown procedure fails in the same way, on execute.
  data::Query q(&conn, "{:RETURN_VALUE = CALL usp_missing;1 (:a)}");
  EXPECT_THROW(q.execute(), DatabaseError);
}

TEST_F(ProcTest, StoredProcPreparesReturnValueFirstAndKeepsValues) {
  data::StoredProc sp(&conn);
  // b is added by hand before any procedure is named, and setting the name afterwards must keep
  // its value.
  sp.params().add("b").setAsString("keep");
  sp.setStoredProcName("ZT_ECHO;1");
  std::vector<std::string> names;
  for (const auto& p : sp.params()) names.push_back(p->name());
  // RETURN_VALUE comes first, followed by the catalog's parameters in the catalog's order.
  EXPECT_EQ(names, (std::vector<std::string>{"RETURN_VALUE", "a", "b", "msg"}));
  // Lookups by name ignore case, so "return_value" and "B" both match.
  EXPECT_EQ(sp.paramByName("return_value").direction(), ParamDirection::Result);
  EXPECT_EQ(sp.paramByName("B").asString(), "keep");
  EXPECT_EQ(sp.paramByName("b").size(), 5);
  EXPECT_EQ(sp.paramByName("msg").direction(), ParamDirection::Output);
}

// A procedure's parameters are made when first used; what was declared before that ends up as on
// parameters made at once: the catalog's own first, with its types and sizes, the rest after them
// in the order declared.
TEST_F(ProcTest, ParametersDeclaredBeforeTheirFirstUseEndUpAsIfMadeAtOnce) {
  struct Decl {
    const char* name;
    FieldType type;
    int size;
  };
  struct Case {
    const char* what;
    bool namedFirst;
    std::vector<Decl> decls;
    std::vector<std::string> names;
  };
  // In the first case, B's declared size of 99 gives way to the catalog's 5. In the second, ":msg"
  // loses its colon and matches the catalog's msg, so it is not added again. In the third, the
  // declarations come before the name and must be merged in when the name is set.
  const std::vector<Case> cases = {
      {"names the catalog declares", true, {{"a", FieldType::Integer, 0}, {"B", FieldType::String, 99}},
       {"RETURN_VALUE", "a", "b", "msg"}},
      {"names it lacks follow its own", true,
       {{"extra", FieldType::Integer, 0}, {":msg", FieldType::Integer, 0}, {"more", FieldType::String, 3}},
       {"RETURN_VALUE", "a", "b", "msg", "extra", "more"}},
      {"declared before the procedure is named", false, {{"extra", FieldType::Integer, 0}, {"a", FieldType::String, 7}},
       {"RETURN_VALUE", "a", "b", "msg", "extra"}},
  };
  // Each line joins name, type number, size and direction, so lazy and eager must match on all
  // four.
  auto describe = [](data::StoredProc& sp) {
    std::vector<std::string> out;
    for (const auto& p : sp.params())
      out.push_back(p->name() + " " + std::to_string(static_cast<int>(p->type())) + " " + std::to_string(p->size()) +
                    " " + std::to_string(static_cast<int>(p->direction())));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // lazy only declares its parameters, while eager forces the list and adds to it; both must end
    // up the same.
    data::StoredProc lazy(&conn), eager(&conn);
    if (c.namedFirst) {
      lazy.setStoredProcName("zt_Echo;1");
      eager.setStoredProcName("zt_Echo;1");
      eager.params();   // made now
    }
    for (const auto& d : c.decls) {
      lazy.declareParam(d.name, d.type, d.size);
      eager.params().add(d.name, d.type, d.size);
    }
    if (!c.namedFirst) {
      lazy.setStoredProcName("zt_Echo;1");
      eager.setStoredProcName("zt_Echo;1");
    }
    const std::vector<std::string> made = describe(lazy);
    EXPECT_EQ(made, describe(eager));
    std::vector<std::string> names;
    for (const auto& p : lazy.params()) names.push_back(p->name());
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(lazy.paramByName("b").size(), 5) << "the catalog's size, whatever was declared";
  }
  // A call on parameters made at first use.
  data::StoredProc sp(&conn);
  sp.setStoredProcName("zt_echo;1");
  sp.declareParam("a", FieldType::Integer);
  // This first paramByName builds the list, with a keeping its declared type; a = 4 then gives a
  // return value of 8.
  sp.paramByName("a").setAsInteger(4);
  sp.execProc();
  EXPECT_EQ(sp.paramByName("RETURN_VALUE").asInteger(), 8);
}

TEST_F(ProcTest, ExecProcReadsOutputsBackAndValuesStayForTheNextCall) {
  data::StoredProc sp(&conn, "zt_echo;1");
  sp.paramByName("a").setAsInteger(21);
  // b's size of 5 applies as soon as the value is set, not only at call time.
  sp.paramByName("b").setAsString("abcdefgh");
  EXPECT_EQ(sp.paramByName("b").asString(), "abcde") << "cut to the declared size";
  sp.execProc();
  EXPECT_EQ(sp.paramByName("RETURN_VALUE").asInteger(), 42);
  EXPECT_EQ(sp.paramByName("b").asString(), "ABCDE");
  EXPECT_EQ(sp.paramByName("msg").asString(), "a is 21 and ") << "outputs are cut as well";
  sp.execProc();   // nothing set again: the same values go in
  // a still holds 21, so the result is 42 again; b goes in as "ABCDE" and comes back unchanged.
  EXPECT_EQ(sp.paramByName("RETURN_VALUE").asInteger(), 42);
  EXPECT_EQ(sp.paramByName("b").asString(), "ABCDE");
}

TEST_F(ProcTest, CallTextMapsParametersByPosition) {
  // In the positional call, x, y and z take the catalog's a, b and msg in that order.
  data::Query q(&conn, "{:RETURN_VALUE = CALL zt_echo;1 (:x, :y, :z)}");
  EXPECT_EQ(q.paramByName("y").size(), 5) << "the declared size applies before the call";
  q.paramByName("x").setAsInteger(5);
  q.paramByName("y").setAsString("hi");
  q.execute();
  EXPECT_EQ(q.paramByName("RETURN_VALUE").asInteger(), 10);
  EXPECT_EQ(q.paramByName("y").asString(), "HI");
  // "a is 5 and more text" is cut to msg's 12 characters.
  EXPECT_EQ(q.paramByName("z").asString(), "a is 5 and m");
  // zt_Echo returns no rows, so execute leaves the query closed.
  EXPECT_FALSE(q.active());
}

TEST_F(ProcTest, ExecTextMapsParametersByName) {
  // EXEC binds by name, so the @ names may come in any order; :out is marked OUTPUT and receives
  // msg.
  data::Query q(&conn, "EXEC zt_Echo @b = :text, @msg = :out OUTPUT, @a = :n");
  q.paramByName("n").setAsInteger(1);
  q.paramByName("text").setAsString("ok");
  q.execute();
  EXPECT_EQ(q.paramByName("text").asString(), "OK");
  EXPECT_EQ(q.paramByName("out").asString(), "a is 1 and m");
  // An @ name the procedure lacks makes execute fail.
  data::Query bad(&conn, "EXEC zt_echo @nope = :n");
  EXPECT_THROW(bad.execute(), DatabaseError);
  // Four positions for a procedure with two parameters make execute fail.
  data::Query tooMany(&conn, "{CALL zt_echo (:a, :b, :c, :d)}");
  EXPECT_THROW(tooMany.execute(), DatabaseError);
}

TEST_F(ProcTest, ACallMayReturnRowsAndOutputsTogether) {
  struct Form {
    const char* text;
    bool storedProc;
  };
  // The empty text with storedProc set selects the StoredProc form; the other two use call text
  // and EXEC text.
  for (const Form& f : {Form{"", true}, Form{"{:RETURN_VALUE = CALL zt_city_list;1 (:city, :itemcnt)}", false},
                        Form{"EXEC zt_city_list @city = :city, @itemcnt = :itemcnt OUTPUT", false}}) {
    SCOPED_TRACE(f.storedProc ? "StoredProc" : f.text);
    // Holding the dataset and its params behind common pointers lets one loop body check all three
    // forms.
    std::unique_ptr<data::Dataset> ds;
    data::Params* params = nullptr;
    if (f.storedProc) {
      auto sp = std::make_unique<data::StoredProc>(&conn, "zt_city_list;1");
      params = &sp->params();
      // Moving the unique_ptr leaves the object where it is, so params still points into the
      // dataset now owned by ds.
      ds = std::move(sp);
    } else {
      auto q = std::make_unique<data::Query>(&conn, f.text);
      params = &q->params();
      ds = std::move(q);
    }
    int afterOpen = 0;
    // afterOpen counts how often the dataset opens; executing must open it exactly once.
    ds->afterOpen = [&](data::Dataset&) { ++afterOpen; };
    params->byName("city").setAsString("Leeds");
    if (f.storedProc) static_cast<data::StoredProc&>(*ds).execProc();
    else static_cast<data::Query&>(*ds).execute();
    EXPECT_TRUE(ds->active()) << "executing a call that returns rows opens it";
    EXPECT_EQ(afterOpen, 1);
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(ds->field("name").asString(), "Alice");
    EXPECT_EQ(params->byName("itemcnt").asInteger(), 2);
    params->byName("city").setAsString("York");
    // refresh runs the call again with the new city, which re-reads both the rows and itemcnt.
    ds->refresh();
    EXPECT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(params->byName("itemcnt").asInteger(), 1);
  }
}

TEST_F(ProcTest, WritingProcedureRunsInATransaction) {
  data::StoredProc sp(&conn, "zt_add_notes");
  sp.paramByName("customer_id").setAsInteger(3);
  sp.paramByName("fail").setAsBoolean(true);
  // The procedure throws after its first insert.
  EXPECT_THROW(sp.execProc(), DatabaseError);
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE customer_id = 3"), 0) << "the first insert was undone";
  // A depth of zero shows that the transaction the procedure opened for itself is closed.
  EXPECT_EQ(conn.transactionDepth(), 0);

  // Inside the caller's transaction it is a savepoint: the caller decides.
  conn.begin();
  conn.execute("UPDATE customer SET city = 'Kept' WHERE customer_id = 3");
  // Inside the caller's transaction, only the procedure's own work is undone; the UPDATE above
  // stays pending.
  EXPECT_THROW(sp.execProc(), DatabaseError);
  sp.paramByName("fail").setAsBoolean(false);
  sp.execProc();
  conn.commit();
  // Two notes means only the successful run's inserts remain and the failed run's first insert is
  // gone.
  EXPECT_EQ(count("SELECT count(*) FROM note WHERE customer_id = 3"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM customer WHERE city = 'Kept'"), 1);
}

TEST_F(ProcTest, StoredProcAsMasterOfAnInMemoryDetail) {
  data::StoredProc sp(&conn, "zt_city_list");
  sp.paramByName("city").setAsString("Leeds");
  data::Table notes(&conn, "note");
  // notes is filtered by the current customer_id of the procedure's rows.
  notes.setMaster(&sp, "customer_id", "customer_id");
  sp.open();
  notes.open();
  EXPECT_EQ(notes.recordCount(), 2);
  // Moving to the second customer from Leeds filters notes again, this time to none.
  sp.next();
  EXPECT_EQ(notes.recordCount(), 0);
}

}  // namespace
