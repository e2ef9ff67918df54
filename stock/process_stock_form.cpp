/*
 * Builds and drives the stock register form. The constructor lays out the menu, the filter panel,
 * the stock grid, a floating search finder and a role picker, and binds every dataset to the main
 * module's connection. Each listing runs in two steps that must stay in this order. First
 * PrepWhereCond turns the boxes into condition text, and UniQGetItems stores that text under a
 * freshly fetched ProcessGuid. Then LoadGrid runs UniSPGrid, which binds that same GUID. Refresh,
 * header clicks, lookup close-ups and the finder all take this path, while row clicks copy the
 * current row into form fields and the main module.
 */
#include "stock/process_stock_form.h"

#include <algorithm>

#include "customers/customer_form.h"
#include "customers/schedule_form.h"
#include "reports/dashboard_form.h"
#include "session/char_count.h"
#include "session/dates.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_serials_form.h"
#include "stock/add_stock_form.h"
#include "stock/compounded_items_form.h"
#include "stock/main_form.h"
#include "templates/checklist_form.h"
#include "tools/blanksweep_form.h"
#include "tools/excel_form.h"
#include "tools/settings_form.h"

namespace {

using data::FieldType;

// Accepts only text that std::stoi consumes to its end: "12" gives 12, while "12a" stops after two
// of three characters and gives 0. Empty or out-of-range text makes stoi throw, which also gives
// 0. stoi skips leading whitespace, so " 5" gives 5 but "5 " gives 0.
int toIntOrZero(const std::string& s) {
  try {
    size_t used = 0;
    int v = std::stoi(s, &used);
    return used == s.size() ? v : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

// Shared by the grid cell painter, the carbon column and the date labels that follow the Sold and
// Scrapped boxes; black is the labels' plain state.
const web::Color kBlack = web::rgb(0, 0, 0), kRed = web::rgb(255, 0, 0), kMagenta = web::rgb(255, 0, 255),
                 kBlue = web::rgb(0, 0, 255), kGreen = web::rgb(0, 128, 0);

}  // namespace

// Returns the instance that web::formOf supplies for this form type.
TUniFormProcessStock& UniFormProcessStock() { return web::formOf<TUniFormProcessStock>(); }

// A missing list gives empty text, so it may be called before the first Multiple Barcodes click.
// For example, the lines "#A1#," and "#B2#" give "#A1#,\r\n#B2#\r\n".
std::string TUniFormProcessStock::SerialsListText() const {
  std::string out;
  if (SerialsList)
    for (const auto& line : *SerialsList) out += line + "\r\n";
  return out;
}

// Every dataset member is tied to the main module's uniconn before any handler below can open one.
TUniFormProcessStock::TUniFormProcessStock(web::Session& s)
    : Form(s, "TUniFormProcessStock"),
      UniSPGrid(&UniMainModule().uniconn),
      UniQGetItems(&UniMainModule().uniconn),
      UniSPFindItem(&UniMainModule().uniconn),
      UniQCategory(&UniMainModule().uniconn),
      UniQSubCat(&UniMainModule().uniconn),
      UniQTemplate(&UniMainModule().uniconn),
      UniQAuditSpare(&UniMainModule().uniconn),
      UniQueryRole(&UniMainModule().uniconn) {
  // Lasts only until the first show, when SetCaption replaces it with the login's name and the
  // UniEMode text.
  setCaption("Maintain Stock");
  setMaximized(true);
  setLayout(web::Layout::Column);

  // ---- menu
  Customer1.onClick = [] { UniFormCustomer().show(); };
  AddStock1.onClick = [] { UniFormAddStock().show(); };
  ProcessThroughput1.onClick = [] { MainForm().show(); };
  Scheduling1.onClick = [] { UniFSchedule().show(); };
  Blanksweep1.onClick = [] { UniFormBlanksweep().show(); };
  // Item1 is both hidden and disabled, and Settings1 and ImportData are hidden although their
  // handlers are still wired.
  Item1.setVisible(false);
  Item1.setEnabled(false);
  Settings1.setVisible(false);
  Settings1.onClick = [] { UniFormSettings().show(); };
  ImportData.setVisible(false);
  ImportData.onClick = [] { UniFormExcel().show(); };
  // The dashboard is the only menu entry opened with showModal; the others use show.
  CO2Dashboard1.onClick = [] { UniFDashboard().showModal(); };
  RunChecklist1.onClick = [] { UniFChecklist().show(); };

  // ---- filter panel
  UniPanelTop.setLayout(web::Layout::Flow);
  UniDTPAddedFrom.dateFormat = "MM/dd/yyyy";
  UniDTPAddedTo.dateFormat = "MM/dd/yyyy";
  UniDBComboCat.setFieldLabel("Restrict to Category");
  UniDBComboCat.setListSource(&UniDSCategory, "category_id", "category_name");
  UniDBComboSubcat.setFieldLabel("Restrict to Subcategory");
  UniDBComboSubcat.setListSource(&UniDSSubCat, "subcategory_id", "Subcategory_name");
  UniDBLCBTemplate.setFieldLabel("Restrict to Template");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "itemtemplate_id", "itemtemplate_name");
  UniEJobno.setFieldLabel("Restrict to Job #");
  UniEJobno.setEmptyText("Enter Job #");
  UNICCBGrade.setEmptyText("Select Grades");
  // Show Inside and Show All start disabled; ticking Compound, or the company layout, enables
  // them.
  UniCBShowInside.setEnabled(false);
  UniCBShowAll.setEnabled(false);
  UniESearch.setEmptyText("Search Barcode");
  UniESearchSerial.setEmptyText("Search Serial");
  // Whatever is typed still goes through toIntOrZero in Select First, so a blank or partial number
  // selects nothing.
  UniENumRows.setInputType(web::InputType::Number);
  UniENumRows.setEmptyText("# Rows");
  UniECount.setInputType(web::InputType::Number);
  // Output only: UpdateSelectionCount writes the ticked-row count here.
  UniECount.setReadOnly(true);
  UniCBSearchLike.setFieldLabel("Search Like");
  UniCBSearchFor.setFieldLabel("Search For");
  UniCBRole.setVisible(false);
  UniEMode.setVisible(false);
  UniEMode.setReadOnly(true);

  // ---- grid
  UniPLoading.setVisible(false);
  // The browser shows both while a listing takes longer than a moment.
  UniPLoading.setLoadMask("Loading Data...Please Wait");
  UniDBGStock.setLoadMask("Loading data...");
  UniPRole.setFloating(true);
  UniPRole.setLeft(480);
  UniPRole.setTop(160);
  UniDBGStock.setDataSource(&UniDSGrid);
  // Rows are ticked by check boxes, which selectedCount and selectFirst work on. Paging at 50 rows
  // is separate from GridRecords, which comes from the dataset's recordCount.
  UniDBGStock.checkBoxSelect = true;
  UniDBGStock.pageSize = 50;
  // One entry of the column table: the field, its title, and whether it starts visible. Hidden
  // columns can be shown later with setColumnVisible, as the Sold and Compound boxes do for SoldOn
  // and SimpleItems.
  struct Col {
    const char* field;
    const char* title;
    bool visible;
  };
  const Col cols[] = {
      {"item_name", "Item Name", true}, {"item_barcode", "Barcode", true}, {"serial_number", "Serial #", true},
      {"item_id", "Item #", true}, {"category_name", "Category", true}, {"subcategory_name", "Subcategory", true},
      {"itemtemplate_name", "Template", true}, {"SoldOn", "Sold Date", false}, {"SimpleItems", "Count", false},
      {"stkdate", "Added On", true}, {"custname", "Customer", true}, {"jobnumber", "Job #", true},
      {"SubLocation", "Sublocation", true}, {"respperson_name", "Employee", true},
      {"Stock_item_Flag", "Status", true}, {"Origin_Location", "Origin Location", true},
      {"Store_Location", "Current Location", true}, {"Item_type", "Item Type", true},
      {"carbon_footprint", "Carbon Savings", true}, {"weight", "Weight", true}, {"uom", "UOM", true},
      {"Grade", "Grade", true}, {"r2cosmeticdescription", "R2 Cosmetic", false},
      {"R2ProductFunctionality", "R2 Function", false}, {"R2V3Verbage", "R2V3 Verbage", false},
      {"manufacturer", "Manufacturer", false}, {"MMID", "MMID", false}, {"part_number", "Part #", false},
      {"scrapdate", "Scrap Date", false}, {"custaddress", "Customer Address", false},
      {"AutomatedTestResults", "Test Results", false}, {"ManualTestResults", "Manual Test", false},
      {"ItemDeductions", "Deductions", false}};
  // Columns are added in table order, so reordering the table moves the columns the link loop
  // below marks by position.
  for (const auto& c : cols) UniDBGStock.addColumn(c.field, c.title).visible = c.visible;
  // Cells that open something when clicked look like links: the barcode and positions 2, 7, 9.
  for (int i : {1, 2, 7, 9}) UniDBGStock.column(i).link = true;
  // columnByField can return null, so if carbon_footprint is renamed in the table, this styling is
  // skipped without error.
  if (auto* carbon = UniDBGStock.columnByField("carbon_footprint")) {
    carbon->alignment = "center";
    carbon->fontColor = kGreen;
  }
  // Later assignments win, so status colours always override type colours. A Compound row that is
  // Sold is drawn red, and a Composite row that is Scrapped is drawn magenta.
  UniDBGStock.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    const std::string type = row.text("Item_type"), status = row.text("Stock_item_Flag");
    if (type == "Compound") a.fontColor = kBlue;
    if (type == "Composite") a.fontColor = kGreen;
    if (status == "Scrapped") a.fontColor = kMagenta;
    if (status == "Sold") a.fontColor = kRed;
  };
  // Header clicks re-sort on the server through PrepWhereCond and a fresh listing, not in the
  // browser.
  UniDBGStock.onTitleClick = [this](int col, const std::string& f) { UniDBGStockTitleClick(col, f); };
  // Selection changes arrive both as the grid event and as the named ajax events syncSelection and
  // selectionchange. Each path recounts, so UniECount and the detail tab stay in step.
  UniDBGStock.onSelectionChange = [this] { UpdateSelectionCount(); };
  UniDBGStock.onAjaxEvent = [this](const std::string& name, const std::map<std::string, std::string>&) {
    if (name == "syncSelection" || name == "selectionchange") UpdateSelectionCount();
  };
  // The row is copied into the form's fields first, so ShowSpecialInstructions works on the row
  // just clicked.
  UniDBGStock.onCellClick = [this](int) {
    SetCurrentRow();
    ShowSpecialInstructions();
  };

