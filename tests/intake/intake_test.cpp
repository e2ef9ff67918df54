// Booking stock in: the Add Stock form driven as a user would, and the intake procedure called
// directly, on a fresh deployment database. Every booking is read back from the item table.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "database/demo/demo.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/support/testdb.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Fixture for every intake test. Members are built in declaration order, so db_ (a fresh
// deployment database per test) exists before databases_ is built from its uri. Both point at the
// same database, and conn_ reads back from it what the form or procedure booked.
class IntakeTest : public ::testing::Test {
 protected:
  // The direct connection opens in SetUp, after db_ and databases_ are built, and uses the same
  // uri. Tests use it to arrange rows before a session starts and to count or read items
  // afterwards.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // A session handed over to the employee of `guid`, started on Add Stock.
  std::unique_ptr<TestSession> start(const std::string& guid = demo::kHandOverGuid) {
    // Starts on the hub form with the main module. The guid picks the session row to hand over,
    // and "form" names the form to open. The default guid is the demo hand-over session. The
    // tenant test passes the guid of a session row it inserts itself.
    return std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(
        {{"guid", guid}, {"form", "UniFormAddStock"}}));
  }

  // Chooses a template the way a user does: types in the search box, double-clicks the result.
  void chooseTemplate(TestSession& ts, const std::string& search, int recNo = 1) {
    // Enter first, as a user would focus the search box. Typing runs the search, and the double
    // click takes record recNo of the result grid (the first by default), which applies that
    // template's defaults.
    auto& f = ts.form<TUniFormAddStock>();
    ts.enter(f.UniESearchTemplates);
    ts.type(f.UniESearchTemplates, search);
    ts.dblClick(f.UniDBGTemplates, recNo);
  }

  // Counts booked items only: created_on set and a barcode starting with ZV. The extra condition
  // is ANDed on, so callers can narrow it, e.g. count("serial_number IS NULL") expects 5 in the
  // serial test. The default "1 = 1" keeps the SQL valid when no condition is given.
  int64_t count(const std::string& where = "1 = 1", const data::Binds& b = {}) {
    return conn_->select("SELECT count(*) FROM item WHERE created_on IS NOT NULL AND item_barcode LIKE 'ZV%' AND " +
                             where, b).rows[0][0].asInt64();
  }
  // Unlike count(), this does not filter on created_on. Ordering by item_id gives the rows in
  // ascending id order, which the two-booking tests index as first and second booking.
  data::RowSet newItems(const std::string& cols) {
    return conn_->select("SELECT " + cols + " FROM item WHERE item_barcode LIKE 'ZV%' ORDER BY item_id");
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  // Built from the same uri as conn_.
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

// ---------------------------------------------------------------- opening and the template

TEST_F(IntakeTest, HandOverOpensAddStockWithTheSessionsEmployeeAndLocation) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  EXPECT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Add Stock");
  // The lookup combos hold their keys as strings, so the demo ids are compared through to_string.
  EXPECT_EQ(f.UniDBLCBEmployee.keyValue(), std::to_string(demo::kAdminId));
  EXPECT_EQ(f.UniDBLCBStoreLoc.keyValue(), std::to_string(demo::kMainLocationId));
  // Defaults of a fresh form: one item, Print Barcode ticked, and the piece count box closed.
  EXPECT_EQ(f.UniEItemCount.text(), "1");
  EXPECT_TRUE(f.UniCBBarcode.checked());
  EXPECT_FALSE(f.UniEPieceCount.enabled());
  // The lists hold this tenant's rows only.
  const int64_t own = conn_->select("SELECT count(*) FROM category WHERE company_id = :c", {{"c", demo::kCompanyId}})
                          .rows[0][0].asInt64();
  // The ASSERT_LT guards the check below. If every category belonged to this tenant, recordCount()
  // == own would pass even if the list were not filtered at all.
  const int64_t all = conn_->select("SELECT count(*) FROM category").rows[0][0].asInt64();
  ASSERT_LT(own, all);   // the other tenant has categories too
  EXPECT_EQ(f.UniQCategory.recordCount(), own);
  // locate() finds no row for the other tenant's location in this session's location list.
  EXPECT_FALSE(f.UniQLocation.locate("SCLocation_id", data::Value(demo::kOtherLocationId)));
}

TEST_F(IntakeTest, TemplateSearchRunsFromTwoCharactersAndFillsTheTemplatesDefaults) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  // One character does not open the lookup panel; the search starts from two characters.
  ts->type(f.UniESearchTemplates, "L");
  EXPECT_FALSE(f.UniPanelLookups.visible());
  chooseTemplate(*ts, "Latitude");
  // Latitude sits in category 1, subcategory 1 and is template 1. The Got flags record that each
  // level was set.
  EXPECT_EQ(f.Cat, 1);
  EXPECT_EQ(f.Sub, 1);
  EXPECT_EQ(f.Template, 1);
  EXPECT_TRUE(f.GotCat && f.GotSub && f.GotTemplate);
  // The lookup panel closes again once the template is chosen.
  EXPECT_FALSE(f.UniPanelLookups.visible());
  EXPECT_EQ(f.UniEItemName.text(), "Latitude 5420 Laptop");
  EXPECT_EQ(f.UniEWeight.text(), "3.5");
  EXPECT_EQ(f.UniETargetVal.text(), "10");
  EXPECT_EQ(f.UniECarbon.text(), "210");
  EXPECT_EQ(f.UniDBLCBUOM.text(), "LBS");
  EXPECT_EQ(f.DbLCBSalesUOM.text(), "LBS");
  EXPECT_EQ(f.UniDBLCBLabel.keyValue(), "1");
  EXPECT_EQ(f.UniCBScrapSell.text(), "Sell");
  EXPECT_EQ(f.TemplateType, "S");
  EXPECT_EQ(f.UniDBLCBR2Verbage.text(), "R2v3 tested for resale");
  EXPECT_EQ(f.UniDBLCBR2Data.text(), "Data sanitized by overwrite (NIST 800-88 Clear)");
  // The chosen template id is also kept in the main module's user record, not only on the form.
  EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.TemplateID, 1);
}

