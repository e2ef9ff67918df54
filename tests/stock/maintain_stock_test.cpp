// Maintain Stock: the filter fragment each control writes, the rows the listing returns for it,
// searches, sorting, selection, tenants and restricted employees, and texts that try to change
// the statement. Driven as a logged-in user on a fresh deployment database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "customers/schedule_form.h"
#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/procedures/stock_listing.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "templates/checklist_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;
namespace demo = db::demo;

// ---------------------------------------------------------------- the form after login

TEST_F(MaintainStockTest, OpensWithTheDefaultFilterAndItsRows) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  const std::string from = f.UniDTPAddedFrom.date(), to = f.UniDTPAddedTo.date();
  // Values in the fragment are wrapped in # instead of quotes, and the fragment ends with its
  // order clause; the dates come from the pickers.
  EXPECT_EQ(f.WhereCond, " and i.company_id = 1 and stock_item_flag in (#Y#,#N#) and item_type in "
                         "(#S#,#C#,#P#,#V#,#A#) and stockadded_on >= #" + from + "# and stockadded_on <= #" + to +
                         "# Order by Item_id Desc");
  // The hub's memo shows the same fragment.
  EXPECT_EQ(ts->form<TBrindlework>().UniMemo1.text(), f.WhereCond);
  // The caption carries the user's name and the mode box's text after a fixed run of spaces.
  EXPECT_EQ(f.caption(), "Process Stock. Logged in as Dana Demo        " + f.UniEMode.text());
  auto rows = barcodeSet(f);
  EXPECT_FALSE(rows.empty());
  // expected() reads the same filter as plain SQL from the item table, limited to company 1 and
  // undeleted items, so the listing is checked against the table and not against itself.
  EXPECT_EQ(rows, expected("i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','P','V','A') "
                           "AND i.stockadded_on >= " + q(from) + " AND i.stockadded_on <= " + q(to)));
  // GridRecords counts the listed rows, and the grid title quotes that count together with Currec.
  EXPECT_EQ(f.GridRecords, static_cast<int>(rows.size()));
  EXPECT_EQ(f.UniDBGStock.title(),
            "Total Records Returned = " + std::to_string(rows.size()) + "   Current record # is " + f.Currec);
  // Newest first, and the stored fragment is what the listing was given.
  auto order = barcodes(f);
  // Currec is the item id of the dataset's current row.
  EXPECT_EQ(f.Currec, f.UniSPGrid.field("item_id").asString());
  data::Connection c(db_.uri());
  // The fragment is stored under the form's ProcessGuid together with the company; the listing is
  // called with that guid.
  auto stored = c.select("SELECT wherecond, company_id FROM unigui_wherecondition WHERE guid = :g", {{"g", f.ProcessGuid}});
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0][0].asString(), f.WhereCond);
  EXPECT_EQ(stored.rows[0][1].asInt64(), 1);
  // Logging in must raise no message at all.
  EXPECT_TRUE(ts->messages().empty());
}

