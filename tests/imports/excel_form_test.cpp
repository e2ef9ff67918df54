// The import form driven as a logged-in user: a workbook uploaded and read, its columns mapped,
// the import table created, rows completed and booked, the sample documents, and what a careless
// user sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_import.h"
#include "platform/workbook/workbook.h"
#include "session/hub_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/make_workbook.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tools/excel_form.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Five sheet rows: the headings, with an empty fourth heading; a record; an empty row, which still
// counts as a record; a record whose value under the empty heading is dropped; and a short record
// missing its last two cells.
const std::vector<std::vector<std::string>> kSheet = {
    {"Item Name", "Serial-No [1]", "Qty", "", "Notes"},
    {"HDD", "S-1", "2", "", "it's 1,200 units"},
    {},
    {"SSD 512GB", "S-3", "1,000", "ignored: no heading", ""},
    {"Laptop Computer", "S-4", "3"},
};

// Each test gets its own deployment database, a connection for checking rows directly, and a
// session logged in as the demo admin with the import form shown.
class ExcelFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // db_ and databases_ are built before SetUp, so the URI is ready here.
    conn_ = std::make_unique<data::Connection>(db_.uri());
    ts_ = testsupport::loggedInSession(demo::kAdminEmail);
    // Messages from opening the form are cleared so that each test sees only its own.
    ts_->run([] { UniFormExcel().show(); });
    ts_->clear();
  }
  TUniFormExcel& form() { return ts_->form<TUniFormExcel>(); }

  void upload(const std::string& fileName, const std::string& bytes, const std::string& tab = "Stock") {
    auto& f = form();
    // The upload control starts disabled and clicking UniButton2 enables it; a later upload finds
    // it enabled and skips the click.
    if (!f.UniBUpload.enabled()) ts_->click(f.UniButton2);
    ts_->type(f.UniETabName, tab);
    ts_->upload(f.UniBUpload, fileName, bytes);
  }
  // Selecting an item is not enough: the form takes the choice on double-click, as its messages
  // ask.
  void pick(web::ListBox& list, const std::string& item) {
    const auto& items = list.items();
    const auto it = std::find(items.begin(), items.end(), item);
    // An ASSERT in a helper ends only the helper, and the test goes on with its next step.
    ASSERT_NE(it, items.end()) << item;
    ts_->choose(list, {static_cast<int>(it - items.begin())});
    ts_->dblClick(list);
  }
  // An empty target maps the source without choosing from the target list; the quantity checkbox
  // is set before UniButton7 adds the line.
  void map(const std::string& source, const std::string& target, bool quantity = false) {
    auto& f = form();
    pick(f.UniLBSource, source);
    if (!target.empty()) pick(f.UniLBZorv, target);
    ts_->check(f.UniCBQuantity, quantity);
    ts_->click(f.UniButton7);
  }
  // Upload, map the name and quantity, create the table.
  void prepare() {
    upload("my-list.xlsx", testsupport::sheetXlsx("Stock", kSheet));
    map("Item Name", "item_name");
    map("Qty", "", true);
    ts_->click(form().UniButtonCreate);
  }
  // Counts company 1's items whose template has the given name.
  int64_t itemsOf(const std::string& tpl) {
    return conn_->select("SELECT COUNT(*) FROM item i JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id "
                         "WHERE t.company_id = 1 AND t.itemtemplate_name = :n", {{"n", tpl}}).rows[0][0].asInt64();
  }

  // Declared before databases_, which reads its URI; members are built in declaration order.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
  std::unique_ptr<TestSession> ts_;
};

