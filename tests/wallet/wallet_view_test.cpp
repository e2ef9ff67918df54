// The wallet's coins and the exchange bridge: the View Wallet page driven as a user would, on a
// fresh deployment database per test, against a stand-in bridge on 127.0.0.1 that records every
// request and answers from a table.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "database/demo/demo.h"
#include "database/demo/demo_wallet.h"
#include "finance/exchange_bridge.h"
#include "finance/trading_dialogs.h"
#include "finance/trading_form.h"
#include "finance/wallet_form.h"
#include "finance/wallet_keys_form.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// One request as the bridge received it. Accept and Content-Type hold the header values, which are
// empty when the header was absent.
struct Recorded {
  std::string method, path, accept, contentType, body;
};
// A canned reply; a default Answer is an empty 200.
struct Answer {
  int status = 200;
  std::string body;
};

// The stand-in bridge: answers per path, taken in order (the last one repeats).
class FakeBridge {
 public:
  // Registers one handler on the three routes the tests use and binds to a free loopback port. It
  // then serves on its own thread and polls is_running every 5 ms, so no test sends a request
  // before the server accepts.
  FakeBridge() {
    // Records the request and picks the reply under mu_, because the handler runs on the server
    // thread while the test reads and sets answers. Each path's queue is taken front first, but
    // its last entry is never popped. So answers {A, B} give A, B, B, B, and a path with no
    // answers gets 404 with body {}.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      Answer a;
      {
        std::lock_guard<std::mutex> l(mu_);
        requests_.push_back({req.method, req.path, req.get_header_value("Accept"), req.get_header_value("Content-Type"),
                             req.body});
        // operator[] creates an empty queue for a path never answered, and an empty queue falls to
        // the 404 branch.
        auto& q = answers_[req.path];
        if (!q.empty()) {
          a = q.front();
          if (q.size() > 1) q.pop_front();
        } else {
          a = {404, "{}"};
        }
      }
      // The reply is written after the lock is released. Every body, even a non-JSON one such as
      // "boom", is labelled application/json.
      res.status = a.status;
      res.set_content(a.body, "application/json");
    };
    server_.Get("/balance/cindermint", handler);
    server_.Post("/orders/create", handler);
    server_.Post("/remove_order", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // stop() has to come first: listen_after_bind returns only once the server is stopped, so
  // joining first would block forever.
  ~FakeBridge() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Replaces the whole queue for a path; the recorded requests are kept.
  void answer(const std::string& path, std::deque<Answer> a) {
    std::lock_guard<std::mutex> l(mu_);
    answers_[path] = std::move(a);
  }
  // Returns a copy, so the caller can inspect it without holding mu_ while the server thread keeps
  // appending.
  std::vector<Recorded> requests() {
    std::lock_guard<std::mutex> l(mu_);
    return requests_;
  }
  // Clears the record only; the queued answers stay.
  void forget() {
    std::lock_guard<std::mutex> l(mu_);
    requests_.clear();
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  std::map<std::string, std::deque<Answer>> answers_;
  std::vector<Recorded> requests_;
};

// A loopback port that was free a moment ago and has no listener.
int closedPort() {
  // Binding with sin_port left at zero lets the kernel choose a free loopback port. getsockname
  // reads that port back in network byte order, and closing the socket without listen leaves
  // nothing on it.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Members are built in declaration order, so the database, the server databases pointed at it and
// a running FakeBridge all exist before SetUp calls bridge_.base().
class WalletViewTest : public ::testing::Test {
 protected:
  // Saves the process-wide server settings before pointing both exchange URLs at the bridge.
  // TearDown restores the saved copy, so settings never leak into the next test.
  void SetUp() override {
    saved_ = serverSettings();
    configureBridge(true);
  }
  void TearDown() override { setServerSettings(saved_); }

  void configureBridge(bool on) {
    // Starts from saved_, not from the current settings, so repeated calls never stack. Turning
    // the bridge off means empty URLs.
    ServerSettings s = saved_;
    s.exchangeUrl = on ? bridge_.base() : "";
    s.exchangeRemoveUrl = on ? bridge_.base() : "";
    setServerSettings(s);
  }

  // The demo admin logged in to the wallet, on the View Wallet page.
  std::unique_ptr<TestSession> openWallet(const char* email = demo::kAdminEmail) {
    // Opens the hub with the hand-over guid, goes to the wallet, logs in with the ZORV user box
    // ticked and lands on View Wallet. clear() at the end means a test's message checks start
    // after login.
    auto ts = std::make_unique<TestSession>(
        TestSession::with<TUniMainModule, TBrindlework>({{"guid", demo::kHandOverGuid}, {"form", "Other"}}));
    ts->click(ts->form<TBrindlework>().CindermintWallet1);
    auto& f = ts->form<TFormWallet>();
    ts->check(f.UniCBZORVUser);
    ts->type(f.UniEUserName, email);
    ts->type(f.UniEPassword, demo::kPassword);
    ts->click(f.UniBLogin);
    ts->selectTab(f.UniTSViewWallet);
    ts->clear();
    return ts;
  }
  static TFormWallet& wallet(TestSession& ts) { return ts.form<TFormWallet>(); }
  // The grid row of a coin (1-based).
  static int rowOf(TFormWallet& f, int coin) {
    // Walks records 1..recordCount with setRecNo, leaving the cursor on the match. A missing coin
    // is recorded as a failure, and row 1 is returned so the test continues instead of aborting.
    auto& c = f.UniSPWalletContents;
    for (int r = 1; r <= c.recordCount(); ++r) {
      c.setRecNo(r);
      if (c.field("Cindermint_id").asInteger() == coin) return r;
    }
    ADD_FAILURE() << "coin " << coin << " not in the grid";
    return 1;
  }
  static void menu(TestSession& ts, int row, web::MenuItem& item) {
    auto& f = wallet(ts);
    // Right-clicks column 0 of the row at pixel offset 40,50 to open the popup, then picks the
    // item, so the action applies to that row's coin.
    ts.rightClick(f.UniDBGCindermint, row, 0, 40, 50);
    ts.click(item);
  }

  data::RowSet query(const std::string& sql, const data::Binds& b = {}) {
    // Opens a new connection for every query, so each check reads the database as it stands after
    // the session's actions.
    data::Connection c(db_.uri());
    return c.select(sql, b);
  }
  std::string coinField(int coin, const char* field) {
    // The column name is spliced into the SQL text and only the id is bound, so field must be a
    // literal column name. NULL comes back as the text "NULL", so status and order_id can be
    // checked as one string: "W" + "NULL" = "WNULL".
    auto r = query(std::string("SELECT ") + field + " FROM cindermint WHERE cindermint_id = :id", {{"id", coin}});
    return r.rows.at(0).at(0).isNull() ? "NULL" : r.rows.at(0).at(0).asString();
  }
  int staged(const std::string& where = "1 = 1") {
    // Counts the staged item rows matching a raw SQL condition; the default 1 = 1 counts them all.
    return query("SELECT count(*) FROM unigui_tempcoindetails WHERE " + where).rows.at(0).at(0).asInteger();
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  FakeBridge bridge_;
  ServerSettings saved_;
};

// ---------------------------------------------------------------- the coin list

TEST_F(WalletViewTest, ViewWalletListsTheWalletsOwnCoinsWithTheirItemTotals) {
  // The grid must hold exactly the demo coins, all in the token wallet. Each coin's item count and
  // weight must equal a join over cindermint_item and item, and every coin needs at least one
  // item.
  auto ts = openWallet();
  auto& f = wallet(*ts);
  auto& c = f.UniSPWalletContents;
  ASSERT_EQ(c.recordCount(), demo::kDemoCoins);
  for (c.first(); !c.eof(); c.next()) {
    EXPECT_EQ(c.field("wallet_id").asInteger(), demo::kTokenWalletId);
    const int coin = c.field("Cindermint_id").asInteger();
    auto items = query("SELECT count(*), COALESCE(SUM(i.weight), 0) FROM cindermint_item ci JOIN item i ON i.item_id = ci.item_id "
                       "WHERE ci.cindermint_id = :c", {{"c", coin}});
    EXPECT_EQ(c.field("totalitem").asInteger(), items.rows[0][0].asInteger()) << coin;
    EXPECT_GT(c.field("totalitem").asInteger(), 0) << coin;
    EXPECT_NEAR(c.field("totalweight").asFloat(), items.rows[0][1].asFloat(), 1e-6) << coin;
  }
  // Ticks of "Accept Offers" follow the Yes/No the procedure returns; status colours the row.
  const std::string html = TestSession::html(f.UniDBGCindermint);
  EXPECT_NE(html.find("Right Click on any Row for Menu Options"), std::string::npos);
  struct Case {
    int coin;
    const char* offers;
    const char* status;
  };
  // Two coins for each of Yes/No and each of L/W, so every value of both fields is seen.
  for (const Case& k : {Case{1, "No", "L"}, Case{2, "Yes", "W"}, Case{4, "Yes", "L"}, Case{6, "No", "W"}}) {
    ASSERT_TRUE(c.locate("Cindermint_id", data::Value(k.coin)));
    EXPECT_EQ(c.field("accept_offers").asString(), k.offers);
    EXPECT_EQ(c.field("status").asString(), k.status);
  }
  // The tick column treats a cell as checked when its text is "Yes", so the Accept Offers ticks
  // come straight from the procedure's values.
  EXPECT_EQ(f.UniDBGCindermint.columnByField("accept_offers")->valueChecked, "Yes");
  EXPECT_EQ(f.UniDBGCindermint.columnByField("totalcarbon")->title, "Carbon Offset");
}

TEST_F(WalletViewTest, AUserWithoutAWalletIsToldSoAndTheListStaysAsItWas) {
  data::Connection c(db_.uri());
  // The wallet is deleted before login, so the form finds none when View Wallet is entered.
  c.execute("DELETE FROM wallet WHERE wallet_id = :w", {{"w", demo::kTokenWalletId}});
  auto ts = openWallet();
  // Leaving the tab and coming back makes the form load the list again. It must then say why, keep
  // the dataset closed and keep the listed label hidden.
  ts->selectTab(wallet(*ts).UniTabSetup);
  ts->selectTab(wallet(*ts).UniTSViewWallet);
  EXPECT_EQ(ts->lastMessage(), "No Wallet has been set up");
  EXPECT_FALSE(wallet(*ts).UniSPWalletContents.active());
  EXPECT_FALSE(wallet(*ts).UniLListed.visible());
}

// ---------------------------------------------------------------- a coin's items

TEST_F(WalletViewTest, ClickingACoinStagesItsItemsOnceAndAnotherCoinReplacesThem) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  // Clicking coin 1 stages its items under a fresh Guid. Because staged() counts every row,
  // matching coin 1's item count also shows that nothing else is staged.
  ts->cellClick(f.UniDBGCindermint, rowOf(f, 1));
  const std::string firstGuid = f.Guid;
  const int items1 = query("SELECT count(*) FROM cindermint_item WHERE cindermint_id = 1").rows[0][0].asInteger();
  EXPECT_EQ(f.UniLContents.caption(), "Recycling Activity for Coin # 1");
  EXPECT_EQ(f.UniQCoinDetails.recordCount(), items1);
  EXPECT_EQ(staged(), items1);
  // The same coin again: nothing staged anew.
  ts->cellClick(f.UniDBGCindermint, rowOf(f, 1), 3);
  EXPECT_EQ(f.Guid, firstGuid);
  EXPECT_EQ(staged(), items1);
  // Another coin: the first coin's rows go.
  ts->cellClick(f.UniDBGCindermint, rowOf(f, 2));
  EXPECT_NE(f.Guid, firstGuid);
  EXPECT_EQ(staged("guid = '" + firstGuid + "'"), 0);
  EXPECT_EQ(staged(), f.UniQCoinDetails.recordCount());
  EXPECT_EQ(f.CoinDetail, 2);
  // Items come newest id first.
  int prev = 1 << 30;
  for (f.UniQCoinDetails.first(); !f.UniQCoinDetails.eof(); f.UniQCoinDetails.next()) {
    EXPECT_LT(f.UniQCoinDetails.field("item_id").asInteger(), prev);
    prev = f.UniQCoinDetails.field("item_id").asInteger();
    EXPECT_EQ(f.UniQCoinDetails.field("Stock_item_Flag").asString(), "Sold");
  }
  // Closing the wallet removes its staged rows, and only its own.
  data::Connection c(db_.uri());
  // A staged row for another wallet is inserted directly, and it must survive this session closing
  // its form.
  c.execute("INSERT INTO unigui_tempcoindetails (company_id, guid, wallet_id, cindermint_id, item_id) "
            "VALUES (2, 'other', :w, 7, 1)",
            {{"w", demo::kOtherWalletId}});
  ts->closeForm(f);
  EXPECT_EQ(staged("wallet_id = 1"), 0);
  EXPECT_EQ(staged("wallet_id = 2"), 1);
}

TEST_F(WalletViewTest, ItemColoursFollowTheRulesInOrderAndALaterRuleWins) {
  struct Case {
    const char* flag;
    const char* type;
    web::Color colour;
  };
  // Passed in as the starting colour; the first case shows it comes back unchanged when no rule
  // matches.
  const web::Color none{};
  // The last case pairs a Scrapped flag with a Compound type and expects Blue, the colour the
  // Sold/Compound case gets, because the later matching rule wins.
  const Case cases[] = {
      {"In Stock", "Simple", none},
      {"Sold", "Simple", web::colors::Red},
      {"Sold", "Composite", web::colors::Green},
      {"Sold", "Compound", web::colors::Blue},
      {"In Stock", "Scrapped", web::rgb(255, 0, 255)},
      {"Scrapped", "Compound", web::colors::Blue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.flag) + " / " + c.type);
    EXPECT_EQ(TFormWallet::CoinItemColour(c.flag, c.type, none), c.colour);
  }
}

TEST_F(WalletViewTest, AnItemClickSetsTheBarcodeAndDrillIntoOnlyForCompositesAndCompounds) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  ts->cellClick(f.UniDBGCindermint, rowOf(f, 1));   // composites and compounds
  auto& d = f.UniQCoinDetails;
  // Each detail-row click must copy that item's barcode into the main module's UserRecord. It must
  // enable Drill Into only for Compound or Composite items.
  for (int r = 1; r <= d.recordCount(); ++r) {
    ts->cellClick(f.UniDBGCoinDetail, r);
    const std::string type = d.field("Item_type").asString();
    EXPECT_EQ(ts->mainModule<TUniMainModule>().UserRecord.CurrentBarcode, d.field("item_barcode").asString());
    EXPECT_EQ(f.DrillInto1.enabled(), type == "Compound" || type == "Composite") << type;
  }
  // The right-click opens the popup on detail row 1. clear() drops what that produced, so
  // lastMessage is Drill Into's own answer.
  ts->rightClick(f.UniDBGCoinDetail, 1, 0, 30, 30);
  ts->clear();
  ts->click(f.DrillInto1);
  EXPECT_EQ(ts->lastMessage(), kFormNotAvailable);
  // Show History opens exactly one URL, on the asset details page.
  ts->click(f.ShowHistory1);
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  EXPECT_NE(ts->openedUrls()[0].find("showassetdetails.asp?val1="), std::string::npos);
  // A coin of plain items: Drill Into stays off.
  ts->cellClick(f.UniDBGCindermint, rowOf(f, 4));
  ts->cellClick(f.UniDBGCoinDetail, 1);
  EXPECT_FALSE(f.DrillInto1.enabled());
}

TEST_F(WalletViewTest, ATitleClickSortsTheItemsDescendingThenAscending) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  // Coin 4 has more than two items, so a sort has an order to change.
  ts->cellClick(f.UniDBGCindermint, rowOf(f, 4));
  auto& d = f.UniQCoinDetails;
  ASSERT_GT(d.recordCount(), 2);
  auto ids = [&] {
    std::vector<int> v;
    for (d.first(); !d.eof(); d.next()) v.push_back(d.field("item_id").asInteger());
    return v;
  };
  const int col = 0;   // "Item #"
  // On the Item # column, the first title click sorts descending and the second ascending, with no
  // message either time.
  ts->titleClick(f.UniDBGCoinDetail, col);
  auto desc = ids();
  EXPECT_TRUE(std::is_sorted(desc.rbegin(), desc.rend()));
  ts->titleClick(f.UniDBGCoinDetail, col);
  auto asc = ids();
  EXPECT_TRUE(std::is_sorted(asc.begin(), asc.end()));
  EXPECT_EQ(ts->messages().size(), 0u);
  // A field that is no column of the grid is not sorted by.
  f.SortCoinDetails("item_id; DROP TABLE item");
  EXPECT_EQ(ids(), asc);
}

