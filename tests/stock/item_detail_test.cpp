// Item Detail from the hub's hidden "Item" entry: the grid on the listing's older call (and the
// listing's two call forms), editing and posting the record, and the customer change after a
// barcode search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo_returns.h"
#include "platform/data/procedures.h"
#include "session/dates.h"
#include "stock/item_detail_form.h"
#include "stock/item_properties_form.h"
#include "tests/stock/dataset_rows.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;

// A commodity with a barcode long enough for the barcode search.
constexpr const char* kLongBarcode = "DMK-LONG-0001";

// Adds one item with a long barcode to the fixture's database and opens Item Detail through the
// hub; the helpers read the grid's dataset by 1-based row.
class ItemDetailTest : public MaintainStockTest {
 protected:
  // Copies DMK00001's company, category, subcategory, template and customer into a new in-stock
  // item added today, so it lies inside the form's default month and shares that item's customer.
  void SetUp() override {
    // A connection of its own on the fixture's database, which already exists because db_ is
    // initialised when the fixture object is built, before SetUp runs.
    data::Connection c(db_.uri());
    c.execute("INSERT INTO item (company_id, item_barcode, item_name, category_id, subcategory_id, itemtemplate_id, "
              "item_type, stock_item_flag, sclocation_id, sclocation_id2, stockadded_on, customer_id) "
              "SELECT company_id, :b, 'Long Bale', category_id, subcategory_id, itemtemplate_id, 'S', 'Y', 1, 1, :d, "
              "customer_id FROM item WHERE item_barcode = 'DMK00001'",
              {{"b", kLongBarcode}, {"d", isoToday()}});
  }
  // The entry must start hidden, so it cannot be clicked as a user would; its handler is run
  // inside the session instead, and the session then holds the form it shows.
  TuniFormItem& open(TestSession& ts) {
    auto& hub = ts.form<TBrindlework>();
    EXPECT_FALSE(hub.Item1.visible());
    ts.run([&] { hub.Item1.onClick(); });
    return ts.form<TuniFormItem>();
  }
  // Barcodes of every row, sorted, so comparisons ignore the grid's own order.
  static std::vector<std::string> listed(data::Dataset& ds) {
    std::vector<std::string> out;
    const int col = ds.field("item_barcode").index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    std::sort(out.begin(), out.end());
    return out;
  }
  static int listedRow(data::Dataset& ds, const std::string& barcode) { return rowWhere(ds, "item_barcode", barcode); }
};

// Default dates run from a month before today up to today. Typing From as ten days ago keeps
// today's long item, DMK00001 and DMK00002. Typing To as five days ago then drops today's item and
// DMK00001, which leaves DMK00002. Each typed date relists the grid without a refresh click.
TEST_F(ItemDetailTest, TheGridListsTheCompanysCommoditiesOfThePickersMonth) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  EXPECT_TRUE(f.showing());
  EXPECT_TRUE(f.maximized());
  EXPECT_EQ(f.caption(), "Item Detail");
  EXPECT_EQ(f.UniPCItem.activePage(), &f.UniTSGrid);
  EXPECT_EQ(f.UniDTPTo.date(), isoToday());
  EXPECT_EQ(f.UniDTPFrom.date(), monthBefore(isoToday()));
  // Six demo commodities added 4 to 24 days ago, and the fixture's.
  EXPECT_EQ(listed(f.UniSPGrid), (std::vector<std::string>{"DMK-LONG-0001", "DMK00001", "DMK00002", "DMK00003",
                                                           "DMK00004", "DMK00005", "DMK00006"}));
  EXPECT_FALSE(f.UniDBGStock.columnByField("item_id")->visible);
  // n_company falls back to the customer's name when the customer has none.
  EXPECT_EQ(f.UniSPGrid.rowValue(1, f.UniSPGrid.field("n_company").index()).asString(),
            value("SELECT COALESCE(c.n_company, c.customer_name) FROM item i JOIN customer c ON c.customer_id = i.customer_id "
                  "WHERE i.item_barcode = 'DMK00001'"));
  ts->type(f.UniDTPFrom, db::isoDateFromToday(-10));
  EXPECT_EQ(listed(f.UniSPGrid), (std::vector<std::string>{"DMK-LONG-0001", "DMK00001", "DMK00002"}));
  ts->type(f.UniDTPTo, db::isoDateFromToday(-5));
  EXPECT_EQ(listed(f.UniSPGrid), (std::vector<std::string>{"DMK00002"}));
}

