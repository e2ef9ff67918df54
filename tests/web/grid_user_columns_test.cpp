// What the user does with a data grid's columns: sorting by title clicks (Shift adds a key),
// dragging a title's edge to resize and a title onto another to move a column.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "tests/support/test_session.h"
#include "tests/support/testdb.h"

using testsupport::TestSession;
using testsupport::UserActionError;

namespace {

// Names the declared indexes of the five grid columns, used by every click, drag and expected mark
// in this file. The tests cover title-click sorting with Shift adding keys, dragged column widths
// and dragged column order. TUserColumnsForm holds five rows with nulls, equal values and digits
// stored as text, so each ordering rule can be seen, and a summary row whose texts name their
// column. idsShown reads ids in the table's current order, while attrs and sortMarks pick
// attributes and sort marks out of the HTML. Most cases start a fresh session, so no sort, width
// or order carries over.
enum Col { kId, kName, kQty, kCode, kDay };

class TUserColumnsForm : public web::Form {
 public:
  explicit TUserColumnsForm(web::Session& s) : Form(s, "TUserColumnsForm") {
    Items.addFieldDef("id", data::FieldType::Integer);
    Items.addFieldDef("name", data::FieldType::String, 20);
    Items.addFieldDef("qty", data::FieldType::Float);
    Items.addFieldDef("code", data::FieldType::String, 10);   // digits held as text
    Items.addFieldDef("day", data::FieldType::String, 10);
    // A default Value is null, used for the cells left empty below.
    const data::Value null;
    data::RowSet rs;
    rs.rows = {
        {data::Value(1), data::Value("b"), data::Value(5.0), data::Value("10"), data::Value("2026-03-01")},
        {data::Value(2), data::Value("a"), null, data::Value("9"), data::Value("2025-12-31")},
        {data::Value(3), data::Value("b"), data::Value(2.5), data::Value("100"), null},
        {data::Value(4), data::Value("a"), data::Value(10.0), data::Value("9"), data::Value("2026-01-15")},
        {data::Value(5), data::Value("c"), data::Value(2.5), null, data::Value("2026-01-02")},
    };
    Items.setRows(rs);
    Items.open();
    Grid.setDataSource(&DSItems);
    // Columns are declared in the order of Col, each titled T_ followed by its field name.
    for (const char* f : {"id", "name", "qty", "code", "day"}) Grid.addColumn(f, std::string("T_") + f);
    Grid.showSummary = true;
    // Each summary text names its declared column, so the summary row shows the column order.
    Grid.onSummary = [](int col) { return "S" + std::to_string(col); };
  }
  data::MemTable Items;
  data::DataSource DSItems{&Items};
  web::DBGrid& Grid = make<web::DBGrid>("Grid");
};

TestSession session() {
  testsupport::TestSessionOptions o;
  o.mainForm = [](web::Session& s) -> web::Form& { return s.form<TUserColumnsForm>(); };
  o.useRegistered = false;
  return TestSession(o);
}

std::vector<int> idsShown(data::Dataset& ds) {
  std::vector<int> out;
  // Record numbers run from 1 to recordCount, and field 0 is id.
  for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(static_cast<int>(ds.rowValue(r, 0).asInt64()));
  return out;
}

// The attribute values of `attr` in the order they appear between `from` and `to` in the grid's HTML.
std::vector<std::string> attrs(const std::string& html, const std::string& attr, const std::string& from = "<thead",
                               const std::string& to = "</thead>") {
  // The end marker is searched from the start marker onward; by default only the header row is
  // read.
  const size_t a = html.find(from), b = html.find(to, a);
  const std::string part = html.substr(a, b - a);
  std::vector<std::string> out;
  std::regex re(attr + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), re); it != std::sregex_iterator(); ++it) out.push_back((*it)[1]);
  return out;
}

