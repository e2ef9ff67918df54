// Selling a staged batch (customer pick, pricing, the three update ranges, sorting, finalising
// into items, sale, lines and invoice) and a compound's members (count, select first N, sell,
// remove, the finder's opening). A batch, customer or item of another tenant changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/data/procedures.h"
#include "session/hub_form.h"
#include "stock/compounded_items_form.h"
#include "stock/item_properties_form.h"
#include "stock/sell_stock_form.h"
#include "tests/stock/maintain_stock_fixture.h"

namespace {

using namespace stocktest;
using testsupport::TestSession;
using data::Value;
namespace demo = db::demo;

// Sales, their lines and invoices, as one text: a refused sale leaves it as it was.
constexpr const char* kSalesCount =
    "SELECT (SELECT COUNT(*) FROM sales) || ':' || (SELECT COUNT(*) FROM salestr) || ':' || (SELECT COUNT(*) FROM invoice)";

// Fixture for Sell Stock and the compound dialog. It holds its own database connection, stages
// batches through the staging procedure, opens Sell Stock on a batch GUID and reads the listed
// rows.
class SellStockTest : public MaintainStockTest {
 protected:
  // Opens the connection to the test database that every direct query and procedure call in these
  // tests uses.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // Returns the first column of the first row as a double; at() throws when the query returns no
  // rows.
  double number(const std::string& sql, const data::Binds& binds = {}) {
    return conn_->select(sql, binds).rows.at(0).at(0).asFloat();
  }
  // Calls a procedure with the given parameters only; returns the parameters as they came back.
  data::Params call(const std::string& proc, const data::Binds& params) {
    data::Params p;
    for (const auto& [n, v] : params) p.add(n).setValue(v);
    data::ProcedureCatalog::instance().call(*conn_, proc, p);
    return p;
  }
  // Stages barcodes as Maintain Stock does (four parameters) or as the item dialogs do (three).
  void stage(const std::string& guid, const std::vector<std::string>& barcodes, const char* addSimple = nullptr,
             int resp = demo::kAdminId) {
    // Each barcode is staged by its own UNIGUI_add_temp_sales call under the same guid and
    // responsible person. addsimpleitems is added only when addSimple is not null.
    for (const auto& b : barcodes) {
      data::Binds p = {{"item_barcode", b}, {"guid", guid}, {"respperson_id", resp}};
      if (addSimple) p.push_back({"addsimpleitems", addSimple});
      call("UNIGUI_add_temp_sales", p);
    }
  }
  // Returns the batch's barcodes sorted, so comparisons don't depend on insertion order.
  std::vector<std::string> staged(const std::string& guid) {
    return column("SELECT item_barcode FROM unigui_sales_info WHERE guid = :g ORDER BY item_barcode", {{"g", guid}});
  }
  // Sell Stock opened on the batch, as an opener does.
  TUniFormSellStock& openSell(TestSession& ts, const std::string& guid) {
    TUniFormSellStock* f = nullptr;
    // The GUID is set before showModal, so the form loads that batch when it is shown.
    ts.run([&] {
      f = &UniFormSellStock();
      f->UniEGuid.setText(guid);
      f->showModal();
    });
    return *f;
  }
  // The list's record number of a barcode.
  static int rowOf(TUniFormSellStock& f, const std::string& barcode) {
    auto& ds = f.UniSPGetItemsToSell;
    const int col = ds.field("item_barcode").index();
    for (int r = 1; r <= ds.recordCount(); ++r)
      if (ds.rowValue(r, col).asString() == barcode) return r;
    ADD_FAILURE() << barcode << " is not listed";
    return 1;
  }
  // Returns the barcodes in the grid's current order; the sort tests compare against this.
  static std::vector<std::string> listed(TUniFormSellStock& f) {
    std::vector<std::string> out;
    auto& ds = f.UniSPGetItemsToSell;
    const int col = ds.field("item_barcode").index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    return out;
  }
  // Picks the customer through the search panel.
  void pickCustomer(TestSession& ts, TUniFormSellStock& f, const std::string& search) {
    // Typing runs the customer lookup; the double click picks the lookup's current record, which
    // is the first match.
    ts.type(f.UniESearchCust, search);
    ts.dblClick(f.UniDBGridCustomer, f.UniSPLookupCustomer.recNo());
  }
  // Gives one line per item, ordered by item_id, as "barcode:flag:solddate:customer", with '' for
  // NULL. The where text is spliced into the SQL, so callers pass fixed conditions. Comparing the
  // result before and after an action shows any item change.
  std::string itemState(const std::string& where) {
    std::string out;
    for (auto& s : column("SELECT item_barcode || ':' || stock_item_flag || ':' || COALESCE(CAST(solddate AS VARCHAR(10)), '') "
                          "|| ':' || COALESCE(CAST(soldto_customer_id AS VARCHAR(10)), '') FROM item WHERE " + where +
                          " ORDER BY item_id"))
      out += s + "\n";
    return out;
  }

