// Maintain Stock's detail page and access rules: the current row, saving an item through
// UNIGUI_Mod_Item with every value read back from the register, refused saves that write nothing,
// and what rights, company and restricted access enable.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/data/procedures.h"
#include "stock/waste_items_form.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;
namespace demo = db::demo;

// Fixture that extends MaintainStockTest with helpers. They drive the stock form through a
// TestSession and read or change the item, company and employee tables directly, each over a fresh
// connection to db_.
class StockDetailTest : public MaintainStockTest {
 protected:
  // The listing narrowed to one barcode, its row current.
  void showBarcode(TestSession& ts, const std::string& barcode) {
    auto& f = form(ts);
    ts.type(f.UniESearch, barcode);
    ts.click(f.UniBRefresh);
    // An ASSERT inside a void helper only returns from the helper, so the calling test goes on;
    // the cell click below runs only when the search narrowed the grid to exactly one record.
    ASSERT_EQ(f.GridRecords, 1) << barcode;
    ts.cellClick(f.UniDBGStock, 1);
  }
  void openDetail(TestSession& ts, const std::string& barcode) {
    // The search runs from the grid tab, so the helper switches there first when another page is
    // active, then moves to the item view with the narrowed row current.
    if (form(ts).UniPCProcessStock.activePage() != &form(ts).UniTSStockGrid) ts.selectTab(form(ts).UniTSStockGrid);
    showBarcode(ts, barcode);
    ts.selectTab(form(ts).UniTSItemView);
  }
  // The column list is pasted into the SQL, and "*" returns the full row that the before/after
  // comparisons use. With no matching row it records a failure and returns an empty vector.
  std::vector<data::Value> itemRow(const std::string& barcode, const std::string& columns = "*") {
    data::Connection c(db_.uri());
    auto r = c.select("SELECT " + columns + " FROM item WHERE item_barcode = :b", {{"b", barcode}});
    EXPECT_EQ(r.rows.size(), 1u) << barcode;
    return r.rows.empty() ? std::vector<data::Value>{} : r.rows[0];
  }
  // The same value goes into both rights columns, and restricted access defaults to "N". Tests
  // call this before loggedIn so the new session starts with these rights.
  void setRights(int employee, int rights, const std::string& restricted = "N") {
    data::Connection c(db_.uri());
    c.execute("UPDATE respperson SET respperson_rights = :r, e_rights = :r, restricted_item_access = :x "
              "WHERE respperson_id = :id",
              {{"r", rights}, {"x", restricted}, {"id", employee}});
  }
  // A company with this id, one location and a copy of the admin who works for it.
  std::string tenantWithId(int company) {
    // Ids are derived from the company number. For company 38 the location and the copied employee
    // are both 938, which is the id that later tests pass to setRights and use in item inserts.
    data::Connection c(db_.uri());
    c.execute("INSERT INTO company (company_id, company_name) VALUES (:c, :n)",
              {{"c", company}, {"n", "Fixture tenant " + std::to_string(company)}});
    c.execute("INSERT INTO sclocation (sclocation_id, company_id, sclocation_name) VALUES (:l, :c, 'Fixture depot')",
              {{"l", 900 + company}, {"c", company}});
    const std::string email = "fixture" + std::to_string(company) + "@zorv.example";
    // The employee row copies the admin's name, first name and password, but gets its own id,
    // company, location and email, with rights 20 and unrestricted access.
    c.execute("INSERT INTO respperson (respperson_id, company_id, respperson_name, e_first, e_email, passwor, "
              "e_rights, respperson_rights, restricted_item_access, emp_id, location) "
              "SELECT :id, :c, respperson_name, e_first, :e, passwor, 20, 20, 'N', 'Active', :l FROM respperson "
              "WHERE respperson_id = :admin",
              {{"id", 900 + company}, {"c", company}, {"e", email}, {"l", 900 + company}, {"admin", demo::kAdminId}});
    // Role 1 is added for the new employee in the new company, alongside the employee row.
    c.execute("INSERT INTO employees_role (company_id, roles_id, respperson_id, role_desc) "
              "VALUES (:c, 1, :id, 'Administrator')",
              {{"c", company}, {"id", 900 + company}});
    // The returned email is what loggedIn takes to open a session as this company's employee.
    return email;
  }
};

// ---------------------------------------------------------------- the current row