TEST_F(IntakeTest, ChoosingByTheThreeCombosAppliesTheTemplate) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  // Category 3 narrows the subcategory list to its two entries. Subcategory 7 and template 8 then
  // apply the IP Phone template's name and weight, as a search would.
  ts->choose(f.UniDBLCBCategory, "3");
  EXPECT_TRUE(f.GotCat);
  EXPECT_EQ(f.UniQSubCat.recordCount(), 2);   // Phones' subcategories only
  ts->choose(f.UniDBLCBSubCat, "7");
  ts->choose(f.UniDBLCBTemplate, "8");
  EXPECT_EQ(f.Template, 8);
  EXPECT_EQ(f.UniEItemName.text(), "IP Phone 8841");
  EXPECT_EQ(f.UniEWeight.text(), "1.2");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  auto r = newItems("category_id, subcategory_id, itemtemplate_id, resalescrap");
  ASSERT_EQ(r.rows.size(), 1u);
  // The stored ids match the combo choices. resalescrap "S" matches the "Scrap" activity this
  // template preselects in the next test.
  EXPECT_EQ(r.rows[0][0].asInt64(), 3);
  EXPECT_EQ(r.rows[0][1].asInt64(), 7);
  EXPECT_EQ(r.rows[0][2].asInt64(), 8);
  EXPECT_EQ(r.rows[0][3].asString(), "S");
}

// Each case starts a fresh session, so one template's choice cannot carry into the next. Together
// with the booking tests this gives the mapping: Sell is booked as R (Latitude), Scrap as S (IP
// Phone), Evaluate as E (OptiPlex).
TEST_F(IntakeTest, DefaultActivityPreselectsTheChoice) {
  struct Case { const char* search; const char* shown; };
  for (const Case& c : {Case{"Latitude", "Sell"}, Case{"IP Phone", "Scrap"}, Case{"OptiPlex", "Evaluate"}}) {
    SCOPED_TRACE(c.search);
    auto ts = start();
    chooseTemplate(*ts, c.search);
    EXPECT_EQ(ts->form<TUniFormAddStock>().UniCBScrapSell.text(), c.shown);
  }
}

// ---------------------------------------------------------------- submitting

TEST_F(IntakeTest, SubmitAndRetainBooksTheItemsWithEverythingChosen) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  // Typing a customer name shows the customers grid. The double click fills the box with the full
  // name and sets Customerid.
  ts->type(f.UniESearchCustomer, "Acme");
  EXPECT_TRUE(f.UniDBGCustomers.visible());
  ts->dblClick(f.UniDBGCustomers, 1);
  EXPECT_EQ(f.UniESearchCustomer.text(), "Acme Health Systems");
  EXPECT_EQ(f.Customerid, 1);
  chooseTemplate(*ts, "Latitude");
  // Typed after the template, so 3 items at 4.25 replace the template's count of 1 and weight of
  // 3.5.
  ts->type(f.UniEItemCount, "3");
  ts->type(f.UniEWeight, "4.25");
  // A chosen customer's open jobs are offered instead of the job box.
  EXPECT_FALSE(f.UniJobNo.visible());
  // The job combo holds the two open jobs of customer 1. Choosing one copies its number into the
  // hidden job box, and the job box is what the booking takes.
  EXPECT_EQ(f.UniSPJobNos.recordCount(), 2);
  ts->choose(f.UniDBLCBJobNo, "1002");
  EXPECT_EQ(f.UniJobNo.text(), "1002");
  ts->type(f.UniEBOL, "BOL-77");
  ts->type(f.UniEPurchasePrice, "12.50");
  ts->choose(f.UniCBGrade, "B");
  ts->clear();
  ts->click(f.UniBSubmitView);

  EXPECT_EQ(ts->lastMessage(), "3 Item(s) Added to Stock");
  // Column indices in the loop below follow this list: 0 barcode through 19 bclayout_id.
  auto rows = newItems(
      "item_barcode, itemtemplate_id, category_id, subcategory_id, item_type, stock_item_flag, weight, uom, "
      "customer_id, jobnumber, sclocation_id, sclocation_id2, respperson_id, company_id, bol, purchaseprice, "
      "grade_abbreviation, resalescrap, item_name, bclayout_id");
  ASSERT_EQ(rows.rows.size(), 3u);
  std::set<std::string> barcodes;
  // All three rows carry the same values; only the barcode differs. Weight 4.25 is the typed
  // value, not the template's 3.5. Both locations are the session's main location because neither
  // combo was changed. resalescrap R is the template's Sell. bclayout_id 1 is the label combo's
  // key.
  for (auto& r : rows.rows) {
    barcodes.insert(r[0].asString());
    EXPECT_EQ(r[1].asInt64(), 1);
    EXPECT_EQ(r[2].asInt64(), 1);
    EXPECT_EQ(r[3].asInt64(), 1);
    EXPECT_EQ(r[4].asString(), "S");
    EXPECT_EQ(r[5].asString(), "Y");
    EXPECT_DOUBLE_EQ(r[6].asFloat(), 4.25);
    EXPECT_EQ(r[7].asString(), "LBS");
    EXPECT_EQ(r[8].asInt64(), 1);
    EXPECT_EQ(r[9].asInt64(), 1002);
    EXPECT_EQ(r[10].asInt64(), demo::kMainLocationId);
    EXPECT_EQ(r[11].asInt64(), demo::kMainLocationId);
    EXPECT_EQ(r[12].asInt64(), demo::kAdminId);
    EXPECT_EQ(r[13].asInt64(), demo::kCompanyId);
    EXPECT_EQ(r[14].asString(), "BOL-77");
    EXPECT_DOUBLE_EQ(r[15].asFloat(), 12.5);
    EXPECT_EQ(r[16].asString(), "B");
    EXPECT_EQ(r[17].asString(), "R");
    EXPECT_EQ(r[18].asString(), "Latitude 5420 Laptop");
    EXPECT_EQ(r[19].asInt64(), 1);
  }
  // Three entries in the set prove the three barcodes are distinct.
  EXPECT_EQ(barcodes.size(), 3u);
  // The label page of the batch opens, and the batch holds the three items.
  ASSERT_FALSE(f.BarcodeGuid.empty());
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  EXPECT_EQ(ts->openedUrls()[0],
            "https://portal.zorv.example/redirbarcodeprintwin.asp?guid=" + f.BarcodeGuid + "%7C1");
  EXPECT_EQ(conn_->select("SELECT count(*) FROM barcode_label_batch WHERE guid = :g", {{"g", f.BarcodeGuid}})
                .rows[0][0].asInt64(), 3);
  // Submit and Retain empties the boxes and keeps the choices.
  EXPECT_EQ(f.UniEItemName.text(), "");
  EXPECT_EQ(f.UniEWeight.text(), "");
  EXPECT_EQ(f.UniDBLCBUOM.text(), "LBS");
  EXPECT_EQ(f.Template, 1);
}