// ---------------------------------------------------------------- offers and minimum value

TEST_F(WalletViewTest, OffersAndMinimumValueAreWrittenForTheWalletsOwnCoinOnly) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  // Full Price Only writes No and the turn-on item writes Yes to coin 2's accept_offers. The grid
  // row then shows the new value.
  menu(*ts, rowOf(f, 2), f.FullPriceOnly1);
  EXPECT_EQ(coinField(2, "accept_offers"), "No");
  menu(*ts, rowOf(f, 2), f.urnOn1);
  EXPECT_EQ(coinField(2, "accept_offers"), "Yes");
  ASSERT_TRUE(f.UniSPWalletContents.locate("Cindermint_id", data::Value(2)));
  EXPECT_EQ(f.UniSPWalletContents.field("accept_offers").asString(), "Yes");

  menu(*ts, rowOf(f, 2), f.SetMinValue1);
  // The prompt text is accepted with its surrounding spaces and stored as 125.5.
  ts->answerPrompt(" 125.5 ");
  EXPECT_DOUBLE_EQ(std::stod(coinField(2, "target_value")), 125.5);
  // The statements name the wallet: another wallet's coin id changes nothing.
  const std::string before = coinField(demo::kOtherCoinId, "accept_offers") + coinField(demo::kOtherCoinId, "target_value");
  f.UniQUpdateOffers.paramByName("offers").setAsString("Yes");
  f.UniQUpdateOffers.paramByName("coinid").setAsInteger(demo::kOtherCoinId);
  f.UniQUpdateOffers.paramByName("walletid").setAsInteger(f.WalletID);
  ts->run([&] { f.UniQUpdateOffers.execute(); });
  EXPECT_EQ(coinField(demo::kOtherCoinId, "accept_offers") + coinField(demo::kOtherCoinId, "target_value"), before);
}

