// Import tables and the import procedures on a fresh deployment database: the naming rules, a
// table made, filled, replaced and refused, tenants kept apart, and a row booked as a template
// with its items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_import.h"
#include "database/import_tables.h"
#include "tests/support/deployment_db.h"
#include "tests/support/testdb.h"

namespace {

namespace imports = db::imports;
using testsupport::callProcedure;
using testsupport::ProcArgs;

// Tests the import helpers in db::imports, first as pure functions and then against a fresh
// deployment database. The pure tests run tables of input and expected output through the naming,
// value and column checks. errorOf turns any thrown std::exception into its message, or "(no
// error)", so a refusal can be compared as a string. The database fixtures open one connection per
// test. They build import tables with createAndFill, read them back through selectAll and drop
// them with a stored procedure. The template fixture builds argument lists for
// UNIGUI_add_template_and_item and checks what that call writes or refuses.
std::string errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

// Builds long multi-byte headings: repeat("é", 31) is 62 bytes in UTF-8, because each é takes two
// bytes.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// cleanName drops brackets, turns hyphens and spaces into underscores and keeps non-ASCII letters,
// so "[]" cleans to nothing. baseName strips .xlsx, .xls and .xlsm in any case, and strips them
// again when they repeat ("a.xlsx.xlsx" gives "a"). It turns hyphens into underscores but keeps
// spaces and leaves ".xlsb" alone.
TEST(ImportNames, CleaningBaseNamesAndTableNames) {
  const std::pair<const char*, const char*> cleaned[] = {
      {"Serial-No [1]", "Serial_No_1"}, {"ITEM NAME", "ITEM_NAME"}, {"[]", ""}, {"Größe", "Größe"}};
  for (const auto& [in, out] : cleaned) EXPECT_EQ(imports::cleanName(in), out) << in;

  const std::pair<const char*, const char*> bases[] = {
      {"my-list.xlsx", "my_list"}, {"stock list.xlsx", "stock list"}, {"a.xlsx.xlsx", "a"},
      {"old-book.xls", "old_book"}, {"MACROS.XLSM", "MACROS"}, {"notes.xlsb", "notes.xlsb"}};
  for (const auto& [in, out] : bases) EXPECT_EQ(imports::baseName(in), out) << in;

  // checkedTableName trims the ends, accepts the prefix in either case and cleans the rest. It
  // refuses a missing prefix, an empty remainder, semicolons, quotes, dots, non-ASCII letters and
  // an over-long name, all with the same opening message.
  const std::pair<const char*, const char*> accepted[] = {
      {"Import_my_list", "Import_my_list"}, {"  Import_stock list ", "Import_stock_list"},
      {"import_Q4-2024", "import_Q4_2024"}, {"Import_[x]", "Import_x"}};
  for (const auto& [in, out] : accepted) EXPECT_EQ(imports::checkedTableName(in), out) << in;
  const char* refused[] = {"Item", "Import_", "", "Import_a;DROP TABLE item", "Import_\"x", "Import_a.xls",
                           "Import_Größe", "Import_01234567890123456789012345678901234567890123"};
  for (const char* name : refused)
    EXPECT_NE(errorOf([&] { imports::checkedTableName(name); }).find("The table name must start with \"Import_\""),
              std::string::npos) << name;
  // The physical name is lowercased, and "c" plus the company number goes after the prefix:
  // company 7 and "Import_Stock_2024" give "import_c7_stock_2024".
  EXPECT_EQ(imports::physicalName(7, "Import_Stock_2024"), "import_c7_stock_2024");
}

// storedValue uppercases, including é to É, and removes every comma while keeping apostrophes:
// "1,200" becomes "1200". characters counts characters rather than bytes, so "ééé" (6 bytes)
// counts as 3.
TEST(ImportNames, ValuesAndColumns) {
  const std::pair<const char*, const char*> values[] = {
      {"it's 1,200 units", "IT'S 1200 UNITS"}, {"größe é", "GRÖßE É"}, {"a,b,,c", "ABC"}, {"÷x", "÷X"}};
  for (const auto& [in, out] : values) EXPECT_EQ(imports::storedValue(in), out) << in;
  EXPECT_EQ(imports::characters("ééé"), 3u);

  // Duplicate headings are compared without case. An empty heading is reported by its 1-based
  // position. The 63-byte limit counts bytes, so 31 é (62 bytes) passes and 32 é (64 bytes) fails.
  // "Company_ID" is refused as a heading.
  const struct {
    std::vector<std::string> columns;
    std::string error;
  } cases[] = {
      {{"Name", "Qty"}, "(no error)"},
      {{"Name", "NAME"}, "The sheet has the column \"NAME\" twice: give every column its own heading."},
      {{"Name", ""}, "Column 2 has no name left after cleaning."},
      {{repeat("é", 31)}, "(no error)"},   // 62 bytes
      {{repeat("é", 32)}, "The column name \"" + repeat("é", 32) + "\" is longer than 63 bytes: shorten the heading."},
      {{}, "The sheet has no column headings in its first row."},
      {{"Name", "Company_ID"}, "The column name \"Company_ID\" is kept for the system: rename the heading."},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { imports::checkColumns(c.columns); }), c.error);
}

