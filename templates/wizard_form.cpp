/*
 * Drives a tabbed wizard that builds category sets of item templates and then fills in and
 * maintains them. UniFormBeforeShow resets the filter and sort state, opens the instruction texts
 * and loads the lookup lists. UniPCTopWizardChange is the hub that each tab change, Next, submit
 * and start-over pass through: it saves pending instruction edits, loads the fill-in fields from
 * one ticked review row, or reopens the review listing and the catalogue lists. The templates tab
 * sends each subcategory and template pair to a stored procedure in one transaction. The review
 * tab shares the UniSPProgress listing with the link, delete and fill-in actions, which act on its
 * ticked rows. The metadata tab edits vehicles, sort levels and roles, stamping company and
 * location on each post and refusing deletion of rows still in use.
 */
#include "templates/wizard_form.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>
#include <utility>

#include "session/main_module.h"
#include "session/whole_number.h"
#include "stock/ticked_rows.h"
#include "templates/template_form.h"

// Accessor that other code uses to reach this form through web::formOf.
TUniFWizard& UniFWizard() { return web::formOf<TUniFWizard>(); }

namespace {

// Company id of the logged-in user; every query, procedure and stamped row below is scoped by it,
// and StampMetadata refuses to post when it is zero or less.
int companyId() { return UniMainModule().UserRecord.Companyid; }
// The instruction texts belong to the deployment's first administrator.
bool editsInstructions() { return UniMainModule().UserRecord.RespID == 1; }

// Template type names and their letters, as both type combos and the database have them.
constexpr std::pair<const char*, const char*> kTypes[] = {{"Simple", "S"},      {"Composite", "C"},
                                                          {"Compounded", "R"},  {"Assay", "A"},
                                                          {"Placeholder", "P"}, {"Service", "V"}};
// Default-process names and the letters stored in defaultactivity. UniPCTopWizardChange maps a
// stored letter to its name, and UniBUpdateMissingClick takes the name's first character back,
// which equals the letter for each of these three entries.
constexpr std::pair<const char*, const char*> kActivities[] = {{"Scrap", "S"}, {"Resale", "R"}, {"Evaluate", "E"}};

// Exact, case-sensitive lookup in kTypes: "Composite" gives "C", while an empty or unknown name
// gives an empty string that each caller handles in its own way.
std::string typeLetter(const std::string& name) {
  for (const auto& [n, letter] : kTypes)
    if (name == n) return letter;
  return {};
}

// Removes every whitespace character, inner ones included, so "Hard Drive | S" becomes
// "HardDrive|S"; each char is passed to std::isspace as unsigned char to keep values in its
// domain.
std::string withoutBlanks(std::string s) {
  s.erase(std::remove_if(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); }), s.end());
  return s;
}

// Null and empty text both give the fallback, so a tare that was never set shows "0" rather than a
// blank field.
std::string textOr(const data::Field& f, const char* fallback) {
  const std::string s = f.isNull() ? std::string() : f.asString();
  return s.empty() ? fallback : s;
}

// Focus is set on the client: the script looks inside the control's element for the first input,
// select or textarea, because a labelled field wraps its input, and falls back to the element
// itself; nothing happens when the element does not exist.
void focus(web::Form& form, web::Control& c) {
  form.runScript("(function(e){ if (e) { var i = e.querySelector('input,select,textarea') || e; i.focus(); } })(" +
                 c.jsName() + ");");
}

}  // namespace

