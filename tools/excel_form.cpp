/*
 * Reads one sheet of an uploaded workbook, stores its rows in a per-company import table, and
 * turns chosen rows into item templates. A sheet is read whole in upCompleted, which fills the
 * grid, the memo, Source Fields and FieldNames. The mapping tab pairs sheet columns with item text
 * fields or with the quantity and records NameField and CountField. Creating the table copies the
 * grid into the database and opens UniQuery1 on it. Each row shown there is checked against
 * existing templates through a per-name cache, which fills or clears the Missing Pieces values.
 * UniBAddClick then validates them and sends one template to the stored procedure.
 */
#include "tools/excel_form.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "database/import_tables.h"
#include "platform/web/server_module.h"
#include "platform/workbook/workbook.h"
#include "session/export_xlsx.h"
#include "session/main_module.h"
#include "session/whole_number.h"
#include "tools/sample_documents.h"

namespace {

// Placeholder text in UniEdit1 and UniEdit2 meaning no field is chosen; UniButton7Click refuses
// while it is there and writes it back after each mapping.
constexpr const char* kNotSet = "Not Set";
// Target written for a quantity mapping: UniBDoneClick looks for it in Mapped Fields, and
// UniBRemoveClick keeps it out of ZORV Fields.
constexpr const char* kQuantityField = "Quantity Field";
// Separator between source and target in each Mapped Fields line; UniBRemoveClick splits a line at
// its first occurrence.
constexpr const char* kArrow = " --> ";
// One sheet is read into the session's memory: caps that keep a hostile upload from taking it.
constexpr std::size_t kMaxSheetRecords = 100'000;
constexpr std::size_t kMaxSheetColumns = 256;
constexpr int kGridPageRows = 15;
// With 13 row errors, 10 are listed and the message ends with "... and 3 more rows".
constexpr std::size_t kMaxRowErrorsShown = 10;

// Read at each call, so every list, check and procedure uses the company of the user signed in to
// this session.
int companyId() { return UniMainModule().UserRecord.Companyid; }

// Scratch folder for the workbook reader and the sample workbook; an empty path when serverModule
// throws logic_error.
std::filesystem::path tempFolder() {
  try {
    return web::serverModule().tempFolderPath;
  } catch (const std::logic_error&) {
    return {};   // no server module in this process (tests)
  }
}

// "1,250" becomes "1250" so that data::wholeNumber can read it.
std::string withoutCommas(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ','), s.end());
  return s;
}

// An empty result means the text is not a number, and UniBAddClick refuses to send anything.
std::optional<double> numberOf(const std::string& text) { return typedNumber(text); }

// Removes only the first equal item and leaves the list as it was when the text is absent.
void removeItem(web::ListBox& list, const std::string& text) {
  std::vector<std::string> items = list.items();
  const auto it = std::find(items.begin(), items.end(), text);
  if (it == items.end()) return;
  items.erase(it);
  list.setItems(std::move(items));
}

}  // namespace

TUniFormExcel& UniFormExcel() { return web::formOf<TUniFormExcel>(); }