TEST_F(StockDetailTest, RowClickHandsTheRowToTheSessionAndTheMenu) {
  // Each case makes one barcode current and checks that the form, the main module's user record
  // and the row menu all agree with the stored row.
  auto ts = loggedIn();
  auto& f = form(*ts);
  auto& mm = ts->mainModule<TUniMainModule>();
  struct Case {
    std::string barcode, type;
    bool dismantle, lookInside, audit, datawipe;
  };
  {
    // DM000002 gets weight 0 and the wipe flag; the other three have the flag cleared; DM000004 is
    // marked 'D' with a destroy date so it counts as scrapped.
    data::Connection c(db_.uri());
    c.execute("UPDATE item SET weight = 0, datawipe = 'Y' WHERE item_barcode = 'DM000002'");
    c.execute("UPDATE item SET datawipe = 'N' WHERE item_barcode IN ('DM000001', 'DMC00001', 'DM000004')");
    c.execute("UPDATE item SET stock_item_flag = 'D', destroydate = stockadded_on WHERE item_barcode = 'DM000004'");
  }
  // Columns per case: barcode, expected Item_type, then whether Dismantle, Look Inside and Audit
  // are enabled and whether the wipe certificate item is visible.
  for (const Case& c : std::vector<Case>{{"DM000001", "Simple", false, false, true, false},
                                         {"DMC00001", "Compound", true, true, false, false},   // weight 0
                                         {"DM000002", "Composite", false, true, false, true},
                                         {"DM000004", "Simple", false, false, false, false}}) {   // scrapped
    SCOPED_TRACE(c.barcode);
    showBarcode(*ts, c.barcode);
    // Indexes used below: 0 is item_id, 1 the template, 2 the job number.
    const auto row = itemRow(c.barcode, "item_id, itemtemplate_id, jobnumber, weight");
    EXPECT_EQ(f.CurrBarcode, c.barcode);
    // Currec holds the item id as text, so it is compared with the id's string form.
    EXPECT_EQ(f.Currec, row[0].asString());
    EXPECT_EQ(f.CurrJobno, row[2].asInt64());
    EXPECT_EQ(f.Item_type, c.type);
    EXPECT_EQ(mm.UserRecord.CurrentBarcode, c.barcode);
    EXPECT_EQ(mm.UserRecord.StartItem, row[0].asString());
    EXPECT_EQ(mm.UserRecord.TemplateID, row[1].asInt64());
    EXPECT_EQ(f.DismantleCompounded1.enabled(), c.dismantle);
    EXPECT_EQ(f.LookInside1.enabled(), c.lookInside);
    // Weight 0 and scrapped items cannot be audited; only wiped items offer wipe certificates.
    EXPECT_EQ(f.AuditItem1.enabled(), c.audit);
    EXPECT_EQ(f.GenerateDatawipe1.visible(), c.datawipe);
    // For an item id of 123 the grid title must read "Total Records Returned = 1   Current record
    // # is 123", with three spaces before "Current".
    EXPECT_EQ(f.UniDBGStock.title(), "Total Records Returned = 1   Current record # is " + f.Currec);
  }
}

// A right click makes its own row current before the menu opens: the menu acts on that row.
TEST_F(StockDetailTest, RightClickActsOnTheClickedRow) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  // With the box ticked and the grid refreshed, the loop scans the grid's data source for the
  // first Compound row and the first Simple row.
  ts->check(f.UniCBCompounded, true);
  ts->click(f.UniBRefresh);
  int compoundRow = 0, simpleRow = 0;
  for (int r = 1; r <= f.UniSPGrid.recordCount(); ++r) {
    const std::string type = f.UniSPGrid.rowValue(r, f.UniSPGrid.field("Item_type").index()).asString();
    if (type == "Compound" && !compoundRow) compoundRow = r;
    if (type == "Simple" && !simpleRow) simpleRow = r;
  }
  // Both kinds are needed, because the test switches between them.
  ASSERT_TRUE(compoundRow && simpleRow);
  // The simple row is made current first, so the right click on the compound row has to change the
  // current row for the checks below to pass.
  ts->cellClick(f.UniDBGStock, simpleRow);
  // Arguments after the row are the column and the screen position where the popup opens.
  ts->rightClick(f.UniDBGStock, compoundRow, 1, 300, 200);
  EXPECT_TRUE(f.UniPopupMenu.open());
  EXPECT_EQ(f.Item_type, "Compound");
  EXPECT_EQ(f.CurrBarcode, f.UniSPGrid.rowValue(compoundRow, f.UniSPGrid.field("item_barcode").index()).asString());
  EXPECT_TRUE(f.DismantleCompounded1.enabled());
  // Right-clicking back on the simple row disables Dismantle again, so the menu state is worked
  // out afresh on each click.
  ts->rightClick(f.UniDBGStock, simpleRow, 1, 300, 200);
  EXPECT_FALSE(f.DismantleCompounded1.enabled());
  EXPECT_FALSE(f.RMAReturn1.visible());
}