// Each test gets its own deployment database. db_ is declared before conn_, so the database exists
// before SetUp connects to it, and the connection is destroyed before the database.
class ImportDbTest : public ::testing::Test {
 protected:
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // Probes by selecting from the table. Any DatabaseError counts as "missing", not only an absent
  // table.
  bool tableExists(const std::string& physical) {
    try {
      conn_->select(imports::selectAll(physical));
      return true;
    } catch (const data::DatabaseError&) {
      return false;
    }
  }
  data::RowSet rowsOf(const std::string& physical) { return conn_->select(imports::selectAll(physical)); }
  // Calls the drop procedure for one company and returns its ret_Status output, such as "Table
  // dropped" or "No such table".
  std::string drop(int company, const std::string& name) {
    auto sp = callProcedure(*conn_, "UNIGUI_usp_fetch_Table_name", {{"tablename", name}, {"company_id", company}});
    return sp->paramByName("ret_Status").asString();
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  std::unique_ptr<data::Connection> conn_;
};

// Headings with quotes, semicolons and non-ASCII letters must come back as column names unchanged.
// Values that hold SQL must be stored as plain text.
TEST_F(ImportDbTest, AnyHeadingIsAColumnAndEveryValueIsBound) {
  const std::vector<std::string> columns = {"ITEM_NAME", "Qty\"; DROP TABLE item; --", "Größe", "a:b", "it's"};
  const std::vector<std::vector<std::string>> rows = {
      {"Latitude 5420", "1,200", "ß", "x", "'); DELETE FROM item; --"},
      {std::string(101, 'y'), "1", "", "", ""},   // over 100 characters: left out and reported
      {"Laptop Computer", "3"},                     // a short row: the rest is empty
      {std::string(100, 'z'), "2", "", "", ""}};
  // Company 1 and "Import_hostile" map to import_c1_hostile. The 101-character row is skipped, so
  // 3 of the 4 rows are inserted.
  const auto result = imports::createAndFill(*conn_, 1, "Import_hostile", columns, rows);
  EXPECT_EQ(result.physical, "import_c1_hostile");
  EXPECT_EQ(result.inserted, 3u);
  // The skipped row is the second in the list and is reported as "row 1".
  EXPECT_EQ(result.errors, (std::vector<std::string>{
                               "Error inserting row 1: the value of \"ITEM_NAME\" has more than 100 characters"}));
  const auto read = rowsOf(result.physical);
  ASSERT_EQ(read.columns.size(), 5u);
  for (size_t i = 0; i < columns.size(); ++i) EXPECT_EQ(read.columns[i].name, columns[i]);
  ASSERT_EQ(read.rows.size(), 3u);
  // Stored values are uppercased and lose their commas, as storedValue does.
  EXPECT_EQ(read.rows[0][0].asString(), "LATITUDE 5420");
  EXPECT_EQ(read.rows[0][1].asString(), "1200");
  EXPECT_EQ(read.rows[0][4].asString(), "'); DELETE FROM ITEM; --");
  // Row index 1 is the short sheet row, because the over-long row was left out. Its missing cells
  // were filled as empty.
  EXPECT_EQ(read.rows[1][1].asString(), "3");
  // Exactly 100 characters is still accepted.
  EXPECT_EQ(read.rows[2][0].asString(), std::string(100, 'Z'));
  // The item table still has rows, so the value that held a DELETE was never run as SQL.
  EXPECT_GT(conn_->select("SELECT COUNT(*) FROM item").rows[0][0].asInt64(), 0);
}

TEST_F(ImportDbTest, DropsOnlyTheCompanysOwnImportTable) {
  const std::vector<std::vector<std::string>> one = {{"A", "1"}};
  imports::createAndFill(*conn_, 1, "Import_stock", {"Name", "Qty"}, one);
  // The same sheet name for companies 1 and 2 yields import_c1_stock and import_c2_stock.
  imports::createAndFill(*conn_, 2, "Import_stock", {"Name", "Qty"}, {{"B", "2"}, {"C", "3"}});
  // Two companies share the name without sharing the table.
  EXPECT_EQ(rowsOf("import_c1_stock").rows.size(), 1u);
  EXPECT_EQ(rowsOf("import_c2_stock").rows.size(), 2u);

  // Dropping as company 1 removes only import_c1_stock. A second drop of the same name reports "No
  // such table" instead of throwing.
  EXPECT_EQ(drop(1, "Import_stock"), "Table dropped");
  EXPECT_FALSE(tableExists("import_c1_stock"));
  EXPECT_TRUE(tableExists("import_c2_stock"));
  EXPECT_EQ(drop(1, "Import_stock"), "No such table");
  // A name that is no import table's is refused before anything happens.
  for (const char* name : {"Item", "customer", "Import_stock; DROP TABLE item"})
    EXPECT_NE(errorOf([&] { drop(1, name); }).find("The table name must start with \"Import_\""), std::string::npos) << name;
  EXPECT_GT(conn_->select("SELECT COUNT(*) FROM item").rows[0][0].asInt64(), 0);
  EXPECT_TRUE(tableExists("import_c2_stock"));
}

// The drop and the failed creation share one transaction. Leaving the block without commit() rolls
// both back, so the earlier table and its registration survive.
TEST_F(ImportDbTest, AFailedCreationKeepsTheEarlierTable) {
  imports::createAndFill(*conn_, 1, "Import_keep", {"Name", "Qty"}, {{"A", "1"}});
  {
    data::Transaction tx(*conn_);
    imports::dropRegistered(*conn_, 1, "Import_keep");
    // "Name" and "name" count as the same heading, so creation throws after the drop has already
    // run.
    EXPECT_THROW(imports::createAndFill(*conn_, 1, "Import_keep", {"Name", "name"}, {{"B", "2"}}), data::DatabaseError);
  }   // rolled back, as the form does when the creation fails
  EXPECT_EQ(rowsOf("import_c1_keep").rows.size(), 1u);
  EXPECT_EQ(imports::registeredTable(*conn_, 1, "Import_keep"), "import_c1_keep");
  // The same name made again replaces it.
  {
    data::Transaction tx(*conn_);
    // The registered name matches in any case, so "IMPORT_KEEP" finds "Import_keep". The commit
    // makes the replacement table, with one column and two rows, stick.
    imports::dropRegistered(*conn_, 1, "IMPORT_KEEP");
    imports::createAndFill(*conn_, 1, "Import_keep", {"Other"}, {{"x"}, {"y"}});
    tx.commit();
  }
  const auto read = rowsOf("import_c1_keep");
  EXPECT_EQ(read.columns.size(), 1u);
  EXPECT_EQ(read.rows.size(), 2u);
}

// The template check always returns exactly one row, with "TRUE" or "FALSE". The name matches in
// any case but only within the given company, and an empty name gives "FALSE".
TEST_F(ImportDbTest, TemplateCheckAndJobLookUp) {
  const struct {
    int company;
    std::string name;
    std::string result;
  } checks[] = {{1, "HDD", "TRUE"}, {1, "hdd", "TRUE"}, {1, "Latitude 5420 Laptop", "TRUE"},
                {1, "No Such Thing", "FALSE"}, {2, "HDD", "FALSE"}, {1, "", "FALSE"}};
  for (const auto& c : checks) {
    auto sp = callProcedure(*conn_, "usp_fetch_template_exists", {{"company_id", c.company}, {"itemtemplate_name", c.name}});
    ASSERT_EQ(sp->recordCount(), 1);
    EXPECT_EQ(sp->field("resultstr").asString(), c.result) << c.name;
    if (c.result == "TRUE") {
      EXPECT_EQ(sp->field("category_name").asString(), c.name == "HDD" || c.name == "hdd" ? "Storage" : "Computers");
    }
  }

  // The job lookup returns the job's customer and location. A job of another company returns no
  // row at all.
  auto job = callProcedure(*conn_, "usp_fetch_job_customer", {{"jobno", db::kDemoImportJob}, {"company_id", 1}});
  ASSERT_EQ(job->recordCount(), 1);
  EXPECT_EQ(job->field("customer_id").asInteger(), 6);
  EXPECT_EQ(job->field("sclocation_name").asString(), "North Depot");
  // Another company's job is not found.
  EXPECT_EQ(callProcedure(*conn_, "usp_fetch_job_customer", {{"jobno", 5001}, {"company_id", 1}})->recordCount(), 0);
}

// row() gives a complete, valid argument set for company 1 in category 4, subcategory 8, at
// location 1. Tests vary one argument at a time from it.
class AddTemplateAndItemTest : public ImportDbTest {
 protected:
  ProcArgs row(const std::string& name, int quantity) {
    return {{"category_id", 4}, {"subcategory_id", 8}, {"itemtemplate_name", name}, {"originlocation_id", 1},
            {"datastatus", "Non-Data"}, {"r2v3veribage", "Tested for key functions"}, {"quantity", quantity},
            {"weight", 0.5}, {"uom", "LBS"}, {"purchaseprice", 2.25}, {"processing_cost", 1.0},
            {"dimension", "4 x 3 x 1"}, {"resalescrap", "Y"}, {"carbon_footprint", 7.0}, {"target_value", 15.0},
            {"bclayout_id", 1}, {"incoming", "Y"}, {"outgoing", "N"}, {"item_description", "From the sheet"},
            {"compound_template_name", ""}, {"Worksheet_field_name", name}, {"company_id", 1}};
  }
  // Takes the list by value, replaces the named argument if it is present and appends it
  // otherwise, so the list passed in is left unchanged.
  ProcArgs with(ProcArgs args, const std::string& name, data::Value v) {
    for (auto& [n, value] : args)
      if (n == name) {
        value = std::move(v);
        return args;
      }
    args.emplace_back(name, std::move(v));
    return args;
  }
  void add(const ProcArgs& args) { callProcedure(*conn_, "UNIGUI_add_template_and_item", args); }
  // Counts company 1's items whose template has exactly this name.
  int64_t items(const std::string& tplName) {
    return conn_->select("SELECT COUNT(*) FROM item i JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id "
                         "WHERE t.company_id = 1 AND t.itemtemplate_name = :n", {{"n", tplName}}).rows[0][0].asInt64();
  }
};

// The first call creates the template (defaultactivity "R") and three items. Each item has its own
// barcode starting "ZV", takes the origin location as sclocation_id2 and has no customer when no
// job is given.
TEST_F(AddTemplateAndItemTest, MakesTheTemplateOnceAndTheItemsInOneGo) {
  add(row("SSD 512GB", 3));
  const auto t = conn_->select("SELECT itemtemplate_id, category_id, subcategory_id, defaultactivity, processing_cost, "
                               "dimensions, incoming, outgoing, worksheet_field_name, categorydet_desc FROM itemtemplate "
                               "WHERE company_id = 1 AND itemtemplate_name = 'SSD 512GB'");
  ASSERT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0][3].asString(), "R");
  EXPECT_EQ(t.rows[0][4].asFloat(), 1.0);
  EXPECT_EQ(t.rows[0][5].asString(), "4 x 3 x 1");
  EXPECT_EQ(t.rows[0][6].asString() + t.rows[0][7].asString(), "YN");
  EXPECT_EQ(t.rows[0][8].asString(), "SSD 512GB");
  EXPECT_EQ(t.rows[0][9].asString(), "From the sheet");
  const auto it = conn_->select("SELECT item_barcode, item_name, sclocation_id2, stock_item_flag, resalescrap, "
                                "purchaseprice, datasanitizationstatus, customer_id, jobnumber FROM item "
                                "WHERE itemtemplate_id = :t ORDER BY item_id", {{"t", t.rows[0][0]}});
  ASSERT_EQ(it.rows.size(), 3u);
  EXPECT_EQ(it.rows[0][0].asString().substr(0, 2), "ZV");
  EXPECT_NE(it.rows[0][0].asString(), it.rows[1][0].asString());
  EXPECT_EQ(it.rows[0][1].asString(), "SSD 512GB");
  EXPECT_EQ(it.rows[0][2].asInteger(), 1);
  EXPECT_EQ(it.rows[0][3].asString(), "Y");
  // A resalescrap of "Y" is stored on the item as "R". The later "N" is stored as "E".
  EXPECT_EQ(it.rows[0][4].asString(), "R");
  EXPECT_DOUBLE_EQ(it.rows[0][5].asFloat(), 2.25);
  EXPECT_EQ(it.rows[0][6].asString(), "Non-Data");
  EXPECT_TRUE(it.rows[0][7].isNull());

  // The same name again (any case) books onto the template it has; a job brings its customer.
  add(with(with(row("ssd 512gb", 2), "jobno", db::kDemoImportJob), "resalescrap", "N"));
  EXPECT_EQ(conn_->select("SELECT COUNT(*) FROM itemtemplate WHERE company_id = 1 AND itemtemplate_name = 'SSD 512GB'")
                .rows[0][0].asInt64(), 1);
  EXPECT_EQ(items("SSD 512GB"), 5);
  const auto last = conn_->select("SELECT customer_id, jobnumber, resalescrap FROM item WHERE item_id = "
                                  "(SELECT MAX(item_id) FROM item)");
  EXPECT_EQ(last.rows[0][0].asInteger(), 6);
  EXPECT_EQ(last.rows[0][1].asInteger(), db::kDemoImportJob);
  EXPECT_EQ(last.rows[0][2].asString(), "E");

  // Into a new compound: its template (type R) is made once.
  add(with(row("SSD 512GB", 1), "compound_template_name", "Compounded_SSD 512GB"));
  const auto compound = conn_->select("SELECT itemtemplate_id, category_type FROM itemtemplate WHERE company_id = 1 "
                                      "AND itemtemplate_name = 'Compounded_SSD 512GB'");
  ASSERT_EQ(compound.rows.size(), 1u);
  EXPECT_EQ(compound.rows[0][1].asString(), "R");
  EXPECT_EQ(conn_->select("SELECT compound_itemtemplate_id FROM item WHERE item_id = (SELECT MAX(item_id) FROM item)")
                .rows[0][0].asInt64(), compound.rows[0][0].asInt64());
}