// Binds every query and procedure to the main module's connection and wires each control to its
// handler.
TUniFormExcel::TUniFormExcel(web::Session& s)
    : Form(s, "TUniFormExcel"),
      UniQItem(&UniMainModule().uniconn, "Select top 1 * from Item "),
      UniQuery1(&UniMainModule().uniconn),
      UniSPDropTable(&UniMainModule().uniconn, "UNIGUI_usp_fetch_Table_name;1"),
      UniQCategory(&UniMainModule().uniconn, "Select category_id, category_name, company_id from category \nwhere company_id = :compid"),
      UniQSubCat(&UniMainModule().uniconn, "Select category_id, Subcategory_name, subcategory_id, company_id from subcategory"),
      UniQTemplate(&UniMainModule().uniconn,
                   "Select subcategory_id, itemtemplate_name, itemtemplate_id, category_type from itemtemplate"),
      UniQSCLocation(&UniMainModule().uniconn,
                     "Select Sclocation_name, SClocation_id, company_id from sclocation where company_id = :companyid"),
      UniQR2Verbage(&UniMainModule().uniconn, "select * from UNIGUI_R2_values where r2type = 'V'"),
      UniQR2Condition(&UniMainModule().uniconn, "select * from UNIGUI_R2_values where r2type = 'C'"),
      UniQR2Function(&UniMainModule().uniconn, "select * from UNIGUI_R2_values where r2type = 'P'"),
      UniQUOM(&UniMainModule().uniconn, "Select * from salesuom where company_id = :compid"),
      UniQBCLayout(&UniMainModule().uniconn, "Select BClayout_id, bclayout_name, company_id from BCLayout where\ncompany_id = :compid"),
      // The id is compared as text: the first import field may hold anything.
      UniQCheckTemplate(&UniMainModule().uniconn,
                        "Select * from Itemtemplate\nWhere Company_id = :compid AND\n"
                        "CAST(Itemtemplate_id AS VARCHAR(20)) = :Template"),
      UniQTemplateValues(&UniMainModule().uniconn,
                         "Select Target_value, Categorydet_desc,\nweight, uom, internal_value_each, Processing_cost, "
                         "incoming,\noutgoing, carbon_footprint, R2V3Verbage, R2cosmeticDescription,\n"
                         "R2ProductFunctionality, dimensions from \nItemTemplate where itemtemplate_id = :Templateid"),
      UniSPGetJob(&UniMainModule().uniconn, "usp_fetch_job_customer"),
      UniSTemplateExists(&UniMainModule().uniconn, "usp_fetch_template_exists;1"),
      UniSPAddTemplatePlus(&UniMainModule().uniconn, "UNIGUI_add_template_and_item;1") {
  setCaption("Import from Excel Utility");
  // Hiding keeps the sheet, mappings and table on the form for the next showing.
  closeAction = web::CloseAction::Hide;
  setClientSize(1100, 760);
  setLayout(web::Layout::Column);
  UniPageControl1.setFlex(1);
  for (auto* t : {&UniTSCapture, &UniTSMapData, &UniTSMissing, &UniTSNewTable}) t->setLayout(web::Layout::Column);
  for (auto* p : {&UniPCaptureTop, &UniPDocs, &UniPLists, &UniPMap, &UniPCurrent, &UniPCatalogue, &UniPJob, &UniPR2,
                  &UniPNumbers, &UniPDetails, &UniPFlags, &UniPCreate})
    p->setLayout(web::Layout::Row);

  // Capture Data
  UniETabName.setFieldLabel("Default Tab Name");
  UniETabName.setEnabled(false);
  UniBUpload.setEnabled(false);
  UniBUpload.accept = ".xlsx,.xlsm,.xls";
  // With no fixed rows, grid row r holds record r, which upCompleted writes and
  // UniButtonCreateClick reads back.
  UniStringGrid1.fixedRows = 0;
  UniStringGrid1.pageSize = kGridPageRows;
  UniMemo1.setReadOnly(true);
  UniMemo1.setHeight(110);
  UniButton2.onClick = [this] { UniButton2Click(); };
  UniBUpload.onCompleted = [this](const std::string& name, const std::string& bytes, const std::string&) {
    upCompleted(name, bytes);
  };
  UniButton1.onClick = [this] { UniButton1Click(); };
  UniButton4.onClick = [this] { UniButton4Click(); };
  // "Close Sheet", "Close Doc" and "Read Doc" have nothing to do: the documents are sent whole.
  UniButton3.onClick = [] {};
  UniButton5.onClick = [] {};

  // Map Data
  UniLBSource.setFieldLabel("Source Fields");
  UniLBZorv.setFieldLabel("ZORV Fields");
  UniLBMapped.setFieldLabel("Mapped Fields");
  for (auto* l : {&UniLBSource, &UniLBZorv, &UniLBMapped}) l->visibleRows = 14;
  UniEdit1.setReadOnly(true);
  UniEdit2.setReadOnly(true);
  UniBRemove.setVisible(false);
  UniLBSource.onDblClick = [this] { UniLBSourceDblClick(); };
  UniLBZorv.onDblClick = [this] { UniLBZorvDblClick(); };
  UniButton7.onClick = [this] { UniButton7Click(); };
  UniLBMapped.onClick = [this] { UniLBMappedClick(); };
  UniBRemove.onClick = [this] { UniBRemoveClick(); };
  UniBDone.onClick = [this] { UniBDoneClick(); };

  // Create Table
  UniEditTableName.setFieldLabel("Table Name");
  UniCBDropTable.setReadOnly(true);
  UniButtonCreate.setScreenMask("Creating the table...");
  UniButtonCreate.onClick = [this] { CreateTableAndShowFirstRow(); };
  UniQuery1.readOnly = true;
  UniDBGImport.setDataSource(&UniDSImport);
  UniDBGImport.checkBoxSelect = true;
  UniDBGImport.pageSize = 20;
  UniDBGImport.setFlex(1);
  UniQuery1.afterScroll = [this](data::Dataset&) { UniQuery1AfterScroll(); };
  // Colours a row green when its name column names an existing template; the cache in
  // checkTemplate means each distinct name calls the procedure once.
  UniDBGImport.onDrawColumnCell = [this](const web::GridRow& row, int, web::CellAttribs& a) {
    if (NameField.empty() || !UniQuery1.findField(NameField)) return;
    if (checkTemplate(row.text(NameField)).resultstr == "TRUE") a.fontColor = web::colors::Green;
  };

  // Missing Pieces
  UniDBEFirstField.setFieldLabel("First Import Field");
  UniDBESecondField.setFieldLabel("Second Import Field");
  UniDBEThirdField.setFieldLabel("Third Import Field");
  UniDBEFirstField.onChange = [this] { UniDBEFirstFieldChange(); };
  UniDBComboCat.setFieldLabel("Select Category");
  UniDBComboSubcat.setFieldLabel("Select Subcategory");
  UniDBLCBTemplate.setFieldLabel("Select Template");
  UniDBLCBTemplate.setEnabled(false);
  UniCBMap.setEnabled(false);
  UniCBForceTemplate.onChange = [this] { UniCBForceTemplateChange(); };
  UniCBMap.onChange = [this] { UniCBForceTemplateChange(); };
  UniECustomer.setFieldLabel("Customer #");
  UniEJobno.setFieldLabel("Job #");
  UniEJobno.onChange = [this] { UniEJobnoChange(); };
  UNiDBLCBLocation.setFieldLabel("Origin Location");
  UniCBDataStatus.setFieldLabel("Data Status");
  UniECompoundName.setFieldLabel("Compounded Item Name");
  UniECompoundName.setVisible(false);
  UniCBCompounded.onChange = [this] { UniCBCompoundedChange(); };
  UniDBLCBVerbage.setFieldLabel("Select R2Verbage");
  UniDBLCBCondition.setFieldLabel("Select R2 Condition");
  UniDBLCBFunction.setFieldLabel("Select R2 Functionality");
  UniEQuantity.setFieldLabel("Quantity");
  UniEWeight.setFieldLabel("Weight");
  UniEPurchase.setFieldLabel("Purchase Price");
  UniEProcessCost.setFieldLabel("Cost To Process");
  UniECarbon.setFieldLabel("Carbon Footprint");
  UniETargetPrice.setFieldLabel("Target Sales $");
  UniDBLCBUnits.setFieldLabel("Unit of Measure");
  UniDBLCBBarcode.setFieldLabel("Barcode Layout");
  UniEDimensions.setFieldLabel("Dimensions");
  UniEDimensions.setEmptyText("L x W x H");
  UniETemplateName.setFieldLabel("Suggested Template Name");
  UniComboBox1.setFieldLabel("Scrap or Sale");
  UniMDescription.setFieldLabel("Description");
  UniBAdd.onClick = [this] { UniBAddClick(); };

  // The company of every list is the session's, set as it opens.
  auto company = [](data::Query& q, const char* param) {
    // The company id is read at each open, not at construction; q and param refer to form members
    // and string literals, which outlive the handler.
    q.beforeOpen = [&q, param](data::Dataset&) { q.paramByName(param).setAsInteger(companyId()); };
  };
  company(UniQCategory, "compid");
  company(UniQUOM, "compid");
  company(UniQBCLayout, "compid");
  company(UniQSCLocation, "companyid");
  // Master-detail: subcategories follow the current category row, and templates follow the current
  // subcategory row.
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  UniQTemplate.setMaster(&UniQSubCat, "subcategory_id", "subcategory_id");
  UniDBComboCat.setListSource(&UniDSCategory, "category_id", "category_name");
  // Choosing moves the list, and the detail lists below it follow at once.
  UniDBComboCat.onChange = [] {};
  UniDBComboSubcat.onChange = [] {};
  UniDBComboSubcat.setListSource(&UniDSSubCat, "subcategory_id", "Subcategory_name");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "itemtemplate_id", "itemtemplate_name");
  UNiDBLCBLocation.setListSource(&UniDSLocation, "SClocation_id", "Sclocation_name");
  UniDBLCBVerbage.setListSource(&UniDSR2Verbage, "r2description", "r2description");
  UniDBLCBCondition.setListSource(&UniDSR2Condition, "r2description", "r2description");
  UniDBLCBFunction.setListSource(&UniDSR2Function, "r2description", "r2description");
  UniDBLCBUnits.setListSource(&UniDSUOM, "UOM_NAME", "UOM_NAME");
  UniDBLCBBarcode.setListSource(&UniDSBCLayout, "BClayout_id", "bclayout_name");

  UniPageControl1.onChange = [this] { UniPageControl1Change(); };
  onCreate = [this] { UniFormCreate(); };
}