// The listing takes the batch GUID alone (Maintain Stock) or the thirteen values (empty ones add
// no condition); another company's id lists that company only.
TEST_F(ItemDetailTest, TheListingTakesEitherParameterList) {
  data::Connection conn(db_.uri());
  struct Case {
    const char* name;
    data::Binds params;
    size_t rows;
  };
  // Dates wide enough that only the other parameters narrow the rows.
  const std::string from = "2000-01-01", to = "2099-12-31";
  const std::vector<Case> cases = {
      {"commodities", {{"company_id", data::Value(1LL)}, {"category_name", data::Value("Commodities")},
                       {"fromdate", data::Value(from)}, {"todate", data::Value(to)}}, 7},
      {"barcode", {{"company_id", data::Value(1LL)}, {"Item_barcode", data::Value("DM000001")}}, 1},
      {"other company's barcode", {{"company_id", data::Value(1LL)}, {"Item_barcode", data::Value("OT000001")}}, 0},
      {"job and status", {{"company_id", data::Value(2LL)}, {"jobno", data::Value(5001LL)}, {"stockitemflag", data::Value("S")}}, 8},
      {"hostile name", {{"company_id", data::Value(1LL)}, {"category_name", data::Value("x' OR '1'='1")}}, 0},
      {"unknown guid", {{"guid", data::Value("NO-SUCH-GUID")}}, 0},
  };
  // Each case gets a new parameter list holding only its own names, so the other parameters stay
  // unset.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data::Params p;
    for (const auto& [name, v] : c.params) p.add(name).setValue(v);
    auto rows = data::ProcedureCatalog::instance().call(conn, "UNIGUI_usp_fetch_item_with_conditions;1", p);
    // Stops the case when the call yields no result, before its rows are read.
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->rows.size(), c.rows);
  }
}

// Clicking a row records its item id in the session's user record. Editing is enabled only on the
// item tab, where the search box and dates are disabled. One button both starts editing and saves,
// switching its caption each time.
TEST_F(ItemDetailTest, EditItemPostsTheRecordOfTheGridRow) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  ts->cellClick(f.UniDBGStock, listedRow(f.UniSPGrid, "DMK00003"));
  EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.StartItem, value("SELECT item_id FROM item WHERE item_barcode = 'DMK00003'"));
  EXPECT_FALSE(f.UniBEditItem.enabled());
  ts->selectTab(f.UniTSItem);
  EXPECT_TRUE(f.UniBEditItem.enabled());
  EXPECT_FALSE(f.UniESearchBarcode.enabled());
  EXPECT_FALSE(f.UniDTPFrom.enabled());
  EXPECT_EQ(f.UniDBEBarcode.text(), "DMK00003");
  ts->click(f.UniBEditItem);
  EXPECT_EQ(f.UniBEditItem.caption(), "Save Changes");
  // Angle brackets and quotes must be stored exactly as typed.
  ts->type(f.UniDBEItemName, "Copper <Bale> 'B'");
  ts->type(f.UniDBEWeight, "321.5");
  ts->choose(f.UniDBCBResaleScrap, "R");
  ts->click(f.UniBEditItem);
  EXPECT_EQ(f.UniBEditItem.caption(), "Edit Item");
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(value("SELECT item_name || '/' || CAST(weight AS VARCHAR(20)) || '/' || resalescrap FROM item "
                  "WHERE item_barcode = 'DMK00003'"),
            "Copper <Bale> 'B'/321.5/R");
  // The literal doubles the quote, so exactly one row must carry the name; this also shows that no
  // other item was renamed.
  EXPECT_EQ(value("SELECT COUNT(*) FROM item WHERE item_name = 'Copper <Bale> ''B'''"), "1");
  // Back on the grid tab the edit button and the barcode search switch back.
  ts->selectTab(f.UniTSGrid);
  EXPECT_FALSE(f.UniBEditItem.enabled());
  EXPECT_TRUE(f.UniESearchBarcode.enabled());
}

