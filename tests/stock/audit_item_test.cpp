// Auditing by weight and the audit-scrap pool, driven as a user would from Maintain Stock, on a
// fresh deployment database. Every add is read back from the item and staging tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "stock/audit_item_form.h"
#include "stock/waste_items_form.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using stocktest::MaintainStockTest;
using testsupport::TestSession;
namespace demo = db::demo;

// The demo's unfinished audit (batch DMG00004: a laptop pair and a drive staged).
constexpr const char* kUnfinishedGuid = "5B1D2E3F-4A5B-4C6D-8E7F-9A0B1C2D3E4F";
// A second small tenant with the company id whose audits stage nothing and book no residual.
constexpr const char* kCompany39Guid = "39393939-0000-4000-8000-000000000039";

// Builds on the Maintain Stock fixture, which supplies loggedIn(), form() and barcodes(), and
// reads the tables back on separate connections.
class AuditItemTest : public MaintainStockTest {
 protected:
  // Opens the audit as Maintain Stock does: shows it, then writes the barcode and the job.
  TUniFAuditItem& openAudit(TestSession& ts, const std::string& barcode, const std::string& job = "1001") {
    // The edits are made inside the session after show(), so the form's opening logic runs before
    // the barcode and job arrive.
    ts.run([&] {
      auto& f = UniFAuditItem();
      f.show();
      f.UniEAuditBarcode.setText(barcode);
      f.UniEJobno.setText(job);
    });
    // The form returned is the session's live instance. Later clicks act on it until it is closed.
    return ts.form<TUniFAuditItem>();
  }
  // Lists one barcode in Maintain Stock and opens the row menu on it.
  void rowMenuOn(TestSession& ts, const std::string& barcode) {
    auto& stock = form(ts);
    // A far-back "added from" date makes old demo items appear. The search must then leave exactly
    // the one barcode before the right click opens the menu on row 1.
    ts.type(stock.UniDTPAddedFrom, "2000-01-01");
    ts.type(stock.UniESearch, barcode);
    ts.click(stock.UniBRefresh);
    ASSERT_EQ(barcodes(stock), std::vector<std::string>{barcode});
    ts.rightClick(stock.UniDBGStock, 1, 1, 100, 100);
  }
  // Picks a template the way a user does: searches for it, then chooses it in the combo.
  void pick(TestSession& ts, TUniFAuditItem& f, const std::string& search, int64_t templateId) {
    // Typing the search first fills the combo with matching templates, so the chosen key is among
    // its items.
    ts.type(f.UniESearch, search);
    ts.choose(f.UniDBLCBTemplate, std::to_string(templateId));
  }
  std::string value(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    auto r = c.select(sql, binds);
    return r.rows.empty() || r.rows[0][0].isNull() ? "<none>" : r.rows[0][0].asString();
  }
  data::RowSet rows(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    return c.select(sql, binds);
  }
  int64_t templateId(const std::string& name) { return std::stoll(value("SELECT itemtemplate_id FROM itemtemplate WHERE company_id = 1 AND itemtemplate_name = :n", {{"n", name}})); }
  std::string itemId(const std::string& barcode) {
    return value("SELECT item_id FROM item WHERE item_barcode = :b", {{"b", barcode}});
  }
  // What the tables hold, to show that a refused action wrote nothing.
  std::string snapshot() {
    // Five figures joined by "/": all items, all staged rows, all manual test results, company 1's
    // total item weight, and the number of items in stock. Any booked piece or staged row changes
    // at least one of them.
    return value("SELECT COUNT(*) FROM item") + "/" + value("SELECT COUNT(*) FROM temp_audititem") + "/" +
           value("SELECT COUNT(*) FROM manual_testresults") + "/" +
           value("SELECT SUM(weight) FROM item WHERE company_id = 1") + "/" +
           value("SELECT COUNT(*) FROM item WHERE stock_item_flag = 'Y'");
  }

  // Company 39: a location, an employee handed over, a pool, a batch and three templates (one
  // with a linked compound, one without a weight).
  std::unique_ptr<TestSession> company39() {
    data::Connection c(db_.uri());
    // The data is inserted only when company 39 is absent, so the case loop can call this more
    // than once on one database.
    if (value("SELECT COUNT(*) FROM company WHERE company_id = 39") == "0") {
    c.execute("INSERT INTO company (company_id, company_name) VALUES (39, 'Thirty Nine Metals')");
    c.execute("INSERT INTO sclocation (sclocation_id, company_id, sclocation_name) VALUES (39, 39, 'Yard 39')");
    c.execute("INSERT INTO sc_sublocation (sc_sublocation_id, company_id, sclocation_id, sublocation_name) VALUES (39, 39, 39, 'Bay')");
    c.execute("INSERT INTO respperson (respperson_id, company_id, respperson_name, emp_id, location) "
              "VALUES (39, 39, 'Nina Nine', 'Active', 39)");
    // The session row is keyed by the fixed guid, so the session built below starts as company
    // 39's employee 39 without going through the login form.
    c.execute("INSERT INTO unigui_usersession (guid, username, company_id, respperson_id, sclocation_id, e_first) "
              "VALUES (:g, 'nina@39.example', 39, 39, 39, 'Nina')", {{"g", kCompany39Guid}});
    // The settings name C39-POOL as company 39's audit-scrap barcode, which makes that item the
    // pool.
    c.execute("INSERT INTO settings (company_id, audit_scrap_item_barcode) VALUES (39, 'C39-POOL')");
    c.execute("INSERT INTO category (category_id, company_id, category_name) VALUES (39, 39, 'Metals')");
    c.execute("INSERT INTO subcategory (subcategory_id, company_id, category_id, subcategory_name) VALUES (39, 39, 39, 'Cable')");
    // 3901 weighs 2.5 and is linked to the compound template 3903. 3902 has no weight. 3903 is of
    // category type R, like the pool item.
    c.execute("INSERT INTO itemtemplate (itemtemplate_id, company_id, category_id, subcategory_id, itemtemplate_name, "
              "category_type, weight) VALUES (3901, 39, 39, 39, 'Cable Reel', 'S', 2.5), "
              "(3902, 39, 39, 39, 'Cable Offcuts', 'S', 0), (3903, 39, 39, 39, 'Cable Bundle', 'R', 0)");
    c.execute("UPDATE itemtemplate SET linked_compound_id = 3903 WHERE itemtemplate_id = 3901");
    c.execute("INSERT INTO item (company_id, item_barcode, item_name, itemtemplate_id, item_type, weight, sclocation_id) "
              "VALUES (39, 'C39-POOL', 'Pool', 3903, 'R', 100, 39), (39, 'C39-BATCH', 'Batch', 3902, 'S', 80, 39)");
    }
    return std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>({{"guid", kCompany39Guid}}));
  }
};

