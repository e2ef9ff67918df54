/*
 * Drives the chart-of-accounts form. A grid shows the company's accounts from one stored
 * procedure; pop-up panels add and edit categories and sub-categories; a detail area adds or
 * changes one account. Three list queries are chained by master links, account types to categories
 * to sub-categories, and back the detail lookups. Moving to a row stores its account, category and
 * sub-category ids in CofA, Cat and Subcat and writes the account id into the save procedure's
 * parameter. The handlers that later run UniSPCategory, UniSPSubcat and UniSPAddModCoA read those
 * ids and parameters, so a row must be chosen before it is edited.
 */
#include "finance/chart_of_accounts_form.h"

#include "database/money.h"
#include "session/main_module.h"

namespace {

// The company of the signed-in user; the lists and every save are bound to it.
int companyId() { return UniMainModule().UserRecord.Companyid; }

// The form's own mapping between the account type names and their letters.
const std::pair<const char*, const char*> kTypeLetters[] = {
    {"Asset", "A"}, {"Liability", "L"}, {"Income", "I"}, {"Expense", "E"}};

// Name to letter: "Expense" gives "E"; an unknown name gives empty text.
std::string letterOf(const std::string& name) {
  for (const auto& [n, l] : kTypeLetters)
    if (name == n) return l;
  return {};
}

// Letter to name: "L" gives "Liability"; an unknown letter gives empty text.
std::string nameOf(const std::string& letter) {
  for (const auto& [n, l] : kTypeLetters)
    if (letter == l) return n;
  return {};
}

int currentId(data::Dataset& ds, const char* field) {
  // 0 stands for no id: a closed or empty dataset, or a null field, gives 0.
  if (!ds.active() || ds.isEmpty()) return 0;
  const data::Value& v = ds.field(field).value();
  // The 64-bit value is narrowed to int.
  return v.isNull() ? 0 : static_cast<int>(v.asInt64());
}

}  // namespace

// The session's instance of this form, as web::formOf gives it.
TUniFCofA& UniFCofA() { return web::formOf<TUniFCofA>(); }