// Resets the quantity flag and reads the item register's column list from a one-row query.
void TUniFormExcel::UniFormCreate() {
  CountSet = false;
  // Item fields a sheet column can be mapped onto: the register's text columns. (The backends
  // report a sized case-insensitive text column differently, so every text type counts.)
  UniQItem.open();
  std::vector<std::string> names;
  for (int i = 0; i < UniQItem.fieldCount(); ++i)
    if (data::isTextType(UniQItem.fieldAt(i).type())) names.push_back(UniQItem.fieldAt(i).name());
  UniQItem.close();
  UniLBZorv.setItems(std::move(names));
  UniPageControl1.setActivePage(UniTSCapture);
  UniMemo1.clear();
}

// ---------------------------------------------------------------- reading a sheet

void TUniFormExcel::UniButton2Click() {
  // Tab name and upload are enabled only after this button, and a tab name typed here is the sheet
  // readSheet looks for.
  UniETabName.setEnabled(true);
  UniBUpload.setEnabled(true);
}

// FieldNames runs parallel to the headings and holds the cleaned names used as the import table's
// columns.
void TUniFormExcel::GetTempDataFieldNames(const std::vector<std::string>& names) {
  FieldNames.clear();
  for (const auto& n : names) FieldNames.push_back(db::imports::cleanName(n));
}

