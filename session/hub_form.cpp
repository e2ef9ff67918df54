/*
 * Builds the hub form: the constructor disables every menu item but Change Login, sets up the two
 * dashboard stored procedures and wires each menu item to show its form. Before the hub is shown,
 * the date pickers are set to the month up to today, and the dashboard loads only when the user
 * record already holds a company. Once the hub is shown, routeStartUp opens the form named in the
 * user record, or the login when none is named. RefreshDashboard copies the picker dates into
 * FromDate and ToDate before the two loaders run, because the sales procedure's before-execute
 * handler and the productivity loader both read those strings.
 */
#include "session/hub_form.h"


#include "actions/actions_form.h"
#include "customers/customer_form.h"
#include "customers/routes_form.h"
#include "finance/accounting_main_form.h"
#include "finance/wallet_form.h"
#include "incidents/incident_portal_form.h"
#include "reports/custom_reports_form.h"
#include "reports/dashboard_form.h"
#include "reports/main_reports_form.h"
#include "server/settings.h"
#include "session/dates.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/add_stock_form.h"
#include "stock/item_detail_form.h"
#include "stock/main_form.h"
#include "stock/process_stock_form.h"
#include "stock/returns_form.h"
#include "templates/capa_form.h"
#include "templates/favourites_form.h"
#include "templates/wizard_form.h"
#include "tools/blanksweep_form.h"
#include "tools/employee_form.h"
#include "tools/excel_form.h"
#include "tools/settings_form.h"
#include "tools/warehouse_editor_form.h"
#include "tools/warehouse_viewer_form.h"

void ShowFormNotAvailable() { web::showMessage(kFormNotAvailable); }

TBrindlework& Brindlework() { return web::formOf<TBrindlework>(); }