// Each case books 2 items at weight 2 with an online value of 99, then checks what its button
// leaves. Edit Stock keeps the weight; Submit Similar empties it; Submit More also drops the
// lookups. Every button resets the count to 1 and the online value to "0", keeps the employee, and
// leaves Edit Stock enabled.
TEST_F(IntakeTest, EachSubmitButtonResetsAsItSaysAfterABooking) {
  struct Case { const char* button; const char* weightAfter; const char* countAfter; bool lookupsKept; };
  for (const Case& c : {Case{"UniBEditStock", "2", "1", true}, Case{"UniBSubmitSimilar", "", "1", true},
                        Case{"UniBSubmitMore", "", "1", false}}) {
    SCOPED_TRACE(c.button);
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    chooseTemplate(*ts, "Latitude");
    ts->type(f.UniEWeight, "2");
    ts->type(f.UniEItemCount, "2");
    ts->type(f.UniEOnlineVal, "99");
    // The button is looked up by its control name, so the case table can name it as a string.
    ts->click(*f.findControl(c.button));
    EXPECT_EQ(ts->lastMessage(), "2 Item(s) Added to Stock");
    EXPECT_EQ(f.UniEWeight.text(), c.weightAfter);
    EXPECT_EQ(f.UniEItemCount.text(), c.countAfter);
    EXPECT_EQ(f.UniEOnlineVal.text(), "0");
    EXPECT_EQ(!f.UniDBLCBUOM.keyValue().empty(), c.lookupsKept);
    EXPECT_EQ(f.UniDBLCBEmployee.keyValue(), std::to_string(demo::kAdminId));
    EXPECT_TRUE(f.UniBEditStock.enabled());
  }
  // The three sessions share the test's database, so their bookings add up: 3 cases × 2 items = 6.
  EXPECT_EQ(count(), 6);
}

TEST_F(IntakeTest, EveryItemTypeIsBookedWithItsTemplatesType) {
  struct Case { const char* search; const char* type; const char* resaleScrap; };
  // Each template search maps to the item_type and resalescrap its template books. Letters here
  // are only what the form stored.
  for (const Case& c : {Case{"Latitude", "S", "R"}, Case{"OptiPlex", "C", "E"}, Case{"Mixed Drive", "R", "S"},
                        Case{"Placeholder", "P", "S"}, Case{"Assay", "A", "S"}, Case{"Pickup Service", "V", "E"}}) {
    SCOPED_TRACE(c.search);
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    chooseTemplate(*ts, c.search);
    ts->click(f.UniBSubmitView);
    EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
    // Rows from earlier cases stay. Ordering by item_id descending puts the item just booked
    // first.
    auto r = conn_->select("SELECT item_type, resalescrap, weight FROM item WHERE item_barcode LIKE 'ZV%' "
                           "ORDER BY item_id DESC");
    ASSERT_FALSE(r.rows.empty());
    EXPECT_EQ(r.rows[0][0].asString(), c.type);
    EXPECT_EQ(r.rows[0][1].asString(), c.resaleScrap);
  }
}

// The test needs the current location chosen after the origin.
TEST_F(IntakeTest, OriginLocationIsTheOriginCombosOwnChoice) {
  // Origin and current location share one list: choosing the current location last must not
  // move the origin the intake sends.
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  ts->choose(f.UniDLCBOrigin, std::to_string(demo::kNorthLocationId));
  ts->choose(f.UniDBLCBStoreLoc, std::to_string(demo::kMainLocationId));
  // Likewise the sales unit is the sales-unit combo's, whatever the tare unit shows.
  auto kg = conn_->select("SELECT uom_id FROM salesuom WHERE company_id = 1 AND uom_name = 'KG'").rows[0][0].asString();
  auto ea = conn_->select("SELECT uom_id FROM salesuom WHERE company_id = 1 AND uom_name = 'EA'").rows[0][0].asString();
  // The sales unit is set to EA and the tare unit to KG. uom is left as the template's LBS, so all
  // three columns must come back different.
  ts->choose(f.DbLCBSalesUOM, ea);
  ts->choose(f.UniDBLCBTareWeitUOM, kg);
  ts->click(f.UniBSubmitView);
  auto r = newItems("sclocation_id, sclocation_id2, salesuom, uom, tareweightuom");
  ASSERT_EQ(r.rows.size(), 1u);
  // sclocation_id holds the origin (North) and sclocation_id2 the current location (Main).
  EXPECT_EQ(r.rows[0][0].asInt64(), demo::kNorthLocationId);
  EXPECT_EQ(r.rows[0][1].asInt64(), demo::kMainLocationId);
  EXPECT_EQ(r.rows[0][2].asString(), "EA");
  EXPECT_EQ(r.rows[0][3].asString(), "LBS");
  EXPECT_EQ(r.rows[0][4].asString(), "KG");
}

