// Maintain Stock: the current row's detail page ("Detailed Item View"), where one item's record is
// edited and saved through UNIGUI_Mod_Item, and the rules by rights, company and restricted
// access that enable parts of the form.
#include <cmath>
#include <optional>

#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"

namespace {

using data::FieldType;

// Builds and drives the stock form's detail page, where one item record is edited and saved.
// BuildDetailPage puts every dataset on the main module's connection, gives each query its SQL and
// company parameter, declares the parameters of the three stored procedures, and binds the page's
// controls. A grid scroll only stores the row's item id in UniQItem; showing the page opens the
// lookup lists and reopens UniQItem, and its afterOpen fills the unbound number boxes. Saving
// reads the record and the page's controls into UniSPModItem, runs it and the report-data
// procedure in one transaction, then reopens the record.
const web::Color kRed = web::rgb(255, 0, 0), kGreen = web::rgb(0, 128, 0);

// A number box's text as a number: empty is 0, anything else must be a number as typed.
std::optional<double> numberOf(const std::string& raw) {
  // Whitespace alone also counts as empty. For example, "  " gives 0.0, while "12a" gives whatever
  // decimalNumber returns for text that is not a number.
  if (data::trimmed(raw).empty()) return 0.0;
  return data::decimalNumber(raw);
}

// Halves go to the even neighbour: 12.5 is 12, 13.5 is 14.
double roundHalfEven(double d) { return std::nearbyint(d); }

// "YYYY-MM-DD..." as "MM/dd/yyyy", the picker's format; "" stays "".
std::string pickerText(const std::string& iso) { return web::formatDateTime(iso, "MM/dd/yyyy"); }

}  // namespace

