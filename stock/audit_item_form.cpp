/*
 * Audits a stock item by splitting its weight into new items. The form shows the parent's
 * starting, remaining, audited and tare weights, and the user picks a category, subcategory and
 * template, then sets a piece count and a weight. From there the user adds simple items, adds one
 * compound linked to the template, or stages rows in the temporary audit table under Guid.
 * Finishing books the residual weight and closes the staged batch. When the audit barcode equals
 * the company's configured scrap barcode (the pool), weights come from the waste intake procedure
 * and the compound button books one waste item instead. BeforeShow opens the lists and takes a
 * fresh GUID; AfterShow then loads the parent whose barcode the opener wrote.
 */
#include "stock/audit_item_form.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/web/links.h"
#include "session/main_module.h"
#include "stock/waste_items_form.h"

// Hands back the session's form through web::formOf as a reference, so every caller works on the
// same object.
TUniFAuditItem& UniFAuditItem() { return web::formOf<TUniFAuditItem>(); }

namespace {

using data::FieldType;
using data::ParamDirection;

// The company whose audits book no residual and stage nothing.
constexpr int kNoResidualCompany = 39;
// Stands for the company's residual template; the finishing procedure looks the real one up.
constexpr int kResidualTemplate = 190494;
// More pieces than this in one add is a typing slip.
constexpr long long kMaxPieces = 1000;

// Copies the trimmed view into an owned string, so the result outlives the text it came from.
std::string trim(const std::string& s) { return std::string(data::trimmed(s)); }

// Sets the procedure's name and adds its parameters in the listed order, one tuple per parameter.
// A size of 0 is passed for integer and float parameters and a length for strings.
void addParams(data::StoredProc& sp, const char* name,
               std::initializer_list<std::tuple<const char*, FieldType, int, ParamDirection>> params) {
  sp.name = name;
  for (const auto& [n, t, size, dir] : params) sp.params().add(n, t, size, dir);
}

// Short aliases that keep the parameter tables below on few lines.
constexpr auto In = ParamDirection::Input;
constexpr auto InOut = ParamDirection::InputOutput;
constexpr auto Out = ParamDirection::Output;
constexpr auto S = FieldType::String;
constexpr auto I = FieldType::Integer;
constexpr auto F = FieldType::Float;

}  // namespace

