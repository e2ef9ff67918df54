// The accounting module's main form: the company's chart of accounts, this month's sales and
// purchases, and the entry of a sales voucher. Purchases, reports and utilities are placeholders.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// Each control is made with a parent member declared above it, and C++ initializes members in
// declaration order, so a new control must be declared after its parent. The data members are
// plain objects that the constructor binds to the session's connection.
class TAccountingMainForm : public web::Form {
 public:
  explicit TAccountingMainForm(web::Session& s);

  // ---- data
  data::Query UniQueryChartOfAccounts, UniQuerySalesAccounts, UniQueryCustomers, UniQueryPaymentTerms,
      UniQueryLocations, UniQuerySales, UniQueryPurchases, UniQueryReports;
  // Runs the add-sales procedure; its name and parameters are set again on each save.
  data::StoredProc UniStoredProcAddSales;
  // Each source feeds the grid of the same name. They are declared after the queries they point
  // to, so those queries already exist when the sources are built.
  data::DataSource UniDSChartOfAccounts{&UniQueryChartOfAccounts}, UniDSSales{&UniQuerySales},
      UniDSPurchases{&UniQueryPurchases}, UniDSReports{&UniQueryReports};

  // ---- menus
  web::MainMenu& UniMainMenu1 = make<web::MainMenu>("UniMainMenu1");
  // Menu items hang under the menu or item passed as their first argument: File holds Exit, and
  // Help holds About.
  web::MenuItem& File1 = make<web::MenuItem>(UniMainMenu1, "File1", "File");
  web::MenuItem& Exit1 = make<web::MenuItem>(File1, "Exit1", "Exit");
  web::MenuItem& Help1 = make<web::MenuItem>(UniMainMenu1, "Help1", "Help");
  web::MenuItem& About1 = make<web::MenuItem>(Help1, "About1", "About");
  // Opened by a right click on the chart grid; its only item shows the chart-of-accounts form.
  web::PopupMenu& UniPopupMenu1 = make<web::PopupMenu>("UniPopupMenu1");
  web::MenuItem& ShowDetail1 = make<web::MenuItem>(UniPopupMenu1, "ShowDetail1", "Show Detail");

  // ---- pages
  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");
  // FormCreate makes Chart of Accounts the opening tab, not this one.
  web::TabSheet& TabDashboard = make<web::TabSheet>(UniPageControl1, "TabDashboard", "Dashboard");
  web::TabSheet& TabChartOfAccounts = make<web::TabSheet>(UniPageControl1, "TabChartOfAccounts", "Chart of Accounts");
  web::TabSheet& TabSales = make<web::TabSheet>(UniPageControl1, "TabSales", "Sales");
  web::TabSheet& TabPurchases = make<web::TabSheet>(UniPageControl1, "TabPurchases", "Purchases");
  web::TabSheet& TabReports = make<web::TabSheet>(UniPageControl1, "TabReports", "Reports");
  web::TabSheet& TabUtilities = make<web::TabSheet>(UniPageControl1, "TabUtilities", "Utilities");

  // The Dashboard tab holds only this label.
  web::Label& UniLabelWelcome = make<web::Label>(TabDashboard, "UniLabelWelcome", "Welcome to Dashboard");
  web::DBGrid& UniDBGridChartOfAccounts = make<web::DBGrid>(TabChartOfAccounts, "UniDBGridChartOfAccounts");

  // "Sales": the month's vouchers, the buttons and the entry of one voucher
  web::DBGrid& UniDBGridSales = make<web::DBGrid>(TabSales, "UniDBGridSales");
  // The two panels split the tab: the buttons in a row, and the entry fields flowing below them.
  web::Panel& UniPanelSalesButtons = make<web::Panel>(TabSales, "UniPanelSalesButtons");
  web::Button& UniButtonAddSales = make<web::Button>(UniPanelSalesButtons, "UniButtonAddSales", "Add");
  web::Button& UniButtonSaveSales = make<web::Button>(UniPanelSalesButtons, "UniButtonSaveSales", "Save");
  web::Panel& UniPanelSalesEntry = make<web::Panel>(TabSales, "UniPanelSalesEntry");
  // Picks both date and time; the sale is sent with the picker's value as its date.
  web::DateTimePicker& UniDateTimePickerSalesDate =
      make<web::DateTimePicker>(UniPanelSalesEntry, "UniDateTimePickerSalesDate", web::PickerKind::DateTime);
  // Filled from queries with ids attached. Account, Vendor, Location and Payment Terms must each
  // have a choice before a save.
  web::ComboBox& UniComboBoxSalesAccount = make<web::ComboBox>(UniPanelSalesEntry, "UniComboBoxSalesAccount");
  web::ComboBox& UniComboBoxSalesVendor = make<web::ComboBox>(UniPanelSalesEntry, "UniComboBoxSalesVendor");
  web::ComboBox& UniComboBoxSalesLocation = make<web::ComboBox>(UniPanelSalesEntry, "UniComboBoxSalesLocation");
  web::ComboBox& UniComboBoxSalesPT = make<web::ComboBox>(UniPanelSalesEntry, "UniComboBoxSalesPT");
  // These hold fixed items set in FormCreate: Y and N for tax, A and P for discount type.
  web::ComboBox& UniComboBoxSalesApplyTax = make<web::ComboBox>(UniPanelSalesEntry, "UniComboBoxSalesApplyTax");
  web::ComboBox& UniComboBoxSalesDiscType = make<web::ComboBox>(UniPanelSalesEntry, "UniComboBoxSalesDiscType");
  // Money figures, read as whole cents; empty counts as 0.
  web::Edit& UniEditSalesAmount = make<web::Edit>(UniPanelSalesEntry, "UniEditSalesAmount");
  web::Edit& UniEditSalesTaxAmount = make<web::Edit>(UniPanelSalesEntry, "UniEditSalesTaxAmount");
  web::Edit& UniEditSalesPrice = make<web::Edit>(UniPanelSalesEntry, "UniEditSalesPrice");
  web::Edit& UniEditSalesDiscAmt = make<web::Edit>(UniPanelSalesEntry, "UniEditSalesDiscAmt");
  // A whole number from 0 to 2147483647; empty counts as 0.
  web::Edit& UniEditSalesQty = make<web::Edit>(UniPanelSalesEntry, "UniEditSalesQty");
  web::Memo& UniMemoSalesRemarks = make<web::Memo>(UniPanelSalesEntry, "UniMemoSalesRemarks");

