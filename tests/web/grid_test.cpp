// The data grid and the data-aware controls over in-memory and database datasets.
#include <gtest/gtest.h>

#include <numeric>
#include <regex>

#include "platform/data/dataset.h"
#include "tests/support/test_session.h"
#include "tests/support/testdb.h"

using testsupport::TestSession;
using testsupport::UserActionError;

namespace {

// Drives a data grid, and the edit, check box, lookup combo and navigator that share its source,
// through the session's user actions, then checks the current row, the bound controls and the
// HTML. TStockForm fills 60 item rows and two locations, binds each control to the items source
// and colours compound rows through onDrawColumnCell. stockSession opens it as the main form, and
// renderedRows reads the data-row numbers, which is how the tests see paging. The last two tests
// put a grid over a query of the test database instead, one of them with 3000 rows.
class TStockForm : public web::Form {
 public:
  explicit TStockForm(web::Session& s) : Form(s, "TStockForm") {
    UniMTItems.addFieldDef("item_id", data::FieldType::Integer);
    UniMTItems.addFieldDef("item_name", data::FieldType::String, 50);
    UniMTItems.addFieldDef("Item_type", data::FieldType::String, 20);
    UniMTItems.addFieldDef("sold", data::FieldType::String, 1);
    UniMTItems.addFieldDef("weight", data::FieldType::Float);
    UniMTItems.addFieldDef("location_id", data::FieldType::Integer);
    data::RowSet rows;
    // For row i, every third is Compound, odd rows are sold "Y", the weight is 1.5 times i and the
    // location is 2 for odd i, 1 for even; row 9 is thus Compound, sold and in South depot.
    for (int i = 1; i <= 60; ++i)
      rows.rows.push_back({data::Value(i), data::Value("Item " + std::to_string(i)), data::Value(i % 3 == 0 ? "Compound" : "Simple"),
                           data::Value(i % 2 ? "Y" : "N"), data::Value(i * 1.5), data::Value(1 + i % 2)});
    UniMTItems.setRows(rows);
    UniMTItems.open();
    UniMTLocations.addFieldDef("SCLocation_id", data::FieldType::Integer);
    UniMTLocations.addFieldDef("SClocation_name", data::FieldType::String, 40);
    data::RowSet locs;
    locs.rows = {{data::Value(1), data::Value("North depot")}, {data::Value(2), data::Value("South depot")}};
    UniMTLocations.setRows(locs);
    UniMTLocations.open();

    UniDBGStock.setDataSource(&UniDSItems);
    // Turns on the row ticks that tickRow, tickAll and selectFirst work with.
    UniDBGStock.checkBoxSelect = true;
    UniDBGStock.addColumn("item_id", "Item #");
    UniDBGStock.addColumn("item_name", "Item Name").link = true;
    UniDBGStock.addColumn("Item_type", "Item Type");
    // addColumn hands back the stored column, so the flag set through this reference stays on the
    // grid.
    auto& sold = UniDBGStock.addColumn("sold", "Sold");
    sold.checkBox = true;
    UniDBGStock.addColumn("weight", "Weight");
    // Runs for each cell drawn; a compound row gets blue text in every cell, which renders as
    // color:#0000ff.
    UniDBGStock.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
      if (row.text("Item_type") == "Compound") a.fontColor = web::colors::Blue;
    };
    UniDBEName.setDataSource(&UniDSItems, "item_name");
    UniDBCBSold.setDataSource(&UniDSItems, "sold");
    // The list is keyed by SCLocation_id and shows SClocation_name, while the chosen key is
    // written to location_id of the items row.
    UniDBLCBLocation.setListSource(&UniDSLocations, "SCLocation_id", "SClocation_name");
    UniDBLCBLocation.setDataSource(&UniDSItems, "location_id");
    UniDBNav.setDataSource(&UniDSItems);
  }
  data::MemTable UniMTItems, UniMTLocations;
  // Placed after the tables because members are built in declaration order and each source takes
  // its table's address.
  data::DataSource UniDSItems{&UniMTItems}, UniDSLocations{&UniMTLocations};
  web::DBGrid& UniDBGStock = make<web::DBGrid>("UniDBGStock");
  web::DBEdit& UniDBEName = make<web::DBEdit>("UniDBEName");
  web::DBCheckBox& UniDBCBSold = make<web::DBCheckBox>("UniDBCBSold", "Sold");
  web::DBLookupComboBox& UniDBLCBLocation = make<web::DBLookupComboBox>("UniDBLCBLocation");
  web::DBNavigator& UniDBNav = make<web::DBNavigator>("UniDBNav");
};