// ---------------------------------------------------------------- refused intakes

TEST_F(IntakeTest, RefusedIntakesWriteNothingAndKeepWhatWasTyped) {
  struct Case {
    const char* name;
    const char* weight;
    const char* count;
    const char* job;
    bool untickLabel;   // clear the label format with Print Barcode(s) ticked
    const char* message;
  };
  // Messages are matched as substrings (see the find below). Examples: "1e999" overflows a double,
  // so it is reported as not a number rather than as too large. "99999999999999999999" is beyond
  // the integer range and is reported as not a whole number. 5000 exceeds the cap of 1000.
  const Case cases[] = {
      {"no label layout", "2", "1", "", true, "You need to slect a Barcode layout"},
      {"weight no number", "2kg", "1", "", false, "Weight must be a number: \"2kg\""},
      {"weight negative", "-1", "1", "", false, "Weight cannot be negative."},
      {"weight overflow", "1e999", "1", "", false, "Weight must be a number: \"1e999\""},
      {"count zero", "2", "0", "", false, "Item Count must be at least 1."},
      {"count negative", "2", "-3", "", false, "Item Count cannot be negative."},
      {"count decimal", "2", "2.5", "", false, "Item Count must be a whole number: \"2.5\""},
      {"count huge", "2", "5000", "", false, "At most 1000 items can be added at once."},
      {"count beyond integers", "2", "99999999999999999999", "", false,
       "Item Count must be a whole number: \"99999999999999999999\""},
      {"job of nobody", "2", "1", "5001", false, "Job 5001 is not a job of this company."},
      {"job no number", "2", "1", "J-1", false, "Job # must be a whole number: \"J-1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    chooseTemplate(*ts, "Latitude");
    // Print Barcode is ticked by default, so clearing the label combo leaves a booking that needs
    // a layout and has none.
    if (c.untickLabel) ts->choose(f.UniDBLCBLabel, "");
    ts->type(f.UniEWeight, c.weight);
    ts->type(f.UniEItemCount, c.count);
    // An empty job string leaves the job box empty, so only the job cases reach the job checks.
    ts->type(f.UniJobNo, c.job);
    ts->type(f.UniEBOL, "BOL-1");
    ts->clear();
    ts->click(f.UniBSubmitSimilar);
    EXPECT_NE(ts->lastMessage().find(c.message), std::string::npos) << ts->lastMessage();
    // A refusal books nothing, keeps every typed value and the template's name, and opens no label
    // page.
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(f.UniEWeight.text(), c.weight);
    EXPECT_EQ(f.UniEItemCount.text(), c.count);
    EXPECT_EQ(f.UniEBOL.text(), "BOL-1");
    EXPECT_EQ(f.UniEItemName.text(), "Latitude 5420 Laptop");
    EXPECT_TRUE(ts->openedUrls().empty());
  }
}

TEST_F(IntakeTest, WeightEdgesThatAreBooked) {
  // Zero, a tiny weight, one padded with spaces and a large one are all booked. std::stod skips
  // leading whitespace, so "  7.5 " is expected back as 7.5.
  for (const char* w : {"0", "0.001", "  7.5 ", "123456789.5"}) {
    SCOPED_TRACE(w);
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    chooseTemplate(*ts, "Latitude");
    ts->type(f.UniEWeight, w);
    ts->click(f.UniBSubmitView);
    EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
    auto r = conn_->select("SELECT weight FROM item WHERE item_barcode LIKE 'ZV%' ORDER BY item_id DESC");
    // Zero weight is booked here by Submit and Retain, while Edit Stock refuses it (see
    // SubmitChangesRefusesZeroWeightWithoutCalling).
    EXPECT_DOUBLE_EQ(r.rows[0][0].asFloat(), std::stod(w));
  }
}

TEST_F(IntakeTest, EmptyBoxesTakeTheirDefaults) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  // Empties weight, count, tare, internal value and carbon in one loop. An empty count still books
  // one item, as the message below shows.
  for (auto* e : {&f.UniEWeight, &f.UniEItemCount, &f.UniETare, &f.UniEInternalVal, &f.UniECarbon}) ts->type(*e, "");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  auto r = newItems("weight, tareweight, internal_value, carbon_footprint");
  ASSERT_EQ(r.rows.size(), 1u);
  // An empty weight is booked as 1.0 and an empty tare as 0.0.
  EXPECT_DOUBLE_EQ(r.rows[0][0].asFloat(), 1.0);
  EXPECT_DOUBLE_EQ(r.rows[0][1].asFloat(), 0.0);
}

TEST_F(IntakeTest, SubmitChangesRefusesZeroWeightWithoutCalling) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  ts->type(f.UniEWeight, "0");
  ts->type(f.UniEOnlineVal, "40");
  ts->click(f.UniBEditStock);
  // Edit Stock refuses zero weight with its own message. The online value stays 40, whereas a
  // successful booking resets it to "0" (see EachSubmitButtonResetsAsItSaysAfterABooking).
  EXPECT_EQ(ts->lastMessage(), "Item weight cannot be zero");
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(f.UniEOnlineVal.text(), "40");
  EXPECT_TRUE(f.UniBEditStock.enabled());
}

