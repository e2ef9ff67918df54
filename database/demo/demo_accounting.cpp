/*
 * Builds each demo company's accounting setup: account categories, subcategories, a chart of
 * accounts, payment terms, and two purchases with balanced debit and credit postings, then points
 * each company's receivable setting at its own account. Both companies use the same tables, and
 * company k's ids are offset by k times a per-company count (accounts by kOtherAccountOffset).
 * loadDemoAccounting inserts with explicit ids. loadDemoSales, which runs later once identities
 * are in step, records sales by calling the account_add_sales procedure with one parameter set per
 * sale.
 */
#include "database/demo/demo_accounting.h"

#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/procedures.h"
#include "platform/data/dataset.h"
#include "platform/data/procedures.h"

namespace db {
namespace {

using data::Value;
using Rows = std::vector<std::vector<Value>>;

// kCategories holds four of these; a category's type is also copied into the account_type of each
// account under it.
struct Category {
  const char* type;
  const char* name;
};
const Category kCategories[demo::kCategoriesPerCompany] = {
    {"A", "Current Assets"}, {"L", "Current Liabilities"}, {"I", "Operating Income"}, {"E", "Operating Expenses"}};

// category is the 1-based position in kCategories, e.g. 3 means the income category.
struct SubCategory {
  int category;   // 1-based within the company
  const char* name;
};
const SubCategory kSubCategories[demo::kSubCategoriesPerCompany] = {
    {1, "Cash and Bank"}, {1, "Receivables"}, {2, "Taxes and Payables"}, {3, "Equipment Sales"},
    {3, "Services"},      {4, "Selling Expenses"}, {4, "Overheads"}};

// Indexes in kAccounts matter: the purchases and kSales refer to accounts by their 0-based
// position here, and the account id is that position + 1 plus the company's account offset.
struct Account {
  int category, subcategory;   // 1-based within the company
  const char* name;
  const char* detail;
  const char* opbal;
  const char* opbaltype;
  const char* sales;
  const char* tax;
  const char* discount;
};
const Account kAccounts[demo::kAccountsPerCompany] = {
    {1, 1, "Cash on Hand", "Petty cash at the front desk", "1500.00", "D", "N", "N", "N"},
    {1, 1, "Bank Account", "Operating account", "25000.00", "D", "N", "N", "N"},
    {1, 2, "Accounts Receivable", "Amounts customers owe", "0.00", "D", "N", "N", "N"},
    {3, 4, "Sales - Refurbished Equipment", "Resale of tested equipment", "0.00", "C", "Y", "N", "N"},
    {3, 4, "Sales - Scrap Metal", "Scrap and commodity sales", "0.00", "C", "Y", "N", "N"},
    {3, 5, "Sales - Data Destruction", "Onsite and offsite destruction services", "0.00", "C", "Y", "N", "N"},
    {2, 3, "Sales Tax Payable", "Tax charged on sales", "0.00", "C", "N", "Y", "N"},
    {2, 3, "Accounts Payable", "Amounts owed to suppliers", "3200.50", "C", "N", "N", "N"},
    {4, 6, "Discounts Given", "Discounts allowed on sales", "0.00", "D", "N", "N", "Y"},
    {4, 6, "Freight Out", "Delivery of sold equipment", "0.00", "D", "N", "N", "N"},
    {4, 7, "Warehouse Rent", "Monthly rent", "0.00", "D", "N", "N", "N"},
    {4, 7, "Utilities", "Power and water", "0.00", "D", "N", "N", "N"},
};

// The account index must point at one of kAccounts' sales rows (indexes 3 to 5).
struct Sale {
  int account;   // index into kAccounts (0-based)
  const char* amount;
  const char* tax;
  const char* applytax;
  const char* disctype;
  const char* discount;
  int qty;
  const char* price;
  const char* remarks;
};
// Company 2's sales also index this array, with n below kSalesCompany2.
const Sale kSales[demo::kSalesCompany1] = {
    {3, "1250.00", "103.13", "Y", "A", "50.00", 5, "250.00", "Five refurbished laptops"},
    {4, "842.40", "0.00", "N", "", "0.00", 1, "842.40", "Copper and aluminium lot"},
    {5, "600.00", "49.50", "Y", "P", "10.00", 1, "600.00", "Onsite shredding, 10% off"},
};

// A day of this month not after today, `back` days before today where the month allows.
std::string dayThisMonth(int back) {
  // Takes characters 8 and 9 of today's ISO date as the day and keeps the first 8 ("YYYY-MM-").
  // The day is clamped at 1: on day 15 with back 2 it gives day 13, and on day 2 with back 3 it
  // gives day 1, zero-padded.
  const std::string today = isoDateFromToday(0);
  const int day = std::stoi(today.substr(8, 2));
  const int d = day - back >= 1 ? day - back : 1;
  return today.substr(0, 8) + (d < 10 ? "0" : "") + std::to_string(d);
}

void addSale(data::Connection& conn, int company, int accountBase, const Sale& s, int location, int customer,
             int terms, int n) {
  data::Params p;
  // Parameters for account_add_sales. The trandate minute is "1" + n, so n = 0 to 2 gives 10:10 to
  // 10:12. The guid ends in company × 5 + n: 5 to 7 for company 1, 10 onward for company 2.
  const std::pair<const char*, Value> values[] = {
      {"voucherno", 0},
      {"account_id", accountBase + s.account + 1},
      {"trandate", dayThisMonth(n) + " 10:1" + std::to_string(n) + ":00"},
      {"amount", s.amount},
      {"sclocation_id", location},
      {"vendorid", customer},
      {"company_id", company},
      {"qty", s.qty},
      {"applytax", s.applytax},
      {"remarks", s.remarks},
      {"taxamount", s.tax},
      {"price", s.price},
      {"disctype", s.disctype},
      {"discamt", s.discount},
      {"pt", terms},
      {"guid", "{DE000000-0000-4000-8000-00000000000" + std::to_string(company * 5 + n) + "}"}};
  for (const auto& [name, v] : values) p.add(name).setValue(v);
  // Goes through the same procedure a user's save runs, so the postings it writes are the
  // procedure's own.
  data::ProcedureCatalog::instance().call(conn, "account_add_sales", p);
}

}  // namespace

void loadDemoAccounting(data::Connection& conn) {
  // loadDemoSales, run later in loadDemoData, calls the procedure catalog without calling
  // registerProcedures itself.
  registerProcedures();
  Rows categories, subcategories, accounts, terms, purchases, postings;
  const int companies[] = {demo::kCompanyId, demo::kOtherCompanyId};
  const int locations[] = {demo::kMainLocationId, demo::kOtherLocationId};
  // Runs across both companies, so company 1's purchases get ids 1 and 2 and company 2's get 3 and
  // 4.
  int purchaseId = 0;
  for (int k = 0; k < 2; ++k) {
    const int c = companies[k];
    // For k = 1, category ids start at 5 and subcategory ids at 8.
    const int catBase = k * demo::kCategoriesPerCompany, subBase = k * demo::kSubCategoriesPerCompany;
    const int accBase = k * demo::kOtherAccountOffset, termBase = k * demo::kPaymentTermsPerCompany;
    for (int i = 0; i < demo::kCategoriesPerCompany; ++i)
      categories.push_back({catBase + i + 1, kCategories[i].type, kCategories[i].name, locations[k], c});
    for (int i = 0; i < demo::kSubCategoriesPerCompany; ++i)
      subcategories.push_back({subBase + i + 1, catBase + kSubCategories[i].category, kSubCategories[i].name,
                               locations[k], c});
    for (int i = 0; i < demo::kAccountsPerCompany; ++i) {
      const Account& a = kAccounts[i];
      accounts.push_back({accBase + i + 1, c, kCategories[a.category - 1].type, catBase + a.category,
                          subBase + a.subcategory, a.name, a.detail, a.opbal, a.opbaltype, 1, 2026, a.sales, a.tax,
                          a.discount});
    }
    // termBase + 3 in the purchases below is "Net 30"; sales cycle through all three with 1 + n %
    // 3.
    const std::pair<const char*, int> termRows[] = {{"Due on Receipt", 0}, {"Net 15", 15}, {"Net 30", 30}};
    for (int i = 0; i < demo::kPaymentTermsPerCompany; ++i)
      terms.push_back({termBase + i + 1, c, termRows[i].first, termRows[i].second});
    // Purchases: rent paid from the bank, freight owed to a carrier.
    const struct {
      int debit, credit;
      const char* amount;
      const char* remarks;
    } bought[] = {{10, 1, "2400.00", "Warehouse rent"}, {9, 7, "185.75", "Freight for outgoing pallets"}};
    for (int i = 0; i < 2; ++i) {
      ++purchaseId;
      // Rent debits account index 10 (rent) and credits index 1 (bank); freight debits index 9 and
      // credits index 7 (payables). qty is 1, and price, amount and net amount all hold the same
      // amount.
      purchases.push_back({purchaseId, c, "AP", i + 1, dayThisMonth(i + 1) + " 09:00:00", accBase + bought[i].debit + 1,
                           locations[k], termBase + 3, 1, bought[i].amount, bought[i].amount, bought[i].amount,
                           bought[i].remarks});
      // Each purchase posts the same amount as a debit and as a credit, so it balances.
      postings.push_back({purchaseId, c, accBase + bought[i].debit + 1, bought[i].amount, "0.00"});
      postings.push_back({purchaseId, c, accBase + bought[i].credit + 1, "0.00", bought[i].amount});
    }
  }
  insertAll(conn, "account_category", {"account_category_id", "account_type", "account_category", "sclocation_id", "company_id"},
            categories);
  insertAll(conn, "account_subcategory",
            {"account_subcategory_id", "account_category_id", "account_subcategory", "sclocation_id", "company_id"},
            subcategories);
  insertAll(conn, "chartofaccounts",
            {"chartofaccounts_id", "company_id", "account_type", "account_category_id", "account_subcategory_id",
             "account_description", "detailed_description", "opbal", "opbaltype", "opbalmonth", "opbalyear",
             "salesaccountforims", "taxaccount", "discountaccount"},
            accounts);
  insertAll(conn, "account_invoice_paymentterms", {"invoice_paymentterms_id", "company_id", "terms_description", "days"}, terms);
  insertAll(conn, "account_transaction",
            {"account_transaction_id", "company_id", "transaction_code", "voucher_no", "trandate", "chartofaccounts_id",
             "sclocation_id", "invoice_paymentterms_id", "qty", "price", "amount", "netamount", "remarks"},
            purchases);
  insertAll(conn, "account_posting", {"account_transaction_id", "company_id", "chartofaccounts_id", "debit", "credit"},
            postings);
  // Updates settings rows that loadDemoData inserted for both companies before this loader runs.
  for (int k = 0; k < 2; ++k)
    conn.execute("UPDATE settings SET receivable_account_id = :a WHERE company_id = :c",
                 {{"a", k * demo::kOtherAccountOffset + demo::kReceivableAccount}, {"c", companies[k]}});
}

// Sales go through the procedure a user's save runs, so their postings are the real ones. They
// run after the identities are in step (the procedure inserts without ids).
void loadDemoSales(data::Connection& conn) {
  const int companies[] = {demo::kCompanyId, demo::kOtherCompanyId};
  const int locations[] = {demo::kMainLocationId, demo::kOtherLocationId};
  const int counts[] = {demo::kSalesCompany1, demo::kSalesCompany2};
  for (int k = 0; k < 2; ++k) {
    // Customers are taken in id order and assigned round-robin by n % count, so sale n of a
    // company always goes to the same customer.
    auto customers = conn.select("SELECT customer_id FROM customer WHERE company_id = :c AND active = 'Y' "
                                 "ORDER BY customer_id",
                                 {{"c", companies[k]}});
    for (int n = 0; n < counts[k]; ++n)
      addSale(conn, companies[k], k * demo::kOtherAccountOffset, kSales[n], locations[k],
              customers.rows[static_cast<size_t>(n) % customers.rows.size()][0].asInteger(),
              k * demo::kPaymentTermsPerCompany + 1 + n % 3, n);
  }
}

}  // namespace db