void TUniFormProcessStock::BuildDetailPage() {
  // Every dataset shares this connection, so the transaction opened on it at save time covers both
  // stored procedure calls.
  auto* conn = &UniMainModule().uniconn;
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{
           &UniQItem, &UniQR2Verbage, &UniQR2Function, &UniQR2Condition, &UniQueryUOM, &UniQSalesUOM, &UniQLocation,
           &UniQSubLoc, &UniQGrade, &UniQItemCat, &UniQItemSub, &UniQItemTemplate, &UniQItemEmployee, &UniSPModItem,
           &UniSPReportData,
           &UniSPUpdatePosition})
    ds->setConnection(conn);

  // The record is read within the company: an item id of another tenant shows nothing.
  UniQItem.name = "UniQItem";
  // Only the item id is typed here. The company id is set on each open, so it always follows the
  // signed-in user's company.
  UniQItem.setSql("Select * from Item where item_id = :itemid and company_id = :compid");
  UniQItem.paramByName("itemid").setType(FieldType::Integer);
  UniQItem.beforeOpen = [this](data::Dataset&) {
    UniQItem.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  // Each reopen refreshes the unbound number boxes from the new row.
  UniQItem.afterOpen = [this](data::Dataset&) { LoadNumberBoxes(); };
  UniQItem.readOnly = false;
  // With autoEdit, typing in a bound control puts UniQItem into edit mode without an explicit edit
  // call.
  UniDSItem.autoEdit = true;

  struct ListQuery {
    data::Query* q;
    const char* name;
    const char* sql;
  };
  for (const ListQuery& l : std::initializer_list<ListQuery>{
           {&UniQR2Verbage, "UniQR2Verbage", "select * from UNIGUI_R2_values where r2type = 'V'"},
           {&UniQR2Function, "UniQR2Function", "select * from UNIGUI_R2_values where r2type = 'P'"},
           {&UniQR2Condition, "UniQR2Condition", "select * from UNIGUI_R2_values where r2type = 'C'"},
           {&UniQueryUOM, "UniQueryUOM", "Select UOM_ID, UOM_NAME, company_id from SalesUOM where company_id = :compid"},
           {&UniQSalesUOM, "UniQSalesUOM", "Select * from Salesuom where company_id = :compid"},
           {&UniQLocation, "UniQLocation",
            "Select SCLocation_id, SClocation_name, company_id from SClocation where\nCompany_id = :compid"},
           {&UniQGrade, "UniQGrade",
            "Select distinct grade_abbreviation from item where\ngrade_abbreviation <> '' and company_id = :compid"},
           {&UniQItemCat, "UniQItemCat", "select category_id, category_name from category where company_id = :compid"},
           {&UniQItemSub, "UniQItemSub",
            "select subcategory_id, subcategory_name, category_id from subcategory where company_id = :compid"},
           // Former employees too: the item keeps the name of whoever booked it.
           {&UniQItemEmployee, "UniQItemEmployee",
            "select respperson_id, respperson_name from respperson where company_id = :compid"},
           {&UniQItemTemplate, "UniQItemTemplate",
            "select itemtemplate_id, itemtemplate_name, subcategory_id, category_type from itemtemplate "
            "where company_id = :compid"}}) {
    l.q->name = l.name;
    l.q->setSql(l.sql);
    l.q->readOnly = true;
    // Only queries whose SQL has :compid get the company hook. The three R2 lists have none, so
    // they show their values for every company.
    if (l.q->params().find("compid"))
      l.q->beforeOpen = [this, q = l.q](data::Dataset&) {
        q->paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
      };
  }
  // Sublocations of the employee's location, and those of the company's other locations: the
  // record's own sublocation must show whichever location it is at.
  UniQSubLoc.name = "UniQSubLoc";
  // The join through sclocation limits sublocations to the user's company, and rows with an empty
  // name are left out.
  UniQSubLoc.setSql(
      "Select Sc_sublocation_id, s.sclocation_id, sublocation_name from Sc_sublocation s, sclocation l "
      "where s.sclocation_id = l.sclocation_id and l.company_id = :compid\nand sublocation_name <> ''");
  UniQSubLoc.readOnly = true;
  UniQSubLoc.beforeOpen = [this](data::Dataset&) {
    UniQSubLoc.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };

  UniSPModItem.name = "UniSPModItem";
  UniSPModItem.setStoredProcName("UNIGUI_Mod_Item;1");
  // The names, types and sizes below declare UniSPModItem's parameters. The save fills them by
  // name, so every name it uses must appear in this list.
  struct P {
    const char* name;
    FieldType type;
    int size;
  };
  for (const P& p : std::initializer_list<P>{
           {"ItemNo", FieldType::Float, 0}, {"ItemName", FieldType::String, 100},
           {"ItemDescription", FieldType::WideString, 1000}, {"CategoryID", FieldType::Float, 0},
           {"SubCategoryID", FieldType::Float, 0}, {"ItemType", FieldType::String, 1},
           {"LocationID", FieldType::Float, 0}, {"StoreLocationID", FieldType::Float, 0},
           {"ItemBarcode", FieldType::String, 25}, {"SerialNumber", FieldType::String, 100},
           {"StockItemFlag", FieldType::String, 1}, {"InternalValue", FieldType::Float, 0},
           {"TargetValue", FieldType::Float, 0}, {"EbayValue", FieldType::Float, 0},
           {"RespPersonID", FieldType::Float, 0}, {"itemtemplateid", FieldType::Float, 0},
           {"weight", FieldType::Float, 0}, {"uom", FieldType::String, 10}, {"salesuom", FieldType::Integer, 0},
           {"purchaseprice", FieldType::Float, 0}, {"rackpos", FieldType::String, 50},
           {"rowpos", FieldType::String, 50}, {"rowloc", FieldType::String, 50},
           {"ebaylistno", FieldType::String, 50}, {"tareweight", FieldType::Float, 0},
           {"tareweightuom", FieldType::String, 5}, {"rackname", FieldType::String, 50},
           {"stockadded_on", FieldType::String, 10}, {"bolno", FieldType::String, 20},
           {"custid", FieldType::Integer, 0}, {"carbon_footprint", FieldType::Float, 0},
           {"verbiage", FieldType::String, 100}, {"r2product", FieldType::String, 100},
           {"r2cosmetic", FieldType::String, 100}, {"datasanitization", FieldType::String, 100},
           {"assettag", FieldType::String, 100}, {"jobnumber", FieldType::Integer, 0},
           {"sublocation_id", FieldType::Integer, 0}, {"asset_tag1", FieldType::String, 20},
           {"asset_tag2", FieldType::String, 20}, {"asset_tag3", FieldType::String, 20},
           {"resalescrap", FieldType::String, 1}, {"respperson_id_edit", FieldType::Integer, 0},
           {"grade", FieldType::String, 3}})
    UniSPModItem.params().add(p.name, p.type, p.size);
  UniSPReportData.name = "UniSPReportData";
  // The save calls this after UniSPModItem, in the same transaction, with the saved item's id and
  // the user's company.
  UniSPReportData.setStoredProcName("usp_add_customized_item_report_data_itemid");
  UniSPReportData.params().add("item_id", FieldType::Integer);
  UniSPReportData.params().add("company_id", FieldType::Integer);
  UniSPUpdatePosition.name = "UniSPUpdatePosition";
  // UpdatePosition calls this with the item's barcode and the scanned positional code.
  UniSPUpdatePosition.setStoredProcName("UNIGUI_update_rackdetails");
  UniSPUpdatePosition.params().add("item_barcode", FieldType::String, 20);
  UniSPUpdatePosition.params().add("positionalbarcode", FieldType::String, 15);
  UniSPUpdatePosition.params().add("company_id", FieldType::Integer);

  // ---- controls
  UniTSItemView.setLayout(web::Layout::Flow);
  // Each entry binds one edit to a data source and field. Customer, subcategory, template and
  // employee names come from the grid's row (UniDSGrid), not from the item record, so they follow
  // the grid's cursor.
  struct Bound {
    web::DBEdit* edit;
    const char* label;
    const char* field;
    bool readOnly;
    data::DataSource* source;
  };
  for (const Bound& b : std::initializer_list<Bound>{
           {&UniDBEItemNumber, "Current Item #", "ITEM_ID", true, &UniDSItem},
           {&UniDBEBarcode, "Barcode", "ITEM_BARCODE", true, &UniDSItem},
           {&UniDBEItemName, "Item Name", "ITEM_NAME", false, &UniDSItem},
           {&UniDBESerial, "Serial #", "SERIAL_NUMBER", false, &UniDSItem},
           {&UniDBECustomer, "Customer Name", "custname", true, &UniDSGrid},
           {&UniDBEPrimary, "Primary Tag 1", "asset_tag", false, &UniDSItem},
           {&UniDBETag1, "Asset Tag 1", "asset_tag1", false, &UniDSItem},
           {&UniDBEAsset2, "Asset Tag 2", "asset_tag2", false, &UniDSItem},
           {&UniDBEAsset3, "Asset Tag 3", "asset_tag3", false, &UniDSItem},
           {&UniDBEBOL, "BOL", "BOL", true, &UniDSItem},
           {&UniDBERackPos, "Rack Position", "RACKPOSITION", true, &UniDSItem},
           {&UniDBERowPos, "Row Position", "ROWPOSITION", true, &UniDSItem},
           {&UniDBECell, "Cell Ref", "cellno", true, &UniDSItem},
           {&UniDBEOnlineRef, "Online Listing Ref", "EBAY_LISTING_NO", false, &UniDSItem},
           {&UniDBESubcatName, "", "subcategory_name", true, &UniDSGrid},
           {&UniDBETemplateName, "", "itemtemplate_name", true, &UniDSGrid},
           {&UniDBEResp, "", "respperson_name", true, &UniDSGrid},
           {&UniDBEJobno, "Job #", "jobnumber", true, &UniDSItem}}) {
    b.edit->setFieldLabel(b.label);
    b.edit->setDataSource(b.source, b.field);
    b.edit->setReadOnly(b.readOnly);
  }
  UniDBMemo1.setFieldLabel("Description");
  UniDBMemo1.setDataSource(&UniDSItem, "ITEM_DESCRIPTION");
  // These boxes are plain edits with no data binding. LoadNumberBoxes fills them, and the save
  // parses their text.
  struct NumberBox {
    web::Edit* edit;
    const char* label;
  };
  for (const NumberBox& n : std::initializer_list<NumberBox>{{&UniDBEGrossWeight, "Gross Weight"},
                                                            {&UniDBETareWeight, "Tare Weight"},
                                                            {&UniDBESalesVal, "Target Sales $"},
                                                            {&UniDBECarbon, "Carbon "},
                                                            {&UniDBEInternal, "Internal Value"},
                                                            {&UniDBEOnline, "Online Target $"},
                                                            {&UniDBEPurchase, "Purchase Price"}})
    n.edit->setFieldLabel(n.label);
  UniDBECarbon.setEmptyText("None Set");
  // Purchase Price cannot be typed into, but the save still sends the value it shows.
  UniDBEPurchase.setReadOnly(true);

  struct Lookup {
    web::DBLookupComboBox* box;
    const char* label;
    const char* field;
    data::DataSource* list;
    const char* key;
    const char* shown;
  };
  // Both location combos share one list. The weight and tare unit combos are both bound to the
  // record's UOM field.
  for (const Lookup& l : std::initializer_list<Lookup>{
           // The schema keeps the origin (where the item was booked in) in sclocation_id and the
           // location it is stored at now in sclocation_id2.
           {&UniDBLCBOriginLoc, "Origin Location", "SCLOCATION_ID", &UniDSLocation, "SCLocation_id", "SClocation_name"},
           {&UniDBLCBCurrLoc, "Current Location", "SCLOCATION_ID2", &UniDSLocation, "SCLocation_id", "SClocation_name"},
           {&UniDBLCBWeightUOM, "Units", "UOM", &UniDSUOM, "UOM_NAME", "UOM_NAME"},
           {&UniDBLCBTareUOM, "Units", "UOM", &UniDSUOM, "UOM_NAME", "UOM_NAME"},
           {&UniDBLCBSalesUOM, "Units", "SALESUOM", &UniDSSalesUOM, "uom_name", "uom_name"},
           {&UniDBLCBSubLoc, "Sublocation", "sc_sublocation_id", &UniDSSubLoc, "Sc_sublocation_id", "sublocation_name"},
           {&DBLCBGrade, "Grade", "grade_abbreviation", &UniDSGrade, "grade_abbreviation", "grade_abbreviation"},
           {&UniDBLCBVerbage, "R2V3 Verbiage", "R2V3Verbage", &UniDSR2Verbage, "r2description", "r2description"},
           {&UniDBLCBR2Condition, "R2V3 Condition", "R2CosmeticDescription", &UniDSR2Condition, "r2description",
            "r2description"},
           {&UniDBLCBR2Function, "R2V3 Functionality", "R2ProductFunctionality", &UniDSR2Function, "r2description",
            "r2description"},
           {&UniDBLCBCurrCat, "Category", "CATEGORY_ID", &UniDSItemCat, "category_id", "category_name"},
           {&UniDBLCBCurrSub, "Subcategory", "SUBCATEGORY_ID", &UniDSItemSub, "subcategory_id", "subcategory_name"},
           {&UniDBLCBItemTemplate, "Template", "ITEMTEMPLATE_ID", &UniDSItemTemplate, "itemtemplate_id",
            "itemtemplate_name"}}) {
    l.box->setFieldLabel(l.label);
    l.box->setListSource(l.list, l.key, l.shown);
    l.box->setDataSource(&UniDSItem, l.field);
    l.box->onChange = [] {};
  }
  UniDBLCBEmployee.setFieldLabel("Employee Name");
  UniDBLCBEmployee.setListSource(&UniDSItemEmployee, "respperson_id", "respperson_name");
  UniDBLCBEmployee.setDataSource(&UniDSItem, "RESPPERSON_ID");
  UniDBLCBEmployee.setReadOnly(true);
  UniDBLCBCurrLoc.setReadOnly(true);
  UniDBLCBOriginLoc.setReadOnly(true);
  // Category, subcategory and template open only through the "edit category" checkbox
  // (UniCBEditCat).
  for (auto* b : {&UniDBLCBCurrCat, &UniDBLCBCurrSub, &UniDBLCBItemTemplate}) b->setReadOnly(true);
  UniDBDTPAddedOn.setFieldLabel("Added on");
  // The register's "Added On" date, which the save writes.
  UniDBDTPAddedOn.setDataSource(&UniDSItem, "stockadded_on");
  // This is the same format pickerText produces when the save sends the date.
  UniDBDTPAddedOn.dateFormat = "MM/dd/yyyy";
  UniDBDDTPScrapDate.setFieldLabel("Scrap Date");
  UniDBDDTPScrapDate.setDataSource(&UniDSItem, "DESTROYDATE");
  // Scrap Date is shown as day first and is not among the parameters the save sends.
  UniDBDDTPScrapDate.dateFormat = "dd/MM/yyyy";
  UniDBR2Data.setFieldLabel("R2 Data Status");
  UniDBR2Data.setDataSource(&UniDSItem, "DataSanitizationStatus");
  UniDBCBScrapResale.setFieldLabel("Scrap/Resale");
  // This only warns. The sublocation chosen is still saved as sublocation_id.
  UniDBLCBSubLoc.onCloseUp = [this] {
    showMessage("Editing this value directly may conflict with Positional Barcode settings");
  };
  UniEPositionBC.setEmptyText("Scan To Update Position");
  UniBUpdatePos.onClick = [this] { UniBUpdatePosClick(); };
  UniCBEditCat.onChange = [this] { UniCBEditCatChange(); };
  UniDBCBDeductions.setDataSource(&UniDSGrid, "Deductions");
  UniDBCBHasMTest.setDataSource(&UniDSGrid, "ManualTestResults");
  UniDBCBAutomated.setDataSource(&UniDSGrid, "AutomatedTestResults");
  // These flags are display only. AfterGridScroll colours them green for "Y" and red for anything
  // else.
  for (auto* b : {&UniDBCBDeductions, &UniDBCBHasMTest, &UniDBCBAutomated}) b->setEnabled(false);
  UniBSave.onClick = [this] { UniBSaveClick(); };
  UniPCProcessStock.onChange = [this] { UniPCProcessStockChange(); };
  // Every cursor move updates the row-dependent controls and the item id that the next open of
  // UniQItem reads.
  UniSPGrid.afterScroll = [this](data::Dataset&) { AfterGridScroll(); };
}