// ---------------------------------------------------------------- saving

TEST_F(StockDetailTest, SaveWritesEveryValueOfThePage) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  openDetail(*ts, "DM000001");
  // This snapshot holds only columns the page does not edit; it is compared again after the save.
  const auto before = itemRow("DM000001", "respperson_id, category_id, subcategory_id, itemtemplate_id, item_type, "
                                          "customer_id, jobnumber, bol, sclocation_id2");
  EXPECT_EQ(f.UniDBEBarcode.text(), "DM000001");
  // Quotes, markup, a hash and a line break check that text is stored literally.
  ts->type(f.UniDBEItemName, "Renamed 'laptop' </script>");
  ts->type(f.UniDBESerial, "SN-#42");
  ts->type(f.UniDBMemo1, "Two\nlines");
  ts->type(f.UniDBEGrossWeight, "7.25");
  ts->type(f.UniDBETareWeight, "1.5");
  // An empty sales value is expected back as 0, the sixth entry of want.
  ts->type(f.UniDBESalesVal, "");
  ts->type(f.UniDBECarbon, "3");
  ts->type(f.UniDBEOnline, "99.95");
  ts->type(f.UniDBEPrimary, "TAG-0");
  ts->type(f.UniDBETag1, "TAG-1");
  ts->type(f.UniDBEAsset2, "TAG-2");
  ts->type(f.UniDBEAsset3, "TAG-3");
  ts->type(f.UniDBEOnlineRef, "EBAY-9");
  ts->type(f.UniDBDTPAddedOn, "2025-02-03");
  ts->choose(f.UniDBCBScrapResale, "Resale");
  ts->choose(f.UniDBLCBSubLoc, "2");
  ts->choose(f.UniDBLCBWeightUOM, "KG");
  ts->choose(f.DBLCBGrade, "B");
  ts->choose(f.UniDBR2Data, "Non Data");
  // Clears earlier messages so that lastMessage reflects only this save.
  ts->clear();
  ts->click(f.UniBSave);
  EXPECT_EQ(ts->lastMessage(), "Changes Saved to Database");
  const auto after = itemRow("DM000001",
                             "item_name, serial_number, item_description, weight, tareweight, target_value, "
                             "carbon_footprint, ebay_value, asset_tag, asset_tag1, asset_tag2, asset_tag3, "
                             "ebay_listing_no, stockadded_on, resalescrap, sc_sublocation_id, uom, tareweightuom, "
                             "grade_abbreviation, datasanitizationstatus");
  // want follows the SELECT order. Both uom and tareweightuom expect "KG", because the one weight
  // unit box feeds both columns.
  const std::vector<std::string> want = {"Renamed 'laptop' </script>", "SN-#42", "Two\nlines", "7.25", "1.5", "0",
                                         "3", "99.95", "TAG-0", "TAG-1", "TAG-2", "TAG-3", "EBAY-9", "2025-02-03",
                                         "R", "2", "KG", "KG", "B", "Non Data"};
  ASSERT_EQ(after.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    // Indexes 3 to 7 are weight, tare, target value, carbon and online value, compared as numbers.
    // The rest are compared on a prefix of the expected length, so a stored date such as
    // "2025-02-03 00:00:00" still matches.
    if (i >= 3 && i <= 7) EXPECT_DOUBLE_EQ(after[i].asFloat(), std::stod(want[i])) << i;
    else EXPECT_EQ(after[i].asString().substr(0, want[i].size()), want[i]) << i;
  }
  // What the page does not edit keeps its value; the employee stays the item's own.
  EXPECT_EQ(itemRow("DM000001", "respperson_id, category_id, subcategory_id, itemtemplate_id, item_type, "
                                "customer_id, jobnumber, bol, sclocation_id2"),
            before);
  // The record shown again is the saved one.
  EXPECT_EQ(f.UniDBEItemName.text(), "Renamed 'laptop' </script>");
  // After the save the record is shown again and the item view stays enabled.
  EXPECT_TRUE(f.UniTSItemView.enabled());
  // One report row, replaced on each save.
  ts->click(f.UniBSave);
  data::Connection c(db_.uri());
  EXPECT_EQ(c.select("SELECT COUNT(*) FROM customized_item_report_data WHERE item_id = :i",
                     {{"i", itemRow("DM000001", "item_id")[0]}}).rows[0][0].asInt64(), 1);
}