TestSession stockSession() {
  testsupport::TestSessionOptions o;
  o.mainForm = [](web::Session& s) -> web::Form& { return s.form<TStockForm>(); };
  o.useRegistered = false;
  return TestSession(o);
}

// The numbers are record numbers counted from 1, not positions on the page: the third page starts
// at 51.
std::vector<int> renderedRows(const web::DBGrid& g) {
  std::string html = TestSession::html(g);
  std::vector<int> out;
  std::regex re("data-row=\"([0-9]+)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it) out.push_back(std::stoi((*it)[1]));
  return out;
}

TEST(DataGrid, RendersOnlyTheVisiblePage) {
  auto ts = stockSession();
  auto& f = ts.form<TStockForm>();
  auto& g = f.UniDBGStock;
  // 60 rows at 25 a page give pages of 25, 25 and 10.
  EXPECT_EQ(g.pageCount(), 3);
  auto rows = renderedRows(g);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front(), 1);
  ts.goToPage(g, 2);
  rows = renderedRows(g);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front(), 51);
  // Row 3 lies on the first page, not the one shown, and page 3 is past the last page index, 2.
  EXPECT_THROW(ts.cellClick(g, 3), UserActionError);   // not on the page shown
  EXPECT_THROW(ts.goToPage(g, 3), UserActionError);
}

TEST(DataGrid, TicksSurvivePagingAndAreWalkedInGridOrder) {
  auto ts = stockSession();
  auto& f = ts.form<TStockForm>();
  auto& g = f.UniDBGStock;
  int changes = 0;
  g.onSelectionChange = [&] { ++changes; };
  ts.goToPage(g, 1);
  // Row 30 is on page 1, which holds rows 26 to 50.
  ts.tickRow(g, 30);
  ts.goToPage(g, 0);
  ts.tickRow(g, 3);
  ts.tickRow(g, 4);
  // Each tick and untick fires the handler, so four changes leave two rows ticked.
  ts.tickRow(g, 4, false);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(g.selectedCount(), 2);
  // Each bookmark is visited by moving the table's cursor, so the ids come back in the order the
  // walk returns them.
  auto ids = [&] {
    std::vector<int> out;
    for (auto b : g.selectedBookmarks()) {
      f.UniMTItems.gotoBookmark(b);
      out.push_back(f.UniMTItems.field("item_id").asInteger());
    }
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<int>{3, 30}));
  // The walk follows the grid's order, also after a re-sort.
  ts.run([&] { f.UniMTItems.setIndexFieldNames("weight DESC"); });
  EXPECT_EQ(ids(), (std::vector<int>{30, 3}));
  // All 60 rows are ticked, including the two pages not shown.
  ts.tickAll(g);
  EXPECT_EQ(g.selectedCount(), 60);
  // selectFirst replaces the selection: 60 ticks become 5.
  ts.run([&] { g.selectFirst(5); });
  EXPECT_EQ(g.selectedCount(), 5);
  ts.run([&] { f.UniMTItems.close(); f.UniMTItems.open(); });
  EXPECT_EQ(g.selectedCount(), 0);   // new rows, new bookmarks
}

TEST(DataGrid, ClicksMoveTheDatasetAndReportTheColumn) {
  auto ts = stockSession();
  auto& f = ts.form<TStockForm>();
  auto& g = f.UniDBGStock;
  std::vector<std::string> seen;
  g.onCellClick = [&](int col) { seen.push_back("cell " + std::to_string(col) + " item " + f.UniMTItems.field("item_id").asString()); };
  g.onDblClick = [&] { seen.push_back("dbl " + f.UniMTItems.field("item_id").asString()); };
  g.onTitleClick = [&](int col, const std::string& field) { seen.push_back("title " + std::to_string(col) + " " + field); };
  g.onMouseDown = [&](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) seen.push_back("right " + f.UniMTItems.field("item_id").asString() + " at " + std::to_string(x) + "," + std::to_string(y));
  };
  ts.cellClick(g, 7, 1);
  ts.dblClick(g, 8);
  ts.titleClick(g, 2);
  // The row is made current before onMouseDown runs, so the handler reads item 9 and the pixel
  // position as passed.
  ts.rightClick(g, 9, 0, 300, 120);
  EXPECT_EQ(seen, (std::vector<std::string>{"cell 1 item 7", "dbl 8", "title 2 Item_type", "right 9 at 300,120"}));
  // The other controls on the same source follow the current row.
  EXPECT_EQ(f.UniDBEName.text(), "Item 9");
  EXPECT_TRUE(f.UniDBCBSold.checked());
  EXPECT_EQ(f.UniDBLCBLocation.text(), "South depot");
}

