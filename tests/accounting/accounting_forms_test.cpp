// The accounting main form and the chart of accounts driven as a user would, from the hub, on a
// fresh deployment database per test.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_accounting.h"
#include "database/money.h"
#include "finance/accounting_main_form.h"
#include "finance/chart_of_accounts_form.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
using testsupport::UserActionError;
namespace demo = db::demo;

// Each test gets its own fixture object, so every test starts on a fresh deployment database.
// Members initialize in declaration order: db_ first, then databases_ (built from db_.uri()), then
// conn_ in SetUp. Moving databases_ above db_ would make it read an unbuilt member.
class AccountingFormTest : public ::testing::Test {
 protected:
  // The direct connection reads the same database the forms write to. Tests use it to check saved
  // rows without going through any form.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // A session handed over to the demo admin, with Accounts opened from the hub.
  std::unique_ptr<TestSession> open() {
    // The session starts on TUniMainModule with the hub TBrindlework, using the hand-over guid and
    // form parameters. The hub must exist before its Accounts1 item can be clicked.
    auto ts = std::make_unique<TestSession>(
        TestSession::with<TUniMainModule, TBrindlework>({{"guid", demo::kHandOverGuid}, {"form", "Other"}}));
    // Clicking the hub's Accounts1 item opens the accounting main form, which main() then fetches
    // from the session.
    ts->click(ts->form<TBrindlework>().Accounts1);
    return ts;
  }
  // This only finds the form after open() has clicked Accounts1. Every test calls open() first.
  static TAccountingMainForm& main(TestSession& ts) { return ts.form<TAccountingMainForm>(); }

  // Fills the sale's four lists with their first items and the figures given.
  static void fillSale(TestSession& ts, const std::string& amount, const std::string& tax = "",
                       const std::string& applyTax = "") {
    // The sales tab is selected before anything is typed, so the entry controls are on the page a
    // user would see.
    auto& f = main(ts);
    ts.selectTab(f.TabSales);
    // Index 0 picks the first item of each of the four required lists. The validation test relies
    // on all four being filled before it empties one of them.
    for (web::ComboBox* c : {&f.UniComboBoxSalesAccount, &f.UniComboBoxSalesVendor, &f.UniComboBoxSalesLocation,
                             &f.UniComboBoxSalesPT})
      ts.choose(*c, 0);
    ts.type(f.UniEditSalesAmount, amount);
    // The tax text is typed even when it is empty. This replaces whatever the previous case left
    // in the field.
    ts.type(f.UniEditSalesTaxAmount, tax);
    // An empty applyTax leaves the Apply Tax list untouched. The case with tax "1" and no Apply
    // Tax relies on exactly that.
    if (!applyTax.empty()) ts.choose(f.UniComboBoxSalesApplyTax, applyTax);
  }

  // Runs a scalar query and reads the first column of the first row. It suits only statements such
  // as count(*) that always return one row.
  int64_t count(const std::string& sql) { return conn_->select(sql).rows[0][0].asInt64(); }
  // Counts AR transactions of every company, not just company 1. Comparing before and after still
  // shows whether anything was saved.
  int64_t sales() { return count("SELECT count(*) FROM account_transaction WHERE transaction_code = 'AR'"); }