TEST_F(ExcelFormTest, ReadsTheNamedSheetIntoGridMemoAndLists) {
  auto& f = form();
  EXPECT_EQ(f.caption(), "Import from Excel Utility");
  EXPECT_FALSE(f.UniBUpload.enabled());
  EXPECT_FALSE(f.UniETabName.enabled());
  EXPECT_EQ(f.UniETabName.text(), "Sheet1");
  // The item fields a column can be mapped onto include the register's name.
  EXPECT_NE(std::find(f.UniLBZorv.items().begin(), f.UniLBZorv.items().end(), "item_name"), f.UniLBZorv.items().end());

  // The workbook has a "Sheet1" before "Stock", so the tab name decides which sheet is read.
  upload("my-list.xlsx", testsupport::makeXlsx([](lxw_workbook* wb) {
           workbook_add_worksheet(wb, "Sheet1");
           lxw_worksheet* ws = workbook_add_worksheet(wb, "Stock");
           // Empty strings are skipped so that those cells stay absent, as a blank cell in a real
           // sheet would be.
           for (size_t r = 0; r < kSheet.size(); ++r)
             for (size_t c = 0; c < kSheet[r].size(); ++c)
               if (!kSheet[r][c].empty())
                 worksheet_write_string(ws, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c), kSheet[r][c].c_str(), nullptr);
         }));
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{});
  // Four records, because the blank row is counted.
  EXPECT_EQ(f.UniLRowCount.caption(), "There are 4 Records in Memory");
  EXPECT_EQ(f.UniLRowCount.fontColor(), web::colors::Green);
  // The empty heading gives no source field, and its column is dropped along with its values.
  EXPECT_EQ(f.UniLBSource.items(), (std::vector<std::string>{"Item Name", "Serial-No [1]", "Qty", "Notes"}));
  // Field names replace spaces and dashes with underscores and drop the brackets, so "Serial-No
  // [1]" becomes "Serial_No_1".
  EXPECT_EQ(f.FieldNames, (std::vector<std::string>{"Item_Name", "Serial_No_1", "Qty", "Notes"}));
  EXPECT_EQ(f.UniStringGrid1.rowCount(), 4);
  // cell(column, row): column 3 is Notes once the blank column is gone, and row 0 is the first
  // record.
  EXPECT_EQ(f.UniStringGrid1.cell(3, 0), "it's 1,200 units");
  EXPECT_EQ(f.UniStringGrid1.cell(0, 1), "");   // the blank row is a record
  // The memo joins cells with commas and quotes none, so "1,000" and the note's comma read like
  // extra cells.
  EXPECT_EQ(f.UniMemo1.text(), "HDD,S-1,2,it's 1,200 units\n,,,\nSSD 512GB,S-3,1,000,\nLaptop Computer,S-4,3,\n");
  EXPECT_EQ(f.UniPageControl1.activePage(), &f.UniTSMapData);
  // The table name is "Import_" plus the file name without its extension, with the dash made an
  // underscore.
  EXPECT_EQ(f.UniEditTableName.text(), "Import_my_list");
}

TEST_F(ExcelFormTest, ReadsAnOlderXlsWorkbook) {
  auto& f = form();
  // The sample lies under ../workbook, found from this source file's own path.
  std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path() / "workbook" / "sample.xls", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  upload("stock.xls", bytes, "Stock List");
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{});
  EXPECT_EQ(f.UniLRowCount.caption(), "There are 3 Records in Memory");
  // Headings keep their case: ITEM_NAME here, against Item_Name from the other sheet.
  EXPECT_EQ(f.FieldNames, (std::vector<std::string>{"ITEM_NAME", "Serial_No_1", "Qty", "Price", "Received", "Ok"}));
  EXPECT_EQ(f.UniEditTableName.text(), "Import_stock");
}

