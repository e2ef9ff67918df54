/*
 * Builds and drives the accounting main form. The constructor wires every query to the session's
 * connection, lays out the tabs and hooks the handlers; FormCreate then fills the pick lists and
 * grids for the signed-in user's company. Each list is reopened through openForCompany or
 * openForThisMonth, and both bind the company id from the session's user record. The sale pick
 * lists get their rows through fillIdList, so each entry carries its database id. Saving a sale
 * checks the four required lists, then each typed figure and the quantity, reads a voucher number,
 * fills the add-sales procedure's parameters and reloads the month's sales grid.
 */
#include "finance/accounting_main_form.h"

#include <charconv>
#include <chrono>
#include <ctime>

#include "database/money.h"
#include "database/procedures.h"
#include "finance/chart_of_accounts_form.h"
#include "session/main_module.h"

namespace {

// Shown when any of the four lists that UniButtonSaveSalesClick checks has no selection.
constexpr const char* kRequiredFields =
    "Please select values for all required fields (Account, Location, Vendor, Payment Terms).";

// The company of the signed-in user; every list and the saved sale are bound to it.
int companyId() { return UniMainModule().UserRecord.Companyid; }

// This month and year of today's local date.
std::pair<int, int> thisMonth() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_mon counts from 0 and tm_year from 1900, so both are shifted to give a month from 1 to 12
  // and the full year. localtime_r fills the caller's own tm rather than a shared one.
  return {tm.tm_mon + 1, tm.tm_year + 1900};
}

// An amount typed into one of the sale's number fields: empty counts 0; anything else that is
// not a plain number with at most two decimals is refused with a message naming the field.
bool typedCents(const web::Edit& e, const char* what, int64_t& cents) {
  // problem turns parseCents' outcome into a message that names the field, or into empty text when
  // the amount is good. The message is shown here, so callers only need to stop on false.
  const std::string wrong = db::money::problem(db::money::parseCents(e.text(), cents), what);
  if (!wrong.empty()) web::showMessage(wrong);
  return wrong.empty();
}

}  // namespace

// The session's instance of this form, as web::formOf gives it.
TAccountingMainForm& AccountingMainForm() { return web::formOf<TAccountingMainForm>(); }