// Binds every dataset to the main module's connection, gives queries their SQL and procedures
// their names, lays out the controls and wires the handlers. Nothing is opened here; datasets open
// in UniFormBeforeShow, on tab changes or on demand.
TUniFWizard::TUniFWizard(web::Session& s) : Form(s, "TUniFWizard") {
  setCaption("Category Set Wizard");
  setClientSize(1200, 760);
  setLayout(web::Layout::Column);
  data::Connection* conn = &UniMainModule().uniconn;

  UniTableWizard.name = "UniTableWizard";
  UniTableWizard.setConnection(conn);
  UniTableWizard.setTableName("wizard");
  UniTableWizard.keyFields = "wizard_id";
  UniTableWizard.orderFields = "wizard_id";
  // Posting and deleting share one guard, so a user who may not edit the texts can neither change
  // nor remove a wizard row.
  UniTableWizard.beforePost = [this](data::Dataset&) { UniTableWizardBeforeWrite(); };
  UniTableWizard.beforeDelete = [this](data::Dataset&) { UniTableWizardBeforeWrite(); };

  // Each procedure is named and prepared once; its parameters are filled in just before each call.
  const std::pair<data::StoredProc*, const char*> procs[] = {
      {&UniSPAddCatSet, "UNIGUI_add_categoryset;1"},
      {&UniSPReset, "UNIGUI_del_wizard_catset"},
      {&UniSPProgress, "UNIGUI_usp_fetch_category_set;1"},
      {&UniSPDetailFill, "UNIGUI_usp_update_wizard_itemtemplate;1"},
      {&UniSPUpdateLinked, "UNIGUI_update_linked_compound;1"},
      {&UniSPDelTemplate, "UNIGUI_del_template"},
      {&UniSPSalesUOM, "UNIGUI_Usp_Fetch_Salesuom"}};
  for (const auto& [sp, proc] : procs) {
    sp->setConnection(conn);
    sp->setStoredProcName(proc);
    sp->prepare();
  }
  UniSPProgress.name = "UniSPProgress";
  // The :compid, :catId and :Subcatid parameters are bound before each open, never here.
  const std::pair<data::Query*, const char*> queries[] = {
      {&UniQCategory, "select Category_id, Category_name, Company_id From Category where company_id = :compid"},
      {&UniQSubCat, "select SubCategory_id, SubCategory_name, Category_id, Company_id From SubCategory"},
      {&UniQTemplate,
       "select ItemTemplate_id, ItemTemplate_name, Company_id, bclayout_id,\nCategory_type, Subcategory_id From "
       "ItemTemplate where \nCategory_type = 'S' AND company_id = :compid \nOrder by Itemtemplate_name desc"},
      {&UniQCompounds,
       "Select ItemTemplate_Name, Itemtemplate_id from ItemTemplate where\ncategory_type = 'R' and Category_id = "
       ":catId and Subcategory_id = \n:Subcatid and company_id = :compid AND templateonthefly = 'N'"},
      {&UniQueryUOM, "Select UOM_ID, UOM_NAME, company_id from SalesUOM Where Company_id = :Compid"},
      {&UniQSalesUOM, "Select UOM_ID, UOM_NAME, company_id from SalesUOM Where Company_id = :Compid"},
      {&UniQLabel, "Select BCLayout_id, BCLayout_name, company_id from BCLayout where\nCompany_id = :compid"},
      {&UniQR2Verbage, "select * from UNIGUI_R2_values where r2type = 'V'"},
      {&UniQR2Condition, "select * from UNIGUI_R2_values where r2type = 'C'"},
      {&UniQR2Function, "select * from UNIGUI_R2_values where r2type = 'P'"}};
  for (const auto& [q, sql] : queries) {
    q->setConnection(conn);
    q->setSql(sql);
  }
  // Master-detail links: subcategories follow the current category and templates follow the
  // current subcategory, so opening the three in order in UniPCTopWizardChange yields a cascade.
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  UniQTemplate.setMaster(&UniQSubCat, "subcategory_id", "subcategory_id");
  // Each move in the review listing publishes its template id to the main module;
  // ViewTemplate1Click relies on this.
  UniSPProgress.afterScroll = [this](data::Dataset&) { UniSPProgressAfterScroll(); };

  // ---- layout
  UniPTop.setLayout(web::Layout::Row);
  UniDBNavigator1.setDataSource(&UniDSWizard);
  UniCBR2Required.setReadOnly(true);
  UniPCTopWizard.setFlex(1);
  for (web::TabSheet* t : UniPCTopWizard.pages()) t->setLayout(web::Layout::Column);
  for (web::GroupBox* g : {&UniGBSubcat, &UniGBTemplates}) g->setLayout(web::Layout::Column);
  for (web::DBHtmlMemo* memo : {&UniDBHTMLInstructions1, &UniDBHTMLInstructions2, &UniDBHTMLInstructions3,
                                &UniDBHTMLInstructions4})
    memo->setHeight(160);
  // The four memos show four columns of the same current wizard row, so moving the navigator
  // changes all four texts together.
  UniDBHTMLInstructions1.setDataSource(&UniDSWizard, "Instructions1");
  UniDBHTMLInstructions2.setDataSource(&UniDSWizard, "Instructions2");
  UniDBHTMLInstructions3.setDataSource(&UniDSWizard, "Instructions3");
  UniDBHTMLInstructions4.setDataSource(&UniDSWizard, "Instructions4");

  UniECategoryName.setFieldLabel("Category Name");
  UniECategoryName.setEmptyText("Enter Category Name");
  UniECategoryName.setMaxLength(50);
  UniPLists.setLayout(web::Layout::Row);
  UniESubCategoryNames.setEmptyText("Enter New Subcategory Name");
  UniESubCategoryNames.setMaxLength(60);
  UniENewTemplateName.setEmptyText("Enter New Template Name");
  UniENewTemplateName.setMaxLength(150);
  UniCBType.setFieldLabel("Template Type");
  UniLBSubcatNames.visibleRows = 8;
  UniLBTemplates.visibleRows = 8;
  UniPTemplateButtons.setLayout(web::Layout::Row);

  UniPProgressTop.setLayout(web::Layout::Row);
  UniPFilters.setLayout(web::Layout::Row);
  const std::tuple<web::DBLookupComboBox*, data::DataSource*, const char*, const char*, const char*, const char*>
      filters[] = {{&UniDBLCBCategory, &UniDSCategory, "category_id", "category_name", "Category", "Search Category"},
                   {&UniDBLCBSubCat, &UniDSSubCat, "subcategory_id", "subcategory_name", "Subcategory",
                    "Search Subcategory"},
                   {&UniDBLCBTemplate, &UniDSTemplate, "itemtemplate_id", "itemtemplate_name", "Template",
                    "Search Templates"}};
  // Each filter lookup gets its list source, key field, display field, label and hint from one row
  // of the table above.
  for (const auto& [lookup, source, key, list, label, hint] : filters) {
    lookup->setListSource(source, key, list);
    lookup->setFieldLabel(label);
    lookup->setEmptyText(hint);
  }
  UniDBGProgress.setDataSource(&UniDSProgress);
  // Several rows can be ticked: linking, deleting and filling in details act on the ticked set,
  // and the fill-in tab loads its fields only when exactly one row is ticked.
  UniDBGProgress.checkBoxSelect = true;
  UniDBGProgress.setFlex(1);
  UniDBGProgress.setLoadMask("Loading data...");
  const std::pair<const char*, const char*> columns[] = {
      {"category_name", "Category Name"},   {"subcategory_name", "Subcategory Name"},
      {"itemtemplate_name", "Template Name"}, {"Linkedtemplatename", "Linked Compound"},
      {"itemtype_name", "Type"},            {"R2V3Verbage", "R2V3Verbage"},
      {"r2cosmeticdescription", "R2 Cosmetic"}, {"R2ProductFunctionality", "R2 Functionality"},
      {"DataSanitizationStatus", "Data Sanitization"}, {"weight", "Weight"},
      {"tareweight", "Tare"},               {"uom", "UOM"},
      {"tareuom", "Tare UOM"},              {"carbon_footprint", "Carbon Footprint"},
      {"Processing_Cost", "Processing $"},  {"TARGET_VALUE", "Target Value"},
      {"defaultactivity", "Default Process"}, {"inbound", "Inbound"},
      {"outbound", "Outbound"},             {"BCLayout_name", "Label Format"},
      {"SalesUOMName", "Sales UOM"}};
  // Every review column is read-only; changes reach the database only through the stored
  // procedures.
  for (const auto& [field, title] : columns) UniDBGProgress.addColumn(field, title).readOnly = true;
  // The linked-compound column stays hidden until UniCBShowLinkedChange shows it.
  UniDBGProgress.setColumnVisible("Linkedtemplatename", false);
  UniPCompounds.setCaption("Available Compounds");
  UniPCompounds.setVisible(false);
  UniDBGCompounds.setDataSource(&UniDSCompounds);
  UniDBGCompounds.addColumn("ItemTemplate_Name", "Compound Name").readOnly = true;
  UniDBGCompounds.pageSize = 0;
  // Linking stays disabled until the linked column is shown, since the compound panel is meant to
  // work with that column visible.
  LinktoCompound1.setEnabled(false);

  for (web::Panel* p : {&UniPUnits, &UniPNumbers, &UniPTexts, &UniPFlags, &UniPName}) p->setLayout(web::Layout::Row);
  // The R2 lookups key and display the same description column, so their key is the text itself;
  // UniPCTopWizardChange sets it straight from the listing's text fields.
  const std::tuple<web::DBLookupComboBox*, data::DataSource*, const char*, const char*, const char*> lists[] = {
      {&UniDBLCBUOM, &UniDSUOM, "uom_id", "uom_name", "Weight Unit of Measure"},
      {&UniDBLCBSalesUOM, &UniDSSalesUOM, "uom_id", "uom_name", "Sales Unit of Measure"},
      {&UniDBLCBBarcode, &UniDSLabel, "bclayout_id", "bclayout_name", "Label Layout"},
      {&UniDBLCBVerbage, &UniDSR2Verbage, "r2description", "r2description", "R2V3 Verbiage"},
      {&UniDBLCBCosmetic, &UniDSR2Condition, "r2description", "r2description", "R2V3 Cosmetic Description"},
      {&UniDBLCBR2Function, &UniDSR2Function, "r2description", "r2description", "R2V3 Functionality"}};
  for (const auto& [lookup, source, key, list, label] : lists) {
    lookup->setListSource(source, key, list);
    lookup->setFieldLabel(label);
  }
  const std::pair<web::Edit*, const char*> numbers[] = {{&UniETargetValue, "Target Value"},
                                                        {&UniEWeight, "Weight"},
                                                        {&UniETare, "Tare Weight"},
                                                        {&UniEProcess, "Process Cost"},
                                                        {&UniECarbon, "Carbon Cost"}};
  for (const auto& [edit, label] : numbers) edit->setFieldLabel(label);
  UniCBScrap.setFieldLabel("Default");
  UniCBTempType.setFieldLabel("Template Type");
  UniCBData.setFieldLabel("Data Status");
  UniETemplateName.setFieldLabel("Template Name");
  UniETemplateName.setMaxLength(150);
  UniETemplateName.setEnabled(false);

  // ---- Metadata
  for (data::Query* q : {&UniTTrucks, &UniTSortLev, &UniTRoles}) q->setConnection(conn);
  UniTTrucks.name = "UniTTrucks";
  UniTTrucks.keyFields = "vehicle_id";
  UniTSortLev.name = "UniTSortLev";
  UniTSortLev.keyFields = "sort_level_id";
  UniTRoles.name = "UniTRoles";
  UniTRoles.keyFields = "roles_id";
  // The bool tells StampMetadata whether the row is a role, which also gets a responsible person
  // and a category set.
  UniTTrucks.beforePost = [this](data::Dataset& d) { StampMetadata(d, false); };
  UniTSortLev.beforePost = [this](data::Dataset& d) { StampMetadata(d, false); };
  UniTRoles.beforePost = [this](data::Dataset& d) { StampMetadata(d, true); };
  // The same in-use check guards deletion in all three tables; it picks its SQL by which table it
  // is given.
  for (data::Query* q : {&UniTTrucks, &UniTSortLev, &UniTRoles})
    q->beforeDelete = [this](data::Dataset& d) { RefuseDeleteInUse(d); };
  UniTSMetaData.setLayout(web::Layout::Column);
  UniPCMetaData.setFlex(1);
  for (web::TabSheet* t : UniPCMetaData.pages()) t->setLayout(web::Layout::Column);
  for (web::Panel* p : {&UniPTruckEdit, &UniPSortEdit, &UniPRoleEdit}) p->setLayout(web::Layout::Row);
  const std::tuple<web::DBEdit*, data::DataSource*, const char*, const char*> metaEdits[] = {
      {&UniDBEVehName, &UniDSTrucks, "vehicle_name", "Vehicle Name"},
      {&UniDBEVehType, &UniDSTrucks, "vehicle_type", "Vehicle Type"},
      {&UniDBECapacity, &UniDSTrucks, "vehicle_capacity", "Capacity (Pallets)"},
      {&UniDBEMaxPickups, &UniDSTrucks, "vehicle_perdaytrip", "Max Pickups per Day"},
      {&UniDBEMileage, &UniDSTrucks, "milage", "Mileage"},
      {&UniDBESortName, &UniDSSortLev, "sort_description", "Sort Level Name"},
      {&UniDBESortDisplay, &UniDSSortLev, "display_value", "Display "},
      {&UniDBESortOrder, &UniDSSortLev, "sort_level", "Display Order"},
      {&UniDBERoleName, &UniDSRoles, "role_name", "Role Name"},
      {&UniDBEInternalCost, &UniDSRoles, "internal_cost", "Internal Cost"},
      {&UniDBEBillingCost, &UniDSRoles, "billing_cost", "Billing Rate"}};
  for (const auto& [edit, source, field, label] : metaEdits) {
    edit->setDataSource(source, field);
    edit->setFieldLabel(label);
  }
  UniDBEVehName2.setFieldLabel("Vehicle Name");
  UniDBMRoleDesc.setDataSource(&UniDSRoles, "role_desc");
  UniDBMRoleDesc.setFieldLabel("Description");
  UniDBCBStatus.setDataSource(&UniDSTrucks, "vehicle_status");
  UniDBCBStatus.setFieldLabel("Status");
  UniDBDTPDate.setDataSource(&UniDSTrucks, "milagedate");
  UniDBDTPDate.setFieldLabel("Mileage Date");
  const std::pair<const char*, const char*> vehicleColumns[] = {
      {"vehicle_name", "Name"},        {"vehicle_type", "Type"},     {"vehicle_capacity", "Weight Limit"},
      {"vehicle_perdaytrip", "Daily Trip Max"}, {"vehicle_status", "Status"}, {"sclocation_id", "Location #"},
      {"milage", "Mileage"},           {"milagedate", "As of Date"}};
  // Both vehicle grids share one data source, so the trucks and training sub-tabs list the same
  // rows.
  for (web::DBGrid* g : {&UniDBGVehicle, &UniDBGVehicle2}) {
    g->setDataSource(&UniDSTrucks);
    g->setFlex(1);
    for (const auto& [field, title] : vehicleColumns) g->addColumn(field, title).readOnly = true;
  }
  UniDBGSortLev.setDataSource(&UniDSSortLev);
  UniDBGSortLev.setFlex(1);
  const std::pair<const char*, const char*> sortColumns[] = {{"sort_description", "Sort Level Display Value"},
                                                             {"display_value", "Display Value"},
                                                             {"sort_level", "Display Order"},
                                                             {"sclocation_id", "Location #"}};
  for (const auto& [field, title] : sortColumns) UniDBGSortLev.addColumn(field, title).readOnly = true;
  UniDBGRoles.setDataSource(&UniDSRoles);
  UniDBGRoles.setFlex(1);
  const std::pair<const char*, const char*> roleColumns[] = {
      {"role_name", "Role Name"}, {"internal_cost", "Internal Cost "}, {"billing_cost", "Billing Rate"},
      {"sclocation_id", "Location"}};
  for (const auto& [field, title] : roleColumns) UniDBGRoles.addColumn(field, title).readOnly = true;
  UniPCMetaData.onChange = [this] { UniPCMetaDataChange(); };
  UniCBMyLoc.onChange = [this] { UniCBMyLocChange(); };
  UniCBMyLocOnly.onChange = [this] { UniCBMyLocOnlyChange(); };

  // ---- events
  onBeforeShow = [this] { UniFormBeforeShow(); };
  UniPCTopWizard.onChange = [this] { UniPCTopWizardChange(); };
  UniBNext.onClick = [this] { UniBNextClick(); };
  UniBAddSubcat.onClick = [this] { UniBAddSubcatClick(); };
  UniBAddToTemplateList.onClick = [this] { UniBAddToTemplateListClick(); };
  UniBClearAll.onClick = [this] { UniBClearAllClick(); };
  UniBClearSubcat.onClick = [this] { UniBClearSubcatClick(); };
  UniBClearTemplates.onClick = [this] { UniBClearTemplatesClick(); };
  UniBSubmitScreen.onClick = [this] { UniBSubmitScreenClick(); };
  UniBRefreshGrid.onClick = [this] { UniBRefreshGridClick(); };
  UniBStartOver.onClick = [this] { UniBStartOverClick(); };
  UniDBLCBCategory.onCloseUp = [this] { UniDBLCBCategoryCloseUp(); };
  UniDBLCBSubCat.onCloseUp = [this] { UniDBLCBSubCatCloseUp(); };
  UniDBLCBTemplate.onCloseUp = [this] { UniDBLCBTemplateCloseUp(); };
  UniDBGProgress.onTitleClick = [this](int, const std::string& field) { UniDBGProgressTitleClick(field); };
  // Rows whose autocreated field is "Y" are drawn in magenta to set them apart from templates made
  // by hand.
  UniDBGProgress.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& attribs) {
    if (row.text("autocreated") == "Y") attribs.fontColor = web::colors::Magenta;
  };
  // A right click opens the menu with view, link and delete for the ticked rows.
  UniDBGProgress.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu1.popup(x, y);
  };
  UniDBGCompounds.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPopupMenu2.popup(x, y);
  };
  UniCBShowLinked.onChange = [this] { UniCBShowLinkedChange(); };
  ViewTemplate1.onClick = [this] { ViewTemplate1Click(); };
  LinktoCompound1.onClick = [this] { LinktoCompound1Click(); };
  ConfirmLink1.onClick = [this] { ConfirmLink1Click(); };
  DeleteTemplate1.onClick = [this] { DeleteTemplate1Click(); };
  UniBUpdateMissing.onClick = [this] { UniBUpdateMissingClick(); };
}