// With "Edit This Block" the category, subcategory and template come from the page's boxes and
// the type from the chosen template; a combination that does not fit together is refused.
TEST_F(StockDetailTest, CategoryBlockSavesTheChosenTemplate) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  openDetail(*ts, "DM000001");
  // Ticking the box lets the category, subcategory and template boxes feed the save.
  ts->check(f.UniCBEditCat, true);
  struct Case {
    std::string category, subcategory, tpl;
    bool saved;
    std::string stored;   // category/subcategory/template/type afterwards
  };
  // Order matters: the two refused cases expect the row left as the second case stored it,
  // "4/9/10/R".
  for (const Case& c : std::vector<Case>{{"1", "3", "4", true, "1/3/4/C"},      // PowerEdge server: composite
                                         {"4", "9", "10", true, "4/9/10/R"},    // drive pallet: compound
                                         {"1", "1", "10", false, "4/9/10/R"},   // template of another subcategory
                                         {"2", "1", "1", false, "4/9/10/R"}}) {  // subcategory of another category
    SCOPED_TRACE(c.tpl);
    ts->choose(f.UniDBLCBCurrCat, c.category);
    ts->choose(f.UniDBLCBCurrSub, c.subcategory);
    ts->choose(f.UniDBLCBItemTemplate, c.tpl);
    ts->click(f.UniBSave);
    // Comparing the boolean lets one line cover both outcomes; the message is printed on mismatch.
    EXPECT_EQ(ts->lastMessage() == "Changes Saved to Database", c.saved) << ts->lastMessage();
    const auto row = itemRow("DM000001", "category_id, subcategory_id, itemtemplate_id, item_type");
    EXPECT_EQ(row[0].asString() + "/" + row[1].asString() + "/" + row[2].asString() + "/" + row[3].asString(), c.stored);
  }
}

// The internal value is saved as a whole number, halves to the even neighbour; empty boxes are 0.
TEST_F(StockDetailTest, InternalValueRoundsHalvesToEven) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  openDetail(*ts, "DM000001");
  struct Case {
    std::string text;
    double internal;
  };
  // Half-to-even: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Blanks around " 7.4 " are
  // ignored and it gives 7; empty gives 0.
  for (const Case& c : std::vector<Case>{{"12.5", 12}, {"13.5", 14}, {"", 0}, {"-2.5", -2}, {" 7.4 ", 7}}) {
    SCOPED_TRACE(c.text);
    ts->type(f.UniDBEInternal, c.text);
    ts->click(f.UniBSave);
    EXPECT_EQ(ts->lastMessage(), "Changes Saved to Database");
    const auto row = itemRow("DM000001", "internal_value");
    // An empty box must store 0, not NULL.
    ASSERT_FALSE(row[0].isNull());
    EXPECT_DOUBLE_EQ(row[0].asFloat(), c.internal);
  }
}

TEST_F(StockDetailTest, NumberBoxWithTextNamesTheBoxAndSavesNothing) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  openDetail(*ts, "DM000001");
  // The full row is captured once; each refused case must leave every column equal to it.
  const auto before = itemRow("DM000001");
  struct Case {
    web::Edit* box;
    std::string label;
  };
  for (const Case& c : std::vector<Case>{{&f.UniDBEGrossWeight, "Gross Weight"},
                                         {&f.UniDBEInternal, "Internal Value"},
                                         {&f.UniDBECarbon, "Carbon"},
                                         {&f.UniDBESalesVal, "Target Sales $"}}) {
    SCOPED_TRACE(c.label);
    openDetail(*ts, "DM000001");
    // A changed name goes along with the bad number, so a partial write would show in the full-row
    // comparison.
    ts->type(f.UniDBEItemName, "not saved");
    ts->type(*c.box, "12kg");
    ts->click(f.UniBSave);
    // The message quotes the box's label, e.g. "\"Carbon\" is not a number: nothing was saved."
    EXPECT_EQ(ts->lastMessage(), "\"" + c.label + "\" is not a number: nothing was saved.");
    EXPECT_EQ(itemRow("DM000001"), before);
  }
}