// One case per filter control: what it adds to the fragment and the rows that come back.
TEST_F(MaintainStockTest, EachFilterControlChangesFragmentAndRows) {
  // Each case names the fragment text it must add, a text it must not add, and the SQL whose rows
  // must come back.
  struct Case {
    std::string name;
    std::function<void(TestSession&, TUniFormProcessStock&)> set;
    std::string fragmentPart;   // must occur in the fragment ("" none)
    std::string absent;         // must not occur ("" none)
    std::string where;          // the rows, over the wide date range below
  };
  // Every case starts from these dates, so the rows differ only by the case's own setting.
  const std::string wide = "i.stockadded_on >= '2000-01-01' AND i.stockadded_on <= '2099-12-31'";
  const std::string defaults = "i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','P','V','A') AND " + wide;
  // The short-text cases use letters of two bytes each in UTF-8. Their length must be counted in
  // characters, or they would reach the minimum length and add a condition.
  std::vector<Case> cases = {
      {"defaults", [](TestSession&, TUniFormProcessStock&) {}, " and stock_item_flag in (#Y#,#N#)", "jobnumber", defaults},
      {"sold ticks compound, unticks simple, dates by sale",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.check(f.UniCBSold, true); },
       " and stock_item_flag in (#Y#,#S#,#N#) and item_type in (#C#,#R#,#P#,#V#,#A#)", "stockadded_on",
       "i.stock_item_flag IN ('Y','S','N') AND i.item_type IN ('C','R','P','V','A') AND i.solddate >= '2000-01-01' "
       "AND i.solddate <= '2099-12-31'"},
      {"scrapped dates by destruction", [](TestSession& ts, TUniFormProcessStock& f) { ts.check(f.UniCBScrapped, true); },
       " and destroydate >= #2000-01-01# and destroydate <= #2099-12-31#", "stockadded_on",
       "i.stock_item_flag IN ('Y','D','N') AND i.item_type IN ('S','C','R','P','V','A') AND i.destroydate >= '2000-01-01' "
       "AND i.destroydate <= '2099-12-31'"},
      {"in stock only", [](TestSession& ts, TUniFormProcessStock& f) { ts.check(f.UniCBOutOfStock, false); },
       " and stock_item_flag in (#Y#)", "", "i.stock_item_flag = 'Y' AND i.item_type IN ('S','C','P','V','A') AND " + wide},
      {"composite only",
       [](TestSession& ts, TUniFormProcessStock& f) {
         // Unticking the other four types leaves composite alone in the type list.
         for (auto* b : {&f.UniCBSimple, &f.UniCBPlaceH, &f.UniCBService, &f.UniCBAssay}) ts.check(*b, false);
       },
       " and item_type in (#C#)", "", "i.stock_item_flag IN ('Y','N') AND i.item_type = 'C' AND " + wide},
      {"job number", [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniEJobno, "1002"); },
       " and jobnumber = 1002", "", defaults + " AND i.jobnumber = 1002"},
      {"job of two characters is ignored", [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniEJobno, "10"); },
       "", "jobnumber", defaults},
      {"grades AA and B",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.choose(f.UNICCBGrade, std::vector<std::string>{"AA", "B"}); },
       " and grade_abbreviation in (#AA#,#B#)", "", defaults + " AND i.grade_abbreviation IN ('AA','B')"},
      {"grade A alone is not AA",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.choose(f.UNICCBGrade, std::vector<std::string>{"A"}); },
       " and grade_abbreviation in (#A#)", "", defaults + " AND i.grade_abbreviation = 'A'"},
      {"compound with show inside",
       [](TestSession& ts, TUniFormProcessStock& f) {
         ts.check(f.UniCBCompounded, true);
         ts.check(f.UniCBShowInside, true);
       },
       "and item_id in (select item_id2 from compounditem)", "",
       "i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','R','P','V','A') AND " + wide +
           " AND i.item_id IN (SELECT item_id2 FROM compounditem)"},
      {"compound without show all hides members",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.check(f.UniCBCompounded, true); },
       "and item_id not in (select item_id2 from compounditem)", "",
       "i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','R','P','V','A') AND " + wide +
           " AND i.item_id NOT IN (SELECT item_id2 FROM compounditem)"},
      // Ordinary values as users type or choose them.
      {"job typed with a blank before", [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniEJobno, " 1002"); },
       " and jobnumber =  1002", "", defaults + " AND i.jobnumber = 1002"},
      {"job typed with a blank after, then grades",
       [](TestSession& ts, TUniFormProcessStock& f) {
         // The trailing blank stays in the fragment, so the next condition follows after two
         // spaces, and the rows must still come back.
         ts.type(f.UniEJobno, "1002 ");
         ts.choose(f.UNICCBGrade, std::vector<std::string>{"A", "B", "C", "D", "E", "U"});
       },
       " and jobnumber = 1002  and grade_abbreviation", "",
       defaults + " AND i.jobnumber = 1002 AND i.grade_abbreviation IN ('A','B','C','D','E','U')"},
      {"job typed with a blank after, then the member condition",
       [](TestSession& ts, TUniFormProcessStock& f) {
         ts.type(f.UniEJobno, "1002 ");
         ts.check(f.UniCBCompounded, true);
       },
       " and jobnumber = 1002 and item_id not in", "",
       "i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','R','P','V','A') AND " + wide +
           " AND i.jobnumber = 1002 AND i.item_id NOT IN (SELECT item_id2 FROM compounditem)"},
      {"# in the chosen category, subcategory and template",
       [](TestSession& ts, TUniFormProcessStock& f) {
         // Choosing id 1 in all three lists puts the renamed names, each holding #, into the
         // fragment; the rows are matched by template 1.
         ts.choose(f.UniDBComboCat, "1");
         ts.choose(f.UniDBComboSubcat, "1");
         ts.choose(f.UniDBLCBTemplate, "1");
       },
       "category_name = #Laptops #1# and company_id = 1)", "", defaults + " AND i.itemtemplate_id = 1"},
      {"emptied from date", [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniDTPAddedFrom, ""); },
       " and stockadded_on >= ## and stockadded_on <= #2099-12-31#", "",
       "i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','P','V','A') AND i.stockadded_on <= '2099-12-31'"},
      {"both dates emptied, sold items",
       [](TestSession& ts, TUniFormProcessStock& f) {
         // With both dates emptied the sold range is left as "##" on both sides, and no date
         // limits the rows.
         ts.check(f.UniCBSold, true);
         ts.type(f.UniDTPAddedFrom, "");
         ts.type(f.UniDTPAddedTo, "");
       },
       " and solddate >= ## and solddate <= ##", "",
       "i.stock_item_flag IN ('Y','S','N') AND i.item_type IN ('C','R','P','V','A')"},
      {"job of two characters counted as characters",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniEJobno, "\u00c4\u00d6"); }, "", "jobnumber", defaults},
      {"serial of four characters counted as characters",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniESearchSerial, "\u00c4\u00d6\u00dc1"); },
       " and stock_item_flag in", "serial_number", defaults},
      {"barcode of four characters counted as characters",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.type(f.UniESearch, "\u00c4\u00d6\u00dc1"); },
       " and stock_item_flag in", "item_barcode", defaults},
      {"category name of two characters counted as characters",
       [](TestSession& ts, TUniFormProcessStock& f) { ts.choose(f.UniDBComboCat, "2"); }, "", "category", defaults},
  };
  {
    // Names as a tenant may give them: with "#", and short names in letters of two bytes.
    data::Connection c(db_.uri());
    // Renamed before login so the form's lists show these names. A # inside a name must not end
    // the quoted value, and category 2 becomes a two-letter name.
    c.execute("UPDATE category SET category_name = 'Laptops #1' WHERE category_id = 1");
    c.execute("UPDATE category SET category_name = '\u00c4\u00d6' WHERE category_id = 2");
    c.execute("UPDATE subcategory SET subcategory_name = '#Business' WHERE subcategory_id = 1");
    c.execute("UPDATE itemtemplate SET itemtemplate_name = 'Latitude #5420#' WHERE itemtemplate_id = 1");
  }
  auto ts = loggedIn();
  // Each case closes the form and reopens it from the hub, so no tick or typed value of the
  // previous case carries over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto& old = form(*ts);
    ts->run([&] { old.close(); });
    ts->click(ts->form<TBrindlework>().ProcessStock1);
    auto& f = form(*ts);
    // Dates go in before the case's setter, so a case can empty them again.
    ts->type(f.UniDTPAddedFrom, "2000-01-01");
    ts->type(f.UniDTPAddedTo, "2099-12-31");
    c.set(*ts, f);
    ts->click(f.UniBRefresh);
    if (!c.fragmentPart.empty()) {
      // The fragment is printed on failure.
      EXPECT_NE(f.WhereCond.find(c.fragmentPart), std::string::npos) << f.WhereCond;
    }
    if (!c.absent.empty()) {
      EXPECT_EQ(f.WhereCond.find(c.absent), std::string::npos) << f.WhereCond;
    }
    auto want = expected(c.where);
    // An empty expectation would pass trivially, so each case must match at least one item.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(barcodeSet(f), want);
    // The count statement must agree with the select for every case's fragment.
    expectCountMatchesRows(f);
    EXPECT_TRUE(ts->messages().empty());
  }
}

