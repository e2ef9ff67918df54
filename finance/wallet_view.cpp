// The wallet's "View Wallet" page: its coins, the items of one coin (staged under a GUID per
// showing), listing and withdrawing coins on the exchange bridge, the offers they accept and
// their minimum value.
//
// Every statement that changes a coin names the wallet as well, so a coin id from another wallet
// changes nothing.
#include <charconv>
#include <cmath>

#include "finance/exchange_bridge.h"
#include "finance/trading_form.h"
#include "finance/wallet_form.h"
#include "finance/wallet_keys_form.h"
#include "platform/web/links.h"
#include "session/hub_form.h"
#include "session/main_module.h"

namespace {

const web::Color kGreen = web::colors::Green;
const web::Color kRed = web::colors::Red;
const web::Color kBlue = web::colors::Blue;
// Magenta marks scrapped items in the item grid and in its legend label.
const web::Color kMagenta = web::rgb(255, 0, 255);

// Columns read from the staged item rows; several are aliased so that the grid and the draw rule
// find them under mixed-case names such as Stock_item_Flag and Item_type.
constexpr const char* kCoinDetailColumns =
    "item_id, item_name, item_barcode, serial_number, category_name, subcategory_name, itemtemplate_name, stkdate, "
    "n_company, custname, jobnumber, respperson_name, stock_item_flag AS Stock_item_Flag, "
    "origin_location AS Origin_Location, store_location AS Store_Location, item_type AS Item_type, carbon_footprint, "
    "weight, uom, grade AS Grade, manualtestresults AS ManualTestResults, "
    "automatedtestresults AS AutomatedTestResults, deductions AS Deductions, scrapdate, soldon, soldamount, "
    "salestatus AS SaleStatus, sublocation AS SubLocation, guid";

// order is appended as given, so callers pass either a fixed order or a field name that
// SortCoinDetails has checked against the item grid's columns.
std::string coinDetailSql(const std::string& order) {
  return std::string("Select ") + kCoinDetailColumns + " from UNIGUI_TempCoinDetails where guid = :guid order by " + order;
}

}  // namespace