TEST_F(WalletViewTest, AMinimumValueThatIsNoUsableNumberIsRefusedAndNothingWritten) {
  // Each text gets a fresh session. Letters, a negative, infinity, NaN, a value beyond double
  // range, a comma decimal, an empty text, trailing characters and SQL text all get the same
  // refusal, and coin 3 keeps its target of 120.5.
  for (const char* text : {"abc", "-1", "inf", "nan", "1e400", "12,5", "", "1.5x", "'; DROP TABLE cindermint; --"}) {
    SCOPED_TRACE(text);
    auto ts = openWallet();
    auto& f = wallet(*ts);
    menu(*ts, rowOf(f, 3), f.SetMinValue1);
    ts->answerPrompt(text);
    EXPECT_NE(ts->lastMessage().find("is not a valid minimum value"), std::string::npos) << ts->lastMessage();
    EXPECT_DOUBLE_EQ(std::stod(coinField(3, "target_value")), 120.5);
  }
}

TEST_F(WalletViewTest, TheKeyProofCheckOpensAuthenticateUserOnlyForListedFullPriceCoinsAboveZero) {
  struct Case {
    const char* what;
    int coin;
    const char* action;   // "full", "min", "list"
    const char* minValue;
    bool opened, modal;
  };
  // The key form must open for full price on listed coin 4, for a non-zero minimum on coin 1 and
  // for listing full-price coin 3. It must stay closed for a zero minimum, turning offers on, coin
  // 3 while still in the wallet, coin 6 with target 0, and listing coin 5, which takes offers.
  const Case cases[] = {
      {"full price on listed coin", 4, "full", "", true, false},
      {"min value on listed full-price coin", 1, "min", "300", true, true},
      {"min value 0", 1, "min", "0", false, false},
      {"offers turned on: no check", 1, "on", "", false, false},
      {"full price, coin in the wallet", 3, "full", "", false, false},
      {"full price, target 0", 6, "full", "", false, false},
      {"list a full-price coin", 3, "list", "", true, true},
      {"list a coin taking offers", 5, "list", "", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto ts = openWallet();
    auto& f = wallet(*ts);
    // Queued before each action, so any listing that reaches the bridge receives an order id.
    bridge_.answer("/orders/create", {{200, R"({"id": 5001})"}});
    const std::string a = c.action;
    if (a == "full") menu(*ts, rowOf(f, c.coin), f.FullPriceOnly1);
    if (a == "on") menu(*ts, rowOf(f, c.coin), f.urnOn1);
    if (a == "list") menu(*ts, rowOf(f, c.coin), f.List1);
    if (a == "min") {
      menu(*ts, rowOf(f, c.coin), f.SetMinValue1);
      ts->answerPrompt(c.minValue);
    }
    // existingForm is null when the session never created the key form, which counts as not
    // opened. modal is compared only when the form is showing.
    auto* keys = ts->session().existingForm<TUniFKeys>();
    const bool opened = keys && keys->showing();
    EXPECT_EQ(opened, c.opened);
    if (opened) {
      EXPECT_EQ(keys->modal(), c.modal);
    }
  }
}

// ---------------------------------------------------------------- listing and withdrawing

TEST_F(WalletViewTest, ListingCreatesTheOrderFirstAndARefusedOrderLeavesTheCoinUnlistedAndStops) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  // Three replies are queued for coins 2, 3 and 5: coin 2 gets its id as a JSON string, and coin 3
  // gets a 500. The run stops at that failure, so coin 5 is never sent, only two requests arrive
  // and the third reply goes unused.
  bridge_.answer("/orders/create", {{200, R"({"id": "7001"})"}, {500, "boom"}, {200, R"({"id": 7003})"}});
  for (int coin : {2, 3, 5}) ts->tickRow(f.UniDBGCindermint, rowOf(f, coin));
  menu(*ts, rowOf(f, 2), f.List1);
  EXPECT_EQ(coinField(2, "status"), "L");
  EXPECT_EQ(coinField(2, "order_id"), "7001");
  EXPECT_EQ(coinField(3, "status"), "W");
  EXPECT_EQ(coinField(3, "order_id"), "NULL");
  EXPECT_EQ(coinField(5, "status"), "W");   // the run stopped
  const auto msgs = ts->messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0], "Order created: 7001");
  // The failure message starts with the HTTP status and also names the coin.
  EXPECT_EQ(msgs[1].rfind("Failed to get order ID: HTTP status 500", 0), 0u) << msgs[1];
  EXPECT_NE(msgs[1].find("Coin # 3"), std::string::npos);
  // The order request: members in order, all texts, the session's exchange key.
  const auto reqs = bridge_.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].path, "/orders/create");
  EXPECT_EQ(reqs[0].accept, "application/json");
  EXPECT_EQ(reqs[0].contentType.rfind("application/json", 0), 0u);
  // The amount sent for coin 2 is its item total from the grid, as text. A coin missing from the
  // grid would leave "?" and fail the body check.
  const std::string items2 = f.UniSPWalletContents.locate("Cindermint_id", data::Value(2))
                                 ? f.UniSPWalletContents.field("totalitem").asString() : "?";
  // Compared byte for byte: fixed member order, every value a JSON string, the session's key pair,
  // and price "0" for coin 2.
  EXPECT_EQ(reqs[0].body, R"({"api_key_id":"demo-api-key-0000","api_key_secret":"demo-api-secret-0000",)"
                          R"("product_id":"ETH-USD","side":"sell","amount":")" +
                              items2 + R"(","price":"0"})");
  // Coin 3's order carries its target value of 120.5 as the price.
  EXPECT_NE(reqs[1].body.find(R"("price":"120.5")"), std::string::npos) << reqs[1].body;
}