// ---------------------------------------------------------------- rules

// Before show: what the employee's rights, company and restricted access allow.
void TUniFormProcessStock::ApplyAccessRules() {
  const auto& rec = UniMainModule().UserRecord;
  // Rights of 19 and above. A user with rights 18 can edit the origin location (see
  // UniPCProcessStockChange) but cannot use these items.
  ShowTemplate1.setEnabled(rec.rights > 18);
  DeleteItem1.setEnabled(rec.rights > 18);
  // Only the exact value "Y" restricts; any other value, empty included, ends the rules here.
  if (rec.RestrictedItem != "Y") return;
  // The whole detail page is disabled, so a restricted user can view the record but not save it.
  UniTSItemView.setEnabled(false);
  for (auto* b : {&UniBSellStock, &UniBScrapItems, &UniBAssign, &UniBCompound, &UniBSendToProcess, &UniBSendToBuyer,
                  &UniBSendToStore})
    b->setEnabled(false);
  // When restricted is set, the row menu's edit items are disabled here as well.
  SetEnabledRowItems();
  const auto items = UniMainMenu.items();
  // Every item but the last is disabled. An empty menu skips the loop, because 0 + 1 < 0 is false.
  for (size_t i = 0; i + 1 < items.size(); ++i) items[i]->setEnabled(false);
  // "Change Login" stays: a restricted employee must be able to hand the browser to someone else.
  auto& hub = Brindlework();
  // The hub menu keeps both its last item and Login1 enabled.
  const auto hubItems = hub.UniMainMenu.items();
  for (size_t i = 0; i + 1 < hubItems.size(); ++i)
    if (hubItems[i] != &hub.Login1) hubItems[i]->setEnabled(false);
}