TAccountingMainForm::TAccountingMainForm(web::Session& s) : Form(s, "TAccountingMainForm") {
  setCaption("Tallybook - Accounting System");
  setMaximized(true);
  setLayout(web::Layout::Column);
  data::Connection* conn = &UniMainModule().uniconn;
  // Every query runs on the session's connection; openForCompany and openForThisMonth set it again
  // before each open.
  for (data::Query* q : {&UniQueryChartOfAccounts, &UniQuerySalesAccounts, &UniQueryCustomers, &UniQueryPaymentTerms,
                         &UniQueryLocations, &UniQuerySales, &UniQueryPurchases, &UniQueryReports})
    q->setConnection(conn);
  UniQueryChartOfAccounts.name = "UniQueryChartOfAccounts";
  UniQuerySales.name = "UniQuerySales";
  UniQueryPurchases.name = "UniQueryPurchases";
  UniStoredProcAddSales.name = "UniStoredProcAddSales";

  UniPageControl1.setFlex(1);
  UniDBGridChartOfAccounts.setDataSource(&UniDSChartOfAccounts);
  UniDBGridChartOfAccounts.setLoadMask("Loading...");
  UniDBGridSales.setDataSource(&UniDSSales);
  UniDBGridPurchases.setDataSource(&UniDSPurchases);
  UniDBGridReports.setDataSource(&UniDSReports);
  // The reports grid keeps its default page size; the other three show 15 rows a page.
  for (web::DBGrid* g : {&UniDBGridChartOfAccounts, &UniDBGridSales, &UniDBGridPurchases}) g->pageSize = 15;

  UniPanelSalesButtons.setLayout(web::Layout::Row);
  UniPanelSalesEntry.setLayout(web::Layout::Flow);
  UniDateTimePickerSalesDate.dateFormat = "dd/MM/yyyy";
  UniDateTimePickerSalesDate.timeFormat = "HH:mm:ss";
  // Pairs each sale control with its label. The loop below casts every one to web::InputControl to
  // set the label, so any control added here must be one.
  const std::pair<web::Control*, const char*> labels[] = {
      {&UniDateTimePickerSalesDate, "Date"}, {&UniComboBoxSalesAccount, "Account"},
      {&UniComboBoxSalesVendor, "Vendor"},  {&UniComboBoxSalesLocation, "Location"},
      {&UniComboBoxSalesPT, "Payment Terms"}, {&UniEditSalesAmount, "Amount"},
      {&UniComboBoxSalesApplyTax, "Apply Tax"}, {&UniEditSalesTaxAmount, "Tax Amount"},
      {&UniEditSalesPrice, "Price"},        {&UniEditSalesQty, "Quantity"},
      {&UniComboBoxSalesDiscType, "Discount Type"}, {&UniEditSalesDiscAmt, "Discount"},
      {&UniMemoSalesRemarks, "Remarks"}};
  for (const auto& [c, label] : labels) static_cast<web::InputControl*>(c)->setFieldLabel(label);
  // The hint shows what an empty field counts as: typedCents reads empty money fields as 0, and
  // the save reads an empty quantity as 0.
  for (web::Edit* e : {&UniEditSalesAmount, &UniEditSalesTaxAmount, &UniEditSalesPrice, &UniEditSalesDiscAmt})
    e->setEmptyText("0.00");
  UniEditSalesQty.setEmptyText("0");

  UniEditPurchaseAmount.setFieldLabel("Amount");
  UniComboBoxPurchaseAccount.setFieldLabel("Account");
  UniDateTimePickerPurchaseDate.setFieldLabel("Date");
  UniComboBoxReportType.setItems({"Trial Balance", "Ledger", "Balance Sheet", "P&L", "AR/AP", "Sales Register",
                                  "Cash/Bank Book"});
  UniComboBoxReportType.setFieldLabel("Report");
  UniDateTimePickerFrom.setFieldLabel("from");
  UniDateTimePickerTo.setFieldLabel("to");
  UniMemoReportOutput.setReadOnly(true);

  UniButtonAddSales.onClick = [this] { UniButtonAddSalesClick(); };
  UniButtonSaveSales.onClick = [this] { UniButtonSaveSalesClick(); };
  // The purchase and report buttons only show a message; no query runs for them.
  UniButtonAddPurchase.onClick = [] { web::showMessage("Add Purchase clicked"); };
  UniButtonSavePurchase.onClick = [] { web::showMessage("Save Purchase clicked"); };
  UniButtonGenerateReport.onClick = [] { web::showMessage("Generate Report clicked"); };
  Exit1.onClick = [this] { Exit1Click(); };
  About1.onClick = [this] { About1Click(); };
  ShowDetail1.onClick = [this] { ShowDetail1Click(); };
  // Only the right button opens the popup menu, at the click's position; the menu's one item opens
  // the chart-of-accounts form.
  UniDBGridChartOfAccounts.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu1.popup(x, y);
  };
  // The lists load in FormCreate, after construction, through onCreate.
  onCreate = [this] { FormCreate(); };
}

void TAccountingMainForm::FormCreate() {
  UniPageControl1.setActivePage(TabChartOfAccounts);
  // The tax and discount-type choices are set before ClearSalesFields, which then leaves both with
  // no selection.
  UniComboBoxSalesApplyTax.setItems({"Y", "N"});
  UniComboBoxSalesDiscType.setItems({"A", "P"});
  ClearSalesFields();
  // Each load opens its query for the company; the four sale lists are refilled from their queries
  // right after.
  LoadChartOfAccounts();
  LoadSalesAccounts();
  LoadCustomers();
  LoadPaymentTerms();
  LoadLocations();
  LoadSales();
  LoadPurchases();
}

void TAccountingMainForm::ClearSalesFields() {
  // Resets the entry for a new sale: the date to now, the figures to empty (read as 0 on save) and
  // every list to no selection, so the required-field check fails until the user chooses again.
  UniDateTimePickerSalesDate.setNow();
  for (web::Edit* e : {&UniEditSalesAmount, &UniEditSalesTaxAmount, &UniEditSalesPrice, &UniEditSalesDiscAmt,
                       &UniEditSalesQty})
    e->clear();
  for (web::ComboBox* c : {&UniComboBoxSalesAccount, &UniComboBoxSalesVendor, &UniComboBoxSalesLocation,
                           &UniComboBoxSalesPT, &UniComboBoxSalesApplyTax, &UniComboBoxSalesDiscType})
    c->setItemIndex(-1);
  UniMemoSalesRemarks.clear();
}

// ---------------------------------------------------------------- lists

void TAccountingMainForm::openForCompany(data::Query& q, const std::string& sql) {
  q.setConnection(&UniMainModule().uniconn);
  // Closed before the text changes, so the new statement replaces whatever the query held open.
  q.close();
  q.setSql(sql);
  // The statement must name a :company_id parameter, since the parameter is looked up by that
  // name.
  q.paramByName("company_id").setAsInteger(companyId());
  q.open();
}