void TUniFormExcel::upCompleted(const std::string& fileName, const std::string& bytes) {
  // A blank file name means no file was chosen: nothing is read.
  if (data::trimmed(fileName).empty()) return;
  switch (workbook::kindOfName(fileName)) {
    case workbook::NameKind::Other:
      showMessage("Only workbooks (.xlsx, .xlsm, .xls) can be read: \"" + fileName + "\" is none.");
      return;
    case workbook::NameKind::BinaryWorkbook:
      showMessage("Binary workbooks (.xlsb) cannot be read; save it as .xlsx.");
      return;
    case workbook::NameKind::Workbook:
      break;
  }

  // The sheet is read whole before anything on the form changes: a refused workbook leaves the
  // last one's grid, lists and columns as they were.
  std::vector<std::string> headings;
  std::vector<int> columns;   // sheet column of each field
  std::vector<std::vector<std::string>> records;
  try {
    workbook::Limits limits;
    // One extra row for the headings: 100,001 sheet rows are the headings plus 100,000 records.
    limits.maxRows = kMaxSheetRecords + 1;
    limits.maxColumns = kMaxSheetColumns;
    // Cap on the unpacked size of the workbook, 256 MiB.
    limits.maxInflatedBytes = 256ull << 20;
    std::size_t lastRow = 0;
    bool headingsRead = false;
    workbook::readSheet(
        bytes, data::trimmed(UniETabName.text()),
        [&](std::size_t row, std::vector<std::string>& cells) {
          // Columns with a blank heading are skipped; columns keeps each kept heading's sheet
          // index, for example headings in A and C give {0, 2}.
          if (row == 0) {
            for (std::size_t c = 0; c < cells.size(); ++c)
              if (!data::trimmed(cells[c]).empty()) {
                headings.push_back(cells[c]);
                columns.push_back(static_cast<int>(c));
              }
            headingsRead = true;
            return;
          }
          // Rows before the heading row, or a sheet whose first row has no headings, add no
          // records.
          if (!headingsRead || headings.empty()) return;
          // Rows without any value between used rows are records too (empty ones).
          records.resize(row - 1, std::vector<std::string>(headings.size()));
          std::vector<std::string> rec(headings.size());
          for (std::size_t f = 0; f < columns.size(); ++f)
            if (static_cast<std::size_t>(columns[f]) < cells.size()) rec[f] = std::move(cells[static_cast<std::size_t>(columns[f])]);
          records.push_back(std::move(rec));
          lastRow = row;
        },
        tempFolder(), limits);
    (void)lastRow;
    if (headings.empty()) throw workbook::WorkbookError("The sheet has no column headings in its first row.");
    std::vector<std::string> cleaned;
    for (const auto& h : headings) cleaned.push_back(db::imports::cleanName(h));
    // Cleaned heading names are checked before anything is shown, so a rejected set of columns
    // ends in the message below and changes nothing.
    db::imports::checkColumns(cleaned);
  } catch (const std::exception& e) {
    showMessage(e.what());
    return;
  }

  BaseName = db::imports::baseName(fileName);
  const int rowCount = static_cast<int>(records.size());
  UniLRowCount.setCaption("There are " + std::to_string(rowCount) + " Records in Memory");
  UniLRowCount.setFontColor(web::colors::Green);

  // Columns are dropped before the row count changes, and are then rebuilt to the new heading
  // count.
  UniStringGrid1.setColCount(0);
  UniStringGrid1.setRowCount(rowCount);
  UniStringGrid1.setColCount(static_cast<int>(headings.size()));
  UniStringGrid1.setPage(0);
  for (int c = 0; c < static_cast<int>(headings.size()); ++c)
    UniStringGrid1.setColumnTitle(c, headings[static_cast<std::size_t>(c)], web::rgb(255, 255, 255));
  for (const auto& h : headings) UniLBSource.addItem(h);
  GetTempDataFieldNames(headings);

  // Each record becomes one comma-joined memo line; a cell is appended to the memo before it is
  // moved into the grid, so the move does not empty it first.
  std::string memo;
  for (int r = 0; r < rowCount; ++r) {
    auto& rec = records[static_cast<std::size_t>(r)];
    for (std::size_t c = 0; c < rec.size(); ++c) {
      memo += (c ? "," : "") + rec[c];
      UniStringGrid1.setCell(static_cast<int>(c), r, std::move(rec[c]));
    }
    memo += '\n';
  }
  UniMemo1.setText(std::move(memo));
  UniPageControl1.setActivePage(UniTSMapData);
  UniEditTableName.setText("Import_" + BaseName);
}

// ---------------------------------------------------------------- mapping

void TUniFormExcel::UniLBSourceDblClick() {
  // itemIndex is negative when nothing is selected.
  const int i = UniLBSource.itemIndex();
  if (i < 0) return;
  UniEdit1.setText(UniLBSource.items()[static_cast<std::size_t>(i)]);
  SourceIndex = i;
}

void TUniFormExcel::UniLBZorvDblClick() {
  const int i = UniLBZorv.itemIndex();
  if (i < 0) return;
  UniEdit2.setText(UniLBZorv.items()[static_cast<std::size_t>(i)]);
  ZORVIndex = i;
}

