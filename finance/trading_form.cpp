/*
 * Runs the trading form. The constructor prepares the two settings procedures, binds three
 * in-memory tables to their grids and wires each action button to a new dialog. OpenTradingForm
 * gets the session's form and calls UniFormShow, which fills the trade, order and product tables
 * with generated rows. It then loads the wallet's settings through the fetch procedure into the
 * session and the edits, and asks the exchange bridge for the balance. Every bridge call reports
 * its outcome on the connectivity label through BridgeAnswered. Saving sends the edits to the
 * update procedure and copies them into the session only when that succeeds.
 */
#include "finance/trading_form.h"

#include <chrono>
#include <ctime>

#include "finance/encryption_utils.h"
#include "finance/exchange_bridge.h"
#include "finance/trading_dialogs.h"
#include "session/main_module.h"

namespace {

// The gold used for the balance caption on the main tab.
const web::Color kGoldenrod = web::rgb(218, 165, 32);

// A whole number from lo to hi.
int randomBetween(int lo, int hi) { return lo + static_cast<int>(finance::RandomIndex(static_cast<unsigned>(hi - lo + 1))) - 1; }

// snprintf uses the process locale's decimal point, which may be a comma. For example, fixed(1234,
// 2) can first print "1234,00" before the swap below turns it into "1234.00".
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  // '.' whatever the process locale.
  for (char& c : buf)
    if (c == ',') c = '.';
  return buf;
}

std::string side() { return randomBetween(1, 2) == 1 ? "SELL" : "BUY"; }
// A draw from 0 to 99 is scaled by 1/1000 and printed with four decimals, so 37 gives "0.0370" and
// 99, the largest, gives "0.0990".
std::string size() { return fixed(randomBetween(0, 99) / 1000.0, 4); }

// Returns the local wall-clock time the given number of minutes before now. localtime_r fills a tm
// owned by this call, so no static buffer is shared between calls.
std::string minutesAgo(int minutes) {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - std::chrono::minutes(minutes));
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Every sample column is text, prices included, so values keep the decimals they were printed
// with.
data::Column text(const char* name, int size = 20) { return {name, data::FieldType::String, size}; }

// In each pair, the first name is the table column and the second is the heading shown, which may
// differ: " Time" has a leading blank.
void setColumns(web::DBGrid& g, std::initializer_list<std::pair<const char*, const char*>> cols) {
  for (const auto& [field, title] : cols) g.addColumn(field, title);
}

}  // namespace

TUniForm1& UniForm1() { return web::formOf<TUniForm1>(); }

// Creation and showing are caught separately, so the message says which step failed. A form that
// could not be created is never shown.
void OpenTradingForm() {
  TUniForm1* f = nullptr;
  try {
    f = &UniForm1();
  } catch (const std::exception&) {
    web::currentSession().showMessage("Error: Could not create TUniForm1");
    return;
  }
  try {
    f->show();
    f->UniFormShow();
  } catch (const std::exception& e) {
    web::currentSession().showMessage(std::string("Error showing TUniForm1: ") + e.what());
  }
}