// ---------------------------------------------------------------- which add is offered

TEST_F(AuditItemTest, AddButtonsFollowPoolCompanyLinkedCompoundPieceCountAndTemplateWeight) {
  // One row of the table: the audit opened, the template picked, an optional piece count, and the
  // button and weight-edit state expected afterwards.
  struct Case {
    const char* name;
    bool company39, pool;
    const char* search;
    const char* tpl;        // template name (company 39: its id)
    const char* typed;      // piece count typed after picking; nullptr: left at 1
    bool single, compound, grid;
    const char* weight;     // the weight edit afterwards
    bool weightEditable;
  };
  // Galaxy weighs 0.4 per piece and is linked to a compound. Two pieces give 0.8 and switch the
  // offer from single to compound. A count of 0 keeps the single add and 0.4. Text keeps 0.4 but
  // offers the compound add. A template without a weight leaves the edit empty and editable.
  const Case cases[] = {
      {"no linked compound", false, false, "Latitude", "Latitude 5420 Laptop", nullptr, false, true, true, "3.5", false},
      {"linked compound, one piece", false, false, "Galaxy", "Galaxy S21 Phone", nullptr, true, false, true, "0.4", false},
      {"linked compound, two pieces", false, false, "Galaxy", "Galaxy S21 Phone", "2", false, true, true, "0.8", false},
      {"piece count 0", false, false, "Galaxy", "Galaxy S21 Phone", "0", true, false, true, "0.4", false},
      {"piece count text", false, false, "Galaxy", "Galaxy S21 Phone", "two", false, true, true, "0.4", false},
      {"template without weight", false, false, "Copper", "Copper Cable Scrap", nullptr, false, true, true, "", true},
      {"pool, no linked compound", false, true, "Copper", "Copper Cable Scrap", nullptr, false, true, false, "", true},
      {"pool, linked compound", false, true, "Galaxy", "Galaxy S21 Phone", nullptr, true, false, false, "0.4", true},
      {"company 39, linked compound", true, false, "Reel", "3901", nullptr, true, false, false, "2.5", false},
      {"company 39, two pieces", true, false, "Reel", "3901", "2", false, true, false, "5", false},
      {"company 39 pool, no linked compound", true, true, "Offcuts", "3902", nullptr, false, true, false, "", true},
      {"company 39 pool, linked compound", true, true, "Reel", "3901", nullptr, true, false, false, "2.5", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts a new session, so no state from the previous form carries over.
    std::unique_ptr<TestSession> ts;
    if (c.company39) {
      ts = company39();
    } else {
      ts = loggedIn();
    }
    // The pool barcodes are DM-AUDIT and C39-POOL. The other barcodes are ordinary batches.
    auto& f = openAudit(*ts, c.company39 ? (c.pool ? "C39-POOL" : "C39-BATCH") : (c.pool ? "DM-AUDIT" : "DMG00001"));
    // A pool cannot be finished, and company 39 shows no residual box.
    EXPECT_EQ(f.UniBFinishAudit.enabled(), !c.pool);
    EXPECT_EQ(f.UniCBResidual.visible(), !c.company39);
    // The grid add stays off until a template has been picked.
    EXPECT_FALSE(f.UniBAddToGrid.enabled());
    pick(*ts, f, c.search, c.company39 ? std::stoll(c.tpl) : templateId(c.tpl));
    if (c.typed) {
      ts->type(f.UniEPieceCount, c.typed);
      // Leaving the field triggers the recount of weight and buttons, so typing alone is not
      // enough.
      ts->exit(f.UniEPieceCount);
    }
    EXPECT_EQ(f.UniBAddSimple.enabled(), c.single);
    EXPECT_EQ(f.UniBAddCompound.enabled(), c.compound);
    EXPECT_EQ(f.UniBAddToGrid.enabled(), c.grid);
    EXPECT_EQ(f.UniEWeight.text(), c.weight);
    // On a pool the weight is always editable and the piece count read-only. Elsewhere the
    // template's weight is fixed unless the template has none.
    EXPECT_EQ(!f.UniEWeight.readOnly(), c.weightEditable);
    EXPECT_EQ(f.UniEPieceCount.readOnly(), c.pool);
  }
}

// ---------------------------------------------------------------- adds

TEST_F(AuditItemTest, UseAuditItemOpensTheRowsBatchWithItsJobAndWeights) {
  auto ts = loggedIn();
  auto& stock = form(*ts);
  rowMenuOn(*ts, "DMG00001");
  ts->click(stock.UseAuditItem1);
  auto& f = ts->form<TUniFAuditItem>();
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Audit Item");
  EXPECT_EQ(f.UniEAuditBarcode.text(), "DMG00001");
  EXPECT_EQ(f.UniEJobno.text(), "1001");
  EXPECT_EQ(f.ParentItem, itemId("DMG00001"));
  // Both labels come from the batch: it starts at 350 with a tare of 45. Remaining is the start
  // less the audited weight.
  EXPECT_EQ(f.UniStartWt.caption(), "Starting Weight = 350");
  EXPECT_EQ(f.UniLAuditWeight.caption(), "Audited Weight = 0");
  EXPECT_EQ(f.UniLRemaining.caption(), "Remaining = 350");
  EXPECT_EQ(f.UniLTare.caption(), "Tare Weight = 45");
  // The special barcode is company 1's audit-scrap pool, read from the settings.
  EXPECT_EQ(f.SpecialBarcode, "DM-AUDIT");
  EXPECT_FALSE(f.PartialsExist);
  // Maintain Stock's row moving on changes nothing here: the parent is the batch shown.
  ts->type(stock.UniESearch, "DM000001");
  ts->click(stock.UniBRefresh);
  // Finishing acts on DMG00001, the batch the form holds, even though the grid behind it now lists
  // DM000001.
  ts->click(f.UniBFinishAudit);
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = 'DMG00001'"), "N");
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = 'DM000001'"), "Y");
}

TEST_F(AuditItemTest, SingleAddBooksThePieceUnderTheBatchWithOperatorAndSublocation) {
  auto ts = loggedIn();
  auto& f = openAudit(*ts, "DMG00001");
  // Template 1 is the Latitude laptop, weighing 3.5 per piece.
  pick(*ts, f, "Latitude", 1);
  ts->choose(f.UniDBLCBOperator, std::to_string(demo::kTwoRolesId));
  ts->choose(f.UniDBLCBSubLoc, "2");
  // Two pieces make the weight follow; back to one piece the single add is offered.
  ts->type(f.UniEPieceCount, "2");
  ts->exit(f.UniEPieceCount);
  // Two pieces times 3.5 gives 7.
  EXPECT_EQ(f.UniEWeight.text(), "7");
  EXPECT_FALSE(f.UniBAddSimple.enabled());
  ts->type(f.UniEPieceCount, "1");
  ts->exit(f.UniEPieceCount);
  EXPECT_EQ(f.UniEWeight.text(), "3.5");
  ASSERT_TRUE(f.UniBAddSimple.enabled());
  // Ticking the label makes the add open a print URL for the new item.
  ts->check(f.UniCBLabel);
  // Clearing before the click leaves only this add's messages to compare.
  ts->clear();
  ts->click(f.UniBAddSimple);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Item(s) Added to Stock"});
  EXPECT_FALSE(f.UniCBResidual.checked());
  // Children are found through parent_item_id. Only one exists after the first add.
  auto r = rows("SELECT respperson_id, sc_sublocation_id, weight, jobnumber, itemtemplate_id, stock_item_flag, specialitem, "
                "item_id FROM item WHERE parent_item_id = :p ORDER BY item_id",
                {{"p", std::stoll(itemId("DMG00001"))}});
  ASSERT_EQ(r.rows.size(), 1u);
  const auto& row = r.rows[0];
  EXPECT_EQ(row[0].asInt64(), demo::kTwoRolesId);
  EXPECT_EQ(row[1].asInt64(), 2);
  EXPECT_DOUBLE_EQ(row[2].asFloat(), 3.5);
  // The job typed as text is stored as the number 1001.
  EXPECT_EQ(row[3].asInt64(), 1001);
  EXPECT_EQ(row[4].asInt64(), 1);
  EXPECT_EQ(row[5].asString(), "Y");
  // A batch add leaves specialitem NULL, while pool adds set it below.
  EXPECT_TRUE(row[6].isNull());
  EXPECT_EQ(f.UniLAuditWeight.caption(), "Audited Weight = 3.5");
  // 350 less the 3.5 just booked gives 346.5.
  EXPECT_EQ(f.UniLRemaining.caption(), "Remaining = 346.5");
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  // The URL carries the new item's id and the company id, with one copy.
  EXPECT_NE(ts->openedUrls()[0].find("/bcprintingbk1.asp?show=f&itembc=&hditemids=" + row[7].asString() +
                                     "&bcodedesc=&tvalue=&layoutid=1&sourceflag=M&optval=U&noofcopies=1&cid=1"),
            std::string::npos)
      << ts->openedUrls()[0];

  // More than the batch weighs: the piece stays, and the user is told.
  pick(*ts, f, "Copper", templateId("Copper Cable Scrap"));
  ts->type(f.UniEPieceCount, "1");
  ts->exit(f.UniEPieceCount);
  // 400 is more than the 346.5 remaining. The add warns first and then books the piece anyway.
  ts->type(f.UniEWeight, "400");
  ts->clear();
  ts->click(f.UniBAddSimple);
  EXPECT_EQ(ts->messages(),
            (std::vector<std::string>{"You are adding more weight than the original item!", "Item(s) Added to Stock"}));
  EXPECT_EQ(value("SELECT COUNT(*) FROM item WHERE parent_item_id = :p", {{"p", std::stoll(itemId("DMG00001"))}}), "2");
}

TEST_F(AuditItemTest, CompoundAddGathersThePiecesIntoTheLinkedCompoundWithTheTestsOnEachMember) {
  auto ts = loggedIn();
  auto& f = openAudit(*ts, "DMG00002");
  // Template 7 is the Galaxy phone, whose linked compound is Phone Lot.
  pick(*ts, f, "Galaxy", 7);
  EXPECT_EQ(f.UniDBELinked.text(), "Phone Lot");
  ASSERT_TRUE(f.UniBTests.enabled());
  ts->click(f.UniBTests);
  ts->clear();
  ts->click(f.UniBDone);
  // Pressing Done with no test ticked keeps the panel and says so.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No rows selected in the grid."});
  ts->click(f.UniBTests);
  ts->tickRow(f.UniDBGTests, 1);
  ts->click(f.UniBDone);
  EXPECT_FALSE(f.UniPTests.visible());
  // After ticking row 1 the form holds the admin id and test condition 4. Each member's test
  // result row is checked against these below.
  EXPECT_EQ(f.FTestValues, (std::vector<int>{0, demo::kAdminId, 4}));
  ts->type(f.UniEPieceCount, "3");
  ts->exit(f.UniEPieceCount);
  ts->check(f.UniCBLabel);
  ts->clear();
  ts->click(f.UniBAddCompound);
  // The compound is the only child of type R under the batch.
  const std::string compound = value("SELECT item_id FROM item WHERE parent_item_id = :p AND item_type = 'R'",
                                     {{"p", std::stoll(itemId("DMG00002"))}});
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"3 Items Added to Compound Item # " + compound});
  EXPECT_EQ(value("SELECT itemtemplate_id FROM item WHERE item_id = :i", {{"i", std::stoll(compound)}}),
            std::to_string(templateId("Phone Lot")));
  // Members are found through compounditem's item_id2, each with a count of its test rows for
  // condition 4 and person 1.
  auto members = rows("SELECT i.item_id, i.weight, i.stock_item_flag, i.parent_item_id, "
                      "(SELECT COUNT(*) FROM manual_testresults m WHERE m.item_id = i.item_id AND m.testconditions_id = 4 "
                      "AND m.respperson_id = 1) FROM compounditem c JOIN item i ON i.item_id = c.item_id2 "
                      "WHERE c.item_id = :c ORDER BY i.item_id",
                      {{"c", std::stoll(compound)}});
  ASSERT_EQ(members.rows.size(), 3u);
  for (const auto& m : members.rows) {
    // Each of the three members weighs 0.4, is out of stock, keeps the batch as its parent, and
    // has one test result.
    EXPECT_DOUBLE_EQ(m[1].asFloat(), 0.4);
    EXPECT_EQ(m[2].asString(), "N");
    EXPECT_EQ(m[3].asString(), itemId("DMG00002"));
    EXPECT_EQ(m[4].asInt64(), 1);
  }
  // Three pieces of 0.4 make 1.2.
  EXPECT_EQ(f.UniLAuditWeight.caption(), "Audited Weight = 1.2");
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  // Only the compound's id is sent to printing, not the members'.
  EXPECT_NE(ts->openedUrls()[0].find("hditemids=" + compound + "&"), std::string::npos);

  // A template without a linked compound offers only this add, which finds none.
  pick(*ts, f, "Latitude", 1);
  ts->clear();
  ts->click(f.UniBAddCompound);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No Linked Compound Found"});
}