// A number box takes a number as typed (blanks around it, an exponent); empty is 0. Hex, "inf",
// a decimal comma or a unit after the number are refused, naming the box, with nothing written.
TEST_F(StockDetailTest, NumberBoxReadsNumbersAsTyped) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  struct Case {
    std::string text;
    // An empty optional marks a case where the save must be refused.
    std::optional<double> weight;  // nothing: refused
  };
  for (const Case& c : std::vector<Case>{{"", 0},
                                         {"12.5", 12.5},
                                         {" 1e3 ", 1000},
                                         {"12kg", std::nullopt},
                                         {"0x10", std::nullopt},
                                         {"inf", std::nullopt},
                                         {"1,5", std::nullopt}}) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // A weight and name no case stores, so a write that should not have happened shows.
    {
      data::Connection conn(db_.uri());
      // Before each case the weight is reset to 77 and the name to 'stored name', so a write by
      // the previous case cannot mask this one.
      conn.execute("UPDATE item SET weight = 77, item_name = 'stored name' WHERE item_barcode = 'DM000001'");
    }
    openDetail(*ts, "DM000001");
    const auto before = itemRow("DM000001");
    ts->type(f.UniDBEItemName, "typed name");
    ts->type(f.UniDBEGrossWeight, c.text);
    ts->click(f.UniBSave);
    // When accepted, both the parsed weight and the typed name are stored. When refused, every
    // column must equal the snapshot taken after reopening.
    if (c.weight) {
      EXPECT_EQ(ts->lastMessage(), "Changes Saved to Database");
      const auto row = itemRow("DM000001", "weight, item_name");
      ASSERT_FALSE(row[0].isNull());
      EXPECT_DOUBLE_EQ(row[0].asFloat(), *c.weight);
      EXPECT_EQ(row[1].asString(), "typed name");
    } else {
      EXPECT_EQ(ts->lastMessage(), "\"Gross Weight\" is not a number: nothing was saved.");
      EXPECT_EQ(itemRow("DM000001"), before);
    }
  }
}

// The save procedure refuses what is not the caller's: an item, a category or a job of another
// company. Nothing is written and the page stays usable.
TEST_F(StockDetailTest, ModItemRefusesAnotherTenantsIds) {
  // Calls the save procedure directly, without the form. A non-zero category is sent with a NULL
  // subcategory and template. Otherwise the item's own category, subcategory and template are
  // resent, so only the item id or the job is foreign.
  auto call = [&](int itemId, int category, int job) {
    data::Connection c(db_.uri());
    data::Params p;
    auto row = c.select("SELECT category_id, subcategory_id, itemtemplate_id, item_barcode FROM item WHERE item_id = :i",
                        {{"i", itemId}}).rows[0];
    p.add("ItemNo").setAsInteger(itemId);
    p.add("ItemName").setAsString("stolen");
    p.add("CategoryID").setAsInteger(category ? category : row[0].asInt64());
    p.add("SubCategoryID").setValue(category ? data::Value() : row[1]);
    p.add("itemtemplateid").setValue(category ? data::Value() : row[2]);
    p.add("ItemType").setAsString("S");
    p.add("StockItemFlag").setAsString("Y");
    p.add("ItemBarcode").setValue(row[3]);
    p.add("jobnumber").setAsInteger(job);
    p.add("respperson_id_edit").setAsInteger(demo::kAdminId);
    // The procedure is looked up in the catalog by its name, including the ";1" suffix.
    data::ProcedureCatalog::instance().call(c, "UNIGUI_Mod_Item;1", p);
  };
  data::Connection c(db_.uri());
  // OT000001 belongs to another company; DM000001 belongs to the logged-in demo company.
  const int otherItem = static_cast<int>(c.select("SELECT item_id FROM item WHERE item_barcode = 'OT000001'").rows[0][0].asInt64());
  const int ownItem = static_cast<int>(c.select("SELECT item_id FROM item WHERE item_barcode = 'DM000001'").rows[0][0].asInt64());
  const int otherCategory = static_cast<int>(c.select("SELECT category_id FROM category WHERE company_id = 2").rows[0][0].asInt64());
  // The whole item table, ordered by id, is the baseline for all three refused calls.
  const auto before = c.select("SELECT * FROM item ORDER BY item_id").rows;
  EXPECT_THROW(call(otherItem, 0, 0), data::DatabaseError);
  EXPECT_THROW(call(ownItem, otherCategory, 0), data::DatabaseError);
  // Job 5001 is refused even for the caller's own item with its own category.
  EXPECT_THROW(call(ownItem, 0, 5001), data::DatabaseError);
  // An unchanged table shows that none of the refused calls wrote part of a row.
  EXPECT_EQ(c.select("SELECT * FROM item ORDER BY item_id").rows, before);
}

