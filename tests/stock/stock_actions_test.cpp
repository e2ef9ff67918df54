// Maintain Stock's actions: what each bulk action stages for the dialog that consumes it, scrap,
// process and add-to-compound, the row menu (dismantle, delete, positions, links), the job clock
// and the register export. Every per-row action stages all ticked rows or none; ids, barcodes
// and GUIDs of another tenant change nothing.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/data/procedures.h"
#include "platform/web/links.h"
#include "session/hub_form.h"
#include "stock/job_instructions_form.h"
#include "stock/sell_stock_form.h"
#include "templates/template_form.h"
#include "templates/vault_form.h"
#include "tests/stock/maintain_stock_fixture.h"
#include "tests/support/xlsx_reader.h"
#include "tools/carbon_form.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;
namespace demo = db::demo;

// Fixture extending MaintainStockTest with four helpers. wideListing opens the form with chosen
// filters, control finds a control by name, current moves the grid cursor to a barcode, and
// itemsSnapshot serialises item and compound state so a test can compare it before and after.
class StockActionsTest : public MaintainStockTest {
 protected:
  // Maintain Stock listing every date, with the given boxes ticked first.
  std::unique_ptr<TestSession> wideListing(std::initializer_list<const char*> boxes = {},
                                           const std::string& email = demo::kAdminEmail) {
    auto ts = loggedIn(email);
    auto& f = form(*ts);
    // Row 1 of the role grid is always the one picked, so every test run by a multi-role employee
    // works under that first role.
    if (f.UniPRole.visible()) ts->dblClick(f.UniDBGRole, 1);   // an employee of several roles picks one
    // The boxes are ticked before the refresh below, so the first listing the test sees already
    // reflects them.
    for (auto box : boxes) ts->check(control<web::CheckBox>(f, box), true);
    // With sold items the dates filter on the sale date: empty dates list every status.
    const bool sold = f.UniCBSold.checked();
    ts->type(f.UniDTPAddedFrom, sold ? "" : "2000-01-01");
    ts->type(f.UniDTPAddedTo, sold ? "" : "2099-12-31");
    ts->click(f.UniBRefresh);
    return ts;
  }
  // A control of the form by its name.
  template <class T>
  static T& control(TUniFormProcessStock& f, const std::string& name) {
    // dynamic_cast yields null both for an unknown name and for a control of another type. Either
    // way a runtime_error naming the control ends the test instead of dereferencing null.
    auto* c = dynamic_cast<T*>(f.findControl(name));
    if (!c) throw std::runtime_error("no control " + name);
    return *c;
  }
  void current(TestSession& ts, const std::string& barcode) {
    // Several row actions act on the current row rather than the ticked ones: send to process,
    // print label, and the target of add-to-compound.
    ts.cellClick(form(ts).UniDBGStock, rowOf(form(ts), barcode));
  }
  std::string itemsSnapshot() {
    // Items come one line each in item_id order, then each compound link as parent>member in
    // compounditem_id order. COALESCE turns a NULL date or rack into an empty field, so a NULL
    // does not blank the whole concatenation. For example, flag Y, no destroy date, deleted N and
    // no rack read "DM000001:Y::N:". Equal snapshots mean no item or link changed.
    std::string out;
    for (auto& s : column("SELECT item_barcode || ':' || stock_item_flag || ':' || COALESCE(CAST(destroydate AS VARCHAR(10)), '') || ':' || "
                          "deleted || ':' || COALESCE(rack_name, '') FROM item ORDER BY item_id"))
      out += s + "\n";
    for (auto& s : column("SELECT item_id || '>' || item_id2 FROM compounditem ORDER BY compounditem_id")) out += s + "\n";
    return out;
  }
};

// ---------------------------------------------------------------- staging