TEST_F(AuditItemTest, TypedValuesThatAreNoNumbersWriteNothing) {
  enum Add { Single, Compound, Grid };
  struct Case {
    Add add;
    const char* search;
    const char* pieces;
    const char* weight;   // nullptr: the template's
    const char* job;
    const char* message;
  };
  // Copper has no template weight, so its weight is always typed. Galaxy is template 7. A negative
  // weight gets the same message as 0. "10O1" has the letter O in it.
  const Case cases[] = {
      {Single, "Copper", "1", "abc", "1001", "Weight \"abc\" is not a valid number"},
      {Single, "Copper", "1", "", "1001", "Weight cannot be 0 or empty"},
      {Single, "Copper", "1", "0", "1001", "Weight cannot be 0 or empty"},
      {Single, "Copper", "1", "-3", "1001", "Weight cannot be 0 or empty"},
      {Single, "Copper", "1", "5", "10O1", "Job # \"10O1\" is not a valid number"},
      {Compound, "Galaxy", "two", nullptr, "1001", "Not a valid Piececount value"},
      {Compound, "Galaxy", "2", nullptr, "x", "Job # \"x\" is not a valid number"},
      {Grid, "Copper", "two", "5", "1001", "Not a valid Piececount value"},
      {Grid, "Copper", "1", "5 lbs", "1001", "Weight \"5 lbs\" is not a valid number"},
  };
  auto ts = loggedIn();
  const std::string before = snapshot();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pieces) + "/" + (c.weight ? c.weight : "-") + "/" + c.job);
    // Each case reopens the audit with its own job text.
    auto& f = openAudit(*ts, "DMG00001", c.job);
    pick(*ts, f, c.search, std::string(c.search) == "Galaxy" ? 7 : templateId("Copper Cable Scrap"));
    ts->type(f.UniEPieceCount, c.pieces);
    ts->exit(f.UniEPieceCount);
    // A null weight leaves whatever the template filled in.
    if (c.weight) ts->type(f.UniEWeight, c.weight);
    ts->clear();
    ts->click(c.add == Single ? f.UniBAddSimple : c.add == Compound ? f.UniBAddCompound : f.UniBAddToGrid);
    EXPECT_EQ(ts->messages(), std::vector<std::string>{c.message});
    // The snapshot is compared against the one taken before the first case, so every refusal in
    // the table must leave all five figures unchanged.
    EXPECT_EQ(snapshot(), before);
  }
}