// Wires the View Wallet tab. Every dataset shares the main module connection, and the five stored
// procedures are named and prepared once. The grids, popup menus and tab-change handler are bound
// here, while parameters are filled on each call by the methods below.
void TFormWallet::buildViewWallet() {
  auto* conn = &UniMainModule().uniconn;
  for (data::Dataset* d : std::initializer_list<data::Dataset*>{&UniSPWalletContents, &UniSPGetGUID, &UniSPFetchDetails,
                                                                &UniSPDelTempCoinDetails, &UniSPListDelist, &UniQCoinDetails,
                                                                &UniQUpdateOffers, &UniQMinVal, &UniQDelStaged})
    d->setConnection(conn);
  const std::pair<data::StoredProc*, const char*> procs[] = {
      {&UniSPWalletContents, "UNIGUI_usp_wallet_contents;1"}, {&UniSPGetGUID, "usp_generate_guid;1"},
      {&UniSPFetchDetails, "UNIGUI_usp_fetch_Cindermint_details;1"},
      {&UniSPDelTempCoinDetails, "UNIGUI_del_TempCoinDetails"}, {&UniSPListDelist, "UNIGUI_cindermint_exchange_listing"}};
  for (const auto& [p, name] : procs) {
    p->setStoredProcName(name);
    p->prepare();
  }
  UniSPWalletContents.name = "UniSPWalletContents";
  UniSPWalletContents.readOnly = true;
  UniQCoinDetails.name = "UniQCoinDetails";
  UniQCoinDetails.readOnly = true;
  UniQCoinDetails.setSql(coinDetailSql("item_id desc"));
  UniQUpdateOffers.setSql(
      "Update Cindermint set accept_offers = :offers where cindermint_id = :coinid AND wallet_id = :walletid");
  UniQMinVal.setSql("Update Cindermint set Target_value = :Minval where cindermint_id = :coinid AND wallet_id = :walletid");
  UniQDelStaged.setSql("Delete from UNIGUI_TempCoinDetails where wallet_id = :walletid");

  UniTSViewWallet.setLayout(web::Layout::Column);
  auto& g = UniDBGCindermint;
  g.setDataSource(&UniDSCindermint);
  g.setHint("Right Click on any Row for Menu Options");
  // Several coin rows can be ticked; CoinsActedOn reads those ticks for listing and withdrawing.
  g.checkBoxSelect = true;
  const std::pair<const char*, const char*> coinCols[] = {
      {"Cindermint_id", "Coin #"},       {"created_on", "Minted Date"},     {"wallet_id", "Wallet #"},
      {"totalitem", "Item Count"},       {"totalweight", "Total Weight"},   {"totalcarbon", "Carbon Offset"},
      {"guid", "Coin Ref"},              {"status", "status"},              {"target_value", "Target Value"},
      {"accept_offers", "Accept Offers"}};
  for (const auto& [field, title] : coinCols) g.addColumn(field, title).readOnly = true;
  g.columnByField("totalcarbon")->fontColor = kGreen;
  auto* offers = g.columnByField("accept_offers");
  offers->checkBox = true;
  offers->valueChecked = "Yes";
  offers->valueUnchecked = "No";
  g.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    // Rows with status "W" draw green, and every other status, including "L" for listed, draws
    // red.
    a.fontColor = row.text("status") == "W" ? kGreen : kRed;
  };
  g.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu.popup(x, y);
  };
  // A row click loads that coin's items, unless they are already shown.
  g.onCellClick = [this](int) { ShowCoinItems(); };

  auto& d = UniDBGCoinDetail;
  d.setDataSource(&UniDSCoinDetails);
  const std::pair<const char*, const char*> itemCols[] = {
      {"item_id", "Item #"},          {"item_name", "Item Name"},   {"serial_number", "Serial #"},
      {"stkdate", "In Date"},         {"Origin_Location", "From"},  {"Store_Location", "Processed At"},
      {"Item_type", "Type"},          {"carbon_footprint", "Carbon Reduc."}, {"weight", "Weight"},
      {"uom", "UOM"},                 {"Grade", "Grade"},           {"scrapdate", "Scrap Date"},
      {"soldon", "Sold Date"}};
  for (const auto& [field, title] : itemCols) d.addColumn(field, title).readOnly = true;
  d.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) { a.fontColor = CoinItemColour(row.text("Stock_item_Flag"), row.text("Item_type"), a.fontColor); };
  d.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b != web::MouseButton::Right) return;
    // The current item is taken before the menu opens, so its barcode and drill-in state match the
    // row under the pointer.
    UpdateCurrentItem();
    UniPopupMenuCoin.popup(x, y);
  };
  d.onCellClick = [this](int) { UpdateCurrentItem(); };
  d.onTitleClick = [this](int, const std::string& field) { SortCoinDetails(field); };

  TradeButton.setLayout(web::Layout::Flow);
  UniLContents.setFontColor(web::rgb(218, 165, 32));
  UniLContents.setBold(true);
  UniLKeyComposite.setFontColor(kGreen);
  UniLKeySold.setFontColor(kRed);
  UniLKeyCompounded.setFontColor(kBlue);
  UniLKeyDismantled.setFontColor(kMagenta);
  UniButton1.onClick = [] { OpenTradingForm(); };

  List1.onClick = [this] { ListCoins(); };
  Withdraw1.onClick = [this] { WithdrawCoins(); };
  // Accepting offers stores "Yes"; full price only stores "No" and may then ask for the key proof.
  urnOn1.onClick = [this] { SetOffers("Yes", false); };
  FullPriceOnly1.onClick = [this] { SetOffers("No", true); };
  SetMinValue1.onClick = [this] {
    // The prompt opens only when the contents hold a current coin; the value typed is checked in
    // SetMinValue.
    if (!UniSPWalletContents.active() || UniSPWalletContents.isEmpty()) return;
    prompt("Set Min Value", "Please enter Minimum Value:", "",
           [this](bool ok, const std::string& value) {
             if (ok) SetMinValue(value);
           });
  };
  ViewDetails1.onClick = [] {};
  DrillInto1.onClick = [this] { DrillInto(); };
  // Drill-in stays disabled until UpdateCurrentItem finds a Compound or Composite item.
  DrillInto1.setEnabled(false);
  ShowHistory1.onClick = [this] {
    if (!UniQCoinDetails.active() || UniQCoinDetails.isEmpty()) return;
    // Opens the central asset-history page with the current item's barcode as val1.
    session().openWindow(web::centralUrl("showassetdetails.asp", {{"val1", UniQCoinDetails.field("item_barcode").asString()}}));
  };

  // Switching to View Wallet reloads the wallet every time; switching to Setup hides the listed
  // and not-for-sale labels.
  UniPCWallet.onChange = [this] {
    if (UniPCWallet.activePage() == &UniTSViewWallet) LoadWallet();
    else if (UniPCWallet.activePage() == &UniTabSetup) {
      UniLListed.setVisible(false);
      UniLNotForSale.setVisible(false);
    }
  };
  // Closing the form removes this wallet's staged item rows.
  onClose = [this](web::CloseAction&) { DeleteStagedRows(); };
}

