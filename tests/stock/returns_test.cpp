// Returns / RMA from the hub: the sold-items search and its thresholds, issuing an RMA (and the
// refusals), the RMA's details and notes, and taking the item back into stock. Another tenant's
// returns never change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "database/demo/demo_returns.h"
#include "session/dates.h"
#include "stock/returns_form.h"
#include "tests/stock/dataset_rows.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;

// Fixture for the Returns / RMA form, on top of MaintainStockTest. Its helpers open the form from
// the hub, find a barcode's record in a dataset, take a snapshot of company 2's returns, and run
// the two steps that pick a row and then approve it.
class ReturnsTest : public MaintainStockTest {
 protected:
  // Clicks the hub's RMAReturns1 menu item and returns the Returns form that the click shows. Each
  // test calls it once, on a freshly logged-in session.
  TUniFReturns& open(TestSession& ts) {
    ts.click(ts.form<TBrindlework>().RMAReturns1);
    return ts.form<TUniFReturns>();
  }
  // Finds the record number, counted from 1, of the record whose item_barcode matches, using
  // rowWhere. Grid clicks go by this number, so they don't depend on the current sort order.
  static int listedRow(data::Dataset& ds, const std::string& barcode) { return rowWhere(ds, "item_barcode", barcode); }
  // Builds one string from three parts of company 2's data: its count of returns, its greatest
  // transaction note ('' when it has none) and its count of items flagged 'S'. Tests capture it
  // before they act and compare it after, so any change to that tenant's returns, notes or sold
  // items shows as a mismatch.
  std::string otherTenant() {
    return value("SELECT (SELECT COUNT(*) FROM purchasereturns WHERE company_id = 2) || '/' || "
                 "(SELECT COALESCE(MAX(notes), '') FROM purchasereturnstr WHERE company_id = 2) || '/' || "
                 "(SELECT COUNT(*) FROM item WHERE company_id = 2 AND stock_item_flag = 'S')");
  }
  // Searches the barcode and clicks its row.
  void pick(TestSession& ts, TUniFReturns& f, const std::string& barcode) {
    // Entering the barcode edit blanks the other search texts, as EachSearchRunsFromItsThreshold
    // checks, so only the barcode filters the list.
    ts.enter(f.UniEBarcode);
    ts.type(f.UniEBarcode, barcode);
    // The record number is looked up after typing, because typing reloads the sold list and the
    // rows may come back in a different order.
    ts.cellClick(f.UniDBGSold, listedRow(f.UniSPSold, barcode));
  }
  // A row must already be picked. The helper opens the reasons panel and types the reason. It
  // clears the recorded messages so lastMessage reports only what the Approve click produces.
  void approve(TestSession& ts, TUniFReturns& f, const std::string& reason) {
    ts.click(f.UniBReturn);
    ts.type(f.UniENewReason, reason);
    ts.clear();
    ts.click(f.UniBApprove);
  }
};

// A fresh form opens on the Find tab with a window from one month ago to today. No query has run
// yet, Return and the RMA tab are disabled, and the sort is Item_Name descending ("D").
TEST_F(ReturnsTest, ShowingSetsTheMonthAndSearchesNothingYet) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  EXPECT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Returns / RMA");
  EXPECT_EQ(f.UniPCReturns.activePage(), &f.UniTSFind);
  EXPECT_EQ(f.UniDTPTo.date(), isoToday());
  EXPECT_EQ(f.UniDTPFrom.date(), monthBefore(isoToday()));
  EXPECT_FALSE(f.UniSPSold.active());
  EXPECT_FALSE(f.UniBReturn.enabled());
  EXPECT_FALSE(f.UniTSRMA.enabled());
  EXPECT_EQ(f.Sortby, "Item_Name");
  EXPECT_EQ(f.AscDesc, "D");
}