  // Declared before databases_ because that member's initializer reads db_.uri().
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

// The form must open on the chart tab with every list already loaded for company 1.
TEST_F(AccountingFormTest, OpensOnTheChartWithEveryListOfTheCompany) {
  auto ts = open();
  auto& f = main(*ts);
  EXPECT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "Tallybook - Accounting System");
  EXPECT_EQ(f.UniPageControl1.activePage(), &f.TabChartOfAccounts);
  EXPECT_EQ(f.UniQueryChartOfAccounts.recordCount(), demo::kAccountsPerCompany);
  EXPECT_EQ(f.UniQuerySales.recordCount(), demo::kSalesCompany1);
  EXPECT_EQ(f.UniQueryPurchases.recordCount(), 2);
  EXPECT_EQ(f.UniComboBoxSalesAccount.items(),
            (std::vector<std::string>{"Sales - Data Destruction", "Sales - Refurbished Equipment", "Sales - Scrap Metal"}));
  // Each item carries its row's id.
  EXPECT_EQ(f.UniComboBoxSalesAccount.itemId(1), demo::kRefurbSalesAccount);
  EXPECT_EQ(f.UniComboBoxSalesPT.items(), (std::vector<std::string>{"Due on Receipt", "Net 15", "Net 30"}));
  // The location list is compared with a live count of company 1's locations rather than a fixed
  // number.
  EXPECT_EQ(static_cast<int64_t>(f.UniComboBoxSalesLocation.items().size()),
            count("SELECT count(*) FROM sclocation WHERE company_id = 1"));
  EXPECT_EQ(f.UniComboBoxSalesApplyTax.items(), (std::vector<std::string>{"Y", "N"}));
  EXPECT_EQ(f.UniComboBoxSalesDiscType.items(), (std::vector<std::string>{"A", "P"}));
  EXPECT_EQ(f.UniComboBoxReportType.items().size(), 7u);
  // The vendor list starts with nothing chosen; index -1 means no item is selected.
  EXPECT_EQ(f.UniComboBoxSalesVendor.itemIndex(), -1);
  EXPECT_FALSE(f.UniDateTimePickerSalesDate.value().empty());
  // Amounts read as two-decimal text.
  f.UniQuerySales.last();
  EXPECT_EQ(f.UniQuerySales.field("Amount").asString(), "1250.00");
}

