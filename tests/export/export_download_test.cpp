/*
 * Tests the export button end to end: a test form owns a MemTable and a button whose click hands
 * the table to ExportDataSetToXlsx, and a TestSession clicks it and collects what the session
 * sends. A good table must yield one workbook download and no message. A table whose integer
 * column holds text must yield no download and a message naming the bad value.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/web/controls.h"
#include "session/export_xlsx.h"
#include "tests/support/xlsx_reader.h"
#include "tests/support/test_session.h"

namespace {

using data::FieldType;
using data::Value;

// A form with an export button over its own data set, as the forms with an export button have.
class TExportForm : public web::Form {
 public:
  explicit TExportForm(web::Session& s) : Form(s, "TExportForm") {
    btnExcelExport.onClick = [this] {
      // The sheet name and the download file name are fixed, and the tests read both back.
      session::ExportDataSetToXlsx(session(), table, "Performance Data", "PerformanceData.xlsx");
    };
  }
  data::MemTable table;
  web::Button& btnExcelExport = make<web::Button>("btnExcelExport", "&Export To Excel");
};

testsupport::TestSessionOptions options() {
  testsupport::TestSessionOptions o;
  // Registered forms are not used; mainForm builds this test's own form instead.
  o.useRegistered = false;
  o.mainForm = [](web::Session& s) -> web::Form& { return s.form<TExportForm>(); };
  return o;
}

void fill(data::MemTable& t, const std::vector<std::vector<Value>>& rows) {
  // A size of 0 for the integer column and 20 characters for the text column.
  const std::vector<data::Column> cols = {{"Cust #", FieldType::Integer, 0}, {"Job", FieldType::String, 20}};
  for (const auto& c : cols) t.addFieldDef(c.name, c.type, c.size);
  t.setRows({cols, rows, 0});
  t.open();
}

TEST(ExportXlsxDownload, ButtonSendsTheWorkbookAsADownload) {
  testsupport::TestSession ts(options());
  auto& f = ts.form<TExportForm>();
  // "0042" checks that text made of digits keeps its leading zeros.
  fill(f.table, {{57317, "J-100"}, {42, "0042"}});

  ts.click(f.btnExcelExport);

  ASSERT_EQ(ts.downloads().size(), 1u);
  const web::Download d = ts.downloads()[0];
  EXPECT_EQ(d.fileName, "PerformanceData.xlsx");
  EXPECT_EQ(d.contentType, session::kXlsxMimeType);
  // Parsed back from the download's bytes to inspect the sheets and cells.
  const xlsxtest::Workbook wb(d.bytes);
  EXPECT_EQ(wb.sheetNames(), std::vector<std::string>{"Performance Data"});
  EXPECT_EQ(wb.cell("A1")->value, "Cust #");
  EXPECT_EQ(wb.cell("A2")->value, "57317");
  EXPECT_TRUE(wb.cell("B3")->isString());
  EXPECT_EQ(wb.cell("B3")->value, "0042");
  EXPECT_TRUE(ts.messages().empty());
}

TEST(ExportXlsxDownload, FailingExportSendsNoDownloadAndShowsTheError) {
  testsupport::TestSession ts(options());
  auto& f = ts.form<TExportForm>();
  // "12x" in the integer column makes the export fail on the second record.
  fill(f.table, {{1, "ok"}, {"12x", "bad"}});

  ts.click(f.btnExcelExport);

  EXPECT_TRUE(ts.downloads().empty());
  EXPECT_NE(ts.lastMessage().find("12x"), std::string::npos) << ts.lastMessage();
}

}  // namespace