TEST_F(ExcelFormTest, RefusedUploadsLeaveTheLastSheetAlone) {
  auto& f = form();
  upload("first.xlsx", testsupport::sheetXlsx("Stock", kSheet));
  // The extension is checked first, so a ZIP named .docx is refused by name, and .xlsx bytes that
  // are plain text fail as no workbook. Duplicate headings are caught regardless of case and after
  // normalising, as "Serial-No" and "Serial No" both become Serial_No. A 64-byte heading is over
  // the limit.
  const struct {
    const char* file;
    std::string bytes;
    const char* tab;
    std::string message;
  } cases[] = {
      {"letter.docx", "PK\x03\x04 not a workbook", "Stock", "Only workbooks (.xlsx, .xlsm, .xls) can be read: \"letter.docx\" is none."},
      {"list.csv", "a,b\n1,2\n", "Stock", "Only workbooks (.xlsx, .xlsm, .xls) can be read: \"list.csv\" is none."},
      {"book.xlsb", "binary", "Stock", "Binary workbooks (.xlsb) cannot be read; save it as .xlsx."},
      {"renamed.xlsx", "name,qty\n", "Stock", "The file is no readable workbook."},
      {"other.xlsx", testsupport::sheetXlsx("Data", kSheet), "Stock", "The workbook has no sheet \"Stock\"; its sheets are: Data"},
      {"empty.xlsx", testsupport::sheetXlsx("Stock", {{}, {"a", "b"}}), "Stock", "The sheet has no column headings in its first row."},
      {"twice.xlsx", testsupport::sheetXlsx("Stock", {{"Qty", "QTY"}}), "Stock",
       "The sheet has the column \"QTY\" twice: give every column its own heading."},
      {"dashes.xlsx", testsupport::sheetXlsx("Stock", {{"Serial-No", "Serial No"}}), "Stock",
       "The sheet has the column \"Serial_No\" twice: give every column its own heading."},
      {"long.xlsx", testsupport::sheetXlsx("Stock", {{std::string(64, 'H')}}), "Stock",
       "The column name \"" + std::string(64, 'H') + "\" is longer than 63 bytes: shorten the heading."},
  };
  for (const auto& c : cases) {
    ts_->clear();
    upload(c.file, c.bytes, c.tab);
    EXPECT_EQ(ts_->lastMessage(), c.message) << c.file;
    // Each refusal leaves the records, fields and table name from first.xlsx as they were.
    EXPECT_EQ(f.UniLRowCount.caption(), "There are 4 Records in Memory") << c.file;
    EXPECT_EQ(f.FieldNames.size(), 4u) << c.file;
    EXPECT_EQ(f.UniEditTableName.text(), "Import_first") << c.file;
  }
}

TEST_F(ExcelFormTest, MappingByTextWithMessagesForMissingChoices) {
  auto& f = form();
  upload("my-list.xlsx", testsupport::sheetXlsx("Stock", kSheet));
  // The number of targets before mapping; a mapped target leaves the list and comes back when its
  // line is removed.
  const size_t targets = f.UniLBZorv.items().size();

  // Nothing has been chosen yet.
  ts_->click(f.UniButton7);
  EXPECT_EQ(ts_->lastMessage(), "Choose a source field first: double-click it in Source Fields.");
  pick(f.UniLBSource, "Notes");
  ts_->click(f.UniButton7);
  EXPECT_EQ(ts_->lastMessage(), "Choose a ZORV field to map \"Notes\" to: double-click it in ZORV Fields.");

  // A quantity line takes no target off the list, even after a target was double-clicked.
  pick(f.UniLBZorv, "serial_number");
  // Qty maps as the quantity, and the serial_number double-clicked earlier stays on the list.
  map("Qty", "", true);
  EXPECT_EQ(f.UniLBZorv.items().size(), targets);
  // The quantity edit shows a fixed read-only label rather than a field name.
  EXPECT_EQ(f.UniEQuantity.text(), "Quantity Field");
  EXPECT_TRUE(f.UniEQuantity.readOnly());
  EXPECT_EQ(f.CountField, "Qty");
  map("Item Name", "item_name");
  map("Serial-No [1]", "serial_number");
  EXPECT_EQ(f.UniLBMapped.items(), (std::vector<std::string>{"Qty --> Quantity Field", "Item Name --> item_name",
                                                            "Serial-No [1] --> serial_number"}));
  EXPECT_EQ(f.UniLBSource.items(), (std::vector<std::string>{"Notes"}));
  EXPECT_EQ(f.UniLBZorv.items().size(), targets - 2);
  // The name mapping fills the template name with the source heading and NameField with its field
  // name.
  EXPECT_EQ(f.UniETemplateName.text(), "Item Name");
  EXPECT_EQ(f.NameField, "Item_Name");
  EXPECT_EQ(f.UniEdit1.text(), "Not Set");

  // Removing a line gives both sides back unchanged; a quantity line gives back no target.
  for (int line : {2, 0}) {
    ts_->choose(f.UniLBMapped, {line});
    ts_->click(f.UniLBMapped);
    EXPECT_TRUE(f.UniBRemove.visible());
    ts_->click(f.UniBRemove);
    EXPECT_FALSE(f.UniBRemove.visible());
  }
  EXPECT_EQ(f.UniLBMapped.items(), (std::vector<std::string>{"Item Name --> item_name"}));
  // Removed sources go back at the end of the list, in removal order.
  EXPECT_EQ(f.UniLBSource.items(), (std::vector<std::string>{"Notes", "Serial-No [1]", "Qty"}));
  // Only serial_number came back, because the quantity line gave none.
  EXPECT_EQ(f.UniLBZorv.items().size(), targets - 1);
}