TEST_F(MaintainStockTest, CategoryNarrowsOnlyWithATextOfThreeOrMore) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  data::Connection c(db_.uri());
  auto cat = c.select("SELECT category_id, category_name FROM category WHERE company_id = 1 ORDER BY category_id");
  ASSERT_FALSE(cat.rows.empty());
  ts->type(f.UniDTPAddedFrom, "2000-01-01");
  // Choosing by id writes a subquery on the category's name and company into the fragment, while
  // the expected rows are matched by category id.
  ts->choose(f.UniDBComboCat, cat.rows[0][0].asString());
  const std::string name = cat.rows[0][1].asString();
  EXPECT_NE(f.WhereCond.find(" and i.category_id in (select category_id from category where category_name = #" + name +
                             "# and company_id = 1)"),
            std::string::npos);
  EXPECT_EQ(barcodeSet(f), expected("i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','P','V','A') AND "
                                    "i.stockadded_on >= '2000-01-01' AND i.stockadded_on <= " + q(f.UniDTPAddedTo.date()) +
                                    " AND i.category_id = :c", {{"c", cat.rows[0][0]}}));
  expectCountMatchesRows(f);
  // The empty first entry of the list removes the condition again.
  ts->choose(f.UniDBComboCat, "0");
  EXPECT_EQ(f.WhereCond.find("category"), std::string::npos);
}

// The item is moved to 15:30 on 2021-03-04. A To date of 2021-03-04 must list it, so the bound
// covers the whole day, and a To date of 2021-03-03 must not.
TEST_F(MaintainStockTest, ToDateIncludesTheWholeLastDay) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  data::Connection c(db_.uri());
  c.execute("UPDATE item SET stockadded_on = '2021-03-04 15:30:00', stock_item_flag = 'Y', item_type = 'S' "
            "WHERE item_barcode = 'DM000007'");
  ts->type(f.UniDTPAddedFrom, "2021-03-01");
  ts->type(f.UniDTPAddedTo, "2021-03-04");
  ts->click(f.UniBRefresh);
  EXPECT_EQ(barcodes(f), std::vector<std::string>{"DM000007"});
  ts->type(f.UniDTPAddedTo, "2021-03-03");
  ts->click(f.UniBRefresh);
  EXPECT_TRUE(barcodes(f).empty());
}

// With no status ticked the fragment keeps an empty in-list, and the listing returns zero rows
// with no message. The same holds when every item type is unticked.
TEST_F(MaintainStockTest, NoStatusOrNoTypeTickedListsNothingWithoutError) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  for (auto* b : {&f.UniCBInStock, &f.UniCBOutOfStock}) ts->check(*b, false);
  ts->click(f.UniBRefresh);
  EXPECT_NE(f.WhereCond.find(" and stock_item_flag in ()"), std::string::npos);
  EXPECT_EQ(f.GridRecords, 0);
  EXPECT_TRUE(ts->messages().empty());
  ts->check(f.UniCBInStock, true);
  for (auto* b : {&f.UniCBSimple, &f.UniCBComposite, &f.UniCBPlaceH, &f.UniCBService, &f.UniCBAssay})
    ts->check(*b, false);
  ts->click(f.UniBRefresh);
  EXPECT_NE(f.WhereCond.find(" and item_type in ()"), std::string::npos);
  EXPECT_EQ(f.GridRecords, 0);
  EXPECT_TRUE(ts->messages().empty());
}

