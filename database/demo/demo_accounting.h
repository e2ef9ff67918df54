// Demo rows of the accounting module for both demo tenants: a chart of accounts under all four
// account types, payment terms, and this month's sales and purchase vouchers with their postings.
#pragma once

#include "platform/data/connection.h"

namespace db {

// Adds the rows; called by loadDemoData once companies, locations and customers exist.
void loadDemoAccounting(data::Connection& conn);
// Adds this month's sales vouchers through the sales procedure; called once identities are in step.
void loadDemoSales(data::Connection& conn);

namespace demo {
// Company 1's accounts by id (company 2's are these plus kOtherAccountOffset).
inline constexpr int kCashAccount = 1;
inline constexpr int kReceivableAccount = 3;
inline constexpr int kRefurbSalesAccount = 4;
inline constexpr int kScrapSalesAccount = 5;
inline constexpr int kServiceSalesAccount = 6;
inline constexpr int kTaxPayableAccount = 7;
inline constexpr int kDiscountAccount = 9;
inline constexpr int kRentAccount = 11;
inline constexpr int kAccountsPerCompany = 12;
inline constexpr int kOtherAccountOffset = 12;
// Categories: 4 per company (one per account type, in the order A, L, I, E), sub-categories 7.
inline constexpr int kCategoriesPerCompany = 4;
inline constexpr int kSubCategoriesPerCompany = 7;
inline constexpr int kPaymentTermsPerCompany = 3;
inline constexpr int kSalesCompany1 = 3;
inline constexpr int kSalesCompany2 = 2;
}  // namespace demo

}  // namespace db