std::vector<std::string> sortMarks(const std::string& html) {
  std::vector<std::string> out;
  // The group after the mark picks up the key's position when several keys are set, as in 1
  // followed by the mark and then 1.
  std::regex re("<th data-col=\"([0-9]+)\"[^>]*>[^<]*<span class=\"z-sort\">([^<]*)</span>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1].str() + (*it)[2].str());
  return out;
}

// kUp marks an ascending key and kDown a descending one, as the reversing cases show.
const std::string kUp = "\xE2\x96\xB2", kDown = "\xE2\x96\xBC";

TEST(GridTitleSort, ClicksAndShiftClicksOrderTheRowsOnTheServer) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, bool>> clicks;   // column, Shift held
    std::vector<int> ids;
    std::vector<std::string> marks;             // column and its mark, in title order
  };
  // Traces by qty: null (2), 2.5 (3), 2.5 (5), 5 (1), 10 (4), where equal keys keep their order.
  // By code as text: null (5), 10 (1), 100 (3), 9 (2), 9 (4). By name then qty: a gives 2 and 4, b
  // gives 3 and 1, c gives 5. With three keys, name ascending, code ascending and id descending: a
  // with equal codes gives 4 and 2, b gives 1 and 3, then 5.
  const Case cases[] = {
      {"nulls first, numbers as numbers", {{kQty, false}}, {2, 3, 5, 1, 4}, {"2" + kUp}},
      {"a second click reverses", {{kQty, false}, {kQty, false}}, {4, 1, 3, 5, 2}, {"2" + kDown}},
      {"digits held as text sort as text", {{kCode, false}}, {5, 1, 3, 2, 4}, {"3" + kUp}},
      {"dates as text", {{kDay, false}}, {3, 2, 5, 4, 1}, {"4" + kUp}},
      {"shift adds a second key", {{kName, false}, {kQty, true}}, {2, 4, 3, 1, 5}, {"1" + kUp + "1", "2" + kUp + "2"}},
      {"shift on a key reverses it in place", {{kName, false}, {kQty, true}, {kQty, true}}, {4, 2, 1, 3, 5},
       {"1" + kUp + "1", "2" + kDown + "2"}},
      {"a plain click on the second key sorts by it alone", {{kName, false}, {kQty, true}, {kQty, false}},
       {2, 3, 5, 1, 4}, {"2" + kUp}},
      {"a plain click on the first key reverses it and drops the rest", {{kName, false}, {kQty, true}, {kName, false}},
       {5, 1, 3, 2, 4}, {"1" + kDown}},
      {"three keys", {{kName, false}, {kCode, true}, {kId, true}, {kId, true}}, {4, 2, 1, 3, 5},
       {"0" + kDown + "3", "1" + kUp + "1", "3" + kUp + "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto ts = session();
    auto& f = ts.form<TUserColumnsForm>();
    // Enabled per session, since sorting is off by default.
    f.Grid.titleSort = true;
    std::vector<std::string> titles;
    f.Grid.onTitleClick = [&](int col, const std::string& field) { titles.push_back(std::to_string(col) + field); };
    for (auto [col, shift] : c.clicks) ts.titleClick(f.Grid, col, shift);
    EXPECT_EQ(idsShown(f.Items), c.ids);
    EXPECT_EQ(sortMarks(TestSession::html(f.Grid)), c.marks);
    // Sorting does not take the place of onTitleClick: it still runs once per click.
    EXPECT_EQ(titles.size(), c.clicks.size()) << "the program's title handler still runs";
  }
}

TEST(GridTitleSort, FollowsTheRowsIntoClicksAndReopensAndIsOffByDefault) {
  auto ts = session();
  auto& f = ts.form<TUserColumnsForm>();
  auto& g = f.Grid;
  // Off: a title click is the program's alone.
  int titleClicks = 0;
  g.onTitleClick = [&](int, const std::string&) { ++titleClicks; };
  ts.titleClick(g, kQty);
  EXPECT_EQ(titleClicks, 1);
  // With sorting off the rows keep their stored order and no index field is set.
  EXPECT_EQ(idsShown(f.Items), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(f.Items.indexFieldNames(), "");

  g.titleSort = true;
  ts.titleClick(g, kQty, false);
  // Two clicks sort qty descending: 10 (4), 5 (1), 2.5 (3), 2.5 (5), null (2).
  ts.titleClick(g, kQty, false);
  // The grid shows the sorted rows and a click lands on the row shown.
  std::string html = TestSession::html(g);
  EXPECT_LT(html.find(">10<"), html.find(">2.5<"));
  std::string clicked;
  g.onCellClick = [&](int) { clicked = f.Items.field("id").asString(); };
  ts.cellClick(g, 1, kName);
  // Row 1 of the sorted rows is id 4, so the click lands on the row shown, not on stored row 1.
  EXPECT_EQ(clicked, "4");

  // Re-opened with the same fields: the sort stays.
  ts.run([&] { f.Items.close(); f.Items.open(); });
  EXPECT_EQ(idsShown(f.Items), (std::vector<int>{4, 1, 3, 5, 2}));
  // Re-opened with other fields: the keys on missing fields go, and the rows still open.
  ts.run([&] {
    f.Items.close();
    f.Items.clearFieldDefs();
    f.Items.addFieldDef("id", data::FieldType::Integer);
    data::RowSet rs;
    rs.rows = {{data::Value(7)}, {data::Value(6)}};
    f.Items.setRows(rs);
    f.Items.open();
  });
  EXPECT_TRUE(f.Items.active());
  EXPECT_EQ(idsShown(f.Items), (std::vector<int>{7, 6}));
  EXPECT_TRUE(g.sortKeys().empty());
  // The qty title is still declared but its field is gone, so the click leaves the order as it is.
  ts.titleClick(g, kQty);   // a title whose field the rows lack sorts nothing
  EXPECT_EQ(idsShown(f.Items), (std::vector<int>{7, 6}));
}

// Sorting the rows of a query of the test database (types as each backend reports them).
TEST(GridTitleSort, SortsAQueryOfTheTestDatabase) {
  auto db = testsupport::TestDatabase::empty();
  auto ts = session();
  auto& f = ts.form<TUserColumnsForm>();
  data::Connection conn(db.uri());
  conn.executeScript("create table sortrows (id integer primary key, weight numeric(10,2), label varchar(10), added date)");
  conn.executeScript(
      "insert into sortrows values (1, 12.5, 'b', '2026-02-01'); insert into sortrows values (2, null, 'a', null); "
      "insert into sortrows values (3, 9, 'B', '2025-11-30'); insert into sortrows values (4, 100, null, '2026-01-31')");
  data::Query q(&conn, "select id, weight, label, added from sortrows order by id");
  data::DataSource src{&q};
  auto& g = f.Grid;
  ts.run([&] {
    g.columns().clear();
    for (const char* c : {"id", "weight", "label", "added"}) g.addColumn(c);
    g.setDataSource(&src);
    g.titleSort = true;
    q.open();
  });
  struct Case {
    int col;
    bool shift;
    std::vector<int> ids;
  };
  // Traces by weight: null (2), 9 (3), 12.5 (1), 100 (4), and descending puts the null last. By
  // date: null (2), then 3, 4 and 1. The labels b (1) and B (3) are equal, and they come out as 1
  // then 3, the query's id order, although the date sort had put 3 first.
  const Case cases[] = {
      {1, false, {2, 3, 1, 4}},   // 9 < 12.5 < 100 as numbers, the null first
      {1, false, {4, 1, 3, 2}},
      {3, false, {2, 3, 4, 1}},
      {2, false, {4, 2, 1, 3}},   // texts without regard to case, stable for equal ones
      {0, true, {4, 2, 1, 3}},    // equal labels by id
      {0, true, {4, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    ts.titleClick(g, c.col, c.shift);
    EXPECT_EQ(idsShown(q), c.ids) << "column " << c.col;
  }
  // The grid outlives the local query and source, so it is detached from them before they go out
  // of scope.
  ts.run([&] { g.setDataSource(nullptr); });
}

TEST(GridColumnSize, TheReportedWidthIsClampedAndKept) {
  // Below the minimum and above the maximum the width is clamped; text that is not a number, a
  // negative or an empty value keeps the 120 set before. 30 and 1000 are kept as given.
  const std::pair<const char*, int> cases[] = {
      {"250", 250}, {"10", web::DBGrid::kMinColumnWidth}, {"0", web::DBGrid::kMinColumnWidth}, {"30", 30},
      {"1000", 1000}, {"5000", web::DBGrid::kMaxColumnWidth}, {"x", 120}, {"-5", 120}, {"", 120},
  };
  for (auto [reported, kept] : cases) {
    SCOPED_TRACE(reported);
    auto ts = session();
    auto& f = ts.form<TUserColumnsForm>();
    auto& g = f.Grid;
    g.column(kName).width = 120;
    g.resizableColumns = true;
    // Posts the raw request a resize sends: the control id, the event, the declared column index
    // and the width.
    ts.post({{"_c", g.id()}, {"_e", "colwidth"}, {"_col", std::to_string(kName)}, {"_w", reported}});
    EXPECT_EQ(g.column(kName).width, kept);
    const std::string html = TestSession::html(g);
    const std::string px = std::to_string(kept) + "px";
    const std::string box = "<div class=\"z-colw\" style=\"width:" + px + ";\">";
    EXPECT_NE(html.find("<th data-col=\"1\">" + box + "T_name<"), std::string::npos) << html.substr(0, 600);
    EXPECT_NE(html.find("<td data-col=\"1\">" + box), std::string::npos);
  }
}

TEST(GridColumnSize, KeptAcrossRowsChangingAndRefusedWhenOff) {
  auto ts = session();
  auto& f = ts.form<TUserColumnsForm>();
  auto& g = f.Grid;
  // With resizing off both the drag and a hand-built request are refused, and the width stays at
  // 0.
  EXPECT_THROW(ts.dragColumnEdge(g, kQty, 300), UserActionError);
  ts.post({{"_c", g.id()}, {"_e", "colwidth"}, {"_col", "2"}, {"_w", "300"}});   // forged while off
  EXPECT_EQ(g.column(kQty).width, 0);
  EXPECT_EQ(TestSession::html(g).find("z-col-resize"), std::string::npos);

  g.resizableColumns = true;
  ts.dragColumnEdge(g, kQty, 300);
  // Column 99 does not exist, so this drag is ignored.
  ts.dragColumnEdge(g, 99, 300);   // no such column: nothing changes
  ts.run([&] { f.Items.close(); f.Items.open(); });
  ts.titleClick(g, kQty);
  // The 300 survives the table being reopened and re-sorted.
  EXPECT_EQ(g.column(kQty).width, 300);
  EXPECT_NE(TestSession::html(g).find("data-col=\"2\"><div class=\"z-colw\" style=\"width:300px;\">"), std::string::npos);
  EXPECT_NE(TestSession::html(g).find("class=\"z-col-resize\""), std::string::npos);
}

TEST(GridColumnMove, TheOrderShownChangesAndHandlersKeepTheDeclaredIndexes) {
  struct Case {
    std::vector<std::pair<int, int>> drags;   // column dropped onto column (declared indexes)
    std::vector<int> shown;
  };
  // The dragged column takes the display position of the one it is dropped on: code onto id gives
  // 3, 0, 1, 2, 4, and id onto qty gives 1, 2, 0, 3, 4. Dropping a column on itself, or using an
  // index outside 0 to 4, changes nothing.
  const Case cases[] = {
      {{{kCode, kId}}, {3, 0, 1, 2, 4}},
      {{{kId, kQty}}, {1, 2, 0, 3, 4}},
      {{{kDay, kName}, {kId, kDay}}, {4, 0, 1, 2, 3}},
      {{{kName, kName}, {-1, kName}, {kName, 9}}, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    auto ts = session();
    auto& g = ts.form<TUserColumnsForm>().Grid;
    g.movableColumns = true;
    for (auto [from, to] : c.drags) ts.dragColumn(g, from, to);
    EXPECT_EQ(g.displayOrder(), c.shown);
    std::vector<std::string> titles, cells, sums;
    for (int i : c.shown) {
      titles.push_back(std::to_string(i));
      sums.push_back("S" + std::to_string(i));
    }
    const std::string html = TestSession::html(g);
    // The header, row 1 and the summary row all list the declared indexes in the order shown.
    EXPECT_EQ(attrs(html, "data-col"), titles);
    EXPECT_EQ(attrs(html, "data-col", "<tr data-row=\"1\"", "</tr>"), titles);
    const size_t sum = html.find("class=\"z-sum\"");
    std::vector<std::string> sumTexts;
    std::regex re("<td>(S[0-9]+)</td>");
    // The search starts at the summary row, so only its cells are read.
    for (auto it = std::sregex_iterator(html.begin() + static_cast<long>(sum), html.end(), re); it != std::sregex_iterator(); ++it)
      sumTexts.push_back((*it)[1]);
    EXPECT_EQ(sumTexts, sums);
  }
}

TEST(GridColumnMove, ClicksEditsAndSortsOfAMovedColumnReachItsDeclaredIndex) {
  auto ts = session();
  auto& f = ts.form<TUserColumnsForm>();
  auto& g = f.Grid;
  // With moving off both the drag and a hand-built request are refused.
  EXPECT_THROW(ts.dragColumn(g, kCode, kId), UserActionError);
  ts.post({{"_c", g.id()}, {"_e", "colmove"}, {"_col", "3"}, {"_to", "0"}});   // forged while off
  EXPECT_EQ(g.displayOrder(), (std::vector<int>{0, 1, 2, 3, 4}));

  g.movableColumns = g.titleSort = g.editing = true;
  ts.dragColumn(g, kCode, kId);
  std::vector<std::string> seen;
  g.onCellClick = [&](int col) { seen.push_back("cell " + std::to_string(col) + " " + f.Items.field("id").asString()); };
  g.onTitleClick = [&](int col, const std::string& field) { seen.push_back("title " + std::to_string(col) + " " + field); };
  g.onSetCellValue = [&](int col, std::string& v, bool&) { seen.push_back("set " + std::to_string(col) + " " + v); };
  // Row 2 is id 2; the code column now shows first but still reports declared index 3.
  ts.cellClick(g, 2, kCode);
  ts.titleClick(g, kCode);
  // The title click sorted by code with the null first, so row 1 is id 5 and its empty code
  // becomes 77.
  ts.editCell(g, 1, kCode, "77");
  EXPECT_EQ(seen, (std::vector<std::string>{"cell 3 2", "title 3 code", "set 3 77"}));
  EXPECT_EQ(f.Items.field("code").asString(), "77");
  EXPECT_EQ(f.Items.field("id").asInteger(), 5);   // the first row by code, nulls first
  EXPECT_EQ(g.column(kCode).fieldName, "code") << "columns() keeps the declared order";
  // Declaring the columns afresh starts from their declared order.
  ts.run([&] {
    // Clearing and adding columns again resets the display order to the declared one.
    g.columns().clear();
    for (const char* c : {"day", "id"}) g.addColumn(c);
  });
  EXPECT_EQ(g.displayOrder(), (std::vector<int>{0, 1}));
}

}  // namespace