TEST_F(IntakeTest, NoTemplateChosenIsRefused) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  // Print Barcode is unticked so the label-layout refusal cannot be the one reported. What remains
  // is the refusal for a missing category.
  ts->check(f.UniCBBarcode, false);
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(),
            "Something went wrong on adding the Category on our end. Please reopen the Add Stock Page and try again.");
  EXPECT_EQ(count(), 0);
}

TEST_F(IntakeTest, CountAboveOneWithASerialWarnsAndEmptiesTheSerial) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  // The warning comes when the count is typed, not on submit. It empties the serial, so all 5
  // items are booked with a NULL serial number.
  ts->type(f.UniESerial, "SN-1");
  ts->type(f.UniEItemCount, "5");
  EXPECT_EQ(ts->lastMessage(), "Warning! If the count is more than 1, use Add Multiple instead");
  EXPECT_EQ(f.UniESerial.text(), "");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "5 Item(s) Added to Stock");
  EXPECT_EQ(count("serial_number IS NULL"), 5);
}

// ---------------------------------------------------------------- customer, job and what the form shows

TEST_F(IntakeTest, ChoosingAnotherCustomerDropsTheJobOfTheFirst) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  ts->type(f.UniESearchCustomer, "Acme");
  ts->dblClick(f.UniDBGCustomers, 1);
  ts->choose(f.UniDBLCBJobNo, "1002");
  ASSERT_EQ(f.UniJobNo.text(), "1002");
  // Choosing customer 2 clears both the job box and the job combo. The job of customer 1 is
  // therefore not booked with customer 2 (first row: customer 2, NULL job).
  ts->type(f.UniESearchCustomer, "Brightline");
  ts->dblClick(f.UniDBGCustomers, 1);
  EXPECT_EQ(f.Customerid, 2);
  EXPECT_EQ(f.UniJobNo.text(), "");
  EXPECT_EQ(f.UniDBLCBJobNo.keyValue(), "");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  // Then one of the new customer's own jobs.
  ts->choose(f.UniDBLCBJobNo, "1005");
  chooseTemplate(*ts, "Latitude");
  ts->click(f.UniBSubmitView);
  auto r = newItems("customer_id, jobnumber");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][0].asInt64(), 2);
  EXPECT_TRUE(r.rows[0][1].isNull());
  EXPECT_EQ(r.rows[1][0].asInt64(), 2);
  EXPECT_EQ(r.rows[1][1].asInt64(), 1005);
}

// The template's R2 texts are booked when the R2 lists do not hold them, the verbiage as well
// as the other three.
TEST_F(IntakeTest, TemplateR2TextsOutsideTheListsAreBooked) {
  // Sets all four R2 texts of template 1 to values the R2 lists do not offer.
  conn_->execute("UPDATE itemtemplate SET r2v3verbage = 'Custom verbiage', r2productfunctionality = 'Custom function', "
                 "r2cosmeticdescription = 'Custom cosmetic', datasanitizationstatus = 'Custom wipe' WHERE itemtemplate_id = 1");
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  auto r = newItems("r2v3verbage, r2productfunctionality, r2cosmeticdescription, datasanitizationstatus");
  ASSERT_EQ(r.rows.size(), 1u);
  const char* want[] = {"Custom verbiage", "Custom function", "Custom cosmetic", "Custom wipe"};
  // Streaming k names the failing column index if one differs.
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(r.rows[0][k].asString(), want[k]) << k;
}

// "Submit and Clear Values" shows an empty form: the next submit books nothing until a template
// is chosen again, and then books it without the old customer.
TEST_F(IntakeTest, ClearValuesForgetsTheCustomerAndTemplateItStopsShowing) {
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  ts->check(f.UniCBBarcode, false);
  ts->type(f.UniESearchCustomer, "Acme");
  ts->dblClick(f.UniDBGCustomers, 1);
  ts->choose(f.UniDBLCBJobNo, "1002");
  chooseTemplate(*ts, "Latitude");
  // UniBSubmitMore is the Submit and Clear Values button. After it, the customer, template and
  // their ids are reset. Without a customer the free job box shows again instead of the job combo.
  ts->click(f.UniBSubmitMore);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  EXPECT_EQ(f.UniESearchCustomer.text(), "");
  EXPECT_EQ(f.UniDBLCBTemplate.keyValue(), "");
  EXPECT_EQ(f.Customerid, 0);
  EXPECT_EQ(f.Template, 0);
  EXPECT_TRUE(f.UniJobNo.visible());
  EXPECT_FALSE(f.UniDBLCBJobNo.visible());
  ts->clear();
  ts->click(f.UniBSubmitView);
  // With no template the next submit is refused as a missing category, and the count stays at the
  // 1 item booked before.
  EXPECT_EQ(ts->lastMessage(),
            "Something went wrong on adding the Category on our end. Please reopen the Add Stock Page and try again.");
  EXPECT_EQ(count(), 1);
  chooseTemplate(*ts, "IP Phone");
  ts->click(f.UniBSubmitView);
  auto r = newItems("itemtemplate_id, customer_id, jobnumber");
  ASSERT_EQ(r.rows.size(), 2u);
  // The first booking kept customer 1 and job 1002. The second, IP Phone (template 8), has neither
  // customer nor job.
  EXPECT_EQ(r.rows[0][1].asInt64(), 1);
  EXPECT_EQ(r.rows[0][2].asInt64(), 1002);
  EXPECT_EQ(r.rows[1][0].asInt64(), 8);
  EXPECT_TRUE(r.rows[1][1].isNull());
  EXPECT_TRUE(r.rows[1][2].isNull());
}