// The barcode search moves the grid without a click; the customer goes to that row's item.
TEST_F(ItemDetailTest, CustomerChangeAfterABarcodeSearchGoesToTheFoundItem) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  ts->cellClick(f.UniDBGStock, listedRow(f.UniSPGrid, "DMK00002"));
  // COALESCE gives "0" when the item has no customer, so the comparison at the end also works on a
  // null.
  const std::string clicked = value("SELECT COALESCE(customer_id, 0) FROM item WHERE item_barcode = 'DMK00002'");
  ts->type(f.UniESearchBarcode, "DMK-LONG-");   // 9 characters: no search
  EXPECT_EQ(f.UniSPGrid.field("item_barcode").asString(), "DMK00002");
  // The full 13-character barcode moves the dataset's current row to the long item without any
  // grid click.
  ts->type(f.UniESearchBarcode, kLongBarcode);
  EXPECT_EQ(f.UniSPGrid.field("item_barcode").asString(), kLongBarcode);
  ts->selectTab(f.UniTSItem);
  // Clicking the customer label sets ChangeCust and opens the lookup panel.
  ts->click(f.UniLCustomer);
  EXPECT_TRUE(f.ChangeCust);
  EXPECT_TRUE(f.UniPCustomer.visible());
  ts->type(f.UniESearchCust, "city");
  EXPECT_EQ(f.UniSPLookupCustomer.field("CustomerName").asString(), "City of Riverton");
  const std::string city = f.UniSPLookupCustomer.field("CUSTOMER_ID").asString();
  // Double-clicking the lookup's current record assigns that customer. It must go to the item the
  // search found, not to DMK00002, which was clicked, and the grid must stay on the found row.
  ts->dblClick(f.UniDBGridCustomer, f.UniSPLookupCustomer.recNo());
  EXPECT_FALSE(f.UniPCustomer.visible());
  EXPECT_EQ(value("SELECT customer_id FROM item WHERE item_barcode = :b", {{"b", kLongBarcode}}), city);
  EXPECT_EQ(value("SELECT COALESCE(customer_id, 0) FROM item WHERE item_barcode = 'DMK00002'"), clicked);
  EXPECT_EQ(f.UniSPGrid.field("item_barcode").asString(), kLongBarcode);
  EXPECT_EQ(f.UniECustomerName.text(), "City of Riverton");
}

TEST_F(ItemDetailTest, PositionAndDeductionsButtons) {
  auto ts = loggedIn();
  auto& f = open(*ts);
  ts->click(f.UniBPosition);
  EXPECT_TRUE(f.UniPPosition.visible());
  ts->type(f.UniEPosition, "POS-A-01-R1-C1");
  ts->click(f.UniButton1);
  EXPECT_FALSE(f.UniPPosition.visible());
  // The count covers every DMK item, so the check fails if confirming a position writes a rack
  // name to any of them.
  EXPECT_EQ(value("SELECT COUNT(*) FROM item WHERE rack_name IS NOT NULL AND item_barcode LIKE 'DMK%'"), "0");
  // Opened from here, the properties form is not modal and starts with an empty barcode.
  ts->click(f.UniBDeductions);
  auto& props = ts->form<TUniFormItemProperties>();
  EXPECT_TRUE(props.showing());
  EXPECT_FALSE(props.modal());
  EXPECT_EQ(props.UniEBarcode.text(), "");
  // Messages are cleared before each action so that lastMessage shows only what that action
  // produced.
  ts->clear();
  ts->closeForm(props);
  EXPECT_EQ(ts->lastMessage(), "");
  ts->clear();
  ts->click(f.UniBQuickSale);
  EXPECT_EQ(ts->lastMessage(), "");
}

}  // namespace