// Ticking Scrapped renames the From label, colours the To label and ticks Compounded, which
// enables Show All and shows the SimpleItems column.
TEST_F(MaintainStockTest, StatusBoxesSetLabelsColumnsAndOtherBoxes) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  ts->check(f.UniCBScrapped, true);
  EXPECT_EQ(f.UniLAddedFrom.caption(), "Scrap Date From");
  EXPECT_EQ(f.UniLAddedTo.fontColor(), web::rgb(255, 0, 255));
  EXPECT_TRUE(f.UniCBCompounded.checked());
  EXPECT_TRUE(f.UniCBShowAll.enabled());
  EXPECT_TRUE(f.UniDBGStock.columnByField("SimpleItems")->visible);
  // Sold unticks Scrapped and Simple and relabels both dates. Unticking it returns the captions as
  // the test expects them and hides SoldOn.
  ts->check(f.UniCBSold, true);
  EXPECT_FALSE(f.UniCBScrapped.checked());
  EXPECT_FALSE(f.UniCBSimple.checked());
  EXPECT_EQ(f.UniLAddedFrom.caption(), "Sold Date From");
  EXPECT_EQ(f.UniLAddedTo.caption(), "Sold Date To");
  EXPECT_EQ(f.UniLAddedFrom.fontColor(), web::rgb(255, 0, 0));
  EXPECT_TRUE(f.UniDBGStock.columnByField("SoldOn")->visible);
  ts->check(f.UniCBSold, false);
  EXPECT_EQ(f.UniLAddedFrom.caption(), "Stock Added From");
  EXPECT_EQ(f.UniLAddedTo.caption(), "Sold Added To");
  EXPECT_FALSE(f.UniDBGStock.columnByField("SoldOn")->visible);
  // Show All ticks In Stock and Simple; unticking Compounded disables Show Inside and hides
  // SimpleItems.
  ts->check(f.UniCBShowAll, true);
  EXPECT_TRUE(f.UniCBInStock.checked());
  EXPECT_TRUE(f.UniCBSimple.checked());
  ts->check(f.UniCBCompounded, false);
  EXPECT_FALSE(f.UniCBShowInside.enabled());
  EXPECT_FALSE(f.UniDBGStock.columnByField("SimpleItems")->visible);
}

// ---------------------------------------------------------------- searches

TEST_F(MaintainStockTest, BarcodeAndSerialSearches) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  ts->type(f.UniESearch, "DM000005");
  ts->click(f.UniBRefresh);
  // A barcode search drops every other filter, leaving only the company and the barcode, and the
  // box is emptied afterwards.
  EXPECT_EQ(f.WhereCond, " and i.company_id = 1 and item_barcode = #DM000005#");
  EXPECT_EQ(barcodes(f), std::vector<std::string>{"DM000005"});
  expectCountMatchesRows(f);
  EXPECT_EQ(f.UniESearch.text(), "");
  // Searches ignore status, type and dates: a sold item from long ago is found too.
  data::Connection c(db_.uri());
  // The oldest sold item with a serial lies outside the default statuses and dates, so finding it
  // shows that the serial search ignores them.
  auto sold = c.select("SELECT item_barcode, serial_number FROM item WHERE company_id = 1 AND stock_item_flag = 'S' "
                       "AND serial_number IS NOT NULL ORDER BY stockadded_on LIMIT 1");
  ASSERT_EQ(sold.rows.size(), 1u);
  ts->type(f.UniESearchSerial, sold.rows[0][1].asString());
  ts->click(f.UniBRefresh);
  EXPECT_EQ(f.WhereCond, " and i.company_id = 1 and serial_number = #" + sold.rows[0][1].asString() + "#");
  EXPECT_EQ(barcodes(f), std::vector<std::string>{sold.rows[0][0].asString()});
  // Four characters are not a search: the filter form is used.
  ts->enter(f.UniESearchSerial);
  ts->type(f.UniESearchSerial, "SN10");
  ts->click(f.UniBRefresh);
  EXPECT_NE(f.WhereCond.find("stock_item_flag"), std::string::npos);
  // The serial box wins over the barcode box.
  ts->type(f.UniESearchSerial, sold.rows[0][1].asString());
  ts->type(f.UniESearch, "DM000005");
  ts->click(f.UniBRefresh);
  EXPECT_NE(f.WhereCond.find("serial_number"), std::string::npos);
  // Entering one box clears the other.
  ts->enter(f.UniESearch);
  EXPECT_EQ(f.UniESearchSerial.text(), "");
}

TEST_F(MaintainStockTest, ScannedBarcodeListSearchesThoseItemsOnce) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  // The list is set directly inside the session. Each entry carries its # quotes, and every entry
  // but the last carries a trailing comma. PrepWhereCond puts each entry on its own line inside
  // one in-list.
  ts->run([&] {
    f.SerialsList = std::make_unique<std::vector<std::string>>(
        std::vector<std::string>{"#DM000001#,", "#DM000002#,", "#DM000003#"});
    f.MultipleSerials = true;
    f.PrepWhereCond();
    f.UniSPGrid.execProc();
  });
  EXPECT_EQ(f.WhereCond, " and i.company_id = 1 and item_barcode in (#DM000001#,\r\n#DM000002#,\r\n#DM000003#\r\n)");
  EXPECT_EQ(barcodeSet(f), (std::set<std::string>{"DM000001", "DM000002", "DM000003"}));
  // After the listing the flag is reset and the list emptied, so the next refresh is an ordinary
  // one.
  EXPECT_FALSE(f.MultipleSerials);
  EXPECT_TRUE(f.SerialsList->empty());
}