// Example: flag "Sold" with type "Compound" gives blue, while "Sold" with any type other than the
// three named gives red. Otherwise, base is returned unchanged.
web::Color TFormWallet::CoinItemColour(const std::string& stockFlag, const std::string& itemType, web::Color base) {
  // In this order: a later rule wins over an earlier one.
  if (stockFlag == "Sold") base = kRed;
  if (itemType == "Scrapped") base = kMagenta;
  if (itemType == "Compound") base = kBlue;
  if (itemType == "Composite") base = kGreen;
  return base;
}

void TFormWallet::UpdateCurrentItem() {
  if (!UniQCoinDetails.active() || UniQCoinDetails.isEmpty()) return;
  // The main module is told the barcode of the item now under the cursor.
  UniMainModule().UpdateCurrentBarcode(UniQCoinDetails.field("item_barcode").asString());
  const std::string type = UniQCoinDetails.field("Item_type").asString();
  DrillInto1.setEnabled(type == "Compound" || type == "Composite");
}

void TFormWallet::RunContents() {
  UniSPWalletContents.close();
  UniSPWalletContents.paramByName("walletid").setAsInteger(WalletID);
  UniSPWalletContents.open();
}

void TFormWallet::LoadWallet() {
  // respid is taken from the user record only while it is still 0.
  if (respid == 0) respid = UniMainModule().UserRecord.RespID;
  UniQWallet.close();
  UniQWallet.paramByName("compid").setAsInteger(TokenCompanyID);
  UniQWallet.paramByName("Coinuser").setAsInteger(CindermintUserID);
  UniQWallet.open();
  // Exactly one wallet row for the company and user is needed. With none or several, or a user id
  // of 0 or less, WalletID keeps its former value and the coins are not reloaded.
  const bool one = UniQWallet.recordCount() == 1;
  const int found = one ? UniQWallet.field("Wallet_id").asInteger() : 0;
  UniQWallet.close();
  if (!one || CindermintUserID <= 0) {
    showMessage("No Wallet has been set up");
    return;
  }
  WalletID = found;
  UniMainModule().UpdateWalletID(WalletID);
  RunContents();
}

void TFormWallet::ShowCoinItems() {
  if (!UniSPWalletContents.active() || UniSPWalletContents.isEmpty()) return;
  const int coin = UniSPWalletContents.field("Cindermint_id").asInteger();
  // A click on the coin already shown does nothing; DeleteStagedRows resets CoinDetail to 0.
  if (coin == CoinDetail) return;
  // The previous showing's staged rows are deleted by their GUID before a new one is fetched; an
  // empty Guid skips this.
  if (Guid.size() > 5) {
    UniSPDelTempCoinDetails.paramByName("guid").setAsString(Guid);
    UniSPDelTempCoinDetails.execProc();
  }
  CindermintID = coin;
  UniLContents.setCaption("Recycling Activity for Coin # " + std::to_string(coin));
  // The new GUID comes back through the guidout output parameter, which is primed with an empty
  // string.
  UniSPGetGUID.paramByName("guidout").setAsString("");
  UniSPGetGUID.execProc();
  Guid = UniSPGetGUID.paramByName("guidout").asString();
  UniQCoinDetails.close();
  UniSPFetchDetails.paramByName("guid").setAsString(Guid);
  UniSPFetchDetails.paramByName("cindermint_id").setAsInteger(CindermintID);
  // The fetch procedure stages the coin's items under the new GUID, and the query then reads back
  // only those rows.
  UniSPFetchDetails.execProc();
  // A new coin resets the sort, so its first title click sorts descending.
  coinSortField_.clear();
  coinSortDesc_ = false;
  UniQCoinDetails.setSql(coinDetailSql("item_id desc"));
  UniQCoinDetails.paramByName("guid").setAsString(Guid);
  UniQCoinDetails.open();
  CoinDetail = coin;
  DrillInto1.setEnabled(false);
}