void TUniFormExcel::UniButton7Click() {
  const std::string source = UniEdit1.text();
  const std::string target = UniEdit2.text();
  if (source == kNotSet) {
    showMessage("Choose a source field first: double-click it in Source Fields.");
    return;
  }
  // A quantity mapping takes no ZORV field: CountField is the cleaned source name, so it matches
  // the import table column built from the same heading.
  if (UniCBQuantity.checked()) {
    UniLBMapped.addItem(source + kArrow + kQuantityField);
    UniEQuantity.setText(kQuantityField);
    UniEQuantity.setReadOnly(true);
    UniEQuantity.setFontColor(web::colors::Red);
    CountField = db::imports::cleanName(data::trimmed(source));
    CountSet = true;
  } else {
    if (target == kNotSet) {
      showMessage("Choose a ZORV field to map \"" + source + "\" to: double-click it in ZORV Fields.");
      return;
    }
    UniLBMapped.addItem(source + kArrow + target);
    // ITEM_NAME is matched regardless of case; NameField is cleaned the same way as the table
    // columns, so findField can locate it later.
    if (data::iequals(target, "ITEM_NAME")) {
      UniETemplateName.setText(source);
      UniETemplateName.setFontColor(web::colors::Red);
      NameField = db::imports::cleanName(source);
    }
    // A quantity line takes no item field, so only a field line removes its target.
    removeItem(UniLBZorv, target);
  }
  removeItem(UniLBSource, source);
  UniEdit1.setText(kNotSet);
  UniEdit2.setText(kNotSet);
}

void TUniFormExcel::UniLBMappedClick() {
  // The remove button appears only when the clicked line is selected.
  if (UniLBMapped.itemIndex() >= 0 && UniLBMapped.selected(UniLBMapped.itemIndex())) UniBRemove.setVisible(true);
}

// A line such as "Qty --> Quantity Field" returns only "Qty" to Source Fields; a field line also
// returns its target to ZORV Fields, at the end of the list.
void TUniFormExcel::UniBRemoveClick() {
  const int i = UniLBMapped.itemIndex();
  if (i < 0) {
    showMessage("Choose the mapping to remove in Mapped Fields.");
    return;
  }
  std::vector<std::string> lines = UniLBMapped.items();
  const std::string line = lines[static_cast<std::size_t>(i)];
  lines.erase(lines.begin() + i);
  UniLBMapped.setItems(std::move(lines));
  const auto arrow = line.find(kArrow);
  const std::string source = line.substr(0, arrow);
  const std::string target = arrow == std::string::npos ? std::string() : line.substr(arrow + std::string(kArrow).size());
  UniLBSource.addItem(source);
  if (!target.empty() && target != kQuantityField) UniLBZorv.addItem(target);
  UniBRemove.setVisible(false);
}

// Stops at the first quantity line, which sets CountSet. Otherwise it warns about the quantity
// and, when nothing is mapped, also warns and clears CountSet.
void TUniFormExcel::UniBDoneClick() {
  for (const auto& line : UniLBMapped.items())
    if (line.find(kQuantityField) != std::string::npos) {
      CountSet = true;
      return;
    }
  if (!CountSet) showMessage("You have not set the Quantity Parameter");
  if (UniLBMapped.items().empty()) {
    showMessage("You must map the source and target fieldss");
    CountSet = false;
  }
}

// ---------------------------------------------------------------- the import table

void TUniFormExcel::UniButtonCreateClick() {
  // Sets CreatingTable for the whole call, including early returns and exceptions, so scroll
  // events while the table is reopened skip template checks.
  struct Creating {
    bool& flag;
    explicit Creating(bool& f) : flag(f) { flag = true; }
    ~Creating() { flag = false; }
  } creating(CreatingTable);

  std::string typed(data::trimmed(UniEditTableName.text()));
  // A blank name falls back to the workbook's base name.
  if (typed.empty()) typed = BaseName;
  const std::string cleaned = db::imports::cleanName(typed);
  UniEditTableName.setText(cleaned);
  if (FieldNames.empty()) {
    showMessage("Read a sheet first: there are no columns to create the table with.");
    return;
  }

  // Rows come back from the grid cells, FieldNames.size() cells per row.
  std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(UniStringGrid1.rowCount()));
  for (int r = 0; r < UniStringGrid1.rowCount(); ++r)
    for (int c = 0; c < static_cast<int>(FieldNames.size()); ++c) rows[static_cast<std::size_t>(r)].push_back(UniStringGrid1.cell(c, r));

  auto& conn = UniMainModule().uniconn;
  db::imports::FillResult result;
  std::string name;
  try {
    // A refused name is reported before anything is dropped.
    name = db::imports::checkedTableName(cleaned);
  } catch (const std::exception& e) {
    showMessage(std::string("Error creating table: ") + e.what());
    return;
  }
  // The table on show may be the one replaced: nothing may still be reading it.
  UniQuery1.close();
  try {
    // Drop, create and fill stand or fall together: a failed creation keeps the earlier table.
    data::Transaction tx(conn);
    UniSPDropTable.close();
    UniSPDropTable.paramByName("tablename").setAsString(name);
    UniSPDropTable.paramByName("company_id").setAsInteger(companyId());
    UniSPDropTable.execProc();
    result = db::imports::createAndFill(conn, companyId(), name, FieldNames, rows);
    tx.commit();
  } catch (const std::exception& e) {
    showMessage(std::string("Error creating table: ") + e.what());
    // A failure reopens the table made earlier on this form; an error while reopening it is
    // ignored.
    if (!ImportTable.empty()) {
      try {
        UniQuery1.open();   // the earlier table, kept
      } catch (const std::exception&) {
      }
    }
    return;
  }
  // Row errors from the fill are only reported: the table is kept and opened below.
  if (!result.errors.empty()) {
    std::string text;
    for (std::size_t i = 0; i < result.errors.size() && i < kMaxRowErrorsShown; ++i) text += (i ? "\n" : "") + result.errors[i];
    if (result.errors.size() > kMaxRowErrorsShown)
      text += "\n... and " + std::to_string(result.errors.size() - kMaxRowErrorsShown) + " more rows";
    showMessage(text);
  }
  ImportTable = result.physical;
  // Cached template answers are cleared, so rows of the new table get fresh lookups.
  templateChecks_.clear();
  try {
    UniQuery1.setSql(db::imports::selectAll(ImportTable));
    UniQuery1.open();
  } catch (const std::exception& e) {
    showMessage(std::string("Error retrieving data: ") + e.what());
  }
}