TEST_F(AccountingFormTest, SavesASaleWithAFreshGuidAndShowsIt) {
  auto ts = open();
  auto& f = main(*ts);
  // 0.10 with 0.01 tax and Apply Tax "Y" is a valid sale, since a tax amount is only accepted
  // together with "Y".
  fillSale(*ts, "0.10", "0.01", "Y");
  // A quote and HTML markup go into the remarks so the stored text can be compared unchanged.
  ts->type(f.UniMemoSalesRemarks, "Quote ' and <b>markup</b>");
  ts->click(f.UniButtonSaveSales);
  EXPECT_EQ(ts->lastMessage(), "Sale added successfully");
  EXPECT_EQ(f.UniQuerySales.recordCount(), demo::kSalesCompany1 + 1);
  // Ordering by voucher_no descending puts the sale just saved in row 0.
  auto r = conn_->select("SELECT guid, remarks, voucher_no FROM account_transaction WHERE transaction_code = 'AR' "
                         "AND company_id = 1 ORDER BY voucher_no DESC");
  // The guid must be 8-4-4-4-12 uppercase hex digits inside braces.
  EXPECT_TRUE(std::regex_match(r.rows[0][0].asString(),
                               std::regex(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})")));
  EXPECT_EQ(r.rows[0][1].asString(), "Quote ' and <b>markup</b>");
  // The new sale's voucher number continues directly after the demo sales of company 1.
  EXPECT_EQ(r.rows[0][2].asInteger(), demo::kSalesCompany1 + 1);
  // "Add" clears the entry.
  ts->click(f.UniButtonAddSales);
  EXPECT_EQ(f.UniEditSalesAmount.text(), "");
  EXPECT_EQ(f.UniComboBoxSalesAccount.itemIndex(), -1);
}

// Each row holds typed texts and the exact message expected after Save. Only the two tax cases
// carry the "Error adding sale:" prefix. "-2" gets the whole-number message, the same as "1.5".
TEST_F(AccountingFormTest, BadEntriesGiveAMessageAndSaveNothing) {
  const struct {
    const char* amount;
    const char* tax;
    const char* applyTax;
    const char* qty;
    const char* message;
  } cases[] = {
      {"abc", "", "", "", "The amount is not a number."},
      {"12.345", "", "", "", "The amount has at most two decimals."},
      {"-1", "", "", "", "The amount cannot be negative."},
      {"10", "x", "Y", "", "The tax amount is not a number."},
      {"10", "", "", "1.5", "The quantity is not a whole number."},
      {"10", "", "", "-2", "The quantity is not a whole number."},
      {"10", "1", "N", "", "Error adding sale: A tax amount is only charged with Apply Tax \"Y\"."},
      {"10", "1", "", "", "Error adding sale: A tax amount is only charged with Apply Tax \"Y\"."},
  };
  auto ts = open();
  auto& f = main(*ts);
  // Counted once before the loop. The final check shows that none of the refused entries, from
  // either loop, wrote a sale.
  const int64_t before = sales();
  for (const auto& c : cases) {
    // Add is clicked first so nothing typed for the previous case carries over into this one.
    ts->click(f.UniButtonAddSales);
    fillSale(*ts, c.amount, c.tax, c.applyTax);
    // The quantity is typed after fillSale; for most cases it is an empty string.
    ts->type(f.UniEditSalesQty, c.qty);
    ts->click(f.UniButtonSaveSales);
    // The typed values are streamed into the failure output so a failing row can be identified.
    EXPECT_EQ(ts->lastMessage(), c.message) << c.amount << " " << c.tax << " " << c.qty;
  }
  // Any one of the four lists left empty: the message, whatever else is filled in.
  for (int missing = 0; missing < 4; ++missing) {
    ts->click(f.UniButtonAddSales);
    fillSale(*ts, "10");
    // The order here differs from fillSale's. missing indexes this array: 0 empties the account
    // list, 1 the location list, 2 the vendor list and 3 the payment-terms list.
    web::ComboBox* lists[] = {&f.UniComboBoxSalesAccount, &f.UniComboBoxSalesLocation, &f.UniComboBoxSalesVendor,
                              &f.UniComboBoxSalesPT};
    // Setting the index to -1 inside run leaves one list with no selection while the other three
    // stay filled.
    ts->run([&] { lists[missing]->setItemIndex(-1); });
    ts->click(f.UniButtonSaveSales);
    EXPECT_EQ(ts->lastMessage(),
              "Please select values for all required fields (Account, Location, Vendor, Payment Terms).");
  }
  // Compared with the count taken before both loops. No refused save may have added an AR
  // transaction.
  EXPECT_EQ(sales(), before);
}

TEST_F(AccountingFormTest, MenusAndPlaceholders) {
  auto ts = open();
  auto& f = main(*ts);
  const std::pair<web::Button*, const char*> fixed[] = {{&f.UniButtonAddPurchase, "Add Purchase clicked"},
                                                        {&f.UniButtonSavePurchase, "Save Purchase clicked"},
                                                        {&f.UniButtonGenerateReport, "Generate Report clicked"}};
  // Each of these three buttons only shows a fixed message naming itself.
  for (const auto& [button, message] : fixed) {
    // The report button lives on the reports tab and both purchase buttons on the purchases tab.
    // The tab is selected before each click.
    ts->selectTab(button == &f.UniButtonGenerateReport ? f.TabReports : f.TabPurchases);
    ts->click(*button);
    EXPECT_EQ(ts->lastMessage(), message);
  }
  // Messages are cleared so the emptiness check below sees only what Close Books produced.
  ts->clear();
  ts->selectTab(f.TabUtilities);
  ts->click(f.UniButtonCloseBooks);
  // Close Books shows no message at all.
  EXPECT_TRUE(ts->messages().empty());
  ts->click(f.About1);
  const std::string about = ts->lastMessage();
  // The About text must hold exactly one line break, which means two lines.
  EXPECT_EQ(std::count(about.begin(), about.end(), '\n'), 1) << about;
  // Right click on the chart, "Show Detail": the chart of accounts form.
  ts->selectTab(f.TabChartOfAccounts);
  // A right click on row 1, column 0, at the given pixel position opens the grid's popup menu.
  ts->rightClick(f.UniDBGridChartOfAccounts, 1, 0, 50, 60);
  EXPECT_TRUE(f.UniPopupMenu1.open());
  ts->click(f.ShowDetail1);
  // Show Detail opens the chart of accounts form, TUniFCofA.
  EXPECT_TRUE(ts->form<TUniFCofA>().showing());
  ts->click(f.Exit1);
  // Exit closes the accounting form, so the session no longer holds one.
  EXPECT_EQ(ts->session().existingForm<TAccountingMainForm>(), nullptr);
}

// ---------------------------------------------------------------- chart of accounts

class ChartFormTest : public AccountingFormTest {
 protected:
  // ShowDetail1 is clicked directly, without first opening the popup, to reach the chart form.
  std::unique_ptr<TestSession> openChart() {
    auto ts = open();
    ts->click(main(*ts).ShowDetail1);
    return ts;
  }
  static TUniFCofA& chart(TestSession& ts) { return ts.form<TUniFCofA>(); }
  // Scans the stored procedure's rows, numbered from 1, for the given account name in the
  // ChartofAccounts column. It returns 0 when no row matches.
  static int row(TUniFCofA& f, const std::string& account) {
    data::StoredProc& sp = f.UniSPCofA;
    const int idx = sp.field("ChartofAccounts").index();
    for (int r = 1; r <= sp.recordCount(); ++r)
      if (sp.rowValue(r, idx).asString() == account) return r;
    return 0;
  }
  // Collects one column over all rows, from 1 to recordCount, as strings, in the order the grid
  // shows them.
  static std::vector<std::string> column(TUniFCofA& f, const char* field) {
    data::StoredProc& sp = f.UniSPCofA;
    std::vector<std::string> out;
    for (int r = 1; r <= sp.recordCount(); ++r) out.push_back(sp.rowValue(r, sp.field(field).index()).asString());
    return out;
  }
};

TEST_F(ChartFormTest, ShowsTheChartNewestFirstAndSortsByTitle) {
  auto ts = openChart();
  auto& f = chart(*ts);
  // The chart form stays on top of the accounting form.
  EXPECT_TRUE(f.stayOnTop());
  const auto ids = column(f, "chartofaccounts_id");
  ASSERT_EQ(ids.size(), static_cast<size_t>(demo::kAccountsPerCompany));
  // Newest first: the first row's id equals the account count, which is the highest id of company
  // 1.
  EXPECT_EQ(ids.front(), std::to_string(demo::kAccountsPerCompany));
  // The first title does nothing; another sorts descending, then ascending.
  ts->titleClick(f.UniDBGCofA, 0);
  EXPECT_EQ(column(f, "chartofaccounts_id"), ids);
  // The first click on title 3 sorts descending, so the names read ascending when walked
  // backwards. A second click on the same title flips the order to ascending.
  ts->titleClick(f.UniDBGCofA, 3);
  auto names = column(f, "ChartofAccounts");
  EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
  ts->titleClick(f.UniDBGCofA, 3);
  names = column(f, "ChartofAccounts");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The form remembers the sorted column's field name in SortFieldname.
  EXPECT_EQ(f.SortFieldname, "ChartofAccounts");
}

TEST_F(ChartFormTest, RowChangesPlaceTheListsAndCategoriesFollowTheType) {
  auto ts = openChart();
  auto& f = chart(*ts);
  // A cell click on a row copies its type, category, sub-category, descriptions and balance side
  // into the detail controls.
  ts->cellClick(f.UniDBGCofA, row(f, "Freight Out"), 3);
  EXPECT_EQ(f.UniEAcType.text(), "Expense");
  EXPECT_EQ(f.UniEAcCat.text(), "Operating Expenses");
  EXPECT_EQ(f.UniDBLCBAcType.text(), "Expense");
  EXPECT_EQ(f.UniDBLCBCofACat.text(), "Operating Expenses");
  EXPECT_EQ(f.UniDBLCBCofASub.text(), "Selling Expenses");
  EXPECT_EQ(f.UniEDescription.text(), "Freight Out");
  EXPECT_EQ(f.UniEFullDesc.text(), "Delivery of sold equipment");
  EXPECT_TRUE(f.UniCBDebit.checked());
  EXPECT_FALSE(f.UniCBCredit.checked());
  // The category list holds the chosen type's categories only.
  ts->selectTab(f.UniTSDetail);
  // Choosing another type requeries UniQCat so it holds only that type's categories; Liability has
  // a single one.
  ts->choose(f.UniDBLCBAcType, "Liability");
  EXPECT_EQ(f.UniQCat.recordCount(), 1);
  EXPECT_EQ(f.UniQCat.field("account_category").asString(), "Current Liabilities");
  // The category chosen before does not belong to the new type, so the category lookup is emptied.
  EXPECT_EQ(f.UniDBLCBCofACat.text(), "");
  // Clicking another row replaces every box, including the credit, sales-account and ZORV link
  // ticks.
  ts->cellClick(f.UniDBGCofA, row(f, "Sales - Scrap Metal"), 3);
  EXPECT_TRUE(f.UniCBCredit.checked());
  EXPECT_TRUE(f.UniCBSalesAC.checked());
  EXPECT_TRUE(f.UniCBZORVLink.checked());
}

TEST_F(ChartFormTest, CategoryPanelMasksTheFormAndSavesAndEdits) {
  auto ts = openChart();
  auto& f = chart(*ts);
  // A right click opens the popup whose Add Category item shows the category panel.
  ts->rightClick(f.UniDBGCofA, 1, 0, 40, 40);
  ts->click(f.AddCategory1);
  EXPECT_TRUE(f.UniPCategory.visible());
  EXPECT_EQ(f.UniPCategory.caption(), "Add Category");
  // Behind the modal panel nothing is reachable.
  EXPECT_THROW(ts->cellClick(f.UniDBGCofA, 1, 3), UserActionError);
  // The checks run in a fixed order: account type, then name, then the 50-character limit. Each
  // refusal keeps the panel open and keeps the typed text.
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "You must Select an Account Type");
  ts->choose(f.UniCBAcType, "Income");
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "You must Provide a Category Name");
  ts->type(f.UniECategory, std::string(51, 'c'));
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "A category name has at most 50 characters.");
  EXPECT_TRUE(f.UniPCategory.visible());
  EXPECT_EQ(f.UniECategory.text(), std::string(51, 'c'));
  // A valid name saves, hides the panel and resets the type list to no selection.
  ts->type(f.UniECategory, "Rebates Received");
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "Category Changes Successful");
  EXPECT_FALSE(f.UniPCategory.visible());
  EXPECT_EQ(f.UniCBAcType.itemIndex(), -1);
  // The Income type is stored as the letter 'I' for company 1.
  EXPECT_EQ(count("SELECT count(*) FROM account_category WHERE account_category = 'Rebates Received' "
                  "AND account_type = 'I' AND company_id = 1"),
            1);

  // Edit: the row's category, its type chosen by letter; the name changes in place.
  const int scrap = row(f, "Sales - Scrap Metal");
  ts->rightClick(f.UniDBGCofA, scrap, 0, 40, 40);
  ts->click(f.EditCategory1);
  EXPECT_EQ(f.UniPCategory.caption(), "Edit Category");
  EXPECT_EQ(f.UniCBAcType.text(), "Income");
  EXPECT_EQ(f.UniECategory.text(), "Operating Income");
  ts->type(f.UniECategory, "Trading Income");
  // The category count must stay the same across the edit. That shows the name was changed in
  // place and no new category was inserted.
  const int64_t categories = count("SELECT count(*) FROM account_category");
  ts->click(f.UniBSubmit);
  EXPECT_EQ(count("SELECT count(*) FROM account_category"), categories);
  // After the save the list is reloaded, and the row's CategoryName is still filled.
  EXPECT_EQ(f.UniSPCofA.field("CategoryName").isNull(), false);
  EXPECT_EQ(count("SELECT count(*) FROM account_category WHERE account_category = 'Trading Income'"), 1);
  // Cancel closes the panel without saving.
  ts->rightClick(f.UniDBGCofA, 1, 0, 40, 40);
  ts->click(f.AddCategory1);
  ts->click(f.UniBCancelCategory);
  EXPECT_FALSE(f.UniPCategory.visible());
}