TUniFCofA::TUniFCofA(web::Session& s) : Form(s, "TUniFCofA") {
  setCaption("Chart of Accounts");
  setStayOnTop(true);
  setClientSize(980, 640);
  setLayout(web::Layout::Column);
  data::Connection* conn = &UniMainModule().uniconn;
  // The list mixes queries and stored procedures, so it is written as an initializer_list of their
  // common Dataset pointer type.
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{&UniQACTypes, &UniQCat, &UniQSub, &UniSPCofA,
                                                                 &UniSPCategory, &UniSPSubcat, &UniSPAddModCoA})
    ds->setConnection(conn);
  UniQACTypes.name = "UniQACTypes";
  UniQACTypes.setSql("Select * from CoATypes");
  UniQCat.name = "UniQCat";
  UniQCat.setSql("Select * from account_category where company_id = :compid");
  // Categories follow the current account type, sub-categories the current category.
  UniQCat.setMaster(&UniQACTypes, "abbreviation", "account_type");
  UniQSub.name = "UniQSub";
  UniQSub.setSql("Select * from account_subcategory where company_id = :compid");
  UniQSub.setMaster(&UniQCat, "account_category_id", "account_category_id");
  // Both detail queries take the company just before each open, since their statements name
  // :compid.
  for (data::Query* q : {&UniQCat, &UniQSub})
    q->beforeOpen = [](data::Dataset& ds) { static_cast<data::Query&>(ds).paramByName("compid").setAsInteger(companyId()); };

  UniSPCofA.name = "UniSPCofA";
  UniSPCofA.setStoredProcName("UNIGUI_account_usp_fetch_chartofaccounts_list;1");
  // Every move to another chart row refills the ids, the top edits and the detail area through
  // UniSPCofAAfterScroll.
  UniSPCofA.afterScroll = [this](data::Dataset&) { UniSPCofAAfterScroll(); };
  UniSPCategory.name = "UniSPCategory";
  UniSPCategory.setStoredProcName("UNIGUI_account_add_mod_Category");
  UniSPSubcat.name = "UniSPSubcat";
  UniSPSubcat.setStoredProcName("UNIGUI_account_Add_MOD_subCategory;1");
  UniSPAddModCoA.name = "UniSPAddModCoA";
  UniSPAddModCoA.setStoredProcName("UNIGUI_account_Add_Mod_chartofaccounts");
  // Each procedure is prepared once here, before any handler sets its parameters by name.
  for (data::StoredProc* sp : {&UniSPCofA, &UniSPCategory, &UniSPSubcat, &UniSPAddModCoA}) sp->prepare();

  buildLayout();

  UniDBGCofA.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) { UniDBGCofAMouseDown(b, x, y); };
  UniDBGCofA.onCellClick = [this](int) { UniDBGCofACellClick(); };
  UniDBGCofA.onTitleClick = [this](int col, const std::string& f) { UniDBGCofATitleClick(col, f); };
  AddCategory1.onClick = [this] { AddCategory1Click(); };
  EditCategory1.onClick = [this] { EditCategory1Click(); };
  AddSubcategory1.onClick = [this] { AddSubcategory1Click(); };
  EditSubcategory1.onClick = [this] { EditSubcategory1Click(); };
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };
  UniBSaveChanges.onClick = [this] { UniBSaveChangesClick(); };
  // Cancel only hides the panel; the procedure's parameters stay as the panel set them.
  UniBCancelCategory.onClick = [this] { UniPCategory.hide(); };
  UniBCancelSub.onClick = [this] { UniPSubCategory.hide(); };
  UniDBLCBSub.onCloseUp = [this] {
    // A sub-category chosen from the list is the one the save renames; a typed name keeps it.
    if (UniDBLCBSub.selectedId() > 0) UniSPSubcat.paramByName("subcategory_id").setAsInteger(UniDBLCBSub.selectedId());
  };
  // Closing any of the three detail lookups takes the sub-category id from UniQSub's current row
  // and refreshes the read-only copies.
  for (web::DBLookupComboBox* l : {&UniDBLCBCofACat, &UniDBLCBCofASub, &UniDBLCBAcType})
    l->onCloseUp = [this] { LookupCloseUp(); };
  // One balance side: ticking one box clears the other.
  UniCBCredit.onChange = [this] { UniCBDebit.setChecked(!UniCBCredit.checked()); };
  UniCBDebit.onChange = [this] { UniCBCredit.setChecked(!UniCBDebit.checked()); };
  UniBNew.onClick = [this] { UniBNewClick(); };
  UniBCoaSubmit.onClick = [this] { UniBCoaSubmitClick(); };

  onCreate = [this] { UniFormCreate(); };
  // The chart list opens each time the form is shown, after the lists that were opened at
  // creation.
  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFCofA::buildLayout() {
  UniPTop.setLayout(web::Layout::Row);
  // The top edits only display the current row's type and category.
  for (web::Edit* e : {&UniEAcType, &UniEAcCat}) {
    e->setReadOnly(true);
    e->setEmptyText("None Selected");
  }
  UniEAcType.setFieldLabel("Account Type");
  UniEAcCat.setFieldLabel("Acct Category");
  UniPCCofA.setFlex(1);

  UniDBGCofA.setDataSource(&UniDSCofA);
  UniDBGCofA.pageSize = 15;
  UniDBGCofA.setLoadMask("Loading data...");
  const std::pair<const char*, const char*> columns[] = {{"AccountType", "Account Type"},
                                                         {"CategoryName", "Category Name"},
                                                         {"SubCategory", "SubCategory Name"},
                                                         {"ChartofAccounts", "Chart of Accounts"}};
  for (const auto& [field, title] : columns) UniDBGCofA.addColumn(field, title);
  // The type, category and sub-category columns are read-only; the fourth, the account name, is
  // left as the grid makes it.
  for (int i = 0; i < 3; ++i) UniDBGCofA.column(i).readOnly = true;
  UniDBGCofA.setHint("Right click for categories and sub-categories; click a title to sort");

  UniPCategory.setLayout(web::Layout::Column);
  UniPCategory.setWidth(340);
  // UniBSubmitClick turns the chosen name into its letter through kTypeLetters.
  UniCBAcType.setItems({"Asset", "Liability", "Income", "Expense"});
  UniCBAcType.setEmptyText("Select Account Type");
  UniECategory.setEmptyText("Enter New Category");
  UniPSubCategory.setLayout(web::Layout::Column);
  UniPSubCategory.setWidth(340);
  for (web::Edit* e : {&UniEAccType, &UniEditCategory}) e->setReadOnly(true);
  UniEAccType.setFieldLabel("Account Type");
  UniEditCategory.setFieldLabel("Category");
  // DropDown accepts a typed name as well as a choice from the list.
  UniDBLCBSub.style = web::ComboStyle::DropDown;
  UniDBLCBSub.setFieldLabel("Subcategory");
  UniDBLCBSub.setEmptyText("Enter or choose a Subcategory");

  UniPDetail.setLayout(web::Layout::Flow);
  // The account type lookup is keyed on the name; the category and sub-category lookups are keyed
  // on their ids and show their names.
  UniDBLCBAcType.setListSource(&UniDSACTypes, "name", "name");
  UniDBLCBAcType.setFieldLabel("Account Type");
  UniDBLCBCofACat.setListSource(&UniDSCat, "account_category_id", "account_category");
  UniDBLCBCofACat.setFieldLabel("Category");
  UniDBLCBCofASub.setListSource(&UniDSSub, "account_subcategory_id", "account_subcategory");
  UniDBLCBCofASub.setFieldLabel("Subcategory");
  UniEDescription.setFieldLabel("Short Description");
  // The edit caps the short description at 75 characters.
  UniEDescription.setMaxLength(75);
  UniEFullDesc.setFieldLabel("Full Description");
  UniEOpenBal.setFieldLabel("Opening Balance $");
  UniEShowType.setFieldLabel("Type");
  UniEShowCat.setFieldLabel("Category");
  UniEShowSub.setFieldLabel("Subcategory");
  for (web::Edit* e : {&UniEShowType, &UniEShowCat, &UniEShowSub}) e->setReadOnly(true);
}

