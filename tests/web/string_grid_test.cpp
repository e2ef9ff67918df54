// The string grid's header, coloured column titles and editable cells, and a button's browser
// script, driven through a test session as posted browser events.
#include <gtest/gtest.h>

#include "tests/support/test_session.h"
#include "tests/web/test_forms.h"

using testsupport::TestSession;

namespace {

// A test form with a 3-column by 4-row grid, as colCount() and rowCount() confirm later. Column 0
// has a coloured title, column 2 a plain one, and column 1 none. Every accepted edit is recorded,
// and button clicks are counted.
class TGridForm : public web::Form {
 public:
  explicit TGridForm(web::Session& s) : Form(s, "TGridForm") {
    // With no fixed rows, row 0 can take edits once the grid is editable. A later test sets one
    // fixed row to protect it.
    UniSGKeys.fixedRows = 0;
    UniSGKeys.setHeader("Pick <two> columns");
    UniSGKeys.setColumnTitle(0, "Key Group 1", web::rgb(255, 255, 0));
    UniSGKeys.setColumnTitle(2, "Key Group 3");
    // Recording each accepted edit lets tests tell an accepted post from a dropped one.
    UniSGKeys.onSetEditText = [this](int c, int r, const std::string& v) { edits.push_back({c, r, v}); };
    // The script holds double quotes, which the rendered attribute must escape.
    UniBShot.setClientScript("return window.takePicture(\"page\");");
    UniBShot.onClick = [this] { ++clicks; };
  }
  struct EditSeen {
    int col, row;
    std::string value;
  };
  std::vector<EditSeen> edits;
  int clicks = 0;
  // These default member initializers run before the constructor body, which is why the
  // constructor can already configure the grid and the button.
  web::StringGrid& UniSGKeys = make<web::StringGrid>("UniSGKeys", 3, 4);
  // Two columns and no rows; the paging test sets the row count itself.
  web::StringGrid& UniSGRows = make<web::StringGrid>("UniSGRows", 2, 0);
  web::Memo& UniMLog = make<web::Memo>("UniMLog");
  web::Button& UniBShot = make<web::Button>("UniBShot", "Send me a Screen Image");
};

// Every test gets a fresh session with the test module and this form.
TestSession newSession() { return TestSession(TestSession::with<webtest::TTestModule, TGridForm>()); }

// Posts what the browser sends for a cell edit: control id, the setcell event, column, row and the
// new text.
void editCell(TestSession& ts, web::StringGrid& g, int col, int row, const std::string& value) {
  ts.post({{"_c", g.id()}, {"_e", "setcell"}, {"_col", std::to_string(col)}, {"_row", std::to_string(row)},
           {"_value", value}});
}

TEST(StringGrid, HeaderAndColumnTitlesRenderApartFromTheCells) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  f.UniSGKeys.setCell(1, 0, "1. <b>word</b>");
  const std::string html = TestSession::html(f.UniSGKeys);
  // The header is escaped and rendered as a caption, apart from the cell rows.
  EXPECT_NE(html.find("<caption class=\"z-sgrid-header\">Pick &lt;two&gt; columns</caption>"), std::string::npos) << html;
  EXPECT_NE(html.find("style=\"color:#ffff00\">Key Group 1</th>"), std::string::npos) << html;
  // A column without a title colour, and one without a title, still get their header cell.
  EXPECT_NE(html.find("<th class=\"z-sgrid-title\">Key Group 3</th>"), std::string::npos) << html;
  EXPECT_NE(html.find("<th class=\"z-sgrid-title\"></th>"), std::string::npos) << html;
  // Cell text is escaped as data, not rendered as markup.
  EXPECT_NE(html.find("1. &lt;b&gt;word&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<input"), std::string::npos);   // not editable
  EXPECT_EQ(f.UniSGKeys.columnTitleColor(0), web::rgb(255, 255, 0));
  // Column 1 was given no title colour, so its colour's set flag stays false.
  EXPECT_FALSE(f.UniSGKeys.columnTitleColor(1).set);
}

TEST(StringGrid, EditableCellsTakeTheUsersText) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  // Not editable: a posted edit changes nothing.
  editCell(ts, f.UniSGKeys, 0, 0, "typed");
  EXPECT_EQ(f.UniSGKeys.cell(0, 0), "");
  ts.run([&] {
    f.UniSGKeys.setEditable(true);
    f.UniSGKeys.setCell(2, 3, "12. \"quoted\"");
  });
  const std::string html = TestSession::html(f.UniSGKeys);
  // An editable cell renders an input whose data-edit carries the column (2) and whose value
  // escapes the quotes.
  EXPECT_NE(html.find("data-edit=\"2\" value=\"12. &quot;quoted&quot;\""), std::string::npos) << html;

  struct Case {
    int col, row;
    std::string value;
    bool lands;
  };
  // In range are corners and middle, including empty text and markup kept verbatim. Out of range
  // are column 3 (only 0 to 2), row 4 (only 0 to 3) and column -1; these must neither call the
  // handler nor change any cell.
  const Case cases[] = {{0, 0, "1. apple", true},  {2, 3, "", true},   {1, 2, "<script>x</script>", true},
                        {3, 0, "outside", false},  {0, 4, "below", false}, {-1, 0, "left", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    f.edits.clear();
    editCell(ts, f.UniSGKeys, c.col, c.row, c.value);
    // ASSERT rather than EXPECT, so edits[0] is never read when nothing landed.
    ASSERT_EQ(f.edits.size(), c.lands ? 1u : 0u);
    if (c.lands) {
      EXPECT_EQ(f.UniSGKeys.cell(c.col, c.row), c.value);
      EXPECT_EQ(f.edits[0].value, c.value);
    }
  }
  // Rejected positions do not grow the grid.
  EXPECT_EQ(f.UniSGKeys.colCount(), 3);
  EXPECT_EQ(f.UniSGKeys.rowCount(), 4);
  // Fixed rows stay the program's.
  ts.run([&] { f.UniSGKeys.fixedRows = 1; });
  editCell(ts, f.UniSGKeys, 0, 0, "changed");
  EXPECT_EQ(f.UniSGKeys.cell(0, 0), "1. apple");
  // A disabled grid takes nothing.
  ts.run([&] { f.UniSGKeys.setEnabled(false); });
  // Row 1 is not fixed, so only the disabled state keeps this cell empty.
  editCell(ts, f.UniSGKeys, 0, 1, "changed");
  EXPECT_EQ(f.UniSGKeys.cell(0, 1), "");
}