// The row menu's enabling for the current row (the row clicked, with either button). A
// restricted employee's items stay disabled whatever the row allows.
void TUniFormProcessStock::SetEnabledRowItems() {
  const auto& rec = UniMainModule().UserRecord;
  const bool restricted = rec.RestrictedItem == "Y";
  const bool row = UniSPGrid.active() && !UniSPGrid.isEmpty();
  // With no row, status is "", which is not "Scrapped", so it does not by itself block an audit.
  const std::string status = row ? UniSPGrid.field("Stock_item_Flag").asString() : "";
  DismantleCompounded1.setEnabled(!restricted && Item_type == "Compound");
  const bool auditable = Item_type == "Compound" || Item_type == "Simple" || Item_type == "Composite";
  // This compares text: "" and "0" count as unweighed, but "0.0" counts as weighed.
  const bool weighed = !CurrWeight.empty() && CurrWeight != "0";
  AuditItem1.setEnabled(!restricted && auditable && status != "Scrapped" && weighed);
  // Visible only when there is a row and its Datawipe flag is exactly "Y".
  GenerateDatawipe1.setVisible(row && UniSPGrid.field("Datawipe").asString() == "Y");
  // This item is not among those the restricted rule disables.
  LookInside1.setEnabled(Item_type == "Compound" || Item_type == "Composite");
  if (restricted)
    for (auto* m : {&DeleteItem1, &UpdatePosition1, &AddtoExistingCompounded1, &AddtoThisExistingCompounded1,
                    &ClockinoutofSelectedJob1, &ShowTemplate1})
      m->setEnabled(false);
}