// ---------------------------------------------------------------- showing, tabs

void TUniFWizard::UniFormBeforeShow() {
  // Each show starts with no filters and a descending sort by category name, whatever the last
  // visit left.
  Catid = Subcatid = Templateid = 0;
  AscDesc = "D";
  SortFieldname = "Category_Name";
  // Closing and reopening reloads the instruction texts from the database.
  UniTableWizard.close();
  UniTableWizard.open();
  UniPCTopWizard.setActivePage(*UniPCTopWizard.pages().front());
  // The memos are writable only for the instruction editor; everyone else reads them.
  const bool edits = editsInstructions();
  for (web::DBHtmlMemo* memo : {&UniDBHTMLInstructions1, &UniDBHTMLInstructions2, &UniDBHTMLInstructions3,
                                &UniDBHTMLInstructions4})
    memo->setReadOnly(!edits);
  NavigateInstructions();

  // UniQCompounds only gets its company here and stays closed; UniQCompoundsBeforeExecute opens it
  // with a category and subcategory.
  for (data::Query* q : {&UniQCompounds, &UniQueryUOM, &UniQSalesUOM, &UniQLabel}) {
    q->close();
    q->paramByName("compid").setAsInteger(companyId());
  }
  UniSPSalesUOM.close();
  UniSPSalesUOM.paramByName("company_id").setAsInteger(companyId());
  // The R2 queries have no parameters, so they are simply reopened.
  for (data::Query* q : {&UniQueryUOM, &UniQSalesUOM, &UniQLabel, &UniQR2Verbage, &UniQR2Condition, &UniQR2Function}) {
    q->close();
    q->open();
  }
  UniSPSalesUOM.execProc();
}