// Both procedures run on the session module's shared connection. They are named and prepared once
// here, so later calls only set parameters and then open or execute.
TUniForm1::TUniForm1(web::Session& s)
    : Form(s, "TUniForm1"),
      UniSPFetchSettings(&UniMainModule().uniconn),
      UniSPUpdateSettings(&UniMainModule().uniconn) {
  setCaption("Cindermint Trading");
  setLayout(web::Layout::Column);
  setClientSize(900, 720);
  setBorderIcons(true);
  TradesDataSet.name = "TradesDataSet";
  OrdersDataSet.name = "OrdersDataSet";
  BalancesDataSet.name = "BalancesDataSet";
  UniSPFetchSettings.name = "UniSPFetchSettings";
  UniSPFetchSettings.setStoredProcName("UNIGUI_fetch_tradings_settings");
  UniSPFetchSettings.prepare();
  UniSPUpdateSettings.name = "UniSPUpdateSettings";
  UniSPUpdateSettings.setStoredProcName("UNIGUI_Update_tradings_settings");
  UniSPUpdateSettings.prepare();

  UniPageControl1.setFlex(1);
  for (web::TabSheet* t : {&UniTabSheet1, &UniTabSheet3, &UniTabSheet2}) t->setLayout(web::Layout::Column);
  UniPBalances.setLayout(web::Layout::Flow);
  UniPActions.setLayout(web::Layout::Flow);
  CindermintBalance.setFontColor(kGoldenrod);
  CindermintBalance.setBold(true);
  UniDBGrid1.setDataSource(&TradesDS);
  setColumns(UniDBGrid1, {{"Price", "Price"}, {"Side", "Side"}, {"Size", "Size"}, {"Time", " Time"},
                          {"Trade_ID", "Trade_id"}, {"Network", "Network"}});
  UniDBGrid2.setDataSource(&OrdersDS);
  setColumns(UniDBGrid2, {{"Status", "Status"}, {"Side", "Side"}, {"Size", "Size"}, {"Time", "Time"},
                          {"Product_ID", "Product_ID"}});
  UniDBGrid3.setDataSource(&BalancesDS);
  setColumns(UniDBGrid3, {{"Product_ID", "Product_id"}, {"Base", "Base"}, {"Price", "Price"}, {"Quota", "Quota"}});
  for (web::DBGrid* g : {&UniDBGrid1, &UniDBGrid2, &UniDBGrid3}) g->pageSize = 0;
  // The two lists share the page under the balances; each scrolls on its own.
  UniDBGrid1.setHeight(200);
  UniDBGrid2.setHeight(200);
  UniDBGrid3.setHeight(300);
  Networkcombox.setEmptyText("Main Base");

  // Placeholders only hint at the form of each value; the secret and the wallet key are masked.
  WalletKeyField.setFieldLabel("Walley Key");
  WalletKeyField.setEmptyText("64 hexadecimal digits");
  WalletKeyField.setPasswordChar('*');
  CoinbaseAPIKey.setFieldLabel("Coinbase API Key");
  CoinbaseAPIKey.setEmptyText("API key (letters and digits)");
  WalletAddress.setFieldLabel("Wallet Address");
  WalletAddress.setEmptyText("0x followed by hexadecimal digits");
  CoinbaseAPISecret.setFieldLabel("Coinbase API Secret");
  CoinbaseAPISecret.setEmptyText("API secret (letters and digits)");
  CoinbaseAPISecret.setPasswordChar('*');
  UniLabel11.setFontColor(web::colors::Green);
  UniLabel12.setFontColor(web::colors::Red);

  // Each press asks the session for a fresh dialog; no dialog object is kept or reused by this
  // form.
  SaveSettings.onClick = [this] { SaveSettingsClick(); };
  BuyButton.onClick = [this] { session().newForm<TUnit3>().show(); };
  SellButton.onClick = [this] { session().newForm<TUniForm2>().show(); };
  SwapButton.onClick = [this] { session().newForm<TUniForm5>().show(); };
  TransferButton.onClick = [this] { session().newForm<TUniForm4>().show(); };
  DepositButton.onClick = [this] { session().newForm<TUniForm6>().show(); };
  WithdrawButton.onClick = [this] { session().newForm<TUniForm7>().show(); };
}

// Makes fifteen generated trades, newest first. Row i is i minutes old with id "TID" followed by
// 1000 + i, so row 1 is "TID1001", one minute ago. The price is a whole number from 1000 to 5999
// printed with two decimals.
void TUniForm1::PopulateTrades() {
  data::RowSet rs;
  rs.columns = {text("Price"), text("Side", 10), text("Size"), text("Time"), text("Trade_ID"), text("Network")};
  for (int i = 1; i <= 15; ++i)
    rs.rows.push_back({data::Value(fixed(randomBetween(1000, 5999), 2)), data::Value(side()), data::Value(size()),
                       data::Value(minutesAgo(i)), data::Value("TID" + std::to_string(i + 1000)),
                       data::Value("MainBase")});
  // The table is closed before its rows are replaced and reopened after. Each call builds a new
  // RowSet and hands it over whole, so a second show replaces the rows rather than adding to them.
  TradesDataSet.close();
  TradesDataSet.setRows(std::move(rs));
  TradesDataSet.open();
}