  std::unique_ptr<data::Connection> conn_;
};

// ---------------------------------------------------------------- staging

TEST_F(SellStockTest, StagingTakesThreeOrFourParameters) {
  // Lists the members of DMC00001: compounditem links a compound's item_id to each member's
  // item_id2.
  const auto members = column("SELECT m.item_barcode FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                              "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = 'DMC00001' ORDER BY 1");
  ASSERT_EQ(members.size(), 3u);
  std::vector<std::string> withMembers = members;
  // The compound plus its three members, sorted, is what staging with "Y" should produce.
  withMembers.insert(withMembers.begin(), "DMC00001");
  std::sort(withMembers.begin(), withMembers.end());
  struct Case {
    const char* name;
    const char* addSimple;   // nullptr: three parameters
    std::vector<std::string> barcodes, want;
  };
  // Only four parameters with "Y" expand a compound into its members. Three parameters, or "N",
  // stage just the barcode given, whether that is a compound or a member.
  const std::vector<Case> cases = {
      {"three parameters, a simple item", nullptr, {"DM000001"}, {"DM000001"}},
      {"three parameters, a compound alone", nullptr, {"DMC00001"}, {"DMC00001"}},
      {"three parameters, a member", nullptr, {members[0]}, {members[0]}},
      {"four parameters, N", "N", {"DMC00001"}, {"DMC00001"}},
      {"four parameters, Y", "Y", {"DMC00001"}, withMembers},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A distinct GUID per case keeps each case's batch separate from the others.
    const std::string guid = "STAGE-" + std::to_string(++n);
    stage(guid, c.barcodes, c.addSimple);
    EXPECT_EQ(staged(guid), c.want);
  }
}

// ---------------------------------------------------------------- customer, pricing, sorting

TEST_F(SellStockTest, CustomerSearchStartsAboveThreeCharacters) {
  stage("G", {"DM000001"});
  auto ts = loggedIn();
  auto& f = openSell(*ts, "G");
  // Until a customer is picked, the selection panel is shown and Change Customer is hidden.
  EXPECT_TRUE(f.UniPCustomerSelect.visible());
  EXPECT_FALSE(f.UniBChangeCust.visible());
  EXPECT_EQ(f.UniLCustomer.caption(), "You must select a Customer to Proceed");
  struct Case {
    std::string text;
    int rows;   // -1: no search ran
  };
  // "Brig" (4 characters) searches and finds one customer, while "Bri" (3) and "" do not search.
  // Another tenant's name finds 0. "100%" and "it's" find 0, so the % and the quote are matched
  // literally.
  for (const Case& c : std::vector<Case>{{"Brig", 1}, {"Bri", -1}, {"", -1}, {"Other Tenant", 0}, {"100%", 0},
                                          {"it's", 0}, {"City of", 1}}) {
    SCOPED_TRACE(c.text);
    // Closing the lookup first lets active() show whether this text started a search.
    ts->run([&] { f.UniSPLookupCustomer.close(); });
    ts->type(f.UniESearchCust, c.text);
    if (c.rows < 0) EXPECT_FALSE(f.UniSPLookupCustomer.active());
    else EXPECT_EQ(f.UniSPLookupCustomer.active() ? f.UniSPLookupCustomer.recordCount() : -1, c.rows);
  }
}

// The pick prices every row from the item's target value (the template's when the item has
// none) and names the customer; "Change Customer" brings the panel back.
TEST_F(SellStockTest, PickingACustomerPricesTheBatch) {
  // Removes DM000002's own target value so its price must come from the item template.
  conn_->execute("UPDATE item SET target_value = NULL WHERE item_barcode = 'DM000002'");
  stage("G", {"DM000001", "DM000002"});
  auto ts = loggedIn();
  auto& f = openSell(*ts, "G");
  pickCustomer(*ts, f, "Brightline");
  EXPECT_EQ(f.Customerid, 2);
  EXPECT_EQ(f.UniLCustomer.caption(), "You have Selected Brightline Bank");
  EXPECT_FALSE(f.UniPCustomerSelect.visible());
  EXPECT_TRUE(f.UniBChangeCust.visible());
  // The pick writes the chosen customer into every staged row of the batch.
  EXPECT_EQ(column("SELECT DISTINCT customer_id FROM unigui_sales_info WHERE guid = 'G'"), std::vector<std::string>{"2"});
  for (const char* barcode : {"DM000001", "DM000002"}) {
    SCOPED_TRACE(barcode);
    // The expected price is the item's target value, or the template's when the item has none.
    const double want = number("SELECT COALESCE(i.target_value, t.target_value) FROM item i JOIN itemtemplate t "
                               "ON t.itemtemplate_id = i.itemtemplate_id WHERE i.item_barcode = :b",
                               {{"b", barcode}});
    EXPECT_GT(want, 0);
    EXPECT_DOUBLE_EQ(f.UniSPGetItemsToSell.rowValue(rowOf(f, barcode), f.UniSPGetItemsToSell.field("price").index()).asFloat(), want);
  }
  ts->click(f.UniBChangeCust);
  EXPECT_TRUE(f.UniPCustomerSelect.visible());
}

TEST_F(SellStockTest, TitleClicksToggleTheSortButNotOnTheFirstColumn) {
  stage("G", {"DM000001", "DM000002", "DM000003", "DM000004"});
  auto ts = loggedIn();
  auto& f = openSell(*ts, "G");
  EXPECT_EQ(f.SortFieldName, "Item_Name");
  EXPECT_EQ(f.AscDesc, "D");
  // Builds the expected order from the database: by weight in the chosen direction, then
  // item_name, then sales_info_id as a tiebreak.
  auto byWeight = [&](bool desc) {
    return column(std::string("SELECT s.item_barcode FROM unigui_sales_info s JOIN item i ON i.item_id = s.item_id "
                              "WHERE s.guid = 'G' ORDER BY i.weight ") + (desc ? "DESC" : "ASC") + ", i.item_name, s.sales_info_id");
  };
  ts->titleClick(f.UniDBGridSellItems, 0);   // "Bararcode": no sort
  EXPECT_EQ(f.SortFieldName, "Item_Name");
  EXPECT_EQ(f.AscDesc, "D");
  struct Step {
    const char* ascDesc;
    bool desc;
  };
  // AscDesc starts at "", so the clicks toggle it to "D", then "", then "D"; each click flips
  // between the two.
  ts->run([&] { f.AscDesc = ""; });
  for (const Step& s : {Step{"D", true}, Step{"", false}, Step{"D", true}}) {
    ts->titleClick(f.UniDBGridSellItems, 2);   // "Weight"
    EXPECT_EQ(f.SortFieldName, "weight");
    EXPECT_EQ(f.AscDesc, s.ascDesc);
    EXPECT_EQ(listed(f), byWeight(s.desc));
  }
}

// ---------------------------------------------------------------- updates

// Each range sends its barcode or item name and changes exactly its rows; the totals shown are
// the sums of the rows.
TEST_F(SellStockTest, UpdateRangesChangeTheirRowsAndTotalsAreTheRowsSums) {
  // Two names with two items each, and one item of a third name.
  const auto names = column("SELECT item_name FROM item WHERE company_id = 1 AND stock_item_flag = 'Y' AND item_type = 'S' "
                            "AND deleted <> 'Y' GROUP BY item_name HAVING COUNT(*) >= 2 ORDER BY item_name");
  ASSERT_GE(names.size(), 3u);
  std::vector<std::string> batch;
  // Takes barcodes up to a cap of 2k + (k == 2 ? 1 : 2): the cap is 2 for k=0, 4 for k=1 and 5 for
  // k=2. So batch[0..1] share names[0], batch[2..3] share names[1], and batch[4] has names[2].
  for (int k = 0; k < 3; ++k)
    for (auto& b : column("SELECT item_barcode FROM item WHERE company_id = 1 AND stock_item_flag = 'Y' AND item_type = 'S' "
                          "AND item_name = :n ORDER BY item_barcode",
                          {{"n", names[static_cast<size_t>(k)]}}))
      if (batch.size() < static_cast<size_t>(2 * k + (k == 2 ? 1 : 2))) batch.push_back(b);
  ASSERT_EQ(batch.size(), 5u);
  stage("G", batch);
  struct Case {
    const char* name;
    int range;
    std::vector<int> ticked;             // indexes into batch
    std::string sentBarcode, sentName;   // "*": the current row's
    std::vector<int> changed;
  };
  // Range 0 sends the current row's barcode and changes batch[0] only. Range 1 sends its item name
  // and changes both names[0] rows. Range 2 sends the ticked rows one by one; with nothing ticked
  // it changes nothing.
  const std::vector<Case> cases = {
      {"just this record", 0, {}, "*", "", {0}},
      {"adjust all identical", 1, {}, "", "*", {0, 1}},
      {"selected rows", 2, {1, 4}, "last", "", {1, 4}},
      {"selected rows, none ticked", 2, {}, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets every row of the batch to zero, so each case sees only its own changes.
    conn_->execute("UPDATE unigui_sales_info SET price = 0, uom = 'Each', taxpercentage = 0, salevalue = 0, "
                   "taxamount = 0, totalvalue = 0 WHERE guid = 'G'");
    auto ts = loggedIn();
    auto& f = openSell(*ts, "G");
    // Clicking column 1 of batch[0]'s row makes it the current row for ranges 0 and 1.
    ts->cellClick(f.UniDBGridSellItems, rowOf(f, batch[0]), 1);
    for (int t : c.ticked) ts->tickRow(f.UniDBGridSellItems, rowOf(f, batch[static_cast<size_t>(t)]));
    ts->choose(f.UniCBAdjust, c.range);
    ts->choose(f.UniCBUOM, "LBS");
    ts->type(f.UniEPrice, "2.5");
    ts->type(f.UniETaxPct, "10");
    ts->click(f.UniBUpdate);
    EXPECT_EQ(ts->messages(), std::vector<std::string>{});
    if (!c.changed.empty()) {
      // The ticked rows are sent in the list's order: the last one sent is the lowest in the list.
      std::string last;
      for (const auto& b : listed(f))
        for (int t : c.ticked)
          if (b == batch[static_cast<size_t>(t)]) last = b;
      // The parameters are read as the last call left them: the current barcode, the last ticked
      // barcode sent, or an empty barcode with the item name.
      EXPECT_EQ(f.UniSPUpdate.paramByName("item_barcode").asString(),
                c.sentBarcode == "*" ? batch[0] : c.sentBarcode == "last" ? last : c.sentBarcode);
      EXPECT_EQ(f.UniSPUpdate.paramByName("item_name").asString(), c.sentName == "*" ? names[0] : c.sentName);
    }
    std::vector<std::string> want;
    for (int k : c.changed) want.push_back(batch[static_cast<size_t>(k)]);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(column("SELECT item_barcode FROM unigui_sales_info WHERE guid = 'G' AND price = 2.5 AND uom = 'LBS' "
                     "AND taxpercentage = 10 ORDER BY item_barcode"),
              want);
    // By weight, tax a percentage, rounded to cents.
    for (const auto& b : want) {
      SCOPED_TRACE(b);
      const double weight = number("SELECT weight FROM item WHERE item_barcode = :b", {{"b", b}});
      // The sale value is price × weight rounded to cents, and tax is 10% of that, also rounded.
      // For example, weight 3.333 gives 8.3325, which rounds to 8.33; tax is round(83.3)/100 =
      // 0.83; the total is 9.16.
      const double value = std::round(2.5 * weight * 100) / 100, tax = std::round(value * 10) / 100;
      EXPECT_NEAR(number("SELECT salevalue FROM unigui_sales_info WHERE guid = 'G' AND item_barcode = :b", {{"b", b}}), value, 1e-9);
      EXPECT_NEAR(number("SELECT totalvalue FROM unigui_sales_info WHERE guid = 'G' AND item_barcode = :b", {{"b", b}}),
                  value + tax, 1e-9);
    }
    // The current-value and tax fields must equal the sums of totalvalue and taxamount over the
    // whole batch.
    EXPECT_NEAR(std::stod(f.UniECurrentVal.text()), number("SELECT SUM(totalvalue) FROM unigui_sales_info WHERE guid = 'G'"), 1e-9);
    EXPECT_NEAR(std::stod(f.UniETax.text()), number("SELECT SUM(taxamount) FROM unigui_sales_info WHERE guid = 'G'"), 1e-9);
  }
}

TEST_F(SellStockTest, PriceOrTaxThatIsNoNumberCallsNothing) {
  stage("G", {"DM000001"});
  struct Case {
    std::string price, tax, message;
  };
  // The cases cover an empty price, a comma as decimal mark, an overflowing 1e999, a tax that is
  // not a number, a negative price and a tax above 100. Each one gets its message, and the staged
  // price stays "0", so no update was made.
  for (const Case& c : std::vector<Case>{{"", "0", "Enter the price as a number."},
                                         {"12,50", "0", "Enter the price as a number."},
                                         {"1e999", "0", "Enter the price as a number."},
                                         {"12", "ten", "Enter the tax percentage as a number."},
                                         {"-1", "0", "The price cannot be below 0."},
                                         {"5", "101", "The tax percentage must lie between 0 and 100."}}) {
    SCOPED_TRACE(c.price + " / " + c.tax);
    auto ts = loggedIn();
    auto& f = openSell(*ts, "G");
    ts->type(f.UniEPrice, c.price);
    ts->type(f.UniETaxPct, c.tax);
    ts->clear();
    ts->click(f.UniBUpdate);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(value("SELECT price FROM unigui_sales_info WHERE guid = 'G'"), "0");
  }
}

// ---------------------------------------------------------------- finalising

TEST_F(SellStockTest, FinalisingSellsTheBatchAndOpensTheTickedDocuments) {
  struct Case {
    bool invoice, bol;
  };
  int n = 0;
  // Runs all four combinations of the Invoice and BOL boxes. Each case uses different barcodes,
  // because items sold in one case can't be sold again.
  for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(c.invoice) + std::to_string(c.bol));
    const std::string a = n == 0 ? "DM000001" : n == 1 ? "DM000002" : n == 2 ? "DM000003" : "DM000004";
    const std::string b = n == 0 ? "DM000010" : n == 1 ? "DM000011" : n == 2 ? "DM000012" : "DM000013";
    ++n;
    const std::string guid = "SALE-" + std::to_string(n);
    stage(guid, {a, b});
    const int salesBefore = std::stoi(value("SELECT COUNT(*) FROM sales"));
    auto ts = loggedIn();
    auto& f = openSell(*ts, guid);
    pickCustomer(*ts, f, "Acme Health");
    // With range 0 only row a gets price 40 and tax 5%; row b keeps the price set by the customer
    // pick.
    ts->choose(f.UniCBAdjust, 0);
    ts->cellClick(f.UniDBGridSellItems, rowOf(f, a), 1);
    ts->type(f.UniEPrice, "40");
    ts->type(f.UniETaxPct, "5");
    ts->click(f.UniBUpdate);
    ts->check(f.UniCBInvoice, c.invoice);
    ts->check(f.UniCBBOL, c.bol);
    // The batch total and b's value are read before finalising, because finalising removes the
    // staged rows.
    const double total = number("SELECT SUM(totalvalue) FROM unigui_sales_info WHERE guid = :g", {{"g", guid}});
    const double bValue = number("SELECT salevalue FROM unigui_sales_info WHERE guid = :g AND item_barcode = :b",
                                 {{"g", guid}, {"b", b}});
    ts->clear();
    ts->click(f.UniBFinalize);
    EXPECT_EQ(ts->messages(), std::vector<std::string>{"Items successfully marked as sold"});
    EXPECT_FALSE(f.showing());
    EXPECT_EQ(staged(guid), std::vector<std::string>{});
    // The items.
    const std::string today = value("SELECT CAST(CURRENT_DATE AS VARCHAR(10))");
    // Both items are flagged 'S' with today's date and customer 1, the customer picked by the
    // search.
    EXPECT_EQ(itemState("item_barcode IN ('" + a + "', '" + b + "')"),
              a + ":S:" + today + ":1\n" + b + ":S:" + today + ":1\n");
    // The sold amount is the sale value before tax: 40 for a, and b's staged value.
    EXPECT_DOUBLE_EQ(number("SELECT soldamount FROM item WHERE item_barcode = :b", {{"b", a}}), 40.0);
    EXPECT_DOUBLE_EQ(number("SELECT soldamount FROM item WHERE item_barcode = :b", {{"b", b}}), bValue);
    // The sale, its lines and the buyer's invoice.
    EXPECT_EQ(std::stoi(value("SELECT COUNT(*) FROM sales")), salesBefore + 1);
    const std::string sale = value("SELECT sales_id FROM sales WHERE guid = :g", {{"g", guid}});
    EXPECT_EQ(value("SELECT customer_id || ':' || respperson_id || ':' || company_id FROM sales WHERE sales_id = :s",
                    {{"s", sale}}),
              "1:" + std::to_string(demo::kAdminId) + ":1");
    EXPECT_NEAR(number("SELECT totalvalue FROM sales WHERE sales_id = :s", {{"s", sale}}), total, 1e-9);
    const data::Binds line = {{"s", sale}, {"b", a}};
    const std::string lineOfA = " FROM salestr l JOIN item i ON i.item_id = l.item_id WHERE l.sales_id = :s AND i.item_barcode = :b";
    EXPECT_DOUBLE_EQ(number("SELECT l.salestr_value" + lineOfA, line), 40.0);
    // The line's tax is 40 × 5% = 2.
    EXPECT_DOUBLE_EQ(number("SELECT l.salestr_tax" + lineOfA, line), 2.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM salestr WHERE sales_id = :s", {{"s", sale}}), "2");
    // The invoice is found through sales.invoice_id and must belong to customer 1; its value must
    // equal the batch total.
    const auto invoice = conn_->select("SELECT v.invoiceno, v.view_url, v.salevalue FROM invoice v JOIN sales s "
                                       "ON s.invoice_id = v.invoice_id WHERE s.sales_id = :s AND v.customer_id = 1",
                                       {{"s", sale}});
    ASSERT_EQ(invoice.rows.size(), 1u);
    const std::string invUrl = invoice.rows[0][1].asString();
    // The stored view URL ends with the invoice number as its query value.
    EXPECT_EQ(invUrl, "https://Zorv.zorv.example/invoice.asp?invno=" + invoice.rows[0][0].asString());
    EXPECT_NEAR(invoice.rows[0][2].asFloat(), total, 1e-9);
    // The customer workbench lists the invoice.
    data::Params p;
    p.add("customer_id").setValue(1);
    p.add("company_id").setValue(1);
    // The customer invoice procedure's column 2 holds invoice numbers; the new invoice must be
    // among them.
    const auto listedInvoices = data::ProcedureCatalog::instance().call(*conn_, "usp_fetch_invoice", p);
    bool found = false;
    for (auto& r : listedInvoices->rows) found = found || r[2].asString() == invoice.rows[0][0].asString();
    EXPECT_TRUE(found);
    // The windows opened.
    std::vector<std::string> want;
    if (c.invoice) want.push_back(invUrl);
    if (c.bol) want.push_back("https://Zorv.zorv.example/bol.asp?salesid=" + sale);
    EXPECT_EQ(ts->openedUrls(), want);
  }
}

// Refused sales: a clear message, and items, batch and sales tables stay as they were.
TEST_F(SellStockTest, RefusedSalesChangeNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> barcodes;
    bool pick;
    std::string afterStaging;   // SQL run once the batch is staged
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no customer", {"DM000001"}, false, "", "Select a Customer before finalizing the sale."},
      {"empty batch", {}, true, "", "There are no items in this sale."},
      {"an item sold meanwhile", {"DM000001", "DM000002"}, true,
       "UPDATE item SET stock_item_flag = 'S' WHERE item_barcode = 'DM000002'", "Item DM000002 is already sold. Nothing was sold."},
      {"an item scrapped meanwhile", {"DM000001", "DM000002"}, true,
       "UPDATE item SET stock_item_flag = 'D' WHERE item_barcode = 'DM000002'", "Item DM000002 is scrapped. Nothing was sold."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears all staged rows so each case's batch holds exactly its own barcodes.
    conn_->execute("DELETE FROM unigui_sales_info");
    stage("G", c.barcodes);
    auto ts = loggedIn();
    auto& f = openSell(*ts, "G");
    if (c.pick) pickCustomer(*ts, f, "Acme Health");
    // The change runs after staging and the pick, so the item becomes sold or scrapped between
    // opening the form and finalising.
    if (!c.afterStaging.empty()) conn_->execute(c.afterStaging);
    const std::string before = itemState("company_id = 1");
    const std::string sales = value(kSalesCount);
    ts->clear();
    ts->click(f.UniBFinalize);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(itemState("company_id = 1"), before);
    // A refused sale keeps the batch staged as it was.
    EXPECT_EQ(staged("G"), c.barcodes);
    EXPECT_EQ(value(kSalesCount), sales);
    EXPECT_EQ(ts->openedUrls(), std::vector<std::string>{});
    // Puts DM000002 back in stock for the cases that follow.
    if (!c.afterStaging.empty()) conn_->execute("UPDATE item SET stock_item_flag = 'Y' WHERE item_barcode = 'DM000002'");
  }
}

// Another tenant's batch, customer and items: nothing listed, nothing changed.
TEST_F(SellStockTest, AnotherTenantsBatchCustomerAndItemsChangeNothing) {
  stage("ONE", {"DM000001"});
  // Prices batch ONE for customer 1 of company 1, then snapshots the batch, all items and the
  // sales counts.
  call("usp_fetch_pricing_for_sales", {{"guid", "ONE"}, {"customer_id", 1}, {"company_id", 1}});
  const std::string batch = value("SELECT customer_id || ':' || price FROM unigui_sales_info WHERE guid = 'ONE'");
  const std::string items = itemState("1 = 1");
  const std::string sales = value(kSalesCount);
  // value takes the first row, so this is the item_id of DMC00001's first member.
  const std::string member = value("SELECT m.item_id FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                                   "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = 'DMC00001' ORDER BY 1");
  struct Case {
    const char* name;
    std::string proc;
    data::Binds params;
  };
  // Each call must throw DatabaseError: pricing with customer 9 (named in the case as another
  // tenant's), company 2 finalising company 1's batch, a db value that is not a plain host, and
  // company 2 removing company 1's member.
  const std::vector<Case> refused = {
      {"pricing with another tenant's customer", "usp_fetch_pricing_for_sales",
       {{"guid", "ONE"}, {"customer_id", 9}, {"company_id", 1}}},
      {"finalising another tenant's batch", "UNIGUI_add_sales", {{"guid", "ONE"}, {"company_id", 2}, {"db", "other.zorv.example"}}},
      {"finalising with a host that is no host", "UNIGUI_add_sales",
       {{"guid", "ONE"}, {"company_id", 1}, {"db", "evil.example/x?"}}},
      {"removing another tenant's member", "UNIGUI_update_item_stock_item_flag", {{"item_id", member}, {"company_id", 2}}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    data::Params p;
    for (const auto& [n, v] : c.params) p.add(n).setValue(v);
    EXPECT_THROW(data::ProcedureCatalog::instance().call(*conn_, c.proc, p), data::DatabaseError);
  }
  // Finding nothing of another tenant.
  call("UNIGUI_update_sales_info", {{"item_barcode", "DM000001"}, {"item_name", ""}, {"price", 99.0},
                                                   {"uom", "Each"}, {"taxpercentage", 0.0}, {"guid", "ONE"}, {"company_id", 2}});
  data::Params p;
  for (const auto& [n, v] : data::Binds{{"guid", "ONE"}, {"sortby", ""}, {"ascdesc", ""}, {"company_id", 2}}) p.add(n).setValue(v);
  EXPECT_TRUE(data::ProcedureCatalog::instance().call(*conn_, "UNIGUI_usp_fetch_sales_info", p)->rows.empty());
  data::Params m;
  m.add("item_barcode").setValue("DMC00001");
  m.add("company_id").setValue(2);
  EXPECT_TRUE(data::ProcedureCatalog::instance().call(*conn_, "UNIGUI_usp_fetch_compound_items_detail", m)->rows.empty());

  // A session of the other tenant opening the batch's GUID.
  auto ts = loggedIn(demo::kOtherAdminEmail);
  auto& f = openSell(*ts, "ONE");
  EXPECT_TRUE(listed(f).empty());
  ts->run([&] { f.Customerid = 1; });   // a forged pick of company 1's customer
  ts->run([&] {
    f.UniQUpdateCustNum.paramByName("custid").setAsInteger(1);
    f.UniQUpdateCustNum.paramByName("guid").setAsString("ONE");
    f.UniQUpdateCustNum.paramByName("compid").setAsInteger(2);
    f.UniQUpdateCustNum.execute();
  });
  ts->click(f.UniBFinalize);
  EXPECT_EQ(ts->lastMessage(), "There are no items in this sale.");

  EXPECT_EQ(value("SELECT customer_id || ':' || price FROM unigui_sales_info WHERE guid = 'ONE'"), batch);
  EXPECT_EQ(itemState("1 = 1"), items);
  // The member is still linked to its compound exactly once.
  EXPECT_EQ(value("SELECT COUNT(*) FROM compounditem WHERE item_id2 = :m", {{"m", member}}), "1");
  EXPECT_EQ(value(kSalesCount), sales);
}

// ---------------------------------------------------------------- compounded items

class CompoundedItemsTest : public SellStockTest {
 protected:
  std::vector<std::string> members(const std::string& compound) {
    return column("SELECT m.item_barcode FROM compounditem ci JOIN item c ON c.item_id = ci.item_id "
                  "JOIN item m ON m.item_id = ci.item_id2 WHERE c.item_barcode = :c ORDER BY m.item_barcode",
                  {{"c", compound}});
  }
  // Opened from Maintain Stock's row of the compound, by double click (a compound with members)
  // or by "Look Inside".
  TUniFCompoundedItems& openFromRow(TestSession& ts, const std::string& compound, bool lookInside = false) {
    auto& ps = form(ts);
    ts.check(ps.UniCBCompounded, true);
    ts.type(ps.UniESearch, compound);
    ts.click(ps.UniBRefresh);
    EXPECT_EQ(barcodes(ps), std::vector<std::string>{compound});
    if (lookInside) {
      ts.rightClick(ps.UniDBGStock, 1, 1, 10, 10);
      ts.click(ps.LookInside1);
    } else {
      ts.dblClick(ps.UniDBGStock, 1);
    }
    auto& f = ts.form<TUniFCompoundedItems>();
    EXPECT_TRUE(f.showing());
    return f;
  }
  static std::vector<std::string> listed(TUniFCompoundedItems& f) {
    std::vector<std::string> out;
    auto& ds = f.UniSPCompounded;
    // An inactive dataset lists nothing rather than being read.
    if (!ds.active()) return out;
    const int col = ds.field("item_barcode").index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(ds.rowValue(r, col).asString());
    return out;
  }
};

TEST_F(CompoundedItemsTest, ListsTheMembersWithTheirCount) {
  // Removes all of DMC00002's members so one case has a count of 0.
  conn_->execute("DELETE FROM compounditem WHERE item_id = (SELECT item_id FROM item WHERE item_barcode = 'DMC00002')");
  struct Case {
    std::string compound;
    size_t count;
  };
  for (const Case& c : {Case{"DMC00001", 3}, Case{"DMC00003", 5}, Case{"DMC00002", 0}}) {
    SCOPED_TRACE(c.compound);
    ASSERT_EQ(members(c.compound).size(), c.count);
    auto ts = loggedIn();
    // A double click opens only a compound with members.
    auto& f = openFromRow(*ts, c.compound, c.count == 0);
    EXPECT_EQ(f.UniEBarcode.text(), c.compound);
    EXPECT_EQ(f.UniLCount.caption(), "# of Items in Compound = " + std::to_string(c.count));
    EXPECT_EQ(listed(f), members(c.compound));
    // Sell stays disabled until at least one member is ticked.
    EXPECT_FALSE(f.UniBSell.enabled());
  }
}

TEST_F(CompoundedItemsTest, GoTicksTheFirstRowsOrSaysHowManyThereAre) {
  struct Case {
    std::string count;
    int ticked;
    std::string message;
  };
  // "0", "two" and "-1" tick nothing and show no message. "4" is more than DMC00001's three
  // members and is refused. "2" and "3" tick that many rows from the top.
  for (const Case& c : std::vector<Case>{{"0", 0, ""}, {"two", 0, ""}, {"-1", 0, ""}, {"4", 0,
                                          "You cannot select more rows than are available (3)."},
                                         {"2", 2, ""}, {"3", 3, ""}}) {
    SCOPED_TRACE(c.count);
    auto ts = loggedIn();
    auto& f = openFromRow(*ts, "DMC00001");
    ts->type(f.UniRowCount, c.count);
    ts->clear();
    ts->click(f.UniBGo);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(f.UniDBGCompounded.selectedCount(), c.ticked);
    EXPECT_EQ(f.UniESelCount.text(), std::to_string(c.ticked));
    EXPECT_EQ(f.UniBSell.enabled(), c.ticked > 0);
    if (c.ticked) {
      const auto all = members("DMC00001");
      const std::vector<std::string> want(all.begin(), all.begin() + c.ticked);
      std::vector<std::string> got;
      // Visits each ticked bookmark and reads its barcode; the bookmarks must name the first N
      // members in order.
      for (auto b : f.UniDBGCompounded.selectedBookmarks()) {
        ts->run([&] { f.UniSPCompounded.gotoBookmark(b); });
        got.push_back(f.UniSPCompounded.field("item_barcode").asString());
      }
      EXPECT_EQ(got, want);
    }
  }
}

// Ticked members go to Sell Stock under a new batch; the dialog closes.
TEST_F(CompoundedItemsTest, SellSelectedStagesTheTickedMembers) {
  const auto m = members("DMC00001");
  auto ts = loggedIn();
  auto& f = openFromRow(*ts, "DMC00001");
  // Rows 1 and 3 are m[0] and m[2], so the batch should hold exactly those two.
  ts->tickRow(f.UniDBGCompounded, 1);
  ts->tickRow(f.UniDBGCompounded, 3);
  EXPECT_EQ(f.UniESelCount.text(), "2");
  ASSERT_TRUE(f.UniBSell.enabled());
  ts->clear();
  ts->click(f.UniBSell);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"2 Items sent to Sales Module"});
  auto& sell = ts->form<TUniFormSellStock>();
  EXPECT_TRUE(sell.showing());
  // The new batch's GUID is read from Sell Stock's GUID edit.
  const std::string guid = sell.UniEGuid.text();
  EXPECT_EQ(staged(guid), (std::vector<std::string>{m[0], m[2]}));
  EXPECT_EQ(SellStockTest::listed(sell).size(), 2u);
  EXPECT_TRUE(std::find(ts->closedForms().begin(), ts->closedForms().end(), "TUniFCompoundedItems") != ts->closedForms().end());

  // Nothing ticked, from the menu: 0 staged, Sell Stock on an empty batch.
  auto ts2 = loggedIn();
  auto& g = openFromRow(*ts2, "DMC00001");
  ts2->clear();
  // The menu's Sell Selected with nothing ticked still opens Sell Stock, on an empty batch.
  ts2->click(g.SellSelected1);
  EXPECT_EQ(ts2->messages(), std::vector<std::string>{"0 Items sent to Sales Module"});
  EXPECT_TRUE(SellStockTest::listed(ts2->form<TUniFormSellStock>()).empty());
}

TEST_F(CompoundedItemsTest, RemoveSelectedPutsTheMembersBackInStock) {
  const auto m = members("DMC00001");
  auto ts = loggedIn();
  auto& f = openFromRow(*ts, "DMC00001");
  // Row 2 is m[1]. Removing it returns it to stock with flag 'Y'; the members that remain keep
  // flag 'N'.
  ts->tickRow(f.UniDBGCompounded, 2);
  ts->click(f.RemoveSelected1);
  EXPECT_EQ(listed(f), (std::vector<std::string>{m[0], m[2]}));
  EXPECT_EQ(f.UniLCount.caption(), "# of Items in Compound = 2");
  EXPECT_EQ(members("DMC00001"), (std::vector<std::string>{m[0], m[2]}));
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = :b", {{"b", m[1]}}), "Y");
  EXPECT_EQ(value("SELECT stock_item_flag FROM item WHERE item_barcode = :b", {{"b", m[0]}}), "N");
  // "Tests and Deductions" opens Item Properties on the member last clicked.
  ts->cellClick(f.UniDBGCompounded, 2);
  ts->clear();
  ts->click(f.Tests1);
  auto& properties = ts->form<TUniFormItemProperties>();
  EXPECT_TRUE(properties.showing()) << ts->lastMessage();
  EXPECT_EQ(properties.UniEBarcode.text(), m[2]);
}

// The item finder opens the compound it found, not the current one, and marks the member found;
// "Look Inside" on a compound row opens its members.
TEST_F(CompoundedItemsTest, FinderAndLookInsideOpenTheCompound) {
  const auto m = members("DMC00002");
  {
    auto ts = loggedIn();
    auto& ps = form(*ts);
    // Makes DMC00001 the current barcode, to show the finder opens the compound it found instead.
    ts->run([&] { UniMainModule().UpdateCurrentBarcode("DMC00001"); });   // another compound was current
    ts->type(ps.UniESearchTerm, m[1]);
    ts->choose(ps.UniCBSearchFor, "Item Barcode");
    ts->click(ps.UniBGo);
    ASSERT_TRUE(ps.UniPFinder.visible());
    ts->dblClick(ps.UniDBGFinder, 1);
    auto& f = ts->form<TUniFCompoundedItems>();
    ASSERT_TRUE(f.showing());
    EXPECT_EQ(f.UniEBarcode.text(), "DMC00002");
    EXPECT_EQ(listed(f), m);
    // The dataset's current record is the member that was found, m[1].
    EXPECT_EQ(f.UniSPCompounded.field("item_barcode").asString(), m[1]);
    web::CellAttribs red, plain;
    ts->run([&] {
      // Row 2 (m[1], the found member) is drawn in red; row 1 is not.
      f.UniDBGCompounded.onDrawColumnCell(web::GridRow(f.UniSPCompounded, 2), 0, red);
      f.UniDBGCompounded.onDrawColumnCell(web::GridRow(f.UniSPCompounded, 1), 0, plain);
    });
    EXPECT_EQ(red.fontColor, web::rgb(255, 0, 0));
    EXPECT_NE(plain.fontColor, web::rgb(255, 0, 0));
  }
  {
    auto ts = loggedIn();
    // Look Inside on DMC00002's row lists the same members as the finder did.
    EXPECT_EQ(listed(openFromRow(*ts, "DMC00002", true)), m);
  }
}

}  // namespace