// Weights and counts cannot be negative; money values and the carbon figure can. A carbon figure
// beyond a whole number's range is refused as such.
TEST_F(IntakeTest, SignsAndRangesOfTheValueBoxes) {
  struct Case {
    const char* box;
    const char* text;
    const char* message;   // "" when booked
    const char* column;    // read back when booked
    double stored;
  };
  // An empty message means booked. Carbon: ±1e19 is refused as too large. -12.7 is stored as -12,
  // so the fraction is dropped toward zero rather than rounded to -13. 2147483647, the largest
  // 32-bit signed int, is booked exactly. Money values accept negatives; tare, weight and piece
  // count refuse them.
  const Case cases[] = {
      {"UniECarbon", "1e19", "Carbon Footprint is too large: \"1e19\"", "", 0},
      {"UniECarbon", "-1e19", "Carbon Footprint is too large: \"-1e19\"", "", 0},
      {"UniECarbon", "-12.7", "", "carbon_footprint", -12},
      {"UniECarbon", "2147483647", "", "carbon_footprint", 2147483647.0},
      {"UniEInternalVal", "-5.25", "", "internal_value", -5.25},
      {"UniETargetVal", "-3", "", "target_value", -3},
      {"UniEOnlineVal", "-2", "", "ebay_value", -2},
      {"UniEPurchasePrice", "-1.5", "", "purchaseprice", -1.5},
      {"UniETare", "-1", "Tare cannot be negative.", "", 0},
      {"UniEWeight", "-0.5", "Weight cannot be negative.", "", 0},
      {"UniEPieceCount", "-2", "Piece Count cannot be negative.", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    // Each case starts from no ZV items, so count() is 0 after a refusal and newItems holds just
    // this case's row.
    conn_->execute("DELETE FROM item WHERE item_barcode LIKE 'ZV%'");
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    chooseTemplate(*ts, "Latitude");
    // The box is found by name. The ASSERT stops the case if the name does not resolve to an edit
    // box.
    auto* box = dynamic_cast<web::Edit*>(f.findControl(c.box));
    ASSERT_NE(box, nullptr);
    ts->run([&] { box->setEnabled(true); });   // the piece count box opens by a double click
    ts->type(*box, c.text);
    ts->clear();
    ts->click(f.UniBSubmitView);
    if (*c.message) {
      EXPECT_EQ(ts->lastMessage(), c.message);
      EXPECT_EQ(count(), 0);
      continue;
    }
    EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
    auto r = newItems(c.column);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.rows[0][0].asFloat(), c.stored);
  }
}

TEST_F(IntakeTest, ATemplateWithANegativeCarbonFigureBooksItUnchanged) {
  // Negative carbon and target values set on template 1 itself. They are shown as "-40" and booked
  // unchanged.
  conn_->execute("UPDATE itemtemplate SET carbon_footprint = -40, target_value = -15 WHERE itemtemplate_id = 1");
  auto ts = start();
  auto& f = ts->form<TUniFormAddStock>();
  chooseTemplate(*ts, "Latitude");
  EXPECT_EQ(f.UniECarbon.text(), "-40");
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  auto r = newItems("carbon_footprint, target_value");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_DOUBLE_EQ(r.rows[0][0].asFloat(), -40);
  EXPECT_DOUBLE_EQ(r.rows[0][1].asFloat(), -15);
}

