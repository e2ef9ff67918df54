// Cindermint Trading: the wallet's view of the token market. It shows the balance the exchange
// bridge reports, sample lists of trades, orders and product prices, and the exchange settings
// kept for the session's wallet; CreateOrder places a coin's sell order on the bridge. Its six
// action buttons each open a new dialog (trading_dialogs.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniForm1 : public web::Form {
 public:
  explicit TUniForm1(web::Session& s);

  data::MemTable TradesDataSet, OrdersDataSet, BalancesDataSet;
  data::DataSource TradesDS{&TradesDataSet}, OrdersDS{&OrdersDataSet}, BalancesDS{&BalancesDataSet};
  data::StoredProc UniSPFetchSettings, UniSPUpdateSettings;

  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");
  web::TabSheet& UniTabSheet1 = make<web::TabSheet>(UniPageControl1, "UniTabSheet1", "Main Trading");
  web::TabSheet& UniTabSheet3 = make<web::TabSheet>(UniPageControl1, "UniTabSheet3", "Products Balance");
  web::TabSheet& UniTabSheet2 = make<web::TabSheet>(UniPageControl1, "UniTabSheet2", "Settings");

  // ---- main trading
  web::Panel& UniPBalances = make<web::Panel>(UniTabSheet1, "UniPBalances");
  web::Label& CindermintBalance = make<web::Label>(UniPBalances, "CindermintBalance", "Cindermint Balance: 0.00");
  web::Label& UniLabel2 = make<web::Label>(UniPBalances, "UniLabel2", "USD Balance: 0.00");
  web::Label& UniLabel3 = make<web::Label>(UniTabSheet1, "UniLabel3", "Latest Cindermint Trades");
  web::DBGrid& UniDBGrid1 = make<web::DBGrid>(UniTabSheet1, "UniDBGrid1");
  web::Label& UniLabel1 = make<web::Label>(UniTabSheet1, "UniLabel1", "My Orders");
  web::DBGrid& UniDBGrid2 = make<web::DBGrid>(UniTabSheet1, "UniDBGrid2");
  web::Panel& UniPActions = make<web::Panel>(UniTabSheet1, "UniPActions");
  web::Button& BuyButton = make<web::Button>(UniPActions, "BuyButton", "Buy");
  web::Button& SellButton = make<web::Button>(UniPActions, "SellButton", "Sell");
  web::Button& SwapButton = make<web::Button>(UniPActions, "SwapButton", "Swap");
  web::Button& TransferButton = make<web::Button>(UniPActions, "TransferButton", "Transfer");
  web::Button& DepositButton = make<web::Button>(UniPActions, "DepositButton", "Deposit");
  web::Button& WithdrawButton = make<web::Button>(UniPActions, "WithdrawButton", "Withdraw");

  // ---- products balance
  web::Label& UniLabel4 = make<web::Label>(UniTabSheet3, "UniLabel4", "Products Live Prices");
  web::DBGrid& UniDBGrid3 = make<web::DBGrid>(UniTabSheet3, "UniDBGrid3");
  web::Label& Cindermintlabel = make<web::Label>(UniTabSheet3, "Cindermintlabel", "Cindermint Balance: 0.00");
  web::Label& UniLabel5 = make<web::Label>(UniTabSheet3, "UniLabel5", "Ethereum Balance: 0.00");
  web::Label& UniLabel6 = make<web::Label>(UniTabSheet3, "UniLabel6", "Bitcoin Balance: 0.00");
  web::Label& UniLabel7 = make<web::Label>(UniTabSheet3, "UniLabel7", "Solana Balance: 0.00");
  web::Label& UniLabel8 = make<web::Label>(UniTabSheet3, "UniLabel8", "USD Theter Blance: 0.00");
  web::Label& UniLabel9 = make<web::Label>(UniTabSheet3, "UniLabel9", "ZCash Balance: 0.00");
  web::Label& UniLabel10 = make<web::Label>(UniTabSheet3, "UniLabel10", "Network: ");
  web::ComboBox& Networkcombox = make<web::ComboBox>(UniTabSheet3, "Networkcombox");

  // ---- settings
  web::Edit& WalletKeyField = make<web::Edit>(UniTabSheet2, "WalletKeyField");
  web::Edit& CoinbaseAPIKey = make<web::Edit>(UniTabSheet2, "CoinbaseAPIKey");
  web::Edit& WalletAddress = make<web::Edit>(UniTabSheet2, "WalletAddress");
  web::Edit& CoinbaseAPISecret = make<web::Edit>(UniTabSheet2, "CoinbaseAPISecret");
  web::Button& SaveSettings = make<web::Button>(UniTabSheet2, "SaveSettings", "Save Settings");
  web::Button& VerifyID = make<web::Button>(UniTabSheet2, "VerifyID", "Verify Identity");
  web::Label& UniLabel11 = make<web::Label>(UniTabSheet2, "UniLabel11", "Identity Status: Verified");
  web::Label& UniLabel12 = make<web::Label>(UniTabSheet2, "UniLabel12", "API Connectivity: Not connected");

  // The show handler: sample lists, settings and balance, each step on its own.
  void UniFormShow();
  void FetchWalletSettings();
  void UpdateCindermintBalance();
  void SaveSettingsClick();
  // Places a sell order for a coin on the bridge; the new order's id, or nothing (the user has
  // been told why).
  std::optional<int64_t> CreateOrder(const std::string& side, const std::string& amount, int cindermintId,
                                     const std::string& price);

 private:
  void PopulateTrades();
  void PopulateOrders();
  void PopulateProducts();
  void BridgeAnswered(bool ok);
};

TUniForm1& UniForm1();

// Shows the session's trading form and runs its show handler once.
void OpenTradingForm();
