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
}  // namespace demo

// Token users, wallets, their key rows, and the employees' location rows and postal details.
void loadDemoWallets(data::Connection& conn);

}  // namespace db