TEST_F(ExcelFormTest, DoneSaysWhatIsMissing) {
  auto& f = form();
  // With nothing done, both checks fail and both messages are shown at once.
  ts_->click(f.UniBDone);
  EXPECT_EQ(ts_->messages(), (std::vector<std::string>{"You have not set the Quantity Parameter",
                                                       "You must map the source and target fieldss"}));
  upload("my-list.xlsx", testsupport::sheetXlsx("Stock", kSheet));
  map("Item Name", "item_name");
  ts_->clear();
  ts_->click(f.UniBDone);
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{"You have not set the Quantity Parameter"});
  map("Qty", "", true);
  ts_->clear();
  ts_->click(f.UniBDone);
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{});
  // Passing every check sets CountSet.
  EXPECT_TRUE(f.CountSet);
}

TEST_F(ExcelFormTest, CreatesTheTableAndCompletesARowFromItsTemplate) {
  auto& f = form();
  prepare();
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{});
  // The table's name in the database is lower case and carries c1, unlike the edit's text.
  EXPECT_EQ(f.ImportTable, "import_c1_my_list");
  ASSERT_TRUE(f.UniQuery1.active());
  EXPECT_EQ(f.UniQuery1.recordCount(), 4);
  EXPECT_EQ(f.UniQuery1.fieldAt(0).name(), "Item_Name");
  // Stored values are upper-cased, and the comma in "1,200" is removed.
  EXPECT_EQ(f.UniQuery1.field("Notes").asString(), "IT'S 1200 UNITS");
  // The first row is "HDD": a template of that short name exists and fills the tab.
  EXPECT_EQ(f.UniLIsTemplate.caption(), "Template Exists");
  EXPECT_EQ(f.UniLIsTemplate.fontColor(), web::colors::Green);
  EXPECT_EQ(f.UniDBComboCat.text(), "Storage");
  EXPECT_EQ(f.UniDBComboSubcat.text(), "Hard Drives");
  EXPECT_EQ(f.UniDBLCBTemplate.text(), "HDD");
  EXPECT_EQ(f.UniEProcessCost.text(), "1.5");
  EXPECT_EQ(f.UniEDimensions.text(), "4 x 3 x 1");
  EXPECT_EQ(f.UniMDescription.text(), "Loose hard drive");
  EXPECT_TRUE(f.UniCBIncoming.checked());
  EXPECT_FALSE(f.UniCBOutgoing.checked());
  EXPECT_EQ(f.UniEQuantity.text(), "2");
  // The compound name is "Compounded_" plus the row's template name.
  EXPECT_EQ(f.UniECompoundName.text(), "Compounded_HDD");

  ts_->selectTab(f.UniTSMissing);
  // The second import field holds the first row's serial value.
  EXPECT_EQ(f.UniDBESecondField.text(), "S-1");
  // "Force Template" offers the template list; a new compound asks for its name instead of the
  // data status.
  EXPECT_FALSE(f.UniDBLCBTemplate.enabled());
  ts_->check(f.UniCBForceTemplate);
  EXPECT_TRUE(f.UniDBLCBTemplate.enabled());
  EXPECT_TRUE(f.UniCBMap.enabled());
  ts_->check(f.UniCBForceTemplate, false);
  EXPECT_FALSE(f.UniDBLCBTemplate.enabled());
  ts_->check(f.UniCBCompounded);
  EXPECT_TRUE(f.UniECompoundName.visible());
  EXPECT_FALSE(f.UniCBDataStatus.visible());
  ts_->check(f.UniCBCompounded, false);
  EXPECT_FALSE(f.UniECompoundName.visible());
  EXPECT_TRUE(f.UniCBDataStatus.visible());
  // The first import field names a template only when it holds a template's id.
  ts_->clear();
  // The first field holds "HDD" and no template id, so the handler reports this and keeps the name
  // and quantity.
  ts_->run([&] { f.UniDBEFirstFieldChange(); });
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{"No Template Exists"});
  EXPECT_EQ(f.UniETemplateName.text(), "HDD");
  EXPECT_EQ(f.UniDBEThirdField.text(), "2");
  // A row without a template of its name clears what the last one filled.
  ts_->cellClick(f.UniDBGImport, 3);
  EXPECT_EQ(f.UniLIsTemplate.caption(), "Template DOES NOT Exist");
  EXPECT_EQ(f.UniLIsTemplate.fontColor(), web::colors::Red);
  EXPECT_EQ(f.UniEProcessCost.text(), "0");
  EXPECT_EQ(f.UniMDescription.text(), "");
  // "1,000" is shown as 1000.
  EXPECT_EQ(f.UniEQuantity.text(), "1000");
  EXPECT_EQ(f.UniETemplateName.text(), "SSD 512GB");

  // A second creation without a new reading reuses the sheet's columns and replaces the table.
  ts_->clear();
  ts_->click(f.UniButtonCreate);
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{});
  // One import table is recorded for company 1, because the second creation replaced the first.
  EXPECT_EQ(conn_->select("SELECT COUNT(*) FROM import_tables WHERE company_id = 1").rows[0][0].asInt64(), 1);
  EXPECT_EQ(f.UniQuery1.recordCount(), 4);
}