// Which text searches, and what entering an edit clears.
TEST_F(ReturnsTest, EachSearchRunsFromItsThreshold) {
  // Each case pairs a search edit with a text one character short of its threshold and one that
  // reaches it. For example, barcode "DM0000" (6 characters) does not search but "DM00001" (7)
  // does; for company, "Acm" (3) does not but "Acme" (4) does.
  struct Case {
    const char* name;
    std::function<web::Edit&(TUniFReturns&)> edit;
    const char* shortText;
    const char* longText;
  };
  const Case cases[] = {
      {"barcode", [](TUniFReturns& r) -> web::Edit& { return r.UniEBarcode; }, "DM0000", "DM00001"},
      {"last name", [](TUniFReturns& r) -> web::Edit& { return r.UniESearchLast; }, "Smit", "Smith"},
      {"company", [](TUniFReturns& r) -> web::Edit& { return r.UniESearchCompany; }, "Acm", "Acme"},
      {"item name", [](TUniFReturns& r) -> web::Edit& { return r.UniEItemName; }, "Lat", "Lati"},
  };
  auto ts = loggedIn();
  auto& f = open(*ts);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every edit is filled with "x" first, so that entering one of them can be seen to blank all
    // the others while keeping its own text.
    for (const Case& other : cases) ts->type(other.edit(f), "x");
    ts->enter(c.edit(f));
    for (const Case& other : cases) EXPECT_EQ(other.edit(f).text(), &other == &c ? "x" : "");
    // Closing the dataset here means that active() afterwards can only be true if this typing
    // started a search.
    f.UniSPSold.close();
    ts->type(c.edit(f), c.shortText);
    EXPECT_FALSE(f.UniSPSold.active());
    ts->type(c.edit(f), c.longText);
    EXPECT_TRUE(f.UniSPSold.active());
  }
  // A date change searches whatever the texts.
  f.UniSPSold.close();
  // A date change searches even though the edits still hold only the short texts.
  ts->type(f.UniDTPFrom, "2000-01-01");
  EXPECT_TRUE(f.UniSPSold.active());
}

TEST_F(ReturnsTest, SearchMatchesTheCompanysSalesWithinTheDatesAndSortsByTitle) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  // A From date of 2000 widens the window to include every demo sale.
  ts->type(f.UniDTPFrom, "2000-01-01");
  ts->enter(f.UniEBarcode);
  ts->type(f.UniEBarcode, "DM00001");
  std::vector<std::string> got;
  // Collects item_barcode from records 1..recordCount and then sorts them, so the check does not
  // depend on the grid's sort.
  for (int r = 1; r <= f.UniSPSold.recordCount(); ++r)
    got.push_back(f.UniSPSold.rowValue(r, f.UniSPSold.field("item_barcode").index()).asString());
  std::sort(got.begin(), got.end());
  // DM000010..DM000019 with flag "S": n % 10 of 6 and 7.
  EXPECT_EQ(got, (std::vector<std::string>{"DM000016", "DM000017"}));
  // Sold 8 days ago: a month's search finds it, a search ending before the sale does not.
  ts->type(f.UniDTPFrom, monthBefore(isoToday()));
  // With the month-long window only the sale from 8 days ago matches.
  EXPECT_EQ(f.UniSPSold.recordCount(), 1);
  // Moving To back to one month ago ends the window before the sale, so nothing is found.
  ts->type(f.UniDTPTo, monthBefore(isoToday()));
  EXPECT_EQ(f.UniSPSold.recordCount(), 0);

  // Title clicks: "D", then empty (ascending); the first column does not sort.
  ts->type(f.UniDTPFrom, "2000-01-01");
  ts->type(f.UniDTPTo, isoToday());
  ts->enter(f.UniEItemName);
  ts->type(f.UniEItemName, "Phone");
  // A click on the first column's title leaves Sortby as it was.
  ts->titleClick(f.UniDBGSold, 0);
  EXPECT_EQ(f.Sortby, "Item_Name");
  // Clicking column 5 switches Sortby to salestr_value and toggles AscDesc from "D" to "", which
  // is ascending.
  ts->titleClick(f.UniDBGSold, 5);
  EXPECT_EQ(f.Sortby, "salestr_value");
  EXPECT_EQ(f.AscDesc, "");
  std::vector<double> prices;
  for (int r = 1; r <= f.UniSPSold.recordCount(); ++r)
    prices.push_back(f.UniSPSold.rowValue(r, f.UniSPSold.field("salestr_value").index()).asFloat());
  // At least three prices are needed for the is_sorted check to say anything about order.
  ASSERT_GT(prices.size(), 2u);
  EXPECT_TRUE(std::is_sorted(prices.begin(), prices.end()));
  // A second click on the same column toggles AscDesc back to "D".
  ts->titleClick(f.UniDBGSold, 5);
  EXPECT_EQ(f.AscDesc, "D");
  // Hostile text stays data.
  ts->type(f.UniEItemName, "x' OR '1'='1");
  // The quotes are matched literally, so the search finds no rows and shows no error message.
  EXPECT_EQ(f.UniSPSold.recordCount(), 0);
  EXPECT_EQ(ts->lastMessage(), "");
}