TEST_F(ChartFormTest, SubCategoriesAreAddedAndRenamedUnderTheRowsCategory) {
  auto ts = openChart();
  auto& f = chart(*ts);
  const int rent = row(f, "Warehouse Rent");
  ts->rightClick(f.UniDBGCofA, rent, 0, 40, 40);
  ts->click(f.AddSubcategory1);
  // The sub-category panel shows the row's type and category. Its list holds only that category's
  // sub-categories.
  EXPECT_EQ(f.UniEAccType.text(), "Expense");
  EXPECT_EQ(f.UniEditCategory.text(), "Operating Expenses");
  EXPECT_EQ(f.UniDBLCBSub.items(), (std::vector<std::string>{"Overheads", "Selling Expenses"}));
  // An empty name is refused and the panel stays open.
  ts->click(f.UniBSaveChanges);
  EXPECT_EQ(ts->lastMessage(), "You must Provide a Subcategory Name");
  EXPECT_TRUE(f.UniPSubCategory.visible());
  // Choosing a name that is not among the items acts as typed text for a new sub-category.
  ts->choose(f.UniDBLCBSub, "Insurance");
  ts->click(f.UniBSaveChanges);
  EXPECT_EQ(ts->lastMessage(), "Subcategory Changes Successful");
  EXPECT_EQ(count("SELECT count(*) FROM account_subcategory s JOIN account_category c ON "
                  "c.account_category_id = s.account_category_id WHERE s.account_subcategory = 'Insurance' "
                  "AND c.account_category = 'Operating Expenses' AND s.company_id = 1"),
            1);
  // Edit from the row: the row's sub-category is renamed, no new one is made.
  const int64_t subs = count("SELECT count(*) FROM account_subcategory");
  // The row is looked up again rather than reused, because the list can be reloaded after each
  // save.
  ts->rightClick(f.UniDBGCofA, row(f, "Warehouse Rent"), 0, 40, 40);
  ts->click(f.EditSubcategory1);
  EXPECT_EQ(f.UniDBLCBSub.text(), "Overheads");
  ts->choose(f.UniDBLCBSub, "Premises");
  ts->click(f.UniBSaveChanges);
  // Editing from a row renames that row's sub-category. The count stays and the chart still lists
  // every account.
  EXPECT_EQ(count("SELECT count(*) FROM account_subcategory"), subs);
  EXPECT_EQ(f.UniSPCofA.recordCount(), demo::kAccountsPerCompany);
  EXPECT_EQ(f.UniSPCofA.rowValue(row(f, "Warehouse Rent"), f.UniSPCofA.field("SubCategory").index()).asString(), "Premises");
  // Closing the list on an existing sub-category makes it the one the save renames; the name
  // typed afterwards is its new name.
  ts->rightClick(f.UniDBGCofA, row(f, "Freight Out"), 0, 40, 40);
  ts->click(f.AddSubcategory1);
  ts->choose(f.UniDBLCBSub, "Selling Expenses");
  // The first choice picks an existing sub-category as the one to rename. The second gives its new
  // name, so the count stays and the existing id now carries "Selling Costs".
  ts->choose(f.UniDBLCBSub, "Selling Costs");
  ts->click(f.UniBSaveChanges);
  EXPECT_EQ(count("SELECT count(*) FROM account_subcategory"), subs);
  EXPECT_EQ(count("SELECT count(*) FROM account_subcategory WHERE account_subcategory = 'Selling Costs' "
                  "AND account_subcategory_id = 6"),
            1);
}