void TAccountingMainForm::fillIdList(web::ComboBox& list, data::Query& q, const char* textField, const char* idField) {
  // Emptied first, so a reload replaces the entries rather than adding to them.
  list.setItems({});
  // Walks every row from the first; each entry keeps its id, which the save reads back with
  // selectedId.
  for (q.first(); !q.eof(); q.next()) list.addItem(q.field(textField).asString(), q.field(idField).value().asInt64());
}

void TAccountingMainForm::LoadChartOfAccounts() {
  // The chart grid shows this query through UniDSChartOfAccounts; it fills no pick list.
  openForCompany(UniQueryChartOfAccounts, "EXEC account_usp_fetch_chartofaccounts_list @company_id = :company_id");
}

void TAccountingMainForm::LoadSalesAccounts() {
  openForCompany(UniQuerySalesAccounts, "EXEC account_Usp_Fetch_salesaccounts_forims @company_id = :company_id");
  fillIdList(UniComboBoxSalesAccount, UniQuerySalesAccounts, "account_description", "chartofaccounts_id");
}

void TAccountingMainForm::LoadCustomers() {
  openForCompany(UniQueryCustomers, "EXEC account_usp_fetch_ims_supplier @company_id = :company_id");
  // A sale's vendor list is filled from the customers query.
  fillIdList(UniComboBoxSalesVendor, UniQueryCustomers, "n_company", "customer_id");
}

void TAccountingMainForm::LoadPaymentTerms() {
  openForCompany(UniQueryPaymentTerms,
                 "SELECT invoice_paymentterms_id, terms_description FROM account_invoice_paymentterms "
                 "WHERE company_id = :company_id ORDER BY terms_description");
  fillIdList(UniComboBoxSalesPT, UniQueryPaymentTerms, "terms_description", "invoice_paymentterms_id");
}

void TAccountingMainForm::LoadLocations() {
  openForCompany(UniQueryLocations,
                 "SELECT sclocation_id, SClocation_name FROM sclocation WHERE company_id = :company_id "
                 "ORDER BY sclocation_name");
  fillIdList(UniComboBoxSalesLocation, UniQueryLocations, "sclocation_name", "sclocation_id");
}

// Only sales of the current month and year, by the local date of the running process.
void TAccountingMainForm::LoadSales() {
  openForThisMonth(UniQuerySales, "account_usp_fetch_sales_list");
}

void TAccountingMainForm::LoadPurchases() {
  openForThisMonth(UniQueryPurchases, "account_usp_fetch_purchase_list");
}

void TAccountingMainForm::openForThisMonth(data::Query& q, const std::string& procedure) {
  auto [month, year] = thisMonth();
  q.setConnection(&UniMainModule().uniconn);
  q.close();
  // Only the procedure name is spliced into the text; company, month and year go in as parameters.
  // From LoadSales the text reads EXEC account_usp_fetch_sales_list @company_id = :company_id,
  // @currmonth = :month, @curryear = :year.
  q.setSql("EXEC " + procedure + " @company_id = :company_id, @currmonth = :month, @curryear = :year");
  q.paramByName("company_id").setAsInteger(companyId());
  q.paramByName("month").setAsInteger(month);
  q.paramByName("year").setAsInteger(year);
  q.open();
}

// ---------------------------------------------------------------- sales entry

void TAccountingMainForm::UniButtonAddSalesClick() {
  ClearSalesFields();
  // After clearing, a browser script puts the cursor in the date picker: it looks up the element
  // whose id is the picker's id plus '-i', and does nothing if the page has none.
  runScript("var e=document.getElementById('" + UniDateTimePickerSalesDate.id() + "-i'); if(e) e.focus();");
}

int TAccountingMainForm::NextVoucherNumber() {
  // The company's highest AR voucher number plus one. With no AR rows, ISNULL turns the empty MAX
  // into 0, so the first number is 1; a highest of 41 gives 42.
  data::Query q(&UniMainModule().uniconn,
                "SELECT ISNULL(MAX(voucher_no), 0) + 1 FROM account_transaction "
                "WHERE transaction_code = 'AR' AND company_id = :company_id");
  q.paramByName("company_id").setAsInteger(companyId());
  q.open();
  return q.fieldAt(0).asInteger();
}