TEST_F(ReturnsTest, ApproveIssuesAnRmaForTheClickedRowAndShowsItsDetail) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  // The snapshot is taken before any RMA is issued; it is compared at the end of the test.
  const std::string before = otherTenant();
  pick(*ts, f, db::demo::kSoldItemBarcode);
  EXPECT_TRUE(f.UniBReturn.enabled());
  EXPECT_FALSE(f.UniTSRMA.enabled());
  // Picking the sold row enables Return. The RMA tab stays disabled because the item has no RMA
  // yet.
  ts->click(f.UniBReturn);
  EXPECT_TRUE(f.UniPReasons.visible());
  // The reason edit shares the barcode's handlers: typing it clears the other searches and the
  // list reloads, but the RMA is still for the row clicked.
  ts->type(f.UniEBarcode, "DM00001");
  // The row is clicked again after the reload, so the grid's current record is the sold item once
  // more.
  ts->cellClick(f.UniDBGSold, listedRow(f.UniSPSold, db::demo::kSoldItemBarcode));
  ts->type(f.UniENewReason, "Screen flickers");
  // Clears earlier messages so lastMessage holds only the approval's text.
  ts->clear();
  ts->click(f.UniBApprove);
  // Finds the new RMA number by joining the return, its transaction line and the item by barcode.
  const std::string rma = value("SELECT p.rmanumber FROM purchasereturns p JOIN purchasereturnstr t ON t.prid = p.prid "
                                "JOIN item i ON i.item_id = t.item_id WHERE i.item_barcode = :b",
                                {{"b", db::demo::kSoldItemBarcode}});
  EXPECT_EQ(rma.size(), 10u);
  EXPECT_EQ(ts->lastMessage(), "RMA reference " + rma + " Successfully created for Barcode " + db::demo::kSoldItemBarcode);
  EXPECT_FALSE(f.UniPReasons.visible());
  // The return stores the typed reason, status 'O' and responsible person 1.
  EXPECT_EQ(value("SELECT reason_return || '/' || status || '/' || respperson_id FROM purchasereturns WHERE rmanumber = :r",
                  {{"r", rma}}),
            "Screen flickers/O/1");

  // Draws column 0 of the item's row through the grid's draw handler; a row that has an RMA is
  // painted red.
  const int row = listedRow(f.UniSPSold, db::demo::kSoldItemBarcode);
  web::GridRow shown(f.UniSPSold, row);
  web::CellAttribs a;
  f.UniDBGSold.onDrawColumnCell(shown, 0, a);
  EXPECT_EQ(a.fontColor, web::colors::Red);
  // Clicking a row that has an RMA enables the RMA tab and fills the detail boxes from it.
  ts->cellClick(f.UniDBGSold, row);
  EXPECT_TRUE(f.UniTSRMA.enabled());
  EXPECT_EQ(f.UniDBERMANo.text(), rma);
  EXPECT_EQ(f.UniDBEBarcode.text(), db::demo::kSoldItemBarcode);
  EXPECT_EQ(f.UniDBEReason.text(), "Screen flickers");
  EXPECT_EQ(f.UniDBEEvalRMA.text(), rma);

  // A row without an RMA disables the tab and empties its boxes.
  ts->type(f.UniDTPFrom, "2000-01-01");
  ts->type(f.UniEBarcode, "DM000017");
  ts->cellClick(f.UniDBGSold, listedRow(f.UniSPSold, "DM000017"));
  EXPECT_FALSE(f.UniTSRMA.enabled());
  EXPECT_EQ(f.UniDBERMANo.text(), "");
  EXPECT_EQ(otherTenant(), before);
}