// ---------------------------------------------------------------- lists

void TUniFCofA::OpenLists() {
  // Opened in master order, types first, so each detail query opens against its master's current
  // row.
  for (data::Query* q : {&UniQACTypes, &UniQCat, &UniQSub}) q->open();
}

void TUniFCofA::UniFormCreate() { OpenLists(); }

void TUniFCofA::UniFormBeforeShow() {
  // Each showing starts from account-id order with "D" as the direction; a title click changes
  // both later.
  SortFieldname = "chartofaccounts_id";
  UniSPCofA.close();
  UniSPCofA.paramByName("company_id").setAsInteger(companyId());
  UniSPCofA.paramByName("sortby").setAsString("chartofaccounts_id");
  UniSPCofA.paramByName("asddesc").setAsString("D");
  UniSPCofA.open();
}

// Runs the chart list again with its parameters as they stand (the order the user chose).
void TUniFCofA::RunChartList() {
  UniSPCofA.close();
  UniSPCofA.open();
}

// Row handlers check this first, since a closed or empty list has no current row.
bool TUniFCofA::haveRow() { return UniSPCofA.active() && !UniSPCofA.isEmpty(); }

// Gives empty text when there is no row, so callers need no check of their own.
std::string TUniFCofA::rowText(const char* field) { return haveRow() ? UniSPCofA.field(field).asString() : std::string(); }

void TUniFCofA::showListPositions() {
  // The read-only copies show what the three lookups now display.
  UniEShowType.setText(UniDBLCBAcType.text());
  UniEShowCat.setText(UniDBLCBCofACat.text());
  UniEShowSub.setText(UniDBLCBCofASub.text());
}