// ---------------------------------------------------------------- the pool

TEST_F(AuditItemTest, PoolWithdrawalTakesOnePieceOutOfThePoolAndRefreshesTheSpecialItems) {
  auto ts = loggedIn();
  // The barcode is set before show(), so the special-items lists open on the pool.
  ts->run([&] {
    auto& waste = UniFWasteItems();
    waste.UniEWasteBC.setText("DM-AUDIT");
    waste.show();
  });
  auto& waste = ts->form<TUniFWasteItems>();
  const int outBefore = waste.UniSPWasteItemsOut.recordCount();
  ts->click(waste.UniBAudit);
  auto& f = ts->form<TUniFAuditItem>();
  EXPECT_EQ(f.UniEAuditBarcode.text(), "DM-AUDIT");
  // The starting weight is the 271.5 taken in. The pool item weighs 191.75 now, which is 271.5
  // less the 79.75 taken out.
  EXPECT_EQ(f.UniStartWt.caption(), "Starting Weight = 271.5");
  EXPECT_EQ(f.UniLRemaining.caption(), "Remaining = 271.5");
  EXPECT_FALSE(f.UniBFinishAudit.enabled());
  const std::string poolBefore = value("SELECT weight FROM item WHERE item_barcode = 'DM-AUDIT'");
  EXPECT_EQ(poolBefore, "191.75");

  pick(*ts, f, "Copper", templateId("Copper Cable Scrap"));
  // More than the pool holds is refused and writes nothing.
  const std::string before = snapshot();
  ts->type(f.UniEWeight, "500");
  ts->clear();
  ts->click(f.UniBAddCompound);
  EXPECT_EQ(ts->lastMessage(), "The pool holds 191.75 Lbs: 500 Lbs cannot be taken out of it.");
  EXPECT_EQ(snapshot(), before);

  // 191.75 less 12.25 leaves 179.5 in the pool, and the form closes after the update.
  ts->type(f.UniEWeight, "12.25");
  ts->clear();
  ts->click(f.UniBAddCompound);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"1 Item Updated"});
  EXPECT_EQ(ts->session().existingForm<TUniFAuditItem>(), nullptr);   // closed
  EXPECT_EQ(value("SELECT weight FROM item WHERE item_barcode = 'DM-AUDIT'"), "179.5");
  // The newest child of the pool is the withdrawn piece, marked special and carrying the chosen
  // template.
  auto r = rows("SELECT weight, specialitem, itemtemplate_id FROM item WHERE parent_item_id = :p ORDER BY item_id DESC",
                {{"p", std::stoll(itemId("DM-AUDIT"))}});
  EXPECT_DOUBLE_EQ(r.rows[0][0].asFloat(), 12.25);
  EXPECT_EQ(r.rows[0][1].asString(), "Y");
  EXPECT_EQ(r.rows[0][2].asInt64(), templateId("Copper Cable Scrap"));
  // The waste form's "out" list is refreshed and shows the new piece.
  EXPECT_EQ(waste.UniSPWasteItemsOut.recordCount(), outBefore + 1);

  // A single add from the pool marks the piece as taken from it, not as withdrawn by template.
  ts->click(waste.UniBAudit);
  auto& again = ts->form<TUniFAuditItem>();
  pick(*ts, again, "Galaxy", 7);
  // The single add takes 0.5 out of the pool, leaving 179.
  ts->type(again.UniEWeight, "0.5");
  ts->clear();
  ts->click(again.UniBAddSimple);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Item(s) Added to Stock"});
  EXPECT_EQ(value("SELECT specialitem FROM item WHERE parent_item_id = :p ORDER BY item_id DESC",
                  {{"p", std::stoll(itemId("DM-AUDIT"))}}),
            "N");
  EXPECT_EQ(value("SELECT weight FROM item WHERE item_barcode = 'DM-AUDIT'"), "179");
}