TEST_F(StockDetailTest, RefusedSaveReopensTheRecordWithoutSuccessMessage) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  openDetail(*ts, "DM000001");
  const auto before = itemRow("DM000001");
  {
    // The job the record names was removed meanwhile: the procedure refuses it.
    data::Connection c(db_.uri());
    // The job is set to 5001, the job number that the direct procedure call above also sees
    // refused.
    c.execute("UPDATE item SET jobnumber = 5001 WHERE item_barcode = 'DM000001'");
  }
  const auto stored = itemRow("DM000001");
  // The record is reopened so the page loads the row that now names job 5001.
  openDetail(*ts, "DM000001");
  ts->type(f.UniDBEItemName, "not saved");
  ts->click(f.UniBSave);
  EXPECT_NE(ts->lastMessage(), "Changes Saved to Database");
  // The refusal text must name the job.
  EXPECT_NE(ts->lastMessage().find("Job 5001"), std::string::npos) << ts->lastMessage();
  EXPECT_EQ(itemRow("DM000001"), stored);
  // This proves the update changed the row, so the equality check above it means something.
  EXPECT_NE(stored, before);
  // Even after the refusal, the item query is still open and the detail page is still reachable.
  EXPECT_TRUE(f.UniQItem.active());
  EXPECT_TRUE(f.UniTSItemView.enabled());
}

// The detail page's scan box moves the item as the row menu's does: 10 characters are no code.
TEST_F(StockDetailTest, DetailPagePositionScan) {
  auto ts = loggedIn();
  auto& f = form(*ts);
  openDetail(*ts, "DM000001");
  const auto before = itemRow("DM000001");
  // "POS-A-02-R" is 10 characters; it must leave the row unchanged.
  ts->type(f.UniEPositionBC, "POS-A-02-R");
  ts->click(f.UniBUpdatePos);
  EXPECT_EQ(itemRow("DM000001"), before);
  // The longer code fills rack, row, cell and sublocation, as the four checks below show.
  ts->type(f.UniEPositionBC, "POS-A-02-R2-C4");
  ts->click(f.UniBUpdatePos);
  EXPECT_EQ(f.UniDBERackPos.text(), "Rack A2");
  EXPECT_EQ(f.UniDBERowPos.text(), "Row 2");
  EXPECT_EQ(f.UniDBECell.text(), "4");
  EXPECT_EQ(f.UniDBLCBSubLoc.keyValue(), "2");
}

// ---------------------------------------------------------------- rights and companies

TEST_F(StockDetailTest, RightsDecideOriginLocationCategoryBlockTemplateAndDelete) {
  // Rights 17 allow none of these; 18 opens only the origin location; 19 and 20 allow all.
  struct Case {
    int rights;
    bool originEditable, blockOpens, templateAndDelete;
  };
  for (const Case& c : std::vector<Case>{{17, false, false, false}, {18, true, false, false}, {19, true, true, true},
                                         {20, true, true, true}}) {
    SCOPED_TRACE(c.rights);
    // A fresh session per case, because the rights are set before each login.
    setRights(demo::kAdminId, c.rights);
    auto ts = loggedIn();
    auto& f = form(*ts);
    EXPECT_EQ(f.ShowTemplate1.enabled(), c.templateAndDelete);
    EXPECT_EQ(f.DeleteItem1.enabled(), c.templateAndDelete);
    openDetail(*ts, "DM000001");
    EXPECT_EQ(!f.UniDBLCBOriginLoc.readOnly(), c.originEditable);
    // Clears messages so lastMessage reflects only the tick attempt. Below rights 19 the tick is
    // undone and "Insufficient Rights" is shown.
    ts->clear();
    ts->check(f.UniCBEditCat, true);
    EXPECT_EQ(f.UniCBEditCat.checked(), c.blockOpens);
    EXPECT_EQ(!f.UniDBLCBCurrCat.readOnly(), c.blockOpens);
    EXPECT_EQ(!f.UniDBLCBItemTemplate.readOnly(), c.blockOpens);
    EXPECT_EQ(ts->lastMessage(), c.blockOpens ? "" : "Insufficient Rights");
    // Leaving the detail page makes the origin location read-only again at every rights level.
    ts->selectTab(f.UniTSStockGrid);
    EXPECT_TRUE(f.UniDBLCBOriginLoc.readOnly());
  }
}