void TUniFCofA::UniSPCofAAfterScroll() {
  if (!haveRow()) return;
  // The three ids are kept for later handlers: the edit menu items and the panels read Cat, Subcat
  // and CofA.
  CofA = currentId(UniSPCofA, "chartofaccounts_id");
  Cat = currentId(UniSPCofA, "CategoryID");
  Subcat = currentId(UniSPCofA, "SubcategoryID");
  UniEAcType.setText(rowText("AccountType"));
  UniEAcCat.setText(rowText("CategoryName"));
  // The lists may have been closed by an earlier step; the row's place in them needs them open.
  OpenLists();
  // Types are located by name, since the chart row carries the type's name, and the lookup's key
  // is the name as well.
  if (UniQACTypes.locate("name", data::Value(rowText("AccountType")), {true, false}))
    UniDBLCBAcType.setKeyValue(UniQACTypes.field("name").asString());
  // A category that is not found, such as id 0 for a row without one, leaves the lookup empty.
  if (UniQCat.locate("account_category_id", data::Value(Cat)))
    UniDBLCBCofACat.setKeyValue(std::to_string(Cat));
  else
    UniDBLCBCofACat.clear();
  // A sub-category id of 0 is not searched for at all and clears the lookup.
  if (Subcat > 0 && UniQSub.locate("account_subcategory_id", data::Value(Subcat)))
    UniDBLCBCofASub.setKeyValue(std::to_string(Subcat));
  else
    UniDBLCBCofASub.clear();
  fillDetail();
  showListPositions();
}

// The detail page shows the current row's account, and Submit changes that account: the fields a
// Submit sends and the id it sends always belong together.
void TUniFCofA::fillDetail() {
  // Setting the id here ties a later Submit to the row shown, unless New sets it to 0.
  UniSPAddModCoA.paramByName("chartofaccounts_id").setAsInteger(CofA);
  // The short description is the account's name, the full one its detail text.
  UniEDescription.setText(rowText("ChartofAccounts"));
  UniEFullDesc.setText(rowText("Detailed_Description"));
  // The stored balance goes to cents and back to text, so it shows in the form that Submit parses.
  UniEOpenBal.setText(db::money::formatCents(db::money::centsOf(UniSPCofA.field("opbal").value(), "The opening balance")));
  // Any balance type other than "Credit" shows as debit.
  const bool credit = rowText("balancetype") == "Credit";
  UniCBCredit.setChecked(credit);
  UniCBDebit.setChecked(!credit);
  UniCBTaxAC.setChecked(rowText("taxaccount") == "Y");
  UniCBDiscountAC.setChecked(rowText("discountaccount") == "Y");
  // "Sales Account?" and "Link to ZORV?" show the one stored sales flag.
  UniCBSalesAC.setChecked(rowText("salesaccountforims") == "Y");
  UniCBZORVLink.setChecked(rowText("salesaccountforims") == "Y");
}

// ---------------------------------------------------------------- grid events

void TUniFCofA::UniDBGCofAMouseDown(web::MouseButton b, int x, int y) {
  // A mouse down refreshes the ids and the type from the grid's current row before the menu opens,
  // so the menu items act on that row.
  if (haveRow()) {
    Cat = currentId(UniSPCofA, "CategoryID");
    Subcat = currentId(UniSPCofA, "SubcategoryID");
    CofA = currentId(UniSPCofA, "chartofaccounts_id");
    AccType = rowText("AccountType");
  }
  // Only the right button opens the category menu.
  if (b == web::MouseButton::Right) UniPOPMenu.popup(x, y);
}

void TUniFCofA::UniDBGCofACellClick() {
  if (!haveRow()) return;
  // A cell click takes only the account id and refills the detail; Cat and Subcat keep what the
  // last scroll or mouse down set.
  CofA = currentId(UniSPCofA, "chartofaccounts_id");
  fillDetail();
}

void TUniFCofA::UniDBGCofATitleClick(int col, const std::string& fieldName) {
  // A click on the first column's title does not sort.
  if (col == 0) return;
  // Each click flips the direction between "D" and empty and sorts by the clicked field, so
  // clicking the same title twice reverses the order.
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldname = fieldName;
  UniSPCofA.paramByName("sortby").setAsString(SortFieldname);
  UniSPCofA.paramByName("asddesc").setAsString(AscDesc);
  RunChartList();
}

// ---------------------------------------------------------------- categories