TEST_F(MaintainStockTest, ItemFinderExactAndContainsThenPicksARow) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  // The finder trims the typed term. Exact Match on DM000012 finds one item, and Contains on
  // DM00001 finds ten.
  ts->choose(f.UniCBSearchFor, "Item Barcode");
  ts->choose(f.UniCBSearchLike, "Exact Match");
  ts->type(f.UniESearchTerm, "  DM000012 ");
  ts->click(f.UniBGo);
  EXPECT_EQ(f.UniESearchTerm.text(), "DM000012");
  EXPECT_TRUE(f.UniPFinder.visible());
  ASSERT_EQ(f.UniSPFindItem.recordCount(), 1);
  ts->choose(f.UniCBSearchLike, "Contains");
  ts->type(f.UniESearchTerm, "DM00001");
  ts->click(f.UniBGo);
  EXPECT_EQ(f.UniSPFindItem.recordCount(), 10);   // DM000010 .. DM000019
  // A wildcard in the text is a plain character.
  ts->click(f.UniBCloseFinder);
  ts->type(f.UniESearchTerm, "DM%1");
  ts->click(f.UniBGo);
  EXPECT_FALSE(f.UniPFinder.visible());
  // Picking a loose item searches its barcode.
  ts->type(f.UniESearchTerm, "DM000012");
  ts->click(f.UniBGo);
  // Double-clicking the finder's first row lists that barcode in the grid and closes the panel.
  ts->dblClick(f.UniDBGFinder, 1);
  EXPECT_EQ(barcodes(f), std::vector<std::string>{"DM000012"});
  EXPECT_FALSE(f.UniPFinder.visible());
  // Another tenant's items are never offered.
  ts->type(f.UniESearchTerm, "OT000001");
  ts->click(f.UniBGo);
  EXPECT_EQ(f.UniSPFindItem.recordCount(), 0);
}

// ---------------------------------------------------------------- sorting and selection

TEST_F(MaintainStockTest, TitleClickTogglesTheOrderFirstColumnDoesNothing) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  // Item ids in grid order, read fresh on each call.
  auto ids = [&] {
    std::vector<int64_t> v;
    const int col = f.UniSPGrid.field("item_id").index();
    for (int r = 1; r <= f.UniSPGrid.recordCount(); ++r) v.push_back(f.UniSPGrid.rowValue(r, col).asInt64());
    return v;
  };
  ASSERT_GT(f.GridRecords, 2);
  auto desc = ids();
  // The listing starts newest first, so the ids read backwards are ascending.
  EXPECT_TRUE(std::is_sorted(desc.rbegin(), desc.rend()));
  const std::string before = f.WhereCond;
  // Column 0's title leaves the fragment unchanged.
  ts->titleClick(f.UniDBGStock, 0);
  EXPECT_EQ(f.WhereCond, before);
  ts->titleClick(f.UniDBGStock, 3);   // "Item #"
  EXPECT_NE(f.WhereCond.find(" Order by item_id Asc"), std::string::npos) << f.WhereCond;
  auto asc = ids();
  EXPECT_TRUE(std::is_sorted(asc.begin(), asc.end()));
  ts->titleClick(f.UniDBGStock, 3);
  EXPECT_NE(f.WhereCond.find(" Order by item_id Desc"), std::string::npos);
  // A second click on the same column restores the original order exactly.
  EXPECT_EQ(ids(), desc);
  // A click on a new column starts ascending again.
  ts->titleClick(f.UniDBGStock, 1);   // "Barcode", ascending again
  auto bc = barcodes(f);
  EXPECT_TRUE(std::is_sorted(bc.begin(), bc.end()));
}

// A filter that keeps most of a large register lists the same rows in the same order, newest
// first or oldest first, as the listing statement read whole, with their exact count: the listing
// may then read the company's items in id order rather than sorting every matching row.
TEST_F(MaintainStockTest, ALargeRegisterListsEveryMatchingRowInIdOrder) {
  {
    // 2400 items. The year is 2010 plus k modulo 15, the month 1 plus k modulo 12 and the day 1
    // plus k modulo 28, so every date is valid: k=14 gives 2024-03-15. Every fourth item has flag
    // N.
    data::Connection c(db_.uri());
    db::BulkInsert items(c, "item", {"company_id", "item_barcode", "item_name", "stockadded_on", "stock_item_flag", "item_type"});
    const char* flags = "YYYN";   // some kept out by the default statuses
    for (int k = 0; k < 2400; ++k) {
      char barcode[16], day[16];
      std::snprintf(barcode, sizeof barcode, "WALK%05d", k);
      std::snprintf(day, sizeof day, "20%02d-%02d-%02d", 10 + k % 15, 1 + k % 12, 1 + k % 28);
      items.add({1, barcode, "Walked item", day, std::string(1, flags[k % 4]), "S"});
    }
    items.flush();
  }
  auto ts = loggedIn();
  auto& f = form(*ts);
  ts->type(f.UniDTPAddedFrom, "2000-01-01");
  ts->click(f.UniBRefresh);
  // Runs the listing's own SQL for the form's current fragment outside the form and returns column
  // 1, the barcode, in statement order.
  auto statementReadWhole = [&] {
    data::Connection c(db_.uri());
    const auto q = db::stock::listingSql(db::stock::parseWhereFragment(f.WhereCond), c.backend());
    std::vector<std::string> out;
    for (const auto& row : c.select(q.sql, q.binds).rows) out.push_back(row[1].asString());   // item_barcode
    return out;
  };
  const auto desc = statementReadWhole();
  // More than 1800 rows shows that the filter keeps most of the register.
  ASSERT_GT(desc.size(), 1800u);
  EXPECT_EQ(f.GridRecords, static_cast<int>(desc.size()));
  // The grid must match the statement read whole in count, in set and in order.
  EXPECT_EQ(barcodes(f), desc);
  ts->titleClick(f.UniDBGStock, 3);   // "Item #", oldest first
  ASSERT_NE(f.WhereCond.find(" Order by item_id Asc"), std::string::npos) << f.WhereCond;
  const auto asc = statementReadWhole();
  // Oldest first must be the exact reverse of newest first.
  EXPECT_EQ(asc, std::vector<std::string>(desc.rbegin(), desc.rend()));
  EXPECT_EQ(barcodes(f), asc);
  EXPECT_TRUE(ts->messages().empty());
}