TEST(StringGrid, APagedGridSendsOnePageOfRows) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  auto& g = f.UniSGRows;
  ts.run([&] {
    g.fixedRows = 1;
    g.pageSize = 10;
    // One fixed heading row plus 25 data rows. With 10 per page that makes 3 pages of 10, 10 and 5
    // rows.
    g.setRowCount(1 + 25);
    g.setCell(0, 0, "heading");
    for (int r = 1; r <= 25; ++r) g.setCell(0, r, "row" + std::to_string(r) + "!");
  });
  auto shown = [&] {
    std::vector<std::string> rows;
    const std::string html = TestSession::html(g);
    // Cuts each data row's text from after '>' up to its closing '!'; for example ">row12!" yields
    // "row12".
    for (size_t p = 0; (p = html.find(">row", p)) != std::string::npos; ++p) rows.push_back(html.substr(p + 1, html.find('!', p) - p - 1));
    EXPECT_NE(html.find(">heading<"), std::string::npos);   // the fixed row on every page
    return rows;
  };
  EXPECT_EQ(g.pageCount(), 3);
  EXPECT_EQ(shown().front(), "row1");
  EXPECT_EQ(shown().size(), 10u);
  EXPECT_NE(TestSession::html(g).find("Page 1 of 3"), std::string::npos);
  // Posted page numbers count from 0 while the pager shows "Page 1": page 2 starts at row 21 and
  // page 1 at row 11. Page 7 is clamped to the last page (row 21) and page -3 to the first (row
  // 1).
  const std::pair<int, int> moves[] = {{2, 21}, {1, 11}, {7, 21}, {-3, 1}};   // wanted page, first row shown
  for (const auto& [page, first] : moves) {
    ts.post({{"_c", g.id()}, {"_e", "page"}, {"_page", std::to_string(page)}});
    EXPECT_EQ(shown().front(), "row" + std::to_string(first)) << page;
  }
  ts.post({{"_c", g.id()}, {"_e", "page"}, {"_page", "2"}});
  // The last page holds rows 21 to 25, so it shows 5 rows.
  EXPECT_EQ(shown().size(), 5u);
  // A click on a shown row reports that row of the whole grid.
  int clicked = -1;
  g.onSelectCell = [&](int, int r) { clicked = r; };
  // The handler gets 23, the row in the whole grid, not its position on the shown page.
  ts.post({{"_c", g.id()}, {"_e", "cell"}, {"_row", "23"}, {"_col", "0"}});
  EXPECT_EQ(clicked, 23);
  // Without a page size every row is sent, as before.
  ts.run([&] { g.pageSize = 0; g.invalidate(); });
  EXPECT_EQ(shown().size(), 25u);
  EXPECT_EQ(TestSession::html(g).find("z-pager"), std::string::npos);
}

TEST(Memo, AReadOnlyMemoIsNotPostedBack) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  ts.run([&] { f.UniMLog.setText(std::string(1000, 'x')); });
  // An editable memo renders a name attribute, so the browser posts its text back.
  EXPECT_NE(TestSession::html(f.UniMLog).find("name=\""), std::string::npos);
  ts.run([&] { f.UniMLog.setReadOnly(true); });
  EXPECT_EQ(TestSession::html(f.UniMLog).find("name=\""), std::string::npos);
  // Even a forged post leaves the program's text alone.
  ts.post({{"_c", f.UniBShot.id()}, {"_e", "click"}, {f.UniMLog.id(), "forged"}});
  EXPECT_EQ(f.UniMLog.text(), std::string(1000, 'x'));
}

TEST(Button, ClientScriptIsSentWithTheButtonAndTheClickStillReachesTheServer) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  const std::string html = TestSession::html(f.UniBShot);
  // The script is sent as an attribute with its quotes escaped.
  EXPECT_NE(html.find("data-script=\"return window.takePicture(&quot;page&quot;);\""), std::string::npos) << html;
  // Running the script in the browser does not stop the post, so the server handler runs exactly
  // once.
  ts.click(f.UniBShot);
  EXPECT_EQ(f.clicks, 1);
  // A disabled button offers no script to run.
  ts.run([&] { f.UniBShot.setEnabled(false); });
  // The script attribute is left out once the button is disabled.
  EXPECT_EQ(TestSession::html(f.UniBShot).find("data-script"), std::string::npos);
}

}  // namespace
