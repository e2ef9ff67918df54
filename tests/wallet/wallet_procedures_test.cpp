// The wallet procedures called as the forms call them: a wallet stays with its token user's
// company, one key row per wallet, and registrations refuse known addresses and other tenants.
#include <gtest/gtest.h>

#include <memory>

#include "database/demo/demo.h"
#include "database/demo/demo_wallet.h"
#include "platform/data/dataset.h"
#include "tests/support/deployment_db.h"

namespace {

namespace demo = db::demo;
using data::Value;
using Args = testsupport::ProcArgs;

// Shorthand for the helper that runs a stored procedure with named arguments. The object it
// returns is read through paramByName for the procedure's output values.
constexpr auto call = testsupport::callProcedure;

class WalletProcedures : public ::testing::Test {
 protected:
  // Runs a scalar query and reads row 0, column 0 as an integer. at() throws when the query
  // returns no row, so it is meant for count queries.
  int count(const std::string& sql) { return conn.select(sql).rows.at(0).at(0).asInteger(); }
  // Each test gets its own deployment database. db_ is declared before conn, so it already exists
  // when conn is built from its uri.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  data::Connection conn{db_.uri()};
};

TEST_F(WalletProcedures, AWalletStaysWithItsOwnersCompany) {
  struct Case {
    const char* what;
    int owner, company;
    std::string error;
    int wallet;
  };
  // Only the first case names the owner's own company, and it gets Success with the token wallet's
  // id. Every other owner/company pairing gets the same error and wallet id 0.
  const Case cases[] = {
      {"owner's company", demo::kTokenUserId, demo::kCompanyId, "Success", demo::kTokenWalletId},
      {"another tenant named", demo::kTokenUserId, demo::kOtherCompanyId, "Token user not found", 0},
      {"other tenant's owner", demo::kOtherTokenUserId, demo::kCompanyId, "Token user not found", 0},
      {"not validated", demo::kPendingUserId, 0, "Token user not found", 0},
      {"no such user", 999, 0, "Token user not found", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The wallet count must not move in any case: a successful call re-keys the owner's existing
    // wallet instead of adding one, and a refused call writes nothing.
    const int before = count("SELECT count(*) FROM wallet");
    auto sp = call(conn, "UNIGUI_usp_add_wallet",
                   {{"Wallet_name", Value("Any")}, {"Created_by", Value(1)}, {"hyperkey", Value("101")},
                    {"company_id", Value(c.company)}, {"cindermint_user_id", Value(c.owner)}});
    EXPECT_EQ(sp->paramByName("errorstr").asString(), c.error);
    EXPECT_EQ(sp->paramByName("walletid").asInteger(), c.wallet);
    EXPECT_EQ(count("SELECT count(*) FROM wallet"), before);   // a re-key or nothing
  }
  // The single successful call stored the hyperkey "101" on wallet 1.
  EXPECT_EQ(conn.select("SELECT hyperkey FROM wallet WHERE wallet_id = 1").rows[0][0].asString(), "101");
  // Wallet 2 still has a 57-character key, so none of the refused calls overwrote it.
  EXPECT_EQ(conn.select("SELECT hyperkey FROM wallet WHERE wallet_id = 2").rows[0][0].asString().size(), 57u);
  // Not a binary number, or no name: refused.
  for (const char* hk : {"", "12", "1 0"}) {
    // These calls pass neither company_id nor Created_by. The check only requires an errorstr
    // other than Success, not a particular message.
    auto sp = call(conn, "UNIGUI_usp_add_wallet", {{"Wallet_name", Value("x")}, {"hyperkey", Value(hk)},
                                                   {"cindermint_user_id", Value(demo::kTokenOnlyUserId)}});
    EXPECT_NE(sp->paramByName("errorstr").asString(), "Success") << hk;
  }
}

TEST_F(WalletProcedures, OneKeyRowPerWalletTheNewest) {
  // Two keys for wallet 1 in a row: the second call replaces the first rather than adding a row,
  // leaving k2 as the only key.
  call(conn, "UNIGUI_add_WalletKey", {{"Wallet_id", Value(1)}, {"Keyval", Value("k1")}, {"IV", Value("i1")}});
  call(conn, "UNIGUI_add_WalletKey", {{"Wallet_id", Value(1)}, {"Keyval", Value("k2")}, {"IV", Value("i2")}});
  auto r = conn.select("SELECT keyval, iv, company_id FROM walletkey WHERE wallet_id = 1");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0].asString(), "k2");
  // company_id is not passed to the procedure, yet the row carries the demo company's id.
  EXPECT_EQ(r.rows[0][2].asInteger(), demo::kCompanyId);
  // An unknown wallet and an empty Keyval are refused by throwing DatabaseError, not through an
  // output parameter.
  EXPECT_THROW(call(conn, "UNIGUI_add_WalletKey", {{"Wallet_id", Value(999)}, {"Keyval", Value("k")}, {"IV", Value("i")}}),
               data::DatabaseError);
  EXPECT_THROW(call(conn, "UNIGUI_add_WalletKey", {{"Wallet_id", Value(1)}, {"Keyval", Value("")}, {"IV", Value("i")}}),
               data::DatabaseError);
  // Neither refused call touched the one existing row.
  EXPECT_EQ(count("SELECT count(*) FROM walletkey WHERE wallet_id = 1"), 1);
}

TEST_F(WalletProcedures, RegistrationRefusesKnownAddressesAndOtherTenantsEmployees) {
  struct Case {
    const char* what;
    std::string email, password;
    int resp, company;
    bool ok;
  };
  const Case cases[] = {
      {"self", "new@token.example", "Secret-1", 0, 0, true},
      {"employee of the company", "riley.token@zorv.example", "Secret-1", demo::kTwoRolesId, demo::kCompanyId, true},
      {"known address, other case", "Pat@Token.Example", "Secret-1", 0, 0, false},
      {"employee of another tenant", "x@zorv.example", "Secret-1", demo::kOtherAdminId, demo::kCompanyId, false},
      {"company without employee", "y@zorv.example", "Secret-1", 0, demo::kCompanyId, false},
      {"no password", "z@token.example", "", 0, 0, false},
      {"no address", "", "Secret-1", 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Counting before each call lets each case check only its own effect: exactly one new row when
    // accepted, none when refused.
    const int before = count("SELECT count(*) FROM cindermint_user");
    const Args args = {{"E_email", Value(c.email)}, {"passwor", Value(c.password)}, {"respperson_id", Value(c.resp)},
                       {"company_id", Value(c.company)}, {"e_first", Value("N")}};
    // Accepted registrations report the new id through cindermint_user_id_out. Refusals surface as
    // a DatabaseError thrown by the call.
    if (c.ok) {
      auto sp = call(conn, "UNIGUI_Add_Cindermint_user", args);
      EXPECT_GT(sp->paramByName("cindermint_user_id_out").asInteger(), 0);
    } else {
      EXPECT_THROW(call(conn, "UNIGUI_Add_Cindermint_user", args), data::DatabaseError);
    }
    EXPECT_EQ(count("SELECT count(*) FROM cindermint_user"), before + (c.ok ? 1 : 0));
  }
}

}  // namespace
