// The session module: one per browser session. It owns the session's connection, the session
// record and the datasets that forms of every area bind to or execute, and it starts the session
// (start URL, hand-over login from the companion application).
#pragma once

#include <string>
#include <string_view>

#include "platform/data/dataset.h"
#include "platform/web/session.h"
#include "session/user_record.h"

// Members are initialized in declaration order, so uniconn exists before the datasets that are
// given its address, and each dataset exists before the data source built on it. Keep that order
// when adding members.
class TUniMainModule : public web::MainModule {
 public:
  explicit TUniMainModule(web::Session& s);
  ~TUniMainModule() override;

  static constexpr const char* kTitle = "ZORVLite";
  // Reads only FUserRecord.LoggedIn, so the session counts as logged in exactly when
  // UpdateLoggedIn(true) was the last write to that flag.
  bool loggedIn() const override { return FUserRecord.LoggedIn; }

  // Every dataset below is bound to this connection. The add serials form also binds its own
  // procedure to it, and opens its batch transactions on it, so those commits cover only work sent
  // through uniconn.
  data::Connection uniconn;
  TFUserRecord FUserRecord;
  // A second name for FUserRecord, bound when the module is built. A write through either name is
  // seen through the other.
  TFUserRecord& UserRecord = FUserRecord;

  // ---- setters of the session record: each stores its argument and nothing else
  void UpdateWalletID(int v) { FUserRecord.WalletID = v; }
  void UpdateCoinbaseAPIKey(const std::string& v) { FUserRecord.CoinbaseAPIKey = v; }
  void UpdateCoinbaseAPISecret(const std::string& v) { FUserRecord.CoinbaseAPISecret = v; }
  void UpdateWalletKey(const std::string& v) { FUserRecord.WalletKey = v; }
  void UpdateWalletAddress(const std::string& v) { FUserRecord.WalletAddress = v; }
  void UpdateCurrentBarcode(const std::string& v) { FUserRecord.CurrentBarcode = v; }
  void UpdateTemplateID(int v) { FUserRecord.TemplateID = v; }
  void UpdateStartItem(const std::string& v) { FUserRecord.StartItem = v; }
  void UpdateLoggedIn(bool v) { FUserRecord.LoggedIn = v; }
  void UpdateRespID(int v) { FUserRecord.RespID = v; }
  // Companyid is passed by the add serials form as the company_id parameter of every serial it
  // stores, so a stale value files a batch under the wrong company.
  void UpdateCompanyID(int v) { FUserRecord.Companyid = v; }
  void UpdateRights(int v) { FUserRecord.rights = v; }
  void UpdateSCLocation(int v) { FUserRecord.SClocation = v; }
  void UpdateFirstName(const std::string& v) { FUserRecord.FirstName = v; }
  void UpdateFullName(const std::string& v) { FUserRecord.FullName = v; }
  void UpdateRestrictedItem(const std::string& v) { FUserRecord.RestrictedItem = v; }
  void UpdateDatabase(const std::string& v) { FUserRecord.Database = v; }
  void UpdateLoginRole(int v) { FUserRecord.loginRole = v; }
  void UpdateUsername(const std::string& v) { FUserRecord.UserName = v; }
  void UpdateCustEdit(bool v) { FUserRecord.CustEdit = v; }
  void UpdateCustAdd(bool v) { FUserRecord.CustAdd = v; }
  void UpdateLoginType(int v) { FUserRecord.logintype = v; }

  // ---- shared datasets and their data sources
  data::Query UniQueryGetLogin{&uniconn};
  data::Query UniQueryCompanyid{&uniconn};
  data::StoredProc UniSPSortProcess{&uniconn};
  data::StoredProc UniSPProcessFlow{&uniconn};
  data::StoredProc UniSPUpdateSortProgress{&uniconn};
  data::Query UniQueryUpdateSortProgress{&uniconn};
  data::StoredProc UniSPJobStatus{&uniconn};
  data::StoredProc UniSPJobSales{&uniconn};
  data::StoredProc UniSPJobAccounting{&uniconn};
  data::Query UniQueryLocation{&uniconn};
  data::Query UniQueryLocations{&uniconn};
  data::Query UniQVehicle{&uniconn};
  data::Query UniQCategory{&uniconn};
  data::Query UniQSubCat{&uniconn};
  data::Query UniQTemplate{&uniconn};
  // The shared customer table that SwitchIndex re-orders. Its scroll, open and close events have
  // the handlers declared further down.
  data::Table UniTableCustomer{&uniconn};
  data::Table UniTableNotes{&uniconn};
  data::Query UniQueryRespPerson{&uniconn};
  // After a committed drive batch, the add serials form closes and reopens this procedure so that
  // views bound through UniDSDB_Devices show the new devices.
  data::StoredProc UniSPDB_Devices{&uniconn};
  data::Query UniQVehSchedule{&uniconn};
  data::StoredProc UniSPAddDBDevices{&uniconn};
  data::StoredProc UniSPInvoices{&uniconn};
  data::StoredProc UniSPInvoiceRules{&uniconn};
  data::StoredProc UniSPAddInvoiceRule{&uniconn};
  data::Table UniTableRecycleList{&uniconn};
  data::Query UniQRecycleListGrid{&uniconn};
  data::StoredProc UniSPAddRecycleList{&uniconn};
  data::StoredProc UniSPAddtoPreferences{&uniconn};
  data::StoredProc UniSPCustPreference{&uniconn};
  data::StoredProc UniSPProcessedActions{&uniconn};
  data::StoredProc UniSPPending{&uniconn};
  data::StoredProc UniSPEventList{&uniconn};
  data::StoredProc UniSPPurchaseOrders{&uniconn};
  data::StoredProc UniSPEquipment{&uniconn};
  data::Query UniQEquipment{&uniconn};
  data::StoredProc UniSPRoutes{&uniconn};
  data::StoredProc UniSPInterractions{&uniconn};
  data::StoredProc UniSPCloneEvent{&uniconn};
  data::Table UniTableNewJob{&uniconn};
  data::Table UniTablePickupType{&uniconn};
  data::Query UniQueryCarrier{&uniconn};
  data::StoredProc UniSPSortLevel{&uniconn};
  data::StoredProc UniSPSpecial{&uniconn};
  data::StoredProc UniSPDeleteRecord{&uniconn};
  // Executed once per stock batch. The add serials form reads its "Guidout" parameter as the guid
  // shared by every serial in that batch, then hands the same guid to the add stock form.
  data::StoredProc UniSPGetGUID{&uniconn};
  data::Query dbReportMan{&uniconn};
  data::Query dbData{&uniconn};