void TAccountingMainForm::UniButtonSaveSalesClick() {
  // itemIndex is -1 after ClearSalesFields, so each of these lists needs an explicit choice.
  if (UniComboBoxSalesAccount.itemIndex() < 0 || UniComboBoxSalesLocation.itemIndex() < 0 ||
      UniComboBoxSalesVendor.itemIndex() < 0 || UniComboBoxSalesPT.itemIndex() < 0) {
    web::showMessage(kRequiredFields);
    return;
  }
  // Every figure is checked before anything is sent: a text that is no number is named, never
  // saved as 0.
  int64_t amount = 0, tax = 0, price = 0, discount = 0;
  // The || chain stops at the first bad figure, so only one message shows and later fields are not
  // read.
  if (!typedCents(UniEditSalesAmount, "The amount", amount) || !typedCents(UniEditSalesTaxAmount, "The tax amount", tax) ||
      !typedCents(UniEditSalesPrice, "The price", price) || !typedCents(UniEditSalesDiscAmt, "The discount", discount))
    return;
  // Any negative figure that parsing let through is refused here, and the first one in this order
  // is named.
  const std::pair<int64_t, const char*> signs[] = {
      {amount, "The amount"}, {tax, "The tax amount"}, {price, "The price"}, {discount, "The discount"}};
  for (const auto& [v, what] : signs)
    if (v < 0) {
      web::showMessage(std::string(what) + " cannot be negative.");
      return;
    }
  long long qty = 0;
  // The quantity is read apart from the money fields, as a whole number; empty gives 0.
  const std::string qtyText(data::trimmed(UniEditSalesQty.text()));
  if (!qtyText.empty()) {
    // from_chars reads a leading minus but no plus sign or spaces; the text was trimmed first.
    auto [end, ec] = std::from_chars(qtyText.data(), qtyText.data() + qtyText.size(), qty);
    // The whole text must be consumed and fit from 0 to 2147483647, the largest int. "12a" stops
    // at 'a', "-3" parses but is below 0, and "+5" does not parse, so all three are refused.
    if (ec != std::errc() || end != qtyText.data() + qtyText.size() || qty < 0 || qty > 2147483647) {
      web::showMessage("The quantity is not a whole number.");
      return;
    }
  }

  try {
    // Anything here that throws, whether the voucher read, the procedure or the reload, ends in
    // the catch's message, and the success message is not shown.
    const int voucher = NextVoucherNumber();
    // The new GUID is sent wrapped in braces.
    const std::string guid = "{" + db::newGuid() + "}";
    data::StoredProc& sp = UniStoredProcAddSales;
    sp.setConnection(&UniMainModule().uniconn);
    // Closed and prepared again on each save, so the procedure name and its parameters are in
    // place before binding.
    sp.close();
    sp.setStoredProcName("account_add_sales");
    sp.prepare();
    sp.paramByName("@voucherno").setAsInteger(voucher);
    sp.paramByName("@account_id").setAsInteger(UniComboBoxSalesAccount.selectedId());
    sp.paramByName("@trandate").setAsString(UniDateTimePickerSalesDate.value());
    // Money goes to the procedure as text that formatCents makes from the whole cents; the
    // quantity and the ids go as integers.
    sp.paramByName("@amount").setAsString(db::money::formatCents(amount));
    sp.paramByName("@sclocation_id").setAsInteger(UniComboBoxSalesLocation.selectedId());
    sp.paramByName("@vendorid").setAsInteger(UniComboBoxSalesVendor.selectedId());
    sp.paramByName("@company_id").setAsInteger(companyId());
    sp.paramByName("@qty").setAsInteger(qty);
    // Sends the list's shown text, so its items "Y" and "N" reach the procedure as they are; this
    // list and the discount type are not among the required ones.
    sp.paramByName("@applytax").setAsString(UniComboBoxSalesApplyTax.text());
    sp.paramByName("@remarks").setAsString(UniMemoSalesRemarks.text());
    sp.paramByName("@taxamount").setAsString(db::money::formatCents(tax));
    sp.paramByName("@price").setAsString(db::money::formatCents(price));
    sp.paramByName("@disctype").setAsString(UniComboBoxSalesDiscType.text());
    sp.paramByName("@discamt").setAsString(db::money::formatCents(discount));
    sp.paramByName("@pt").setAsInteger(UniComboBoxSalesPT.selectedId());
    sp.paramByName("@guid").setAsString(guid);
    sp.execProc();
    // The grid reloads for the current month only, so a sale dated in another month is saved but
    // does not appear.
    LoadSales();
    web::showMessage("Sale added successfully");
  } catch (const std::exception& e) {
    web::showMessage(std::string("Error adding sale: ") + e.what());
  }
}

// ---------------------------------------------------------------- menus

void TAccountingMainForm::Exit1Click() { close(); }

void TAccountingMainForm::About1Click() {
  web::showMessage("Tallybook - the accounting module of ZORV Lite.\nBuilt for recycling and IT asset disposition companies.");
}

// Opens the chart-of-accounts form; reached from the chart grid's right-click menu.
void TAccountingMainForm::ShowDetail1Click() { UniFCofA().show(); }
