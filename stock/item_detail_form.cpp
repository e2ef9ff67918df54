/*
 * Builds the Item Detail form on the main module's connection, where three datasets are linked in
 * a chain. UniSPGrid lists the company's items for the date range in the two pickers. UniTableItem
 * is its detail on item_id, so the record view and its edits follow the grid's current row.
 * UniSPContained is fetched by the current record's barcode. UniFormCreate must run before any
 * listing, because it opens the company-filtered lookup queries and gives the grid its company_id
 * and first date range. Changing tabs switches the form between searching the grid and editing the
 * record. The customer panel writes a picked customer to the grid's current item and then reloads
 * all three datasets.
 */
#include "stock/item_detail_form.h"

#include "session/char_count.h"
#include "session/dates.h"
#include "session/main_module.h"
#include "stock/item_properties_form.h"

// Gives callers the session's TuniFormItem through web::formOf, so every caller works on the same
// form.
TuniFormItem& uniFormItem() { return web::formOf<TuniFormItem>(); }

// Only the datasets are built here, all on UniMainModule().uniconn. The company-filtered queries
// get their :companyid (:compid for UniQRespperson) in UniFormCreate, and UniQUpdateCust gets its
// values only when a customer is picked.
TuniFormItem::TuniFormItem(web::Session& s)
    : Form(s, "TuniFormItem"),
      UniSPGrid(&UniMainModule().uniconn, "UNIGUI_usp_fetch_item_with_conditions;1"),
      UniTableItem(&UniMainModule().uniconn, "item"),
      UniSPContained(&UniMainModule().uniconn, "usp_fetch_contained_item_forstock;1"),
      UniSPLookupCustomer(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_company;1"),
      // Only an item and a customer of the session's company are ever paired.
      UniQUpdateCust(&UniMainModule().uniconn,
                     "Update ITEM set customer_id = :custid where Item_id = :itemid and company_id = :companyid "
                     "and exists (select 1 from customer where customer_id = :custid and company_id = :companyid)"),
      UniQCategory(&UniMainModule().uniconn,
                   "Select category_id, category_name, company_id from category where company_id = :companyid "
                   "order by category_name"),
      UniQSubCategory(&UniMainModule().uniconn,
                      "Select category_id, Subcategory_name, subcategory_id, company_id from subcategory "
                      "where company_id = :companyid order by subcategory_name"),
      UniQTemplate(&UniMainModule().uniconn,
                   "Select subcategory_id, itemtemplate_name, itemtemplate_id, category_type from itemtemplate "
                   "where company_id = :companyid order by itemtemplate_name"),
      UniQVerbiage(&UniMainModule().uniconn, "select * from UNIGUI_R2_values where r2type = 'V'"),
      UniQFunctionality(&UniMainModule().uniconn, "select * from UNIGUI_R2_values where r2type = 'P'"),
      UniQCondition(&UniMainModule().uniconn, "select * from UNIGUI_R2_values where r2type = 'C'"),
      UniQUOM(&UniMainModule().uniconn, "Select UOM_ID, UOM_NAME, company_id from SalesUOM where company_id = :companyid"),
      UniQRespperson(&UniMainModule().uniconn,
                     "select Respperson_id, Respperson_name, E_Last from Respperson where company_id = :compid"),
      UniQSublocation(&UniMainModule().uniconn,
                      "Select s.sc_sublocation_id, s.sublocation_name from sc_sublocation s join sclocation l "
                      "on l.sclocation_id = s.sclocation_id where l.company_id = :companyid order by s.sublocation_name"),
      UniQResaleScrap(&UniMainModule().uniconn, "select 'S' as code, 'Scrap' as name union all select 'R', 'Resale'") {
  setCaption("Item Detail");
  setMaximized(true);
  setLayout(web::Layout::Column);

  // The parameters are declared in the order and sizes the procedure call uses, and outputparam is
  // the only one the procedure may write back.
  UniSPGrid.name = "UniSPGrid";
  UniSPGrid.params().add("company_id", data::FieldType::Integer);
  UniSPGrid.params().add("category_name", data::FieldType::String, 50);
  UniSPGrid.params().add("subcategory_name", data::FieldType::String, 50);
  UniSPGrid.params().add("itemtemplate_name", data::FieldType::String, 100);
  UniSPGrid.params().add("jobno", data::FieldType::Integer);
  UniSPGrid.params().add("stockitemflag", data::FieldType::String, 20);
  UniSPGrid.params().add("item_type", data::FieldType::String, 35);
  UniSPGrid.params().add("sortby", data::FieldType::String, 50);
  UniSPGrid.params().add("ascdesc", data::FieldType::String, 1);
  UniSPGrid.params().add("Item_barcode", data::FieldType::String, 40);
  UniSPGrid.params().add("fromdate", data::FieldType::Date);
  UniSPGrid.params().add("todate", data::FieldType::Date);
  UniSPGrid.params().add("outputparam", data::FieldType::String, 500, data::ParamDirection::InputOutput);
  // Of the filters, only category_name gets a value here. company_id is set once in UniFormCreate
  // and the dates on each RefreshGrid, and the shown code never sets the others.
  UniSPGrid.paramByName("category_name").setAsString("Commodities");
  UniTableItem.name = "UniTableItem";
  UniTableItem.keyFields = "item_id";
  // Links UniTableItem to the grid's item_id, so moving the grid row moves the record view to the
  // same item without a query of its own.
  UniTableItem.setMaster(&UniSPGrid, "item_id", "item_id");
  // Every record move refreshes the customer box and the contained list through
  // UniTableItemAfterScroll.
  UniTableItem.afterScroll = [this](data::Dataset&) { UniTableItemAfterScroll(); };
  UniSPContained.name = "UniSPContained";
  UniSPContained.params().add("item_barcode", data::FieldType::String, 20);
  UniSPContained.params().add("company_id", data::FieldType::Integer);
  UniSPLookupCustomer.name = "UniSPLookupCustomer";
  UniSPLookupCustomer.params().add("company_id", data::FieldType::Integer);
  UniSPLookupCustomer.params().add("inputvalue", data::FieldType::String, 100);
  UniQUpdateCust.name = "UniQUpdateCust";
  // The origin and current location combos both list from this shared main-module query, which
  // UniFormCreate opens.
  UniDSLocations.dataset = &UniMainModule().UniQueryLocations;

  // ---- top panel and grid
  UniPTop.setLayout(web::Layout::Flow);
  UniESearchBarcode.setFieldLabel("Search Barcode");
  UniESearchSerial.setFieldLabel("Search Serial #");
  UniESearchCustomer.setFieldLabel("Search Customer");
  UniDTPFrom.setFieldLabel("Show From");
  UniDTPTo.setFieldLabel("Show To");
  UniDTPFrom.dateFormat = "MM/dd/yyyy";
  UniDTPTo.dateFormat = "MM/dd/yyyy";
  UniBEditItem.setEnabled(false);
  UniPCItem.setFlex(1);
  for (web::TabSheet* t : {&UniTSGrid, &UniTSItem, &UniTSContained}) t->setLayout(web::Layout::Column);
  UniDBGStock.setDataSource(&UniDSGrid);
  UniDBGStock.setFlex(1);
  // Each pair is a dataset field and its column title, added to the grid in this order.
  const std::pair<const char*, const char*> cols[] = {
      {"item_name", "Item Name"},         {"item_barcode", "Barcode"},         {"serial_number", "Serial #"},
      {"category_name", "Category"},      {"subcategory_name", "Subcategory"}, {"itemtemplate_name", "Template"},
      {"stkdate", "Added On"},            {"n_company", "Customer"},           {"jobnumber", "Job #"},
      {"respperson_name", "Employee"},    {"Stock_item_Flag", "Status"},       {"Origin_Location", "Origin Location"},
      {"Store_Location", "Current Location"}, {"Item_type", "Item Type"},     {"carbon_footprint", "Carbon"},
      {"weight", "Weight"},               {"uom", "UOM"},                      {"Grade", "Grade"},
      {"item_id", "item_id"}};
  for (const auto& [field, title] : cols) UniDBGStock.addColumn(field, title);
  // item_id stays as a hidden column, so the row's id is still at hand while the user never sees
  // it.
  UniDBGStock.setColumnVisible("item_id", false);

  // ---- record
  UniPRecord.setLayout(web::Layout::Flow);
  // One entry per record box, giving the box, its item field, its label and whether it may be
  // typed into.
  struct Bound {
    web::DBEdit* box;
    const char* field;
    const char* label;
    bool readOnly;
  };
  // The identifying fields (id, barcode, serial, listing ref and first asset tag) are read-only,
  // and the rest are edited in place when Edit Item puts the table into edit.
  const Bound edits[] = {
      {&UniDBEItemID, "ITEM_ID", "Current Item #", true},   {&UniDBEBarcode, "ITEM_BARCODE", "Barcode", true},
      {&UniDBESerial, "SERIAL_NUMBER", "Serial #", true},   {&UniDBEListing, "EBAY_LISTING_NO", "Online Listing Ref", true},
      {&UniDBEAssetTag, "asset_tag", "Asset Tag", true},    {&UniDBEItemName, "ITEM_NAME", "Item Name", false},
      {&UniDBEWeight, "WEIGHT", "Gross Weight", false},     {&UniDBETare, "tareweight", "Tare Weight", false},
      {&UniDBETareUOM, "tareweightuom", "Tare UOM", false}, {&UniDBEJob, "jobnumber", "Job #", false},
      {&UniDBEOrderRef, "customer_order_no", "Customer Order Ref", false},
      {&UniDBETarget, "TARGET_VALUE", "Target Value", false}, {&UniDBEOnline, "EBAY_VALUE", "Online Value", false},
      {&UniDBERow, "ROWPOSITION", "Row Position", false},   {&UniDBECol, "RACKPOSITION", "Col Position", false},
      {&UniDBERack, "RACKPOSITION", "Rack Pos", false},     {&UniDBESaleValue, "SALE_VALUE", "Quick Sale $", false},
      {&UniDBECarbon, "carbon_footprint", "Carbon Val", false}, {&UniDBEGrade, "grade_abbreviation", "Grade", false},
      {&UniDBEBOL, "BOL", "BOL #", false},                  {&UniDBEAssetTag2, "asset_tag1", "Asset Tag 2", false},
      {&UniDBEAssetTag3, "asset_tag2", "Asset Tag 3", false}};
  for (const Bound& b : edits) {
    b.box->setDataSource(&UniDSItem, b.field);
    b.box->setFieldLabel(b.label);
    b.box->setReadOnly(b.readOnly);
  }
  // In each lookup, key is the list column stored into the item field, and shown is the column the
  // user sees.
  struct Lookup {
    web::DBLookupComboBox* box;
    data::DataSource* list;
    const char* key;
    const char* shown;
    const char* field;
    const char* label;
  };
  // For verbiage, functionality, condition and UOM, key and shown are the same column, so the item
  // stores the description text itself. Resale/scrap stores the code S or R from UniQResaleScrap.
  const Lookup lookups[] = {
      {&UniDBLCBCategory, &UniDSCategory, "category_id", "category_name", "CATEGORY_ID", "Category"},
      {&UniDBLCBSubcategory, &UniDSSubCategory, "subcategory_id", "Subcategory_name", "SUBCATEGORY_ID", "Subcategory"},
      {&UniDBLCBTemplate, &UniDSTemplate, "itemtemplate_id", "itemtemplate_name", "ITEMTEMPLATE_ID", "Template"},
      {&UniDBLCBOrigin, &UniDSLocations, "SClocation_id", "SCLocation_name", "SCLOCATION_ID", "Origin Location"},
      {&UniDBLCBCurrent, &UniDSLocations, "SClocation_id", "SCLocation_name", "SCLOCATION_ID2", "Current Location"},
      {&UniDBLCBCreatedBy, &UniDSRespperson, "Respperson_id", "Respperson_name", "RESPPERSON_ID", "Created By"},
      {&UniDBLCBVerbiage, &UniDSVerbiage, "r2description", "r2description", "R2V3Verbage", "R2V3 Verbiage"},
      {&UniDBLCBFunctionality, &UniDSFunctionality, "r2description", "r2description", "R2ProductFunctionality",
       "R2V3 Functionality"},
      {&UniDBLCBCondition, &UniDSCondition, "r2description", "r2description", "R2CosmeticDescription", "R2V3 Condition"},
      {&UniDBLCBUOM, &UniDSUOM, "UOM_NAME", "UOM_NAME", "UOM", "UOM"},
      {&UniDBCBResaleScrap, &UniDSResaleScrap, "code", "name", "resalescrap", "Default Scrap or Resale"},
      {&UniDBLCBSublocation, &UniDSSublocation, "sc_sublocation_id", "sublocation_name", "sc_sublocation_id",
       "Sublocation"}};
  for (const Lookup& l : lookups) {
    l.box->setListSource(l.list, l.key, l.shown);
    l.box->setDataSource(&UniDSItem, l.field);
    l.box->setFieldLabel(l.label);
  }
  UniDBDTPAdded.setDataSource(&UniDSItem, "STOCKADDED_ON");
  UniDBDTPAdded.setFieldLabel("Added on");
  // The caption opens the customer change; the box beside it shows the grid row's customer.
  UniLCustomer.setFontColor(web::colors::Blue);
  UniLCustomer.setHint("Click to change the item's customer");
  UniECustomerName.setReadOnly(true);

  // The contained grid is fed by UniSPContained, which UniTableItemAfterScroll reloads for the
  // current record's barcode.
  UniDBGContained.setDataSource(&UniDSContained);
  UniDBGContained.setFlex(1);
  const std::pair<const char*, const char*> contained[] = {
      {"category_name", "Category"}, {"SubCategory_name", "SubCategory"}, {"itemtemplate_name", "Template"},
      {"weight", "Weight"},          {"uom", "uom"},                      {"itemtemplate_barcode", "Template Barcode"}};
  for (const auto& [field, title] : contained) UniDBGContained.addColumn(field, title);
  // The last two columns draw as buttons with fixed captions over the barcode and id fields.
  UniDBGContained.addColumn("item_barcode", "Take into Stock").buttonCaption = "Take into Stock";
  UniDBGContained.addColumn("containeditem_for_addstock_id", "Remove").buttonCaption = "Remove";

  // Both floating panels start hidden and are opened by the customer caption and the Scan Position
  // button.
  UniPCustomer.setVisible(false);
  UniPCustomer.setLayout(web::Layout::Column);
  UniPCustomer.setWidth(460);
  UniESearchCust.setFieldLabel("Search Customer");
  UniDBGridCustomer.setDataSource(&UniDSCustomer);
  UniDBGridCustomer.setHeight(260);
  UniDBGridCustomer.addColumn("CustomerName", "Customer");
  UniPPosition.setVisible(false);
  UniPPosition.setLayout(web::Layout::Column);
  // Shows the current record's barcode beside the position scan box. It is read-only, so the
  // position panel cannot change it.
  UniDBEPositionBarcode.setDataSource(&UniDSItem, "ITEM_BARCODE");
  UniDBEPositionBarcode.setFieldLabel("Barcode");
  UniDBEPositionBarcode.setReadOnly(true);
  UniEPosition.setFieldLabel("Scan Positional Barcode");

  UniPCItem.onChange = [this] { UniPCItemChange(); };
  UniDBGStock.onCellClick = [this](int) { UniDBGStockCellClick(); };
  UniESearchBarcode.onChange = [this] { UniESearchBarcodeChange(); };
  UniDTPFrom.onChange = [this] { UniDTPFromChange(); };
  // Both pickers share one handler, so changing either date reloads the grid with both dates.
  UniDTPTo.onChange = [this] { UniDTPFromChange(); };
  UniBEditItem.onClick = [this] { UniBEditItemClick(); };
  UniLCustomer.onClick = [this] { UniLCustomerClick(); };
  UniESearchCust.onChange = [this] { UniESearchCustChange(); };
  UniDBGridCustomer.onDblClick = [this] { UniDBGridCustomerDblClick(); };
  UniBPosition.onClick = [this] { UniBPositionClick(); };
  UniButton1.onClick = [this] { UniButton1Click(); };
  UniBDeductions.onClick = [this] { UniBDeductionsClick(); };
  onCreate = [this] { UniFormCreate(); };
}

// Runs once on creation. It sets up every list that needs the company, then lists the grid.
void TuniFormItem::UniFormCreate() {
  auto& mm = UniMainModule();
  const int company = mm.UserRecord.Companyid;
  ChangeCust = false;
  UniPCItem.setActivePage(UniTSGrid);
  // These five queries filter on :companyid, and each must be given it before it opens.
  for (data::Query* q : {&UniQCategory, &UniQSubCategory, &UniQTemplate, &UniQUOM, &UniQSublocation}) {
    q->paramByName("companyid").setAsInteger(company);
    q->open();
  }
  UniQRespperson.paramByName("compid").setAsInteger(company);
  // UniQRespperson filters on :compid, set just above. The three UNIGUI_R2_values queries and the
  // resale/scrap list take no parameters.
  for (data::Query* q : {&UniQVerbiage, &UniQFunctionality, &UniQCondition, &UniQRespperson, &UniQResaleScrap}) q->open();
  mm.UniQueryLocations.open();
  // The first listing already uses the pickers' month.
  UniDTPTo.setValue(isoToday());
  UniDTPFrom.setValue(monthBefore(UniDTPTo.date()));
  // RefreshGrid only changes the dates, so company_id must be in place before the first listing,
  // and it stays set afterwards.
  UniSPGrid.paramByName("company_id").setAsInteger(company);
  RefreshGrid();
}

// Parameters are changed only while the procedure is closed, and reopening runs it again with both
// pickers' dates.
void TuniFormItem::RefreshGrid() {
  UniSPGrid.close();
  UniSPGrid.paramByName("fromdate").setAsString(UniDTPFrom.date());
  UniSPGrid.paramByName("todate").setAsString(UniDTPTo.date());
  UniSPGrid.open();
}

// Turns the three search boxes and both date pickers on or off together.
void TuniFormItem::SetSearchesEnabled(bool on) {
  for (web::Control* c : std::initializer_list<web::Control*>{&UniESearchBarcode, &UniESearchSerial,
                                                              &UniESearchCustomer, &UniDTPFrom, &UniDTPTo})
    c->setEnabled(on);
}

// The grid tab unlocks searching and locks editing. The record and contained tabs do the opposite,
// so the grid row cannot move under an open edit.
void TuniFormItem::UniPCItemChange() {
  if (UniPCItem.activePage() == &UniTSGrid) {
    UniBEditItem.setEnabled(false);
    UniSPGrid.open();
    SetSearchesEnabled(true);
    return;
  }
  UniTableItem.open();
  // Fills the customer box and contained list for whatever record is current when the tab is
  // entered.
  UniTableItemAfterScroll();
  UniBEditItem.setEnabled(true);
  SetSearchesEnabled(false);
}

void TuniFormItem::UniDBGStockCellClick() {
  // Clicking an empty or closed grid leaves CurrentItem unchanged.
  if (!UniSPGrid.active() || UniSPGrid.isEmpty()) return;
  CurrentItem = static_cast<int>(UniSPGrid.field("item_id").asInteger());
  // The main module receives the clicked item's id as text.
  UniMainModule().UpdateStartItem(std::to_string(CurrentItem));
}

void TuniFormItem::UniESearchBarcodeChange() {
  const std::string text = UniESearchBarcode.text();
  // The search waits for more than nine characters, so partial typing never jumps the grid. For
  // example, a 10-character barcode is looked up, while 9 characters are not. A match moves the
  // grid row, and the record follows it through the master link.
  if (charCount(text) > 9 && UniSPGrid.active()) UniSPGrid.locate("Item_barcode", data::Value(text));
}

void TuniFormItem::UniDTPFromChange() { RefreshGrid(); }

// The button's caption holds the mode. "Edit Item" starts an edit and any other caption saves it.
// When the table is closed or empty, nothing starts and the caption stays.
void TuniFormItem::UniBEditItemClick() {
  if (UniBEditItem.caption() == "Edit Item") {
    if (!UniTableItem.active() || UniTableItem.isEmpty()) return;
    UniTableItem.edit();
    UniBEditItem.setCaption("Save Changes");
  } else {
    // Posts only if the table is still in edit, so a second click after some other post does not
    // fail.
    if (UniTableItem.state() == data::DatasetState::Edit) UniTableItem.post();
    UniBEditItem.setCaption("Edit Item");
  }
}

// Shows the record's customer and, for the record's barcode, its contained items.
void TuniFormItem::UniTableItemAfterScroll() {
  // The customer name comes from the grid row's n_company, not from the record.
  const bool row = UniSPGrid.active() && !UniSPGrid.isEmpty();
  UniECustomerName.setText(row ? UniSPGrid.field("n_company").asString() : std::string());
  const bool item = UniTableItem.active() && !UniTableItem.isEmpty();
  const std::string barcode = item ? UniTableItem.field("item_barcode").asString() : std::string();
  // With no record, the caption ends with an empty barcode.
  UniLContained.setCaption("Contained Items for Item Barcode " + barcode);
  // Closed before the guard, so with no record the contained grid is left empty instead of showing
  // the previous item's contents.
  UniSPContained.close();
  if (!item) return;
  UniSPContained.paramByName("item_barcode").setAsString(barcode);
  UniSPContained.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPContained.open();
}

void TuniFormItem::UniLCustomerClick() {
  ChangeCust = true;
  UniPCustomer.setVisible(true);
  UniPCustomer.bringToFront();
}

void TuniFormItem::UniESearchCustChange() {
  const std::string text = UniESearchCust.text();
  // A search needs more than three characters. For example, "abcd" runs the lookup and "abc" does
  // nothing.
  if (charCount(text) <= 3) return;
  UniSPLookupCustomer.close();
  UniSPLookupCustomer.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPLookupCustomer.paramByName("inputvalue").setAsString(text);
  UniSPLookupCustomer.open();
  data::LocateOptions opt;
  opt.caseInsensitive = true;
  opt.partialKey = true;
  // After the company-wide lookup, the cursor is moved to the first name starting with the typed
  // text, ignoring case.
  UniSPLookupCustomer.locate("CustomerName", data::Value(text), opt);
}

// The picked customer goes to the grid's current row, wherever a click or a barcode search put it.
void TuniFormItem::UniDBGridCustomerDblClick() {
  // Both a picked customer and a current grid row are needed, or nothing is written.
  if (!UniSPLookupCustomer.active() || UniSPLookupCustomer.isEmpty() || !UniSPGrid.active() || UniSPGrid.isEmpty())
    return;
  // The item is re-read from the grid's current row, not taken from the last cell click.
  CurrentItem = static_cast<int>(UniSPGrid.field("item_id").asInteger());
  Customerid = static_cast<int>(UniSPLookupCustomer.field("CUSTOMER_ID").asInteger());
  UniQUpdateCust.paramByName("custid").setAsInteger(Customerid);
  UniQUpdateCust.paramByName("itemid").setAsInteger(CurrentItem);
  UniQUpdateCust.paramByName("companyid").setAsInteger(UniMainModule().UserRecord.Companyid);
  // The update's where clause leaves the item untouched unless both it and the customer belong to
  // the session's company.
  UniQUpdateCust.execute();
  RefreshGrid();
  // Reopening puts the grid on its first row, so it is moved back to the changed item.
  UniSPGrid.locate("item_id", data::Value(CurrentItem));
  // Reopened so the record holds the new customer_id instead of the value read before the update.
  UniTableItem.close();
  UniTableItem.open();
  // Refreshes the customer box from the relocated grid row.
  UniTableItemAfterScroll();
  UniPCustomer.setVisible(false);
}

void TuniFormItem::UniBPositionClick() {
  UniPPosition.setVisible(true);
  UniPPosition.bringToFront();
}

void TuniFormItem::UniButton1Click() { UniPPosition.setVisible(false); }

// This opens the properties form with show(), not ShowForBarcode, so its lists use whatever
// barcode its box already holds.
void TuniFormItem::UniBDeductionsClick() { UniFormItemProperties().show(); }