// Throwing aborts the post or delete for anyone who may not edit. On insert the key is left empty
// and company, creator and location are stamped; an edit of an existing row keeps its original
// stamps.
void TUniFWizard::UniTableWizardBeforeWrite() {
  if (!editsInstructions()) throw data::DatabaseError("Only the administrator may change the wizard's instructions.");
  if (UniTableWizard.state() != data::DatasetState::Insert) return;
  UniTableWizard.field("wizard_id").clear();
  UniTableWizard.field("company_id").setAsInteger(companyId());
  UniTableWizard.field("created_by").setAsInteger(UniMainModule().UserRecord.RespID);
  UniTableWizard.field("sclocation_id").setAsInteger(UniMainModule().UserRecord.SClocation);
}

void TUniFWizard::UniPCTopWizardChange() {
  // An instruction text being edited is kept before anything else happens.
  if (UniTableWizard.active() &&
      (UniTableWizard.state() == data::DatasetState::Edit || UniTableWizard.state() == data::DatasetState::Insert)) {
    // If the save fails, the edit is cancelled and reported, and the tab change still goes ahead.
    try {
      UniTableWizard.post();
    } catch (const std::exception& e) {
      UniTableWizard.cancel();
      showMessage(std::string("The instructions could not be saved: ") + e.what());
    }
  }
  // The template name field stays locked unless exactly one ticked row is loaded below.
  UniETemplateName.setEnabled(false);
  web::TabSheet* page = UniPCTopWizard.activePage();
  // On the metadata tab only the trucks listing is reopened here; the other sub-tabs open through
  // UniPCMetaDataChange. The early return leaves the navigator on the metadata source that
  // OpenMetadata set.
  if (page == &UniTSMetaData) {
    if (UniPCMetaData.activePage() == &UniTSTrucks) OpenMetadata(UniTTrucks, UniDSTrucks);
    return;
  }
  NavigateInstructions();
  // With none or several rows ticked, the fill-in fields keep their previous values, and a later
  // update applies those values to all ticked rows.
  if (page == &UniTSFillIn && UniDBGProgress.selectedCount() == 1 && UniSPProgress.active()) {
    UniETemplateName.setEnabled(true);
    // Moves the listing onto the ticked row so the field reads below see it.
    UniSPProgress.gotoBookmark(UniDBGProgress.selectedBookmarks().front());
    const auto& f = [this](const char* name) -> const data::Field& { return UniSPProgress.field(name); };
    // The listing stores the unit's name while the lookup is keyed by id, so the name is located
    // in the UOM list to find its id; a name not found clears the lookup.
    const std::string uom = f("uom").isNull() ? std::string() : f("uom").asString();
    if (UniQueryUOM.active() && !uom.empty() && UniQueryUOM.locate("uom_name", data::Value(uom)))
      UniDBLCBUOM.setKeyValue(UniQueryUOM.field("uom_id").asString());
    else
      UniDBLCBUOM.clear();
    UniETare.setText(textOr(f("tareweight"), "0"));
    UniECarbon.setText(textOr(f("carbon_footprint"), "0"));
    UniEProcess.setText(textOr(f("Processing_Cost"), "0"));
    UniETargetValue.setText(textOr(f("TARGET_VALUE"), "0"));
    // A row with no stored activity is treated as "S".
    const std::string activity = textOr(f("defaultactivity"), "S");
    // "Scrap" is set first so an unknown letter also shows Scrap; a stored "R" then turns it into
    // "Resale".
    UniCBScrap.setText("Scrap");
    for (const auto& [name, letter] : kActivities)
      if (activity == letter) UniCBScrap.setText(name);
    // Any value other than "Y", null included, leaves the box unticked.
    UniCBIncoming.setChecked(f("inbound").asString() == "Y");
    UniCBOutgoing.setChecked(f("outbound").asString() == "Y");
    UniCBTempType.setText(f("itemtype_name").asString());
    const std::pair<web::DBLookupComboBox*, const char*> r2[] = {{&UniDBLCBVerbage, "R2V3Verbage"},
                                                                 {&UniDBLCBCosmetic, "r2cosmeticdescription"},
                                                                 {&UniDBLCBR2Function, "R2ProductFunctionality"}};
    // An R2 lookup is cleared when the row has no text for it, so a previous row's choice does not
    // carry over.
    for (const auto& [lookup, field] : r2) {
      if (f(field).isNull() || f(field).asString().empty()) lookup->clear();
      else lookup->setKeyValue(f(field).asString());
    }
    UniETemplateName.setText(f("itemtemplate_name").asString());
  } else if (page == &UniTSProgress) {
    for (data::Query* q : {&UniQCategory, &UniQTemplate}) {
      q->close();
      q->paramByName("compid").setAsInteger(companyId());
    }
    UniQCategory.open();
    UniQSubCat.open();
    UniQTemplate.open();
    UniSPProgress.close();
    UniSPProgress.paramByName("company_id").setAsInteger(companyId());
    UniSPProgress.paramByName("wizard").setAsString(UniCBWizardOnly.checked() ? "Y" : "N");
    UniSPProgress.paramByName("category_id").setAsInteger(0);
    UniSPProgress.paramByName("subcategory_id").setAsInteger(0);
    UniSPProgress.paramByName("itemtemplate_id").setAsInteger(0);
    UniSPProgress.paramByName("sortby").setAsString("Itemtemplate_Name");
    UniSPProgress.paramByName("ascdesc").setAsString(AscDesc);
    UniSPProgress.execProc();
  }
}

