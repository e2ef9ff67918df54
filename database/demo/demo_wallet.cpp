#include "database/demo/demo_wallet.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/passwords.h"

namespace db {

using data::Value;

void loadDemoWallets(data::Connection& conn) {
  // Employees' locations: the admin works at both depots of company 1.
  insertAll(conn, "resploc", {"company_id", "respperson_id", "sclocation_id"},
            {{1, demo::kAdminId, demo::kMainLocationId}, {1, demo::kAdminId, demo::kNorthLocationId},
             {1, demo::kTwoRolesId, demo::kMainLocationId}, {1, demo::kRestrictedId, demo::kNorthLocationId},
             {1, demo::kInactiveId, demo::kMainLocationId}, {2, demo::kOtherAdminId, demo::kOtherLocationId}});
  conn.execute(
      "UPDATE respperson SET e_sal = 'Ms.', e_title = 'Operations Manager', e_add1 = '12 Foundry Lane', "
      "e_city = 'Springfield', e_state = 'IL', e_zip = '62701', e_phone = '5550100' WHERE respperson_id = :id",
      {{"id", demo::kAdminId}});

  const std::string hash = hashPassword(demo::kPassword);
  insertAll(conn, "cindermint_user",
            {"cindermint_user_id", "respperson_id", "e_sal", "e_first", "e_last", "e_email", "passwor",
             "sc_location", "e_company", "company_id", "respperson_rights", "active"},
            {{demo::kTokenUserId, demo::kAdminId, "Ms.", "Dana", "Demo", demo::kAdminEmail, hash,
              demo::kMainLocationId, "Main Depot", demo::kCompanyId, 20, "Y"},
             {demo::kTokenOnlyUserId, 0, "Mrs.", "Tess", "Token", demo::kTokenOnlyEmail, hash, 0, "", 0, 0, "Y"},
             {demo::kPendingUserId, 0, "Mr.", "Pat", "Pending", demo::kPendingEmail, hash, 0, "", 0, 0, "N"},
             {demo::kOtherTokenUserId, demo::kOtherAdminId, "Mr.", "Otto", "Other", demo::kOtherAdminEmail, hash,
              demo::kOtherLocationId, "Other Yard", demo::kOtherCompanyId, 20, "Y"}});
  // HyperKeys of two fixed word sets; their key files are not part of the demo (the owner
  // regenerates the words to get one).
  insertAll(conn, "wallet", {"wallet_id", "wallet_name", "company_id", "created_by", "cindermint_user_id", "hyperkey"},
            {{demo::kTokenWalletId, demo::kTokenWalletName, demo::kCompanyId, demo::kAdminId, demo::kTokenUserId,
              "0100001100000111000001001111111111011101001101000000000110011011"},
             {demo::kOtherWalletId, "Otto-Wallet", demo::kOtherCompanyId, demo::kOtherAdminId,
              demo::kOtherTokenUserId, "101001011001000101101110000001011010110011111111000101000"}});
  insertAll(conn, "walletkey", {"company_id", "wallet_id", "keyval", "iv"},
            {{demo::kCompanyId, demo::kTokenWalletId, "q0mQ8bqk0y3b2wGmJ6o4r8Y7n1c2d3e4f5g6h7i8j9k=", "AAECAwQFBgcICQoLDA0ODw=="},
             {demo::kOtherCompanyId, demo::kOtherWalletId, "Zm9yIHRoZSBvdGhlciB0ZW5hbnQncyB3YWxsZXQhISE=", "EBESExQVFhcYGRobHB0eHw=="}});

  // Coins of the demo wallet: listed ones carry the bridge's order id; the others are in the
  // wallet (two of them listed once and withdrawn). Their items: composites and compounds,
  // sold, scrapped and plain ones. The other tenant's wallet has two coins of its own items.
  insertAll(conn, "cindermint",
            {"cindermint_id", "company_id", "wallet_id", "guid", "status", "target_value", "accept_offers", "order_id"},
            {{1, demo::kCompanyId, demo::kTokenWalletId, "6f1c2a10-0001-4c1e-9a1b-coin00000001", "L", 250.0, "No", 9001},
             {2, demo::kCompanyId, demo::kTokenWalletId, "6f1c2a10-0002-4c1e-9a1b-coin00000002", "W", 0.0, "Yes", Value()},
             {3, demo::kCompanyId, demo::kTokenWalletId, "6f1c2a10-0003-4c1e-9a1b-coin00000003", "W", 120.5, "No", Value()},
             {4, demo::kCompanyId, demo::kTokenWalletId, "6f1c2a10-0004-4c1e-9a1b-coin00000004", "L", 75.0, "Yes", 9002},
             {5, demo::kCompanyId, demo::kTokenWalletId, "6f1c2a10-0005-4c1e-9a1b-coin00000005", "W", 40.0, "Yes", Value()},
             {6, demo::kCompanyId, demo::kTokenWalletId, "6f1c2a10-0006-4c1e-9a1b-coin00000006", "W", 0.0, "No", Value()},
             {7, demo::kOtherCompanyId, demo::kOtherWalletId, "6f1c2a10-0007-4c1e-9a1b-coin00000007", "L", 99.0, "No", 9101},
             {8, demo::kOtherCompanyId, demo::kOtherWalletId, "6f1c2a10-0008-4c1e-9a1b-coin00000008", "W", 10.0, "Yes", Value()}});
  struct Pick {
    int coin, company;
    const char* where;
    int count;
  };
  const Pick picks[] = {{1, demo::kCompanyId, "item_type = 'C'", 2},     {1, demo::kCompanyId, "item_type = 'R'", 2},
                        {2, demo::kCompanyId, "stock_item_flag = 'S'", 4}, {3, demo::kCompanyId, "stock_item_flag = 'D'", 3},
                        {4, demo::kCompanyId, "item_type = 'S' AND stock_item_flag = 'Y'", 5},
                        {5, demo::kCompanyId, "item_type = 'C' AND stock_item_flag = 'S'", 1},
                        {5, demo::kCompanyId, "item_type = 'S' AND stock_item_flag = 'N'", 2},
                        {6, demo::kCompanyId, "item_type = 'R' AND stock_item_flag = 'Y'", 1},
                        {7, demo::kOtherCompanyId, "stock_item_flag = 'Y'", 3},
                        {8, demo::kOtherCompanyId, "stock_item_flag = 'S'", 2}};
  for (const auto& p : picks)
    conn.execute(std::string("INSERT INTO cindermint_item (company_id, cindermint_id, item_id) SELECT company_id, :coin, item_id FROM item "
                             "WHERE company_id = :company AND deleted = 'N' AND ") +
                     p.where + " AND item_id NOT IN (SELECT item_id FROM cindermint_item) ORDER BY item_id LIMIT " +
                     std::to_string(p.count),
                 {{"coin", p.coin}, {"company", p.company}});
  // Fake-looking exchange settings: nothing here is a working credential.
  insertAll(conn, "trading_settings",
            {"wallet_id", "company_id", "coinbase_api_key", "coinbase_api_secret", "wallet_key", "coinbase_wallet_id"},
            {{demo::kTokenWalletId, demo::kCompanyId, "demo-api-key-0000", "demo-api-secret-0000", "demo-wallet-key-0000",
              "0x0000000000000000000000000000000000demo1"},
             {demo::kOtherWalletId, demo::kOtherCompanyId, "other-api-key-0000", "other-api-secret-0000",
              "other-wallet-key-0000", "0x000000000000000000000000000000000other2"}});
}

}  // namespace db