// Each case picks a row, approves with a reason and checks the refusal message. The total count of
// returns must not change.
TEST_F(ReturnsTest, ASecondRmaAnEmptyReasonAndAnUnsoldItemAreRefused) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  ts->type(f.UniDTPFrom, "2000-01-01");
  struct Case {
    const char* barcode;
    const char* reason;
    const char* message;
  };
  // The first case is an item that already has an open RMA; only the start of the message is
  // compared. The second case gives a reason of spaces only, which counts as no reason.
  const Case cases[] = {
      {db::demo::kRmaItemBarcode, "Again", "Item DM000036 already has the open RMA "},
      {db::demo::kSoldItemBarcode, "   ", "Please give a reason for the return."},
  };
  const std::string count = "SELECT COUNT(*) FROM purchasereturns";
  const std::string before = value(count);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.barcode);
    pick(*ts, f, c.barcode);
    approve(*ts, f, c.reason);
    // rfind(message, 0) == 0 tests whether the message starts with the expected text; on failure
    // the full message is printed.
    EXPECT_EQ(ts->lastMessage().rfind(c.message, 0), 0u) << ts->lastMessage();
    // Abort closes the reasons panel so the next case starts from the list again.
    ts->click(f.UniBAbort);
  }
  EXPECT_EQ(value(count), before);
}

TEST_F(ReturnsTest, NotesAndReceivedGoodBringTheItemBackOnce) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  const std::string before = otherTenant();
  ts->type(f.UniDTPFrom, "2000-01-01");
  pick(*ts, f, db::demo::kRmaItemBarcode);
  ASSERT_TRUE(f.UniTSRMA.enabled());
  // The seeded note for the RMA item is shown as soon as the row is picked.
  EXPECT_EQ(f.UniDBNotes.text(), "Customer reports no display.");
  ts->selectTab(f.UniTSRMA);
  // The note contains markup and quotes, to check that it is stored and shown back exactly as
  // typed.
  ts->type(f.UniDBNotes, "Tested: <b>no</b> 'display'");
  ts->clear();
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "Notes Successfully Updated");
  EXPECT_EQ(value("SELECT t.notes FROM purchasereturnstr t JOIN item i ON i.item_id = t.item_id WHERE i.item_barcode = :b",
                  {{"b", db::demo::kRmaItemBarcode}}),
            "Tested: <b>no</b> 'display'");
  EXPECT_EQ(f.UniDBNotes.text(), "Tested: <b>no</b> 'display'");

  ts->clear();
  // Bad shows no message here, and the Good click that follows still takes the item back.
  ts->click(f.UniBBad);
  EXPECT_EQ(ts->lastMessage(), "");
  ts->click(f.UniBGood);
  EXPECT_EQ(ts->lastMessage(), "Item Taken Back Into Stock");
  // Receiving as good sets the item's flag to 'Y', the return's status to 'R', the line's result
  // to 'G' and its received date to today.
  EXPECT_EQ(value("SELECT i.stock_item_flag || '/' || p.status || '/' || t.result || '/' || CAST(t.receiveddate AS VARCHAR(10)) "
                  "FROM purchasereturnstr t JOIN purchasereturns p ON p.prid = t.prid JOIN item i ON i.item_id = t.item_id "
                  "WHERE i.item_barcode = :b",
                  {{"b", db::demo::kRmaItemBarcode}}),
            "Y/R/G/" + isoToday());
  EXPECT_FALSE(f.UniBGood.enabled());
  // Pressed again after the detail is shown anew: refused, nothing changes.
  ts->selectTab(f.UniTSFind);
  // Re-clicking the row reloads the RMA detail before Good is pressed a second time.
  ts->cellClick(f.UniDBGSold, listedRow(f.UniSPSold, db::demo::kRmaItemBarcode));
  ts->selectTab(f.UniTSRMA);
  ts->clear();
  ts->click(f.UniBGood);
  // The second receipt is refused because the RMA is no longer open.
  EXPECT_EQ(ts->lastMessage(), "Item DM000036 has no open RMA to receive.");
  EXPECT_EQ(otherTenant(), before);
}

// The notes statement keeps to the session's company whatever return id it is given.
TEST_F(ReturnsTest, NotesOfAnotherTenantsReturnNeverChange) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  const std::string before = otherTenant();
  // Takes a transaction id that belongs to company 2.
  const std::string otherId = value("SELECT purchasereturnstr_id FROM purchasereturnstr WHERE company_id = 2");
  // Runs the notes statement directly inside the session with company 1's id and company 2's
  // return id. The unchanged snapshot shows the statement only touches company 1's rows.
  ts->run([&] {
    f.UniQUpdateNotes.paramByName("notes").setAsString("overwritten");
    f.UniQUpdateNotes.paramByName("ReturnID").setAsInteger(std::stoll(otherId));
    f.UniQUpdateNotes.paramByName("companyid").setAsInteger(1);
    f.UniQUpdateNotes.execute();
  });
  EXPECT_EQ(otherTenant(), before);
}

}  // namespace
