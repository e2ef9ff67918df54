// Procedures of the token wallet: registering a token user, creating (or re-keying) a wallet and
// storing the key of its key file.
//
// Ownership: a wallet belongs to a token user and to that user's company. The wallet procedure
// takes the company from the token user's row and refuses a caller naming another, so no caller
// can attach a wallet to another tenant.
#include <string>

#include "database/passwords.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

constexpr size_t kMaxPassword = 20;

std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }
int64_t intOr0(data::ProcContext& ctx, const char* name) { return ctx.isNull(name) ? 0 : ctx.inInt(name); }

bool plausibleEmail(const std::string& e) {
  const size_t at = e.find('@');
  return at != std::string::npos && at > 0 && at + 1 < e.size() && e.find('@', at + 1) == std::string::npos &&
         e.find_first_of(" \t\r\n<>\"',;") == std::string::npos;
}

// Registers a token user (password stored as an Argon2id hash); the new id comes back in
// cindermint_user_id_out. An employee's registration must name the employee's own company.
void addCindermintUser(data::ProcContext& ctx) {
  const std::string email = trimmed(ctx.inText("E_email"));
  const std::string password = ctx.inText("passwor");
  if (!plausibleEmail(email)) throw DatabaseError("A valid e-mail address is required.");
  if (password.empty()) throw DatabaseError("A password is required.");
  if (password.size() > kMaxPassword) throw DatabaseError("The password is longer than 20 characters.");
  if (!ctx.conn.select("SELECT 1 FROM cindermint_user WHERE e_email = :email", {{"email", email}}).rows.empty())
    throw DatabaseError("Account already exists for this Email Address");
  const int64_t resp = intOr0(ctx, "respperson_id"), company = intOr0(ctx, "company_id");
  if (resp != 0) {
    auto r = ctx.conn.select("SELECT company_id FROM respperson WHERE respperson_id = :id", {{"id", resp}});
    if (r.rows.empty() || r.rows[0][0].asInt64() != company)
      throw DatabaseError("Employee " + std::to_string(resp) + " was not found.");
  } else if (company != 0) {
    throw DatabaseError("A company registration needs its employee.");
  }
  data::Binds b;
  for (const char* n : {"E_sal", "e_first", "e_last", "E_title", "E_add1", "e_add2", "e_city", "e_state", "e_zip",
                        "E_mobile", "E_phone", "E_company"})
    b.emplace_back(n, Value(trimmed(ctx.inText(n))));
  b.emplace_back("email", Value(email));
  b.emplace_back("hash", Value(hashPassword(password)));
  b.emplace_back("resp", Value(static_cast<long long>(resp)));
  b.emplace_back("company", Value(static_cast<long long>(company)));
  b.emplace_back("loc", Value(static_cast<long long>(intOr0(ctx, "sc_location"))));
  b.emplace_back("rights", Value(static_cast<long long>(intOr0(ctx, "respperson_rights"))));
  const int64_t id = ctx.conn.insert(
      "INSERT INTO cindermint_user (respperson_id, e_sal, e_first, e_last, e_title, e_add1, e_add2, e_city, "
      "e_state, e_zip, e_mobile, e_phone, e_email, passwor, sc_location, e_company, company_id, "
      "respperson_rights, active) VALUES (:resp, :E_sal, :e_first, :e_last, :E_title, :E_add1, :e_add2, "
      ":e_city, :e_state, :e_zip, :E_mobile, :E_phone, :email, :hash, :loc, :E_company, :company, :rights, 'Y')",
      b, "cindermint_user_id");
  ctx.setOut("cindermint_user_id_out", Value(static_cast<long long>(id)));
}

bool binaryText(const std::string& s) { return !s.empty() && s.find_first_not_of("01") == std::string::npos; }

