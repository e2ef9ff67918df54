// The Cindermint Wallet driven as a user would, on a fresh deployment database per test: the
// three ways of identifying a token user, creating and regenerating a wallet (rows, key row and
// key file together or not at all), and the key proof of Authenticate User.
#include <gmp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "database/demo/demo.h"
#include "database/demo/demo_wallet.h"
#include "database/passwords.h"
#include "finance/binary_calcs.h"
#include "finance/encryption_utils.h"
#include "finance/wallet_form.h"
#include "finance/wallet_keys_form.h"
#include "server/server_module.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;
namespace fs = std::filesystem;

// The word list is three parent steps up from this source file, in the folder that holds tests.
const fs::path kWordList = fs::path(__FILE__).parent_path().parent_path().parent_path() / "words3000.txt";

// Binary mode returns the key file's bytes unchanged.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id and the test name, so parallel runs and separate
    // tests never share key files. It is removed first to clear anything a crashed run left. The
    // keys subfolder is only named here, not created.
    keys_ = fs::temp_directory_path() / ("zorv-wallet-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(keys_);
    ServerSettings s = serverSettings();
    s.wordList = kWordList.string();
    s.keyFilesFolder = (keys_ / "keys").string();
    // The server settings are shared, so each SetUp puts the committed word list and this test's
    // key folder back, after tests that changed them.
    setServerSettings(s);
  }
  void TearDown() override { fs::remove_all(keys_); }

  // A session handed over to the demo admin, with the wallet opened from the hub.
  std::unique_ptr<TestSession> open() {
    // The demo hand-over guid opens a session for the demo admin on the hub form. The wallet is
    // reached by its hub button, and the messages so far are cleared, so each test's message
    // checks see only its own steps.
    auto ts = std::make_unique<TestSession>(
        TestSession::with<TUniMainModule, TBrindlework>({{"guid", demo::kHandOverGuid}, {"form", "Other"}}));
    ts->click(ts->form<TBrindlework>().CindermintWallet1);
    ts->clear();
    return ts;
  }
  static TFormWallet& wallet(TestSession& ts) { return ts.form<TFormWallet>(); }

  static void employeeLogin(TestSession& ts, const std::string& email, const std::string& password) {
    auto& f = wallet(ts);
    // The employee box is checked only when it is off, then the name and password are typed and
    // Login is clicked.
    if (!f.UniCBZORVUser.checked()) ts.check(f.UniCBZORVUser);
    ts.type(f.UniEUserName, email);
    ts.type(f.UniEPassword, password);
    ts.click(f.UniBLogin);
  }
  static void tokenLogin(TestSession& ts, const std::string& email, const std::string& password) {
    auto& f = wallet(ts);
    // The same pattern for a token user, through the Cindermint box and its own fields and button.
    if (!f.UniCBCindermint.checked()) ts.check(f.UniCBCindermint);
    ts.type(f.UniEEditUser, email);
    ts.type(f.UniEEditPassword, password);
    ts.click(f.UniBCoinLogin);
  }
  // Loads the list, names the wallet (when it has no name yet) and draws the words.
  static void drawWords(TestSession& ts, const std::string& name = "") {
    // "Max" loads the whole word list. The name field is entered only when it is editable: a
    // wallet that already exists shows its name read-only. Leaving name empty keeps the name the
    // form filled in on entry.
    auto& f = wallet(ts);
    ts.choose(f.UniCBWordCount, "Max");
    if (!f.UniEWordFileName.readOnly()) {
      ts.enter(f.UniEWordFileName);
      if (!name.empty()) ts.type(f.UniEWordFileName, name);
    }
    ts.click(f.UniBGenerate);
  }

  int count(const std::string& sql, const data::Binds& b = {}) {
    // Each call opens its own connection and reads the first column of the first row, so a query
    // must return a row.
    data::Connection c(db_.uri());
    return c.select(sql, b).rows.at(0).at(0).asInteger();
  }
  std::pair<std::string, std::string> keyRow(int wallet) {
    data::Connection c(db_.uri());
    auto r = c.select("SELECT keyval, iv FROM walletkey WHERE wallet_id = :w", {{"w", wallet}});
    // An empty pair means the wallet has no key row.
    if (r.rows.empty()) return {};
    return {r.rows[0][0].asString(), r.rows[0][1].asString()};
  }
  std::string hyperKey(int wallet) {
    data::Connection c(db_.uri());
    auto r = c.select("SELECT hyperkey FROM wallet WHERE wallet_id = :w", {{"w", wallet}});
    return r.rows.empty() ? "" : r.rows[0][0].asString();
  }
  // The key file path must match keyFilesFolder set in SetUp plus the wallet name and ".enc".
  fs::path keyFile(const std::string& name) { return keys_ / "keys" / (name + ".enc"); }

  // Each fixture gets a fresh deployment database. databases_ is declared after db_, so it is
  // built from db_'s uri once db_ exists.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  fs::path keys_;
};

// ---------------------------------------------------------------- logins