TEST_F(AuditItemTest, SpecialItemsTotalsAreTheSumsOfTheRowsListedForTheDatesBothIncluded) {
  auto ts = loggedIn();
  // Maintain Stock opens it on the company's pool, from the row menu and from "Look Inside".
  rowMenuOn(*ts, "DM-AUDIT");
  ts->click(form(*ts).LookInside1);
  ASSERT_TRUE(ts->form<TUniFWasteItems>().showing());
  // The waste form is closed so the second menu entry is seen opening it afresh.
  ts->run([] { UniFWasteItems().close(); });
  rowMenuOn(*ts, "DM-AUDIT");
  ts->click(form(*ts).AuditWaste1);
  auto& f = ts->form<TUniFWasteItems>();
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Special Items");
  EXPECT_EQ(f.UniEWasteBC.text(), "DM-AUDIT");
  // The "to" date defaults to today.
  EXPECT_EQ(f.UniDTPAddedTo.date(), web::todayIso());
  EXPECT_EQ(f.UniDTPAddedFrom.text().size(), 10u);   // MM/dd/yyyy
  // Adds the weight column over rows 1..recordCount and formats the total as the form formats its
  // figure, so the edit must equal the sum of the listed rows.
  auto sum = [](data::StoredProc& sp) {
    double s = 0;
    for (int r = 1; r <= sp.recordCount(); ++r) s += sp.rowValue(r, sp.field("weight").index()).asFloat();
    return data::formatFloat(s);
  };
  // The pool has five pieces in and four out in the demo data.
  EXPECT_EQ(f.UniSPWasteItemsIn.recordCount(), 5);
  EXPECT_EQ(f.UniSPWasteItemsOut.recordCount(), 4);
  EXPECT_EQ(f.UniLWeight.caption(), "Total Weight In");
  EXPECT_EQ(f.UniEWeight.text(), "271.5");
  EXPECT_EQ(f.UniEWeight.text(), sum(f.UniSPWasteItemsIn));

  // Switching tabs changes both the label and the total shown.
  ts->selectTab(f.UniTSWeightOut);
  EXPECT_EQ(f.UniLWeight.caption(), "Total Weight Out");
  EXPECT_EQ(f.UniEWeight.text(), "79.75");
  EXPECT_EQ(f.UniEWeight.text(), sum(f.UniSPWasteItemsOut));

  // A date changed on the "Weight Out" tab fetches both lists again and returns to "Weight In".
  // The rows of the first and the last day count.
  ts->type(f.UniDTPAddedFrom, db::isoDateFromToday(-8));
  ts->type(f.UniDTPAddedTo, db::isoDateFromToday(-3));
  EXPECT_EQ(f.UniPCWasteItems.activePage(), &f.UniTSWeightIn);
  EXPECT_EQ(f.UniLWeight.caption(), "Total Weight In");
  EXPECT_EQ(f.UniSPWasteItemsIn.recordCount(), 2);
  EXPECT_EQ(f.UniEWeight.text(), "79.75");   // 24 + 55.75
  // One piece was taken out in that window, weighing 12.25, which the "out" tab then shows.
  EXPECT_EQ(f.UniSPWasteItemsOut.recordCount(), 1);
  ts->selectTab(f.UniTSWeightOut);
  EXPECT_EQ(f.UniEWeight.text(), "12.25");

  // "Send to Report" opens the pool audit as "Audit Item" does.
  ts->click(f.UniButton1);
  auto& audit = ts->form<TUniFAuditItem>();
  EXPECT_EQ(audit.UniEAuditBarcode.text(), "DM-AUDIT");
  // Opened on the pool, the audit has no grid add and a read-only piece count.
  EXPECT_FALSE(audit.UniBAddToGrid.enabled());
  EXPECT_TRUE(audit.UniEPieceCount.readOnly());
}