TEST_F(ChartFormTest, AccountsAreAddedAndEditedInPlace) {
  auto ts = openChart();
  auto& f = chart(*ts);
  const int64_t accounts = count("SELECT count(*) FROM chartofaccounts");
  // Edit: a cell click chooses the account, Submit changes it.
  ts->cellClick(f.UniDBGCofA, row(f, "Bank Account"), 3);
  ts->selectTab(f.UniTSDetail);
  // Refused texts leave the stored balance at its earlier value and the typed text in the field. A
  // saved text is shown back as stored: an empty text saves 0 and shows "0.00".
  const struct {
    const char* text;
    const char* message;   // "" : saved
    int64_t cents;
    const char* shown;     // refused: the typed text stays; saved: the account as stored
  } balances[] = {{"12.345", "The opening balance has at most two decimals.", 2500000, "12.345"},
                  {"abc", "The opening balance is not a number.", 2500000, "abc"},
                  {"1234.56", "", 123456, "1234.56"},
                  {"", "", 0, "0.00"}};
  for (const auto& b : balances) {
    // Messages are cleared before each submit, so an expected "" means this submit showed no
    // message.
    ts->clear();
    ts->type(f.UniEOpenBal, b.text);
    ts->click(f.UniBCoaSubmit);
    EXPECT_EQ(ts->lastMessage(), b.message) << b.text;
    // The stored balance is read as cents, so the check does not depend on how the column holds
    // decimals.
    EXPECT_EQ(db::money::centsOf(conn_->select("SELECT opbal FROM chartofaccounts WHERE chartofaccounts_id = 2").rows[0][0], "opbal"),
              b.cents) << b.text;
    EXPECT_EQ(f.UniEOpenBal.text(), b.shown);
    // The description stays "Bank Account", so a submit, refused or saved, stays on the same
    // account.
    EXPECT_EQ(f.UniEDescription.text(), "Bank Account");
  }
  // All four submits edited the chosen account in place; none inserted a row.
  EXPECT_EQ(count("SELECT count(*) FROM chartofaccounts"), accounts);
  // "Credit" unticked saves "D", ticked "C".
  ts->check(f.UniCBCredit, true);
  ts->click(f.UniBCoaSubmit);
  EXPECT_EQ(conn_->select("SELECT opbaltype FROM chartofaccounts WHERE chartofaccounts_id = 2").rows[0][0].asString(), "C");
  ts->check(f.UniCBCredit, false);
  ts->click(f.UniBCoaSubmit);
  EXPECT_EQ(conn_->select("SELECT opbaltype FROM chartofaccounts WHERE chartofaccounts_id = 2").rows[0][0].asString(), "D");

  // Add New: a new account of the chosen type, category and sub-category.
  ts->click(f.UniBNew);
  ts->choose(f.UniDBLCBAcType, "Asset");
  ts->choose(f.UniDBLCBCofACat, "1");
  ts->choose(f.UniDBLCBCofASub, "1");
  ts->type(f.UniEDescription, "Second Till");
  ts->type(f.UniEOpenBal, "99.90");
  ts->check(f.UniCBSalesAC, true);
  ts->click(f.UniBCoaSubmit);
  // Exactly one account is added.
  EXPECT_EQ(count("SELECT count(*) FROM chartofaccounts"), accounts + 1);
  // The list keeps its order (newest first) and stands on the new account.
  EXPECT_EQ(column(f, "ChartofAccounts").front(), "Second Till");
  EXPECT_EQ(f.UniSPCofA.field("ChartofAccounts").asString(), "Second Till");
  auto r = conn_->select("SELECT account_type, account_category_id, account_subcategory_id, salesaccountforims, "
                         "opbalmonth, opbalyear FROM chartofaccounts WHERE account_description = 'Second Till'");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].asString(), "A");
  EXPECT_EQ(r.rows[0][1].asInteger(), 1);
  EXPECT_EQ(r.rows[0][2].asInteger(), 1);
  EXPECT_EQ(r.rows[0][3].asString(), "Y");
  EXPECT_EQ(r.rows[0][4].asInteger(), 1);
  EXPECT_EQ(r.rows[0][5].asInteger(), 2026);
  // Without a category of the type: a message, the page keeps its values.
  ts->click(f.UniBNew);
  ts->choose(f.UniDBLCBAcType, "Liability");
  ts->click(f.UniBCoaSubmit);
  EXPECT_EQ(ts->lastMessage(), "Choose a category of that account type.");
  // The refused submit keeps the page's values. The description typed for the previous account is
  // still there after New.
  EXPECT_EQ(f.UniEDescription.text(), "Second Till");
  EXPECT_EQ(count("SELECT count(*) FROM chartofaccounts"), accounts + 1);
}

}  // namespace