TEST_F(WalletTest, EmployeeLoginFindsTheTokenUserAndTheirWallet) {
  struct Case {
    const char* email;
    const char* password;
    bool ok;
    int tokenUser, walletId;
  };
  // A failed login must leave both ids at 0. The e-mail match ignores case, as the all-capitals
  // address shows, and quote-laden input matches no row.
  const Case cases[] = {
      // The admin has two location rows and their own token user with a wallet.
      {demo::kAdminEmail, demo::kPassword, true, demo::kTokenUserId, demo::kTokenWalletId},
      {"DEMO@ZORV.EXAMPLE", demo::kPassword, true, demo::kTokenUserId, demo::kTokenWalletId},
      // No token user of their own: the company's only one.
      {demo::kTwoRolesEmail, demo::kPassword, true, demo::kTokenUserId, demo::kTokenWalletId},
      {demo::kOtherAdminEmail, demo::kPassword, true, demo::kOtherTokenUserId, demo::kOtherWalletId},
      {demo::kAdminEmail, "demo-1234", false, 0, 0},
      {demo::kAdminEmail, "", false, 0, 0},
      {demo::kInactiveEmail, demo::kPassword, false, 0, 0},
      {"nobody@zorv.example", demo::kPassword, false, 0, 0},
      {"' OR 1=1 --", "' OR '1'='1", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.password);
    auto ts = open();
    auto& f = wallet(*ts);
    employeeLogin(*ts, c.email, c.password);
    EXPECT_EQ(f.UniLBadLogin.visible(), !c.ok);
    EXPECT_EQ(f.CindermintUserID, c.tokenUser);
    EXPECT_EQ(f.WalletID, c.walletId);
    EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.WalletID, c.walletId);
    // The password box is emptied after every attempt, whether it worked or not.
    EXPECT_EQ(f.UniEPassword.text(), "");
    if (c.ok) {
      EXPECT_FALSE(f.UniTSLogin.tabVisible());
      EXPECT_EQ(f.UniPCWallet.activePage(), &f.UniTabSetup);
      // A wallet that already exists offers regeneration, and its name can no longer be changed.
      EXPECT_EQ(f.UniBCreateWallet.caption(), "Regenerate Keywords");
      EXPECT_TRUE(f.UniEWordFileName.readOnly());
      EXPECT_FALSE(f.UniEWordFileName.text().empty());
    }
  }
}

TEST_F(WalletTest, EmployeeWithoutARegisteredTokenUserIsSentToTheTokenLogin) {
  // Company 1 gets a second active token user: the other employees match none of them.
  data::Connection c(db_.uri());
  // The inserted row has respperson_id 0, so the company now has two token users and none is
  // linked to the two-roles employee. Without a single candidate, the form falls back to the token
  // login with registration shown.
  c.execute("INSERT INTO cindermint_user (respperson_id, e_first, e_email, passwor, company_id, active) "
            "VALUES (0, 'Second', 'second@zorv.example', 'x', 1, 'Y')");
  auto ts = open();
  auto& f = wallet(*ts);
  employeeLogin(*ts, demo::kTwoRolesEmail, demo::kPassword);
  EXPECT_EQ(f.CindermintUserID, 0);
  EXPECT_TRUE(f.UniTSLogin.tabVisible());
  EXPECT_TRUE(f.UniCBCindermint.checked());
  EXPECT_TRUE(f.UniPEditReg.visible());
  EXPECT_FALSE(f.UniPLogin.visible());
  // The admin's own token user still comes first.
  auto ts2 = open();
  // An employee who has a token user of their own is still matched to it, despite the second row.
  employeeLogin(*ts2, demo::kAdminEmail, demo::kPassword);
  EXPECT_EQ(wallet(*ts2).CindermintUserID, demo::kTokenUserId);
}