// ---------------------------------------------------------------- staging and finishing

TEST_F(AuditItemTest, StagedRowsAreAddedDeletedAndRetrieved) {
  auto ts = loggedIn();
  auto& f = openAudit(*ts, "DMG00001");
  pick(*ts, f, "Latitude", 1);
  ASSERT_TRUE(f.UniBAddToGrid.enabled());
  ts->choose(f.UniDBLCBSubLoc, "2");
  // The description is staged exactly as typed, markup included.
  ts->type(f.UniMDescription, "Screen cracked <b>");
  // A grid add writes a temp_audititem row under the form's Guid instead of booking an item.
  ts->click(f.UniBAddToGrid);
  pick(*ts, f, "Galaxy", 7);
  ts->click(f.UniBAddToGrid);
  auto staged = rows("SELECT guid, parent_item_id, itemtemplate_id, weight, sc_sublocation_id, respperson_id, item_description "
                     "FROM temp_audititem WHERE guid = :g ORDER BY temp_audititem_id",
                     {{"g", f.Guid}});
  ASSERT_EQ(staged.rows.size(), 2u);
  EXPECT_EQ(staged.rows[0][1].asString(), itemId("DMG00001"));
  EXPECT_EQ(staged.rows[0][2].asInt64(), 1);
  EXPECT_DOUBLE_EQ(staged.rows[0][3].asFloat(), 3.5);
  EXPECT_EQ(staged.rows[0][4].asInt64(), 2);
  EXPECT_EQ(staged.rows[0][5].asInt64(), demo::kAdminId);
  EXPECT_EQ(staged.rows[0][6].asString(), "Screen cracked <b>");
  EXPECT_EQ(staged.rows[1][2].asInt64(), 7);
  EXPECT_TRUE(f.PartialsExist);
  EXPECT_EQ(f.UniSPPartialDetails.recordCount(), 2);
  // 3.5 plus Galaxy's 0.4 gives 3.9, and the weight edit is emptied for the next piece.
  EXPECT_DOUBLE_EQ(f.TotWeight, 3.9);
  EXPECT_EQ(f.UniLAuditWeight.caption(), "Audited Weight = 3.9");
  EXPECT_EQ(f.UniEWeight.text(), "");

  // The right button's menu deletes the row under it.
  ts->rightClick(f.UniDBGPartials, 1, 1, 50, 50);
  ts->click(f.Delete1);
  EXPECT_EQ(value("SELECT COUNT(*) FROM temp_audititem WHERE guid = :g", {{"g", f.Guid}}), "1");
  EXPECT_EQ(f.UniSPPartialDetails.recordCount(), 1);
  // Deleting the laptop row leaves 0.4 audited.
  EXPECT_EQ(f.UniLAuditWeight.caption(), "Audited Weight = 0.4");

  // Opening the batch again carries on with its audit.
  const std::string guid = f.Guid;
  ts->run([&] { f.close(); });
  auto& reopened = openAudit(*ts, "DMG00001");
  // Reopening a batch that has staged rows picks up the same Guid instead of starting a new audit.
  EXPECT_EQ(reopened.Guid, guid);
  EXPECT_EQ(reopened.UniSPPartialDetails.recordCount(), 1);

  // Retrieving another unfinished audit loads that one: its GUID, batch and rows.
  ts->choose(reopened.UniDBLCBPartials, kUnfinishedGuid);
  EXPECT_EQ(reopened.Guid, kUnfinishedGuid);
  EXPECT_EQ(reopened.UniEAuditBarcode.text(), "DMG00004");
  EXPECT_EQ(reopened.ParentItem, itemId("DMG00004"));
  EXPECT_EQ(reopened.UniSPPartialDetails.recordCount(), 2);
  EXPECT_EQ(reopened.UniLAuditWeight.caption(), "Audited Weight = 7.2");
  // DMG00004 has 7.2 staged and 502.8 remaining, so its start is 510.
  EXPECT_EQ(reopened.UniLRemaining.caption(), "Remaining = 502.8");
}

