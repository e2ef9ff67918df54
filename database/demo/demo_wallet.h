// Demo token users and wallets (see database/schema/wallet.sql).
#pragma once

#include "platform/data/connection.h"

namespace db {

namespace demo {
// The demo admin's token user (same e-mail and password as the employee), with a wallet.
inline constexpr int kTokenUserId = 1;
inline constexpr int kTokenWalletId = 1;
inline constexpr const char* kTokenWalletName = "Dana-Wallet";
// A token user who is no employee (company 0), without a wallet; password kPassword.
inline constexpr int kTokenOnlyUserId = 2;
inline constexpr const char* kTokenOnlyEmail = "tess@token.example";
// Registered but not validated (active 'N'); password kPassword.
inline constexpr int kPendingUserId = 3;
inline constexpr const char* kPendingEmail = "pat@token.example";
// The second tenant's employee's token user and wallet.
inline constexpr int kOtherTokenUserId = 4;
inline constexpr int kOtherWalletId = 2;
// Coins of the demo wallet (ids 1-6, in this order):
//   1 listed (order 9001), full price only, target 250: composites and compounds
//   2 in the wallet, offers taken, target 0: sold items
//   3 in the wallet, full price only, target 120.50: scrapped items
//   4 listed (order 9002), offers taken, target 75: plain items in stock
//   5 withdrawn, offers taken, target 40; 6 withdrawn, full price only, target 0
inline constexpr int kDemoCoins = 6;
inline constexpr int kListedCoinId = 1;
inline constexpr int kListedOrderId = 9001;
// The other tenant's wallet holds coins 7 (listed, order 9101) and 8.
inline constexpr int kOtherCoinId = 7;
}  // namespace demo

// Token users, wallets, their key rows, and the employees' location rows and postal details.
void loadDemoWallets(data::Connection& conn);

}  // namespace db