// Every column of the grid sorts, both ways, on both backends, and the next refresh still lists:
// the order is taken from the listing's own expression of the column, never a bare name that
// two joined tables share ("weight", "uom", "manufacturer", ...).
TEST_F(MaintainStockTest, EveryColumnSortsBothWaysAndTheGridRefreshesAfterwards) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  ts->type(f.UniDTPAddedFrom, "2000-01-01");
  ts->click(f.UniBRefresh);
  const auto all = barcodeSet(f);
  ASSERT_GT(all.size(), 100u);
  // Non-null values of the column in grid order, ordered as numbers or, for text, by bytes or
  // ignoring case (text columns differ in their collation).
  auto ordered = [&](const std::string& field, bool descending) {
    auto& ds = f.UniSPGrid;
    data::Field& fld = ds.field(field);
    const bool numeric = data::isIntegerType(fld.type()) || data::isFloatType(fld.type());
    std::vector<double> nums;
    std::vector<std::string> texts, lower;
    for (int r = 1; r <= ds.recordCount(); ++r) {
      const data::Value v = ds.rowValue(r, fld.index());
      if (v.isNull()) continue;
      if (numeric) nums.push_back(v.asFloat());
      std::string t = v.asString(), l = t;
      for (auto& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      texts.push_back(t);
      lower.push_back(l);
    }
    if (descending) {
      std::reverse(nums.begin(), nums.end());
      std::reverse(texts.begin(), texts.end());
      std::reverse(lower.begin(), lower.end());
    }
    if (numeric) return std::is_sorted(nums.begin(), nums.end());
    return std::is_sorted(texts.begin(), texts.end()) || std::is_sorted(lower.begin(), lower.end());
  };
  const auto columns = f.UniDBGStock.columns();
  // The grid is expected to have at least 33 columns, every one of them sortable.
  ASSERT_GE(columns.size(), 33u);
  // Column 0 is skipped because its title click leaves the order alone.
  for (int col = 1; col < static_cast<int>(columns.size()); ++col) {
    const std::string field = columns[static_cast<size_t>(col)].fieldName;
    SCOPED_TRACE(field);
    // Cleared per column so that any message is tied to this column.
    ts->clear();
    for (const bool descending : {false, true}) {
      // The first click sorts ascending and the second descending; the set of rows must not
      // change.
      ts->titleClick(f.UniDBGStock, col);
      EXPECT_NE(f.WhereCond.find(" Order by " + field + (descending ? " Desc" : " Asc")), std::string::npos) << f.WhereCond;
      EXPECT_EQ(barcodeSet(f), all);
      EXPECT_TRUE(ordered(field, descending));
    }
    // After sorting, a plain grid refresh must still list every row with no message.
    ts->click(f.UniBGridRefresh);
    EXPECT_EQ(barcodeSet(f), all);
    EXPECT_TRUE(ts->messages().empty());
  }
}

TEST_F(MaintainStockTest, SelectFirstNAndTheSelectionCount) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  ASSERT_GT(f.GridRecords, 5);
  // Zero, empty, non-numeric and negative counts select nothing and say nothing.
  for (const char* n : {"0", "", "abc", "-3"}) {
    SCOPED_TRACE(n);
    ts->type(f.UniENumRows, n);
    ts->click(f.UniBSelectFirstN);
    EXPECT_EQ(f.UniDBGStock.selectedCount(), 0);
    EXPECT_TRUE(ts->messages().empty());
  }
  // One more than the listed rows is refused with a message naming the available count.
  ts->type(f.UniENumRows, std::to_string(f.GridRecords + 1));
  ts->click(f.UniBSelectFirstN);
  EXPECT_EQ(ts->lastMessage(),
            "You cannot select more rows than are available (" + std::to_string(f.GridRecords) + ").");
  ts->type(f.UniENumRows, "5");
  ts->click(f.UniBSelectFirstN);
  EXPECT_EQ(f.UniDBGStock.selectedCount(), 5);
  EXPECT_EQ(f.UniECount.text(), "5");
  // With five rows ticked the item view tab is disabled; with one it is enabled again.
  EXPECT_FALSE(f.UniTSItemView.enabled());
  auto marks = f.UniDBGStock.selectedBookmarks();
  ASSERT_EQ(marks.size(), 5u);
  // The bookmarks show that the first five rows are the ones ticked.
  EXPECT_EQ(marks.front(), f.UniSPGrid.rowBookmark(1));
  EXPECT_EQ(marks.back(), f.UniSPGrid.rowBookmark(5));
  // Ticking by hand counts too; one row leaves the detail page usable.
  ts->tickAll(f.UniDBGStock, false);
  EXPECT_EQ(f.UniECount.text(), "0");
  ts->tickRow(f.UniDBGStock, 2);
  EXPECT_EQ(f.UniECount.text(), "1");
  EXPECT_TRUE(f.UniTSItemView.enabled());
  ts->tickRow(f.UniDBGStock, 4);
  EXPECT_EQ(f.UniECount.text(), "2");
  // A new listing starts with nothing ticked.
  ts->click(f.UniBRefresh);
  EXPECT_EQ(f.UniDBGStock.selectedCount(), 0);
  EXPECT_EQ(f.UniECount.text(), "0");
  // The focus rule of the row count box.
  ts->enter(f.UniENumRows);
  EXPECT_EQ(f.UniENumRows.text(), "");
  ts->exit(f.UniENumRows);
  EXPECT_EQ(f.UniENumRows.text(), "0");
}