TEST_F(WalletTest, TokenLoginNeverShowsThePasswordAndOpensTradingOnlyOnSuccess) {
  struct Case {
    const char* email;
    const char* password;
    int tokenUser;
    const char* lastMessage;
  };
  // A pending user with the right password is told about validation. With a wrong password the
  // reply is the generic one, so the pending state is only shown to someone who knows the
  // password.
  const Case cases[] = {
      {demo::kTokenOnlyEmail, demo::kPassword, demo::kTokenOnlyUserId, kFormNotAvailable},
      {"DEMO@zorv.example", demo::kPassword, demo::kTokenUserId, kFormNotAvailable},
      {demo::kTokenOnlyEmail, "Wrong-Secret", 0, "Login Failed: No user found"},
      {demo::kPendingEmail, demo::kPassword, 0, "You have Registered but not yet validated your Email"},
      {demo::kPendingEmail, "Wrong-Secret", 0, "Login Failed: No user found"},
      {"nobody@token.example", demo::kPassword, 0, "Login Failed: No user found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.password);
    auto ts = open();
    auto& f = wallet(*ts);
    tokenLogin(*ts, c.email, c.password);
    const auto messages = ts->messages();
    EXPECT_EQ(ts->lastMessage(), c.lastMessage);
    EXPECT_EQ(messages.front(), std::string("Login Attempt: Email=") + c.email);
    // No message may contain the typed password, even on failure.
    for (const auto& m : messages) EXPECT_EQ(m.find(c.password), std::string::npos) << m;
    EXPECT_EQ(contains(messages, kFormNotAvailable), c.tokenUser != 0);
    EXPECT_EQ(f.CindermintUserID, c.tokenUser);
    EXPECT_EQ(f.UniTabSetup.tabVisible(), c.tokenUser != 0);
    EXPECT_EQ(f.UniLFailedLogin.visible(), c.tokenUser == 0);
    EXPECT_EQ(f.UniEEditPassword.text(), "");
    EXPECT_EQ(f.UniENewPassword.text(), "");
    if (c.tokenUser == demo::kTokenOnlyUserId) {
      EXPECT_EQ(f.UniBCreateWallet.caption(), "Create Wallet");
      EXPECT_EQ(f.UniLWelcome.caption(), "Welcome back Tess");
    }
    if (c.tokenUser == demo::kTokenUserId) {
      EXPECT_EQ(f.WalletID, demo::kTokenWalletId);
    }
  }
}

TEST_F(WalletTest, PlainStoredPasswordsLogInOnceAndAreHashed) {
  data::Connection c(db_.uri());
  // Plain text is written straight into both password columns to stand for rows stored before
  // hashing.
  c.execute("UPDATE cindermint_user SET passwor = 'Plain-1' WHERE cindermint_user_id = :id", {{"id", demo::kTokenOnlyUserId}});
  c.execute("UPDATE respperson SET passwor = 'Plain-2' WHERE respperson_id = :id", {{"id", demo::kOtherAdminId}});
  auto ts = open();
  tokenLogin(*ts, demo::kTokenOnlyEmail, "Plain-1");
  EXPECT_EQ(wallet(*ts).CindermintUserID, demo::kTokenOnlyUserId);
  auto ts2 = open();
  employeeLogin(*ts2, demo::kOtherAdminEmail, "Plain-2");
  EXPECT_EQ(wallet(*ts2).CindermintUserID, demo::kOtherTokenUserId);
  auto stored = [&](const char* sql) { return c.select(sql).rows.at(0).at(0).asString(); };
  // The literal ids 2 and 5 must be the rows updated above through demo::kTokenOnlyUserId and
  // demo::kOtherAdminId. After one successful login each, the stored value must be a hash that
  // still verifies.
  const std::string token = stored("SELECT passwor FROM cindermint_user WHERE cindermint_user_id = 2");
  const std::string emp = stored("SELECT passwor FROM respperson WHERE respperson_id = 5");
  EXPECT_TRUE(db::isPasswordHash(token));
  EXPECT_TRUE(db::verifyPassword("Plain-1", token));
  EXPECT_TRUE(db::verifyPassword("Plain-2", emp));
}

// ---------------------------------------------------------------- registration

TEST_F(WalletTest, RegistrationStoresAHashAndRefusesKnownAddressesAndOverlongFields) {
  struct Case {
    const char* what;
    std::string email, mobile, password, first;
    const char* message;
    bool created;
  };
  // The limits tested are 10 characters for the mobile number, 20 for the password and 50 for the
  // first name, each one over. An address known in another case is refused and greets the existing
  // user.
  const Case cases[] = {
      {"new", "new.user@token.example", "5550199", "Secret-99", "Nia", "Account Created Successfully", true},
      {"known, other case", "TESS@token.example", "", "Secret-99", "Nia", "Account already exists for this Email Address", false},
      {"mobile 11", "m@token.example", "12345678901", "Secret-99", "Nia", "Mobile # is longer than 10 characters.", false},
      {"password 21", "p@token.example", "", std::string(21, 'x'), "Nia", "Password is longer than 20 characters.", false},
      {"first name 51", "f@token.example", "", "Secret-99", std::string(51, 'n'), "First Name is longer than 50 characters.", false},
      {"no e-mail", "not-an-address", "", "Secret-99", "Nia", "The account was not created: A valid e-mail address is required.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int before = count("SELECT count(*) FROM cindermint_user");
    auto ts = open();
    auto& f = wallet(*ts);
    ts->type(f.UniEFirst, c.first);
    ts->type(f.UniEEmail, c.email);
    ts->type(f.UniEMobile, c.mobile);
    ts->type(f.UniENewPassword, c.password);
    // Submit stays disabled, and the match box red, until the confirmation equals the new
    // password.
    EXPECT_FALSE(f.UniBSubmit.enabled());
    EXPECT_EQ(f.UniCBMatch.fontColor(), web::colors::Red);
    ts->type(f.UniEConfirm, c.password);
    EXPECT_TRUE(f.UniBSubmit.enabled());
    EXPECT_TRUE(f.UniCBMatch.checked());
    ts->click(f.UniBSubmit);
    EXPECT_EQ(ts->lastMessage(), c.message);
    // The row count must grow by exactly one only for the case that creates an account.
    EXPECT_EQ(count("SELECT count(*) FROM cindermint_user"), before + (c.created ? 1 : 0));
    if (c.created) {
      EXPECT_GT(f.CindermintUserID, 0);
      data::Connection conn(db_.uri());
      auto r = conn.select("SELECT passwor, company_id, respperson_id FROM cindermint_user WHERE cindermint_user_id = :id",
                           {{"id", f.CindermintUserID}});
      EXPECT_TRUE(db::verifyPassword(c.password, r.rows.at(0).at(0).asString()));
      // A self-registered token user belongs to no company and no employee: both ids are 0.
      EXPECT_EQ(r.rows[0][1].asInteger(), 0);
      EXPECT_EQ(r.rows[0][2].asInteger(), 0);
      EXPECT_TRUE(f.UniTabSetup.tabVisible());
    }
    if (c.what == std::string("known, other case")) {
      EXPECT_EQ(f.UniLWelcome.caption(), "Welcome back Tess");
    }
  }
}

TEST_F(WalletTest, ShowPasswordUnmasksBothPasswordBoxes) {
  auto ts = open();
  auto& f = wallet(*ts);
  // The mask character is '*'; '\0' means the text is shown.
  EXPECT_EQ(f.UniENewPassword.passwordChar(), '*');
  ts->check(f.UniCBRemoveMask);
  EXPECT_EQ(f.UniENewPassword.passwordChar(), '\0');
  EXPECT_EQ(f.UniEConfirm.passwordChar(), '\0');
  ts->check(f.UniCBRemoveMask, false);
  EXPECT_EQ(f.UniEConfirm.passwordChar(), '*');
}

// ---------------------------------------------------------------- creating a wallet

TEST_F(WalletTest, CreateAndRegenerateWriteRowsKeyRowAndFileTogether) {
  // Full path for a new wallet: log in, draw words under a name, create. Then check the wallet and
  // key rows, the key file, the HyperKey, and regeneration in place.
  auto ts = open();
  auto& f = wallet(*ts);
  tokenLogin(*ts, demo::kTokenOnlyEmail, demo::kPassword);
  drawWords(*ts, "Tess-Vault");
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 12; ++r) ASSERT_EQ(f.UniSGKeys.cell(c, r).rfind(std::to_string(r + 1) + ". ", 0), 0u);
  ts->click(f.UniBChangeWords);
  ts->clear();
  ts->click(f.UniBCreateWallet);
  EXPECT_TRUE(contains(ts->messages(), "Wallet Created Successfully")) << ts->lastMessage();
  const int id = f.WalletID;
  ASSERT_GT(id, 0);
  // A wallet made by a token user has company_id 0 and exactly one row for that user.
  EXPECT_EQ(count("SELECT count(*) FROM wallet WHERE cindermint_user_id = :u AND company_id = 0", {{"u", demo::kTokenOnlyUserId}}), 1);
  EXPECT_EQ(count("SELECT count(*) FROM walletkey WHERE wallet_id = :w", {{"w", id}}), 1);
  EXPECT_EQ(f.UniEEncrypted.text(), "Tess-Vault.enc");
  EXPECT_EQ(f.UniBCreateWallet.caption(), "Regenerate Keywords");
  EXPECT_TRUE(f.UniBDownload.enabled());
  const std::string text = f.UniMemo1.text();
  // The memo holds 36 words, each followed by a comma, including the last.
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 36);
  EXPECT_EQ(text.back(), ',');
  auto [key, iv] = keyRow(id);
  // The written key file must open with the key and vector stored in the wallet's key row and give
  // back the memo text.
  EXPECT_EQ(finance::OpenKeyFile(readFile(keyFile("Tess-Vault")), key, iv), text);

  // The HyperKey is the sum of the 36 words' bit values; row 10's word starts with a blank.
  mpz_t sum, w;
  // Words are split on commas. n % 12 == 9 is the tenth word of each group of twelve, which must
  // start with a blank (its first eight bits are a blank's).
  mpz_inits(sum, w, nullptr);
  std::stringstream words(text);
  std::string word;
  int n = 0;
  while (std::getline(words, word, ',')) {
    if (n % 12 == 9) {
      EXPECT_EQ(finance::StringToBinary(word).substr(0, 8), "00100000") << word;
    }
    mpz_set_str(w, finance::StringToBinary(word).c_str(), 2);
    mpz_add(sum, sum, w);
    ++n;
  }
  char* expect = mpz_get_str(nullptr, 2, sum);
  // The stored HyperKey can carry leading zeros, so it is trimmed before comparison with GMP's
  // sum.
  EXPECT_EQ(finance::TrimLeadingZeros(hyperKey(id)), expect);
  free(expect);
  mpz_clears(sum, w, nullptr);

  // Regenerate: the same wallet, a new HyperKey, still one key row, the file holds the new words.
  const std::string oldHyper = hyperKey(id);
  // Regenerating must reuse the same wallet id and key row count, write a new HyperKey, and
  // rewrite the same file with the new words, leaving no ".previous" copy behind.
  ts->click(f.UniBChangeWords);
  ts->click(f.UniBCreateWallet);
  EXPECT_EQ(f.WalletID, id);
  EXPECT_NE(f.UniMemo1.text(), text);
  EXPECT_NE(hyperKey(id), oldHyper);
  EXPECT_EQ(count("SELECT count(*) FROM wallet WHERE cindermint_user_id = :u", {{"u", demo::kTokenOnlyUserId}}), 1);
  EXPECT_EQ(count("SELECT count(*) FROM walletkey WHERE wallet_id = :w", {{"w", id}}), 1);
  auto [key2, iv2] = keyRow(id);
  EXPECT_EQ(finance::OpenKeyFile(readFile(keyFile("Tess-Vault")), key2, iv2), f.UniMemo1.text());
  EXPECT_FALSE(fs::exists(keyFile("Tess-Vault").string() + ".previous"));

  // A later login finds it by its owner.
  auto ts2 = open();
  // A fresh session finds the wallet through its owner, and the name box shows the name without
  // ".enc".
  tokenLogin(*ts2, demo::kTokenOnlyEmail, demo::kPassword);
  EXPECT_EQ(wallet(*ts2).WalletID, id);
  EXPECT_EQ(wallet(*ts2).UniEWordFileName.text(), "Tess-Vault");
}