// Every move of the listing's cursor, also while the actions walk the ticked rows.
void TUniFormProcessStock::AfterGridScroll() {
  // With no row, the previous item id and the previous colours stay as they were.
  if (!UniSPGrid.active() || UniSPGrid.isEmpty()) return;
  const std::string type = UniSPGrid.field("Item_type").asString();
  LookInside1.setEnabled(type == "Compound" || type == "Composite");
  struct Flag {
    web::DBCheckBox* box;
    const char* field;
  };
  for (const Flag& f : {Flag{&UniDBCBDeductions, "Deductions"}, Flag{&UniDBCBHasMTest, "ManualTestResults"},
                        Flag{&UniDBCBAutomated, "AutomatedTestResults"}})
    f.box->setFontColor(UniSPGrid.field(f.field).asString() == "Y" ? kGreen : kRed);
  // Only the parameter changes here. The record is read again when OpenDetailRecord runs.
  UniQItem.paramByName("itemid").setAsInteger(UniSPGrid.field("item_id").asInteger());
}

// ---------------------------------------------------------------- the detail page

void TUniFormProcessStock::UniPCProcessStockChange() {
  const auto& rec = UniMainModule().UserRecord;
  if (UniPCProcessStock.activePage() == &UniTSItemView) {
    // Rights 17 or less keep the origin location read-only, so 18 and above can change it.
    UniDBLCBOriginLoc.setReadOnly(rec.rights <= 17);
    // Each visit starts with the category combos locked again.
    UniCBEditCat.setChecked(false);
    OpenDetailRecord();
    return;
  }
  UniDBLCBOriginLoc.setReadOnly(true);
  // Leaving the page closes these four lists. The other lists and UniQItem stay open.
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{&UniQR2Verbage, &UniQR2Function, &UniQR2Condition,
                                                                 &UniQGrade})
    ds->close();
}