// Only status, side and size are filled. The first draw gives OPEN on one of its three values;
// otherwise a second draw over two values picks CANCELLED or FILLED.
void TUniForm1::PopulateOrders() {
  data::RowSet rs;
  rs.columns = {text("Status"), text("Side", 10), text("Size")};
  for (int i = 1; i <= 15; ++i) {
    const std::string status = randomBetween(1, 3) == 1 ? "OPEN" : randomBetween(1, 2) == 1 ? "CANCELLED" : "FILLED";
    rs.rows.push_back({data::Value(status), data::Value(side()), data::Value(size())});
  }
  OrdersDataSet.close();
  OrdersDataSet.setRows(std::move(rs));
  OrdersDataSet.open();
}

// A fixed list of sixteen products, each with an id, a price and a quota as text; every row gets
// "USD" as its base.
void TUniForm1::PopulateProducts() {
  static const char* const products[][3] = {
      {"CINDER-USD", "5.00", "1000.00"}, {"BTC-USD", "67000.00", "0.05"},   {"ETH-USD", "2600.00", "1.00"},
      {"SOL-USD", "150.00", "10.00"},    {"ADA-USD", "0.35", "500.00"},     {"XRP-USD", "0.55", "1000.00"},
      {"DOT-USD", "4.50", "200.00"},     {"LINK-USD", "11.00", "100.00"},   {"MATIC-USD", "0.40", "1000.00"},
      {"DOGE-USD", "0.15", "5000.00"},   {"SHIB-USD", "0.000018", "1000000.00"}, {"AVAX-USD", "28.00", "50.00"},
      {"LTC-USD", "70.00", "20.00"},     {"BCH-USD", "350.00", "5.00"},     {"ALGO-USD", "0.14", "2000.00"},
      {"ATOM-USD", "4.80", "150.00"}};
  data::RowSet rs;
  rs.columns = {text("Product_ID"), text("Base", 10), text("Price"), text("Quota")};
  for (const auto& p : products)
    rs.rows.push_back({data::Value(p[0]), data::Value("USD"), data::Value(p[1]), data::Value(p[2])});
  BalancesDataSet.close();
  BalancesDataSet.setRows(std::move(rs));
  BalancesDataSet.open();
}

// Each populate step runs in its own try, so a failing table shows its message and the others
// still fill. Settings and balance follow, and each catches its own errors.
void TUniForm1::UniFormShow() {
  const std::pair<const char*, void (TUniForm1::*)()> steps[] = {
      {"Error populating TradesDataSet: ", &TUniForm1::PopulateTrades},
      {"Error populating OrdersDataSet: ", &TUniForm1::PopulateOrders},
      {"Error populating BalancesDataSet: ", &TUniForm1::PopulateProducts}};
  for (const auto& [prefix, step] : steps) {
    try {
      (this->*step)();
    } catch (const std::exception& e) {
      showMessage(prefix + std::string(e.what()));
    }
  }
  FetchWalletSettings();
  UpdateCindermintBalance();
}

void TUniForm1::FetchWalletSettings() {
  // The wallet id comes from the session's user record; zero or less means no wallet is open.
  const int wallet = UniMainModule().UserRecord.WalletID;
  // Without a wallet there are no settings to show: the edits stay empty.
  if (wallet <= 0) {
    for (web::Edit* e : {&CoinbaseAPIKey, &CoinbaseAPISecret, &WalletKeyField, &WalletAddress}) e->setText("");
    return;
  }
  try {
    UniSPFetchSettings.close();
    UniSPFetchSettings.paramByName("wallet_id").setAsInteger(wallet);
    // ret_status is reset to empty on each call before the procedure is opened.
    UniSPFetchSettings.paramByName("ret_status").setAsString("");
    UniSPFetchSettings.open();
    // An empty result leaves the edits as they were. Otherwise the values go into the session
    // first and the edits are then filled from the session's record, so both show the same values.
    if (!UniSPFetchSettings.isEmpty()) {
      auto& m = UniMainModule();
      m.UpdateCoinbaseAPIKey(UniSPFetchSettings.field("CoinbaseAPIKey").asString());
      m.UpdateCoinbaseAPISecret(UniSPFetchSettings.field("CoinbaseAPISecret").asString());
      m.UpdateWalletKey(UniSPFetchSettings.field("WalletKeyField").asString());
      m.UpdateWalletAddress(UniSPFetchSettings.field("WalletAddress").asString());
      const auto& r = m.UserRecord;
      CoinbaseAPIKey.setText(r.CoinbaseAPIKey);
      CoinbaseAPISecret.setText(r.CoinbaseAPISecret);
      WalletKeyField.setText(r.WalletKey);
      WalletAddress.setText(r.WalletAddress);
    }
    UniSPFetchSettings.close();
  } catch (const std::exception& e) {
    // The procedure is closed on the error path too, so the next call starts from a closed
    // procedure.
    UniSPFetchSettings.close();
    showMessage(std::string("Error fetching settings: ") + e.what());
  }
}