TEST_F(StockActionsTest, SellStagesTickedRowsAndACompoundsMembers) {
  // The Compounded box lists the compound DMC00001 so it can be ticked next to a simple item.
  auto ts = wideListing({"UniCBCompounded"});
  auto& f = form(*ts);
  tick(*ts, {"DM000001", "DMC00001"});
  // clear() empties the recorded messages, so the check below sees only what the Sell click
  // reported.
  ts->clear();
  ts->click(f.UniBSellStock);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{});
  // The query below binds SellGuid, so an empty GUID stops the test here.
  ASSERT_FALSE(f.SellGuid.empty());
  // Sell Stock opens on the batch.
  auto& sell = ts->form<TUniFormSellStock>();
  EXPECT_TRUE(sell.showing());
  EXPECT_EQ(sell.UniEGuid.text(), f.SellGuid);
  // Staged rows are read for this batch and company 1 only, sorted by barcode to match the sorted
  // expectation.
  auto staged = column("SELECT item_barcode || ':' || member_of_compound FROM unigui_sales_info "
                       "WHERE guid = :g AND company_id = 1 ORDER BY item_barcode",
                       {{"g", f.SellGuid}});
  std::vector<std::string> want = {"DM000001:N", "DMC00001:N"};
  // Expected rows are built from compounditem: both ticked rows with N, plus every member of
  // DMC00001 with Y. A compound's members are staged along with it.
  for (auto& m : column("SELECT m.item_barcode FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                        "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = 'DMC00001'"))
    want.push_back(m + ":Y");
  std::sort(want.begin(), want.end());
  // Two ticked rows plus at least three members. This keeps the comparison from passing when the
  // compound has no members.
  EXPECT_GE(want.size(), 5u);
  EXPECT_EQ(staged, want);
}

TEST_F(StockActionsTest, SellWithASoldRowStagesNothingAndSaysSoOnce) {
  auto ts = wideListing({"UniCBSold", "UniCBSimple"});
  auto& f = form(*ts);
  // Precondition: DM000006 is sold, so it is the row that must be refused.
  ASSERT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = 'DM000006'"), "S");
  // The sold row sits between two sellable ones; the check below shows neither neighbour was
  // staged.
  tick(*ts, {"DMC00001", "DM000006", "DMC00002"});
  ts->clear();
  ts->click(f.UniBSellStock);
  // A single message, not one per row, and the table holds no row at all for any GUID.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"You cannot sell a Previously Sold Item"});
  EXPECT_EQ(value("SELECT COUNT(*) FROM unigui_sales_info"), "0");
}

// Move, compound and store listings: each stages the ticked rows under its own GUID and kind.
TEST_F(StockActionsTest, AssignCompoundAndStoreStageUnderTheirGuid) {
  // Each case names the button by its control name and the kind letter its batch carries in
  // item_batch_temp.
  struct Case {
    std::string name;
    std::string button;
    std::string kind;
  };
  for (const Case& c : std::vector<Case>{{"assign", "UniBAssign", "M"},
                                         {"compound", "UniBCompound", "C"},
                                         {"store", "UniBList", "W"}}) {
    SCOPED_TRACE(c.name);
    auto ts = wideListing();
    auto& f = form(*ts);
    tick(*ts, {"DM000001", "DM000003"});
    ts->clear();
    // The store button lives in the stores panel, which only SendToStore opens. The next check
    // shows the panel is visible for the store case alone.
    if (c.kind == "W") ts->click(f.UniBSendToStore);
    EXPECT_EQ(f.UniPStores.visible(), c.kind == "W");
    ts->click(control<web::Button>(f, c.button));
    // Exactly one distinct GUID for the kind means both ticked rows went into a single batch.
    const auto guids = column("SELECT DISTINCT guid FROM item_batch_temp WHERE kind = :k", {{"k", c.kind}});
    ASSERT_EQ(guids.size(), 1u);
    EXPECT_EQ(column("SELECT i.item_barcode FROM item_batch_temp t JOIN item i ON i.item_id = t.item_id "
                     "WHERE t.guid = :g AND t.company_id = 1 ORDER BY i.item_barcode",
                     {{"g", guids[0]}}),
              (std::vector<std::string>{"DM000001", "DM000003"}));
    // The move batch's GUID is kept in ProcVars and the compound batch's in CompoundGuid, where
    // the dialog that opens next can find it.
    if (c.kind == "M") {
      EXPECT_EQ(f.ProcVars.AssignGuid, guids[0]);
    }
    if (c.kind == "C") {
      EXPECT_EQ(f.CompoundGuid, guids[0]);
    }
    if (c.kind == "W") {
      // The store listing opens exactly one tenant page, with the batch GUID as its query, and
      // reports the count of listed rows.
      EXPECT_EQ(ts->openedUrls(),
                std::vector<std::string>{web::tenantUrl(f.Database, "UNIGUI_Ovik_endpoint.asp", {{"guid", guids[0]}})});
      EXPECT_EQ(ts->messages(), std::vector<std::string>{"2 items listed on store"});
      EXPECT_TRUE(f.UniPStores.visible());
    } else {
      // The dialog that consumes the batch opens (Move Stock, Compound Items).
      EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
      // shownForms().back() is the last form shown, so the consuming dialog must be the most
      // recent one.
      EXPECT_EQ(ts->shownForms().back(), c.kind == "M" ? "TUniFAssign" : "TUniFCompoundItems");
    }
  }
}

TEST_F(StockActionsTest, ScrapSetsTheDateOnEveryTickedRow) {
  auto ts = wideListing();
  auto& f = form(*ts);
  tick(*ts, {"DM000001", "DM000003"});
  // The scrap button only opens a modal date picker preset to today. Nothing is written until Set
  // Date is clicked.
  ts->click(f.UniBScrapItems);
  EXPECT_TRUE(f.UniPDatePicker.visible());
  EXPECT_TRUE(f.UniPDatePicker.modal());
  EXPECT_EQ(f.UniDatePicker.date(), web::todayIso());
  ts->type(f.UniDatePicker, "2026-03-04");
  ts->clear();
  ts->click(f.UniBSetDate);
  // The message echoes the posted date in the same ISO form that was typed.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Scrap/Destroy date posted is 2026-03-04"});
  EXPECT_FALSE(f.UniPDatePicker.visible());
  // Both rows get flag D, the typed date and scrappedby 1.
  EXPECT_EQ(column("SELECT stock_item_flag || ' ' || destroydate || ' ' || scrappedby FROM item "
                   "WHERE item_barcode IN ('DM000001', 'DM000003')"),
            (std::vector<std::string>{"D 2026-03-04 1", "D 2026-03-04 1"}));
  // The listing was refreshed: scrapped items are no longer in stock.
  EXPECT_EQ(column("SELECT 1 FROM item WHERE item_barcode = 'DM000001' AND stock_item_flag = 'Y'").size(), 0u);
  // A second posting offers today's date again.
  ts->click(f.UniBScrapItems);
  // The picker is reset to today on each opening, even after 2026-03-04 was posted.
  EXPECT_EQ(f.UniDatePicker.date(), web::todayIso());
}

TEST_F(StockActionsTest, ARefusedRowLeavesEveryTickedRowUnchanged) {
  auto ts = wideListing({"UniCBSold", "UniCBSimple"});
  auto& f = form(*ts);
  // The sold row is ticked between two scrappable ones to show that position does not matter.
  tick(*ts, {"DM000001", "DM000006", "DM000003"});   // the middle one is sold
  const std::string before = itemsSnapshot();
  ASSERT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = 'DM000006'"), "S");
  // The picker's preset date is left as is; only the refusal is under test.
  ts->click(f.UniBScrapItems);
  ts->clear();
  ts->click(f.UniBSetDate);
  ASSERT_EQ(ts->messages().size(), 1u);
  // The message must name the sold barcode. It may carry more text, hence find rather than
  // equality.
  EXPECT_NE(ts->messages()[0].find("DM000006 is sold and cannot be scrapped"), std::string::npos) << ts->messages()[0];
  // An unchanged snapshot shows DM000001 and DM000003 were not scrapped either: all ticked rows or
  // none.
  EXPECT_EQ(itemsSnapshot(), before);
}

TEST_F(StockActionsTest, AddSelectedToAnExistingCompound) {
  auto ts = wideListing();
  auto& f = form(*ts);
  // The two menu items alternate. Only the first step is offered until a batch is staged.
  EXPECT_TRUE(f.AddtoExistingCompounded1.visible());
  EXPECT_FALSE(f.AddtoThisExistingCompounded1.visible());
  // DMM00001 already sits in a compound and stays where it is.
  tick(*ts, {"DM000001", "DM000003", "DMM00001"});
  ts->clear();
  ts->click(f.AddtoExistingCompounded1);
  // The first step stages the rows, swaps the menu items and switches the listing to compounds so
  // a target can be picked.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Now Select the Existing Compounded Item you wish to add to"});
  EXPECT_FALSE(f.AddtoExistingCompounded1.visible());
  EXPECT_TRUE(f.AddtoThisExistingCompounded1.visible());
  EXPECT_TRUE(f.UniCBCompounded.checked());
  EXPECT_FALSE(f.UniCBSimple.checked());
  // The subquery counts staged rows marked as compound members, which must be none for this
  // staging.
  EXPECT_EQ(value("SELECT addsimple FROM (SELECT COUNT(*) AS addsimple FROM unigui_sales_info "
                  "WHERE member_of_compound = 'Y') x"),
            "0");
  current(*ts, "DMC00002");
  ts->clear();
  // The second step adds the staged rows to the current row, DMC00002.
  ts->click(f.AddtoThisExistingCompounded1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"2 Items addd to Compound Item DMC00002"});
  EXPECT_EQ(column("SELECT m.item_barcode FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                   "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = 'DMC00002' "
                   "AND m.item_barcode LIKE 'DM0%' ORDER BY m.item_barcode"),
            (std::vector<std::string>{"DM000001", "DM000003"}));
  // DMM00001 is still a member of exactly one compound.
  EXPECT_EQ(value("SELECT COUNT(*) FROM compounditem ci JOIN item m ON m.item_id = ci.item_id2 "
                  "WHERE m.item_barcode = 'DMM00001'"),
            "1");
  // After adding, the batch GUID is cleared and the first step is offered again, so a new round
  // starts clean.
  EXPECT_TRUE(f.CompoundGuid.empty());
  EXPECT_TRUE(f.AddtoExistingCompounded1.visible());

  // A target that is no compound takes nothing; "Clear Selected" only swaps the items back.
  ts->check(f.UniCBSimple, true);
  ts->click(f.UniBRefresh);
  // The second round stages one simple item, DM000004.
  tick(*ts, {"DM000004"});
  ts->click(f.AddtoExistingCompounded1);
  // The user lists composites again and picks one as the target.
  ts->check(f.UniCBComposite, true);
  ts->click(f.UniBRefresh);
  const std::string notCompound = "DM000002";
  // Precondition: the target has item_type C and is listed through the Composite box, not as a
  // compound.
  ASSERT_EQ(value("SELECT item_type FROM item WHERE item_barcode = 'DM000002'"), "C");
  current(*ts, notCompound);
  ts->clear();
  ts->click(f.AddtoThisExistingCompounded1);
  // Such a target takes nothing: the count in the message is 0, and DM000004 joins no compound
  // below.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"0 Items addd to Compound Item " + notCompound});
  EXPECT_EQ(value("SELECT COUNT(*) FROM compounditem ci JOIN item m ON m.item_id = ci.item_id2 "
                  "WHERE m.item_barcode = 'DM000004'"),
            "0");
  // Another staging followed by Clear Selected only restores the first menu item.
  ts->click(f.AddtoExistingCompounded1);
  ts->click(f.ClearSelected1);
  EXPECT_TRUE(f.AddtoExistingCompounded1.visible());
  EXPECT_FALSE(f.AddtoThisExistingCompounded1.visible());
}