TEST(DataGrid, ColoursLinksHiddenColumnsTitlesAndEscaping) {
  auto ts = stockSession();
  auto& f = ts.form<TStockForm>();
  auto& g = f.UniDBGStock;
  ts.run([&] {
    g.setColumnVisible("weight", false);
    g.setColumnTitle("Item_type", "Type");
    g.setTitle("Total Records Returned = 60");
    f.UniMTItems.first();
    f.UniMTItems.edit();
    // Row 1 is on the page rendered, so its name has to come out escaped.
    f.UniMTItems.field("item_name").setAsString("<script>alert(1)</script>");
    f.UniMTItems.post();
  });
  std::string html = TestSession::html(g);
  EXPECT_EQ(html.find(">Weight<"), std::string::npos);
  EXPECT_NE(html.find(">Type<"), std::string::npos);
  EXPECT_NE(html.find("Total Records Returned = 60"), std::string::npos);
  EXPECT_NE(html.find("class=\"z-link\""), std::string::npos);
  EXPECT_NE(html.find("color:#0000ff;"), std::string::npos);   // row 3 is a compound
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
}

TEST(DataGrid, EditedCellsCheckBoxesPickListsAndARefusingHook) {
  auto ts = stockSession();
  auto& f = ts.form<TStockForm>();
  auto& g = f.UniDBGStock;
  g.editing = true;
  // With a pick list, column 2 edits through a select element, checked below.
  g.column(2).pickList = {"Simple", "Composite", "Compound"};
  // The value arrives by reference and accept can be cleared to refuse the edit.
  g.onSetCellValue = [](int col, std::string& value, bool& accept) {
    if (col == 2 && value == "Composite") accept = false;
  };
  // Row 2 is even, so sold goes from N to Y through the check box column.
  ts.editCell(g, 2, 3, "1");       // tick the "Sold" check box
  // Row 5 was Simple; row 6 is already Compound, so the refused edit leaves it Compound.
  ts.editCell(g, 5, 2, "Compound");
  ts.editCell(g, 6, 2, "Composite");   // refused
  auto valueAt = [&](int recNo, const char* field) {
    f.UniMTItems.setRecNo(recNo);
    return f.UniMTItems.field(field).asString();
  };
  EXPECT_EQ(valueAt(2, "sold"), "Y");
  EXPECT_EQ(valueAt(5, "Item_type"), "Compound");
  EXPECT_EQ(valueAt(6, "Item_type"), "Compound");
  // Each accepted edit is posted, so the table ends in browse state.
  EXPECT_EQ(f.UniMTItems.state(), data::DatasetState::Browse);
  EXPECT_NE(TestSession::html(g).find("<select data-edit=\"2\">"), std::string::npos);
  g.editing = false;
  EXPECT_THROW(ts.editCell(g, 2, 3, "0"), UserActionError);
}

TEST(DataGrid, SummaryRow) {
  auto ts = stockSession();
  auto& g = ts.form<TStockForm>().UniDBGStock;
  g.showSummary = true;
  // 2745 is the weight total: 1.5 times the sum of 1 to 60, which is 1830.
  g.onSummary = [](int col) { return col == 0 ? std::string("Total") : col == 4 ? std::string("2745") : std::string(); };
  std::string html = TestSession::html(g);
  // One empty cell precedes column 0's Total in the summary row.
  EXPECT_NE(html.find("<tr class=\"z-sum\"><td></td><td>Total</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>2745</td>"), std::string::npos);
}

TEST(DataAware, TypingWritesTheFieldAndTheLookupMovesItsList) {
  auto ts = stockSession();
  auto& f = ts.form<TStockForm>();
  ts.cellClick(f.UniDBGStock, 2);
  // Typing puts the items table in edit state until the navigator posts.
  ts.type(f.UniDBEName, "Renamed");
  EXPECT_EQ(f.UniMTItems.state(), data::DatasetState::Edit);
  ts.check(f.UniDBCBSold, true);
  // Choosing key 1 also moves the locations table to that key's row.
  ts.choose(f.UniDBLCBLocation, "1");
  EXPECT_EQ(f.UniMTLocations.field("SClocation_name").asString(), "North depot");   // the list's current row
  ts.click(f.UniDBNav, web::NavButton::Post);
  EXPECT_EQ(f.UniMTItems.state(), data::DatasetState::Browse);
  f.UniMTItems.setRecNo(2);
  EXPECT_EQ(f.UniMTItems.field("item_name").asString(), "Renamed");
  EXPECT_EQ(f.UniMTItems.field("sold").asString(), "Y");
  EXPECT_EQ(f.UniMTItems.field("location_id").asInteger(), 1);
  // A key the list does not offer is not taken.
  ts.choose(f.UniDBLCBLocation, "99");
  EXPECT_EQ(f.UniMTItems.field("location_id").asInteger(), 1);
  // setRecNo(2) made row 2 current, so Next goes to row 3 and the edit follows it.
  ts.click(f.UniDBNav, web::NavButton::Next);
  EXPECT_EQ(f.UniMTItems.recNo(), 3);
  EXPECT_EQ(f.UniDBEName.text(), "Item 3");
}

