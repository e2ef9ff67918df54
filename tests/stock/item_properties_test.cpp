// Item Properties: the three lists of one barcode, each right-click menu's action read back from
// the tables, the colours, the deduction sort, Change Barcode, the report rebuild on close, and
// another tenant's barcode changing nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data/procedures.h"
#include "stock/item_properties_form.h"
#include "tests/stock/dataset_rows.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;

// DM000020: a laptop (a subcategory with three deductions and three test conditions) with nothing
// recorded. DM000021: a laptop with "Cracked screen", two passed tests and one automated result.
constexpr const char* kClean = "DM000020";
constexpr const char* kRecorded = "DM000021";

// Opens Item Properties straight for a barcode and reads its lists; otherTenant fingerprints
// company 2's rows so that tests can show those never change.
class ItemPropertiesTest : public MaintainStockTest {
 protected:
  TUniFormItemProperties& open(TestSession& ts, const std::string& barcode) {
    // ShowForBarcode runs inside the session, which then holds the shown form for ts.form to
    // return.
    ts.run([&] { UniFormItemProperties().ShowForBarcode(barcode); });
    return ts.form<TUniFormItemProperties>();
  }
  static int listedRow(data::Dataset& ds, const char* field, const std::string& value) { return rowWhere(ds, field, value); }
  // Values of one field in row order, unsorted, so the list's ordering is checked too.
  static std::vector<std::string> column(data::Dataset& ds, const char* field) {
    std::vector<std::string> out;
    const int col = ds.field(field).index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    return out;
  }
  // Counts company 2's deductions, manual results and passed automated results as "d/m/a". Equal
  // strings before and after mean none of those three counts moved.
  std::string otherTenant() {
    return value("SELECT (SELECT COUNT(*) FROM item_deductions WHERE company_id = 2) || '/' || "
                 "(SELECT COUNT(*) FROM manual_testresults WHERE company_id = 2) || '/' || "
                 "(SELECT COUNT(*) FROM brevane_testresults WHERE company_id = 2 AND result = 'Passed')");
  }
};

// Opened from Maintain Stock's right-click menu, the form is modal and opens on the Deductions
// tab. Change stays disabled until the barcode box is entered. kClean's subcategory lists its
// three deductions in this order, none of them recorded.
TEST_F(ItemPropertiesTest, MaintainStocksMenuShowsTheRowsItemModallyOnTheDeductionsTab) {
  auto ts = loggedIn();
  auto& stock = form(*ts);
  // rowOf also shows the grid page holding the row, since the right-click acts on the rows of the
  // shown page.
  const int row = rowOf(stock, kClean);
  ts->rightClick(stock.UniDBGStock, row, 0, 40, 40);
  ts->click(stock.TestsDeductions1);
  auto& f = ts->form<TUniFormItemProperties>();
  EXPECT_TRUE(f.showing());
  EXPECT_TRUE(f.modal());
  EXPECT_EQ(f.caption(), "Item Properties");
  EXPECT_EQ(f.UniEBarcode.text(), kClean);
  EXPECT_EQ(f.UniPCDeductions.activePage(), &f.UniTSDeductions);
  EXPECT_FALSE(f.UniBChange.enabled());
  EXPECT_EQ(column(f.UniSPDeductions, "deduction_description"),
            (std::vector<std::string>{"Missing battery", "Keyboard damage", "Cracked screen"}));
  EXPECT_EQ(column(f.UniSPDeductions, "Deductionavailable"), (std::vector<std::string>{"No", "No", "No"}));
}