TEST_F(WalletViewTest, AListedCoinIsNotListedAgain) {
  bridge_.answer("/orders/create", {{200, R"({"id": 7101})"}});
  auto ts = openWallet();
  auto& f = wallet(*ts);
  // The already-listed coin is ticked beside coin 5. It is reported with its existing order and
  // skipped, so only one request goes out and its order id stays.
  for (int coin : {demo::kListedCoinId, 5}) ts->tickRow(f.UniDBGCindermint, rowOf(f, coin));
  menu(*ts, rowOf(f, 5), f.List1);
  EXPECT_EQ(ts->messages(), (std::vector<std::string>{"Coin # 1 is already listed (order 9001).", "Order created: 7101"}));
  EXPECT_EQ(coinField(demo::kListedCoinId, "order_id"), std::to_string(demo::kListedOrderId));
  EXPECT_EQ(coinField(5, "order_id"), "7101");
  EXPECT_EQ(bridge_.requests().size(), 1u);
}

TEST_F(WalletViewTest, BadOrderAnswersAreRefusedWithTheirReasonAndNothingStored) {
  struct Case {
    Answer answer;
    const char* reason;
  };
  // Each reply is refused with its own reason: non-JSON text, no id member, an id that is
  // fractional, has trailing letters or is negative, a JSON array, and a 404 even when the body
  // holds a valid id.
  const Case cases[] = {
      {{200, "not json"}, "the answer is not JSON"},
      {{200, R"({"order": 1})"}, "Field \"id\" not found in response"},
      {{200, R"({"id": 12.5})"}, "is not a whole number"},
      {{200, R"({"id": "12abc"})"}, "is not a whole number"},
      {{200, R"({"id": -4})"}, "is not a whole number"},
      {{200, R"([1, 2])"}, "not a JSON object"},
      {{404, R"({"id": 5})"}, "HTTP status 404"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    auto ts = openWallet();
    auto& f = wallet(*ts);
    bridge_.answer("/orders/create", {c.answer});
    menu(*ts, rowOf(f, 5), f.List1);
    EXPECT_EQ(ts->lastMessage().rfind("Failed to get order ID: ", 0), 0u) << ts->lastMessage();
    EXPECT_NE(ts->lastMessage().find(c.reason), std::string::npos) << ts->lastMessage();
    // A refused answer leaves coin 5 unlisted and without an order id.
    EXPECT_EQ(coinField(5, "status"), "W");
    EXPECT_EQ(coinField(5, "order_id"), "NULL");
  }
}

TEST_F(WalletViewTest, WithdrawingSendsEachCoinsOwnOrderAndARefusalStopsOnlyThatCoin) {
  data::Connection c(db_.uri());
  // Coin 5 is made listed with order 9005 before login, so each of the three ticked coins carries
  // its own order.
  c.execute("UPDATE cindermint SET status = 'L', order_id = 9005 WHERE cindermint_id = 5");
  auto ts = openWallet();
  auto& f = wallet(*ts);
  // Replies are used in request order: 9001 succeeds, 9002 gets 503 and 9005 succeeds. Only the
  // failure produces a message, and the run continues past it.
  bridge_.answer("/remove_order", {{200, "{}"}, {503, "busy"}, {200, "{}"}});
  for (int coin : {1, 4, 5}) ts->tickRow(f.UniDBGCindermint, rowOf(f, coin));
  menu(*ts, rowOf(f, 1), f.Withdraw1);
  EXPECT_EQ(ts->messages(), std::vector<std::string>{"Failed for order 9002: HTTP status 503"});
  // A withdrawn coin returns to W with a NULL order. The refused coin 4 stays listed under 9002,
  // and the other wallet's coin is untouched.
  EXPECT_EQ(coinField(1, "status") + coinField(1, "order_id"), "WNULL");
  EXPECT_EQ(coinField(4, "status") + coinField(4, "order_id"), "L9002");
  EXPECT_EQ(coinField(5, "status") + coinField(5, "order_id"), "WNULL");
  EXPECT_EQ(coinField(demo::kOtherCoinId, "status"), "L");
  const auto reqs = bridge_.requests();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_EQ(reqs[0].path, "/remove_order");
  // Each removal sends a form-encoded order_id=N body to /remove_order.
  EXPECT_EQ(reqs[0].body, "order_id=9001");
  EXPECT_EQ(reqs[1].body, "order_id=9002");
  EXPECT_EQ(reqs[2].body, "order_id=9005");
  EXPECT_EQ(reqs[0].contentType, "application/x-www-form-urlencoded; charset=utf-8");
  // A coin without an order: told so, nothing sent.
  bridge_.forget();
  ts->clear();
  ts->tickAll(f.UniDBGCindermint, false);
  menu(*ts, rowOf(f, 2), f.Withdraw1);
  EXPECT_EQ(ts->lastMessage(), "Coin # 2 has no exchange order: nothing was withdrawn.");
  EXPECT_TRUE(bridge_.requests().empty());
}

TEST_F(WalletViewTest, WithdrawingFromAnEmptyWalletSaysTheProcedureReturnedNoRows) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  data::Connection c(db_.uri());
  // The coins are deleted after the grid was filled. The menu still opens on row 1, but the
  // procedure finds no rows and no request goes out.
  c.execute("DELETE FROM cindermint WHERE wallet_id = :w", {{"w", demo::kTokenWalletId}});
  menu(*ts, rowOf(f, 1), f.Withdraw1);
  EXPECT_EQ(ts->lastMessage(), "Stored procedure returned no rows");
  EXPECT_TRUE(bridge_.requests().empty());
}