void TUniFormProcessStock::OpenDetailRecord() {
  // With no row, the item id keeps its last value, so the last item read is shown again.
  if (UniSPGrid.active() && !UniSPGrid.isEmpty())
    UniQItem.paramByName("itemid").setAsInteger(UniSPGrid.field("item_id").asInteger());
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{
           &UniQR2Verbage, &UniQR2Function, &UniQR2Condition, &UniQueryUOM, &UniQLocation, &UniQSubLoc,
           &UniQSalesUOM, &UniQGrade, &UniQItemCat, &UniQItemSub, &UniQItemTemplate, &UniQItemEmployee})
    ds->open();
  // Closing first makes the open run again with the new item id, even when the query is already
  // active. beforeOpen sets the company id, and afterOpen refills the number boxes.
  UniQItem.close();
  UniQItem.open();
}

// The number boxes and "Scrap/Resale" show the record as loaded.
void TUniFormProcessStock::LoadNumberBoxes() {
  // With no record, every number box is blank and Scrap/Resale has no selection.
  const bool has = UniQItem.active() && !UniQItem.isEmpty();
  auto text = [&](const char* field) { return has ? UniQItem.field(field).asString() : std::string(); };
  UniDBEGrossWeight.setText(text("WEIGHT"));
  UniDBETareWeight.setText(text("tareweight"));
  UniDBESalesVal.setText(text("TARGET_VALUE"));
  UniDBECarbon.setText(text("carbon_footprint"));
  UniDBEInternal.setText(text("INTERNAL_VALUE"));
  UniDBEOnline.setText(text("EBAY_VALUE"));
  UniDBEPurchase.setText(text("PURCHASEPRICE"));
  // Any value other than "R", empty and null included, shows "Scrap".
  if (has) UniDBCBScrapResale.setText(text("resalescrap") == "R" ? "Resale" : "Scrap");
  else UniDBCBScrapResale.setItemIndex(-1);
}

void TUniFormProcessStock::UniCBEditCatChange() {
  // Only rights of 19 and above may unlock the category, subcategory and template combos.
  const bool allowed = UniMainModule().UserRecord.rights > 18;
  if (UniCBEditCat.checked() && !allowed) {
    UniCBEditCat.setChecked(false);
    showMessage("Insufficient Rights");
  }
  // The checkbox has already been cleared for a user without rights, so open is true only for a
  // permitted user who ticked it.
  const bool open = UniCBEditCat.checked() && allowed;
  for (auto* b : {&UniDBLCBCurrCat, &UniDBLCBCurrSub, &UniDBLCBItemTemplate}) b->setReadOnly(!open);
  if (open) {
    UniDBLCBCurrSub.bringToFront();
    UniDBLCBItemTemplate.bringToFront();
  }
}

void TUniFormProcessStock::UniBUpdatePosClick() {
  // A scanned code of 10 characters or fewer, or a missing record, does nothing and shows no
  // message. For example, "ABC1234567" (10 characters) is ignored.
  if (UniEPositionBC.text().size() <= 10 || !UniQItem.active() || UniQItem.isEmpty()) return;
  UpdatePosition(UniQItem.field("ITEM_BARCODE").asString(), UniEPositionBC.text());
  // The reopen shows the rack, row and cell values the procedure wrote.
  OpenDetailRecord();
}