// The table opens while CreatingTable is set, so the first row's check waits until the guard ends
// and is made here.
void TUniFormExcel::CreateTableAndShowFirstRow() {
  UniButtonCreateClick();
  // The first row's template check was left out while the table was made.
  if (UniQuery1.active()) UniQuery1AfterScroll();
}

// ---------------------------------------------------------------- row completion

std::string TUniFormExcel::rowText(const std::string& column) const {
  // Query access is non-const, hence the cast. The result is "" for an empty column name, a closed
  // or empty table, or a column the table lacks.
  auto& q = const_cast<data::Query&>(UniQuery1);
  if (column.empty() || !q.active() || q.isEmpty()) return {};
  data::Field* f = q.findField(column);
  return f ? f->asString() : std::string();
}

// Answers are cached per name. A name the procedure returns no row for keeps empty strings, so its
// resultstr is never "TRUE", and that answer is cached too.
const TUniFormExcel::TemplateCheck& TUniFormExcel::checkTemplate(const std::string& name) {
  const auto found = templateChecks_.find(name);
  if (found != templateChecks_.end()) return found->second;
  TemplateCheck check;
  UniSTemplateExists.close();
  UniSTemplateExists.paramByName("company_id").setAsInteger(companyId());
  UniSTemplateExists.paramByName("itemtemplate_name").setAsString(name);
  UniSTemplateExists.execProc();
  if (UniSTemplateExists.active() && !UniSTemplateExists.isEmpty()) {
    check.resultstr = UniSTemplateExists.field("resultstr").asString();
    check.categoryId = UniSTemplateExists.field("category_id").asString();
    check.subcategoryId = UniSTemplateExists.field("subcategory_id").asString();
    check.templateId = UniSTemplateExists.field("itemtemplate_id").asString();
  }
  UniSTemplateExists.close();
  return templateChecks_.emplace(name, std::move(check)).first->second;
}

// Runs on every row move. With a mapped name column it shows whether the row's template exists and
// fills or clears the values. The quantity and name boxes follow the row in either case.
void TUniFormExcel::UniQuery1AfterScroll() {
  if (!UniQuery1.active() || UniQuery1.isEmpty()) {
    UniLIsTemplate.setCaption("No Record Selected");
    UniLIsTemplate.setFontColor({});
    return;
  }
  const std::string name = rowText(NameField);
  if (!CreatingTable && !NameField.empty() && UniQuery1.findField(NameField)) {
    const TemplateCheck& check = checkTemplate(name);
    if (check.resultstr == "TRUE") {
      UniLIsTemplate.setCaption("Template Exists");
      UniLIsTemplate.setFontColor(web::colors::Green);
      SetValues();
    } else {
      UniLIsTemplate.setCaption("Template DOES NOT Exist");
      UniLIsTemplate.setFontColor(web::colors::Red);
      UniDBComboCat.clear();
      UniDBComboSubcat.clear();
      UniDBLCBTemplate.clear();
      ClearValues();
    }
  }
  // The quantity box shows the row's quantity without thousands separators.
  if (!CountField.empty() && UniQuery1.findField(CountField)) UniEQuantity.setText(withoutCommas(rowText(CountField)));
  UniETemplateName.setText(name);
  UniECompoundName.setText("Compounded_" + name);
}