TEST_F(ExcelFormTest, TableNamesAreCheckedAndLongCellsReported) {
  auto& f = form();
  std::vector<std::vector<std::string>> sheet = kSheet;
  // A 101-character name, one over the 100 that the message names, placed as record 4 when
  // counting from 0.
  sheet.push_back({std::string(101, 'L'), "S-9", "1"});
  upload("stock list.xlsx", testsupport::sheetXlsx("Stock", sheet));
  // The space is kept in the edit until Create normalises it.
  EXPECT_EQ(f.UniEditTableName.text(), "Import_stock list");
  ts_->click(f.UniButtonCreate);
  EXPECT_EQ(f.UniEditTableName.text(), "Import_stock_list");
  // The long row is reported and left out, while the four other rows are in the table.
  EXPECT_EQ(ts_->lastMessage(), "Error inserting row 4: the value of \"Item_Name\" has more than 100 characters");
  EXPECT_EQ(f.UniQuery1.recordCount(), 4);

  // Names that do not start with "Import_" in that case are refused, and so is one holding a
  // semicolon and spaces; only the start of the message is compared.
  for (const char* name : {"Item", "customer", "Import_x; DROP TABLE item"}) {
    ts_->clear();
    ts_->type(f.UniEditTableName, name);
    ts_->click(f.UniButtonCreate);
    EXPECT_EQ(ts_->lastMessage().rfind("Error creating table: The table name must start with \"Import_\"", 0), 0u) << name;
  }
  // Both tables still hold rows after the refused names.
  EXPECT_GT(conn_->select("SELECT COUNT(*) FROM item").rows[0][0].asInt64(), 0);
  EXPECT_GT(conn_->select("SELECT COUNT(*) FROM customer").rows[0][0].asInt64(), 0);
  // The table on show stays on show.
  ASSERT_TRUE(f.UniQuery1.active());
  EXPECT_EQ(f.UniQuery1.recordCount(), 4);
}