TEST_F(StockDetailTest, CompaniesWithRulesOfTheirOwn) {
  struct Case {
    int company;
    bool compoundTicked, wasteOpens;
  };
  // Company 1 uses the demo admin; 38 and 39 are created by tenantWithId.
  for (const Case& c : std::vector<Case>{{1, false, true}, {38, false, false}, {39, true, true}}) {
    SCOPED_TRACE(c.company);
    const std::string email = c.company == 1 ? demo::kAdminEmail : tenantWithId(c.company);
    auto ts = loggedIn(email);
    auto& f = form(*ts);
    EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.Companyid, c.company);
    EXPECT_EQ(f.UniCBCompounded.checked(), c.compoundTicked);
    EXPECT_EQ(f.UniCBShowInside.enabled(), c.compoundTicked);
    // Company 39's register: fewer columns, the compounds' member count, no sold, scrapped,
    // unavailable, service or assay items.
    for (const char* field : {"SubLocation", "itemtemplate_name", "Stock_item_Flag", "Store_Location", "jobnumber",
                              "item_id", "stkdate"})
      EXPECT_EQ(f.UniDBGStock.columnByField(field)->visible, c.company != 39) << field;
    EXPECT_EQ(f.UniDBGStock.columnByField("SimpleItems")->visible, c.company == 39);
    // Only company 39 is constrained here: none of these boxes may be ticked for it.
    for (web::CheckBox* box : {&f.UniCBSold, &f.UniCBScrapped, &f.UniCBService, &f.UniCBAssay})
      EXPECT_FALSE(box->checked() && c.company == 39) << box->caption();
    EXPECT_EQ(f.UniCBOutOfStock.checked(), c.company != 39);
    // The listing's filter text contains this fragment only for company 39.
    EXPECT_EQ(f.WhereCond.find("stock_item_flag in (#Y#)") != std::string::npos, c.company == 39) << f.WhereCond;
    ts->clear();
    // The menu handler runs inside the session. existingForm gives null when no waste form was
    // ever created, and that counts as not opened.
    ts->run([&] { f.AuditWaste1.onClick(); });
    auto* waste = ts->session().existingForm<TUniFWasteItems>();
    EXPECT_EQ(waste && waste->showing(), c.wasteOpens);
  }
}