// Keys are set from the top of the chain down: category first, so the subcategory list (its
// detail) holds the row's subcategory before that key is set, and the same for the template.
void TUniFormExcel::SetValues() {
  const TemplateCheck& check = checkTemplate(rowText(NameField));
  UniQCategory.open();
  UniDBComboCat.setKeyValue(check.categoryId);
  UniQSubCat.open();
  UniDBComboSubcat.setKeyValue(check.subcategoryId);
  UniQTemplate.open();
  UniDBLCBTemplate.setKeyValue(check.templateId);

  UniQTemplateValues.close();
  UniQTemplateValues.paramByName("Templateid").setAsString(check.templateId);
  UniQTemplateValues.open();
  if (!UniQTemplateValues.isEmpty()) {
    auto text = [this](const char* f) { return UniQTemplateValues.field(f).asString(); };
    auto number = [this](const char* f) {
      const auto& fld = UniQTemplateValues.field(f);
      // A null number shows as "0", and a present one is formatted with data::formatFloat.
      return fld.isNull() ? std::string("0") : data::formatFloat(fld.asFloat());
    };
    // The purchase price is not read from the template and starts at 0.
    UniEPurchase.setText("0");
    UniEProcessCost.setText(number("Processing_cost"));
    UniEDimensions.setText(text("dimensions"));
    UniECarbon.setText(number("carbon_footprint"));
    UniETargetPrice.setText(number("Target_value"));
    UniMDescription.setText(text("Categorydet_desc"));
    UniCBIncoming.setChecked(text("incoming") == "Y");
    UniCBOutgoing.setChecked(text("outgoing") == "Y");
    // The R2 and unit lists are opened before their keys are set, so the keys can be found in
    // them.
    for (auto* l : {&UniQR2Verbage, &UniQR2Condition, &UniQR2Function, &UniQUOM}) l->open();
    UniDBLCBVerbage.setKeyValue(text("R2V3Verbage"));
    UniDBLCBCondition.setKeyValue(text("R2cosmeticDescription"));
    UniDBLCBFunction.setKeyValue(text("R2ProductFunctionality"));
    UniDBLCBUnits.setKeyValue(text("uom"));
  }
  UniQTemplateValues.close();
}

// The number boxes get "0" rather than blank, so UniBAddClick's number checks accept them until
// they are changed.
void TUniFormExcel::ClearValues() {
  UniEQuantity.setText({});
  UniEDimensions.setText({});
  for (auto* e : {&UniEPurchase, &UniEProcessCost, &UniECarbon, &UniETargetPrice}) e->setText("0");
  UniMDescription.clear();
  UniCBIncoming.setChecked(false);
  UniCBOutgoing.setChecked(false);
}

// Only entering Missing Pieces does work: it opens every lookup list and binds the first import
// columns to the three field boxes.
void TUniFormExcel::UniPageControl1Change() {
  if (UniPageControl1.activePage() != &UniTSMissing) return;
  for (auto* q : {&UniQCategory, &UniQSubCat, &UniQTemplate, &UniQSCLocation, &UniQR2Condition, &UniQR2Function,
                  &UniQUOM, &UniQR2Verbage, &UniQBCLayout})
    q->open();
  if (UniQuery1.active() && !UniQuery1.isEmpty()) {
    // Up to the first three columns of the import table (a narrower table binds fewer).
    web::DBEdit* edits[] = {&UniDBEFirstField, &UniDBESecondField, &UniDBEThirdField};
    for (int i = 0; i < 3; ++i) {
      // With a two-column table the third box is unbound.
      if (i < UniQuery1.fieldCount()) edits[i]->setDataSource(&UniDSImport, UniQuery1.fieldAt(i).name());
      else edits[i]->setDataSource(nullptr, {});
    }
  }
}

// Looks the job up only for more than four characters that form a whole number: "1234" is ignored,
// and "12345" is looked up.
void TUniFormExcel::UniEJobnoChange() {
  const std::string text(data::trimmed(UniEJobno.text()));
  if (text.size() <= 4) return;
  const auto job = data::wholeNumber(text);
  if (!job) return;
  UniSPGetJob.close();
  UniSPGetJob.paramByName("jobno").setAsInteger(*job);
  UniSPGetJob.paramByName("company_id").setAsInteger(companyId());
  UniSPGetJob.execProc();
  if (UniSPGetJob.active() && !UniSPGetJob.isEmpty()) {
    UniECustomer.setText(UniSPGetJob.field("customer_id").asString());
    UniECustomer.setFontColor(web::colors::Green);
    UniQSCLocation.open();
    UNiDBLCBLocation.setKeyValue(UniSPGetJob.field("sclocation_id").asString());
    UNiDBLCBLocation.setFontColor(web::colors::Green);
    UniEJobno.setFontColor(web::colors::Green);
  }
  UniSPGetJob.close();
}

// Checks the first field's text against template ids as text, so non-numeric text only finds
// nothing.
void TUniFormExcel::UniDBEFirstFieldChange() {
  const std::string text = UniDBEFirstField.text();
  UniETemplateName.setText(text);
  UniQCheckTemplate.close();
  UniQCheckTemplate.paramByName("compid").setAsInteger(companyId());
  UniQCheckTemplate.paramByName("Template").setAsString(text);
  UniQCheckTemplate.open();
  if (UniQCheckTemplate.isEmpty()) showMessage("No Template Exists");
  UniQCheckTemplate.close();
}

// Unchecking disables the template box but leaves UniCBMap as it is.
void TUniFormExcel::UniCBForceTemplateChange() {
  if (UniCBForceTemplate.checked()) {
    UniDBLCBTemplate.setEnabled(true);
    UniCBMap.setEnabled(true);
  } else {
    UniDBLCBTemplate.setEnabled(false);
  }
}

// Compounded items show the compound name in place of the data status.
void TUniFormExcel::UniCBCompoundedChange() {
  const bool on = UniCBCompounded.checked();
  UniECompoundName.setVisible(on);
  UniCBDataStatus.setVisible(!on);
}