// UniPCTopWizardChange is called directly so the templates page gets the same preparation as a tab
// change made by the user.
void TUniFWizard::UniBNextClick() {
  // The start page has been read: it steps behind the templates, which come next.
  UniPCTopWizard.setPageIndex(UniPCStart, 1);
  UniPCTopWizard.setActivePage(UniTSTemplates);
  UniPCTopWizardChange();
}

// ---------------------------------------------------------------- Templates tab

void TUniFWizard::UniBAddSubcatClick() {
  // Only blank names are refused; a repeated name is added again.
  const std::string name(data::trimmed(UniESubCategoryNames.text()));
  if (name.empty()) {
    showMessage("You cannot add empty Subcategory Names");
    return;
  }
  UniLBSubcatNames.addItem(name);
  UniESubCategoryNames.clear();
}

void TUniFWizard::UniBAddToTemplateListClick() {
  const std::string name(data::trimmed(UniENewTemplateName.text()));
  if (name.empty()) {
    showMessage("You cannot add empty Template Names");
    return;
  }
  // Entries are kept as "name | letter", which UniBSubmitScreenClick splits at the bar: "Laptop"
  // of type "Composite" becomes "Laptop | C", and an unknown type gives "Laptop | ".
  UniLBTemplates.addItem(name + " | " + typeLetter(UniCBType.text()));
  UniENewTemplateName.clear();
}

void TUniFWizard::UniBClearSubcatClick() { UniLBSubcatNames.setItems({}); }

void TUniFWizard::UniBClearTemplatesClick() { UniLBTemplates.setItems({}); }

// Clears the category and template lookups but not the subcategory lookup or the stored filter
// ids.
void TUniFWizard::UniBClearAllClick() {
  UniECategoryName.clear();
  UniBClearSubcatClick();
  UniBClearTemplatesClick();
  UniDBLCBCategory.clear();
  UniDBLCBTemplate.clear();
}

// Each failed check names the missing part and focuses the field that supplies it.
void TUniFWizard::UniBSubmitScreenClick() {
  const std::string category(data::trimmed(UniECategoryName.text()));
  if (category.empty()) {
    showMessage("Category Name cannot be Empty");
    focus(*this, UniECategoryName);
    return;
  }
  if (UniLBSubcatNames.items().empty()) {
    showMessage("You must have at least 1 Subcategory Name defined");
    focus(*this, UniESubCategoryNames);
    return;
  }
  if (UniLBTemplates.items().empty()) {
    showMessage("You must have at least 1 Template Name defined");
    focus(*this, UniENewTemplateName);
    return;
  }
  // Every entry is checked before the first call: a set is made whole or not at all.
  struct Entry {
    std::string name, type;
  };
  std::vector<Entry> entries;
  // With "HardDrive|S" the bar sits at 9, so the name is "HardDrive" and the type "S"; an entry
  // without a bar becomes all name with an empty type, and one starting with a bar has no name.
  for (const std::string& item : UniLBTemplates.items()) {
    const std::string entry = withoutBlanks(item);
    const size_t bar = entry.find('|');
    Entry e{entry.substr(0, bar), bar == std::string::npos ? std::string() : entry.substr(bar + 1)};
    if (e.name.empty()) {
      showMessage("The template entry \"" + item + "\" has no name.");
      return;
    }
    entries.push_back(std::move(e));
  }
  // Company and category stay the same for the whole set; only the per-pair parameters change
  // inside the loop.
  UniSPAddCatSet.paramByName("company_id").setAsInteger(companyId());
  UniSPAddCatSet.paramByName("category_name").setAsString(category);
  {
    // One procedure call is made per subcategory and template pair, so 2 subcategories and 3
    // templates give 6 calls, all inside this transaction and committed only after the last one.
    data::Transaction tx(UniMainModule().uniconn);
    for (const std::string& subcategory : UniLBSubcatNames.items()) {
      for (const Entry& e : entries) {
        UniSPAddCatSet.paramByName("subcategory_name").setAsString(subcategory);
        UniSPAddCatSet.paramByName("itemtemplate_name").setAsString(e.name);
        UniSPAddCatSet.paramByName("itemtemplate_type").setAsString(e.type);
        UniSPAddCatSet.execProc();
      }
    }
    tx.commit();
  }
  showMessage("Templates Added Successfully");
  // Closing the catalogue lists makes the review tab reopen them, so they include the new rows.
  CloseCatalogueLists();
  UniPCTopWizardChange();
}