// ---------------------------------------------------------------- tenants and restrictions

TEST_F(MaintainStockTest, AnotherTenantsItemsNeverAppear) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  ts->type(f.UniDTPAddedFrom, "2000-01-01");
  ts->click(f.UniBRefresh);
  // With dates from 2000, every listed barcode carries company 1's DM prefix.
  for (const auto& b : barcodes(f)) EXPECT_EQ(b.substr(0, 2), "DM") << b;
  ts->type(f.UniESearch, "OT000001");
  ts->click(f.UniBRefresh);
  EXPECT_EQ(f.GridRecords, 0);
  // A fragment naming another company under this company's stored row lists nothing.
  ts->run([&] {
    data::Connection& c = UniMainModule().uniconn;
    c.execute("INSERT INTO unigui_wherecondition (guid, wherecond, company_id) VALUES ('G-X', :w, 1)",
              {{"w", " and i.company_id = 2 and item_barcode = #OT000001#"}});
    f.ProcessGuid = "G-X";
    f.LoadGrid();
  });
  EXPECT_EQ(f.GridRecords, 0);
  // The other tenant sees its own.
  auto other = loggedIn(demo::kOtherAdminEmail);
  auto& g = form(*other);
  other->type(g.UniESearch, "OT000001");
  other->click(g.UniBRefresh);
  EXPECT_EQ(barcodes(g), std::vector<std::string>{"OT000001"});
}

// The restricted flag adds the user's location to the fragment and to the rows. Barcode, serial
// and scanned-list searches are each tried with items from other locations.
TEST_F(MaintainStockTest, RestrictedEmployeeSeesOnlyTheirLocationInEverySearch) {
  auto ts = loggedIn(demo::kRestrictedEmail);
  auto& f = form(*ts);
  const int loc = ts->mainModule<TUniMainModule>().UserRecord.SClocation;
  ASSERT_EQ(ts->mainModule<TUniMainModule>().UserRecord.RestrictedItem, "Y");
  ts->type(f.UniDTPAddedFrom, "2000-01-01");
  ts->click(f.UniBRefresh);
  EXPECT_NE(f.WhereCond.find(" and sclocation_id2 = " + std::to_string(loc)), std::string::npos);
  EXPECT_EQ(barcodeSet(f), expected("i.stock_item_flag IN ('Y','N') AND i.item_type IN ('S','C','P','V','A') AND "
                                    "i.stockadded_on >= '2000-01-01' AND i.stockadded_on <= " +
                                    q(f.UniDTPAddedTo.date()) + " AND i.sclocation_id2 = :l",
                                    {{"l", data::Value(static_cast<long long>(loc))}}));
  data::Connection c(db_.uri());
  // Three different items from other locations, one for each kind of search, plus one at the
  // user's location.
  auto elsewhere = c.select("SELECT item_barcode, serial_number FROM item WHERE company_id = 1 AND sclocation_id2 <> :l "
                            "AND serial_number IS NOT NULL ORDER BY item_id LIMIT 3",
                            {{"l", data::Value(static_cast<long long>(loc))}});
  auto here = c.select("SELECT item_barcode FROM item WHERE company_id = 1 AND sclocation_id2 = :l ORDER BY item_id LIMIT 1",
                       {{"l", data::Value(static_cast<long long>(loc))}});
  ASSERT_EQ(elsewhere.rows.size(), 3u);
  ASSERT_EQ(here.rows.size(), 1u);
  ts->type(f.UniESearch, elsewhere.rows[0][0].asString());
  ts->click(f.UniBRefresh);
  EXPECT_EQ(f.GridRecords, 0);
  ts->type(f.UniESearchSerial, elsewhere.rows[1][1].asString());
  ts->click(f.UniBRefresh);
  EXPECT_EQ(f.GridRecords, 0);
  ts->type(f.UniESearchSerial, "");
  // The scanned list mixes one item from elsewhere with one from here; only the one from here may
  // be listed.
  ts->run([&] {
    f.SerialsList = std::make_unique<std::vector<std::string>>(std::vector<std::string>{
        "#" + elsewhere.rows[2][0].asString() + "#,", "#" + here.rows[0][0].asString() + "#"});
    f.MultipleSerials = true;
    f.PrepWhereCond();
    f.UniSPGrid.execProc();
  });
  EXPECT_EQ(barcodes(f), std::vector<std::string>{here.rows[0][0].asString()});
}

// ---------------------------------------------------------------- hostile texts

