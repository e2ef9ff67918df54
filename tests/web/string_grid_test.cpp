// The string grid's header, coloured column titles and editable cells, and a button's browser
// script, driven through a test session as posted browser events.
#include <gtest/gtest.h>

#include "tests/support/test_session.h"
#include "tests/web/test_forms.h"

using testsupport::TestSession;

namespace {

class TGridForm : public web::Form {
 public:
  explicit TGridForm(web::Session& s) : Form(s, "TGridForm") {
    UniSGKeys.fixedRows = 0;
    UniSGKeys.setHeader("Pick <two> columns");
    UniSGKeys.setColumnTitle(0, "Key Group 1", web::rgb(255, 255, 0));
    UniSGKeys.setColumnTitle(2, "Key Group 3");
    UniSGKeys.onSetEditText = [this](int c, int r, const std::string& v) { edits.push_back({c, r, v}); };
    UniBShot.setClientScript("return window.takePicture(\"page\");");
    UniBShot.onClick = [this] { ++clicks; };
  }
  struct EditSeen {
    int col, row;
    std::string value;
  };
  std::vector<EditSeen> edits;
  int clicks = 0;
  web::StringGrid& UniSGKeys = make<web::StringGrid>("UniSGKeys", 3, 4);
  web::Button& UniBShot = make<web::Button>("UniBShot", "Send me a Screen Image");
};

TestSession newSession() { return TestSession(TestSession::with<webtest::TTestModule, TGridForm>()); }

void editCell(TestSession& ts, web::StringGrid& g, int col, int row, const std::string& value) {
  ts.post({{"_c", g.id()}, {"_e", "setcell"}, {"_col", std::to_string(col)}, {"_row", std::to_string(row)},
           {"_value", value}});
}

TEST(StringGrid, HeaderAndColumnTitlesRenderApartFromTheCells) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  f.UniSGKeys.setCell(1, 0, "1. <b>word</b>");
  const std::string html = TestSession::html(f.UniSGKeys);
  EXPECT_NE(html.find("<caption class=\"z-sgrid-header\">Pick &lt;two&gt; columns</caption>"), std::string::npos) << html;
  EXPECT_NE(html.find("style=\"color:#ffff00\">Key Group 1</th>"), std::string::npos) << html;
  // A column without a title colour, and one without a title, still get their header cell.
  EXPECT_NE(html.find("<th class=\"z-sgrid-title\">Key Group 3</th>"), std::string::npos) << html;
  EXPECT_NE(html.find("<th class=\"z-sgrid-title\"></th>"), std::string::npos) << html;
  EXPECT_NE(html.find("1. &lt;b&gt;word&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(html.find("<input"), std::string::npos);   // not editable
  EXPECT_EQ(f.UniSGKeys.columnTitleColor(0), web::rgb(255, 255, 0));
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
  EXPECT_NE(html.find("data-edit=\"2\" value=\"12. &quot;quoted&quot;\""), std::string::npos) << html;

  struct Case {
    int col, row;
    std::string value;
    bool lands;
  };
  const Case cases[] = {{0, 0, "1. apple", true},  {2, 3, "", true},   {1, 2, "<script>x</script>", true},
                        {3, 0, "outside", false},  {0, 4, "below", false}, {-1, 0, "left", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    f.edits.clear();
    editCell(ts, f.UniSGKeys, c.col, c.row, c.value);
    ASSERT_EQ(f.edits.size(), c.lands ? 1u : 0u);
    if (c.lands) {
      EXPECT_EQ(f.UniSGKeys.cell(c.col, c.row), c.value);
      EXPECT_EQ(f.edits[0].value, c.value);
    }
  }
  EXPECT_EQ(f.UniSGKeys.colCount(), 3);
  EXPECT_EQ(f.UniSGKeys.rowCount(), 4);
  // Fixed rows stay the program's.
  ts.run([&] { f.UniSGKeys.fixedRows = 1; });
  editCell(ts, f.UniSGKeys, 0, 0, "changed");
  EXPECT_EQ(f.UniSGKeys.cell(0, 0), "1. apple");
  // A disabled grid takes nothing.
  ts.run([&] { f.UniSGKeys.setEnabled(false); });
  editCell(ts, f.UniSGKeys, 0, 1, "changed");
  EXPECT_EQ(f.UniSGKeys.cell(0, 1), "");
}

TEST(Button, ClientScriptIsSentWithTheButtonAndTheClickStillReachesTheServer) {
  auto ts = newSession();
  auto& f = ts.form<TGridForm>();
  const std::string html = TestSession::html(f.UniBShot);
  EXPECT_NE(html.find("data-script=\"return window.takePicture(&quot;page&quot;);\""), std::string::npos) << html;
  ts.click(f.UniBShot);
  EXPECT_EQ(f.clicks, 1);
  // A disabled button offers no script to run.
  ts.run([&] { f.UniBShot.setEnabled(false); });
  EXPECT_EQ(TestSession::html(f.UniBShot).find("data-script"), std::string::npos);
}

}  // namespace