TEST_F(StockActionsTest, SendToProcessOffersTheCurrentRowsProcesses) {
  auto ts = wideListing();
  auto& f = form(*ts);
  // Template 3 has no process.
  const std::string noProcess = value("SELECT item_barcode FROM item WHERE itemtemplate_id = 3 AND company_id = 1 "
                                     "AND stock_item_flag = 'Y' ORDER BY item_id");
  current(*ts, noProcess);
  ts->clear();
  ts->click(f.UniBSendToProcess);
  // For such a row the message is shown and the process panel stays hidden.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No Processes have been established for this Item"});
  EXPECT_FALSE(f.UniPSelectProcess.visible());

  // Two rows are ticked while the current row is DM000001. Its template's processes fill the list,
  // and here that list has one entry.
  tick(*ts, {"DM000001", "DM000021"});
  current(*ts, "DM000001");
  ts->click(f.UniBSendToProcess);
  ASSERT_TRUE(f.UniPSelectProcess.visible());
  EXPECT_EQ(f.UniSPProcesses.recordCount(), 1);
  // The single process id offered is read from the list and chosen in the lookup.
  const std::string process = f.UniSPProcesses.field("process_header_id").asString();
  ts->choose(f.UniDBLCBProcess, process);
  ts->click(f.UniBSelect);
  EXPECT_FALSE(f.UniPSelectProcess.visible());
  // process_item receives both ticked rows, not just the current one.
  EXPECT_EQ(column("SELECT i.item_barcode FROM process_item p JOIN item i ON i.item_id = p.item_id "
                   "WHERE p.process_header_id = :p AND p.company_id = 1 ORDER BY i.item_barcode",
                   {{"p", process}}),
            (std::vector<std::string>{"DM000001", "DM000021"}));
}