TEST_F(AuditItemTest, FinishBooksTheStagedRowsAndTheResidualIntoThePoolAndEndsTheBatch) {
  auto ts = loggedIn();
  auto& f = openAudit(*ts, "DMG00004");
  // Opening DMG00004 finds the demo's unfinished audit through its staged rows.
  EXPECT_EQ(f.Guid, kUnfinishedGuid);
  const double poolBefore = std::stod(value("SELECT weight FROM item WHERE item_barcode = 'DM-AUDIT'"));
  const int64_t parent = std::stoll(itemId("DMG00004"));
  ts->clear();
  ts->click(f.UniBFinishAudit);
  // Three items are booked: the residual plus the two staged rows.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"3 Items Added to Stock"});
  EXPECT_EQ(ts->session().existingForm<TUniFAuditItem>(), nullptr);   // closed
  auto children = rows("SELECT itemtemplate_id, weight, piececount, tareweight, stock_item_flag FROM item "
                       "WHERE parent_item_id = :p ORDER BY item_id",
                       {{"p", parent}});
  ASSERT_EQ(children.rows.size(), 3u);
  // The residual: 510 less 7.2 audited less the 45 tare, into the pool; then the staged rows.
  EXPECT_EQ(children.rows[0][0].asInt64(), templateId("Audit Residual Scrap"));
  EXPECT_DOUBLE_EQ(children.rows[0][1].asFloat(), 457.8);
  EXPECT_DOUBLE_EQ(children.rows[0][3].asFloat(), 45);
  // The staged laptop row keeps its piece count of 2, and the drive is template 9.
  EXPECT_EQ(children.rows[1][0].asInt64(), 1);
  EXPECT_EQ(children.rows[1][2].asInt64(), 2);
  EXPECT_EQ(children.rows[2][0].asInt64(), 9);
  // The residual becomes one member of the pool compound.
  EXPECT_EQ(value("SELECT COUNT(*) FROM compounditem c JOIN item p ON p.item_id = c.item_id "
                  "JOIN item m ON m.item_id = c.item_id2 WHERE p.item_barcode = 'DM-AUDIT' AND m.parent_item_id = :p",
                  {{"p", parent}}),
            "1");
  // The pool grows by exactly the residual.
  EXPECT_DOUBLE_EQ(std::stod(value("SELECT weight FROM item WHERE item_barcode = 'DM-AUDIT'")), poolBefore + 457.8);
  EXPECT_EQ(value("SELECT COUNT(*) FROM temp_audititem WHERE guid = :g", {{"g", kUnfinishedGuid}}), "0");
  // Out of stock, and with the residual counted as its tare (the box stayed ticked).
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_id = :p", {{"p", parent}}), "N");
  // The tare of 45 plus the residual of 457.8 gives 502.8.
  EXPECT_DOUBLE_EQ(std::stod(value("SELECT tareweight FROM item WHERE item_id = :p", {{"p", parent}})), 502.8);
}