void TUniFormProcessStock::UpdatePosition(const std::string& barcode, const std::string& code) {
  UniSPUpdatePosition.paramByName("item_barcode").setAsString(barcode);
  UniSPUpdatePosition.paramByName("positionalbarcode").setAsString(code);
  UniSPUpdatePosition.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPUpdatePosition.execProc();
}

// Saves the page. Every value comes from the record or from this page's own controls; a number
// box holding no number names itself and nothing is called. On any error the record is opened
// again and the controls stay usable.
void TUniFormProcessStock::UniBSaveClick() {
  // Without a loaded record there is no ITEM_ID to save against.
  if (!UniQItem.active() || UniQItem.isEmpty()) {
    showMessage("No item to save: choose a row of the stock grid first.");
    return;
  }
  const auto& rec = UniMainModule().UserRecord;
  struct Num {
    web::Edit* box;
    const char* param;
  };
  std::vector<std::pair<const char*, double>> numbers;
  // Order matters: InternalValue must stay first, because numbers[0] is rounded for it below. The
  // first box that is not a number stops the save before any parameter is touched.
  for (const Num& n : std::initializer_list<Num>{{&UniDBEInternal, "InternalValue"},
                                                {&UniDBESalesVal, "TargetValue"},
                                                {&UniDBEOnline, "EbayValue"},
                                                {&UniDBEGrossWeight, "weight"},
                                                {&UniDBEPurchase, "purchaseprice"},
                                                {&UniDBETareWeight, "tareweight"},
                                                {&UniDBECarbon, "carbon_footprint"}}) {
    const auto v = numberOf(n.box->text());
    if (!v) {
      // The label is trimmed, so the carbon box is named "Carbon".
      showMessage("\"" + std::string(data::trimmed(n.box->fieldLabel())) + "\" is not a number: nothing was saved.");
      return;
    }
    numbers.emplace_back(n.param, *v);
  }
  auto& p = UniSPModItem;
  auto f = [&](const char* name) -> data::Field& { return UniQItem.field(name); };
  auto setInt = [&](const char* param, const data::Value& v) {
    // A null value is sent as 0, and so is a key that keyOf could not read.
    if (v.isNull()) p.paramByName(param).setAsInteger(0);
    else p.paramByName(param).setAsInteger(v.asInt64());
  };
  // A combo's key as a number; a key that is not a number (or none) is no key at all rather
  // than a silent 0, which would point the item at a row that does not exist.
  auto keyOf = [](const web::DBLookupComboBox& b) -> data::Value {
    const auto k = data::signedWholeNumber(b.keyValue());
    if (!k) return {};
    return data::Value(*k);
  };
  // Every parameter starts empty, so nothing from an earlier save carries over. Parameters never
  // set below, such as RespPersonID, go out empty.
  for (auto& param : p.params()) param->clear();
  setInt("ItemNo", f("ITEM_ID").value());
  p.paramByName("ItemName").setAsString(UniDBEItemName.text());
  p.paramByName("ItemDescription").setAsString(UniDBMemo1.text());
  std::string type = f("ITEM_TYPE").asString();
  // The combos' keys are sent only while the category edit is ticked; otherwise the record's own
  // values go back unchanged.
  if (UniCBEditCat.checked()) {
    setInt("CategoryID", keyOf(UniDBLCBCurrCat));
    setInt("SubCategoryID", keyOf(UniDBLCBCurrSub));
    setInt("itemtemplateid", keyOf(UniDBLCBItemTemplate));
    // The item type follows the chosen template's category_type. If the template is not found in
    // the list, the record's ITEM_TYPE stays.
    if (UniQItemTemplate.locate("itemtemplate_id", keyOf(UniDBLCBItemTemplate)))
      type = UniQItemTemplate.field("category_type").asString();
  } else {
    setInt("CategoryID", f("CATEGORY_ID").value());
    setInt("SubCategoryID", f("SUBCATEGORY_ID").value());
    setInt("itemtemplateid", f("ITEMTEMPLATE_ID").value());
  }
  p.paramByName("ItemType").setAsString(type);
  // The origin comes from its combo, which is editable for rights of 18 and above. The current
  // location is always sent back from the record.
  setInt("LocationID", keyOf(UniDBLCBOriginLoc));
  setInt("StoreLocationID", f("SCLOCATION_ID2").value());
  p.paramByName("ItemBarcode").setAsString(f("ITEM_BARCODE").asString());
  p.paramByName("SerialNumber").setAsString(UniDBESerial.text());
  p.paramByName("StockItemFlag").setAsString(f("STOCK_ITEM_FLAG").asString());
  // Each parsed number goes to its parameter, with an empty box sent as 0.
  for (auto& [param, v] : numbers) p.paramByName(param).setAsFloat(v);
  // This overwrites the InternalValue just set with its rounded value, so 12.5 is sent as 12 and
  // 13.5 as 14.
  p.paramByName("InternalValue").setAsFloat(roundHalfEven(numbers[0].second));
  // RespPersonID stays empty: the record keeps its employee.
  p.paramByName("uom").setAsString(UniDBLCBWeightUOM.text());
  p.paramByName("tareweightuom").setAsString(UniDBLCBWeightUOM.text());
  {
    data::Value uomId;
    // The sales unit combo's key is the unit name, so it is looked up in UniQSalesUOM to find its
    // uom_id. A missing or unknown name is sent as 0.
    if (!UniDBLCBSalesUOM.keyValue().empty() && UniQSalesUOM.locate("uom_name", data::Value(UniDBLCBSalesUOM.keyValue())))
      uomId = UniQSalesUOM.field("uom_id").value();
    setInt("salesuom", uomId);
  }
  p.paramByName("rackpos").setAsString(UniDBERackPos.text());
  p.paramByName("rowpos").setAsString(UniDBERowPos.text());
  p.paramByName("rowloc").setAsString(UniDBLCBSubLoc.text());
  p.paramByName("ebaylistno").setAsString(UniDBEOnlineRef.text());
  p.paramByName("rackname").setAsString(f("rack_name").asString());
  // "MM/dd/yyyy" is exactly 10 characters, the size declared for stockadded_on.
  p.paramByName("stockadded_on").setAsString(pickerText(UniDBDTPAddedOn.value()));
  p.paramByName("bolno").setAsString(UniDBEBOL.text());
  setInt("custid", f("customer_id").value());
  p.paramByName("verbiage").setAsString(UniDBLCBVerbage.text());
  p.paramByName("r2product").setAsString(UniDBLCBR2Function.text());
  p.paramByName("r2cosmetic").setAsString(UniDBLCBR2Condition.text());
  p.paramByName("datasanitization").setAsString(UniDBR2Data.text());
  p.paramByName("assettag").setAsString(UniDBEPrimary.text());
  setInt("jobnumber", f("jobnumber").value());
  setInt("sublocation_id", keyOf(UniDBLCBSubLoc));
  p.paramByName("asset_tag1").setAsString(UniDBETag1.text());
  p.paramByName("asset_tag2").setAsString(UniDBEAsset2.text());
  p.paramByName("asset_tag3").setAsString(UniDBEAsset3.text());
  // Index 0 is sent as "S" and index 1 as "R". With no selection (-1), the record's own value is
  // sent back.
  const int choice = UniDBCBScrapResale.itemIndex();
  p.paramByName("resalescrap").setAsString(choice == 0 ? "S" : choice == 1 ? "R" : f("resalescrap").asString());
  // This is the signed-in user's RespID, not the employee shown on the record.
  p.paramByName("respperson_id_edit").setAsInteger(rec.RespID);
  p.paramByName("grade").setAsString(DBLCBGrade.text());
  // The id is read here because UniQItem is closed below and its fields cannot be read after that.
  const int itemId = f("ITEM_ID").asInteger();

  // The page is disabled and the record closed for the duration of the calls, so the page cannot
  // be saved again while they run.
  UniTSItemView.setEnabled(false);
  UniQItem.close();
  try {
    data::Transaction tx(UniMainModule().uniconn);
    p.execProc();
    UniSPReportData.paramByName("item_id").setAsInteger(itemId);
    UniSPReportData.paramByName("company_id").setAsInteger(rec.Companyid);
    UniSPReportData.execProc();
    // The commit is reached only if both procedure calls return.
    tx.commit();
  } catch (...) {
    UniTSItemView.setEnabled(true);
    OpenDetailRecord();
    // The page is usable again and the record reread before the error goes on to the caller, and
    // no success message is shown.
    throw;
  }
  UniTSItemView.setEnabled(true);
  // The reopen shows the stored values, including the rounded internal value.
  OpenDetailRecord();
  showMessage("Changes Saved to Database");
}