// Closed lists are reopened, with fresh parameters, the next time the review tab is shown.
void TUniFWizard::CloseCatalogueLists() {
  UniQCategory.close();
  UniQSubCat.close();
  UniQTemplate.close();
}

// ---------------------------------------------------------------- Review Progress tab

void TUniFWizard::RunProgress() {
  UniSPProgress.close();
  UniSPProgress.paramByName("company_id").setAsInteger(companyId());
  UniSPProgress.execProc();
}

void TUniFWizard::UniBRefreshGridClick() {
  // A lookup whose text was emptied drops its filter to 0 even if an id was stored, so a cleared
  // category box lists every category.
  if (UniDBLCBCategory.text().empty()) Catid = 0;
  if (UniDBLCBSubCat.text().empty()) Subcatid = 0;
  if (UniDBLCBTemplate.text().empty()) Templateid = 0;
  UniSPProgress.paramByName("company_id").setAsInteger(companyId());
  UniSPProgress.paramByName("wizard").setAsString(UniCBWizardOnly.checked() ? "Y" : "N");
  // The box excludes auto-created templates, so ticking it sends "N" and leaving it unticked sends
  // "Y".
  UniSPProgress.paramByName("autocreated").setAsString(UniCBExcludeAuto.checked() ? "N" : "Y");
  UniSPProgress.paramByName("category_id").setAsInteger(Catid);
  UniSPProgress.paramByName("subcategory_id").setAsInteger(Subcatid);
  UniSPProgress.paramByName("itemtemplate_id").setAsInteger(Templateid);
  UniSPProgress.paramByName("sortby").setAsString(SortFieldname);
  UniSPProgress.paramByName("ascdesc").setAsString(AscDesc);
  RunProgress();
}

namespace {
// Parses the lookup's key as a decimal int. An empty, non-numeric or out-of-range key leaves v at
// 0 because std::from_chars does not write on failure, and "12abc" gives 12.
int keyOf(const web::DBLookupComboBox& lookup) {
  int v = 0;
  const std::string k = lookup.keyValue();
  std::from_chars(k.data(), k.data() + k.size(), v);
  return v;
}
}  // namespace

void TUniFWizard::UniDBLCBCategoryCloseUp() {
  // Choosing a category keeps the stored subcategory id, and the refresh applies both.
  Catid = keyOf(UniDBLCBCategory);
  UniBRefreshGridClick();
  // With the linked column shown, the compound list follows the new filter as well.
  if (UniCBShowLinked.checked()) UniQCompoundsBeforeExecute();
}

void TUniFWizard::UniDBLCBSubCatCloseUp() {
  Subcatid = keyOf(UniDBLCBSubCat);
  UniBRefreshGridClick();
  if (UniCBShowLinked.checked()) UniQCompoundsBeforeExecute();
}

void TUniFWizard::UniDBLCBTemplateCloseUp() {
  Templateid = keyOf(UniDBLCBTemplate);
  UniBRefreshGridClick();
}

void TUniFWizard::UniDBGProgressTitleClick(const std::string& fieldName) {
  // Each title click flips the direction, whichever column was clicked: the first click after show
  // changes "D" to "" and sorts that column ascending, and the next click sorts it descending.
  AscDesc = AscDesc == "D" ? "" : "D";
  SortFieldname = fieldName;
  UniSPProgress.paramByName("sortby").setAsString(SortFieldname);
  UniSPProgress.paramByName("ascdesc").setAsString(AscDesc);
  RunProgress();
}

void TUniFWizard::UniSPProgressAfterScroll() {
  // An empty or closed listing publishes nothing, so the main module keeps the last id it got.
  if (!UniSPProgress.active() || UniSPProgress.isEmpty()) return;
  UniMainModule().UpdateTemplateID(UniSPProgress.field("itemtemplate_id").asInteger());
}

void TUniFWizard::UniCBShowLinkedChange() {
  const bool on = UniCBShowLinked.checked();
  UniDBGProgress.setColumnVisible("Linkedtemplatename", on);
  LinktoCompound1.setEnabled(on);
  // Hiding the column also hides the compound panel, since linking is no longer offered.
  if (!on) UniPCompounds.hide();
}

// The compounds of the current row's category and subcategory (of the review grid, or of the
// filters when the grid has no row).
void TUniFWizard::UniQCompoundsBeforeExecute() {
  // The grid's current row takes precedence; the stored filter ids are used only when the listing
  // is closed or empty.
  int category = Catid, subcategory = Subcatid;
  if (UniSPProgress.active() && !UniSPProgress.isEmpty()) {
    category = UniSPProgress.field("category_id").asInteger();
    subcategory = UniSPProgress.field("subcategory_id").asInteger();
  }
  UniQCompounds.close();
  UniQCompounds.paramByName("catId").setAsInteger(category);
  UniQCompounds.paramByName("Subcatid").setAsInteger(subcategory);
  UniQCompounds.paramByName("compid").setAsInteger(companyId());
  UniQCompounds.open();
}

// The viewer shows the session's current template: the review grid's row.
void TUniFWizard::ViewTemplate1Click() {
  // Calling the scroll handler publishes the current row's id again just before the viewer opens.
  UniSPProgressAfterScroll();
  UniFTemplate().showModal();
}

void TUniFWizard::LinktoCompound1Click() {
  UniQCompoundsBeforeExecute();
  UniPCompounds.show();
}