TEST_F(MaintainStockTest, HostileSearchTextsFindNothingAndChangeNothing) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  // The item count is taken first and compared at the end, to show that no text added or removed
  // rows.
  const int64_t items = itemCount();
  const std::vector<std::string> texts = {
      "DM000005' OR '1'='1", "DM000005# or 1=1 or i.item_barcode = #DM000006", "x#); DELETE FROM item; --",
      "DM000005; DROP TABLE item", "' UNION SELECT * FROM respperson --", "DM00#", "#####"};
  for (const auto& t : texts) {
    SCOPED_TRACE(t);
    // Cleared per text so that messages() holds only this text's output.
    ts->clear();
    // Each text goes through the barcode box and then the serial box; neither may find a row or
    // raise a message.
    ts->type(f.UniESearch, t);
    ts->click(f.UniBRefresh);
    EXPECT_EQ(f.GridRecords, 0);
    ts->type(f.UniESearchSerial, t);
    ts->click(f.UniBRefresh);
    EXPECT_EQ(f.GridRecords, 0);
    ts->type(f.UniESearchSerial, "");
    EXPECT_TRUE(ts->messages().empty());
    // A job box holding more than a number is refused with a message, and nothing is listed.
    ts->type(f.UniEJobno, "100 or 1=1");
    ts->click(f.UniBRefresh);
    EXPECT_TRUE(!f.UniSPGrid.active() || f.UniSPGrid.recordCount() == 0);
    EXPECT_EQ(ts->messages(), std::vector<std::string>{"The job number must be a whole number: \"100 or 1=1\""});
    EXPECT_EQ(f.UniDBGStock.title(), "Total Records Returned = 0   Current record # is ");
    EXPECT_FALSE(f.UniPLoading.visible());
    ts->type(f.UniEJobno, "");
  }
  EXPECT_EQ(itemCount(), items);
  // A quote is an ordinary character of a value.
  data::Connection c(db_.uri());
  // The SQL literal doubles the quote, and the typed barcode with a single quote must find exactly
  // that item.
  c.execute("UPDATE item SET item_barcode = 'O''BRIEN-1' WHERE item_barcode = 'DM000009'");
  ts->type(f.UniESearch, "O'BRIEN-1");
  ts->click(f.UniBRefresh);
  EXPECT_EQ(barcodes(f), std::vector<std::string>{"O'BRIEN-1"});
}

TEST_F(MaintainStockTest, RolePickerAsksEmployeesWithSeveralRoles) {
  // A user with two roles first sees the role panel, with every menu item and the form's controls
  // disabled.
  auto ts = loggedIn(demo::kTwoRolesEmail);
  auto& f = form(*ts);
  EXPECT_TRUE(f.UniPRole.visible());
  for (auto* item : f.UniMainMenu.items()) EXPECT_FALSE(item->enabled()) << item->caption();
  ASSERT_EQ(f.UniQueryRole.recordCount(), 2);
  // Modal: nothing else of the form answers, neither as a user nor as a posted event.
  for (web::Control* c : std::initializer_list<web::Control*>{&f.UniBRefresh, &f.UniCBSold, &f.UniDBGStock, &f.UniEJobno})
    EXPECT_FALSE(c->enabled()) << c->name();
  // A click on a disabled control fails in the test session with UserActionError.
  EXPECT_THROW(ts->click(f.UniBRefresh), testsupport::UserActionError);
  const std::string guid = f.ProcessGuid;
  // Events posted for the disabled controls are ignored: no new listing is made, so the guid stays
  // the same, and Sold stays unticked.
  ts->post({{"_c", f.UniBGridRefresh.id()}, {"_e", "click"}});
  ts->post({{"_c", f.UniCBSold.id()}, {"_e", "change"}, {f.UniCBSold.id(), "1"}});
  EXPECT_EQ(f.ProcessGuid, guid);
  EXPECT_FALSE(f.UniCBSold.checked());
  // Double-clicking the second role closes the picker and re-enables the controls, except Show
  // Inside, which was disabled before the picker.
  ts->dblClick(f.UniDBGRole, 2);
  // Everything answers again as it was: boxes disabled before the picker stay disabled.
  EXPECT_TRUE(f.UniBRefresh.enabled());
  EXPECT_TRUE(f.UniDBGStock.enabled());
  EXPECT_FALSE(f.UniCBShowInside.enabled());
  ts->click(f.UniBRefresh);
  // The refresh now makes a new listing with a new guid.
  EXPECT_NE(f.ProcessGuid, guid);
  EXPECT_FALSE(f.UniPRole.visible());
  // The login role is the role lookup's current record after the double-click.
  EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.loginRole, f.UniQueryRole.field("Roles_id").asInteger());
  EXPECT_TRUE(f.Customer1.enabled());
  ts->click(f.RunChecklist1);
  EXPECT_TRUE(ts->form<TUniFChecklist>().showing());
  // Messages are cleared between opening the checklist and the schedule form.
  ts->clear();
  ts->click(f.Scheduling1);
  EXPECT_TRUE(ts->form<TUniFSchedule>().showing());
}

// While a listing runs longer than a moment the browser covers the grid and shows the loading
// panel: both carry their load mask text.
TEST_F(MaintainStockTest, GridAndLoadingPanelCarryTheirLoadMasks) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  // The rendered HTML of the grid and of the loading panel each carries its mask text, and the
  // panel stays hidden while no listing runs.
  EXPECT_NE(TestSession::html(f.UniDBGStock).find("data-loadmask=\"Loading data...\""), std::string::npos);
  EXPECT_NE(TestSession::html(f.UniPLoading).find("data-loadmask=\"Loading Data...Please Wait\""), std::string::npos);
  EXPECT_FALSE(f.UniPLoading.visible());
}

}  // namespace