// Creates the token user's wallet, or, when the user has one, gives it the new HyperKey
// ("Regenerate Keywords"). errorstr is "Success" and walletid the wallet's id on success;
// otherwise errorstr says why and nothing is written.
void addWallet(data::ProcContext& ctx) {
  auto fail = [&](const std::string& why) {
    ctx.setOut("errorstr", Value(why));
    ctx.setOut("walletid", Value(0LL));
  };
  const std::string name = trimmed(ctx.inText("Wallet_name"));
  const std::string hyperkey = ctx.inText("hyperkey");
  const int64_t owner = intOr0(ctx, "cindermint_user_id");
  if (name.empty()) return fail("A wallet name is required");
  if (!binaryText(hyperkey)) return fail("The HyperKey is not a binary number");
  auto user = ctx.conn.select("SELECT company_id FROM cindermint_user WHERE cindermint_user_id = :id AND active = 'Y'",
                              {{"id", owner}});
  if (user.rows.empty()) return fail("Token user not found");
  const int64_t company = user.rows[0][0].asInt64();
  if (!ctx.isNull("company_id") && ctx.inInt("company_id") != company) return fail("Token user not found");
  const Value createdBy(static_cast<long long>(intOr0(ctx, "Created_by")));
  auto existing = ctx.conn.select(
      "SELECT wallet_id FROM wallet WHERE cindermint_user_id = :owner AND company_id = :company ORDER BY wallet_id",
      {{"owner", owner}, {"company", company}});
  int64_t id = 0;
  if (!existing.rows.empty()) {
    id = existing.rows[0][0].asInt64();
    ctx.conn.execute("UPDATE wallet SET hyperkey = :hyperkey, last_opened = :opened WHERE wallet_id = :id",
                     {{"hyperkey", hyperkey}, {"opened", ctx.in("Last_opened")}, {"id", id}});
  } else {
    data::Params g;
    g.add("guidout", data::FieldType::String, 50, data::ParamDirection::InputOutput);
    data::ProcedureCatalog::instance().call(ctx.conn, "usp_generate_guid", g);
    const std::string guid = g.byName("guidout").asString();
    id = ctx.conn.insert(
        "INSERT INTO wallet (wallet_name, company_id, created_by, cindermint_user_id, hyperkey, last_opened, guid) "
        "VALUES (:name, :company, :created_by, :owner, :hyperkey, :opened, :guid)",
        {{"name", name}, {"company", company}, {"created_by", createdBy}, {"owner", owner},
         {"hyperkey", hyperkey}, {"opened", ctx.in("Last_opened")}, {"guid", guid}},
        "wallet_id");
    ctx.setOut("guid_out", Value(guid));
  }
  ctx.setOut("walletid", Value(static_cast<long long>(id)));
  ctx.setOut("errorstr", Value("Success"));
}

// Stores the key and vector of a wallet's key file; a wallet keeps one row, the newest.
void addWalletKey(data::ProcContext& ctx) {
  const int64_t wallet = intOr0(ctx, "Wallet_id");
  auto found = ctx.conn.select("SELECT company_id FROM wallet WHERE wallet_id = :id", {{"id", wallet}});
  if (found.rows.empty()) throw DatabaseError("Wallet " + std::to_string(wallet) + " was not found.");
  const std::string key = ctx.inText("Keyval"), iv = ctx.inText("IV");
  if (key.empty() || iv.empty()) throw DatabaseError("A wallet key needs its key and vector.");
  ctx.conn.execute("DELETE FROM walletkey WHERE wallet_id = :id", {{"id", wallet}});
  ctx.conn.execute("INSERT INTO walletkey (company_id, wallet_id, keyval, iv) VALUES (:company, :id, :key, :iv)",
                   {{"company", found.rows[0][0]}, {"id", wallet}, {"key", key}, {"iv", iv}});
}

}  // namespace

void registerWalletProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_Add_Cindermint_user",
      {intIn("respperson_id"), textIn("E_sal", 10), textIn("e_first", 50), textIn("e_last", 50),
       textIn("E_title", 50), textIn("E_add1", 80), textIn("e_add2", 80), textIn("e_city", 50),
       textIn("e_state", 30), textIn("e_zip", 10), textIn("E_mobile", 10), textIn("E_phone", 10),
       textIn("E_email", 100), textIn("passwor", 20), intIn("sc_location"), textIn("E_company", 75),
       intIn("company_id"), intIn("respperson_rights"), intInOut("cindermint_user_id_out")},
      addCindermintUser, true);
  add(cat, "UNIGUI_usp_add_wallet",
      {textIn("Wallet_name", 50), intIn("Created_by"), dateTimeIn("Last_opened"), textIn("hyperkey", 200),
       intIn("company_id"), intIn("cindermint_user_id"), textInOut("guid_out", 40), textInOut("errorstr", 40),
       intInOut("walletid")},
      addWallet, true);
  add(cat, "UNIGUI_add_WalletKey", {intIn("Wallet_id"), textIn("Keyval", 100), textIn("IV", 100)}, addWalletKey,
      true);
}

}  // namespace db
