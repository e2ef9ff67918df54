// The hub: the first form of every session. It carries the main menu, routes the session at
// start-up to the form the start URL names (or to the login), and keeps the dashboard data.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"

// The hub form. Each control is created as a member through make, with its parent as the first
// argument where it has one, so the declaration order and parents set the menu's nesting and the
// panel tree. The behaviour is wired up in the constructor.
class TBrindlework : public web::Form {
 public:
  explicit TBrindlework(web::Session& s);

  // The constructor walks this menu's items to disable them, and LogUserIn walks them to enable
  // them again.
  web::MainMenu& UniMainMenu = make<web::MainMenu>("UniMainMenu");
  web::MenuItem& Customer1 = make<web::MenuItem>(UniMainMenu, "Customer1", "Customer");
  web::MenuItem& AddStock1 = make<web::MenuItem>(UniMainMenu, "AddStock1", "Add Stock");
  web::MenuItem& ProcessStock1 = make<web::MenuItem>(UniMainMenu, "ProcessStock1", "Process Stock");
  web::MenuItem& hroughput1 = make<web::MenuItem>(UniMainMenu, "hroughput1", "Process Throughput");
  web::MenuItem& Blanksweep1 = make<web::MenuItem>(UniMainMenu, "Blanksweep1", "Blanksweep");
  web::MenuItem& Item1 = make<web::MenuItem>(UniMainMenu, "Item1", "Item");
  // This is the one item the constructor leaves enabled, and LogUserIn enables it again even for a
  // restricted employee.
  web::MenuItem& Login1 = make<web::MenuItem>(UniMainMenu, "Login1", "Change Login");
  web::MenuItem& Settings1 = make<web::MenuItem>(UniMainMenu, "Settings1", "Settings");
  // The constructor hides this item, and LogUserIn disables it after enabling the rest of the
  // menu.
  web::MenuItem& ImportData = make<web::MenuItem>(UniMainMenu, "ImportData", "Import Worksheet");
  web::MenuItem& CO2Dashboard1 = make<web::MenuItem>(UniMainMenu, "CO2Dashboard1", "CO2 Dashboard");
  web::MenuItem& CustomReports1 = make<web::MenuItem>(UniMainMenu, "CustomReports1", "Custom Reports");
  web::MenuItem& ManageFavourites1 = make<web::MenuItem>(UniMainMenu, "ManageFavourites1", "Manage Favourites");
  web::MenuItem& Accounts1 = make<web::MenuItem>(UniMainMenu, "Accounts1", "Accounts");
  web::MenuItem& Warehouse1 = make<web::MenuItem>(UniMainMenu, "Warehouse1", "&Warehouse");
  // These two items are children of Warehouse1, not of the main menu directly.
  web::MenuItem& mnuWarehouseEdit = make<web::MenuItem>(Warehouse1, "mnuWarehouseEdit", "&Edit Warehouse...");
  web::MenuItem& mnuWarehouseView = make<web::MenuItem>(Warehouse1, "mnuWarehouseView", "&View...");
  web::MenuItem& Utilities1 = make<web::MenuItem>(UniMainMenu, "Utilities1", "Utilities");
  // The items from here to Routes1 are children of Utilities1.
  web::MenuItem& SetupWizard1 = make<web::MenuItem>(Utilities1, "SetupWizard1", "Setup Wizard");
  web::MenuItem& CindermintWallet1 = make<web::MenuItem>(Utilities1, "CindermintWallet1", "Cindermint Wallet");
  web::MenuItem& IncidentReporting2 = make<web::MenuItem>(Utilities1, "IncidentReporting2", "Incident Reporting");
  web::MenuItem& SFAMaintenance1 = make<web::MenuItem>(Utilities1, "SFAMaintenance1", "SFA Maintenance");
  web::MenuItem& RMAReturns1 = make<web::MenuItem>(Utilities1, "RMAReturns1", "RMA / Returns");
  web::MenuItem& AddEmployee1 = make<web::MenuItem>(Utilities1, "AddEmployee1", "Add Employee");
  web::MenuItem& CAPA = make<web::MenuItem>(Utilities1, "CAPA", "CAPA Maintenance");
  web::MenuItem& Routes1 = make<web::MenuItem>(Utilities1, "Routes1", "Route Maintenance");

  // The dashboard panel: never shown; only its refresh at start-up runs.
  web::Panel& UniPMain = make<web::Panel>("UniPMain");
  // UniFormCreate gives the three column panels equal flex.
  web::Panel& UniPLeft = make<web::Panel>(UniPMain, "UniPLeft");
  web::Panel& UniPMiddle = make<web::Panel>(UniPMain, "UniPMiddle");
  web::Panel& UniPRight = make<web::Panel>(UniPMain, "UniPRight");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPLeft, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPLeft, "UniDTPTo");
  // The count of top sales items starts at 10; the constructor limits it to 1 to 25.
  web::NumberEdit& UniNECount = make<web::NumberEdit>(UniPLeft, "UniNECount", 10);
  // When checked, the sales chart ranks items by value ("V"); when unchecked, by quantity ("Q").
  web::CheckBox& UniCBByValue = make<web::CheckBox>(UniPMiddle, "UniCBByValue", "By Value");
  web::Memo& UniMemo1 = make<web::Memo>(UniPRight, "UniMemo1");

  std::string SerialsType;
  // Both strings are passed as string parameters of size 10, which is exactly the length of
  // "YYYY-MM-DD".
  std::string FromDate, ToDate;   // "YYYY-MM-DD"

  // Both procedures are bound in the constructor to the main module's connection and are set up
  // there.
  data::StoredProc UniSPSales;
  data::StoredProc UniSPProductivity;

  // What the two dashboard charts would show.
  std::vector<std::pair<std::string, double>> SalesSlices;   // label, size
  // SalesTitle always has two lines. ProductivityTitle has two when there are rows and one when
  // there are none.
  std::vector<std::string> SalesTitle, ProductivityTitle;
  // Set to 0 when the productivity procedure is not active after its run.
  int ProductivityRows = 0;

  // Reloads both charts from the current picker dates.
  void RefreshDashboard();
  void LoadAndPopulateSalesChart();
  void LoadProductivityChart();

 private:
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniFormScreenResize(int width, int height);
  void Login1Click();
  // Attached to onShow; it reads FormToShow from the main module's user record.
  void routeStartUp();
};

// The session's hub, reached through web::formOf.
TBrindlework& Brindlework();

// Shown by menu items and start-up routes whose form is not part of this build yet.
inline constexpr const char* kFormNotAvailable = "This form is not available yet";
// Shows kFormNotAvailable as a message box.
void ShowFormNotAvailable();