// Each bad argument must give its own message, and the template and item counts taken before must
// be unchanged, so no case writes anything.
TEST_F(AddTemplateAndItemTest, RefusesBeforeWritingAnything) {
  const int64_t before = conn_->select("SELECT COUNT(*) FROM item").rows[0][0].asInt64();
  const int64_t templatesBefore = conn_->select("SELECT COUNT(*) FROM itemtemplate").rows[0][0].asInt64();
  const struct {
    const char* what;
    ProcArgs args;
    std::string message;
  } cases[] = {
      {"no quantity", with(row("X1", 0), "quantity", 0), "The quantity must be between 1 and 1000."},
      {"too many", row("X1", 1001), "The quantity must be between 1 and 1000."},
      {"no name", row("   ", 1), "The import row has no name for its template."},
      {"another company's category", with(with(row("X1", 1), "category_id", 7), "subcategory_id", 14),
       "Category 7 does not belong to this company."},
      {"subcategory of another category", with(row("X1", 1), "subcategory_id", 1), "Subcategory 1 is not in category 4."},
      {"another company's location", with(row("X1", 1), "originlocation_id", 3), "Location 3 does not belong to this company."},
      {"no location", with(row("X1", 1), "originlocation_id", 0), "Choose the origin location of the items."},
      {"another company's job", with(row("X1", 1), "jobno", 5001), "Job 5001 is not a job of this company."},
      {"another company's layout", with(row("X1", 1), "bclayout_id", 3), "Label layout 3 does not belong to this company."},
      {"another company's customer", with(row("X1", 1), "customer_id", 9), "Customer 9 does not belong to this company."},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf([&] { add(c.args); }), c.message) << c.what;
  EXPECT_EQ(conn_->select("SELECT COUNT(*) FROM item").rows[0][0].asInt64(), before);
  EXPECT_EQ(conn_->select("SELECT COUNT(*) FROM itemtemplate").rows[0][0].asInt64(), templatesBefore);
}

}  // namespace