void TUniForm1::BridgeAnswered(bool ok) {
  // Any bridge call that returned turns the label green with Connected; one that threw turns it
  // red with Not connected.
  UniLabel12.setCaption(ok ? "API Connectivity: Connected" : "API Connectivity: Not connected");
  UniLabel12.setFontColor(ok ? web::colors::Green : web::colors::Red);
}

void TUniForm1::UpdateCindermintBalance() {
  try {
    // Any exception from the bridge call leaves both captions unchanged. A balance of 12.5 shows
    // as "Cindermint Balance: 12.50" on both labels.
    const std::string text = "Cindermint Balance: " + finance::TwoDecimals(finance::FetchBalance(finance::bridgeConfig()));
    CindermintBalance.setCaption(text);
    Cindermintlabel.setCaption(text);
    BridgeAnswered(true);
  } catch (const std::exception& e) {
    BridgeAnswered(false);
    showMessage(std::string("Error fetching Cindermint balance: ") + e.what());
  }
}

void TUniForm1::SaveSettingsClick() {
  const int wallet = UniMainModule().UserRecord.WalletID;
  // The procedure is keyed by the session's wallet id, so nothing is sent without one.
  if (wallet <= 0) {
    showMessage("Error saving settings: no wallet is open. Please log in to your wallet first.");
    return;
  }
  try {
    auto& p = UniSPUpdateSettings;
    p.paramByName("wallet_id").setAsInteger(wallet);
    p.paramByName("coinbase_api_key").setAsString(CoinbaseAPIKey.text());
    p.paramByName("coinbase_api_secret").setAsString(CoinbaseAPISecret.text());
    p.paramByName("wallet_key").setAsString(WalletKeyField.text());
    p.paramByName("coinbase_wallet_id").setAsString(WalletAddress.text());
    p.paramByName("ret_status").setAsString("");
    // This procedure is executed, not opened; no result set is read from it.
    p.execProc();
  } catch (const std::exception& e) {
    showMessage(std::string("Error saving settings: ") + e.what());
    return;
  }
  // The session keeps what the database holds.
  auto& m = UniMainModule();
  m.UpdateCoinbaseAPIKey(CoinbaseAPIKey.text());
  m.UpdateCoinbaseAPISecret(CoinbaseAPISecret.text());
  m.UpdateWalletKey(WalletKeyField.text());
  m.UpdateWalletAddress(WalletAddress.text());
  showMessage("Settings saved successfully!");
}

// cindermintId only names the coin in the failure message. The order uses the API key and secret
// held in the session's record, which FetchWalletSettings and SaveSettingsClick fill.
std::optional<int64_t> TUniForm1::CreateOrder(const std::string& side, const std::string& amount, int cindermintId,
                                              const std::string& price) {
  const auto& r = UniMainModule().UserRecord;
  try {
    const int64_t id =
        finance::PostOrder(finance::bridgeConfig(), r.CoinbaseAPIKey, r.CoinbaseAPISecret, side, amount, price);
    BridgeAnswered(true);
    // A returned id counts as a working bridge. nullopt means the user has already seen the error
    // message.
    return id;
  } catch (const std::exception& e) {
    BridgeAnswered(false);
    showMessage("Failed to get order ID: " + std::string(e.what()) + " (Coin # " + std::to_string(cindermintId) +
                " was not listed)");
    return std::nullopt;
  }
}