void TUniFCofA::AddCategory1Click() {
  UniPCategory.setCaption("Add Category");
  // Id 0 asks the procedure to add. The company is set now; the type and name are set at Submit.
  UniSPCategory.paramByName("category_id").setAsInteger(0);
  UniSPCategory.paramByName("company_id").setAsInteger(companyId());
  UniPCategory.popup();
}

void TUniFCofA::EditCategory1Click() {
  // Cat is 0 when the last row taken had no category, or when no row has been taken yet.
  if (Cat <= 0) {
    web::showMessage("Choose a row with a category first.");
    return;
  }
  UniPCategory.setCaption("Edit Category");
  UniSPCategory.paramByName("category_id").setAsInteger(Cat);
  UniSPCategory.paramByName("company_id").setAsInteger(companyId());
  UniECategory.setText(rowText("CategoryName"));
  UniPCategory.popup();
  // The row's type letter is turned back into its name, "A" giving "Asset"; this runs after the
  // popup opens.
  UniCBAcType.setText(nameOf(rowText("Abbreviation")));
}

void TUniFCofA::UniBSubmitClick() {
  // An itemIndex below 0 means no type in the list is chosen.
  if (UniCBAcType.itemIndex() < 0) {
    web::showMessage("You must Select an Account Type");
    return;
  }
  const std::string name(data::trimmed(UniECategory.text()));
  if (name.empty()) {
    web::showMessage("You must Provide a Category Name");
    return;
  }
  // A name too long for the column is refused by the save with a message, never cut.
  UniSPCategory.paramByName("AccountType").setAsString(letterOf(UniCBAcType.text()));
  UniSPCategory.paramByName("CategoryDesc").setAsString(name);
  UniSPCategory.execProc();
  UniPCategory.hide();
  web::showMessage("Category Changes Successful");
  UniCBAcType.setItemIndex(-1);
  UniECategory.clear();
  // Both detail lists are closed so that OpenLists opens them afresh with the changed category;
  // the chart list reruns with its current sort.
  UniQCat.close();
  UniQSub.close();
  OpenLists();
  RunChartList();
}

// ---------------------------------------------------------------- sub-categories

void TUniFCofA::openSubCategoryPanel(bool edit) {
  OpenLists();
  UniEAccType.setText(rowText("AccountType"));
  UniEditCategory.setText(rowText("CategoryName"));
  // 0 for both ids means a new sub-category; an edit sends the row's sub-category and account.
  UniSPSubcat.paramByName("subcategory_id").setAsInteger(edit ? Subcat : 0);
  UniSPSubcat.paramByName("coaid").setAsInteger(edit ? CofA : 0);
  // The category's sub-categories to choose from.
  data::Query subs(&UniMainModule().uniconn,
                   "SELECT account_subcategory_id, account_subcategory FROM account_subcategory "
                   "WHERE company_id = :c AND account_category_id = :cat ORDER BY account_subcategory");
  // Only sub-categories of the current row's category, by Cat, for this company.
  subs.paramByName("c").setAsInteger(companyId());
  subs.paramByName("cat").setAsInteger(Cat);
  subs.open();
  // Emptied before refilling, so reopening the panel does not repeat names.
  UniDBLCBSub.setItems({});
  for (subs.first(); !subs.eof(); subs.next())
    UniDBLCBSub.addItem(subs.field("account_subcategory").asString(), subs.field("account_subcategory_id").asLargeInt());
  // An edit shows the row's sub-category name, ready to change; an add starts empty.
  UniDBLCBSub.setText(edit ? rowText("SubCategory") : std::string());
  UniPSubCategory.popup();
}

void TUniFCofA::AddSubcategory1Click() { openSubCategoryPanel(false); }

void TUniFCofA::EditSubcategory1Click() {
  // Subcat is 0 for a row without a sub-category, so there is nothing to rename.
  if (Subcat <= 0) {
    web::showMessage("The row has no subcategory to edit.");
    return;
  }
  openSubCategoryPanel(true);
}

void TUniFCofA::LookupCloseUp() {
  // Takes UniQSub's current row, which gives 0 when that list is empty or closed.
  UniSPSubcat.paramByName("subcategory_id").setAsInteger(currentId(UniQSub, "account_subcategory_id"));
  showListPositions();
}