TEST_F(WalletViewTest, WithoutABridgeNothingIsSentOrChanged) {
  // With empty exchange URLs, both List and Withdraw on coin 4 answer kBridgeNotConfigured, and
  // neither the coins nor the bridge's record change.
  configureBridge(false);
  auto ts = openWallet();
  auto& f = wallet(*ts);
  for (web::MenuItem* item : {&f.List1, &f.Withdraw1}) {
    ts->clear();
    menu(*ts, rowOf(f, 4), *item);
    EXPECT_EQ(ts->lastMessage(), finance::kBridgeNotConfigured);
  }
  EXPECT_EQ(coinField(4, "status") + coinField(4, "order_id"), "L9002");
  EXPECT_EQ(coinField(5, "status"), "W");
  EXPECT_TRUE(bridge_.requests().empty());
}

TEST_F(WalletViewTest, ARefusedConnectionOrATimeOutIsAFailureWithItsReason) {
  // A port nobody listens on.
  ServerSettings s = saved_;
  // Both URLs point at a port with no listener, so every call fails on connect. The messages keep
  // their usual prefixes, and both coins keep their state.
  s.exchangeUrl = s.exchangeRemoveUrl = "http://127.0.0.1:" + std::to_string(closedPort());
  setServerSettings(s);
  auto ts = openWallet();
  auto& f = wallet(*ts);
  menu(*ts, rowOf(f, 5), f.List1);
  EXPECT_EQ(ts->lastMessage().rfind("Failed to get order ID: ", 0), 0u) << ts->lastMessage();
  menu(*ts, rowOf(f, 4), f.Withdraw1);
  EXPECT_EQ(ts->lastMessage().rfind("Failed for order 9002: ", 0), 0u) << ts->lastMessage();
  EXPECT_EQ(coinField(4, "status"), "L");
  EXPECT_EQ(coinField(5, "status"), "W");

  // A bridge that answers too late.
  finance::BridgeConfig slow;
  // A separate server sleeps 600 ms before answering. With a 150 ms total timeout, FetchBalance
  // must throw BridgeError rather than wait.
  httplib::Server server;
  server.Get("/balance/cindermint", [](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    res.set_content(R"({"balance": {"balance": 1}})", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  // The thread captures server by reference, so it is stopped and joined before the test returns.
  std::thread t([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  slow.baseUrl = "http://127.0.0.1:" + std::to_string(port);
  slow.totalTimeoutMs = 150;
  EXPECT_THROW(finance::FetchBalance(slow), finance::BridgeError);
  server.stop();
  t.join();
}

// ---------------------------------------------------------------- the bridge client

TEST_F(WalletViewTest, BalanceAnswersAsATable) {
  struct Case {
    Answer answer;
    const char* label;    // "" for a failure
    const char* reason;
  };
  // A balance under balance.balance may be a number or a numeric string and is shown with two
  // decimals, rounded: "3.456" becomes 3.46. Anything else fails with its reason, and the form
  // then shows 0.00 and Not connected.
  const Case cases[] = {
      {{200, R"({"balance": {"balance": 12.5}})"}, "Cindermint Balance: 12.50", ""},
      {{200, R"({"balance": {"balance": "7"}})"}, "Cindermint Balance: 7.00", ""},
      {{200, R"({"balance": {"balance": "3.456"}})"}, "Cindermint Balance: 3.46", ""},
      {{200, R"({"balance": 12.5})"}, "", "\"balance\" is not an object"},
      {{200, R"({"balance": {"amount": 1}})"}, "", "Field \"balance\" not found"},
      {{200, R"({"balance": {"balance": "12,5"}})"}, "", "is not a number"},
      {{200, "<html>"}, "", "not JSON"},
      {{500, R"({"balance": {"balance": 1}})"}, "", "HTTP status 500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.body);
    bridge_.answer("/balance/cindermint", {c.answer});
    // forget() leaves exactly the one GET this case makes in the record.
    bridge_.forget();
    auto ts = openWallet();
    auto& f = wallet(*ts);
    ts->click(f.UniButton1);
    auto& t = ts->form<TUniForm1>();
    // An empty label marks a failure case.
    const bool ok = *c.label != 0;
    if (ok) {
      EXPECT_EQ(t.CindermintBalance.caption(), c.label);
      EXPECT_EQ(t.Cindermintlabel.caption(), c.label);
      EXPECT_EQ(t.UniLabel12.caption(), "API Connectivity: Connected");
      EXPECT_EQ(ts->messages().size(), 0u);
    } else {
      EXPECT_EQ(t.CindermintBalance.caption(), "Cindermint Balance: 0.00");
      EXPECT_EQ(t.UniLabel12.caption(), "API Connectivity: Not connected");
      EXPECT_EQ(ts->lastMessage().rfind("Error fetching Cindermint balance: ", 0), 0u) << ts->lastMessage();
      EXPECT_NE(ts->lastMessage().find(c.reason), std::string::npos) << ts->lastMessage();
    }
    const auto reqs = bridge_.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].method, "GET");
    EXPECT_EQ(reqs[0].accept, "application/json");
  }
}

TEST_F(WalletViewTest, TheRemovalUrlDefaultsToTheBridgesHostOnTheDefaultPort) {
  struct Case {
    const char* base;
    const char* remove;
    const char* url;
  };
  // Without removeUrl, the base's scheme and host are kept and its port and trailing slash
  // dropped. A given removeUrl keeps its own port, and /remove_order is appended without doubling
  // the slash.
  const Case cases[] = {
      {"http://bridge.example:5000", "", "http://bridge.example/remove_order"},
      {"http://bridge.example:5000/", "", "http://bridge.example/remove_order"},
      {"https://bridge.example", "", "https://bridge.example/remove_order"},
      {"http://bridge.example:5000", "http://other.example:8080/", "http://other.example:8080/remove_order"},
  };
  for (const auto& c : cases) {
    finance::BridgeConfig b;
    b.baseUrl = c.base;
    b.removeUrl = c.remove;
    EXPECT_EQ(b.removeOrderUrl(), c.url) << c.base;
  }
  // DecimalText gives the shortest decimal form, with no point for whole numbers. TwoDecimals
  // always pads to two places.
  EXPECT_EQ(finance::DecimalText(120.5), "120.5");
  EXPECT_EQ(finance::DecimalText(250), "250");
  EXPECT_EQ(finance::DecimalText(0.1), "0.1");
  EXPECT_EQ(finance::TwoDecimals(12.5), "12.50");
}

// ---------------------------------------------------------------- trading form

TEST_F(WalletViewTest, TradingShowsFreshSampleListsAndOpensANewDialogPerPress) {
  // Trade opens the form with 15 trades, 15 orders and 16 balances. Every trade side is BUY or
  // SELL, and every price lies between 1000 and 5999.
  bridge_.answer("/balance/cindermint", {{200, R"({"balance": {"balance": 2}})"}});
  auto ts = openWallet();
  auto& f = wallet(*ts);
  ts->click(f.UniButton1);
  auto& t = ts->form<TUniForm1>();
  EXPECT_TRUE(t.showing());
  EXPECT_EQ(t.caption(), "Cindermint Trading");
  EXPECT_EQ(t.TradesDataSet.recordCount(), 15);
  EXPECT_EQ(t.OrdersDataSet.recordCount(), 15);
  EXPECT_EQ(t.BalancesDataSet.recordCount(), 16);
  for (t.TradesDataSet.first(); !t.TradesDataSet.eof(); t.TradesDataSet.next()) {
    const std::string side = t.TradesDataSet.field("Side").asString();
    EXPECT_TRUE(side == "SELL" || side == "BUY");
    const double price = std::stod(t.TradesDataSet.field("Price").asString());
    EXPECT_TRUE(price >= 1000 && price <= 5999);
  }
  ASSERT_TRUE(t.BalancesDataSet.locate("Product_ID", data::Value("SHIB-USD")));
  EXPECT_EQ(t.BalancesDataSet.field("Price").asString(), "0.000018");
  // Pressing Trade again refills the lists once.
  ts->click(f.UniButton1);
  EXPECT_EQ(t.TradesDataSet.recordCount(), 15);
  EXPECT_EQ(t.BalancesDataSet.recordCount(), 16);
  // One balance request per press of Trade.
  EXPECT_EQ(bridge_.requests().size(), 2u);

  // Each Buy press opens its own TUnit3 dialog: three distinct forms, all showing, and closing one
  // leaves two.
  for (int i = 0; i < 3; ++i) ts->click(t.BuyButton);
  std::vector<TUnit3*> buys;
  for (web::Form* form : ts->session().forms())
    if (auto* b = dynamic_cast<TUnit3*>(form)) buys.push_back(b);
  ASSERT_EQ(buys.size(), 3u);
  EXPECT_NE(buys[0], buys[1]);
  for (auto* b : buys) EXPECT_TRUE(b->showing());
  ts->type(buys[1]->Amountfield, "12");
  EXPECT_EQ(buys[1]->Estimatelabel.caption(), "Estimated Cost: 0.00");
  ts->closeForm(*buys[0]);
  int left = 0;
  for (web::Form* form : ts->session().forms()) left += dynamic_cast<TUnit3*>(form) != nullptr;
  EXPECT_EQ(left, 2);
  struct Dialog {
    web::Button* button;
    const char* caption;
  };
  // Each remaining button opens a new form, which becomes the session's last and shows with its
  // own caption.
  for (const Dialog& d : {Dialog{&t.SellButton, "Sell"}, Dialog{&t.SwapButton, "Swap"},
                          Dialog{&t.TransferButton, "Transfer"}, Dialog{&t.DepositButton, "Deposit"},
                          Dialog{&t.WithdrawButton, "Withdraw"}}) {
    ts->click(*d.button);
    EXPECT_EQ(ts->session().forms().back()->caption(), d.caption);
    EXPECT_TRUE(ts->session().forms().back()->showing());
  }
}

TEST_F(WalletViewTest, TradingSettingsBelongToTheSessionsWalletAndRoundTrip) {
  auto ts = openWallet();
  auto& f = wallet(*ts);
  ts->click(f.UniButton1);
  auto& t = ts->form<TUniForm1>();
  // The form loads the key stored for the token wallet. The values typed here, including a secret
  // with single quotes, must come back verbatim from the main module's UserRecord and from the
  // wallet's trading_settings row.
  EXPECT_EQ(t.CoinbaseAPIKey.text(), "demo-api-key-0000");
  ts->type(t.CoinbaseAPIKey, "key-1");
  ts->type(t.CoinbaseAPISecret, "secret 'quoted'");
  ts->type(t.WalletKeyField, "wk-1");
  ts->type(t.WalletAddress, "0xabc");
  ts->click(t.SaveSettings);
  EXPECT_EQ(ts->lastMessage(), "Settings saved successfully!");
  const auto& rec = ts->mainModule<TUniMainModule>().UserRecord;
  EXPECT_EQ(rec.CoinbaseAPISecret, "secret 'quoted'");
  auto row = query("SELECT coinbase_api_key, coinbase_api_secret, wallet_key, coinbase_wallet_id FROM trading_settings "
                   "WHERE wallet_id = :w", {{"w", demo::kTokenWalletId}});
  ASSERT_EQ(row.rows.size(), 1u);
  EXPECT_EQ(row.rows[0][0].asString(), "key-1");
  EXPECT_EQ(row.rows[0][1].asString(), "secret 'quoted'");
  EXPECT_EQ(row.rows[0][2].asString(), "wk-1");
  EXPECT_EQ(row.rows[0][3].asString(), "0xabc");

  // The other tenant sees their own settings, never these.
  auto other = openWallet(demo::kOtherAdminEmail);
  ts->clear();
  other->click(wallet(*other).UniButton1);
  auto& t2 = other->form<TUniForm1>();
  EXPECT_EQ(t2.CoinbaseAPIKey.text(), "other-api-key-0000");
  EXPECT_EQ(query("SELECT count(*) FROM trading_settings").rows[0][0].asInteger(), 2);

  // Without a wallet: empty edits, and Save says why.
  auto none = std::make_unique<TestSession>(
      TestSession::with<TUniMainModule, TBrindlework>({{"guid", demo::kHandOverGuid}, {"form", "Other"}}));
  // Opened without logging in to a wallet, the trading form shows empty edits, and Save refuses
  // without writing.
  none->run([] { OpenTradingForm(); });
  auto& t3 = none->form<TUniForm1>();
  EXPECT_EQ(t3.CoinbaseAPIKey.text(), "");
  none->click(t3.SaveSettings);
  EXPECT_NE(none->lastMessage().find("no wallet is open"), std::string::npos);
  EXPECT_EQ(query("SELECT count(*) FROM trading_settings").rows[0][0].asInteger(), 2);
}

TEST_F(WalletViewTest, ListingUsesTheExchangeKeyJustSaved) {
  // After a new key pair is saved, listing coin 5 must send those values, with the secret's double
  // quotes escaped in the JSON body.
  bridge_.answer("/orders/create", {{200, R"({"id": 42})"}});
  auto ts = openWallet();
  auto& f = wallet(*ts);
  ts->click(f.UniButton1);
  auto& t = ts->form<TUniForm1>();
  ts->type(t.CoinbaseAPIKey, "fresh-key");
  ts->type(t.CoinbaseAPISecret, "fresh \"secret\"");
  ts->click(t.SaveSettings);
  menu(*ts, rowOf(f, 5), f.List1);
  EXPECT_EQ(ts->lastMessage(), "Order created: 42");
  const auto reqs = bridge_.requests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_NE(reqs.back().body.find(R"("api_key_id":"fresh-key","api_key_secret":"fresh \"secret\"")"), std::string::npos)
      << reqs.back().body;
  EXPECT_EQ(coinField(5, "order_id"), "42");
}

}  // namespace