void TUniFWizard::ConfirmLink1Click() {
  // The compound used is the current row of the compound grid.
  if (!UniQCompounds.active() || UniQCompounds.isEmpty()) {
    showMessage("Choose a compound template to link to.");
    return;
  }
  if (UniDBGProgress.selectedCount() == 0) {
    showMessage("Tick the templates to link.");
    return;
  }
  // Remembers the current template so that after the refresh the listing can return to it; the
  // value is reset to 0 only when locate finds the row again.
  LastTemplateLinked = UniSPProgress.field("itemtemplate_id").asInteger();
  const data::Value compound = UniQCompounds.field("itemtemplate_id").value();
  // The callback takes its template id from the listing's current row and pairs it with the
  // compound chosen above.
  ForEachTickedRow(UniDBGProgress, UniSPProgress, UniMainModule().uniconn, [&] {
    UniSPUpdateLinked.paramByName("itemtemplate_id").setValue(UniSPProgress.field("itemtemplate_id").value());
    UniSPUpdateLinked.paramByName("linkcompound_itemtemplate_id").setValue(compound);
    UniSPUpdateLinked.execProc();
  });
  RunProgress();
  if (UniSPProgress.locate("itemtemplate_id", data::Value(static_cast<long long>(LastTemplateLinked))))
    LastTemplateLinked = 0;
}

void TUniFWizard::DeleteTemplate1Click() {
  // The ticks are read here for the count, and read again inside the callback, because the dialog
  // answers later.
  const auto ticked = UniDBGProgress.selectedBookmarks();
  if (ticked.empty()) {
    showMessage("Tick the templates to delete.");
    return;
  }
  messageDlg("Delete the " + std::to_string(ticked.size()) + " ticked template(s)?", [this](bool yes) {
    if (!yes) return;
    // The rows' ids and names first: each deletion lets go of the listing's rows.
    std::vector<std::pair<data::Value, std::string>> rows;
    for (data::Bookmark b : UniDBGProgress.selectedBookmarks()) {
      UniSPProgress.gotoBookmark(b);
      rows.emplace_back(UniSPProgress.field("itemtemplate_id").value(),
                        UniSPProgress.field("itemtemplate_name").asString());
    }
    for (const auto& [id, name] : rows) {
      UniSPDelTemplate.paramByName("itemtemplate_id").setValue(id);
      UniSPDelTemplate.paramByName("company_id").setAsInteger(companyId());
      // The status is cleared before each call so that an "E" left by the previous template is not
      // read as this one's.
      UniSPDelTemplate.paramByName("status").setAsString("");
      UniSPDelTemplate.execProc();
      // "E" means the template has item records: deletion stops there, the remaining ticked
      // templates are left alone, and the ones already deleted stay deleted.
      if (UniSPDelTemplate.paramByName("status").asString() == "E") {
        showMessage("Template Name " + name + " Has Existing Item Records. Cannot Delete");
        break;
      }
    }
    RunProgress();
  });
}

void TUniFWizard::UniBStartOverClick() {
  messageDlg("Delete every category, subcategory and template the wizard made? Templates with items stay.",
             [this](bool yes) {
               if (!yes) return;
               // The reset is company-wide; afterwards the catalogue lists are closed so that they
               // reload, the current tab is prepared again and the listing is refreshed.
               UniSPReset.paramByName("company_id").setAsInteger(companyId());
               UniSPReset.execProc();
               showMessage("All Wizard Items Deleted");
               CloseCatalogueLists();
               UniPCTopWizardChange();
               RunProgress();
             });
}

// ---------------------------------------------------------------- fill-in tab

void TUniFWizard::UniBUpdateMissingClick() {
  // Every number is read before the first template changes.
  const std::pair<web::Edit*, const char*> edits[] = {{&UniETargetValue, "Target Value"},
                                                      {&UniEWeight, "Weight"},
                                                      {&UniETare, "Tare Weight"},
                                                      {&UniEProcess, "Process Cost"},
                                                      {&UniECarbon, "Carbon Cost"}};
  // values follows the order of edits: target value, weight, tare, process cost, carbon cost. The
  // first field that typedNumber cannot read stops the update and names that field's label.
  double values[5] = {};
  for (size_t i = 0; i < std::size(edits); ++i) {
    const auto v = typedNumber(edits[i].first->text());
    if (!v) {
      showMessage("'" + edits[i].first->text() + "' is not a valid number (" + edits[i].second + ").");
      return;
    }
    values[i] = *v;
  }
  // The first letter of the activity name, so "Resale" gives "R"; an empty combo gives an empty
  // string.
  std::string activity = UniCBScrap.text().substr(0, std::min<size_t>(1, UniCBScrap.text().size()));
  // An unknown or empty type falls back to "S".
  std::string type = typeLetter(UniCBTempType.text());
  if (type.empty()) type = "S";

  auto& p = UniSPDetailFill;
  p.paramByName("TARGET_VALUE").setAsFloat(values[0]);
  p.paramByName("WEIGHT").setAsFloat(values[1]);
  p.paramByName("tareweight").setAsFloat(values[2]);
  p.paramByName("Processing_Cost").setAsFloat(values[3]);
  p.paramByName("carbon_footprint").setAsFloat(values[4]);
  // The weight unit's text is sent for both weight and tare.
  p.paramByName("UOM").setAsString(UniDBLCBUOM.text());
  p.paramByName("tareuom").setAsString(UniDBLCBUOM.text());
  // keyOf gives 0 when no sales unit or label layout is chosen.
  p.paramByName("SALESUOM").setAsInteger(keyOf(UniDBLCBSalesUOM));
  p.paramByName("bclayout_id").setAsInteger(keyOf(UniDBLCBBarcode));
  p.paramByName("incoming").setAsString(UniCBIncoming.checked() ? "Y" : "N");
  p.paramByName("outgoing").setAsString(UniCBOutgoing.checked() ? "Y" : "N");
  p.paramByName("R2V3Verbage").setAsString(UniDBLCBVerbage.text());
  p.paramByName("r2cosmeticdescription").setAsString(UniDBLCBCosmetic.text());
  p.paramByName("R2ProductFunctionality").setAsString(UniDBLCBR2Function.text());
  p.paramByName("defaultactivity").setAsString(activity);
  p.paramByName("Overwrite").setAsString(UniCBNoOverWrite.checked() ? "Y" : "N");
  p.paramByName("itemtemplate_type").setAsString(type);
  p.paramByName("company_id").setAsInteger(companyId());

  int count = 0;
  // With the listing closed nothing is called and the message reports 0.
  if (UniSPProgress.active()) {
    // The typed name goes to the first ticked template only.
    std::string name = UniETemplateName.text();
    // The field is emptied at once, so a second update does not send the name again.
    UniETemplateName.clear();
    try {
      ForEachTickedRow(UniDBGProgress, UniSPProgress, UniMainModule().uniconn, [&] {
        p.paramByName("itemtemplate_id").setValue(UniSPProgress.field("itemtemplate_id").value());
        p.paramByName("ItemTemplate_name").setAsString(name);
        // With 3 ticked rows and "Monitor" typed, the first gets "Monitor" and the other two an
        // empty name.
        name.clear();
        p.execProc();
        ++count;
      });
    } catch (const std::exception& e) {
      showMessage(e.what());
      return;
    }
    RunProgress();
  }
  showMessage(std::to_string(count) + " Template Details Updated");
}