// Search lengths count characters as the user sees them: two-byte letters count once.
TEST_F(IntakeTest, SearchLengthsCountCharactersNotBytes) {
  // Ä and Ü each take two bytes in UTF-8. Customer search starts at four characters: "Ärz" is 3
  // characters (4 bytes) and must not search, "Ärzt" must. Template search starts at two: "Ü" is 1
  // character (2 bytes) and must not search, "Üb" must. Counting bytes would start both searches
  // one case early.
  conn_->execute("UPDATE customer SET customer_name = '\u00c4rzte Klinik' WHERE customer_id = 2");
  conn_->execute("UPDATE itemtemplate SET itemtemplate_name = '\u00dcberLaptop' WHERE itemtemplate_id = 1");
  struct Case {
    const char* box;
    std::string text;
    bool searches;
  };
  const Case cases[] = {
      {"UniESearchCustomer", "\u00c4rz", false}, {"UniESearchCustomer", "\u00c4rzt", true},
      {"UniESearchTemplates", "\u00dc", false},   {"UniESearchTemplates", "\u00dcb", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    auto ts = start();
    auto& f = ts->form<TUniFormAddStock>();
    auto* box = dynamic_cast<web::Edit*>(f.findControl(c.box));
    ASSERT_NE(box, nullptr);
    ts->type(*box, c.text);
    EXPECT_EQ(f.UniPanelLookups.visible(), c.searches);
    if (!c.searches) continue;
    // Picks the result set of the box that was typed into. The renamed row is the only match,
    // hence one record.
    auto& found = std::string(c.box) == "UniESearchCustomer" ? f.UniSPCustomers : f.UniSPTemplateSearch;
    ASSERT_EQ(found.recordCount(), 1);
  }
}

// ---------------------------------------------------------------- the procedure

class IntakeProcedureTest : public IntakeTest {
 protected:
  // A valid intake of one Latitude for the demo tenant; tests change what they need.
  void prepare(data::StoredProc& sp) {
    // Sets up a valid one-item intake of template 1 for the demo tenant, using the procedure's
    // parameter names. Each test then overrides only the parameters it examines.
    sp.setStoredProcName("UNIGUI_Add_Itemmultiple;1");
    sp.prepare();
    // Sets a parameter by name; the names here must match the procedure's.
    auto set = [&sp](const char* n, data::Value v) { sp.paramByName(n).setValue(std::move(v)); };
    set("CategoryID", 1);
    set("SubCategoryID", 1);
    set("itemtemplateid", 1);
    set("ItemType", "S");
    set("LocationID", 1);
    set("StoreLocationID", 1);
    set("RespPersonID", demo::kAdminId);
    set("company_id", demo::kCompanyId);
    set("noofitems", 1);
    set("weight", 3.5);
    set("uom", "LBS");
    set("resalescrap", "R");
    set("stkaddedon", "2024-05-06 10:11:12");
  }
};

TEST_F(IntakeProcedureTest, ForeignIdsAreRefusedAndWriteNothing) {
  struct Case { const char* param; data::Value value; const char* message; };
  // Each case changes one parameter of the valid baseline and expects a refusal naming the
  // problem. Template 16 and layout 3 are the ones the other tenant books in
  // OtherTenantSearchesAndBooksOnlyItsOwnCatalogue. SubCategoryID 2 is not template 1's
  // subcategory. "X" is outside R, S and E.
  const Case cases[] = {
      {"itemtemplateid", 16, "does not belong to this company"},
      {"custid", 9, "Customer 9 does not belong to this company"},
      {"LocationID", demo::kOtherLocationId, "does not belong to this company"},
      {"RespPersonID", demo::kOtherAdminId, "does not belong to this company"},
      {"layout_id", 3, "does not belong to this company"},
      {"SubCategoryID", 2, "is not in subcategory"},
      {"resalescrap", "X", "Resale or scrap is R, S or E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    data::StoredProc sp(conn_.get());
    prepare(sp);
    sp.paramByName(c.param).setValue(c.value);
    try {
      sp.execProc();
      // Reached only if execProc did not throw, which marks the case failed.
      ADD_FAILURE() << "accepted";
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(count(), 0);
  }
}

// The job an intake names belongs to its customer: a job of another customer is refused, and a
// job without a chosen customer books the job's customer.
TEST_F(IntakeProcedureTest, AJobOfAnotherCustomerIsRefused) {
  struct Case {
    data::Value customer, job;
    const char* refusal;   // "" when booked
    int64_t bookedCustomer;
  };
  // Without a customer (null), job 1004 books its own customer, 2. With customer 1 or 2, a job of
  // the other customer is refused. Job 5001 is refused as not belonging to the company at all.
  const Case cases[] = {
      {1, 1002, "", 1},
      {data::Value(), 1004, "", 2},
      {1, 1004, "Job 1004 belongs to another customer", 0},
      {2, 1002, "Job 1002 belongs to another customer", 0},
      {1, 5001, "Job 5001 is not a job of this company", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.customer.asString() + " / " + c.job.asString());
    conn_->execute("DELETE FROM item WHERE item_barcode LIKE 'ZV%'");
    data::StoredProc sp(conn_.get());
    prepare(sp);
    sp.paramByName("custid").setValue(c.customer);
    sp.paramByName("jobnumber").setValue(c.job);
    if (*c.refusal) {
      try {
        sp.execProc();
        ADD_FAILURE() << "accepted";
      } catch (const data::DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      }
      EXPECT_EQ(count(), 0);
      continue;
    }
    sp.execProc();
    auto r = newItems("customer_id, jobnumber");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].asInt64(), c.bookedCustomer);
    EXPECT_EQ(r.rows[0][1].asInt64(), c.job.asInt64());
  }
}

// Weights, tare and piece counts are refused below zero; money values and carbon are booked.
TEST_F(IntakeProcedureTest, NegativeMoneyAndCarbonAreBookedNegativeWeightsAreNot) {
  struct Case {
    const char* param;
    const char* column;   // "" when refused
  };
  // Each parameter alone is set to -7. The five money and carbon values are booked as -7; weight,
  // tare and piece count make execProc throw and book nothing.
  const Case cases[] = {
      {"InternalValue", "internal_value"}, {"TargetValue", "target_value"}, {"EbayValue", "ebay_value"},
      {"purchaseprice", "purchaseprice"},  {"carbon_footprint", "carbon_footprint"},
      {"weight", ""}, {"tareweight", ""}, {"piececount", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param);
    conn_->execute("DELETE FROM item WHERE item_barcode LIKE 'ZV%'");
    data::StoredProc sp(conn_.get());
    prepare(sp);
    sp.paramByName(c.param).setValue(data::Value(-7));
    if (!*c.column) {
      EXPECT_THROW(sp.execProc(), data::DatabaseError);
      EXPECT_EQ(count(), 0);
      continue;
    }
    sp.execProc();
    auto r = newItems(c.column);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_DOUBLE_EQ(r.rows[0][0].asFloat(), -7);
  }
}

TEST_F(IntakeProcedureTest, ItemsOfOneCallAreAllOrNone) {
  // The fourth item of the call fails; the three before it must not stay.
  if (testsupport::usingPostgres()) {
    conn_->executeScript(
        "CREATE FUNCTION fail_fourth() RETURNS trigger AS $$ BEGIN "
        "IF (SELECT count(*) FROM item WHERE item_barcode LIKE 'ZV%') >= 3 THEN RAISE EXCEPTION 'disk full'; "
        "END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
        "CREATE TRIGGER t_fail_fourth BEFORE INSERT ON item FOR EACH ROW EXECUTE FUNCTION fail_fourth();");
  } else {
    conn_->executeScript(
        "CREATE TRIGGER t_fail_fourth BEFORE INSERT ON item WHEN (SELECT count(*) FROM item "
        "WHERE item_barcode LIKE 'ZV%') >= 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  }
  data::StoredProc sp(conn_.get());
  prepare(sp);
  // Asks for 5 items, so the failure comes mid-call. Afterwards neither the three earlier items
  // nor any batch label rows may remain.
  sp.paramByName("noofitems").setAsInteger(5);
  EXPECT_THROW(sp.execProc(), data::DatabaseError);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(conn_->select("SELECT count(*) FROM barcode_label_batch").rows[0][0].asInt64(), 0);
}

TEST_F(IntakeProcedureTest, StagedSerialsTestsAndDeductionsAreConsumed) {
  // Serial batch S1 holds two serials for company 1. S2 and company 2's S1 must be left alone.
  conn_->execute("INSERT INTO serialno_temp (company_id, guid, serialno) VALUES (1, 'S1', 'AAA'), (1, 'S1', 'BBB'), "
                 "(1, 'S2', 'ZZZ'), (2, 'S1', 'OTHER')");
  conn_->execute("INSERT INTO testconditions_temp (company_id, guid, testconditions_id, respperson_id) "
                 "VALUES (1, 'T1', 1, 1), (1, 'T1', 2, 1)");
  conn_->execute("INSERT INTO deductions_temp (company_id, guid, deduction_description_id, respperson_id) "
                 "VALUES (1, 'D1', 3, 1)");
  data::StoredProc sp(conn_.get());
  prepare(sp);
  // Seven items are asked for, but the call books one item per serial of S1 for company 1 and
  // returns 2.
  sp.paramByName("noofitems").setAsInteger(7);   // the batch decides the count
  sp.paramByName("snoguid").setAsString("S1");
  sp.paramByName("testguid").setAsString("T1");
  sp.paramByName("dednsguid").setAsString("D1");
  sp.execProc();
  EXPECT_EQ(sp.paramByName("RETURN_VALUE").asInteger(), 2);
  auto r = newItems("serial_number, item_id");
  ASSERT_EQ(r.rows.size(), 2u);
  // Serials are taken in order: AAA goes to the lower item id.
  EXPECT_EQ(r.rows[0][0].asString(), "AAA");
  EXPECT_EQ(r.rows[1][0].asString(), "BBB");
  // Every item gets both staged test conditions of T1 and the one deduction of D1.
  for (auto& row : r.rows) {
    EXPECT_EQ(conn_->select("SELECT count(*) FROM manual_testresults WHERE item_id = :i", {{"i", row[1]}})
                  .rows[0][0].asInt64(), 2);
    EXPECT_EQ(conn_->select("SELECT count(*) FROM item_deductions WHERE item_id = :i", {{"i", row[1]}})
                  .rows[0][0].asInt64(), 1);
  }
  // S2 and the other tenant's batch of the same key stay.
  EXPECT_EQ(conn_->select("SELECT count(*) FROM serialno_temp").rows[0][0].asInt64(), 2);
  EXPECT_EQ(conn_->select("SELECT count(*) FROM testconditions_temp").rows[0][0].asInt64(), 0);
  EXPECT_EQ(conn_->select("SELECT count(*) FROM deductions_temp").rows[0][0].asInt64(), 0);
}

// ---------------------------------------------------------------- tenants

TEST_F(IntakeTest, OtherTenantSearchesAndBooksOnlyItsOwnCatalogue) {
  const std::string guid = "9A1B2C3D-0000-4000-8000-000000000002";
  // A session row for company 2 with its own admin and location, handed over by this guid.
  conn_->execute("INSERT INTO unigui_usersession (guid, username, company_id, respperson_id, sclocation_id, e_first) "
                 "VALUES (:g, :u, 2, :r, :l, 'Otto')",
                 {{"g", guid}, {"u", demo::kOtherAdminEmail}, {"r", demo::kOtherAdminId}, {"l", demo::kOtherLocationId}});
  auto ts = start(guid);
  auto& f = ts->form<TUniFormAddStock>();
  ts->enter(f.UniESearchTemplates);
  // "La" is two characters, enough to search. Only company 2's own template, 16, is found.
  ts->type(f.UniESearchTemplates, "La");
  ASSERT_EQ(f.UniSPTemplateSearch.recordCount(), 1);   // company 1's Latitude is not offered
  ts->dblClick(f.UniDBGTemplates, 1);
  EXPECT_EQ(f.Template, 16);
  ts->type(f.UniESearchCustomer, "Acme");
  // Acme is company 1's customer, so this tenant's search finds nothing, and the booking goes
  // ahead without a customer.
  EXPECT_EQ(f.UniSPCustomers.recordCount(), 0);
  ts->click(f.UniBSubmitView);
  EXPECT_EQ(ts->lastMessage(), "1 Item(s) Added to Stock");
  auto r = newItems("company_id, itemtemplate_id, sclocation_id2, bclayout_id");
  ASSERT_EQ(r.rows.size(), 1u);
  // The item is booked under company 2 with its template, its location and its label layout 3.
  EXPECT_EQ(r.rows[0][0].asInt64(), demo::kOtherCompanyId);
  EXPECT_EQ(r.rows[0][1].asInt64(), 16);
  EXPECT_EQ(r.rows[0][2].asInt64(), demo::kOtherLocationId);
  EXPECT_EQ(r.rows[0][3].asInt64(), 3);
}

TEST_F(IntakeTest, HubMenuOpensAddStock) {
  // Starts on the hub form itself ("Other" is not Add Stock), so only the menu item's click can
  // open Add Stock.
  auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(
      {{"guid", demo::kHandOverGuid}, {"form", "Other"}}));
  ts->click(ts->form<TBrindlework>().AddStock1);
  EXPECT_TRUE(ts->form<TUniFormAddStock>().showing());
}

}  // namespace