// Every query and procedure is built on the main module's uniconn. Because of this, the
// data::Transaction objects opened on that connection in the add and finish handlers cover all of
// their calls.
TUniFAuditItem::TUniFAuditItem(web::Session& s)
    : Form(s, "TUniFAuditItem"),
      UniQCategory(&UniMainModule().uniconn),
      UniQSubCat(&UniMainModule().uniconn),
      UniQTemplate(&UniMainModule().uniconn),
      UniQSubloc(&UniMainModule().uniconn),
      UniQUOM(&UniMainModule().uniconn),
      UniQOperators(&UniMainModule().uniconn),
      UniQSpecial(&UniMainModule().uniconn),
      UniQPartialExists(&UniMainModule().uniconn),
      UniQDellGridItem(&UniMainModule().uniconn),
      UniQParent(&UniMainModule().uniconn),
      UniSPTemplate(&UniMainModule().uniconn, "UNIGUI_usp_itemtemplate_search;1"),
      UniSPLabels(&UniMainModule().uniconn, "UNIGUI_usp_fetch_parent_item_weights;1"),
      UniSPWasteItemsIn(&UniMainModule().uniconn, "UNIGUI_usp_audit_processed_items_inbound;1"),
      UniSPGetPartials(&UniMainModule().uniconn, "UNIGUI_usp_fetch_temp_audit_data"),
      UniSPPartialDetails(&UniMainModule().uniconn, "UNIGUI_usp_fetch_temp_audititem;1"),
      UniSPAddAuditItem(&UniMainModule().uniconn, "UNIGUI_add_temp_audititem;1"),
      UniSPTestCond(&UniMainModule().uniconn, "UNIGUI_usp_fetch_testconditions_for_catsubat;1"),
      UniSPAddTests(&UniMainModule().uniconn, "UNIGUI_add_manual_testresults_audit_item"),
      UniSPLinked(&UniMainModule().uniconn, "UNIGUI_usp_fetch_linked_compound"),
      UniSPAddSimple(&UniMainModule().uniconn, "UNIGUI_add_linked_simple_items;1"),
      UniSPAddCompounded(&UniMainModule().uniconn, "UNIGUI_add_linked_compound_items;1"),
      UniSPItemsInCompound(&UniMainModule().uniconn, "UNIGUI_usp_fetch_all_items_in_compound"),
      UniSPSpecialItem(&UniMainModule().uniconn, "UNIGUI_add_audit_special_item;1"),
      UniSPAddWaste(&UniMainModule().uniconn, "UNIGUI_add_simple_compound_items;1"),
      UniSPFinalize(&UniMainModule().uniconn, "UNIGUI_add_audit_item;1") {
  setCaption("Audit Item");
  // Kept on top so the audit stays above the stock form that opens it.
  setStayOnTop(true);
  setWidth(900);
  setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Flow);
  UniPMain.setLayout(web::Layout::Flow);
  UniPButtons.setLayout(web::Layout::Flow);

  // ---- lists
  UniQCategory.name = "UniQCategory";
  UniQCategory.setSql(
      "Select category_id, category_name, company_id from category where company_id = :companyid Order by "
      "category_name asc");
  UniQSubCat.name = "UniQSubCat";
  UniQSubCat.setSql("Select category_id, Subcategory_name, subcategory_id, company_id from subcategory where company_id = :compid");
  // Subcategories follow the current category row through category_id, and UniQTemplate follows
  // the current subcategory the same way. Moving in the category combo therefore narrows both
  // lists below it.
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  UniQTemplate.name = "UniQTemplate";
  UniQTemplate.setSql(
      "Select subcategory_id, weight, itemtemplate_name, itemtemplate_id, category_type from itemtemplate "
      "where company_id = :compid Order by itemtemplate_name asc");
  UniQTemplate.setMaster(&UniQSubCat, "subcategory_id", "subcategory_id");
  // compid is set from the user record on every open, so a reopen through the master link always
  // carries the company.
  UniQTemplate.beforeOpen = [this](data::Dataset&) {
    UniQTemplate.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  UniQSubloc.name = "UniQSubloc";
  UniQSubloc.setSql(
      "Select sclocation_id, sublocation_name, sc_sublocation_id from sc_sublocation where sclocation_id = :sclocation "
      "and company_id = :compid order by sublocation_name");
  UniQUOM.name = "UniQUOM";
  UniQUOM.setSql("Select uom_id, uom_name, company_id from salesuom where company_id = :companyid");
  UniQOperators.name = "UniQOperators";
  UniQOperators.setSql(
      "Select Respperson_name, location, Respperson_id from Respperson Where location = :Scloc and emp_id = 'Active' "
      "and company_id = :compid order by Respperson_name");
  UniQSpecial.name = "UniQSpecial";
  UniQSpecial.setSql("Select audit_scrap_item_barcode from settings where company_id = :compid");
  UniQPartialExists.name = "UniQPartialExists";
  UniQPartialExists.setSql(
      "Select guid,Parent_item_id from temp_audititem where Parent_item_id = :Parent and company_id = :compid "
      "order by temp_audititem_id");
  UniQDellGridItem.name = "UniQDellGridItem";
  UniQDellGridItem.setSql("Delete from temp_audititem where temp_audititem_id = :AuditItem and company_id = :compid");
  UniQParent.name = "UniQParent";
  UniQParent.setSql(
      "select item_id, weight, tareweight from item where item_barcode = :barcode and company_id = :compid and "
      "deleted <> 'Y'");

  addParams(UniSPTemplate, "UniSPTemplate",
            {{"subcategory_id", I, 0, In}, {"searchvalue", S, 100, In}, {"Compound_Only", S, 1, In}, {"company_id", I, 0, In}});
  UniSPTemplate.beforeOpen = [this](data::Dataset&) {
    // The search always runs for the current subcategory and what the search box holds.
    const data::Field* sub = UniQSubCat.active() && !UniQSubCat.isEmpty() ? &UniQSubCat.field("subcategory_id") : nullptr;
    // With no subcategory open or none on the list, 0 is sent instead of a null field value.
    UniSPTemplate.paramByName("subcategory_id").setValue(sub ? sub->value() : data::Value(0));
    UniSPTemplate.paramByName("searchvalue").setAsString(UniESearch.text());
  };
  // The InOut parameters come back holding the four weights that RefreshWeights shows and parses.
  addParams(UniSPLabels, "UniSPLabels",
            {{"parent_item_barcode", S, 20, In}, {"starting_weight", S, 20, InOut}, {"current_weight", S, 20, InOut},
             {"audited_weight", S, 20, InOut}, {"tareweight", S, 20, InOut}});
  // Only weightin is read back; it is the pool's total shown as both its starting and its
  // remaining weight.
  addParams(UniSPWasteItemsIn, "UniSPWasteItemsIn",
            {{"company_id", I, 0, In}, {"sortby", S, 50, In}, {"ascdesc", S, 1, In}, {"fromdate", S, 10, In},
             {"todate", S, 10, In}, {"weightin", S, 10, InOut}});
  addParams(UniSPGetPartials, "UniSPGetPartials", {{"company_id", I, 0, In}});
  // totweight is read back in PartialsFetched after each open.
  addParams(UniSPPartialDetails, "UniSPPartialDetails",
            {{"guid", S, 50, In}, {"item_id", S, 20, In}, {"ret_status", S, 50, InOut}, {"totweight", F, 0, InOut}});
  addParams(UniSPAddAuditItem, "UniSPAddAuditItem",
            {{"category_id", I, 0, In}, {"subcategory_id", I, 0, In}, {"itemtemplate_id", I, 0, In},
             {"item_name", S, 150, In}, {"item_Desc", S, 500, In}, {"weight", F, 0, In}, {"uom", S, 20, In},
             {"parentitem_id", I, 0, In}, {"sc_sublocation_id", I, 0, In}, {"respperson_id", I, 0, In},
             {"piececount", I, 0, In}, {"guid", S, 50, In}});
  addParams(UniSPTestCond, "UniSPTestCond", {{"subcategory_id", I, 0, In}});
  addParams(UniSPAddTests, "UniSPAddTests",
            {{"item_id", I, 0, In}, {"testconditions_id", I, 0, In}, {"respperson_id", I, 0, In}});
  addParams(UniSPLinked, "UniSPLinked", {{"itemtemplate_id", I, 0, In}});
  // compound_item_id_out is InOut, and it holds only the last call's value. After a loop of adds,
  // only the final item's id is read back.
  addParams(UniSPAddSimple, "UniSPAddSimple",
            {{"itemtype", S, 1, In}, {"parent_item_barcode", S, 20, In}, {"linked_compound_id", I, 0, In},
             {"itemtemplate_id", I, 0, In}, {"respperson_id", I, 0, In}, {"quantity", F, 0, In}, {"jobno", I, 0, In},
             {"weight", F, 0, In}, {"sc_sublocation_id", I, 0, In}, {"scraparea", S, 1, In},
             {"compound_item_id_out", S, 20, InOut}});
  addParams(UniSPAddCompounded, "UniSPAddCompounded",
            {{"itemtype", S, 1, In}, {"parent_item_barcode", S, 20, In}, {"linked_compound_id", I, 0, In},
             {"itemtemplate_id", I, 0, In}, {"respperson_id", I, 0, In}, {"quantity", F, 0, In}, {"jobno", I, 0, In},
             {"compound_item_id_out", S, 20, InOut}});
  addParams(UniSPItemsInCompound, "UniSPItemsInCompound",
            {{"item_id", I, 0, In}, {"company_id", I, 0, In}, {"ret_status", S, 50, InOut}});
  addParams(UniSPSpecialItem, "UniSPSpecialItem",
            {{"Itemtemplate_id", I, 0, In}, {"respperson_id", I, 0, In}, {"weight", F, 0, In}});
  addParams(UniSPAddWaste, "UniSPAddWaste",
            {{"parent_item_barcode", S, 20, In}, {"jobno", S, 20, In}, {"weight", F, 0, In}, {"tareweight", F, 0, In},
             {"Itemtemplate_id", I, 0, In}, {"respperson_id", I, 0, In}});
  // The parent is named too: with nothing staged, the GUID alone would not say which batch ends.
  addParams(UniSPFinalize, "UniSPFinalize",
            {{"guid", S, 50, In}, {"nt", S, 1, In}, {"parentitem_id", I, 0, In}, {"bclayoutid", I, 0, Out},
             {"itemid", I, 0, Out}});
  // Each open through FetchPartials re-runs PartialsFetched, so PartialsExist and TotWeight always
  // describe the rows now in the grid.
  UniSPPartialDetails.afterOpen = [this](data::Dataset&) { PartialsFetched(); };

  // ---- controls
  UniEAuditBarcode.setFieldLabel("Currently Auditing Item Barcode");
  UniEAuditBarcode.setEmptyText("No Item Selected");
  UniEAuditBarcode.setReadOnly(true);
  // The job box is hidden, but JobNumber still reads it; an empty box counts as job 0.
  UniEJobno.setVisible(false);
  UniDBComboCat.setFieldLabel("Category");
  UniDBComboCat.setListSource(&UniDSCategory, "category_id", "category_name");
  UniDBComboSubcat.setFieldLabel("Subcategory");
  UniDBComboSubcat.setListSource(&UniDSSubCat, "subcategory_id", "Subcategory_name");
  UniDBComboSubcat.onCloseUp = [this] { UniDBComboSubcatCloseUp(); };
  UniESearch.setFieldLabel("Search");
  UniESearch.setEmptyText("Search templates");
  UniESearch.onChange = [this] { UniESearchChange(); };
  UniDBLCBTemplate.setFieldLabel("Template");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "itemtemplate_id", "itemtemplate_name");
  UniDBLCBTemplate.onCloseUp = [this] { UniDBLCBTemplateCloseUp(); };
  UniEWeight.setFieldLabel("Total Weight");
  UniEWeight.setReadOnly(true);
  UniDBLCBSubLoc.setFieldLabel("Move To");
  UniDBLCBSubLoc.setListSource(&UniDSSubloc, "sc_sublocation_id", "sublocation_name");
  UniDBLCBSubLoc.onCloseUp = [this] { UniDBLCBSubLocCloseUp(); };
  UniEItemName.setFieldLabel("Item Name");
  UniDBLCBUOM.setFieldLabel("UOM");
  UniDBLCBUOM.setListSource(&UniDSUOM, "uom_id", "uom_name");
  UniMDescription.setFieldLabel("Description");
  UniEPieceCount.setFieldLabel("Piece Count");
  UniEPieceCount.onChange = [this] { UniEPieceCountChange(); };
  UniEPieceCount.onExit = [this] { UniEPieceCountExit(); };
  UniDBLCBOperator.setFieldLabel("Credit Operator");
  UniDBLCBOperator.setListSource(&UniDSOperators, "Respperson_id", "Respperson_name");
  UniDBLCBOperator.onCloseUp = [this] { UniDBLCBOperatorCloseUp(); };
  UniDBELinked.setFieldLabel("Linked Compound");
  UniDBELinked.setDataSource(&UniDSLinked, "linked_compound_name");
  UniDBELinked.setEmptyText("No Linked Compound");
  UniDBELinked.setReadOnly(true);
  UniDBLCBPartials.setFieldLabel("Retrieve Unfinished Audits");
  UniDBLCBPartials.setListSource(&UniDSPartials, "guid", "item_barcode");
  UniDBLCBPartials.onCloseUp = [this] { UniDBLCBPartialsCloseUp(); };
  // Staging and tests stay off until a template is picked and test conditions are found for its
  // subcategory.
  UniBAddToGrid.setEnabled(false);
  UniBTests.setEnabled(false);
  UniBAddToGrid.onClick = [this] { UniBAddToGridClick(); };
  UniBFinishAudit.onClick = [this] { UniBFinishAuditClick(); };
  UniBAddSimple.onClick = [this] { UniBAddSimpleClick(); };
  UniBAddCompound.onClick = [this] { UniBAddCompoundClick(); };
  UniBTests.onClick = [this] { UniBTestsClick(); };

  UniPTests.setVisible(false);
  UniPTests.setWidth(520);
  UniDBGTests.setDataSource(&UniDSTestCond);
  // Rows are ticked rather than cursor-selected, and FillTestArray reads the ticked rows as
  // bookmarks.
  UniDBGTests.checkBoxSelect = true;
  UniDBGTests.addColumn("testcondition", "Test Condition");
  UniDBGTests.addColumn("KeyFunctionality", "Key Function");
  UniBDone.onClick = [this] { UniBDoneClick(); };

  UniDBGPartials.setDataSource(&UniDSPartialDetails);
  UniDBGPartials.rowNumbers = true;
  UniDBGPartials.addColumn("item_barcode", "Parent");
  UniDBGPartials.addColumn("category_name", "Category");
  UniDBGPartials.addColumn("subcategory_name", "Subcategory");
  UniDBGPartials.addColumn("itemtemplate_name", "Itemtemplate");
  UniDBGPartials.addColumn("item_name", "Item Name");
  UniDBGPartials.addColumn("weight", "Weight");
  UniDBGPartials.addColumn("uom", "UOM");
  UniDBGPartials.addColumn("sublocation", "Move To");
  // A right-click opens the popup menu whose Delete1 item removes the staged row under the cursor.
  UniDBGPartials.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    UniDBGPartialsMouseDown(b, x, y);
  };
  Delete1.onClick = [this] { Delete1Click(); };

  // Create reads the pool barcode once; BeforeShow and AfterShow run on every showing.
  onCreate = [this] { UniFormCreate(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onAfterShow = [this] { UniFormAfterShow(); };
}

// ---------------------------------------------------------------- creating and showing

bool TUniFAuditItem::IsPool() const { return !SpecialBarcode.empty() && UniEAuditBarcode.text() == SpecialBarcode; }
// True only for the one company whose audits book no residual.
bool TUniFAuditItem::Company39() const { return UniMainModule().UserRecord.Companyid == kNoResidualCompany; }

// SpecialBarcode stays empty when the settings query returns no row, and IsPool then stays false
// for any barcode.
void TUniFAuditItem::UniFormCreate() {
  const int company = UniMainModule().UserRecord.Companyid;
  UniSPItemsInCompound.paramByName("company_id").setAsInteger(company);
  UniQCategory.paramByName("companyid").setAsInteger(company);
  UniQSpecial.close();
  UniQSpecial.paramByName("compid").setAsInteger(company);
  UniQSpecial.open();
  SpecialBarcode = UniQSpecial.isEmpty() ? "" : trim(UniQSpecial.field("audit_scrap_item_barcode").asString());
}

// Each call runs the main module's GUID procedure and returns its Guidout output.
std::string TUniFAuditItem::NewGuid() {
  auto& sp = UniMainModule().UniSPGetGUID;
  sp.execProc();
  return sp.paramByName("Guidout").asString();
}

// All three buttons are switched on first, then the pool and company checks switch some off again.
// In the pool only the simple add is left on. For the no-residual company the residual box is
// hidden and staging is off.
void TUniFAuditItem::ApplyMode() {
  UniBFinishAudit.setEnabled(true);
  UniBAddSimple.setEnabled(true);
  UniBAddCompound.setEnabled(true);
  if (IsPool()) {
    UniBAddSimple.setEnabled(true);
    UniBAddCompound.setEnabled(false);
    UniBAddToGrid.setEnabled(false);
    UniBFinishAudit.setEnabled(false);
  }
  if (Company39()) {
    UniCBResidual.setVisible(false);
    UniBAddToGrid.setEnabled(false);
  }
}

// Finalizing, SelResp and SelectedSubloc reset here, so a reshown form uses neither an earlier
// operator nor an earlier move-to location.
void TUniFAuditItem::UniFormBeforeShow() {
  auto& mm = UniMainModule();
  const int company = mm.UserRecord.Companyid;
  Finalizing = false;
  SelResp = false;
  SelectedSubloc = 0;
  UniSPTemplate.paramByName("Compound_Only").setAsString("N");
  UniQSubCat.paramByName("compid").setAsInteger(company);
  ApplyMode();
  UniSPTemplate.paramByName("company_id").setAsInteger(company);
  UniQCategory.open();
  UniQSubCat.open();
  UniQTemplate.open();
  UniQOperators.close();
  UniQOperators.paramByName("Scloc").setAsInteger(mm.UserRecord.SClocation);
  UniQOperators.paramByName("compid").setAsInteger(company);
  UniQOperators.open();
  // The sublocation and UOM lists open only on the first showing. Later showings keep the location
  // and company they opened with.
  if (!UniQSubloc.active()) {
    UniQSubloc.paramByName("sclocation").setAsInteger(mm.UserRecord.SClocation);
    UniQSubloc.paramByName("compid").setAsInteger(company);
    UniQSubloc.open();
  }
  if (!UniQUOM.active()) {
    UniQUOM.paramByName("companyid").setAsInteger(company);
    UniQUOM.open();
  }
  // LBS becomes the default UOM when that name is on the company's list; otherwise the combo is
  // left as it was.
  if (UniQUOM.locate("uom_name", data::Value("LBS"))) UniDBLCBUOM.setKeyValue(UniQUOM.field("uom_id").asString());
  UniSPGetPartials.close();
  UniSPGetPartials.paramByName("company_id").setAsInteger(company);
  UniSPGetPartials.open();
  Guid = NewGuid();
  // A new showing starts from the barcode the opener writes (Maintain Stock writes it after the
  // showing call): the parent and its unfinished audit are picked up once the form is shown.
  LoadedBarcode.clear();
}

// The barcode is recorded before the lookup, so a second call for the same barcode does nothing.
// ParentItem is cleared first, which means an unknown barcode leaves it empty, and staging and
// finishing refuse to run. An existing unfinished audit of the parent replaces the fresh Guid with
// its first row's GUID, ordered by temp_audititem_id. The pool parent never picks up such a GUID.
void TUniFAuditItem::LoadParent() {
  const std::string barcode = UniEAuditBarcode.text();
  if (barcode == LoadedBarcode) return;
  LoadedBarcode = barcode;
  ParentItem.clear();
  ParentWeight = 0;
  if (barcode.empty()) return;
  UniQParent.close();
  UniQParent.paramByName("barcode").setAsString(barcode);
  UniQParent.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQParent.open();
  if (UniQParent.isEmpty()) return;
  ParentItem = UniQParent.field("item_id").asString();
  ParentWeight = UniQParent.field("weight").asFloat();
  if (IsPool()) return;
  UniQPartialExists.close();
  UniQPartialExists.paramByName("Parent").setAsInteger(UniQParent.field("item_id").asLargeInt());
  UniQPartialExists.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQPartialExists.open();
  if (!UniQPartialExists.isEmpty()) Guid = UniQPartialExists.field("guid").asString();
  FetchPartials();
}

// The parent is loaded here, after showing, because the opener writes the barcode only after it
// shows the form. Outside the pool, a script then puts the cursor in the piece-count box.
void TUniFAuditItem::UniFormAfterShow() {
  ApplyMode();
  LoadParent();
  RefreshWeights();
  if (!IsPool())
    runScript("(function(e){ if (e) { var i = e.querySelector('input') || e; i.focus(); } })(" +
              UniEPieceCount.jsName() + ");");
}

// Remaining and Tare hold zero when their text does not parse. For example, a current_weight of
// "120.5" and a tareweight of "20" give Remaining 120.5 and Tare 20. In the pool, neither value
// changes; the count is fixed at 1, and the intake total fills both captions.
void TUniFAuditItem::RefreshWeights() {
  if (!IsPool()) {
    if (UniEAuditBarcode.text().empty()) return;
    UniSPLabels.paramByName("parent_item_barcode").setAsString(UniEAuditBarcode.text());
    UniSPLabels.execProc();
    auto out = [&](const char* n) { return UniSPLabels.paramByName(n).asString(); };
    UniStartWt.setCaption("Starting Weight = " + out("starting_weight"));
    UniLRemaining.setCaption("Remaining = " + out("current_weight"));
    UniLAuditWeight.setCaption("Audited Weight = " + out("audited_weight"));
    UniLTare.setCaption("Tare Weight = " + out("tareweight"));
    Remaining = data::decimalNumber(out("current_weight")).value_or(0);
    Tare = data::decimalNumber(out("tareweight")).value_or(0);
    UniEPieceCount.setReadOnly(false);
    return;
  }
  UniEPieceCount.setText("1");
  UniEPieceCount.setReadOnly(true);
  UniSPWasteItemsIn.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  // The sort and date parameters are cleared, so the pool total is taken over all intake,
  // unsorted.
  for (const char* p : {"sortby", "ascdesc", "fromdate", "todate"}) UniSPWasteItemsIn.paramByName(p).clear();
  UniSPWasteItemsIn.execProc();
  const std::string in = UniSPWasteItemsIn.paramByName("weightin").asString();
  UniStartWt.setCaption("Starting Weight = " + in);
  UniLRemaining.setCaption("Remaining = " + in);
}

// Opening with the current Guid and parent fires afterOpen, which calls PartialsFetched.
void TUniFAuditItem::FetchPartials() {
  UniSPPartialDetails.close();
  UniSPPartialDetails.paramByName("guid").setAsString(Guid);
  UniSPPartialDetails.paramByName("item_id").setAsString(ParentItem);
  UniSPPartialDetails.open();
}

// Whether partial rows exist comes from the rows fetched; the weights they change are the
// database's, read again.
void TUniFAuditItem::PartialsFetched() {
  // Weights are read again only when staged rows exist. Callers that may leave none, such as
  // Delete1Click, refresh for themselves.
  PartialsExist = UniSPPartialDetails.recordCount() > 0;
  TotWeight = UniSPPartialDetails.paramByName("totweight").asFloat();
  if (PartialsExist) RefreshWeights();
}

// ---------------------------------------------------------------- choosing what to add

void TUniFAuditItem::RunTestConditions(const data::Value& subcategory) {
  UniSPTestCond.close();
  UniSPTestCond.paramByName("subcategory_id").setValue(subcategory);
  UniSPTestCond.open();
  UniBTests.setEnabled(!UniSPTestCond.isEmpty());
}

// A new subcategory re-runs both its test conditions and the template search. The search reads the
// subcategory and search text each time it opens.
void TUniFAuditItem::UniDBComboSubcatCloseUp() {
  RunTestConditions(UniQSubCat.isEmpty() ? data::Value(0) : UniQSubCat.field("subcategory_id").value());
  UniSPTemplate.close();
  UniSPTemplate.open();
}

void TUniFAuditItem::UniESearchChange() {
  const std::string t = UniESearch.text();
  // Searches run for an empty box or three or more characters. For example, "ab" waits while "abc"
  // runs, and clearing the box lists every template again.
  if (t.size() <= 2 && !t.empty()) return;
  UniSPTemplate.close();
  UniSPTemplate.open();
}

// One flag sets the two buttons opposite to each other: true allows only the simple add, false
// only the compound.
void TUniFAuditItem::SetAddButtons(bool single) {
  UniBAddSimple.setEnabled(single);
  UniBAddCompound.setEnabled(!single);
}

// The first part of the piece-count rules: the weight follows the count, and one piece or many
// decides the button.
void TUniFAuditItem::PieceCountRule() {
  // A count that does not parse changes nothing. With a picked weight of "2.5", a count of 4
  // writes "10" into the weight box, and a count of 1 writes "2.5" back.
  const auto n = data::signedWholeNumber(UniEPieceCount.text());
  if (!n) return;
  const double each = data::decimalNumber(PickedWeight).value_or(0);
  // A template without a weight leaves the weight to be typed: the count does not overwrite it.
  const bool weighs = PickedTemplate != 0 && each != 0;
  if (*n > 1) {
    UniBAddCompound.setEnabled(true);
    if (weighs) UniEWeight.setText(data::formatFloat(static_cast<double>(*n) * each));
  } else {
    SetAddButtons(true);
    if (weighs) UniEWeight.setText(PickedWeight);
  }
}

void TUniFAuditItem::UniEPieceCountChange() {
  PieceCountRule();
  // After the rule, typing leaves only the compound add on, except for the no-residual company's
  // pool. Leaving the box then turns the simple add back on for a count of 1.
  SetAddButtons(IsPool() && Company39());
}

void TUniFAuditItem::UniEPieceCountExit() {
  PieceCountRule();
  const auto n = data::signedWholeNumber(UniEPieceCount.text());
  if ((IsPool() && Company39()) || (n && *n == 1)) SetAddButtons(true);
}

// Nothing happens when the search result is empty. The template's weight, layout and subcategory
// are read before anything else, because later steps use them.
void TUniFAuditItem::UniDBLCBTemplateCloseUp() {
  if (UniSPTemplate.isEmpty()) return;
  PickedTemplate = UniSPTemplate.field("itemtemplate_id").asInteger();
  const data::Field& w = UniSPTemplate.field("weight");
  PickedWeight = w.isNull() ? "" : data::formatFloat(w.asFloat());
  PickedLayout = UniSPTemplate.field("bclayout_id").asString();
  const data::Value subcategory = UniSPTemplate.field("subcategory_id").value();

  UniEItemName.setText(UniDBLCBTemplate.text());
  if (IsPool()) {
    UniEWeight.setReadOnly(false);
    UniEPieceCount.setText("1");
    UniEPieceCount.setReadOnly(true);
  }
  UniEPieceCountExit();

  UniSPLinked.close();
  UniSPLinked.paramByName("itemtemplate_id").setAsInteger(PickedTemplate);
  UniSPLinked.open();
  const bool linked = !UniSPLinked.isEmpty();
  const auto n = data::signedWholeNumber(UniEPieceCount.text());
  // A linked template with a count of 1 allows the simple add, and any other count of 1 or more
  // allows the compound. A linked template with a count of 0 or below decides by pool or company.
  // An unlinked one with such a count keeps the buttons that UniEPieceCountExit left.
  if (linked && n && *n == 1) SetAddButtons(true);
  else if (n && *n >= 1) SetAddButtons(false);
  else if (linked && n) SetAddButtons(IsPool() || Company39());

  // A template with no weight, or "0", leaves the box open for typing. A weighted one puts its
  // single-piece weight in the box.
  if (PickedWeight.empty() || PickedWeight == "0") UniEWeight.setReadOnly(false);
  else UniEWeight.setText(PickedWeight);

  RunTestConditions(subcategory);
  // Staging is offered for a picked template, except on the pool and where nothing is staged.
  UniBAddToGrid.setEnabled(!IsPool() && !Company39());
}

void TUniFAuditItem::UniDBLCBSubLocCloseUp() {
  // Reads the sublocation query's current row, which the combo closed up on, or 0 when the list is
  // empty.
  SelectedSubloc = UniQSubloc.isEmpty() ? 0 : UniQSubloc.field("sc_sublocation_id").asInteger();
}

void TUniFAuditItem::UniDBLCBOperatorCloseUp() { SelResp = true; }

// The operator chosen in the combo counts only once it has been closed up in this showing. Before
// that, the logged-in user's RespID is credited.
int TUniFAuditItem::Operator() {
  if (SelResp && !UniQOperators.isEmpty()) return UniQOperators.field("Respperson_id").asInteger();
  return UniMainModule().UserRecord.RespID;
}

// ---------------------------------------------------------------- tests

void TUniFAuditItem::UniBTestsClick() {
  UniPTests.setVisible(true);
  UniPTests.bringToFront();
}

void TUniFAuditItem::UniBDoneClick() {
  FillTestArray();
  UniPTests.setVisible(false);
}

// Ticked rows become triples of index, user RespID and test condition id. For example, two ticks
// give [0, R, c1, 1, R, c2]. Closing with nothing ticked clears any earlier choice, so later adds
// write no tests.
void TUniFAuditItem::FillTestArray() {
  const auto ticked = UniDBGTests.selectedBookmarks();
  if (ticked.empty()) {
    FTestValues.clear();
    showMessage("No rows selected in the grid.");
    return;
  }
  FTestValues.assign(3 * ticked.size(), 0);
  // Controls are paused while the cursor jumps from bookmark to bookmark, so the grid does not
  // follow each step.
  UniSPTestCond.disableControls();
  for (size_t i = 0; i < ticked.size(); ++i) {
    UniSPTestCond.gotoBookmark(ticked[i]);
    FTestValues[3 * i] = static_cast<int>(i);
    FTestValues[3 * i + 1] = UniMainModule().UserRecord.RespID;
    FTestValues[3 * i + 2] = UniSPTestCond.field("testconditions_id").asInteger();
  }
  UniSPTestCond.enableControls();
}

// An empty or uneven array writes nothing. Each triple's first slot is not sent; only the operator
// and the condition reach the procedure.
void TUniFAuditItem::ReadTestArray(int ItemID) {
  if (FTestValues.empty() || FTestValues.size() % 3 != 0) return;
  for (size_t i = 0; i < FTestValues.size(); i += 3) {
    UniSPAddTests.paramByName("item_id").setAsInteger(ItemID);
    UniSPAddTests.paramByName("respperson_id").setAsInteger(FTestValues[i + 1]);
    UniSPAddTests.paramByName("testconditions_id").setAsInteger(FTestValues[i + 2]);
    UniSPAddTests.execProc();
  }
}

// ---------------------------------------------------------------- typed values

bool TUniFAuditItem::JobNumber(long long& job) {
  const std::string t = trim(UniEJobno.text());
  if (t.empty()) {
    job = 0;
    return true;
  }
  const auto n = data::wholeNumber(t);
  if (!n) {
    showMessage("Job # \"" + t + "\" is not a valid number");
    return false;
  }
  job = *n;
  return true;
}

// Plain "0" is caught before parsing; "0.0" and "-3" are caught by the check after it. The weight
// parameter is written only on success.
bool TUniFAuditItem::TypedWeight(double& weight) {
  const std::string t = trim(UniEWeight.text());
  if (t.empty() || t == "0") {
    showMessage("Weight cannot be 0 or empty");
    return false;
  }
  const auto w = data::decimalNumber(t);
  if (!w) {
    showMessage("Weight \"" + t + "\" is not a valid number");
    return false;
  }
  if (*w <= 0) {
    showMessage("Weight cannot be 0 or empty");
    return false;
  }
  weight = *w;
  return true;
}

// Opens a new browser window on the tenant's barcode page, passing the item ids, layout and
// company; one copy is asked for.
void TUniFAuditItem::PrintBarcodes(const std::string& Itemid, const std::string& BCLayout, int CompID) {
  session().openWindow(web::tenantUrl(UniMainModule().UserRecord.Database, "bcprintingbk1.asp",
                                      {{"show", "f"}, {"itembc", ""}, {"hditemids", Itemid}, {"bcodedesc", ""},
                                       {"tvalue", ""}, {"layoutid", BCLayout}, {"sourceflag", "M"}, {"optval", "U"},
                                       {"noofcopies", "1"}, {"cid", std::to_string(CompID)}}));
}

// ---------------------------------------------------------------- adds

void TUniFAuditItem::UniBAddSimpleClick() {
  auto& mm = UniMainModule();
  UniCBResidual.setChecked(false);
  const std::string count = trim(UniEPieceCount.text());
  if (count.empty()) {
    showMessage("Piececount is empty");
    return;
  }
  const auto n = data::signedWholeNumber(count);
  if (!n) {
    showMessage("Not a valid Piececount value");
    return;
  }
  if (*n < 1) {
    showMessage("Piececount must be 1 or more");
    return;
  }
  if (*n > kMaxPieces) {
    showMessage("At most " + std::to_string(kMaxPieces) + " pieces can be added at once");
    return;
  }
  // Every check is made before the first piece, and the pieces are added together or not at all.
  double weight = 0;
  long long job = 0;
  if (!TypedWeight(weight) || !JobNumber(job)) return;
  {
    data::Transaction tx(mm.uniconn);
    // Each piece is one call with quantity 1 and the same typed weight. For example, a count of 3
    // with weight 5 makes three items of 5 each.
    for (long long i = 0; i < *n; ++i) {
      UniSPAddSimple.paramByName("scraparea").setAsString(IsPool() ? "Y" : "N");
      UniSPAddSimple.paramByName("weight").setAsFloat(weight);
      UniSPAddSimple.paramByName("itemtype").setAsString("S");
      UniSPAddSimple.paramByName("sc_sublocation_id").setAsInteger(SelectedSubloc);
      UniSPAddSimple.paramByName("parent_item_barcode").setAsString(UniEAuditBarcode.text());
      UniSPAddSimple.paramByName("itemtemplate_id").setAsInteger(PickedTemplate);
      UniSPAddSimple.paramByName("linked_compound_id").setAsInteger(0);
      UniSPAddSimple.paramByName("quantity").setAsFloat(1.0);
      UniSPAddSimple.paramByName("jobno").setAsInteger(job);
      UniSPAddSimple.paramByName("respperson_id").setAsInteger(Operator());
      UniSPAddSimple.execProc();
    }
    tx.commit();
  }
  // Only the last call's output is left, so labels are printed for the last item added.
  const std::string itemId = UniSPAddSimple.paramByName("compound_item_id_out").asString();
  // Once a finish has started, the layout returned by the finishing procedure is used instead of
  // the template's.
  BcLayout = Finalizing ? UniSPFinalize.paramByName("bclayoutid").asString() : PickedLayout;
  if (UniCBLabel.checked()) PrintBarcodes(itemId, BcLayout, mm.UserRecord.Companyid);
  // The over-weight warning is given only while nothing is staged, and never in the pool.
  if (!PartialsExist) {
    RefreshWeights();
    if (!IsPool() && Remaining < 0) showMessage("You are adding more weight than the original item!");
  }
  RefreshWeights();
  showMessage("Item(s) Added to Stock");
}

// The pool path books one item of the typed weight under the picked template and credits the user,
// not the chosen operator. An open waste list is refreshed, then the form closes.
void TUniFAuditItem::AddToWaste() {
  double weight = 0;
  if (!TypedWeight(weight)) return;
  UniSPSpecialItem.paramByName("Itemtemplate_id").setAsInteger(PickedTemplate);
  UniSPSpecialItem.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  UniSPSpecialItem.paramByName("weight").setAsFloat(weight);
  UniSPSpecialItem.execProc();
  if (auto* waste = session().existingForm<TUniFWasteItems>(); waste && waste->showing()) waste->RefreshLists();
  showMessage("1 Item Updated");
  close();
}

void TUniFAuditItem::UniBAddCompoundClick() {
  auto& mm = UniMainModule();
  if (IsPool()) {
    AddToWaste();
    return;
  }
  // Linked-compound text shorter than five characters counts as no link, just as an empty linked
  // result does.
  if (UniDBELinked.text().size() < 5 || UniSPLinked.isEmpty()) {
    showMessage("No Linked Compound Found");
    return;
  }
  const auto n = data::signedWholeNumber(UniEPieceCount.text());
  if (!n || *n < 1 || *n > kMaxPieces) {
    showMessage("Not a valid Piececount value");
    return;
  }
  long long job = 0;
  if (!JobNumber(job)) return;
  std::string compoundText;
  {
    data::Transaction tx(mm.uniconn);
    UniSPAddCompounded.paramByName("itemtype").setAsString("M");
    UniSPAddCompounded.paramByName("parent_item_barcode").setAsString(UniEAuditBarcode.text());
    UniSPAddCompounded.paramByName("itemtemplate_id").setAsInteger(PickedTemplate);
    UniSPAddCompounded.paramByName("linked_compound_id").setValue(UniSPLinked.field("linked_compound").value());
    UniSPAddCompounded.paramByName("respperson_id").setAsInteger(Operator());
    UniSPAddCompounded.paramByName("quantity").setAsFloat(static_cast<double>(*n));
    UniSPAddCompounded.paramByName("jobno").setAsInteger(job);
    // One call books the compound with the whole count as its quantity. Each item the compound
    // then holds gets the staged test conditions inside the same transaction.
    UniSPAddCompounded.execProc();
    compoundText = UniSPAddCompounded.paramByName("compound_item_id_out").asString();
    // The same output is read both as text, for the message and label, and as an integer, for the
    // item lookup.
    const int compoundId = UniSPAddCompounded.paramByName("compound_item_id_out").asInteger();
    UniSPItemsInCompound.close();
    UniSPItemsInCompound.paramByName("item_id").setAsInteger(compoundId);
    UniSPItemsInCompound.paramByName("ret_status").setAsString("");
    UniSPItemsInCompound.open();
    for (UniSPItemsInCompound.first(); !UniSPItemsInCompound.eof(); UniSPItemsInCompound.next())
      ReadTestArray(UniSPItemsInCompound.field("Item_id").asInteger());
    tx.commit();
  }
  showMessage(std::to_string(*n) + " Items Added to Compound Item # " + compoundText);
  // A compound's label is laid out as its own template's.
  if (UniCBLabel.checked())
    PrintBarcodes(compoundText, UniSPLinked.field("bclayout_id").asString(), mm.UserRecord.Companyid);
  RefreshWeights();
}

// ---------------------------------------------------------------- staging

void TUniFAuditItem::UniBAddToGridClick() {
  auto& mm = UniMainModule();
  const auto pieces = data::signedWholeNumber(UniEPieceCount.text());
  if (!pieces || *pieces < 1) {
    showMessage("Not a valid Piececount value");
    return;
  }
  double weight = 0;
  if (!TypedWeight(weight)) return;
  if (ParentItem.empty()) {
    showMessage("Item " + UniEAuditBarcode.text() + " was not found.");
    return;
  }
  auto p = [&](const char* n) -> data::Param& { return UniSPAddAuditItem.paramByName(n); };
  p("category_id").setValue(UniQCategory.isEmpty() ? data::Value(0) : UniQCategory.field("category_id").value());
  p("subcategory_id").setValue(UniQSubCat.isEmpty() ? data::Value(0) : UniQSubCat.field("subcategory_id").value());
  p("itemtemplate_id").setAsInteger(PickedTemplate);
  p("item_name").setAsString(UniEItemName.text());
  p("item_Desc").setAsString(UniMDescription.text());
  p("weight").setAsFloat(weight);
  p("uom").setAsString(UniDBLCBUOM.text());
  // ParentItem was read from the item's item_id field, so it holds a number in text form.
  p("parentitem_id").setAsInteger(std::stoll(ParentItem));
  // The move-to location comes from the combo's key, or 0 when none is chosen.
  p("sc_sublocation_id").setAsInteger(data::signedWholeNumber(UniDBLCBSubLoc.keyValue()).value_or(0));
  p("piececount").setAsInteger(*pieces);
  p("respperson_id").setAsInteger(mm.UserRecord.RespID);
  p("guid").setAsString(Guid);
  UniSPAddAuditItem.execProc();
  FetchPartials();
  UniEWeight.clear();
  UniEItemName.clear();
}

void TUniFAuditItem::UniDBGPartialsMouseDown(web::MouseButton button, int x, int y) {
  if (button == web::MouseButton::Right) UniPopupMenu1.popup(x, y);
}

void TUniFAuditItem::Delete1Click() {
  // Deletes the grid's current row by its temp_audititem_id, scoped to the user's company.
  if (UniSPPartialDetails.isEmpty()) return;
  UniQDellGridItem.paramByName("AuditItem").setValue(UniSPPartialDetails.field("temp_audititem_id").value());
  UniQDellGridItem.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQDellGridItem.execute();
  FetchPartials();
  if (!PartialsExist) RefreshWeights();
}

// Retrieving an unfinished audit carries on with that audit: its GUID, its parent and barcode.
void TUniFAuditItem::UniDBLCBPartialsCloseUp() {
  // The Guid and barcode switch to the chosen audit. LoadedBarcode is set to match, so a later
  // LoadParent does not look the parent up again.
  if (UniSPGetPartials.isEmpty()) return;
  Guid = UniSPGetPartials.field("guid").asString();
  UniEAuditBarcode.setText(UniSPGetPartials.field("item_barcode").asString());
  LoadedBarcode = UniEAuditBarcode.text();
  ParentItem = UniSPGetPartials.field("parent_item_id").asString();
  ApplyMode();
  FetchPartials();
  RefreshWeights();
}

// ---------------------------------------------------------------- finishing

void TUniFAuditItem::UniBFinishAuditClick() {
  auto& mm = UniMainModule();
  // Finalizing is set before the checks, so later simple adds read the layout from the finishing
  // procedure even if this attempt stops.
  Finalizing = true;
  if (ParentItem.empty()) {
    showMessage("Item " + UniEAuditBarcode.text() + " was not found.");
    return;
  }
  long long job = 0;
  if (!JobNumber(job)) return;
  // The residual is worked out from the weights as the database has them now.
  RefreshWeights();
  // For example, Remaining 120.5 and Tare 20 give a residual of 100.5. A residual of -3.456 stops
  // here with -3.46 shown.
  const double residual = Remaining - Tare;
  if (residual < 0) {
    showMessage("The audited weight is more than the item's weight less its tare (residual " +
                data::formatFloat(std::round(residual * 100) / 100) + " Lbs). Nothing was written.");
    return;
  }
  // The count is taken before writing, so the message below reports the staged rows plus the
  // residual item.
  const int staged = PartialsExist ? UniSPPartialDetails.recordCount() : 0;
  {
    data::Transaction tx(mm.uniconn);
    UniSPAddWaste.paramByName("parent_item_barcode").setAsString(UniEAuditBarcode.text());
    UniSPAddWaste.paramByName("tareweight").setAsFloat(Tare);
    UniSPAddWaste.paramByName("jobno").setAsString(trim(UniEJobno.text()));
    UniSPAddWaste.paramByName("weight").setAsFloat(residual);
    UniSPAddWaste.paramByName("Itemtemplate_id").setAsInteger(kResidualTemplate);
    UniSPAddWaste.paramByName("respperson_id").setAsInteger(Operator());
    UniSPAddWaste.execProc();
    UniSPFinalize.paramByName("guid").setAsString(Guid);
    // The residual box is sent as "T" or "F" and the job as text. The residual itself is booked
    // under the template constant, which the procedure resolves.
    UniSPFinalize.paramByName("nt").setAsString(UniCBResidual.checked() ? "T" : "F");
    UniSPFinalize.paramByName("parentitem_id").setAsInteger(std::stoll(ParentItem));
    UniSPFinalize.execProc();
    tx.commit();
  }
  // The extra one counted is the residual item written above.
  showMessage(std::to_string(staged + 1) + " Items Added to Stock");
  close();
}