  UniPFinder.setFloating(true);
  UniPFinder.setVisible(false);
  UniDBGFinder.setDataSource(&UniDSFinder);
  UniDBGFinder.addColumn("item_name", "Item Name");
  UniDBGFinder.addColumn("item_barcode", "Barcode");
  UniDBGFinder.addColumn("serial_number", "Serial #");
  UniDBGFinder.addColumn("componditembarcode", "Compound");
  // Finder rows belonging to a compound are blue; double-clicking one opens the compound instead
  // of listing the item.
  UniDBGFinder.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    if (!row.text("componditembarcode").empty()) a.fontColor = kBlue;
  };
  UniDBGFinder.onDblClick = [this] { UniDBGFinderDblClick(); };
  UniBCloseFinder.onClick = [this] { UniPFinder.setVisible(false); };

  // Hidden until UniFormBeforeShow finds that the login requires a role.
  UniPRole.setFloating(true);
  UniPRole.setLeft(480);
  UniPRole.setTop(160);
  UniPRole.setVisible(false);
  UniDBGRole.setDataSource(&UniDSRole);
  UniDBGRole.addColumn("Role_desc", "Roles");
  UniDBGRole.onDblClick = [this] { UniDBGRoleDblClick(); };

  // ---- datasets
  UniSPGrid.name = "UniSPGrid";
  // The procedure takes only the GUID. Every filter reaches it through the condition row that
  // UniQGetItems inserted under that GUID.
  UniSPGrid.setStoredProcName("UNIGUI_usp_fetch_item_with_conditions;1");
  UniSPGrid.params().add("guid", FieldType::String, 50);
  UniSPGrid.readOnly = true;
  UniSPGrid.keyFields = "item_id";
  // The GUID is bound for both execute and open, so either path reads the condition last stored by
  // PrepWhereCond.
  UniSPGrid.beforeExecute = [this](data::Dataset&) { UniSPGrid.paramByName("guid").setAsString(ProcessGuid); };
  UniSPGrid.beforeOpen = UniSPGrid.beforeExecute;
  UniSPGrid.afterOpen = [this](data::Dataset&) { UniSPGridAfterOpen(); };

  // The company is stored beside the fragment: the listing refuses a fragment naming another one.
  UniQGetItems.name = "UniQGetItems";
  UniQGetItems.setSql(
      "Insert into UNIGUI_wherecondition (wherecond, Guid, company_id) Values(:wherecond, :guid, :company_id)");
  // Typed as memo, unlike the sized string parameters of the procedures, because the condition
  // text grows with the filters and the barcode list.
  UniQGetItems.paramByName("wherecond").setType(FieldType::Memo);
  // Each execute first asks the main module for a new GUID, so every stored condition gets its own
  // key and ProcessGuid names the latest one. A LoadGrid before any PrepWhereCond therefore has no
  // condition of its own to read.
  UniQGetItems.beforeExecute = [this](data::Dataset&) {
    auto& mm = UniMainModule();
    mm.UniSPGetGUID.execProc();
    ProcessGuid = mm.UniSPGetGUID.paramByName("Guidout").asString();
    UniQGetItems.paramByName("guid").setAsString(ProcessGuid);
    UniQGetItems.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  };

  UniSPFindItem.name = "UniSPFindItem";
  UniSPFindItem.setStoredProcName("UNIGUI_usp_fetch_items_like;1");
  // The search value holds up to 40 characters and the field name up to 15 (Serial_Number has 13).
  // The one-letter type is E or C, set by UniBGoClick.
  UniSPFindItem.params().add("searchvalue", FieldType::String, 40);
  UniSPFindItem.params().add("searchfield", FieldType::String, 15);
  UniSPFindItem.params().add("searchtype", FieldType::String, 1);
  UniSPFindItem.params().add("company_id", FieldType::Integer);

  UniQCategory.name = "UniQCategory";
  // The first union row is a blank entry with id 0, so the category lookup offers an empty choice
  // ahead of the company's categories.
  UniQCategory.setSql(
      "select 0 as category_id,'' as category_name,0 as company_id\nunion all\n"
      "select distinct category_id,category_name,company_id from category where company_id = :companyid");
  // The company is bound at each open, so re-opening at show follows the current login.
  UniQCategory.beforeOpen = [this](data::Dataset&) {
    UniQCategory.paramByName("companyid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  // Moving the category list (a refresh re-opens it) forgets the chosen category when asked to;
  // choosing an entry moves the list too, and that choice stays.
  UniQCategory.afterScroll = [this](data::Dataset&) {
    if (UniCBNoCatLink.checked() && UniQCategory.active() &&
        UniQCategory.field("category_id").asString() != UniDBComboCat.keyValue())
      UniDBComboCat.clear();
  };
  UniQSubCat.name = "UniQSubCat";
  UniQSubCat.setSql("Select category_id, Subcategory_name, subcategory_id, company_id from subcategory");
  // Subcategories follow the current category row and templates follow the current subcategory, so
  // moving the category list re-filters both.
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  UniQTemplate.name = "UniQTemplate";
  // Offers only templates that are not auto-created, not void-marked (null counts as not marked)
  // and not made on the fly, sorted by name.
  UniQTemplate.setSql(
      "Select subcategory_id, itemtemplate_name, itemtemplate_id,\nautocreated ,voidmark_template ,templateonthefly ,\n"
      "category_type from itemtemplate where\nautocreated = 'N'\n"
      "and (voidmark_template = 'N' or voidmark_template is null) and\ntemplateonthefly = 'N'\nOrder by Itemtemplate_name");
  UniQTemplate.setMaster(&UniQSubCat, "subcategory_id", "subcategory_id");

  UniQAuditSpare.name = "UniQAuditSpare";
  // compid is bound in UniFormBeforeShow before each open.
  UniQAuditSpare.setSql("Select Audit_scrap_item_barcode from settings where company_id = :compid");
  UniQueryRole.name = "UniQueryRole";
  // RespId is bound in UniFormBeforeShow, and only when a role is required.
  UniQueryRole.setSql("Select Roles_id, respperson_id, Role_desc from Employees_role\nWhere respperson_id = :RespId");

  // ---- handlers
  UniBRefresh.onClick = [this] { UniBRefreshClick(); };
  // Both refresh buttons run the same path: loading panel, PrepWhereCond, then LoadGrid.
  UniBGridRefresh.onClick = [this] { UniBRefreshClick(); };
  UniBSelectFirstN.onClick = [this] { UniBSelectFirstNClick(); };
  UniBGo.onClick = [this] { UniBGoClick(); };
  UniBMultipleBarcodes.onClick = [this] { UniBMultipleBarcodesClick(); };
  // The lookups report a choice only to controls that ask for changes.
  for (auto* lookup : {&UniDBComboCat, &UniDBComboSubcat, &UniDBLCBTemplate}) lookup->onChange = [] {};
  // Closing any of the three lookups lists again at once with the new choice.
  UniDBComboCat.onCloseUp = [this] { LookupCloseUp(true); };
  UniDBComboSubcat.onCloseUp = [this] { LookupCloseUp(false); };
  UniDBLCBTemplate.onCloseUp = [this] { LookupCloseUp(false); };
  UniCBSold.onChange = [this] { UniCBSoldChange(); };
  UniCBScrapped.onChange = [this] { UniCBScrappedChange(); };
  UniCBCompounded.onChange = [this] { UniCBCompoundedChange(); };
  // Show All only adds: ticking it also ticks In Stock and Simple, and unticking it changes no
  // other box.
  UniCBShowAll.onChange = [this] {
    if (!UniCBShowAll.checked()) return;
    UniCBInStock.setChecked(true);
    UniCBSimple.setChecked(true);
  };
  UniCBSearchFor.onChange = [this] {
    // Indexes follow the UniCBSearchFor items: 0 Serial #, 1 Item Name, 2 Item Barcode. An index
    // outside 0 to 2, such as -1 with nothing chosen, leaves SearchField as it was.
    static const char* fields[] = {"Serial_Number", "Item_Name", "Item_Barcode"};
    const int i = UniCBSearchFor.itemIndex();
    if (i >= 0 && i < 3) SearchField = fields[i];
  };
  // Focusing one search box empties the other, because PrepWhereCond lets a serial override a
  // barcode. Focusing the finder term empties the barcode box too.
  UniESearch.onEnter = [this] { UniESearchSerial.clear(); };
  UniESearchSerial.onEnter = [this] { UniESearch.clear(); };
  UniESearchTerm.onEnter = [this] { UniESearch.clear(); };
  // The Multiple Barcodes button is off while the From date has focus and comes back when focus
  // leaves.
  UniDTPAddedFrom.onEnter = [this] { UniBMultipleBarcodes.setEnabled(false); };
  UniDTPAddedFrom.onExit = [this] { UniBMultipleBarcodes.setEnabled(true); };
  // Focus empties the box for typing; leaving it blank puts back 0, which Select First ignores.
  UniENumRows.onEnter = [this] { UniENumRows.clear(); };
  UniENumRows.onExit = [this] {
    if (UniENumRows.text().empty()) UniENumRows.setText("0");
  };

  BuildDetailPage();
  BuildActions();

  // The first listing of a showing is made in after-show, once the before-show step has reopened
  // the lookups and applied the company layout.
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onShow = [this] { UniFormShow(); };
  onAfterShow = [this] { UniFormAfterShow(); };
}

// The grids watch datasets that are members of this class: they let go before those go.
TUniFormProcessStock::~TUniFormProcessStock() { unbindAll(); }

// The default range ends now and starts at monthBefore of that date.
void TUniFormProcessStock::UniFormCreate() {
  UniDTPAddedTo.setNow();
  UniDTPAddedFrom.setValue(monthBefore(UniDTPAddedTo.date()));
}

// Company 39 works with compounds: its register opens on them with a lean set of columns. The
// form is made before the log-in names the company, so this runs at the first showing of a
// company 39 session; later showings keep what the user changed.
void TUniFormProcessStock::ApplyCompanyLayout() {
  if (CompanyLayoutApplied || UniMainModule().UserRecord.Companyid != 39) return;
  CompanyLayoutApplied = true;
  UniCBCompounded.setChecked(true);
  UniCBShowInside.setEnabled(true);
  for (const char* field : {"SubLocation", "itemtemplate_name", "Stock_item_Flag", "Store_Location", "jobnumber",
                            "item_id", "stkdate", "SoldOn"})
    UniDBGStock.setColumnVisible(field, false);
  for (web::CheckBox* box : {&UniCBSold, &UniCBScrapped, &UniCBOutOfStock, &UniCBService, &UniCBAssay})
    box->setChecked(false);
}

// Rebuilt from the login's full name and UniEMode at each show, so the caption follows a change of
// user or database kind.
void TUniFormProcessStock::SetCaption() {
  setCaption("Process Stock. Logged in as " + UniMainModule().UserRecord.FullName + "        " + UniEMode.text());
}

void TUniFormProcessStock::UniFormBeforeShow() {
  auto& mm = UniMainModule();
  // Database is refreshed from the login record at each show, before anything reads it.
  Database = mm.UserRecord.Database;
  SetCaption();
  // Re-read for the current company at each show. A company with no settings row leaves AuditSpare
  // empty.
  UniQAuditSpare.close();
  UniQAuditSpare.paramByName("compid").setAsInteger(mm.UserRecord.Companyid);
  UniQAuditSpare.open();
  AuditSpare = UniQAuditSpare.isEmpty() ? "" : UniQAuditSpare.field("Audit_scrap_item_barcode").asString();
  // The finder's company is bound here and again on every Go, so both paths search the current
  // company.
  UniSPFindItem.paramByName("company_id").setAsInteger(mm.UserRecord.Companyid);
  // When a role is required, the menu and every other enabled control are disabled and the picker
  // stays up until a role is double-clicked.
  if (UniCBRole.checked()) {
    for (auto* item : UniMainMenu.items()) item->setEnabled(false);
    UniQueryRole.close();
    UniQueryRole.paramByName("RespId").setAsInteger(mm.UserRecord.RespID);
    UniQueryRole.open();
    UniPRole.setVisible(true);
    UniPRole.bringToFront();
    LockForRolePicker(true);
  }
  // Each show starts on the grid page with no barcode list pending.
  MultipleSerials = false;
  UniPCProcessStock.setActivePage(UniTSStockGrid);
  // Re-opening queries categories for the current company. Subcategories and templates then follow
  // the first category row, the blank one. The combo is cleared afterwards so no earlier choice
  // carries into the first listing.
  UniQCategory.close();
  UniQCategory.open();
  UniQSubCat.open();
  UniQTemplate.open();
  UniDBComboCat.clear();
  // Reset so no job number from an earlier showing survives until a row is clicked.
  CurrJobno = 0;
  ApplyCompanyLayout();
  ApplyAccessRules();
  ShowClockState();
}

void TUniFormProcessStock::UniFormShow() {
  // Each show sorts descending again; SortFieldName is kept, so a column chosen earlier stays in
  // effect.
  AscDesc = "D";
  UniMainModule().UniQueryRespPerson.open();
}

void TUniFormProcessStock::UniFormAfterShow() {
  // For company 39, Compound is ticked before the condition is built and again after it, and the
  // Count column is shown, so the first listing includes compounds.
  const bool company39 = UniMainModule().UserRecord.Companyid == 39;
  if (company39) {
    UniCBCompounded.setChecked(true);
    UniCBShowInside.setEnabled(true);
  }
  PrepWhereCond();
  if (company39) {
    UniCBCompounded.setChecked(true);
    UniDBGStock.setColumnVisible("SimpleItems", true);
  }
  Database = UniMainModule().UserRecord.Database;
  SetCaption();
  Brindlework().UniMemo1.setText(WhereCond);
  // CheckMismatchedSerials runs only if LoadGrid returns normally, because LoadGrid rethrows a
  // failed listing.
  LoadGrid();
  UniPLoading.setVisible(false);
  CheckMismatchedSerials();
}

// ---------------------------------------------------------------- the filter fragment

void TUniFormProcessStock::GenerateTypeParams() {
  // Wraps each ticked box's code in # marks, separated by commas and enclosed in parentheses. The
  // size check only skips the comma before the first code. With In Stock and Unavailable ticked,
  // as they start, the result is "(#Y#,#N#)"; with no box ticked it is "()".
  auto build = [](std::initializer_list<std::pair<const web::CheckBox*, const char*>> boxes) {
    std::string list;
    for (const auto& [box, code] : boxes) {
      if (!box->checked()) continue;
      if (list.size() > 1) list += ",";
      list += std::string("#") + code + "#";
    }
    return "(" + list + ")";
  };
  // Status codes by box: Y In Stock, S Sold, D Scrapped, N Unavailable; type codes: S Simple, C
  // Composite, R Compound, P Placeholder, V Service, A Assay.
  stockitemflag = build({{&UniCBInStock, "Y"}, {&UniCBSold, "S"}, {&UniCBScrapped, "D"}, {&UniCBOutOfStock, "N"}});
  Item_type = build({{&UniCBSimple, "S"}, {&UniCBComposite, "C"}, {&UniCBCompounded, "R"}, {&UniCBPlaceH, "P"},
                     {&UniCBService, "V"}, {&UniCBAssay, "A"}});
}

// Tries three exclusive branches in order: a serial search, then a barcode or barcode-list search,
// then the full filter. Only the filter branch calls GenerateTypeParams, uses the date range and
// appends an Order by; the search branches ignore every other box.
void TUniFormProcessStock::PrepWhereCond() {
  const auto& rec = UniMainModule().UserRecord;
  // With RestrictedItem "Y" and SClocation 7, the location clause is " and sclocation_id2 = 7".
  // Any other RestrictedItem adds nothing, in every branch.
  const std::string company = std::to_string(rec.Companyid);
  // A restricted employee sees only items at their location, in searches as well as filters.
  const std::string location =
      rec.RestrictedItem == "Y" ? " and sclocation_id2 = " + std::to_string(rec.SClocation) : "";

  std::string grades;
  {
    // Grade codes are split on ; or , and rewrapped, so "AA;B" becomes "#AA#,#B#". The appended
    // ";" flushes the last code, and empty pieces from doubled separators are dropped.
    std::string text = UNICCBGrade.text(), code;
    text += ";";
    for (char c : text) {
      if (c == ';' || c == ',') {
        if (!code.empty()) grades += (grades.empty() ? "#" : ",#") + code + "#";
        code.clear();
      } else {
        code.push_back(c);
      }
    }
  }
  const std::string from = UniDTPAddedFrom.date(), to = UniDTPAddedTo.date();

  bool search = false;
  // Unless a barcode list is pending, a serial wins when charCount of its text exceeds 4. For
  // company 5, serial SN123 gives " and i.company_id = 5 and serial_number = #SN123#".
  if (charCount(UniESearchSerial.text()) > 4 && !MultipleSerials) {
    WhereCond = " and i.company_id = " + company + " and serial_number = #" + UniESearchSerial.text() + "#" + location;
    search = true;
  } else if (charCount(UniESearch.text()) > 4 || MultipleSerials) {
    // A pending list wins over the barcode box, since MultipleSerials chooses the in-list even
    // when UniESearch holds text.
    WhereCond = " and i.company_id = " + company;
    if (MultipleSerials) WhereCond += " and item_barcode in (" + SerialsListText() + ")";
    else WhereCond += " and item_barcode = #" + UniESearch.text() + "#";
    WhereCond += location;
    search = true;
  } else {
    GenerateTypeParams();
    WhereCond = " and i.company_id = " + company;
    WhereCond += " and stock_item_flag in " + stockitemflag;
    WhereCond += " and item_type in " + Item_type;
    const std::string cat = UniDBComboCat.text();
    // Category text must exceed 2 by charCount. Subcategory and template are only considered
    // inside a category, so a template chosen alone narrows nothing.
    if (charCount(cat) > 2) {
      WhereCond += " and i.category_id in (select category_id from category where category_name = #" + cat +
                   "# and company_id = " + company + ")";
      const std::string sub = UniDBComboSubcat.text(), tpl = UniDBLCBTemplate.text();
      if (charCount(sub) > 2)
        WhereCond += " and i.subcategory_id in (select subcategory_id from subcategory where subcategory_name = #" +
                     sub + "# and company_id = " + company + ")";
      if (charCount(tpl) > 2)
        WhereCond += " and i.itemtemplate_id in (select itemtemplate_id from itemtemplate where itemtemplate_name =  #" +
                     tpl + "# and company_id = " + company + ")";
    }
    // The range applies to the added date unless Sold (tested first) or Scrapped is ticked, which
    // switch it to the sold or destroy date; both ends are inclusive.
    std::string dateField = "stockadded_on";
    if (UniCBSold.checked()) dateField = "solddate";
    else if (UniCBScrapped.checked()) dateField = "destroydate";
    WhereCond += " and " + dateField + " >= #" + from + "#" + " and " + dateField + " <= #" + to + "#";
    // The job number goes in bare, without the # marks that wrap the text values.
    if (charCount(UniEJobno.text()) > 2) WhereCond += " and jobnumber = " + UniEJobno.text();
    // The raw box text decides whether grades apply; the parsed list fills the in-list.
    if (!UNICCBGrade.text().empty()) WhereCond += " and grade_abbreviation in (" + grades + ")";
    WhereCond += location;
    // Show Inside keeps only compound members (item_id2 of compounditem). With Show Inside
    // unticked, an enabled but unticked Show All leaves members out instead; otherwise nothing is
    // added.
    if (UniCBShowInside.checked()) WhereCond += "and item_id in (select item_id2 from compounditem)";
    else if (UniCBShowAll.enabled() && !UniCBShowAll.checked())
      WhereCond += "and item_id not in (select item_id2 from compounditem)";
    // A sort field shorter than two characters, as before any header click, falls back to Item_id
    // descending.
    if (SortFieldName.size() < 2) {
      SortFieldName = "Item_id";
      AscDesc = "D";
    }
    // AscDesc "D" gives Desc; any other value gives Asc.
    WhereCond += " Order by " + SortFieldName + (AscDesc == "D" ? " Desc" : " Asc");
  }

  // The text is published to Brindlework().UniMemo1 and then stored. Storing runs UniQGetItems'
  // beforeExecute, which fetches the new ProcessGuid.
  Brindlework().UniMemo1.setText(WhereCond);
  UniQGetItems.paramByName("wherecond").setAsString(WhereCond);
  UniQGetItems.execute();
  // The barcode box is emptied after every build, so a barcode search lists once. The serial box
  // is not emptied, so a serial search repeats on later refreshes.
  UniESearch.clear();
  // After a search branch the barcode list is dropped and MultipleSerials cleared, so a list is
  // used for one listing only.
  if (search) {
    MultipleSerials = false;
    if (SerialsList) SerialsList->clear();
  }
}

// Closing first makes execProc run the procedure again for the current ProcessGuid instead of
// keeping the previous result.
void TUniFormProcessStock::LoadGrid() {
  UniSPGrid.close();
  try {
    UniSPGrid.execProc();
  } catch (...) {
    // A refused filter lists nothing: the title and the loading panel must not say otherwise.
    GridRecords = 0;
    Currec.clear();
    UpdateGridTitle();
    UpdateSelectionCount();
    UniPLoading.setVisible(false);
    // Rethrown, so the caller's later steps, such as hiding the finder or checking serials, do not
    // run.
    throw;
  }
  UniPLoading.setVisible(false);
}

void TUniFormProcessStock::UniBRefreshClick() {
  // Shown before the work; LoadGrid hides it on success and on failure.
  UniPLoading.setVisible(true);
  PrepWhereCond();
  LoadGrid();
}

// ---------------------------------------------------------------- listing and grid

void TUniFormProcessStock::UniSPGridAfterOpen() {
  // A non-empty listing makes the dataset's current row current on the form, and SetCurrentRow
  // also redraws the title. An empty listing only redraws the title.
  GridRecords = UniSPGrid.recordCount();
  if (GridRecords > 0) SetCurrentRow();
  else UpdateGridTitle();
  UpdateSelectionCount();
}

void TUniFormProcessStock::UpdateGridTitle() {
  // With 120 rows and item 845 current, the title reads "Total Records Returned = 120   Current
  // record # is 845".
  UniDBGStock.setTitle("Total Records Returned = " + std::to_string(GridRecords) + "   Current record # is " + Currec);
}

// The current row's values, kept on the form and handed to the item forms through the session.
void TUniFormProcessStock::SetCurrentRow() {
  // Nothing changes when the listing is closed or empty, so the previous row's values remain.
  if (!UniSPGrid.active() || UniSPGrid.isEmpty()) return;
  auto& mm = UniMainModule();
  Currec = UniSPGrid.field("item_id").asString();
  CurrBarcode = UniSPGrid.field("item_barcode").asString();
  CurrWeight = UniSPGrid.field("weight").asString();
  // A null job number gives 0, as does a null template id passed to the main module below.
  CurrJobno = UniSPGrid.field("jobnumber").isNull() ? 0 : UniSPGrid.field("jobnumber").asInteger();
  Item_type = UniSPGrid.field("Item_type").asString();
  mm.UpdateTemplateID(UniSPGrid.field("itemtemplate_id").isNull() ? 0 : UniSPGrid.field("itemtemplate_id").asInteger());
  mm.UpdateCurrentBarcode(CurrBarcode);
  mm.UpdateStartItem(Currec);
  UpdateGridTitle();
  SetEnabledRowItems();
}

void TUniFormProcessStock::UpdateSelectionCount() {
  const int n = UniDBGStock.selectedCount();
  UniECount.setText(std::to_string(n));
  // The detail page is usable only with zero or one ticked row and only for unrestricted
  // employees; a second tick disables it.
  UniTSItemView.setEnabled(n < 2 && UniMainModule().UserRecord.RestrictedItem != "Y");
}

void TUniFormProcessStock::UniBSelectFirstNClick() {
  // With 120 rows, typing 5 ticks the first five. 0, negatives, blanks and partial numbers do
  // nothing, and 130 gets the message naming 120.
  const int n = toIntOrZero(UniENumRows.text());
  if (n <= 0) return;
  if (n > GridRecords) {
    showMessage("You cannot select more rows than are available (" + std::to_string(GridRecords) + ").");
    return;
  }
  UniDBGStock.selectFirst(n);
  UpdateSelectionCount();
}

void TUniFormProcessStock::UniDBGStockTitleClick(int col, const std::string& fieldName) {
  // Clicks reporting a column below 1 are ignored.
  if (col < 1) return;
  // Every accepted click flips the direction, even when the column changes. The first click after
  // a show, with AscDesc "D", gives ascending.
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldName = fieldName;
  UniSPGrid.close();
  PrepWhereCond();
  LoadGrid();
}

void TUniFormProcessStock::LookupCloseUp(bool category) {
  UniSPGrid.close();
  PrepWhereCond();
  // Only the category lookup republishes WhereCond to Brindlework().UniMemo1, after PrepWhereCond
  // has already done so.
  if (category) Brindlework().UniMemo1.setText(WhereCond);
  LoadGrid();
}

// ---------------------------------------------------------------- status boxes

void TUniFormProcessStock::UniCBSoldChange() {
  // Ticking Sold also ticks Compound and unticks Scrapped and Simple. Unticking Sold only restores
  // the labels and hides the Sold Date column.
  const bool on = UniCBSold.checked();
  UniDBGStock.setColumnVisible("SoldOn", on);
  if (on) {
    UniCBCompounded.setChecked(true);
    UniCBScrapped.setChecked(false);
    UniCBSimple.setChecked(false);
  }
  // The labels last: unticking "Scrapped" above sets its own.
  UniLAddedFrom.setCaption(on ? "Sold Date From" : "Stock Added From");
  UniLAddedTo.setCaption(on ? "Sold Date To" : "Sold Added To");
  UniLAddedFrom.setFontColor(on ? kRed : kBlack);
  UniLAddedTo.setFontColor(on ? kRed : kBlack);
}

// Ticking Scrapped also ticks Compound and unticks Sold. Unticking it only restores the labels.
void TUniFormProcessStock::UniCBScrappedChange() {
  const bool on = UniCBScrapped.checked();
  if (on) {
    UniCBCompounded.setChecked(true);
    UniCBSold.setChecked(false);
  }
  UniLAddedFrom.setCaption(on ? "Scrap Date From" : "Stock Added From");
  UniLAddedTo.setCaption(on ? "Scrap Date To" : "Sold Added To");
  UniLAddedFrom.setFontColor(on ? kMagenta : kBlack);
  UniLAddedTo.setFontColor(on ? kMagenta : kBlack);
}

void TUniFormProcessStock::UniCBCompoundedChange() {
  const bool on = UniCBCompounded.checked();
  // With Compound unticked, Show All is disabled, so PrepWhereCond adds no exclusion of compound
  // members on its account.
  UniDBGStock.setColumnVisible("SimpleItems", on);
  UniCBShowInside.setEnabled(on);
  UniCBShowAll.setEnabled(on);
}

// ---------------------------------------------------------------- searches

void TUniFormProcessStock::UniBMultipleBarcodesClick() {
  // The flag is raised by Add Serials once it sends a list: a dialog closed without sending
  // leaves the grid's filters as they were.
  if (!SerialsList) SerialsList = std::make_unique<std::vector<std::string>>();
  // The list is made once and reused; PrepWhereCond empties it after each search.
  Brindlework().SerialsType = "ProcessStock";
  UniFormAddSerials().showModal();
}

void TUniFormProcessStock::UniBGoClick() {
  // Leading and trailing spaces and tabs are stripped and written back. An all-blank term becomes
  // empty and is still sent.
  std::string term = UniESearchTerm.text();
  const auto b = term.find_first_not_of(" \t"), e = term.find_last_not_of(" \t");
  term = b == std::string::npos ? "" : term.substr(b, e - b + 1);
  UniESearchTerm.setText(term);
  UniSPFindItem.close();
  UniSPFindItem.paramByName("searchvalue").setAsString(term);
  UniSPFindItem.paramByName("searchfield").setAsString(SearchField);
  // Exact Match (index 0) sends E; Contains, or no choice, sends C.
  UniSPFindItem.paramByName("searchtype").setAsString(UniCBSearchLike.itemIndex() == 0 ? "E" : "C");
  UniSPFindItem.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPFindItem.execProc();
  // The finder opens only with results; an empty search shows nothing and gives no message.
  if (UniSPFindItem.active() && !UniSPFindItem.isEmpty()) {
    UniPFinder.setVisible(true);
    UniPFinder.bringToFront();
  }
}

void TUniFormProcessStock::UniDBGFinderDblClick() {
  if (!UniSPFindItem.active() || UniSPFindItem.isEmpty()) return;
  // Members of a compound open the compound form modally and leave the finder open.
  if (!UniSPFindItem.field("componditembarcode").asString().empty()) {
    auto& members = UniFCompoundedItems();
    // The member found is the row picked, whichever field the search looked in.
    members.UniESearch.setText(UniSPFindItem.field("item_barcode").asString());
    members.UniEBarcode.setText(UniSPFindItem.field("componditembarcode").asString());
    members.showModal();
    return;
  }
  // A plain item is listed by barcode through the refresh path. If that listing throws, the finder
  // stays open.
  UniESearch.setText(UniSPFindItem.field("item_barcode").asString());
  UniBRefreshClick();
  UniPFinder.setVisible(false);
}

void TUniFormProcessStock::UniDBGRoleDblClick() {
  // A double-click with no role rows does nothing, so the form stays locked.
  if (!UniQueryRole.active() || UniQueryRole.isEmpty()) return;
  auto& mm = UniMainModule();
  // The chosen role and its person id go to the main module before the menu and controls come
  // back.
  mm.UpdateLoginRole(UniQueryRole.field("Roles_id").asInteger());
  mm.UpdateRespID(UniQueryRole.field("respperson_id").asInteger());
  // Every menu item is enabled here, whatever state it had before the picker.
  for (auto* item : UniMainMenu.items()) item->setEnabled(true);
  UniPRole.setVisible(false);
  LockForRolePicker(false);
}

// The role picker is modal: until a role is chosen nothing else of the form answers. The
// controls it disables are given back exactly as they were.
void TUniFormProcessStock::LockForRolePicker(bool on) {
  if (!on) {
    for (web::Control* c : RoleLocked) c->setEnabled(true);
    RoleLocked.clear();
    return;
  }
  // Controls inside UniPRole, found by walking up the parents, stay usable. Already-disabled
  // controls are not taken, so they stay disabled after unlocking, and a second lock adds nothing.
  for (web::Control* c : allControls()) {
    const web::Control* p = c;
    while (p && p != &UniPRole) p = p->parent();
    if (p || !c->enabled()) continue;
    c->setEnabled(false);
    RoleLocked.push_back(c);
  }
}