// A title click sorts the items by that column: descending first, then ascending.
void TFormWallet::SortCoinDetails(const std::string& fieldName) {
  // Only field names that are item-grid columns reach the ORDER BY, with item_id desc as tiebreak.
  // Example: clicking weight gives "weight desc", clicking it again gives "weight asc", and then
  // clicking Grade gives "Grade desc".
  if (Guid.empty() || !UniDBGCoinDetail.columnByField(fieldName)) return;
  coinSortDesc_ = fieldName == coinSortField_ ? !coinSortDesc_ : true;
  coinSortField_ = fieldName;
  UniQCoinDetails.close();
  UniQCoinDetails.setSql(coinDetailSql(fieldName + (coinSortDesc_ ? " desc" : " asc") + ", item_id desc"));
  UniQCoinDetails.paramByName("guid").setAsString(Guid);
  UniQCoinDetails.open();
}

// Deletes every staged row of this wallet, not only those of the current GUID, then forgets Guid
// and CoinDetail so that the next coin click stages afresh.
void TFormWallet::DeleteStagedRows() {
  if (WalletID <= 0) return;
  UniQDelStaged.paramByName("walletid").setAsInteger(WalletID);
  UniQDelStaged.execute();
  Guid.clear();
  CoinDetail = 0;
}

// Moves the contents to the coin's row; returns false when the coin is not in this wallet's
// contents.
bool TFormWallet::CoinRow(int coinId) { return UniSPWalletContents.locate("Cindermint_id", data::Value(coinId)); }

// Returns the ids of the ticked rows, skipping bookmarks made invalid by a reload; with none
// ticked, it returns the current row's coin alone. Inactive or empty contents give an empty list.
std::vector<int> TFormWallet::CoinsActedOn() {
  std::vector<int> ids;
  if (!UniSPWalletContents.active() || UniSPWalletContents.isEmpty()) return ids;
  for (data::Bookmark b : UniDBGCindermint.selectedBookmarks()) {
    if (!UniSPWalletContents.bookmarkValid(b)) continue;
    UniSPWalletContents.gotoBookmark(b);
    ids.push_back(UniSPWalletContents.field("Cindermint_id").asInteger());
  }
  if (ids.empty()) ids.push_back(UniSPWalletContents.field("Cindermint_id").asInteger());
  return ids;
}

void TFormWallet::KeyProofCheck(int coinId, bool modal) {
  if (!CoinRow(coinId)) return;
  auto& c = UniSPWalletContents;
  // The proof is asked only for a listed coin ("L") that takes full price only ("No") and has a
  // target value above 0; for example, a listed coin with target 0 needs no proof.
  const bool needed = c.field("accept_offers").asString() == "No" && c.field("target_value").asFloat() > 0 &&
                      c.field("status").asString() == "L";
  if (!needed) return;
  TUniFKeys& keys = UniFKeys();
  if (modal) keys.showModal();
  else keys.show();
}

void TFormWallet::SetOffers(const std::string& offers, bool fullPriceOnly) {
  if (!UniSPWalletContents.active() || UniSPWalletContents.isEmpty()) return;
  const int coin = UniSPWalletContents.field("Cindermint_id").asInteger();
  UniQUpdateOffers.paramByName("offers").setAsString(offers);
  UniQUpdateOffers.paramByName("coinid").setAsInteger(coin);
  UniQUpdateOffers.paramByName("walletid").setAsInteger(WalletID);
  UniQUpdateOffers.execute();
  RunContents();
  // In both branches, the current row ends back on the changed coin after the reload.
  if (fullPriceOnly) KeyProofCheck(coin, false);
  else CoinRow(coin);
}

void TFormWallet::SetMinValue(const std::string& text) {
  if (!UniSPWalletContents.active() || UniSPWalletContents.isEmpty()) return;
  // Only spaces are trimmed from the ends; tabs stay and make the parse fail.
  std::string t = text;
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  double v = 0;
  const char* end = t.data() + t.size();
  // The whole trimmed text must be a number: "125.50" passes, while "125,50" stops at the comma
  // and fails. Negative values, values of 1e12 or more, infinity and NaN are refused.
  auto [p, ec] = std::from_chars(t.data(), end, v);
  if (t.empty() || ec != std::errc() || p != end || !std::isfinite(v) || v < 0 || v >= 1e12) {
    showMessage("'" + text + "' is not a valid minimum value: please enter a number of 0 or more, such as 125.50.");
    return;
  }
  const int coin = UniSPWalletContents.field("Cindermint_id").asInteger();
  UniQMinVal.paramByName("Minval").setAsFloat(v);
  UniQMinVal.paramByName("coinid").setAsInteger(coin);
  UniQMinVal.paramByName("walletid").setAsInteger(WalletID);
  UniQMinVal.execute();
  RunContents();
  // After a new minimum, the key proof may open as a modal dialog.
  KeyProofCheck(coin, true);
}

