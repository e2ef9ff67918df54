// The accounting procedures called as the forms call them, on a fresh deployment database per
// test: sales vouchers and their postings in integer cents, voucher numbers under concurrency,
// refusals that write nothing, and the chart of accounts' listing and saves.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_accounting.h"
#include "database/money.h"
#include "platform/data/dataset.h"
#include "platform/data/procedures.h"
#include "tests/support/deployment_db.h"

namespace {

namespace demo = db::demo;
namespace money = db::money;
using data::Value;

// Company 1's demo rows (see database/demo/demo_accounting.cpp).
constexpr int kRefurb = demo::kRefurbSalesAccount;
// Adding kOther to a company 1 account id gives the matching account of the other company, as
// these tests use it. For example, kOther + kRefurb is its refurbished-sales account.
constexpr int kOther = demo::kOtherAccountOffset;

// The five strings come first, so a brace list such as {"100.00", "", "", "", ""} sets amount,
// tax, applytax, disctype and discount in that order. The other fields keep company 1's defaults.
struct SaleInput {
  std::string amount, tax, applytax, disctype, discount;
  int account = kRefurb, location = demo::kMainLocationId, customer = 1, terms = 1, company = demo::kCompanyId;
  std::string price = "0", qty = "1";
};

class AccountingProcTest : public ::testing::Test {
 protected:
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // Runs account_add_sales; returns the voucher number it drew.
  static int addSale(data::Connection& conn, const SaleInput& s) {
    // Every parameter is filled by name. voucherno goes in as 0 and is read back after the call.
    // Each sale carries the same fixed date and guid.
    data::Params p;
    const std::pair<const char*, Value> values[] = {
        {"voucherno", 0},        {"account_id", s.account},   {"trandate", "2026-12-05 10:00:00"},
        {"amount", s.amount},    {"sclocation_id", s.location}, {"vendorid", s.customer},
        {"company_id", s.company}, {"qty", s.qty},            {"applytax", s.applytax},
        {"remarks", "test"},     {"taxamount", s.tax},        {"price", s.price},
        {"disctype", s.disctype}, {"discamt", s.discount},    {"pt", s.terms},
        {"guid", "{00000000-0000-4000-8000-000000000000}"}};
    for (const auto& [name, v] : values) p.add(name).setValue(v);
    // A refusal by the procedure comes out as data::DatabaseError, which the refusal tests catch.
    data::ProcedureCatalog::instance().call(conn, "account_add_sales", p);
    // The voucher number the procedure drew is read back from the same parameter list.
    return p.byName("voucherno").asInteger();
  }
  // The static overload takes a connection, so threads can save through their own connections.
  int addSale(const SaleInput& s) { return addSale(*conn_, s); }