// Procedures called with what belongs to another tenant refuse or find nothing.
TEST_F(StockActionsTest, AnotherTenantsBarcodesIdsAndGuidsChangeNothing) {
  // A direct connection calls the stored procedures with hand-made parameters, bypassing the form.
  data::Connection c(db_.uri());
  const std::string otherId = value("SELECT item_id FROM item WHERE item_barcode = 'OT000001'");
  // Company 1's batch, with one of its items staged.
  c.execute("INSERT INTO unigui_sales_info (guid, company_id, item_id, item_barcode) "
            "SELECT 'GUID-OF-ONE', 1, item_id, item_barcode FROM item WHERE item_barcode = 'DM000001'");
  const std::string before = itemsSnapshot();
  // When throws is true the call must raise DatabaseError. When it is false the call must succeed
  // and report 0 through the itemcnt parameter.
  struct Case {
    std::string name, proc;
    data::Binds params;
    bool throws;
  };
  const std::vector<Case> cases = {
      {"sale of another tenant's barcode", "UNIGUI_add_temp_sales",
       {{"item_barcode", "OT000001"}, {"guid", "G1"}, {"respperson_id", demo::kAdminId}, {"addsimpleitems", "N"}}, true},
      {"scrap of another tenant's barcode", "UNIGUI_scrap_item",
       {{"item_barcode", "OT000001"}, {"scrappedon", "2026-01-01"}, {"respperson_id", demo::kAdminId}, {"company_id", 1}}, true},
      {"scrap with another tenant's employee", "UNIGUI_scrap_item",
       {{"item_barcode", "DM000001"}, {"scrappedon", "2026-01-01"}, {"respperson_id", demo::kOtherAdminId}, {"company_id", 1}}, true},
      {"scrap with a date that is no date", "UNIGUI_scrap_item",
       {{"item_barcode", "DM000001"}, {"scrappedon", "03/04/2026"}, {"respperson_id", demo::kAdminId}, {"company_id", 1}}, true},
      {"move of another tenant's id", "UNIGUI_add_itemids", {{"item_id", otherId}, {"guid", "G2"}, {"company_id", 1}}, true},
      {"dismantle another tenant's barcode", "UNIGUI_usp_itemdismantle", {{"item_barcode", "DMC00001"}, {"company_id", 2}}, true},
      {"delete another tenant's barcode", "UNIGUI_delete_item",
       {{"item_barcode", "OT000001"}, {"respperson_id", demo::kAdminId}, {"company_id", 1}}, true},
      {"position of another tenant", "UNIGUI_update_rackdetails",
       {{"item_barcode", "DM000001"}, {"positionalbarcode", "POS-Y-01-R1-C1"}, {"company_id", 1}}, true},
      {"another tenant's batch into its compound", "UNIGUI_add_to_compound_existing",
       {{"item_barcode", "OT000001"}, {"guid", "GUID-OF-ONE"}, {"itemcnt", 0}, {"company_id", 2}}, false},
      {"own compound, batch of another company", "UNIGUI_add_to_compound_existing",
       {{"item_barcode", "DMC00001"}, {"guid", "GUID-OF-ONE"}, {"itemcnt", 0}, {"company_id", 2}}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    data::Params p;
    // Each bind becomes a parameter of the same name, with its value set from the variant.
    for (const auto& [n, v] : k.params) p.add(n).setValue(v);
    if (k.throws) {
      EXPECT_THROW(data::ProcedureCatalog::instance().call(c, k.proc, p), data::DatabaseError);
    } else {
      // The call with company 2, another tenant's barcode and company 1's batch does not throw.
      // The next line shows it added nothing.
      data::ProcedureCatalog::instance().call(c, k.proc, p);
      EXPECT_EQ(p.byName("itemcnt").asInteger(), 0);
    }
  }
  // Besides items and links, neither staging table gained rows from the G1 and G2 calls.
  EXPECT_EQ(itemsSnapshot(), before);
  EXPECT_EQ(value("SELECT COUNT(*) FROM unigui_sales_info"), "1");
  EXPECT_EQ(value("SELECT COUNT(*) FROM item_batch_temp"), "0");
}

// ---------------------------------------------------------------- row menu

TEST_F(StockActionsTest, DismantleReturnsTheMembersToStock) {
  auto ts = wideListing({"UniCBCompounded"});
  auto& f = form(*ts);
  // Members are read before the dismantle, because the links are gone afterwards.
  const auto members = column("SELECT m.item_barcode FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                              "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = 'DMC00001' ORDER BY 1");
  ASSERT_FALSE(members.empty());
  // A right-click on the compound's row makes it the row the row menu acts on.
  ts->rightClick(f.UniDBGStock, rowOf(f, "DMC00001"), 1, 100, 100);
  ts->click(f.DismantleCompounded1);
  EXPECT_EQ(value("SELECT COUNT(*) FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                  "WHERE c.item_barcode = 'DMC00001'"),
            "0");
  for (const auto& m : members)
    EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = :b", {{"b", m}}), "Y") << m;
  // The compound itself leaves stock with flag N, while its members return with flag Y.
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = 'DMC00001'"), "N");
}

TEST_F(StockActionsTest, DeleteAsksAndOnlyYesDeletes) {
  auto ts = wideListing();
  auto& f = form(*ts);
  ts->rightClick(f.UniDBGStock, rowOf(f, "DM000003"), 1, 100, 100);
  ts->click(f.DeleteItem1);
  // The confirmation names the barcode of the right-clicked row.
  EXPECT_EQ(ts->confirmations().back(), "Confirm you wish to delete Item Barcode DM000003");
  // Answering no leaves the row untouched.
  ts->answer(false);
  EXPECT_EQ(value("SELECT deleted FROM item WHERE item_barcode = 'DM000003'"), "N");
  ts->click(f.DeleteItem1);
  ts->clear();
  ts->answer(true);
  // Answering yes marks deleted Y with deletedby 1. The row is kept, which is why the message
  // speaks of a soft delete.
  EXPECT_EQ(value("SELECT deleted || deletedby FROM item WHERE item_barcode = 'DM000003'"), "Y1");
  EXPECT_EQ(ts->messages(),
            std::vector<std::string>{"Item barcode DM000003 has been soft deleted. Please refresh the grid."});
}

TEST_F(StockActionsTest, PositionScansOfElevenCharactersOrMoreMoveTheItem) {
  auto ts = wideListing();
  auto& f = form(*ts);
  {
    data::Connection c(db_.uri());
    // Adds an 11-character position for company 1, so the first two cases differ only in length:
    // 10 versus 11 characters.
    c.execute("INSERT INTO rackdetails (company_id, positional_barcode, sclocation_id, sc_sublocation_id, rack_name, "
              "rowposition, cellno) VALUES (1, 'POS-B-0003A', 2, 3, 'Rack B3', 'Row 3', 7)");
  }
  ts->rightClick(f.UniDBGStock, rowOf(f, "DM000001"), 1, 100, 100);
  ts->click(f.UpdatePosition1);
  // The position panel is modal and stays open after each scan, so several codes can be scanned in
  // a row.
  EXPECT_TRUE(f.UniPPositional.visible());
  EXPECT_TRUE(f.UniPPositional.modal());
  struct Case {
    std::string code, place, message;
  };
  // The starting place is recorded so the ignored 10-character scan can be shown to leave it as it
  // was.
  const std::string start = value("SELECT COALESCE(rack_name, '') || '/' || sclocation_id2 FROM item WHERE item_barcode = 'DM000001'");
  for (const Case& c : std::vector<Case>{{"POS-B-0003", start, ""},                 // 10 characters: ignored
                                         {"POS-B-0003A", "Rack B3/2/3/Row 3/7", ""},   // 11
                                         {"POS-A-01-R1-C1", "Rack A1/1/1/Row 1/1", ""},
                                         {"POS-X-99-R9-C9", "Rack A1/1/1/Row 1/1", "Position POS-X-99-R9-C9 is not a position of this company."}}) {
    SCOPED_TRACE(c.code);
    ts->type(f.UniEPositional, c.code);
    ts->clear();
    ts->click(f.UniBUpdatePosition);
    EXPECT_EQ(ts->lastMessage(), c.message);
    // The short case compares only rack and sclocation_id2, matching how start was read. COALESCE
    // covers an item with no rack yet.
    const std::string cols = c.code.size() <= 10 ? "COALESCE(rack_name, '') || '/' || sclocation_id2"
                                                 : "rack_name || '/' || sclocation_id2 || '/' || sc_sublocation_id || '/' || "
                                                   "rowposition || '/' || cellno";
    EXPECT_EQ(value("SELECT " + cols + " FROM item WHERE item_barcode = 'DM000001'"), c.place);
    EXPECT_TRUE(f.UniPPositional.visible());
  }
  ts->click(f.UniBCancelPosition);
  EXPECT_FALSE(f.UniPPositional.visible());
}

// Every link carries the row's values as data: a barcode with quotes and markup cannot leave its
// query value or the script.
TEST_F(StockActionsTest, RowMenuLinksOpenTenantPagesWithTheRowsValues) {
  {
    data::Connection c(db_.uri());
    // In SQL the doubled quote is one quote, so the stored barcode is the value of bc below.
    c.execute("UPDATE item SET item_barcode = 'DM''1#&x=</script>', datawipe = 'Y' WHERE item_barcode = 'DM000001'");
  }
  auto ts = wideListing();
  auto& f = form(*ts);
  const std::string bc = "DM'1#&x=</script>";
  ts->rightClick(f.UniDBGStock, rowOf(f, bc), 1, 100, 100);
  // The job number and item id come from the form's current-row state set by the right-click.
  const std::string job = std::to_string(f.CurrJobno), id = f.Currec;
  struct Case {
    std::string item;
    std::string page;
    web::QueryKeys keys;
  };
  // Each case gives a row menu item, the tenant page it opens and the query keys it must carry,
  // with the raw barcode as a value.
  const std::vector<Case> cases = {
      {"AllforJob1", "itempdfgenerator.asp", {{"itembc", bc}, {"certtype", "R"}, {"printtype", "J"}}},
      {"JustthisItem1", "itempdfgenerator.asp", {{"itembc", bc}, {"certtype", "R"}, {"printtype", "B"}}},
      {"AllforJob2", "itempdfgenerator.asp", {{"itembc", bc}, {"certtype", "D"}, {"printtype", "J"}}},
      {"JustthisItem2", "itempdfgenerator.asp", {{"itembc", bc}, {"certtype", "D"}, {"printtype", "B"}}},
      {"ShowHistory1", "showassetdetails.asp", {{"val1", bc}}},
      {"ValuationEstimate1", "Brindleworkfullevaluation.asp", {{"itemid", id}}},
      {"AllforJob3", "pdfgenerator.asp", {{"jobno", job}}},
      {"JustThisDrive1", "pdfgenerator.asp", {{"barcode", bc}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ts->clear();
    ts->click(control<web::MenuItem>(f, c.item));
    // tenantUrl encodes the keys. The two checks after the comparison show that neither the
    // closing script tag nor the quote survives unencoded.
    const std::string url = web::tenantUrl(f.Database, c.page, c.keys);
    EXPECT_EQ(ts->openedUrls(), std::vector<std::string>{url});
    EXPECT_EQ(url.find("</script>"), std::string::npos);
    EXPECT_EQ(url.find('\''), std::string::npos);
  }
  // The carbon calculator and the Template Viewer open for the row's template.
  const std::string tpl = value("SELECT itemtemplate_id FROM item WHERE item_barcode = :b", {{"b", bc}});
  ts->click(f.ShowToolkit1);
  auto& carbon = ts->form<TUniCarbonForm>();
  EXPECT_TRUE(carbon.showing() && carbon.modal());
  EXPECT_EQ(carbon.UniEditItemTemplateID.text(), tpl);
  // The carbon form shows the template's name, looked up by the same id.
  EXPECT_EQ(carbon.UniEditDesc.text(), value("SELECT itemtemplate_name FROM itemtemplate WHERE itemtemplate_id = " + tpl));
  ts->closeForm(carbon);
  ts->click(f.ShowTemplate1);
  auto& viewer = ts->form<TUniFTemplate>();
  EXPECT_TRUE(viewer.showing() && viewer.modal());
  EXPECT_EQ(viewer.UniETemplate_ID.text(), tpl);
}

// A row click shows its job's special instructions while the box is ticked; rows of jobs without
// any hide the panel.
TEST_F(StockActionsTest, SpecialInstructionsFollowTheClickedRowsJob) {
  auto ts = wideListing();
  auto& f = form(*ts);
  // The first in-stock company 1 item whose job has special instructions. The next query picks the
  // first whose job has none.
  const std::string withText = value(
      "SELECT i.item_barcode FROM item i WHERE i.company_id = 1 AND i.stock_item_flag = 'Y' AND i.jobnumber IN "
      "(SELECT vehicleschedule_id FROM vehicleschedule_specialinstructions) ORDER BY i.item_id");
  const std::string without = value(
      "SELECT i.item_barcode FROM item i WHERE i.company_id = 1 AND i.stock_item_flag = 'Y' AND i.jobnumber NOT IN "
      "(SELECT vehicleschedule_id FROM vehicleschedule_specialinstructions) ORDER BY i.item_id");
  // Both kinds of row must exist, or the visibility checks below would prove nothing.
  ASSERT_NE(withText, "<none>");
  ASSERT_NE(without, "<none>");
  EXPECT_FALSE(f.UniPSpecial.visible());
  current(*ts, withText);
  EXPECT_TRUE(f.UniPSpecial.visible());
  EXPECT_FALSE(f.UniPSpecial.modal());
  // The label's first line must equal the start of the job's first instruction in id order. If the
  // caption has no newline, find returns npos and the whole text is compared.
  EXPECT_EQ(f.UniLSpecial.caption(),
            value("SELECT e.event_specialinstruction FROM vehicleschedule_specialinstructions v "
                  "JOIN event_specialinstructions e ON e.event_specialinstructions_id = v.event_specialinstructions_id "
                  "WHERE v.vehicleschedule_id = :j ORDER BY v.vehicleschedule_specialinstructions_id",
                  {{"j", std::to_string(f.CurrJobno)}}).substr(0, f.UniLSpecial.caption().find('\n')));
  // The Special box alone shows and hides the panel for the same row.
  ts->check(f.UniCBSpecial, false);
  EXPECT_FALSE(f.UniPSpecial.visible());
  ts->check(f.UniCBSpecial, true);
  EXPECT_TRUE(f.UniPSpecial.visible());
  // A row whose job has no instructions hides the panel even while the box is ticked.
  current(*ts, without);
  EXPECT_FALSE(f.UniPSpecial.visible());
  current(*ts, withText);
  ts->clear();
  // Show Special hides the panel and opens the instructions form for the current row's job.
  ts->click(f.UniBShowSpecial);
  EXPECT_FALSE(f.UniPSpecial.visible());
  // The instructions of the row's job, to be acknowledged.
  auto& special = ts->form<TUniFSpecial>();
  EXPECT_TRUE(special.showing());
  EXPECT_EQ(special.UniEJobno.text(), std::to_string(f.CurrJobno));
  EXPECT_GT(special.UniSPSpecial.recordCount(), 0);
}

TEST_F(StockActionsTest, LabelOpensTheAddressTheDatabaseGives) {
  {
    data::Connection c(db_.uri());
    // The barcode gets a quote, a space, an ampersand and markup, to check how the label address
    // encodes them.
    c.execute("UPDATE item SET item_barcode = 'DM''1 &<b>' WHERE item_barcode = 'DM000001'");
  }
  auto ts = wideListing();
  auto& f = form(*ts);
  current(*ts, "DM'1 &<b>");
  // The label button sits on the item view tab, which is selected first.
  ts->selectTab(f.UniTSItemView);
  ts->clear();
  ts->click(f.UniBPrintLabel);
  const std::string tenant = web::tenantUrl(f.Database, "", {});
  const std::string host = tenant.substr(8, tenant.find('/', 8) - 8);
  // Each special character is percent-encoded: a quote becomes %27, a space %20, & becomes %26, <
  // becomes %3C and > becomes %3E. So "DM'1 &<b>" becomes DM%271%20%26%3Cb%3E.
  EXPECT_EQ(ts->openedUrls(), std::vector<std::string>{"https://" + host + "/barcodeprinting.asp?itembc=DM%271%20%26%3Cb%3E&itemid=" +
                                                       f.Currec});
  // A host that is no host name is refused by the procedure.
  data::Connection c(db_.uri());
  data::Params p;
  // A db value holding a slash and a question mark makes the procedure throw rather than build an
  // address.
  p.add("db").setAsString("evil.example/x?");
  p.add("item_barcode").setAsString("DM000003");
  p.add("company_id").setAsInteger(1);
  p.add("url_out", data::FieldType::String, 500, data::ParamDirection::InputOutput);
  EXPECT_THROW(data::ProcedureCatalog::instance().call(c, "UNIGUI_usp_fetch_item_details_for_bcprinting;1", p),
               data::DatabaseError);
}

TEST_F(StockActionsTest, VaultCompoundDoubleClickAndCtrlF7) {
  struct Case {
    std::string email;
    std::vector<std::string> fromMenu;
    bool opens;
  };
  // The admin has a vault and sees the job-number reminder before it opens. The two-role employee
  // gets the not-set-up message from both menu items and no form.
  for (const Case& c : std::vector<Case>{{demo::kAdminEmail, {"Please Ensure you Have the Correct Job #"}, true},
                                         {demo::kTwoRolesEmail, {"Your Template Vault has not been set up yet"}, false}}) {
    SCOPED_TRACE(c.email);
    auto ts = wideListing({}, c.email);
    auto& f = form(*ts);
    ts->clear();
    ts->click(f.ShowVault1);
    EXPECT_EQ(ts->messages(), c.fromMenu);
    if (c.opens) {
      auto& vault = ts->form<TUniFVault>();
      EXPECT_TRUE(vault.showing() && vault.modal());
      // Opened through Show Vault, the parent fields are disabled; opened through Use Template
      // Vault, the parent weight is enabled.
      EXPECT_FALSE(vault.UniEParent.enabled());
      EXPECT_FALSE(vault.UniEParentWeight.enabled());
      ts->closeForm(vault);
    }
    ts->clear();
    ts->click(f.UseTemplateVault1);
    if (c.opens) {
      EXPECT_TRUE(ts->messages().empty());
      auto& vault = ts->form<TUniFVault>();
      EXPECT_TRUE(vault.UniEParentWeight.enabled());
      ts->closeForm(vault);
    } else {
      EXPECT_EQ(ts->messages(), c.fromMenu);
    }
  }
  auto ts = wideListing({"UniCBCompounded"});
  auto& f = form(*ts);
  ts->clear();
  // The key without modifiers opens nothing. With the first ShiftState flag set, it opens the
  // vault with no message.
  ts->pressKey(118);
  EXPECT_EQ(ts->session().existingForm<TUniFVault>(), nullptr);
  ts->pressKey(118, web::ShiftState{true, false, false});
  EXPECT_TRUE(ts->messages().empty());
  ASSERT_NE(ts->session().existingForm<TUniFVault>(), nullptr);
  EXPECT_TRUE(ts->form<TUniFVault>().showing());
  ts->closeForm(ts->form<TUniFVault>());
  // A compound with members opens Compounded Items; a simple row does nothing.
  ts->clear();
  // Double-clicking a simple row shows no form and no message. Double-clicking a compound with
  // members opens only Compounded Items.
  ts->dblClick(f.UniDBGStock, rowOf(f, "DM000001"));
  EXPECT_TRUE(ts->messages().empty());
  EXPECT_TRUE(ts->shownForms().empty());
  ts->dblClick(f.UniDBGStock, rowOf(f, "DMC00001"));
  EXPECT_TRUE(ts->messages().empty());
  EXPECT_EQ(ts->shownForms(), std::vector<std::string>{"TUniFCompoundedItems"});
}

// ---------------------------------------------------------------- job clock

TEST_F(StockActionsTest, ClockInOutAndARefusedSecondJob) {
  auto ts = wideListing();
  auto& f = form(*ts);
  EXPECT_EQ(f.ClockinoutofSelectedJob1.caption(), "Clock in to Selected Job");
  EXPECT_FALSE(f.UniPJobTime.visible());
  const std::string jobA = value("SELECT jobnumber FROM item WHERE item_barcode = 'DM000001'");
  // The first in-stock DM0 item of company 1 on a different job, used to attempt a second
  // concurrent job.
  const std::string otherB = value("SELECT item_barcode FROM item WHERE company_id = 1 AND jobnumber <> :j "
                                   "AND stock_item_flag = 'Y' AND item_barcode LIKE 'DM0%' ORDER BY item_id",
                                   {{"j", jobA}});
  // Lists the jobs on which employee 1 has a card with no time_out, that is, the jobs still
  // clocked in.
  auto openCards = [&] {
    return column("SELECT jobnumber FROM job_timecard WHERE respperson_id = 1 AND time_out IS NULL");
  };
  ts->rightClick(f.UniDBGStock, rowOf(f, "DM000001"), 1, 100, 100);
  ts->clear();
  // The same menu item clocks in or out depending on whether a card is open, and its caption
  // follows.
  ts->click(f.ClockinoutofSelectedJob1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Clocked in to Job # " + jobA});
  EXPECT_EQ(openCards(), std::vector<std::string>{jobA});
  EXPECT_EQ(f.ClockinoutofSelectedJob1.caption(), "Clock out from Selected Job");
  EXPECT_EQ(f.UniLJobNoTime.caption(), "Job # = " + jobA);
  EXPECT_TRUE(f.UniPJobTime.visible());
  EXPECT_FALSE(f.UniPJobTime.modal());
  // The job panel is non-modal and draggable, so work continues while it shows.
  EXPECT_TRUE(f.UniPJobTime.draggable());
  EXPECT_TRUE(f.UniTimerJob.enabled());
  // Each timer tick toggles the panel's visibility.
  ts->tick(f.UniTimerJob);
  EXPECT_FALSE(f.UniPJobTime.visible());
  ts->tick(f.UniTimerJob);
  EXPECT_TRUE(f.UniPJobTime.visible());

  // Another job while clocked in: refused, nothing changes.
  ts->rightClick(f.UniDBGStock, rowOf(f, otherB), 1, 100, 100);
  ts->clear();
  ts->click(f.ClockinoutofSelectedJob1);
  // While a card is open on another job, clocking in is refused, and the open card and caption are
  // unchanged.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"You cannot work on different jobs simultaneously"});
  EXPECT_EQ(openCards(), std::vector<std::string>{jobA});
  EXPECT_EQ(f.ClockinoutofSelectedJob1.caption(), "Clock out from Selected Job");

  // A new visit of the form shows the open card.
  ts->run([&] { f.close(); });
  ts->click(ts->form<TBrindlework>().ProcessStock1);
  auto& again = form(*ts);
  EXPECT_EQ(again.ClockinoutofSelectedJob1.caption(), "Clock out from Selected Job");
  EXPECT_TRUE(again.UniPJobTime.visible());

  // The search narrows the listing to DM000001, making its job, jobA, the selected one for
  // clocking out.
  ts->type(again.UniESearch, "DM000001");
  ts->click(again.UniBRefresh);
  ts->clear();
  ts->click(again.ClockinoutofSelectedJob1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Clocked out of Job # " + jobA});
  EXPECT_TRUE(openCards().empty());
  EXPECT_EQ(again.ClockinoutofSelectedJob1.caption(), "Clock in to Selected Job");
  EXPECT_FALSE(again.UniPJobTime.visible());
  // Clocking out hides the panel and stops the timer.
  EXPECT_FALSE(again.UniTimerJob.enabled());
  // The closed card carries total_hrs; value's no-row result would mean no card was closed.
  EXPECT_NE(value("SELECT total_hrs FROM job_timecard WHERE respperson_id = 1 AND jobnumber = :j "
                  "AND time_out IS NOT NULL ORDER BY timecard_id DESC",
                  {{"j", jobA}}),
            "<none>");
}

TEST_F(StockActionsTest, ClockWithoutAJobCallsNothing) {
  {
    data::Connection c(db_.uri());
    // With no job number the row gives CurrJobno 0, which the clock action refuses before calling
    // anything.
    c.execute("UPDATE item SET jobnumber = NULL WHERE item_barcode = 'DM000001'");
  }
  auto ts = wideListing();
  auto& f = form(*ts);
  const std::string cards = value("SELECT COUNT(*) FROM job_timecard");
  ts->rightClick(f.UniDBGStock, rowOf(f, "DM000001"), 1, 100, 100);
  EXPECT_EQ(f.CurrJobno, 0);
  ts->clear();
  ts->click(f.ClockinoutofSelectedJob1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No valid job selected"});
  // The card count is unchanged, so no card was opened.
  EXPECT_EQ(value("SELECT COUNT(*) FROM job_timecard"), cards);
}

// closeall "Y" closes every open card of the employee; a job of another company is refused.
TEST_F(StockActionsTest, CheckinCloseAllAndAnotherTenantsJob) {
  data::Connection c(db_.uri());
  // Calls the check-in procedure directly and returns its errormess output, which carries both
  // refusals and confirmations.
  auto checkin = [&](int resp, int job, const std::string& closeAll) {
    data::Params p;
    p.add("respperson_id").setAsInteger(resp);
    p.add("work_date").setAsString("2026-05-06 10:30:00");
    p.add("jobno").setAsInteger(job);
    p.add("roles_id").setAsInteger(0);
    p.add("closeall").setAsString(closeAll);
    p.add("errormess", data::FieldType::String, 100, data::ParamDirection::InputOutput);
    data::ProcedureCatalog::instance().call(c, "UNIGUI_Job_Checkin;1", p);
    return p.byName("errormess").asString();
  };
  const std::string open = "SELECT COUNT(*) FROM job_timecard WHERE respperson_id = :r AND time_out IS NULL";
  ASSERT_EQ(value(open, {{"r", demo::kTwoRolesId}}), "1");   // the demo's open card on job 1005
  // Job 5001 belongs to another company and is refused.
  EXPECT_EQ(checkin(demo::kTwoRolesId, 5001, "N"), "Job 5001 is not a job of this company.");
  // A second job is refused while the card on 1005 is open.
  EXPECT_EQ(checkin(demo::kTwoRolesId, 1002, "N"), "You cannot work on different jobs simultaneously");
  // With closeall Y and job 0, every open card of the employee is closed.
  EXPECT_EQ(checkin(demo::kTwoRolesId, 0, "Y"), "Clocked out of every job.");
  EXPECT_EQ(value(open, {{"r", demo::kTwoRolesId}}), "0");
  // A second close-all finds nothing to close.
  EXPECT_EQ(checkin(demo::kTwoRolesId, 0, "Y"), "No open time card.");
  EXPECT_EQ(checkin(demo::kTwoRolesId, 1002, "N"), "Clocked in to Job # 1002");
  // work_date and time_in both come from the passed work_date. The first 30 characters are the
  // 10-character date, a space and the 19-character timestamp, dropping any fractional seconds.
  EXPECT_EQ(value("SELECT work_date || ' ' || time_in FROM job_timecard WHERE respperson_id = :r AND time_out IS NULL",
                  {{"r", demo::kTwoRolesId}}).substr(0, 30),
            "2026-05-06 2026-05-06 10:30:00");
}

// ---------------------------------------------------------------- export

TEST_F(StockActionsTest, ExportWritesTheVisibleColumnsOfTheListing) {
  {
    data::Connection c(db_.uri());
    // A NULL weight lets the test check that an empty value leaves an empty cell.
    c.execute("UPDATE item SET weight = NULL WHERE item_barcode = 'DM000001'");
  }
  // The sold listing adds a Sold Date column, so the export must follow the grid's visible columns
  // in each mode.
  for (bool sold : {false, true}) {
    SCOPED_TRACE(sold);
    auto ts = sold ? wideListing({"UniCBSold", "UniCBSimple"}) : wideListing();
    auto& f = form(*ts);
    ts->type(f.UniESearch, "DM000001");
    ts->click(f.UniBRefresh);
    ts->click(f.ExporttoExcel1);
    ASSERT_EQ(ts->downloads().size(), 1u);
    const web::Download d = ts->downloads()[0];
    // The file name carries an 8-digit date and a 6-digit time.
    EXPECT_TRUE(std::regex_match(d.fileName, std::regex(R"(Stock_Export_\d{8}-\d{6}\.xlsx)"))) << d.fileName;
    xlsxtest::Workbook wb(d.bytes);
    EXPECT_EQ(wb.sheetNames(), std::vector<std::string>{"Stock Data"});
    std::vector<std::string> titles;
    // The expected headers are the visible grid columns in grid order.
    for (const auto& col : f.UniDBGStock.columns())
      if (col.visible) titles.push_back(col.title);
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Sold Date") != titles.end(), sold);
    // The header row must have exactly as many valued cells as there are titles, so no hidden
    // column leaked in.
    ASSERT_EQ(wb.valuedCellsInRow(1).size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
      // ref takes a zero-based column and a one-based row; each header cell is bold.
      auto cell = wb.cell(xlsxtest::ref(static_cast<int>(i), 1));
      ASSERT_TRUE(cell);
      EXPECT_EQ(cell->value, titles[i]);
      EXPECT_TRUE(cell->bold);
    }
    // The barcode is the second column of the first data row.
    EXPECT_EQ(wb.cell("B2")->value, "DM000001");
    const size_t weightCol = std::find(titles.begin(), titles.end(), "Weight") - titles.begin();
    // The NULL weight cell may be absent or present without a value.
    EXPECT_FALSE(wb.cell(xlsxtest::ref(static_cast<int>(weightCol), 2)).has_value() &&
                 wb.cell(xlsxtest::ref(static_cast<int>(weightCol), 2))->hasValue);
    // The header plus the single matching item.
    EXPECT_EQ(wb.rows().size(), 2u);
  }
}

// A refused filter leaves no listing to export: the user is told, nothing is sent.
TEST_F(StockActionsTest, ExportWithoutAListingSaysSo) {
  auto ts = wideListing();
  auto& f = form(*ts);
  // A job number with letters is refused, leaving the grid dataset inactive.
  ts->type(f.UniEJobno, "12ab");
  ts->click(f.UniBRefresh);
  ASSERT_FALSE(f.UniSPGrid.active());
  ts->clear();
  ts->click(f.ExporttoExcel1);
  // With no active dataset, export only reports the message and downloads nothing.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"No data or columns available to export."});
  EXPECT_TRUE(ts->downloads().empty());
}

TEST_F(StockActionsTest, ExportOfAnEmptyListingHasOnlyTheHeader) {
  auto ts = wideListing();
  auto& f = form(*ts);
  ts->type(f.UniESearch, "NO-SUCH-BARCODE");
  ts->click(f.UniBRefresh);
  // A valid search with no match still gives an active listing of zero rows.
  ASSERT_EQ(f.GridRecords, 0);
  ts->click(f.ExporttoExcel1);
  ASSERT_EQ(ts->downloads().size(), 1u);
  xlsxtest::Workbook wb(ts->downloads()[0].bytes);
  // That export downloads a file whose only row is the header, row 1.
  EXPECT_EQ(wb.rows(), std::vector<int>{1});
}

}  // namespace
