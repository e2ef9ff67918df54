// Data grid column kinds: progress bars, 1/0 shown as Yes/No, coloured titles and row numbers.
#include <gtest/gtest.h>

#include <regex>

#include "platform/data/dataset.h"
#include "tests/support/test_session.h"

using testsupport::TestSession;

namespace {

// Renders a grid over five in-memory rows whose values cover the cases each column kind has to
// handle, then checks cell texts, inline widths and the title style in the HTML. TWipeGridForm
// fills, opens and binds the table in its constructor, so a session can render it at once.
// gridSession makes it the main form, and columnTexts pulls one column's texts out of the HTML.
// Row numbers are switched on only inside the last test, after a first render has shown them off.
class TWipeGridForm : public web::Form {
 public:
  explicit TWipeGridForm(web::Session& s) : Form(s, "TWipeGridForm") {
    // Each pushed row lists its values in this field order, and the columns are added in the same
    // order, so data-col 0, 1 and 2 are progress, flag and name.
    UniMT.addFieldDef("progress", data::FieldType::Integer);
    UniMT.addFieldDef("flag", data::FieldType::Integer);
    UniMT.addFieldDef("name", data::FieldType::String, 20);
    data::RowSet rows;
    // One pair per row: 57 and 1 are ordinary, 150 and -5 lie outside 0 to 100, 2 is neither 1 nor
    // 0, and the fourth row is null in both.
    const struct {
      data::Value progress, flag;
    } values[] = {{data::Value(57), data::Value(1)},  {data::Value(0), data::Value(0)},
                  {data::Value(150), data::Value(2)}, {data::Value(), data::Value()},
                  {data::Value(-5), data::Value(1)}};
    int n = 0;
    for (const auto& v : values) rows.rows.push_back({v.progress, v.flag, data::Value("row " + std::to_string(++n))});
    UniMT.setRows(rows);
    UniMT.open();
    UniDBG.setDataSource(&UniDS);
    UniDBG.addColumn("progress", "Wipe Progress").progressBar = true;
    UniDBG.addColumn("flag", "Wipe HD").yesNo = true;
    UniDBG.addColumn("name", "Name").titleColor = web::colors::Red;
  }
  data::MemTable UniMT;
  // Placed after UniMT because members are built in declaration order and the source takes the
  // table's address.
  data::DataSource UniDS{&UniMT};
  web::DBGrid& UniDBG = make<web::DBGrid>("UniDBG");
};

TestSession gridSession() {
  testsupport::TestSessionOptions o;
  o.mainForm = [](web::Session& s) -> web::Form& { return s.form<TWipeGridForm>(); };
  o.useRegistered = false;
  return TestSession(o);
}

// The cells of one column, in row order, as rendered text with tags removed.
std::vector<std::string> columnTexts(const std::string& html, int col) {
  std::vector<std::string> out;
  // The lazy group stops at the first closing tag, so each cell matches on its own.
  std::regex cell("<td data-col=\"" + std::to_string(col) + "\"[^>]*>(.*?)</td>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), cell); it != std::sregex_iterator(); ++it)
    out.push_back(std::regex_replace((*it)[1].str(), std::regex("<[^>]*>"), ""));
  return out;
}

TEST(GridColumnKinds, YesNoColumnsShowOneAndZeroAsWordsAndLeaveOtherValues) {
  auto ts = gridSession();
  const std::string html = TestSession::html(ts.form<TWipeGridForm>().UniDBG);
  EXPECT_EQ(columnTexts(html, 1), (std::vector<std::string>{"Yes", "No", "2", "", "Yes"}));
  web::GridColumn plain;
  EXPECT_EQ(web::gridCellText(plain, data::Value(1)), "1");   // only marked columns change
}

TEST(GridColumnKinds, ProgressBarsClampTheirWidthAndShowThePercentage) {
  auto ts = gridSession();
  const std::string html = TestSession::html(ts.form<TWipeGridForm>().UniDBG);
  // 150 shows as 100% and -5 as 0%, while the null row stays empty.
  EXPECT_EQ(columnTexts(html, 0), (std::vector<std::string>{"57%", "0%", "100%", "", "0%"}));
  for (const char* width : {"width:57%;", "width:100%;", "width:0%;"}) EXPECT_NE(html.find(width), std::string::npos) << width;
  EXPECT_EQ(html.find("width:150%"), std::string::npos);
}

TEST(GridColumnKinds, ColouredTitlesAndRowNumbersThatFollowThePage) {
  auto ts = gridSession();
  auto& g = ts.form<TWipeGridForm>().UniDBG;
  std::string html = TestSession::html(g);
  EXPECT_NE(html.find("<th data-col=\"2\" style=\"color:#ff0000;\">Name</th>"), std::string::npos);
  EXPECT_EQ(html.find("z-rowno-col"), std::string::npos);   // off unless asked for
  ts.run([&] {
    g.rowNumbers = true;
    g.pageSize = 2;
    g.invalidate();
  });
  // Pages count from 0, so with two rows a page, page 1 holds rows 3 and 4, and the numbers carry
  // on from the first page.
  ts.goToPage(g, 1);
  html = TestSession::html(g);
  std::vector<std::string> numbers;
  std::regex re("<td class=\"z-rowno-col\">([0-9]+)</td>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it) numbers.push_back((*it)[1]);
  EXPECT_EQ(numbers, (std::vector<std::string>{"3", "4"}));
  // Clicks still report the data column, not the number column.
  ts.cellClick(g, 3, 2);
  // Column 2 is still Name although the number cell comes first, and the click makes row 3
  // current.
  EXPECT_EQ(ts.form<TWipeGridForm>().UniMT.recNo(), 3);
}

}  // namespace