// Checks the table, the mapped name and quantity columns, the quantity range and every number and
// job text before setting any parameter, then calls the add procedure once.
void TUniFormExcel::UniBAddClick() {
  if (!UniQuery1.active() || UniQuery1.isEmpty()) {
    showMessage("Create the import table and choose one of its rows first.");
    return;
  }
  if (NameField.empty() || !UniQuery1.findField(NameField)) {
    showMessage("Map a sheet column to ITEM_NAME first: it names the template.");
    return;
  }
  if (CountField.empty() || !UniQuery1.findField(CountField)) {
    showMessage("Map the quantity column first (Indicates Quantity Value).");
    return;
  }
  // The quantity and the name come from the import row; every number is read before anything
  // is written, so a typing slip books nothing.
  const std::string qtyText = withoutCommas(rowText(CountField));
  const auto qty = data::wholeNumber(qtyText);
  // "1,500" reads as 1500 and is refused; "0" is refused as well.
  if (!qty || *qty < 1 || *qty > 1000) {
    showMessage("The quantity must be a whole number from 1 to 1000: \"" + qtyText + "\"");
    return;
  }
  struct Amount {
    web::Edit& box;
    const char* what;
    const char* param;
  };
  const Amount amounts[] = {{UniEWeight, "Weight", "weight"},
                            {UniEPurchase, "Purchase Price", "purchaseprice"},
                            {UniEProcessCost, "Cost To Process", "processing_cost"},
                            {UniECarbon, "Carbon Footprint", "carbon_footprint"},
                            {UniETargetPrice, "Target Sales $", "target_value"}};
  std::vector<std::pair<const char*, double>> values;
  for (const auto& a : amounts) {
    const auto d = numberOf(a.box.text());
    if (!d) {
      showMessage(std::string(a.what) + " must be a number: \"" + a.box.text() + "\"");
      return;
    }
    values.emplace_back(a.param, *d);
  }
  const std::string jobText(data::trimmed(UniEJobno.text()));
  const auto job = data::wholeNumber(jobText);
  // An empty job is allowed and sent as null; non-empty text that is not a whole number is
  // refused.
  if (!jobText.empty() && !job) {
    showMessage("Job # must be a job number: \"" + jobText + "\"");
    return;
  }

  auto& sp = UniSPAddTemplatePlus;
  sp.close();
  // A key that is not a whole number, empty included, is sent as 0.
  auto id = [](const web::DBLookupComboBox& c) { return data::wholeNumber(c.keyValue()).value_or(0); };
  const std::string name = rowText(NameField);
  sp.paramByName("category_id").setAsInteger(id(UniDBComboCat));
  sp.paramByName("subcategory_id").setAsInteger(id(UniDBComboSubcat));
  sp.paramByName("itemtemplate_name").setAsString(name);
  sp.paramByName("customer_id").clear();
  sp.paramByName("originlocation_id").setAsInteger(id(UNiDBLCBLocation));
  sp.paramByName("datastatus").setAsString(UniCBDataStatus.text());
  sp.paramByName("r2v3veribage").setAsString(UniDBLCBVerbage.text());
  sp.paramByName("r2cosmeticdescription").setAsString(UniDBLCBCondition.text());
  sp.paramByName("r2productfunctionality").setAsString(UniDBLCBFunction.text());
  sp.paramByName("quantity").setAsInteger(*qty);
  sp.paramByName("serialno").clear();
  if (job) sp.paramByName("jobno").setAsInteger(*job);
  else sp.paramByName("jobno").clear();
  // The five amounts go in the order of amounts, each under its procedure parameter name.
  for (const auto& [param, v] : values) sp.paramByName(param).setAsFloat(v);
  sp.paramByName("uom").setAsString(UniDBLCBUnits.text());
  sp.paramByName("dimension").setAsString(UniEDimensions.text());
  sp.paramByName("resalescrap").setAsString(UniCBResale.checked() ? "Y" : "N");
  sp.paramByName("bclayout_id").setAsInteger(id(UniDBLCBBarcode));
  sp.paramByName("incoming").setAsString(UniCBIncoming.checked() ? "Y" : "N");
  sp.paramByName("outgoing").setAsString(UniCBOutgoing.checked() ? "Y" : "N");
  sp.paramByName("item_description").setAsString(UniMDescription.text());
  // The compound name is sent only for a compounded item, otherwise "".
  sp.paramByName("compound_template_name").setAsString(UniCBCompounded.checked() ? UniECompoundName.text() : "");
  sp.paramByName("Worksheet_field_name").setAsString(name);
  sp.paramByName("company_id").setAsInteger(companyId());
  sp.execProc();
  sp.close();
  // The row's template exists now: its next check asks again, and the row says so.
  templateChecks_.erase(name);
  // Redraws the grid so that cell colours are evaluated again.
  UniDBGImport.invalidate();
  if (checkTemplate(name).resultstr == "TRUE") {
    UniLIsTemplate.setCaption("Template Exists");
    UniLIsTemplate.setFontColor(web::colors::Green);
  }
}

// ---------------------------------------------------------------- sample documents

void TUniFormExcel::UniButton1Click() {
  // The sample workbook is built in the temp folder and sent as sheet.xlsx.
  session().download("sheet.xlsx", tools::sampleWorkbook(tempFolder()), session::kXlsxMimeType);
}

void TUniFormExcel::UniButton4Click() {
  session().download("doc.docx", tools::sampleTextDocument(), tools::kDocxMimeType);
}