  // Each data source wraps exactly one dataset declared above. Several datasets that are only
  // executed, such as UniSPGetGUID and the Add procedures, have no data source.
  data::DataSource UniDSCompanyID{&UniQueryCompanyid};
  data::DataSource UniDSProcessFlow{&UniSPProcessFlow};
  data::DataSource UniDSJobStatus{&UniSPJobStatus};
  data::DataSource UniDSJobSales{&UniSPJobSales};
  data::DataSource UniDSJobAccounting{&UniSPJobAccounting};
  data::DataSource UniDSLocation{&UniQueryLocation};
  data::DataSource UniDSLocations{&UniQueryLocations};
  data::DataSource UniDSVehicle{&UniQVehicle};
  data::DataSource UniDSCategory{&UniQCategory};
  data::DataSource UniDSSubCat{&UniQSubCat};
  data::DataSource UniDSTemplate{&UniQTemplate};
  data::DataSource UniDSCustomer{&UniTableCustomer};
  data::DataSource UniDSNotes{&UniTableNotes};
  data::DataSource UniDSRespPerson{&UniQueryRespPerson};
  data::DataSource UniDSDB_Devices{&UniSPDB_Devices};
  data::DataSource UniDSVehSchedule{&UniQVehSchedule};
  data::DataSource UniDSInvoices{&UniSPInvoices};
  data::DataSource UniDSInvoiceRules{&UniSPInvoiceRules};
  data::DataSource UniDSRecycleList{&UniTableRecycleList};
  data::DataSource UniDSRecycleListGrid{&UniQRecycleListGrid};
  data::DataSource UniDSCustPreference{&UniSPCustPreference};
  data::DataSource UniDSProcessedActions{&UniSPProcessedActions};
  data::DataSource UniDSPending{&UniSPPending};
  data::DataSource UniDSEventList{&UniSPEventList};
  data::DataSource UniDSPurchaseOrders{&UniSPPurchaseOrders};
  data::DataSource UniDSEquipment{&UniSPEquipment};
  data::DataSource UniDSQEquipment{&UniQEquipment};
  data::DataSource UniDSRoutes{&UniSPRoutes};
  data::DataSource UniDSInterractions{&UniSPInterractions};
  data::DataSource UniDSNewJob{&UniTableNewJob};
  data::DataSource UniDSPickupType{&UniTablePickupType};
  data::DataSource UniDSCarrier{&UniQueryCarrier};
  data::DataSource UniDSSortLevel{&UniSPSortLevel};
  data::DataSource UniDSSpecial{&UniSPSpecial};
  // These two wrap dbReportMan and dbData, which follow no Uni prefix. The names are used as they
  // stand.
  data::DataSource UniDSReportMan{&dbReportMan};
  data::DataSource DSDbData{&dbData};

  // ---- operations
  void OpenEverything();
  // Re-orders the shared customer table by `fieldName` and stays on the current customer.
  void SwitchIndex(void* sender, const std::string& fieldName);
  // Static, so it can be called without a module instance. It works only on the dataset passed in.
  static bool DoesFieldExist(const std::string& fieldName, data::Dataset& ds);

  // ---- handlers
  void UniGUIMainModuleCreate();
  void UniGUIMainModuleBeforeDestroy();
  void UniTableCustomerAfterScroll(data::Dataset& ds);
  void UniTableCustomerAfterOpen(data::Dataset& ds);
  void UniTableCustomerBeforeClose(data::Dataset& ds);
  void UniQRecycleListGridAfterScroll(data::Dataset& ds);
  void UniSPSortProcessAfterOpen(data::Dataset& ds);
  void UniSPGetGUIDAfterExecute(data::Dataset& ds);
  void dbDataAfterOpen(data::Dataset& ds);
  void UniQueryCarrierBeforeOpen(data::Dataset& ds);
  void UniQVehicleBeforeOpen(data::Dataset& ds);
  void UniSPAddRecycleListBeforeOpen(data::Dataset& ds);
  void UniSPAddtoPreferencesBeforeOpen(data::Dataset& ds);
  void UniSPSpecialBeforeOpen(data::Dataset& ds);

 private:
  // Private, so only this module's own methods can call CustomerCascade, declareDatasets and
  // wireHandlers.
  void CustomerCascade(int cust);
  void declareDatasets();
  void wireHandlers();
};

// The session module of the session whose event runs now.
TUniMainModule& UniMainModule();
