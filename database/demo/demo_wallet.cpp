/*
 * Seeds employee locations, the admin's postal details, four token users and two wallets with one
 * key row each. Token users 1 and 4 link to the admin employees of the two companies. Users 2 and
 * 3 carry 0 for employee, location and company, so they belong to no tenant.
 */
#include "database/demo/demo_wallet.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/passwords.h"

namespace db {

void loadDemoWallets(data::Connection& conn) {
  // Employees' locations: the admin works at both depots of company 1.
  insertAll(conn, "resploc", {"company_id", "respperson_id", "sclocation_id"},
            {{1, demo::kAdminId, demo::kMainLocationId}, {1, demo::kAdminId, demo::kNorthLocationId},
             {1, demo::kTwoRolesId, demo::kMainLocationId}, {1, demo::kRestrictedId, demo::kNorthLocationId},
             {1, demo::kInactiveId, demo::kMainLocationId}, {2, demo::kOtherAdminId, demo::kOtherLocationId}});
  // Only the demo admin's row gets these details.
  conn.execute(
      "UPDATE respperson SET e_sal = 'Ms.', e_title = 'Operations Manager', e_add1 = '12 Foundry Lane', "
      "e_city = 'Springfield', e_state = 'IL', e_zip = '62701', e_phone = '5550100' WHERE respperson_id = :id",
      {{"id", demo::kAdminId}});

  // The password is hashed once and the hash is reused, so all four token users sign in with
  // kPassword.
  const std::string hash = hashPassword(demo::kPassword);
  // Only the two employee-linked users get rights 20. The pending user is the only one with active
  // 'N'.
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
  // Each wallet's key row is stored under that wallet's own company.
  insertAll(conn, "walletkey", {"company_id", "wallet_id", "keyval", "iv"},
            {{demo::kCompanyId, demo::kTokenWalletId, "q0mQ8bqk0y3b2wGmJ6o4r8Y7n1c2d3e4f5g6h7i8j9k=", "AAECAwQFBgcICQoLDA0ODw=="},
             {demo::kOtherCompanyId, demo::kOtherWalletId, "Zm9yIHRoZSBvdGhlciB0ZW5hbnQncyB3YWxsZXQhISE=", "EBESExQVFhcYGRobHB0eHw=="}});
}

}  // namespace db