// Each coin gets its bridge order first; only a coin with an order id is listed, the order id
// stored with it in the same transaction. A refused order stops the run.
void TFormWallet::ListCoins() {
  const std::vector<int> coins = CoinsActedOn();
  if (coins.empty()) return;
  if (!finance::bridgeConfig().configured()) {
    showMessage(finance::kBridgeNotConfigured);
    return;
  }
  TUniForm1& trading = UniForm1();
  // The order carries the wallet's exchange key, also when trading was not opened yet.
  if (UniMainModule().UserRecord.CoinbaseAPIKey.empty()) trading.FetchWalletSettings();
  int last = 0;
  for (int coin : coins) {
    // The contents are reloaded before each coin, so the status check sees listings made earlier
    // in the same run.
    RunContents();
    if (!CoinRow(coin)) continue;
    // A second order for a listed coin would leave the first one on the bridge untracked.
    if (UniSPWalletContents.field("status").asString() == "L") {
      showMessage("Coin # " + std::to_string(coin) + " is already listed (order " +
                  UniSPWalletContents.field("order_id").asString() + ").");
      continue;
    }
    const std::string amount = UniSPWalletContents.field("totalitem").asString();
    // The order amount is the coin's item count, and the price is its target value as decimal
    // text.
    const std::string price = finance::DecimalText(UniSPWalletContents.field("target_value").asFloat());
    const auto order = trading.CreateOrder("sell", amount, coin, price);
    if (!order) break;
    {
      auto& conn = UniMainModule().uniconn;
      // The listing and the stored order id are written on the same connection inside one
      // transaction, and commit is reached only after both procedures return.
      data::Transaction tx(conn);
      UniSPListDelist.paramByName("cindermint_id").setAsInteger(coin);
      UniSPListDelist.paramByName("AddOrRemove").setAsString("Add");
      UniSPListDelist.execProc();
      data::StoredProc store(&conn, "UNIGUI_usp_update_cindermint");
      store.prepare();
      store.paramByName("Cindermint_id").setAsInteger(coin);
      store.paramByName("orderid").setAsString(std::to_string(*order));
      store.execProc();
      tx.commit();
    }
    showMessage("Order created: " + std::to_string(*order));
    last = coin;
  }
  RunContents();
  // The key proof check runs once, for the last coin listed in this run, and only if one was
  // listed.
  if (last != 0) KeyProofCheck(last, true);
}

void TFormWallet::WithdrawCoins() {
  const std::vector<int> coins = CoinsActedOn();
  const finance::BridgeConfig bridge = finance::bridgeConfig();
  if (!bridge.configured()) {
    showMessage(finance::kBridgeNotConfigured);
    return;
  }
  for (int coin : coins) {
    RunContents();
    // An empty reload ends the whole run, not just this coin.
    if (UniSPWalletContents.isEmpty()) {
      showMessage("Stored procedure returned no rows");
      return;
    }
    if (!CoinRow(coin)) continue;
    const data::Value order = UniSPWalletContents.field("order_id").value();
    // A null or non-positive order id means there is no bridge order; that coin is skipped with a
    // message.
    if (order.isNull() || order.asInt64() <= 0) {
      showMessage("Coin # " + std::to_string(coin) + " has no exchange order: nothing was withdrawn.");
      continue;
    }
    try {
      finance::RemoveOrder(bridge, order.asInt64());
    } catch (const std::exception& e) {
      // snprintf cuts the message to fit the 512-byte buffer.
      char buf[512];
      std::snprintf(buf, sizeof buf, "Failed for order %lld: %s", static_cast<long long>(order.asInt64()), e.what());
      showMessage(buf);
      continue;
    }
    // The coin is delisted, with an empty AddOrRemove, only after RemoveOrder returns without
    // throwing.
    UniSPListDelist.paramByName("cindermint_id").setAsInteger(coin);
    UniSPListDelist.paramByName("AddOrRemove").setAsString("");
    UniSPListDelist.execProc();
  }
  RunContents();
}

// Only Composite or Compound items lead anywhere, and for them the not-available form is shown.
void TFormWallet::DrillInto() {
  if (!UniQCoinDetails.active() || UniQCoinDetails.isEmpty()) return;
  const std::string type = UniQCoinDetails.field("Item_type").asString();
  if (type == "Composite" || type == "Compound") ShowFormNotAvailable();
}