class TQueryForm : public web::Form {
 public:
  TQueryForm(web::Session& s) : Form(s, "TQueryForm") { UniDBGrid1.setDataSource(&UniDataSource1); }
  data::Connection conn;
  // The connection is declared before the query, and the query before the source, so each member
  // exists when the next one takes its address.
  data::Query UniQuery1{&conn};
  data::DataSource UniDataSource1{&UniQuery1};
  web::DBGrid& UniDBGrid1 = make<web::DBGrid>("UniDBGrid1");
};

TEST(DataGrid, ShowsAQueryOfTheTestDatabase) {
  auto db = testsupport::TestDatabase::empty();
  auto ts = stockSession();
  auto& f = ts.form<TQueryForm>();
  // The database starts empty, so the table and rows are created here.
  f.conn.setUri(db.uri());
  f.conn.executeScript("create table Respperson (respperson_id integer primary key, respperson_name varchar(40))");
  for (int i = 1; i <= 30; ++i)
    f.conn.execute("insert into Respperson (respperson_id, respperson_name) values (:id, :n)", {{"id", i}, {"n", "Person " + std::to_string(i)}});
  ts.run([&] {
    f.UniQuery1.setSql("select respperson_id, respperson_name from Respperson order by respperson_id");
    f.UniQuery1.open();
    f.show();
  });
  auto rows = renderedRows(f.UniDBGrid1);
  // 30 rows fill the first page of 25, so Person 25 is the last row shown.
  EXPECT_EQ(rows.size(), 25u);
  EXPECT_NE(TestSession::html(f.UniDBGrid1).find(">Person 25<"), std::string::npos);
  ts.cellClick(f.UniDBGrid1, 25, 1);
  EXPECT_EQ(f.UniQuery1.field("respperson_name").asString(), "Person 25");
}

// A long result: the grid reads the pages it shows, counts the rest in the database, and ticks rows
// it has not read.
TEST(DataGrid, PagesTicksAndSelectFirstOverRowsNotReadYet) {
  constexpr int kRows = 3000;
  auto db = testsupport::TestDatabase::empty();
  auto ts = stockSession();
  auto& f = ts.form<TQueryForm>();
  f.conn.setUri(db.uri());
  f.conn.executeScript("create table Respperson (respperson_id integer primary key, respperson_name varchar(40))");
  // One recursive statement makes ids 1 to 3000 without a round trip per row.
  f.conn.execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
                 "insert into Respperson (respperson_id, respperson_name) select i, 'Person ' || i from n");
  auto& g = f.UniDBGrid1;
  auto& q = f.UniQuery1;
  ts.run([&] {
    q.setSql("select respperson_id, respperson_name from Respperson order by respperson_id");
    g.checkBoxSelect = true;
    q.open();
    f.show();
  });
  const size_t atOpen = q.rowsFetched();
  // The grid reads only what it shows, so far fewer than the 3000 rows are fetched at open.
  EXPECT_LT(atOpen, 1000u);
  // 3000 rows at 25 a page give 120 pages.
  EXPECT_NE(TestSession::html(g).find("Page 1 of 120"), std::string::npos);
  EXPECT_NE(TestSession::html(g).find("3000 rows"), std::string::npos);
  ts.tickAll(g);
  EXPECT_EQ(g.selectedCount(), kRows);
  ts.run([&] { g.selectFirst(700); });
  EXPECT_EQ(g.selectedCount(), 700);
  // Ticking all and then the first 700 happen without fetching any more rows.
  EXPECT_EQ(q.rowsFetched(), atOpen) << "ticking needs no rows read";
  // The ticked rows are walked in grid order, reading them as they are reached.
  std::vector<int> ids;
  ts.run([&] {
    for (auto b : g.selectedBookmarks()) {
      q.gotoBookmark(b);
      ids.push_back(q.field("respperson_id").asInteger());
    }
  });
  std::vector<int> expected(700);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(ids, expected);
  // Page 119 is the last: it starts at 119 times 25 plus 1, row 2976, and ends at 3000.
  ts.goToPage(g, 119);
  auto rows = renderedRows(g);
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows.front(), 2976);
  EXPECT_NE(TestSession::html(g).find(">Person 3000<"), std::string::npos);
  ts.cellClick(g, 2990, 1);
  EXPECT_EQ(q.field("respperson_name").asString(), "Person 2990");
}

}  // namespace