  // "Purchases": placeholders
  web::DBGrid& UniDBGridPurchases = make<web::DBGrid>(TabPurchases, "UniDBGridPurchases");
  // Its buttons only show a message; no handler in the form code reads the purchase date, amount
  // or account.
  web::Panel& UniPanelPurchases = make<web::Panel>(TabPurchases, "UniPanelPurchases");
  web::Button& UniButtonAddPurchase = make<web::Button>(UniPanelPurchases, "UniButtonAddPurchase", "Add");
  web::Button& UniButtonSavePurchase = make<web::Button>(UniPanelPurchases, "UniButtonSavePurchase", "Save");
  web::DatePicker& UniDateTimePickerPurchaseDate = make<web::DatePicker>(UniPanelPurchases, "UniDateTimePickerPurchaseDate");
  web::Edit& UniEditPurchaseAmount = make<web::Edit>(UniPanelPurchases, "UniEditPurchaseAmount");
  web::ComboBox& UniComboBoxPurchaseAccount = make<web::ComboBox>(UniPanelPurchases, "UniComboBoxPurchaseAccount");

  // "Reports": placeholders
  web::Panel& UniPanelReports = make<web::Panel>(TabReports, "UniPanelReports");
  // Its seven report names are set in the constructor; nothing reads the choice.
  web::ComboBox& UniComboBoxReportType = make<web::ComboBox>(UniPanelReports, "UniComboBoxReportType");
  web::DatePicker& UniDateTimePickerFrom = make<web::DatePicker>(UniPanelReports, "UniDateTimePickerFrom");
  web::DatePicker& UniDateTimePickerTo = make<web::DatePicker>(UniPanelReports, "UniDateTimePickerTo");
  web::Button& UniButtonGenerateReport = make<web::Button>(UniPanelReports, "UniButtonGenerateReport", "Generate");
  // A read-only output area.
  web::Memo& UniMemoReportOutput = make<web::Memo>(TabReports, "UniMemoReportOutput");
  web::DBGrid& UniDBGridReports = make<web::DBGrid>(TabReports, "UniDBGridReports");

  // "Utilities": no actions yet
  web::Button& UniButtonCheckPrinting = make<web::Button>(TabUtilities, "UniButtonCheckPrinting", "Check Printing");
  // These buttons have no handler attached.
  web::Button& UniButtonTransactionSearch = make<web::Button>(TabUtilities, "UniButtonTransactionSearch", "Transaction Search");
  web::Button& UniButtonCloseBooks = make<web::Button>(TabUtilities, "UniButtonCloseBooks", "Close Books");

  // ---- operations
  void ClearSalesFields();
  // Opens the chart query that the chart grid shows.
  void LoadChartOfAccounts();
  // This and the next three loads each reopen their query and refill the matching sale pick list.
  void LoadSalesAccounts();
  void LoadCustomers();
  void LoadPaymentTerms();
  void LoadLocations();
  // Sales and purchases load only the current month.
  void LoadSales();
  void LoadPurchases();
  // The sale's voucher number as the form reads it before saving (the procedure draws the
  // number it stores in its own transaction).
  int NextVoucherNumber();

  // ---- handlers
  void FormCreate();
  // Clears the entry and focuses the date picker.
  void UniButtonAddSalesClick();
  // Validates and saves one sale, then reloads the sales grid.
  void UniButtonSaveSalesClick();
  void Exit1Click();
  void About1Click();
  void ShowDetail1Click();

 private:
  // Fills an id list from a query's rows: the text field's value with the id field's value attached.
  void fillIdList(web::ComboBox& list, data::Query& q, const char* textField, const char* idField);
  // Reopens the query with the given statement, binding the company id to :company_id.
  void openForCompany(data::Query& q, const std::string& sql);
  // Runs the named procedure for the company and for the month and year of today's local date.
  void openForThisMonth(data::Query& q, const std::string& procedure);
};

// The session's instance of the form, as web::formOf gives it.
TAccountingMainForm& AccountingMainForm();