// Each menu item, on its tab's row, read back from its table.
TEST_F(ItemPropertiesTest, EveryMenuActionIsReadBackFromItsTable) {
  // One case per menu item: the tab, the row it acts on, the value the refreshed list must show
  // and the stored state afterwards.
  struct Case {
    const char* name;
    const char* barcode;
    int tab;                    // 0 deductions, 1 manual, 2 automated
    const char* rowField;
    const char* rowValue;
    // Picks the menu item from the form opened in that iteration, since each case opens a new
    // form.
    std::function<web::MenuItem&(TUniFormItemProperties&)> item;
    const char* listField;      // what the refreshed list shows for the row
    const char* listed;
    const char* sql;            // the stored state
    const char* stored;
  };
  // Deduction id 2 rows of DM000020. The yes case expects 1 and the no case 0, so the no case
  // relies on running after the yes case on the same row.
  const std::string ded = "SELECT COUNT(*) FROM item_deductions x JOIN item i ON i.item_id = x.item_id "
                          "WHERE i.item_barcode = 'DM000020' AND x.deduction_description_id = 2";
  // The same holds for test condition 1: passed leaves one row and failed leaves none.
  const std::string man = "SELECT COUNT(*) FROM manual_testresults x JOIN item i ON i.item_id = x.item_id "
                          "WHERE i.item_barcode = 'DM000020' AND x.testconditions_id = 1";
  // DM000021 has one automated row, so the first value read is its result; the three automated
  // cases set it in turn.
  const std::string aut = "SELECT x.result FROM brevane_testresults x JOIN item i ON i.item_id = x.item_id "
                          "WHERE i.item_barcode = 'DM000021'";
  const std::vector<Case> cases = {
      {"yes", kClean, 0, "deduction_description", "Missing battery", [](auto& f) -> web::MenuItem& { return f.Yes1; },
       "Deductionavailable", "Yes", ded.c_str(), "1"},
      {"no", kClean, 0, "deduction_description", "Missing battery", [](auto& f) -> web::MenuItem& { return f.No1; },
       "Deductionavailable", "No", ded.c_str(), "0"},
      {"passed", kClean, 1, "testcondition", "Powers on", [](auto& f) -> web::MenuItem& { return f.Passed1; },
       "Tested", "Yes", man.c_str(), "1"},
      {"failed", kClean, 1, "testcondition", "Powers on", [](auto& f) -> web::MenuItem& { return f.Failed1; },
       "Tested", "No", man.c_str(), "0"},
      {"auto failed", kRecorded, 2, "component_name", "Battery", [](auto& f) -> web::MenuItem& { return f.Failed2; },
       "result", "Failed", aut.c_str(), "Failed"},
      {"auto n/a", kRecorded, 2, "component_name", "Battery", [](auto& f) -> web::MenuItem& { return f.NA1; },
       "result", "N/A", aut.c_str(), "N/A"},
      {"auto passed", kRecorded, 2, "component_name", "Battery", [](auto& f) -> web::MenuItem& { return f.Passed2; },
       "result", "Passed", aut.c_str(), "Passed"},
  };
  // One session serves every case, and the fingerprint is taken before any change.
  auto ts = loggedIn();
  const std::string before = otherTenant();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& f = open(*ts, c.barcode);
    // Indexed by Case::tab, so one number picks the tab, its grid and its list alike.
    web::TabSheet* tabs[] = {&f.UniTSDeductions, &f.UniTSManual, &f.UniTSBlanksweep};
    web::DBGrid* grids[] = {&f.UniDBGDeductions, &f.UniDBGManual, &f.UniDBGGBlanksweep};
    data::StoredProc* lists[] = {&f.UniSPDeductions, &f.UniSPManualTest, &f.UniSPBlanksweep};
    // The Deductions tab is shown on opening; the other two must be selected first.
    if (c.tab > 0) ts->selectTab(*tabs[c.tab]);
    data::StoredProc& list = *lists[c.tab];
    // The row is found by value before the action and again after it, since the refreshed list may
    // hold it at another row.
    ts->rightClick(*grids[c.tab], listedRow(list, c.rowField, c.rowValue), 0, 30, 30);
    ts->click(c.item(f));
    EXPECT_EQ(ts->lastMessage(), "");
    EXPECT_EQ(list.rowValue(listedRow(list, c.rowField, c.rowValue), list.field(c.listField).index()).asString(), c.listed);
    EXPECT_EQ(value(c.sql), c.stored);
    // Closing each time makes the next case open a fresh form for its own barcode.
    ts->closeForm(f);
  }
  EXPECT_EQ(otherTenant(), before);
}