// Company 38 with rights 20 is shown the items whose register serial differs from the one the
// automated tests read, and can take the tested serial over.
TEST_F(StockDetailTest, MismatchedSerialsForCompany38WithRights20) {
  // Company 38's employee and location are both 938.
  const std::string email = tenantWithId(38);
  {
    data::Connection c(db_.uri());
    // Each entry is barcode, register serial and tested serial. M38-0001 differs, M38-0002
    // matches, and M38-0003 has an empty register serial.
    const char* items[][3] = {{"M38-0001", "SN-A", "SN-A-TESTED"}, {"M38-0002", "SN-B", "SN-B"}, {"M38-0003", "", "SN-C"}};
    int id = 9001;
    for (const auto& it : items) {
      c.execute("INSERT INTO item (item_id, company_id, item_barcode, item_name, serial_number, item_type, "
                "stock_item_flag, sclocation_id, sclocation_id2, respperson_id, stockadded_on) "
                "VALUES (:id, 38, :b, 'Tested laptop', :s, 'S', 'Y', 938, 938, 938, '2026-01-02')",
                {{"id", id}, {"b", it[0]}, {"s", it[1]}});
      c.execute("INSERT INTO brevane_testresults (company_id, item_id, component_name, result, serial_number) "
                "VALUES (38, :id, 'Battery', 'Passed', :s)",
                {{"id", id}, {"s", it[2]}});
      ++id;
    }
    // Another tenant's mismatch is never listed.
    c.execute("INSERT INTO brevane_testresults (company_id, item_id, component_name, result, serial_number) "
              "SELECT company_id, item_id, 'Battery', 'Passed', 'OTHER' FROM item WHERE item_barcode = 'OT000001'");
  }
  // With rights 19 the mismatch panel stays hidden.
  setRights(938, 19);
  {
    auto ts = loggedIn(email);
    EXPECT_FALSE(form(*ts).UniPSerial.visible());
  }
  setRights(938, 20);
  auto ts = loggedIn(email);
  auto& f = form(*ts);
  ASSERT_TRUE(f.UniPSerial.visible());
  EXPECT_EQ(f.UniPSerial.caption(), "Current Mismatched  Serials");
  // Two mismatches, M38-0001 and M38-0003; row 2's snoinvoidmark column holds the tested serial,
  // SN-C.
  ASSERT_EQ(f.UniSPMismatch.recordCount(), 2);
  EXPECT_EQ(f.UniSPMismatch.rowValue(1, f.UniSPMismatch.field("item_barcode").index()).asString(), "M38-0001");
  EXPECT_EQ(f.UniSPMismatch.rowValue(2, f.UniSPMismatch.field("snoinvoidmark").index()).asString(), "SN-C");
  // A double click narrows the listing to that item and opens its detail page.
  ts->dblClick(f.UniDBGSerials, 1);
  EXPECT_EQ(f.GridRecords, 1);
  EXPECT_EQ(f.UniPCProcessStock.activePage(), &f.UniTSItemView);
  EXPECT_EQ(f.UniDBEBarcode.text(), "M38-0001");
  // Ticking both listed rows makes the update take over both tested serials.
  ts->tickRow(f.UniDBGSerials, 1);
  ts->tickRow(f.UniDBGSerials, 2);
  ts->clear();
  ts->click(f.UniBUpdateSerials);
  // Exactly one message, with the count of updated serials.
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"2 Serials Updated Sucessfully"});
  EXPECT_FALSE(f.UniPSerial.visible());
  data::Connection c(db_.uri());
  // Ordered by barcode: 0001 and 0003 now hold the tested serials, and 0002 keeps the one it
  // already had.
  auto rows = c.select("SELECT serial_number FROM item WHERE company_id = 38 ORDER BY item_barcode").rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][0].asString(), "SN-A-TESTED");
  EXPECT_EQ(rows[1][0].asString(), "SN-B");
  EXPECT_EQ(rows[2][0].asString(), "SN-C");
  EXPECT_NE(itemRow("OT000001", "serial_number")[0].asString(), "OTHER");
}

// A restricted employee's actions stay off, also after rows whose own rules would allow them.
TEST_F(StockDetailTest, RestrictedEmployeeKeepsActionsDisabled) {
  auto ts = loggedIn(demo::kRestrictedEmail);
  auto& f = form(*ts);
  // All seven action buttons are already disabled right after login.
  for (web::Button* b : {&f.UniBSellStock, &f.UniBScrapItems, &f.UniBAssign, &f.UniBCompound, &f.UniBSendToProcess,
                         &f.UniBSendToBuyer, &f.UniBSendToStore})
    EXPECT_FALSE(b->enabled()) << b->caption();
  EXPECT_FALSE(f.UniTSItemView.enabled());
  ts->check(f.UniCBCompounded, true);
  ts->click(f.UniBRefresh);
  // Up to 40 rows are visited; making each one current must not enable any item of the row menu.
  for (int r = 1; r <= std::min(f.UniSPGrid.recordCount(), 40); ++r) {
    ts->cellClick(f.UniDBGStock, r);
    for (web::MenuItem* m : {&f.AuditItem1, &f.DismantleCompounded1, &f.DeleteItem1, &f.UpdatePosition1,
                             &f.AddtoExistingCompounded1, &f.AddtoThisExistingCompounded1,
                             &f.ClockinoutofSelectedJob1, &f.ShowTemplate1})
      EXPECT_FALSE(m->enabled()) << m->caption() << " row " << r;
  }
  EXPECT_FALSE(f.UniTSItemView.enabled());
  const auto items = f.UniMainMenu.items();
  // Only the last item of the form's main menu stays enabled.
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i]->enabled(), i + 1 == items.size()) << items[i]->caption();
  // The hub's own rules may disable its last item too; none before it stays enabled but "Change
  // Login".
  auto& hubForm = ts->form<TBrindlework>();
  const auto hub = hubForm.UniMainMenu.items();
  // In the hub form every item before the last is checked; Login1 is the only one of them that
  // stays enabled.
  for (size_t i = 0; i + 1 < hub.size(); ++i)
    EXPECT_EQ(hub[i]->enabled(), hub[i] == &hubForm.Login1) << hub[i]->caption();
}

}  // namespace