TEST_F(AuditItemTest, FinishIsRefusedOrRolledBackWholeWhenItCannotBeBookedWhole) {
  struct Case {
    const char* name;
    const char* setup;      // SQL run before the audit opens
    const char* barcode;
    const char* message;
  };
  // In this order: each case leaves its change behind for the next.
  const Case cases[] = {
      // The residual is booked first; a staged row that cannot be booked takes it back with it.
      {"staged row of another tenant's template", "UPDATE temp_audititem SET itemtemplate_id = 16 WHERE itemtemplate_id = 9",
       "DMG00004", "Item template 16 does not belong to this company."},
      {"residual below 0", "UPDATE item SET tareweight = 300 WHERE item_barcode = 'DMG00003'", "DMG00003",
       "The audited weight is more than the item's weight less its tare (residual -20 Lbs). Nothing was written."},
      {"job that is no number", "", "DMG00002", "Job # \"J-7\" is not a valid number"},
      {"no residual template", "UPDATE settings SET audit_residual_itemtemplate_id = NULL WHERE company_id = 1", "DMG00001",
       "No residual template is set for this company: ask an administrator to choose one in the settings."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setup runs on a separate connection before a new session opens the audit.
    if (*c.setup) {
      data::Connection conn(db_.uri());
      conn.execute(c.setup);
    }
    auto ts = loggedIn();
    const std::string before = snapshot();
    // Only DMG00002 is opened with the job text "J-7". The other cases use 1001.
    auto& f = openAudit(*ts, c.barcode, std::string(c.barcode) == "DMG00002" ? "J-7" : "1001");
    ts->clear();
    ts->click(f.UniBFinishAudit);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(snapshot(), before);
    // Whatever failed, the batch is still in stock.
    EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = :b", {{"b", c.barcode}}), "Y");
  }
}

// ---------------------------------------------------------------- tenants

TEST_F(AuditItemTest, AnotherTenantsRowsNeverChange) {
  // This connection acts as the other company, and every call below names company 1's data or a
  // company 1 employee.
  data::Connection other(db_.uri());
  other.setTenant(demo::kOtherCompanyId);
  const std::string before = snapshot();
  const std::string company1Batch = itemId("DMG00001");
  using testsupport::ProcArgs;
  struct Call {
    const char* proc;
    ProcArgs args;
  };
  const std::vector<Call> calls = {
      {"UNIGUI_usp_fetch_parent_item_weights", {{"parent_item_barcode", "DMG00001"}}},
      {"UNIGUI_add_linked_simple_items",
       {{"itemtype", "S"}, {"parent_item_barcode", "DMG00001"}, {"itemtemplate_id", 16}, {"respperson_id", demo::kOtherAdminId},
        {"quantity", 1.0}, {"weight", 2.0}, {"scraparea", "N"}}},
      {"UNIGUI_add_linked_simple_items",
       {{"itemtype", "S"}, {"parent_item_barcode", "OT000001"}, {"itemtemplate_id", 1}, {"respperson_id", demo::kOtherAdminId},
        {"quantity", 1.0}, {"weight", 2.0}, {"scraparea", "N"}}},
      {"UNIGUI_add_linked_compound_items",
       {{"itemtype", "M"}, {"parent_item_barcode", "DMG00001"}, {"linked_compound_id", 10}, {"itemtemplate_id", 9},
        {"respperson_id", demo::kOtherAdminId}, {"quantity", 2.0}}},
      {"UNIGUI_add_temp_audititem",
       {{"itemtemplate_id", 1}, {"weight", 1.0}, {"parentitem_id", std::stoll(company1Batch)},
        {"respperson_id", demo::kOtherAdminId}, {"guid", "X"}}},
      {"UNIGUI_add_audit_special_item", {{"Itemtemplate_id", 1}, {"respperson_id", demo::kOtherAdminId}, {"weight", 1.0}}},
      {"UNIGUI_add_simple_compound_items",
       {{"parent_item_barcode", "DMG00004"}, {"weight", 1.0}, {"Itemtemplate_id", 190494}, {"respperson_id", demo::kOtherAdminId}}},
      {"UNIGUI_add_audit_item", {{"guid", kUnfinishedGuid}, {"nt", "T"}, {"parentitem_id", std::stoll(itemId("DMG00004"))}}},
      {"UNIGUI_add_manual_testresults_audit_item",
       {{"item_id", std::stoll(company1Batch)}, {"testconditions_id", 1}, {"respperson_id", demo::kOtherAdminId}}},
      // A company 1 employee named from company 2's session.
      {"UNIGUI_add_audit_special_item", {{"Itemtemplate_id", 1}, {"respperson_id", demo::kAdminId}, {"weight", 1.0}}},
      {"UNIGUI_usp_audit_processed_items_inbound", {{"company_id", demo::kCompanyId}}},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.proc);
    // Each call must fail with a database error, not merely return nothing.
    EXPECT_THROW(testsupport::callProcedure(other, c.proc, c.args), data::DatabaseError);
  }
  // Listings answer nothing of company 1.
  auto staged = testsupport::callProcedure(other, "UNIGUI_usp_fetch_temp_audititem", {{"guid", kUnfinishedGuid}});
  // The listings return zero rows instead of failing.
  EXPECT_EQ(staged->recordCount(), 0);
  auto audits = testsupport::callProcedure(other, "UNIGUI_usp_fetch_temp_audit_data", {{"company_id", demo::kOtherCompanyId}});
  EXPECT_EQ(audits->recordCount(), 0);
  auto linked = testsupport::callProcedure(other, "UNIGUI_usp_fetch_linked_compound", {{"itemtemplate_id", 7}});
  EXPECT_EQ(linked->recordCount(), 0);
  auto members = testsupport::callProcedure(other, "UNIGUI_usp_fetch_all_items_in_compound",
                                            {{"item_id", std::stoll(itemId("DM-AUDIT"))}, {"company_id", demo::kOtherCompanyId}});
  EXPECT_EQ(members->recordCount(), 0);
  EXPECT_EQ(snapshot(), before);

  // Company 2's session deletes no staged row of company 1 through the form's statement.
  auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
  auto& login = ts->form<TUniFormLogin>();
  ts->type(login.UniEUserName, demo::kOtherAdminEmail);
  ts->type(login.UniEPassword, demo::kPassword);
  ts->click(login.btnLogin);
  auto& f = openAudit(*ts, "DMG00004");
  // The other company's session finds no parent for company 1's batch and no staged rows.
  EXPECT_TRUE(f.ParentItem.empty());
  EXPECT_EQ(f.UniSPGetPartials.recordCount(), 0);
  ts->run([&] {
    // The form's delete statement is run directly with the lowest staged id in the table and the
    // other company's id. The unchanged snapshot shows that nothing was deleted.
    f.UniQDellGridItem.paramByName("AuditItem").setAsInteger(std::stoll(value("SELECT MIN(temp_audititem_id) FROM temp_audititem")));
    f.UniQDellGridItem.paramByName("compid").setAsInteger(demo::kOtherCompanyId);
    f.UniQDellGridItem.execute();
  });
  EXPECT_EQ(snapshot(), before);
}

}  // namespace