TEST_F(ExcelFormTest, ImportsTheCurrentRowAsTemplateAndItems) {
  auto& f = form();
  prepare();
  ts_->selectTab(f.UniTSMissing);
  ts_->cellClick(f.UniDBGImport, 4);   // "Laptop Computer", quantity 3
  // Category, subcategory and location are chosen by value.
  ts_->choose(f.UniDBComboCat, "1");
  ts_->choose(f.UniDBComboSubcat, "1");
  ts_->choose(f.UNiDBLCBLocation, "1");
  ts_->type(f.UniEJobno, "1010");   // four characters: not looked up
  EXPECT_EQ(f.UniECustomer.text(), "");
  ts_->type(f.UniEJobno, std::to_string(db::kDemoImportJob));
  // The demo import job belongs to customer 6, shown in green, and its lookup also sets the
  // location.
  EXPECT_EQ(f.UniECustomer.text(), "6");
  EXPECT_EQ(f.UniECustomer.fontColor(), web::colors::Green);
  EXPECT_EQ(f.UNiDBLCBLocation.text(), "North Depot");

  // Every number is read before anything is written.
  ts_->type(f.UniEWeight, "3,5kg");
  ts_->click(f.UniBAdd);
  EXPECT_EQ(ts_->lastMessage(), "Weight must be a number: \"3,5kg\"");
  // Nothing is written when any number fails.
  EXPECT_EQ(itemsOf("Laptop Computer"), 0);

  ts_->type(f.UniEWeight, "4.5");
  ts_->type(f.UniETemplateName, "Edited Name");   // the row's own name is what counts
  ts_->click(f.UniBAdd);
  // No new message: the earlier refusal is still the only one.
  EXPECT_EQ(ts_->messages(), std::vector<std::string>{"Weight must be a number: \"3,5kg\""});
  EXPECT_EQ(itemsOf("Laptop Computer"), 3);
  EXPECT_EQ(itemsOf("Edited Name"), 0);
  const auto it = conn_->select("SELECT customer_id, jobnumber, weight, sclocation_id FROM item WHERE item_id = "
                                "(SELECT MAX(item_id) FROM item)");
  EXPECT_EQ(it.rows[0][0].asInteger(), 6);
  EXPECT_EQ(it.rows[0][1].asInteger(), db::kDemoImportJob);
  EXPECT_DOUBLE_EQ(it.rows[0][2].asFloat(), 4.5);
  // Location 2 comes from the job lookup, not from the "1" chosen before it.
  EXPECT_EQ(it.rows[0][3].asInteger(), 2);
  // The row's template exists now.
  EXPECT_EQ(f.UniLIsTemplate.caption(), "Template Exists");
  // Moving to another row and back reads the template state again.
  ts_->cellClick(f.UniDBGImport, 1);
  ts_->cellClick(f.UniDBGImport, 4);
  EXPECT_EQ(f.UniLIsTemplate.caption(), "Template Exists");

  // A quantity beyond what one row may book is refused.
  ts_->clear();
  ts_->cellClick(f.UniDBGImport, 3);   // "1,000" reads as 1000: allowed; the blank row has none
  ts_->cellClick(f.UniDBGImport, 2);
  ts_->click(f.UniBAdd);
  // Only the blank row's empty quantity is refused, and the message gives the allowed range.
  EXPECT_EQ(ts_->lastMessage(), "The quantity must be a whole number from 1 to 1000: \"\"");
}

TEST_F(ExcelFormTest, SampleDocumentsAreSentAsDownloads) {
  auto& f = form();
  // Five buttons are clicked, but only two of them send a download.
  ts_->click(f.UniButton1);
  ts_->click(f.UniButton4);
  ts_->click(f.UniButton3);
  ts_->click(f.UniButton5);
  ts_->click(f.UniButton6);
  const auto downloads = ts_->downloads();
  ASSERT_EQ(downloads.size(), 2u);
  EXPECT_EQ(downloads[0].fileName, "sheet.xlsx");
  EXPECT_EQ(workbook::sheetNames(downloads[0].bytes, {}), (std::vector<std::string>{"Planilha1", "A Receber"}));
  std::vector<std::vector<std::string>> rows;
  // The callback gets each row's index and cells; rows[0] is the heading row.
  workbook::readSheet(downloads[0].bytes, "A Receber", [&](size_t, std::vector<std::string>& c) { rows.push_back(c); }, {});
  EXPECT_EQ(rows[0], (std::vector<std::string>{"VALOR", "DESC", "SOMA"}));
  EXPECT_EQ(rows[1][1], "Emprestimo");
  EXPECT_EQ(downloads[1].fileName, "doc.docx");
  // "PK" starts a ZIP archive, and a .docx is one that holds word/document.xml.
  EXPECT_EQ(downloads[1].bytes.substr(0, 2), "PK");
  EXPECT_NE(downloads[1].bytes.find("word/document.xml"), std::string::npos);
}

}  // namespace