// Drawing is triggered by calling onDrawColumnCell with a row and a blank CellAttribs; a default
// Color means the handler left the colour alone.
TEST_F(ItemPropertiesTest, RecordedDeductionsAreRedAndKeyTestsGreenOrRed) {
  auto ts = loggedIn();
  auto& f = open(*ts, kRecorded);
  // DM000021 has "Cracked screen" recorded, "Keyboard damage" not.
  web::GridRow keyboard(f.UniSPDeductions, listedRow(f.UniSPDeductions, "deduction_description", "Keyboard damage"));
  web::CellAttribs plain;
  f.UniDBGDeductions.onDrawColumnCell(keyboard, 0, plain);
  EXPECT_EQ(keyboard.text("Deductionavailable"), "No");
  EXPECT_EQ(plain.fontColor, web::Color{});
  web::GridRow crackedScreen(f.UniSPDeductions, listedRow(f.UniSPDeductions, "deduction_description", "Cracked screen"));
  web::CellAttribs c;
  f.UniDBGDeductions.onDrawColumnCell(crackedScreen, 1, c);
  EXPECT_EQ(crackedScreen.text("Deductionavailable"), "Yes");
  EXPECT_EQ(c.fontColor, web::colors::Red);

  ts->selectTab(f.UniTSManual);
  struct Want {
    const char* test;
    const char* tested;
    web::Color colour;
  };
  // Powers on and Display works are key functions and passed; Webcam is no key function.
  for (const Want& w : {Want{"Powers on", "Yes", web::colors::Green}, Want{"Webcam works", "No", web::Color{}}}) {
    SCOPED_TRACE(w.test);
    web::GridRow row(f.UniSPManualTest, listedRow(f.UniSPManualTest, "testcondition", w.test));
    web::CellAttribs attr;
    f.UniDBGManual.onDrawColumnCell(row, 0, attr);
    EXPECT_EQ(row.text("Tested"), w.tested);
    EXPECT_EQ(attr.fontColor, w.colour);
  }
  // Marking Powers on failed turns the same row red once it is drawn again.
  ts->rightClick(f.UniDBGManual, listedRow(f.UniSPManualTest, "testcondition", "Powers on"), 0, 30, 30);
  ts->click(f.Failed1);
  web::GridRow failed(f.UniSPManualTest, listedRow(f.UniSPManualTest, "testcondition", "Powers on"));
  web::CellAttribs red;
  f.UniDBGManual.onDrawColumnCell(failed, 0, red);
  EXPECT_EQ(red.fontColor, web::colors::Red);
}

// Each tab sets the label caption, leading spaces included. A title click sorts ascending first
// and the next click descending; the order reaches the list through its ascdesc parameter.
TEST_F(ItemPropertiesTest, TabsCaptionTheLabelAndTitleClicksSortAscendingFirst) {
  auto ts = loggedIn();
  auto& f = open(*ts, kClean);
  EXPECT_EQ(f.UniLCProperties.caption(), "              Deductions for Item Barcode ");
  ts->selectTab(f.UniTSManual);
  EXPECT_EQ(f.UniLCProperties.caption(), "     Manual test Results for Item Barcode ");
  // Selecting the manual tab leaves its list open.
  EXPECT_TRUE(f.UniSPManualTest.active());
  ts->selectTab(f.UniTSBlanksweep);
  EXPECT_EQ(f.UniLCProperties.caption(), "   Test Results for Item Barcode ");
  ts->selectTab(f.UniTSDeductions);
  EXPECT_EQ(f.UniLCProperties.caption(), "              Deductions for Item Barcode ");

  const std::vector<std::string> asc = {"Cracked screen", "Keyboard damage", "Missing battery"};
  ts->titleClick(f.UniDBGDeductions, 0);
  EXPECT_EQ(f.UniSPDeductions.paramByName("ascdesc").asString(), "A");
  EXPECT_EQ(column(f.UniSPDeductions, "deduction_description"), asc);
  ts->titleClick(f.UniDBGDeductions, 0);
  EXPECT_EQ(f.UniSPDeductions.paramByName("ascdesc").asString(), "D");
  // Descending must be the ascending list exactly reversed.
  EXPECT_EQ(column(f.UniSPDeductions, "deduction_description"),
            (std::vector<std::string>{asc.rbegin(), asc.rend()}));
}