TEST_F(WalletTest, AFailureAtAnyStepLeavesNothing) {
  struct Case {
    const char* what;
    std::function<void(data::Connection&, const fs::path&)> breakIt;
  };
  // Each case breaks one step of creation after the words are drawn. A plain file named "keys"
  // stands where the key folder must be created. Dropping walletkey makes the key row insert fail.
  // Deactivating user 2, the token-only user logged in here, makes the owner check fail.
  const Case cases[] = {
      {"key folder unusable", [](data::Connection&, const fs::path& keys) {
         fs::create_directories(keys);
         std::ofstream(keys / "keys") << "a file where the folder should be";
       }},
      {"key row not stored", [](data::Connection& c, const fs::path&) { c.execute("DROP TABLE walletkey"); }},
      {"token user no longer active", [](data::Connection& c, const fs::path&) {
         c.execute("UPDATE cindermint_user SET active = 'N' WHERE cindermint_user_id = 2");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ts = open();
    auto& f = wallet(*ts);
    tokenLogin(*ts, demo::kTokenOnlyEmail, demo::kPassword);
    drawWords(*ts, "Broken-Vault");
    data::Connection conn(db_.uri());
    const int wallets = count("SELECT count(*) FROM wallet");
    c.breakIt(conn, keys_);
    ts->clear();
    ts->click(f.UniBCreateWallet);
    // rfind(..., 0) == 0 tests that the message starts with the text.
    EXPECT_EQ(ts->lastMessage().rfind("Something went Wrong! Our technical staff have been informed.", 0), 0u)
        << ts->lastMessage();
    EXPECT_FALSE(contains(ts->messages(), "Wallet Created Successfully"));
    // Nothing may survive the failure: no new wallet row, no key file, no wallet id, no words, and
    // the button back to "Create Wallet".
    EXPECT_EQ(count("SELECT count(*) FROM wallet"), wallets);
    EXPECT_FALSE(fs::exists(keyFile("Broken-Vault")));
    EXPECT_EQ(f.WalletID, 0);
    EXPECT_EQ(f.UniMemo1.text(), "");
    EXPECT_EQ(f.UniBCreateWallet.caption(), "Create Wallet");
    // The key folder is removed so the next case starts without the previous case's blocking file.
    fs::remove_all(keys_);
  }
}

TEST_F(WalletTest, CreateRefusesWhatWouldMakeAnUnreadableWallet) {
  auto ts = open();
  auto& f = wallet(*ts);
  // Nobody identified yet.
  ts->run([&] { f.UniBCreateWallet.setEnabled(true); });
  // The button is enabled through run() so that the click reaches the form's own check for a
  // missing user.
  ts->click(f.UniBCreateWallet);
  EXPECT_EQ(ts->lastMessage(), "Please log in or register before creating a wallet.");
  tokenLogin(*ts, demo::kTokenOnlyEmail, demo::kPassword);
  ts->click(f.UniBCreateWallet);
  EXPECT_EQ(ts->lastMessage(), "Please choose a word count and generate your key words first.");
  // Entering the name before any list is loaded does not offer Generate.
  ts->enter(f.UniEWordFileName);
  // Entering the name box fills in a default name, but Generate stays off until a list is loaded.
  EXPECT_FALSE(f.UniBGenerate.enabled());
  EXPECT_FALSE(f.UniEWordFileName.text().empty());
  drawWords(*ts, "Good-Name");

  const std::string nameRule = "The wallet name must be a plain file name";
  struct Case {
    const char* what;
    std::string name;
    int col, row;
    std::string cell;
    std::string message;
  };
  // col -1 means only the name is changed. Otherwise one grid cell is replaced through the same
  // "setcell" event a browser posts. Messages number the word by row + 1 and the group by col + 1.
  // A row-10 cell holding only its blank counts as empty.
  const Case cases[] = {
      {"folder in the name", "../escape", -1, 0, "", nameRule},
      {"separator", "a\\b", -1, 0, "", nameRule},
      {"leading dot", ".hidden", -1, 0, "", nameRule},
      {"control character", "tab\there", -1, 0, "", nameRule},
      {"51 characters", std::string(51, 'w'), -1, 0, "", nameRule},
      {"empty word", "Good-Name", 1, 4, "5. ", "Key word 5 of Key Group 2 is empty."},
      {"blank row-10 word", "Good-Name", 2, 9, "10.  ", "Key word 10 of Key Group 3 is empty."},
      {"comma", "Good-Name", 0, 0, "1. a,b", "Key word 1 of Key Group 1 must not contain a comma."},
      {"21 characters", "Good-Name", 0, 11, "12. " + std::string(21, 'x'), "Key word 12 of Key Group 1 is longer than 20 characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ts->type(f.UniEWordFileName, c.name);
    const std::string saved = c.col >= 0 ? f.UniSGKeys.cell(c.col, c.row) : "";
    if (c.col >= 0)
      ts->post({{"_c", f.UniSGKeys.id()}, {"_e", "setcell"}, {"_col", std::to_string(c.col)},
                {"_row", std::to_string(c.row)}, {"_value", c.cell}});
    ts->click(f.UniBCreateWallet);
    EXPECT_EQ(ts->lastMessage().rfind(c.message, 0), 0u) << ts->lastMessage();
    // The cell is restored so that each later case has only one bad value.
    if (c.col >= 0) ts->run([&] { f.UniSGKeys.setCell(c.col, c.row, saved); });
  }
  // No refused attempt added a wallet row: the count stays at the two wallets the deployment
  // already has.
  EXPECT_EQ(count("SELECT count(*) FROM wallet"), 2);
  EXPECT_FALSE(fs::exists(keys_ / "escape.enc"));
  // A 20-character word is fine.
  ts->type(f.UniEWordFileName, "Good-Name");
  // Exactly 20 characters is the largest word accepted, so this creation succeeds.
  ts->post({{"_c", f.UniSGKeys.id()}, {"_e", "setcell"}, {"_col", "0"}, {"_row", "11"},
            {"_value", "12. " + std::string(20, 'x')}});
  ts->click(f.UniBCreateWallet);
  EXPECT_TRUE(contains(ts->messages(), "Wallet Created Successfully"));
}

TEST_F(WalletTest, AMissingWordListIsSaidAndGenerateStaysOff) {
  ServerSettings s = serverSettings();
  s.wordList = (keys_ / "no-such-list.txt").string();
  setServerSettings(s);
  auto ts = open();
  auto& f = wallet(*ts);
  ts->type(f.UniEWordFileName, "Long-Enough-Name");
  ts->choose(f.UniCBWordCount, "3000");
  // The message names the configured path, and Generate stays off even after the name box is
  // entered.
  EXPECT_EQ(ts->lastMessage(), "The word list " + s.wordList + " could not be read.");
  EXPECT_FALSE(f.UniBGenerate.enabled());
  ts->enter(f.UniEWordFileName);
  EXPECT_FALSE(f.UniBGenerate.enabled());
}

TEST_F(WalletTest, WordListLinesAreWordsCutToTwentyCharacters) {
  fs::create_directories(keys_);
  std::ofstream(keys_ / "list.txt") << "alpha\r\n\n" << std::string(25, 'b') << "\nlast";
  ServerSettings s = serverSettings();
  s.wordList = (keys_ / "list.txt").string();
  setServerSettings(s);
  auto ts = open();
  auto& f = wallet(*ts);
  ts->choose(f.UniCBWordCount, "10,000");
  // A CR before the newline is dropped, an empty line is kept as "", a 25-character line is cut to
  // 20, and a last line without a newline is kept.
  EXPECT_EQ(f.VirtualTableWords, (std::vector<std::string>{"alpha", "", std::string(20, 'b'), "last"}));
  // The committed list: 3,000 plain words.
  ServerSettings real = serverSettings();
  real.wordList = kWordList.string();
  setServerSettings(real);
  ts->choose(f.UniCBWordCount, "Max");
  // The committed list, loaded under "Max", holds exactly 3000 words of lowercase ASCII letters.
  ASSERT_EQ(f.VirtualTableWords.size(), 3000u);
  for (const auto& w : f.VirtualTableWords) ASSERT_EQ(w.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << w;
}

TEST_F(WalletTest, ScreenPicturesAreOnlyPngsUnderTheCap) {
  auto ts = open();
  auto& f = wallet(*ts);
  // The button is enabled directly, so the click works without a wallet; its page must load
  // html2canvas for the screen picture.
  ts->run([&] { f.UniBDownload.setEnabled(true); });
  ts->click(f.UniBDownload);
  EXPECT_EQ(ts->lastMessage(), "A Screenshot of your keywords has been sent to you");
  EXPECT_NE(TestSession::html(f.UniBDownload).find("html2canvas"), std::string::npos);
  // Three refusals: a non-PNG type in the data URL, a PNG type over bytes without the PNG
  // signature, and 12 MiB of Base64 text (12u << 20 characters) over the size cap. None of them
  // sets the image.
  ts->ajax(f.UniBDownload, "getData", {{"base64Data", "data:text/html;base64,PGI+"}});
  EXPECT_EQ(ts->lastMessage(), "The screen picture was not saved: not a PNG picture");
  ts->ajax(f.UniBDownload, "getData", {{"base64Data", "data:image/png;base64," + finance::Base64Encode("GIF89a....")}});
  EXPECT_EQ(ts->lastMessage(), "The screen picture was not saved: not a PNG picture");
  ts->ajax(f.UniBDownload, "getData", {{"base64Data", "data:image/png;base64," + std::string(12u << 20, 'A')}});
  EXPECT_EQ(ts->lastMessage(), "The screen picture was not saved: the picture is too large");
  EXPECT_EQ(f.UniImage1.url(), "");

  // A PNG is kept in the cache folder under a name the server chooses.
  ServerSettings s = serverSettings();
  // A server module with a cache folder lets a real PNG be stored. substr(7) drops the "/cache/"
  // prefix of the returned url to find the file on disk.
  s.cacheFolder = (keys_ / "cache").string();
  s.productionDb = db_.uri();
  TUniServerModule sm(s);
  fs::create_directories(keys_ / "cache");
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR-and-the-rest";
  ts->ajax(f.UniBDownload, "getData", {{"base64Data", "data:image/png;base64," + finance::Base64Encode(png)}});
  ASSERT_EQ(f.UniImage1.url().rfind("/cache/", 0), 0u) << ts->lastMessage();
  EXPECT_EQ(f.UniImage1.url().substr(f.UniImage1.url().size() - 4), ".png");
  EXPECT_EQ(readFile(keys_ / "cache" / f.UniImage1.url().substr(7)), png);
}

TEST_F(WalletTest, LinksAreEscaped) {
  auto ts = open();
  auto& f = wallet(*ts);
  // A file name holding a quote, parentheses, a semicolon and slashes must reach the opened link
  // percent-encoded. The two clicks must open exactly two links.
  ts->run([&] { f.UniEEncrypted.setText("x');alert(1);//.enc"); });
  ts->click(f.unifile);
  ts->click(f.UniBInstructions);
  const auto urls = ts->openedUrls();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "https://keys.zorv.example/rcenc.asp?fn=x%27%29%3Balert%281%29%3B%2F%2F.enc");
  EXPECT_EQ(urls[1], "https://www.cindermint.example/wallet");
}

// ---------------------------------------------------------------- Authenticate User

class KeyProofTest : public WalletTest {
 protected:
  // Tess creates a wallet; the test keeps its key file's bytes.
  void SetUp() override {
    // Tess creates a wallet before each test. ASSERT_GT inside SetUp stops the test when creation
    // fails, so no test runs without a key file.
    WalletTest::SetUp();
    ts_ = open();
    tokenLogin(*ts_, demo::kTokenOnlyEmail, demo::kPassword);
    drawWords(*ts_, "Proof-Vault");
    ts_->click(wallet(*ts_).UniBCreateWallet);
    ASSERT_GT(wallet(*ts_).WalletID, 0);
    file_ = readFile(keyFile("Proof-Vault"));
  }
  TUniFKeys& keys() { return ts_->form<TUniFKeys>(); }
  void uploadAndDecrypt(const std::string& bytes) {
    // The keys form is shown, Decrypt is clicked, the bytes are uploaded under the wallet's file
    // name, and Decrypt File is clicked.
    auto& k = keys();
    ts_->run([&] { k.show(); });
    ts_->click(keys().UniBDecrypt);
    ts_->upload(keys().UniFileUpload, "Proof-Vault.enc", bytes);
    ts_->click(keys().UniBDecryptFile);
  }
  std::string prove(bool c1, bool c2, bool c3) {
    // Each column box is set explicitly, and messages are cleared, so the returned message belongs
    // to this Post click only.
    ts_->check(keys().UniCBCol1, c1);
    ts_->check(keys().UniCBCol2, c2);
    ts_->check(keys().UniCBCol3, c3);
    ts_->clear();
    ts_->click(keys().UniBPostCoin);
    return ts_->lastMessage();
  }
  std::unique_ptr<TestSession> ts_;
  std::string file_;
};

TEST_F(KeyProofTest, TwoColumnsOfTheWalletsWordsVerify) {
  uploadAndDecrypt(file_);
  // The keys grid holds what WordOfCell gives for the wallet grid's cell, and a row-10 word keeps
  // its leading blank.
  EXPECT_EQ(keys().UniSGKeys.cell(0, 0), wallet(*ts_).WordOfCell(wallet(*ts_).UniSGKeys.cell(0, 0)));
  EXPECT_EQ(keys().UniSGKeys.cell(2, 9)[0], ' ');
  const std::string ok = "Selected Keys Verified against Hyperkey", refused = "You may select any 2 Keysets only";
  struct Case {
    bool c1, c2, c3;
    std::string message;
  };
  // Any two columns verify; three, one or none are refused with the same message.
  const Case cases[] = {{true, true, false, ok},       {true, false, true, ok},       {false, true, true, ok},
                        {true, true, true, refused},   {true, false, false, refused}, {false, false, false, refused}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.c1) + std::to_string(c.c2) + std::to_string(c.c3));
    EXPECT_EQ(prove(c.c1, c.c2, c.c3), c.message);
  }
  // The log: columns 2 and 3 use 2 as the first value and 3 as the second.
  wallet(*ts_).UniMemo1.setText("");
  prove(false, true, true);
  const auto lines = wallet(*ts_).UniMemo1.lines();
  ASSERT_GE(lines.size(), 13u);
  EXPECT_EQ(lines[0], "First selected column Key Value is Col 2");
  EXPECT_EQ(lines[2], "Second selected column Key Value is Col 3");
  EXPECT_EQ(lines[4], "Sum of selected Key Values");
  EXPECT_EQ(lines[6], "Hyperkey");
  EXPECT_EQ(lines[7], hyperKey(wallet(*ts_).WalletID));
  EXPECT_EQ(lines[12], "Both missing key Calculations match");
}

TEST_F(KeyProofTest, OtherWordsFail) {
  // A removed blank of a row-10 word changes its group key.
  uploadAndDecrypt(file_);
  // Removing the blank from column 1's row-10 word makes even the pair of columns 2 and 3 fail, so
  // the unselected column's words count in the check too.
  auto& grid = keys().UniSGKeys;
  ts_->run([&] { grid.setCell(0, 9, grid.cell(0, 9).substr(1)); });
  EXPECT_EQ(prove(true, false, true), "Validation against Hyperkey FAILED");
  EXPECT_EQ(prove(false, true, true), "Validation against Hyperkey FAILED");
  EXPECT_EQ(prove(true, true, false), "Validation against Hyperkey FAILED");

  // Another wallet's key file (the same words, another key) is refused and leaves the grid empty.
  const finance::SealedKeyFile other = finance::SealKeyFile(wallet(*ts_).UniMemo1.text());
  uploadAndDecrypt(other.fileBytes);
  EXPECT_EQ(ts_->lastMessage(), "The key file is damaged or belongs to another wallet.");
  EXPECT_EQ(keys().UniSGKeys.cell(0, 0), "");
  EXPECT_EQ(prove(true, true, false), "Validation against Hyperkey FAILED");

  // Text that is no set of 36 words.
  auto [key, iv] = keyRow(wallet(*ts_).WalletID);
  // Sealed with this wallet's real key in the older format, the file opens, but three words are
  // not the 36 a wallet needs.
  uploadAndDecrypt(finance::SealLegacyKeyFile("just,three,words,", finance::Base64Decode(key), finance::Base64Decode(iv)));
  EXPECT_EQ(ts_->lastMessage(), "The key file does not hold the 36 key words of a wallet.");
  EXPECT_EQ(keys().UniSGKeys.cell(0, 0), "");
}

TEST_F(KeyProofTest, AnOlderFormatFileVerifies) {
  auto [key, iv] = keyRow(wallet(*ts_).WalletID);
  // The wallet's own words in the older format, under its stored key, verify like a new file.
  uploadAndDecrypt(finance::SealLegacyKeyFile(wallet(*ts_).UniMemo1.text(), finance::Base64Decode(key),
                                              finance::Base64Decode(iv)));
  EXPECT_EQ(prove(true, false, true), "Selected Keys Verified against Hyperkey");
}

TEST_F(KeyProofTest, UploadsAreCheckedAndAClosedWalletIsSaid) {
  auto& k = keys();
  ts_->run([&] { k.show(); });
  ts_->click(keys().UniBDecrypt);
  // One byte over 64 KiB is refused before decryption, and Decrypt File stays disabled.
  ts_->upload(keys().UniFileUpload, "big.enc", std::string(64 * 1024 + 1, 'A'));
  EXPECT_EQ(ts_->lastMessage(), "The file is larger than 64 KB: it is no wallet key file.");
  EXPECT_FALSE(keys().UniBDecryptFile.enabled());
  ts_->upload(keys().UniFileUpload, "../../etc/passwd", file_);
  // Only the last part of an uploaded path is kept as the file name.
  EXPECT_EQ(keys().EncryptedFileName, "passwd");
  EXPECT_TRUE(keys().UniBDecryptFile.enabled());
  // Once the wallet form is closed, both decrypting and proving report that it is closed.
  ts_->closeForm(wallet(*ts_));
  ts_->click(keys().UniBDecryptFile);
  EXPECT_EQ(ts_->lastMessage(), "The wallet form was closed: open your wallet again.");
  EXPECT_EQ(prove(true, true, false), "The wallet form was closed: open your wallet again.");
}

}  // namespace