// ---------------------------------------------------------------- Metadata tab

void TUniFWizard::NavigateInstructions() {
  // Moves the navigator back to the instruction texts after a metadata sub-tab had taken it.
  UniDBNavigator1.setDataSource(&UniDSWizard);
  // Everyone moves through the texts; only their editor gets the buttons that change them.
  UniDBNavigator1.buttons = {web::NavButton::First, web::NavButton::Prior, web::NavButton::Next,
                             web::NavButton::Last};
  if (editsInstructions())
    for (auto b : {web::NavButton::Insert, web::NavButton::Delete, web::NavButton::Edit, web::NavButton::Post,
                   web::NavButton::Cancel, web::NavButton::Refresh})
      UniDBNavigator1.buttons.push_back(b);
  // The button set was changed, so the navigator is drawn again.
  UniDBNavigator1.invalidate();
}

// Vehicles are always listed for the whole company, while sort levels and roles are narrowed to
// the user's location when their box is ticked; :sclocation is bound only when it is part of the
// SQL.
void TUniFWizard::OpenMetadata(data::Query& table, data::DataSource& source) {
  const int company = companyId();
  const int location = UniMainModule().UserRecord.SClocation;
  table.close();
  if (&table == &UniTTrucks) {
    table.setSql("SELECT * FROM Vehicle where company_id = :compid");
  } else {
    const bool mine = &table == &UniTSortLev ? UniCBMyLoc.checked() : UniCBMyLocOnly.checked();
    const std::string from = &table == &UniTSortLev ? "Sort_level" : "Roles";
    table.setSql("SELECT * FROM " + from + " where company_id = :compid" +
                 (mine ? " AND sclocation_id = :sclocation" : ""));
    if (mine) table.paramByName("sclocation").setAsInteger(location);
  }
  table.paramByName("compid").setAsInteger(company);
  table.open();
  UniDBNavigator1.setDataSource(&source);
  // Every user gets the full button set here; posts still pass StampMetadata and deletions
  // RefuseDeleteInUse.
  UniDBNavigator1.buttons = {web::NavButton::First, web::NavButton::Prior, web::NavButton::Next,
                             web::NavButton::Last, web::NavButton::Insert, web::NavButton::Delete,
                             web::NavButton::Edit, web::NavButton::Post, web::NavButton::Cancel,
                             web::NavButton::Refresh};
  UniDBNavigator1.setEnabled(true);
  UniDBNavigator1.invalidate();
}

void TUniFWizard::UniPCMetaDataChange() {
  web::TabSheet* page = UniPCMetaData.activePage();
  // Both sub-tabs edit the vehicle's name: only the one shown is bound, so that the other's
  // stale text never overwrites what was typed.
  const bool training = page == &UniTSTraining;
  UniDBEVehName.setDataSource(training ? nullptr : &UniDSTrucks, "vehicle_name");
  UniDBEVehName2.setDataSource(training ? &UniDSTrucks : nullptr, "vehicle_name");
  // The trucks and training sub-tabs share the vehicle listing, and UniTabSheet1 shows sort
  // levels.
  if (page == &UniTSTrucks || page == &UniTSTraining) OpenMetadata(UniTTrucks, UniDSTrucks);
  else if (page == &UniTabSheet1) OpenMetadata(UniTSortLev, UniDSSortLev);
  else if (page == &UniTSRoles) OpenMetadata(UniTRoles, UniDSRoles);
}

void TUniFWizard::UniCBMyLocChange() {
  // Reopens only a listing that is already open, so ticking the box before the sub-tab was visited
  // opens nothing.
  if (UniTSortLev.active()) OpenMetadata(UniTSortLev, UniDSSortLev);
}

void TUniFWizard::UniCBMyLocOnlyChange() {
  if (UniTRoles.active()) OpenMetadata(UniTRoles, UniDSRoles);
}

// The company always; the location (and a role's category set) only for a new row: an edit by
// an employee of another location moves no row.
void TUniFWizard::StampMetadata(data::Dataset& table, bool role) {
  // Posting without a company would stamp 0, so it is refused.
  if (companyId() <= 0) throw data::DatabaseError("Please log in first.");
  // The name a row is listed by may not be left empty.
  const std::pair<const char*, const char*> name = &table == &UniTTrucks    ? std::pair{"vehicle_name", "Vehicle Name"}
                                                   : &table == &UniTSortLev ? std::pair{"display_value", "Display"}
                                                                            : std::pair{"role_name", "Role Name"};
  // A name of only whitespace counts as empty.
  if (table.field(name.first).isNull() || data::trimmed(table.field(name.first).asString()).empty())
    throw data::DatabaseError(std::string(name.second) + " cannot be empty.");
  table.field("company_id").setAsInteger(companyId());
  // A role's responsible person is stamped again on each post, edits included.
  if (role) table.field("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  if (table.state() != data::DatasetState::Insert) return;
  // keyFields holds a single field name for each of these tables, so it can be used as a field
  // name to empty the key.
  table.field(table.keyFields).clear();
  table.field("sclocation_id").setAsInteger(UniMainModule().UserRecord.SClocation);
  // A new role starts with category set 0.
  if (role) table.field("categoryset_id").setAsInteger(0);
}

// A vehicle with jobs, a sort level customers are sorted by, or a role employees hold stays.
void TUniFWizard::RefuseDeleteInUse(data::Dataset& table) {
  const char* sql = nullptr;
  data::Value key;
  if (&table == &UniTTrucks) {
    sql = "SELECT 1 FROM vehicleschedule WHERE company_id = :c AND vehicle_id = :k";
    key = table.field("vehicle_id").value();
  } else if (&table == &UniTSortLev) {
    sql = "SELECT 1 FROM customer WHERE company_id = :c AND sorttype = :k";
    // Customers refer to a sort level by its description, not by its id, so that is the value
    // checked.
    key = table.field("sort_description").value();
  } else {
    sql = "SELECT 1 FROM employees_role WHERE company_id = :c AND roles_id = :k";
    key = table.field("roles_id").value();
  }
  // A row without a key has never been saved, so nothing can refer to it and the delete goes
  // ahead.
  if (key.isNull()) return;
  // One matching row is enough; throwing aborts the delete.
  if (!UniMainModule().uniconn.select(sql, {{"c", companyId()}, {"k", key}}).rows.empty())
    throw data::DatabaseError("This row is in use and cannot be deleted.");
}