// Entering the barcode box enables Change. A barcode of the same origin and subcategory relists
// the automated results, which is one row for DM000021. An unknown barcode or another tenant's
// barcode gets the message and an empty list.
TEST_F(ItemPropertiesTest, ChangeBarcodeListsTheTypedItemOrAsksToReselect) {
  auto ts = loggedIn();
  auto& f = open(*ts, kClean);
  ts->enter(f.UniEBarcode);
  EXPECT_TRUE(f.UniBChange.enabled());
  struct Case {
    const char* barcode;
    const char* message;
    size_t automated;
  };
  for (const Case& c : {Case{kRecorded, "", 1}, Case{"NOSUCH-ITEM", "Different Origin or Subcategory, please reselect from grid", 0},
                        Case{"OT000001", "Different Origin or Subcategory, please reselect from grid", 0}}) {
    SCOPED_TRACE(c.barcode);
    // Cleared per case so that lastMessage belongs to this case alone.
    ts->clear();
    ts->type(f.UniEBarcode, c.barcode);
    ts->click(f.UniBChange);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(static_cast<size_t>(f.UniSPBlanksweep.recordCount()), c.automated);
  }
}

// Closing rebuilds the report data of the barcode's item; an empty, unknown or other tenant's
// barcode rebuilds nothing and says nothing.
TEST_F(ItemPropertiesTest, ClosingRebuildsTheReportDataOfTheBarcodesItemOnly) {
  // Each case uses a new session. Emptying the report table first makes the count reflect only
  // this close.
  struct Case {
    const char* barcode;
    const char* rows;
  };
  for (const Case& c : {Case{kRecorded, "1"}, Case{"", "0"}, Case{"NOSUCH", "0"}, Case{"OT000001", "0"}}) {
    SCOPED_TRACE(c.barcode);
    auto ts = loggedIn();
    data::Connection conn(db_.uri());
    conn.execute("DELETE FROM customized_item_report_data");
    auto& f = open(*ts, c.barcode);
    ts->clear();
    ts->closeForm(f);
    EXPECT_EQ(ts->lastMessage(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM customized_item_report_data"), c.rows);
    if (std::string(c.rows) == "1") {
      // The deduction names and the manual test names share one text, with the tests joined by ";
      // ".
      EXPECT_EQ(value("SELECT deductions || '/' || manual_tests FROM customized_item_report_data"),
                "Cracked screen/Powers on; Display works");
    }
  }
}

// Called directly with another tenant's barcode or ids, every writing procedure refuses.
TEST_F(ItemPropertiesTest, ProceduresTouchOnlyTheCallersCompany) {
  // Each call is expected to throw DatabaseError. Afterwards company 2's fingerprint and
  // DM000020's deductions must be unchanged, so a refused call wrote nothing before failing.
  data::Connection conn(db_.uri());
  const std::string before = otherTenant();
  struct Case {
    const char* proc;
    data::Binds params;
  };
  // The cases for each procedure differ in one value: the other tenant's barcode, or kClean with a
  // person id from elsewhere. Each refusal is therefore tested on its own.
  const std::vector<Case> cases = {
      {"UNIGUI_add_item_deductions", {{"item_barcode", data::Value("OT000001")}, {"deduction_description_id", data::Value(1LL)},
                                       {"respperson_id", data::Value(1LL)}, {"company_id", data::Value(1LL)}}},
      {"UNIGUI_add_item_deductions", {{"item_barcode", data::Value(kClean)}, {"deduction_description_id", data::Value(1LL)},
                                       {"respperson_id", data::Value(5LL)}, {"company_id", data::Value(1LL)}}},
      {"UNIGUI_add_manual_testresults", {{"item_barcode", data::Value("OT000001")}, {"testconditions_id", data::Value(1LL)},
                                          {"respperson_id", data::Value(1LL)}}},
      {"UNIGUI_add_manual_testresults", {{"item_barcode", data::Value(kClean)}, {"testconditions_id", data::Value(1LL)},
                                          {"respperson_id", data::Value(5LL)}}},
      {"UNIGUI_update_automated_testresults", {{"brevane_testresults_id", data::Value(1LL)}, {"item_barcode", data::Value("OT000001")},
                                                {"result", data::Value("Passed")}, {"company_id", data::Value(1LL)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc);
    data::Params p;
    for (const auto& [name, v] : c.params) p.add(name).setValue(v);
    EXPECT_THROW(data::ProcedureCatalog::instance().call(conn, c.proc, p), data::DatabaseError);
  }
  EXPECT_EQ(otherTenant(), before);
  EXPECT_EQ(value("SELECT COUNT(*) FROM item_deductions x JOIN item i ON i.item_id = x.item_id WHERE i.item_barcode = 'DM000020'"), "0");
}

}  // namespace