  // The table name is pasted into the statement; it is only ever given fixed names from the tests.
  int64_t count(const std::string& table) {
    return conn_->select("SELECT count(*) FROM " + table).rows[0][0].asInt64();
  }
  // Sums in integer cents, by the database.
  int64_t cents(const std::string& expr, const std::string& where, const data::Binds& b = {}) {
    // Each posting is rounded to whole cents before summing, so float error cannot build up. For
    // example, 0.1 * 100 gives 10.000000000000002, which rounds to 10. COALESCE turns the sum over
    // no rows into 0.
    return conn_->select("SELECT COALESCE(SUM(CAST(ROUND(" + expr + " * 100) AS BIGINT)), 0) FROM account_posting WHERE " +
                             where, b).rows[0][0].asInt64();
  }
  // The posting lines of a voucher as "account:debit:credit" in cents, in the order written.
  std::vector<std::string> lines(int company, int voucher) {
    // Joins each posting to its transaction so one company's AR voucher can be picked out.
    // Ordering by posting id gives the order in which the lines were written.
    auto r = conn_->select(
        "SELECT p.chartofaccounts_id, CAST(ROUND(p.debit * 100) AS BIGINT), CAST(ROUND(p.credit * 100) AS BIGINT) "
        "FROM account_posting p JOIN account_transaction t ON t.account_transaction_id = p.account_transaction_id "
        "WHERE t.company_id = :c AND t.transaction_code = 'AR' AND t.voucher_no = :v ORDER BY p.account_posting_id",
        {{"c", company}, {"v", voucher}});
    std::vector<std::string> out;
    for (auto& row : r.rows) out.push_back(row[0].asString() + ":" + row[1].asString() + ":" + row[2].asString());
    return out;
  }
  void clearSales() {
    // Postings go first, while their AR transactions still exist for the subquery to find them.
    conn_->execute("DELETE FROM account_posting WHERE account_transaction_id IN "
                   "(SELECT account_transaction_id FROM account_transaction WHERE transaction_code = 'AR')");
    conn_->execute("DELETE FROM account_transaction WHERE transaction_code = 'AR'");
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  std::unique_ptr<data::Connection> conn_;
};

// Formats an account id for the "account:debit:credit" strings.
std::string acc(int id) { return std::to_string(id); }

// ---------------------------------------------------------------- money texts

TEST(Money, ParsesTwoDecimalTextsIntoCents) {
  // Surrounding spaces are ignored (" 7 " gives 700). ".25" and "5." are accepted, but "." alone
  // is not a number. Exponents, commas and currency signs are refused. 999999999999.99 is the
  // largest accepted value.
  const struct {
    const char* text;
    money::Parse result;
    int64_t cents;
  } cases[] = {{"1234.56", money::Parse::Ok, 123456}, {" 7 ", money::Parse::Ok, 700},   {"0.1", money::Parse::Ok, 10},
               {".25", money::Parse::Ok, 25},         {"5.", money::Parse::Ok, 500},     {"-0.05", money::Parse::Ok, -5},
               {"", money::Parse::Empty, 0},          {"  ", money::Parse::Empty, 0},   {"12.345", money::Parse::TooManyDecimals, 0},
               {"abc", money::Parse::NotNumber, 0},   {"1e3", money::Parse::NotNumber, 0}, {"1,000", money::Parse::NotNumber, 0},
               {".", money::Parse::NotNumber, 0},     {"1.2.3", money::Parse::NotNumber, 0}, {"$5", money::Parse::NotNumber, 0},
               {"999999999999.99", money::Parse::Ok, 99999999999999},
               {"1000000000000", money::Parse::TooLarge, 0}, {"99999999999999999999999", money::Parse::TooLarge, 0}};
  for (const auto& c : cases) {
    // cents starts at -1. For Ok and Empty results it must come back set, so Empty provably writes
    // 0.
    int64_t cents = -1;
    EXPECT_EQ(money::parseCents(c.text, cents), c.result) << c.text;
    if (c.result == money::Parse::Ok || c.result == money::Parse::Empty) {
      EXPECT_EQ(cents, c.cents) << c.text;
    }
  }
  EXPECT_EQ(money::formatCents(123456), "1234.56");
  EXPECT_EQ(money::formatCents(-5), "-0.05");
  EXPECT_EQ(money::formatCents(0), "0.00");
  // 1000 cents at 3333 hundredths of a percent is 1000 * 3333 / 10000 = 333.3, which gives 333.
  EXPECT_EQ(money::percentOf(1000, 3333), 333);   // 33.33 % of 10.00
  EXPECT_EQ(money::percentOf(15, 5000), 8);       // 7.5 cents rounds half up
  // 0.1 + 0.2 is 0.30000000000000004 as a double, and centsOf still gives 30.
  EXPECT_EQ(money::centsOf(Value(0.1 + 0.2), "x"), 30);
}

// ---------------------------------------------------------------- vouchers

TEST_F(AccountingProcTest, VouchersPostBalancedLinesInCents) {
  // A discount is posted as a debit to the discount account, and the receivable gets amount -
  // discount + tax. For example, 250.50 with 50.5 off and 20.04 tax gives 25050 - 5050 + 2004 =
  // 22004.
  const int receivable = demo::kReceivableAccount, discount = demo::kDiscountAccount, tax = demo::kTaxPayableAccount;
  const struct {
    SaleInput in;
    std::vector<std::string> lines;   // account:debit:credit
  } cases[] = {
      {{"100.00", "", "", "", ""}, {acc(receivable) + ":10000:0", acc(kRefurb) + ":0:10000"}},
      {{"100.00", "8.25", "Y", "", ""},
       {acc(receivable) + ":10825:0", acc(kRefurb) + ":0:10000", acc(tax) + ":0:825"}},
      {{"10.00", "", "N", "P", "33.33"},
       {acc(receivable) + ":667:0", acc(discount) + ":333:0", acc(kRefurb) + ":0:1000"}},
      {{"250.50", "20.04", "Y", "A", "50.5"},
       {acc(receivable) + ":22004:0", acc(discount) + ":5050:0", acc(kRefurb) + ":0:25050", acc(tax) + ":0:2004"}},
      {{"0.15", "", "", "P", "50"}, {acc(receivable) + ":7:0", acc(discount) + ":8:0", acc(kRefurb) + ":0:15"}},
      {{"80.00", "", "", "A", "80.00"}, {acc(receivable) + ":0:0", acc(discount) + ":8000:0", acc(kRefurb) + ":0:8000"}},
  };
  for (const auto& c : cases) {
    const int v = addSale(c.in);
    EXPECT_EQ(lines(demo::kCompanyId, v), c.lines) << c.in.amount << " " << c.in.disctype << c.in.discount;
  }
  // Over all of company 1's postings, demo and new alike, debits equal credits.
  EXPECT_EQ(cents("debit", "company_id = 1"), cents("credit", "company_id = 1"));
}

TEST_F(AccountingProcTest, TenCentsThreeTimesMakeThirtyCents) {
  // Measured as a difference from the receivable's debits before the test, so the demo postings do
  // not matter.
  const int64_t before = cents("debit", "chartofaccounts_id = :a", {{"a", demo::kReceivableAccount}});
  for (int i = 0; i < 3; ++i) addSale({"0.10", "", "", "", ""});
  EXPECT_EQ(cents("debit", "chartofaccounts_id = :a", {{"a", demo::kReceivableAccount}}) - before, 30);
  auto r = conn_->select("SELECT amount, netamount FROM account_transaction WHERE company_id = 1 AND transaction_code = 'AR' "
                         "ORDER BY voucher_no DESC");
  // Both the amount and the net amount of the last sale read as exactly 10 cents.
  EXPECT_EQ(money::centsOf(r.rows[0][0], "amount"), 10);
  EXPECT_EQ(money::centsOf(r.rows[0][1], "net"), 10);
}

// Random two-decimal vouchers: every one balances, and the receivable side equals the typed
// figures summed in integer cents.
TEST_F(AccountingProcTest, RandomVouchersBalanceExactly) {
  // The seed is printed and streamed into every failure, so a failing run can be repeated with the
  // same figures.
  const unsigned seed = std::random_device{}();
  std::printf("RandomVouchersBalanceExactly seed %u\n", seed);
  std::mt19937 rng(seed);
  auto text = [&](int64_t c) { return money::formatCents(c); };
  const int64_t before = cents("debit", "chartofaccounts_id = :a", {{"a", demo::kReceivableAccount}});
  int64_t expected = 0;
  // Each addSale call runs inside this one transaction until commit.
  conn_->begin();   // one transaction keeps 1,000 saves quick; the procedure nests inside it
  for (int i = 0; i < 1000; ++i) {
    // Amounts are drawn in cents, from 0 to 5,000,000, which is 0.00 to 50,000.00.
    const int64_t amount = std::uniform_int_distribution<int64_t>(0, 5'000'000)(rng);
    const bool withTax = rng() % 2;
    const int64_t tax = withTax ? std::uniform_int_distribution<int64_t>(0, 400'000)(rng) : 0;
    // kind 0 means no discount, 1 an amount discount and 2 a percent discount.
    const int kind = static_cast<int>(rng() % 3);   // none, amount, percent
    int64_t discValue = 0, discount = 0;
    // An amount discount is drawn no larger than the amount, so the procedure never refuses it.
    if (kind == 1) discount = discValue = std::uniform_int_distribution<int64_t>(0, amount)(rng);
    if (kind == 2) {
      discValue = std::uniform_int_distribution<int64_t>(0, 10000)(rng);
      // discValue is a percent in hundredths, from 0 to 10000, which is 0.00 to 100.00 %. The +
      // 5000 rounds half up, as percentOf does: 15 cents at 5000 gives (75000 + 5000) / 10000 = 8.
      discount = (amount * discValue + 5000) / 10000;
    }
    // Cents become two-decimal texts, so a percent of 5000 is sent as "50.00".
    SaleInput in{text(amount), text(tax), withTax ? "Y" : "N", kind == 0 ? "" : kind == 1 ? "A" : "P",
                 kind == 0 ? "" : text(discValue)};
    const int v = addSale(in);
    // The receivable side of this voucher: amount - discount + tax.
    expected += amount - discount + tax;
    auto totals = conn_->select(
        "SELECT SUM(CAST(ROUND(p.debit * 100) AS BIGINT)), SUM(CAST(ROUND(p.credit * 100) AS BIGINT)) "
        "FROM account_posting p JOIN account_transaction t ON t.account_transaction_id = p.account_transaction_id "
        "WHERE t.company_id = 1 AND t.transaction_code = 'AR' AND t.voucher_no = :v",
        {{"v", v}});
    ASSERT_EQ(totals.rows[0][0].asInt64(), totals.rows[0][1].asInt64()) << "seed " << seed << " voucher " << i;
    // Debits are the receivable plus the discount, and the discount cancels out: amount - discount
    // + tax + discount = amount + tax.
    ASSERT_EQ(totals.rows[0][0].asInt64(), amount + tax) << "seed " << seed << " voucher " << i;
  }
  conn_->commit();
  EXPECT_EQ(cents("debit", "chartofaccounts_id = :a", {{"a", demo::kReceivableAccount}}) - before, expected) << "seed " << seed;
}

TEST_F(AccountingProcTest, VoucherNumbersStartAtOneAndCountPerCompany) {
  // With company 1's AR transactions cleared, numbering starts at 1 again.
  clearSales();
  EXPECT_EQ(addSale({"1", "", "", "", ""}), 1);
  EXPECT_EQ(addSale({"1", "", "", "", ""}), 2);
  SaleInput other{"1", "", "", "", ""};
  other.company = demo::kOtherCompanyId;
  // Every id of the other company's sale is taken from that company: its account, its location,
  // its lowest customer id and the first payment-terms id after company 1's.
  other.account = kOther + kRefurb;
  other.location = demo::kOtherLocationId;
  other.customer = conn_->select("SELECT MIN(customer_id) FROM customer WHERE company_id = 2").rows[0][0].asInteger();
  other.terms = demo::kPaymentTermsPerCompany + 1;
  // The other company starts its own count at 1, and company 1 then resumes at 3.
  EXPECT_EQ(addSale(other), 1);
  EXPECT_EQ(addSale({"1", "", "", "", ""}), 3);
}

TEST_F(AccountingProcTest, TwoConnectionsSavingAtOnceNeverShareANumber) {
  clearSales();
  // Each thread opens its own connection and saves 50 sales.
  auto work = [this] {
    data::Connection c(db_.uri());
    for (int i = 0; i < 50; ++i) addSale(c, {"1.00", "", "", "", ""});
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  auto r = conn_->select("SELECT voucher_no FROM account_transaction WHERE company_id = 1 AND transaction_code = 'AR' "
                         "ORDER BY voucher_no");
  ASSERT_EQ(r.rows.size(), 100u);
  // 100 saves yield exactly the numbers 1 to 100, so no number is repeated and none is skipped.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(r.rows[static_cast<size_t>(i)][0].asInteger(), i + 1);
}

TEST_F(AccountingProcTest, RefusedSalesWriteNothing) {
  const int otherCustomer = conn_->select("SELECT MIN(customer_id) FROM customer WHERE company_id = 2").rows[0][0].asInteger();
  // Builds a valid 100.00 sale and applies one change to it, so each case breaks exactly one rule.
  auto with = [](auto change) {
    SaleInput s{"100.00", "", "", "", ""};
    change(s);
    return s;
  };
  const struct {
    SaleInput in;
    const char* message;
  } cases[] = {
      {with([](SaleInput& s) { s.account = 0; }), "Please select values for all required fields"},
      {with([](SaleInput& s) { s.terms = 0; }), "Please select values for all required fields"},
      {with([](SaleInput& s) { s.amount = "abc"; }), "The amount is not a number."},
      {with([](SaleInput& s) { s.amount = "-5"; }), "The amount cannot be negative."},
      {with([](SaleInput& s) { s.amount = "1.005"; }), "The amount has at most two decimals."},
      {with([](SaleInput& s) { s.disctype = "A", s.discount = "100.01"; }), "The discount cannot be more than the amount."},
      {with([](SaleInput& s) { s.disctype = "P", s.discount = "100.5"; }), "The discount cannot be more than the amount."},
      {with([](SaleInput& s) { s.tax = "5"; s.applytax = "N"; }), "A tax amount is only charged with Apply Tax"},
      {with([](SaleInput& s) { s.tax = "5"; }), "A tax amount is only charged with Apply Tax"},
      {with([](SaleInput& s) { s.discount = "5"; }), "Choose whether the discount is an amount"},
      {with([](SaleInput& s) { s.qty = "-1"; }), "The quantity cannot be negative."},
      {with([](SaleInput& s) { s.account = demo::kCashAccount; }), "is not a sales account."},
      {with([](SaleInput& s) { s.account = kOther + kRefurb; }), "does not belong to this company."},
      {with([](SaleInput& s) { s.location = demo::kOtherLocationId; }), "does not belong to this company."},
      {with([=](SaleInput& s) { s.customer = otherCustomer; }), "does not belong to this company."},
      {with([](SaleInput& s) { s.terms = demo::kPaymentTermsPerCompany + 1; }), "does not belong to this company."},
  };
  const int64_t transactions = count("account_transaction"), postings = count("account_posting");
  // A case fails if the save goes through. A refusal must contain the expected text, matched as a
  // substring of the error.
  for (const auto& c : cases) {
    try {
      addSale(c.in);
      ADD_FAILURE() << "saved: " << c.message;
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // Neither table may grow, so a refusal writes neither a transaction nor its postings.
  EXPECT_EQ(count("account_transaction"), transactions);
  EXPECT_EQ(count("account_posting"), postings);
}

TEST_F(AccountingProcTest, AMissingAccountGivesAMessageAndWritesNothing) {
  const int64_t transactions = count("account_transaction");
  const struct {
    const char* sql;
    SaleInput in;
    const char* message;
  } cases[] = {
      {"UPDATE settings SET receivable_account_id = NULL WHERE company_id = 1", {"10", "", "", "", ""},
       "No receivable account is set up"},
      {"UPDATE chartofaccounts SET taxaccount = 'N' WHERE company_id = 1", {"10", "1", "Y", "", ""}, "No tax account"},
      {"UPDATE chartofaccounts SET discountaccount = 'N' WHERE company_id = 1", {"10", "", "", "A", "1"},
       "No discount account"},
  };
  for (const auto& c : cases) {
    // Each case's setting change happens inside a transaction that is rolled back afterwards. The
    // next case therefore starts from the demo settings.
    conn_->begin();
    conn_->execute(c.sql);
    try {
      addSale(c.in);
      ADD_FAILURE() << "saved without: " << c.message;
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    conn_->rollback();
  }
  EXPECT_EQ(count("account_transaction"), transactions);
}

TEST_F(AccountingProcTest, ListingsShowOnlyTheCompanysRowsOfTheMonth) {
  // Opens a query with parameters bound by name and returns its row count.
  auto run = [&](const std::string& sql, const data::Binds& b) {
    data::Query q(conn_.get(), sql);
    for (const auto& [n, v] : b) q.paramByName(n).setValue(v);
    q.open();
    return q.recordCount();
  };
  const std::string today = conn_->select("SELECT MAX(trandate) FROM account_transaction").rows[0][0].asString();
  // Year and month are cut from the text of the latest transaction date, in the form "YYYY-MM".
  const int year = std::stoi(today.substr(0, 4)), month = std::stoi(today.substr(5, 2));
  const std::string sales = "EXEC account_usp_fetch_sales_list @company_id = :company_id, @currmonth = :m, @curryear = :y";
  EXPECT_EQ(run(sales, {{"company_id", 1}, {"m", month}, {"y", year}}), demo::kSalesCompany1);
  EXPECT_EQ(run(sales, {{"company_id", 2}, {"m", month}, {"y", year}}), demo::kSalesCompany2);
  // For January the check uses February of the same year; for any other month it uses the month
  // before. No company 1 sales are expected in either.
  EXPECT_EQ(run(sales, {{"company_id", 1}, {"m", month == 1 ? 2 : month - 1}, {"y", year}}), 0);
  EXPECT_EQ(run("EXEC account_usp_fetch_purchase_list @company_id = :company_id, @currmonth = :m, @curryear = :y",
                {{"company_id", 2}, {"m", month}, {"y", year}}),
            2);
  // Three sales accounts, the same three the form's account list offers.
  EXPECT_EQ(run("EXEC account_Usp_Fetch_salesaccounts_forims @company_id = :company_id", {{"company_id", 1}}), 3);
  EXPECT_EQ(run("EXEC account_usp_fetch_chartofaccounts_list @company_id = :company_id", {{"company_id", 2}}),
            demo::kAccountsPerCompany);
  // The demo vouchers balance, in both companies.
  for (int c : {1, 2})
    EXPECT_EQ(cents("debit", "company_id = :c", {{"c", c}}), cents("credit", "company_id = :c", {{"c", c}})) << c;
}

// ---------------------------------------------------------------- the chart of accounts

class ChartProcTest : public AccountingProcTest {
 protected:
  std::vector<std::string> chart(const std::string& sortby, const std::string& dir, const char* column,
                                 int company = demo::kCompanyId) {
    // The procedure is prepared before its parameters are set. Rows are read from first to eof in
    // the order it returns them.
    data::StoredProc sp(conn_.get(), "UNIGUI_account_usp_fetch_chartofaccounts_list;1");
    sp.prepare();
    sp.paramByName("company_id").setAsInteger(company);
    sp.paramByName("sortby").setAsString(sortby);
    sp.paramByName("asddesc").setAsString(dir);
    sp.open();
    std::vector<std::string> out;
    for (sp.first(); !sp.eof(); sp.next()) out.push_back(sp.field(column).asString());
    return out;
  }
  // Sorts a copy, either numerically through stoi or as text, in either direction. The tests
  // compare the procedure's order against it.
  static std::vector<std::string> sorted(std::vector<std::string> v, bool desc, bool numeric = false) {
    std::sort(v.begin(), v.end(), [&](const std::string& a, const std::string& b) {
      return numeric ? (desc ? std::stoi(a) > std::stoi(b) : std::stoi(a) < std::stoi(b)) : (desc ? a > b : a < b);
    });
    return v;
  }
  // Runs a save procedure with the given parameter values.
  data::Params save(const std::string& proc, const std::vector<std::pair<std::string, Value>>& values) {
    data::Params p;
    for (const auto& [n, v] : values) p.add(n).setValue(v);
    data::ProcedureCatalog::instance().call(*conn_, proc, p);
    return p;
  }
  // Defaults describe a company 1 asset account in category 1 and sub-category 1. account_id goes
  // in as a null Value and comes back as the saved account's id.
  data::Params saveAccount(int id, const std::string& opbal, const std::string& baltype = "D", int company = 1,
                           int cat = 1, int sub = 1, const std::string& desc = "Petty Cash 2") {
    return save("UNIGUI_account_Add_Mod_chartofaccounts",
                {{"chartofaccounts_id", id}, {"acctype", "A"}, {"catid", cat}, {"subcatid", sub}, {"desc", desc},
                 {"detdesc", "Second till"}, {"opbal", opbal}, {"opbaltype", baltype}, {"imsaccount", "N"},
                 {"company_id", company}, {"taxaccount", "N"}, {"discountaccount", "N"}, {"opbalmonth", 1},
                 {"opbalyear", 2026}, {"account_id", Value()}});
  }
};

TEST_F(ChartProcTest, SortsByAColumnOfTheListOnly) {
  const auto ids = chart("chartofaccounts_id", "D", "chartofaccounts_id");
  ASSERT_EQ(ids.size(), static_cast<size_t>(demo::kAccountsPerCompany));
  EXPECT_EQ(ids, sorted(ids, true, true));
  // An empty direction sorts ascending.
  EXPECT_EQ(chart("chartofaccounts_id", "", "chartofaccounts_id"), sorted(ids, false, true));
  // Names sort (case ignored by the column) both ways; anything else than "D" is ascending.
  const auto names = chart("ChartofAccounts", "", "ChartofAccounts");
  EXPECT_EQ(names, sorted(names, false));
  // The column name matches regardless of case: "chartofaccounts" sorts the same as
  // "ChartofAccounts".
  EXPECT_EQ(chart("chartofaccounts", "D", "ChartofAccounts"), sorted(names, true));
  EXPECT_EQ(chart("ChartofAccounts", "A", "ChartofAccounts"), names);
  // An unknown or hostile column sorts by id; the statement is untouched.
  for (const char* hostile : {"1; DELETE FROM chartofaccounts", "opbal DESC, (SELECT 1)", "nosuchcolumn", ""})
    EXPECT_EQ(chart(hostile, "D", "chartofaccounts_id"), ids) << hostile;
  EXPECT_EQ(count("chartofaccounts"), 2 * demo::kAccountsPerCompany);
  // Another company's list holds its own accounts only.
  const auto other = chart("chartofaccounts_id", "", "chartofaccounts_id", demo::kOtherCompanyId);
  ASSERT_EQ(other.size(), static_cast<size_t>(demo::kAccountsPerCompany));
  // The other company's lowest account id is kOther + 1.
  EXPECT_EQ(std::stoi(other.front()), kOther + 1);
}

TEST_F(ChartProcTest, AddsAndEditsCategoriesAndSubCategories) {
  // Id 0 adds a category. The name is stored trimmed, so " Vehicle Costs " is found as 'Vehicle
  // Costs'.
  save("UNIGUI_account_add_mod_Category", {{"category_id", 0}, {"AccountType", "E"}, {"CategoryDesc", " Vehicle Costs "}, {"company_id", 1}});
  auto r = conn_->select("SELECT account_category_id, account_type FROM account_category WHERE account_category = 'Vehicle Costs' AND company_id = 1");
  ASSERT_EQ(r.rows.size(), 1u);
  const int cat = r.rows[0][0].asInteger();
  EXPECT_EQ(r.rows[0][1].asString(), "E");
  // A non-zero id renames that category in place.
  save("UNIGUI_account_add_mod_Category", {{"category_id", cat}, {"AccountType", "E"}, {"CategoryDesc", "Fleet Costs"}, {"company_id", 1}});
  EXPECT_EQ(conn_->select("SELECT account_category FROM account_category WHERE account_category_id = :c", {{"c", cat}}).rows[0][0].asString(),
            "Fleet Costs");

  // With coaid and subcategory_id both 0, a new sub-category is added under the category given.
  save("UNIGUI_account_Add_MOD_subCategory", {{"coaid", 0}, {"subcategory_id", 0}, {"categoryid", cat}, {"subcategorydesc", "Fuel"}, {"company_id", 1}});
  const int sub = conn_->select("SELECT account_subcategory_id FROM account_subcategory WHERE account_subcategory = 'Fuel'").rows[0][0].asInteger();
  // Edited from an account's row: renamed, and that account sits in it.
  saveAccount(0, "0", "D", 1, 1, 1, "Van");
  save("UNIGUI_account_add_mod_Category", {{"category_id", cat}, {"AccountType", "E"}, {"CategoryDesc", "Fleet Costs"}, {"company_id", 1}});
  // The Van account is moved into the new category with no sub-category, directly in the table.
  conn_->execute("UPDATE chartofaccounts SET account_type = 'E', account_category_id = :c, account_subcategory_id = NULL "
                 "WHERE account_description = 'Van'", {{"c", cat}});
  const int van = conn_->select("SELECT chartofaccounts_id FROM chartofaccounts WHERE account_description = 'Van'").rows[0][0].asInteger();
  // Saving with an account id and a sub-category id renames that sub-category and places the
  // account in it.
  save("UNIGUI_account_Add_MOD_subCategory", {{"coaid", van}, {"subcategory_id", sub}, {"categoryid", cat}, {"subcategorydesc", "Diesel"}, {"company_id", 1}});
  EXPECT_EQ(conn_->select("SELECT account_subcategory FROM account_subcategory WHERE account_subcategory_id = :s", {{"s", sub}}).rows[0][0].asString(), "Diesel");
  EXPECT_EQ(conn_->select("SELECT account_subcategory_id FROM chartofaccounts WHERE chartofaccounts_id = :a", {{"a", van}}).rows[0][0].asInteger(), sub);
  // The type of a category with accounts stays.
  EXPECT_THROW(save("UNIGUI_account_add_mod_Category", {{"category_id", cat}, {"AccountType", "A"}, {"CategoryDesc", "Fleet"}, {"company_id", 1}}),
               data::DatabaseError);
}

TEST_F(ChartProcTest, RefusedChartSavesWriteNothing) {
  const std::string name51(51, 'x');
  const struct {
    const char* proc;
    std::vector<std::pair<std::string, Value>> values;
    const char* message;
  } cases[] = {
      {"UNIGUI_account_add_mod_Category", {{"category_id", 0}, {"AccountType", ""}, {"CategoryDesc", "X"}, {"company_id", 1}}, "You must Select an Account Type"},
      {"UNIGUI_account_add_mod_Category", {{"category_id", 0}, {"AccountType", "Q"}, {"CategoryDesc", "X"}, {"company_id", 1}}, "You must Select an Account Type"},
      {"UNIGUI_account_add_mod_Category", {{"category_id", 0}, {"AccountType", "A"}, {"CategoryDesc", "  "}, {"company_id", 1}}, "You must Provide a Category Name"},
      {"UNIGUI_account_add_mod_Category", {{"category_id", 0}, {"AccountType", "A"}, {"CategoryDesc", name51}, {"company_id", 1}}, "at most 50 characters"},
      {"UNIGUI_account_add_mod_Category", {{"category_id", 1 + demo::kCategoriesPerCompany}, {"AccountType", "A"}, {"CategoryDesc", "Mine"}, {"company_id", 1}}, "does not belong to this company."},
      {"UNIGUI_account_Add_MOD_subCategory", {{"coaid", 0}, {"subcategory_id", 0}, {"categoryid", 1}, {"subcategorydesc", ""}, {"company_id", 1}}, "You must Provide a Subcategory Name"},
      {"UNIGUI_account_Add_MOD_subCategory", {{"coaid", 0}, {"subcategory_id", 0}, {"categoryid", 1 + demo::kCategoriesPerCompany}, {"subcategorydesc", "S"}, {"company_id", 1}}, "does not belong to this company."},
      {"UNIGUI_account_Add_MOD_subCategory", {{"coaid", 0}, {"subcategory_id", 1 + demo::kSubCategoriesPerCompany}, {"categoryid", 1}, {"subcategorydesc", "S"}, {"company_id", 1}}, "does not belong to this company."},
      {"UNIGUI_account_Add_MOD_subCategory", {{"coaid", kOther + 1}, {"subcategory_id", 0}, {"categoryid", 1}, {"subcategorydesc", "S"}, {"company_id", 1}}, "does not belong to this company."},
  };
  // Counted before the cases; each refusal must leave both tables unchanged.
  const int64_t cats = count("account_category"), subs = count("account_subcategory");
  for (const auto& c : cases) {
    try {
      save(c.proc, c.values);
      ADD_FAILURE() << "saved: " << c.message;
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(count("account_category"), cats);
  EXPECT_EQ(count("account_subcategory"), subs);
}

TEST_F(ChartProcTest, AccountsKeepTheirIdAndExactOpeningBalance) {
  // Id 0 adds an account, and the account_id output returns the new id.
  const int id = saveAccount(0, "1234.56", "C").byName("account_id").asInteger();
  ASSERT_GT(id, 0);
  auto read = [&] {
    return conn_->select("SELECT opbal, opbaltype, account_description FROM chartofaccounts WHERE chartofaccounts_id = :i", {{"i", id}}).rows.at(0);
  };
  EXPECT_EQ(money::centsOf(read()[0], "opbal"), 123456);
  EXPECT_EQ(read()[1].asString(), "C");
  const int64_t accounts = count("chartofaccounts");
  // An edit changes the account it names, nothing else.
  EXPECT_EQ(saveAccount(id, "0.10", "D", 1, 1, 1, "Till").byName("account_id").asInteger(), id);
  EXPECT_EQ(count("chartofaccounts"), accounts);
  EXPECT_EQ(money::centsOf(read()[0], "opbal"), 10);
  EXPECT_EQ(read()[1].asString(), "D");
  EXPECT_EQ(read()[2].asString(), "Till");

  const struct {
    int id, company, cat, sub;
    const char* opbal;
    const char* message;
  } refused[] = {
      {id, 1, 1, 1, "12.345", "at most two decimals"},
      {id, 1, 1, 1, "abc", "not a number"},
      {id, 1, 1, 1, "-1", "cannot be negative"},
      {id, 1, 3, 0, "1", "is not a category of account type A"},
      {id, 1, 1, 3, "1", "is not in category"},
      {kOther + 1, 1, 1, 1, "1", "does not belong to this company."},
      {0, 1, 1 + demo::kCategoriesPerCompany, 0, "1", "does not belong to this company."},
      {id, 2, 1, 1, "1", "does not belong to this company."},
  };
  for (const auto& r : refused) {
    try {
      saveAccount(r.id, r.opbal, "D", r.company, r.cat, r.sub);
      ADD_FAILURE() << "saved: " << r.message;
    } catch (const data::DatabaseError& e) {
      EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << e.what();
    }
  }
  // After every refusal the account count and the stored 0.10 balance are unchanged.
  EXPECT_EQ(count("chartofaccounts"), accounts);
  EXPECT_EQ(money::centsOf(read()[0], "opbal"), 10);
}

}  // namespace