void TUniFCofA::UniBSaveChangesClick() {
  // The name is trimmed before it is sent; blank text is refused.
  const std::string name(data::trimmed(UniDBLCBSub.text()));
  if (name.empty()) {
    web::showMessage("You must Provide a Subcategory Name");
    return;
  }
  // The panel shows the row's category: that is the category the sub-category goes under.
  if (Cat <= 0) {
    web::showMessage("Choose a row with a category first.");
    return;
  }
  // subcategory_id and coaid stay as the panel or a list choice set them.
  UniSPSubcat.paramByName("company_id").setAsInteger(companyId());
  UniSPSubcat.paramByName("categoryid").setAsInteger(Cat);
  UniSPSubcat.paramByName("subcategorydesc").setAsString(name);
  UniSPSubcat.execProc();
  UniPSubCategory.hide();
  web::showMessage("Subcategory Changes Successful");
  UniQSub.close();
  OpenLists();
  RunChartList();
}

// ---------------------------------------------------------------- accounts

void TUniFCofA::UniBNewClick() { UniSPAddModCoA.paramByName("chartofaccounts_id").setAsInteger(0); }

void TUniFCofA::UniBCoaSubmitClick() {
  // The checks run in this order, and the first failure stops the save: type, category, opening
  // balance as a number, its sign, then the short description.
  if (UniDBLCBAcType.text().empty()) {
    web::showMessage("Choose an account type.");
    return;
  }
  if (UniDBLCBCofACat.text().empty()) {
    web::showMessage("Choose a category of that account type.");
    return;
  }
  int64_t opbal = 0;
  const std::string wrong = db::money::problem(db::money::parseCents(UniEOpenBal.text(), opbal), "The opening balance");
  if (!wrong.empty()) {
    web::showMessage(wrong);
    return;
  }
  if (opbal < 0) {
    web::showMessage("The opening balance cannot be negative: tick Credit or Debit instead.");
    return;
  }
  if (data::trimmed(UniEDescription.text()).empty()) {
    web::showMessage("Enter a short description.");
    return;
  }
  data::StoredProc& sp = UniSPAddModCoA;
  // Category, sub-category and type come from the list queries' current rows, which the lookups
  // move, not from the lookup texts.
  sp.paramByName("catid").setAsInteger(currentId(UniQCat, "account_category_id"));
  // An empty sub-category text sends 0, and so does a sub-category list with no row.
  const int sub = UniDBLCBCofASub.text().empty() ? 0 : currentId(UniQSub, "account_subcategory_id");
  sp.paramByName("subcatid").setAsInteger(sub > 0 ? sub : 0);
  sp.paramByName("company_id").setAsInteger(companyId());
  sp.paramByName("desc").setAsString(UniEDescription.text());
  sp.paramByName("detdesc").setAsString(UniEFullDesc.text());
  sp.paramByName("acctype").setAsString(UniQACTypes.field("abbreviation").asString());
  sp.paramByName("opbal").setAsString(db::money::formatCents(opbal));
  sp.paramByName("taxaccount").setAsString(UniCBTaxAC.checked() ? "Y" : "N");
  // An unticked Credit sends D; the two boxes are kept opposite by their change handlers.
  sp.paramByName("opbaltype").setAsString(UniCBCredit.checked() ? "C" : "D");
  sp.paramByName("discountaccount").setAsString(UniCBDiscountAC.checked() ? "Y" : "N");
  // Ticking either sales box sends Y; both boxes show the one stored flag.
  sp.paramByName("imsaccount").setAsString(UniCBZORVLink.checked() || UniCBSalesAC.checked() ? "Y" : "N");
  sp.paramByName("opbalmonth").setAsInteger(1);
  sp.paramByName("opbalyear").setAsInteger(2026);
  sp.execProc();
  // The saved account becomes the current row, so the page shows it and a further Submit changes it.
  const data::Value saved(static_cast<long long>(sp.paramByName("account_id").asLargeInt()));
  RunChartList();
  UniSPCofA.locate("chartofaccounts_id", saved);
}