TBrindlework::TBrindlework(web::Session& s)
    : Form(s, "TBrindlework"), UniSPSales(&UniMainModule().uniconn), UniSPProductivity(&UniMainModule().uniconn) {
  setCaption("Brindlework");
  setMaximized(true);
  setColor(web::rgb(227, 227, 227));

  // Only Change Login stays usable until a login or the start-up hand-over enables the rest of the
  // menu.
  for (auto* item : UniMainMenu.items())
    if (item != &Login1) item->setEnabled(false);
  Item1.setVisible(false);
  ImportData.setVisible(false);

  UniPMain.setVisible(false);
  // The box is limited to 1 to 25, but LoadAndPopulateSalesChart still falls back to 10 for text
  // it cannot read.
  UniNECount.setLimits(1, 25);

  UniSPSales.name = "UniSPSales";
  UniSPSales.setStoredProcName("UNIGUI_top10_sales;1");
  UniSPSales.declareParam("fromdate", data::FieldType::String, 10);
  UniSPSales.declareParam("todate", data::FieldType::String, 10);
  UniSPSales.declareParam("type", data::FieldType::String, 1);
  UniSPSales.declareParam("reccnt", data::FieldType::Integer);
  UniSPSales.declareParam("company_id", data::FieldType::Integer);
  // The dates and the company are filled in on every execution from the form's current state.
  // company_id is set only for a company of 1 or more; otherwise it keeps whatever value it had
  // before.
  UniSPSales.beforeExecute = [this](data::Dataset&) {
    UniSPSales.paramByName("fromdate").setAsString(FromDate);
    UniSPSales.paramByName("todate").setAsString(ToDate);
    if (UniMainModule().UserRecord.Companyid >= 1)
      UniSPSales.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  UniSPProductivity.name = "UniSPProductivity";
  UniSPProductivity.setStoredProcName("UNIGUI_usp_calculate_productivity;1");
  // This procedure has no before-execute handler: LoadProductivityChart sets all three parameters
  // itself before each run.
  UniSPProductivity.declareParam("company_id", data::FieldType::Integer);
  UniSPProductivity.declareParam("fromdate", data::FieldType::String, 10);
  UniSPProductivity.declareParam("todate", data::FieldType::String, 10);

  Customer1.onClick = [] { UniFormCustomer().show(); };
  AddStock1.onClick = [] { UniFormAddStock().show(); };
  ProcessStock1.onClick = [] { UniFormProcessStock().show(); };
  hroughput1.onClick = [] { MainForm().show(); };
  Blanksweep1.onClick = [] { UniFormBlanksweep().show(); };
  Item1.onClick = [] { uniFormItem().show(); };
  Login1.onClick = [this] { Login1Click(); };
  ImportData.onClick = [] { UniFormExcel().show(); };
  CO2Dashboard1.onClick = [] { UniFDashboard().showModal(); };
  IncidentReporting2.onClick = [] { MainFormActivity().show(); };
  CustomReports1.onClick = [] { UniFCustom().show(); };
  ManageFavourites1.onClick = [] { UniFavourites().showModal(); };
  Accounts1.onClick = [] { AccountingMainForm().show(); };
  CindermintWallet1.onClick = [] { FormWallet().show(); };
  Routes1.onClick = [] { UniFRoutes().show(); };
  mnuWarehouseEdit.onClick = [] { frmWareHouseEditor().show(); };
  mnuWarehouseView.onClick = [] { frmWareHouseViewer().show(); };
  SetupWizard1.onClick = [] { UniFWizard().show(); };
  SFAMaintenance1.onClick = [] { UniFActions().showModal(); };
  RMAReturns1.onClick = [] { UniFReturns().show(); };

  AddEmployee1.onClick = [] { UniFEmployee().show(); };
  CAPA.onClick = [] { UniFCAPA().show(); };

  // Routing is attached to onShow rather than to the constructor, so that it runs once the hub is
  // on screen.
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onShow = [this] { routeStartUp(); };
  onScreenResize = [this](int w, int h) { UniFormScreenResize(w, h); };
}

void TBrindlework::UniFormCreate() {
  // The three column panels get equal flex, so each takes a third of the main panel.
  runScript(UniPMain.jsName() + ".updateLayout(true);");
  UniPLeft.setFlex(1);
  UniPMiddle.setFlex(1);
  UniPRight.setFlex(1);
}

void TBrindlework::UniFormBeforeShow() {
  UniDTPTo.setNow();
  // With "to" set to now, "from" becomes one month before it, through monthBefore.
  UniDTPFrom.setValue(monthBefore(UniDTPTo.date()));
  FromDate = UniDTPFrom.date();
  ToDate = UniDTPTo.date();
  // A session not yet logged in has no company above 0, so it runs neither dashboard procedure
  // here.
  if (UniMainModule().UserRecord.Companyid > 0) RefreshDashboard();
}

// Routing waits until the hub itself is shown, so the routed form opens above it and hiding
// the hub sticks.
void TBrindlework::routeStartUp() {
  const std::string& form = UniMainModule().UserRecord.FormToShow;
  // Only the process-stock route hides the hub; every other route opens its form above the visible
  // hub. An empty name opens the login, and a name matched by no branch opens nothing. The Excel
  // form is reached only when the server settings enable hidden test forms.
  if (form == "UniFormProcessStock") {
    UniFormProcessStock().show();
    hide();
  } else if (form.empty()) {
    UniFormLogin().show();
  } else if (form == "UniFormAddStock") {
    UniFormAddStock().show();
  } else if (form == "UniFormCustomer") {
    UniFormCustomer().show();
  } else if (form == "FormWallet") {
    FormWallet().show();
  } else if (form == "UniFormBlanksweep") {
    UniFormBlanksweep().show();
  } else if (form == "MainActivity") {
    MainFormActivity().show();
  } else if (form == "MainReports") {
    MainReports().show();
  } else if (form == "UniFormSettings") {
    UniFormSettings().show();
  } else if (form == "Mainform") {
    MainForm().show();
  } else if (form == "UniFormExcel" && serverSettings().testHiddenForms) {
    UniFormExcel().show();
  }
}

void TBrindlework::UniFormScreenResize(int, int) {
  // The layout update is deferred by 50 ms through setTimeout instead of being run at once.
  runScript("setTimeout(function(){ " + UniPMain.jsName() + ".updateLayout(true); }, 50);");
}

void TBrindlework::Login1Click() {
  // What the user typed on open forms is saved under the login it was typed with; a failure
  // keeps the edit and the login, so the user can correct or cancel it first.
  if (!session().postPendingEdits()) return;
  // The menu is disabled again here, and only a completed login enables it (LogUserIn re-enables
  // Change Login in every case).
  for (auto* item : UniMainMenu.items()) item->setEnabled(false);
  UniFormLogin().show();
}

// ---------------------------------------------------------------- dashboard

void TBrindlework::RefreshDashboard() {
  // The dates are copied first because the sales procedure's before-execute handler and
  // LoadProductivityChart both read FromDate and ToDate.
  FromDate = UniDTPFrom.date();
  ToDate = UniDTPTo.date();
  LoadAndPopulateSalesChart();
  LoadProductivityChart();
}

void TBrindlework::LoadAndPopulateSalesChart() {
  // The count box is trimmed of spaces and parsed with stoi. " 15 " gives 15, and "12x" gives 12
  // because stoi stops at the first non-digit. "abc" throws and falls back to 10, empty text keeps
  // 10, and "0" or "-3" is also replaced by 10.
  int n = 10;
  try {
    const std::string t = UniNECount.text();
    const auto b = t.find_first_not_of(' '), e = t.find_last_not_of(' ');
    if (b != std::string::npos) n = std::stoi(t.substr(b, e - b + 1));
  } catch (const std::exception&) {
    n = 10;
  }
  if (n <= 0) n = 10;
  const bool byValue = UniCBByValue.checked();
  // Closing first makes the new type and record count take effect. The dates and the company are
  // added by the before-execute handler.
  UniSPSales.close();
  UniSPSales.paramByName("type").setAsString(byValue ? "V" : "Q");
  UniSPSales.paramByName("reccnt").setAsInteger(n);
  UniSPSales.execProc();
  SalesSlices.clear();
  // A run that leaves the procedure inactive leaves the slice list empty.
  if (UniSPSales.active()) {
    for (UniSPSales.first(); !UniSPSales.eof(); UniSPSales.next())
      SalesSlices.emplace_back(UniSPSales.field("itemtemplate_name").asString(),
                               UniSPSales.field(byValue ? "value" : "cnt").asFloat());
  }
  // With n = 15 ranked by value, the title lines are "Top 15 Sales Items" and "(by Value)".
  SalesTitle = {"Top " + std::to_string(n) + " Sales Items", byValue ? "(by Value)" : "(by Quantity)"};
}

void TBrindlework::LoadProductivityChart() {
  UniSPProductivity.close();
  // The company is passed even when it is 0, unlike in the sales procedure.
  UniSPProductivity.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPProductivity.paramByName("fromdate").setAsString(FromDate);
  UniSPProductivity.paramByName("todate").setAsString(ToDate);
  UniSPProductivity.execProc();
  // An inactive procedure counts as zero rows, which chooses the one-line "no data" title below.
  ProductivityRows = UniSPProductivity.active() ? UniSPProductivity.recordCount() : 0;
  if (ProductivityRows > 0)
    ProductivityTitle = {"Productivity Breakdown by Employee", "From " + FromDate + " to " + ToDate};
  else
    ProductivityTitle = {"No productivity data for selected period"};
}
