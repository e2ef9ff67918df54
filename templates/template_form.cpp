/*
 * Shows one item template and saves edits to it. Each show opens the lookup lists, then runs the
 * display procedure for the session's template; its after-execute handler copies the row into the
 * boxes, keeps the stored units, layout and R2 values in stored_, clears the touched flags and
 * sets the combos from stored_. A search of three or more characters lists matching templates, and
 * a double click shows the picked one. Saving checks lengths and numbers first, then sends each
 * combo's new choice only if the user closed it up since the template was shown, and the
 * template's stored value otherwise.
 */
#include "templates/template_form.h"

#include <optional>
#include <utility>
#include <vector>

#include "session/char_count.h"
#include "session/main_module.h"
#include "tools/carbon_form.h"

TUniFTemplate& UniFTemplate() { return web::formOf<TUniFTemplate>(); }

namespace {

// Entries of the type combo in order, with their letters.
const char* const kTypeLetters = "SCRPAV";
// Entries of the default-activity combo in order ("Scrap", "Resale", "Evaluate").
const char* const kActivityLetters = "SRE";
// What the save procedure's name and description parameters take.
constexpr size_t kNameChars = 75;
constexpr size_t kDescriptionChars = 1000;
// Fewest characters the search box needs before a search runs.
constexpr size_t kSearchFrom = 3;

std::string letterOf(const web::ComboBox& c, const char* letters) {
  const int i = c.itemIndex();
  // Maps the combo's position to its letter: with kTypeLetters index 2 gives "R"; no selection or
  // an index past the string gives an empty string.
  return i >= 0 && i < static_cast<int>(std::char_traits<char>::length(letters)) ? std::string(1, letters[i]) : "";
}

int indexOfLetter(const std::string& letter, const char* letters) {
  // The reverse: "P" in kTypeLetters gives 3; an empty, longer or unknown letter gives -1.
  if (letter.size() != 1) return -1;
  const char* p = std::char_traits<char>::find(letters, std::char_traits<char>::length(letters), letter[0]);
  return p ? static_cast<int>(p - letters) : -1;
}

}  // namespace

TUniFTemplate::TUniFTemplate(web::Session& s)
    : Form(s, "TUniFTemplate"),
      UniSPTemplate(&UniMainModule().uniconn, "UNIGUI_Usp_Fetch_itemtemplate_Display"),
      UniSPFindTemplate(&UniMainModule().uniconn, "UNIGUI_usp_fetch_cat_subcat_template;1"),
      UniSPContained(&UniMainModule().uniconn, "UNIGUI_usp_fetch_compositeitem_itemtemplate"),
      UniSPSave(&UniMainModule().uniconn, "UNIGUI_Mod_itemtemplate;1"),
      UniSPUpdateItemTemplates(&UniMainModule().uniconn, "UNIGUI_usp_update_itemtemplate_type;1"),
      UniQCategory(&UniMainModule().uniconn),
      UniQSubCat(&UniMainModule().uniconn),
      UniQTemplate(&UniMainModule().uniconn),
      UniQueryUOM(&UniMainModule().uniconn),
      UniQLabel(&UniMainModule().uniconn),
      UniQR2Verbage(&UniMainModule().uniconn),
      UniQR2Condition(&UniMainModule().uniconn),
      UniQR2Data(&UniMainModule().uniconn),
      UniQR2Values(&UniMainModule().uniconn) {
  setCaption("Template Viewer");
  setWidth(980);
  setLayout(web::Layout::Column);
  // The panels wrap their boxes, so the form never scrolls sideways.

  // ---- lists; each company parameter is the session's, set as the list opens
  auto company = [](data::Query& q, const char* param) {
    // Each open sets the company parameter from the session, so a reopen never uses an earlier
    // company.
    q.beforeOpen = [&q, param](data::Dataset&) { q.paramByName(param).setAsInteger(UniMainModule().UserRecord.Companyid); };
  };
  UniQCategory.setSql("Select category_id, category_name, company_id from category where company_id = :companyid");
  company(UniQCategory, "companyid");
  UniQSubCat.setSql("Select category_id, Subcategory_name, subcategory_id, company_id from subcategory");
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  UniQTemplate.setSql("Select subcategory_id, itemtemplate_name, itemtemplate_id, category_type from itemtemplate");
  UniQTemplate.setMaster(&UniQSubCat, "subcategory_id", "subcategory_id");
  UniQueryUOM.setSql("Select UOM_ID, UOM_NAME, company_id from SalesUOM Where Company_id = :Compid");
  company(UniQueryUOM, "Compid");
  UniQLabel.setSql("Select BCLayout_id, BCLayout_name, company_id from BCLayout where\nCompany_id = :compid");
  company(UniQLabel, "compid");
  // The three R2 lists split one table by type; UniQR2Values takes every type and feeds the
  // functionality combo.
  UniQR2Verbage.setSql("select * from UNIGUI_R2_values where r2type = 'V'");
  UniQR2Condition.setSql("select * from UNIGUI_R2_values where r2type = 'C'");
  UniQR2Data.setSql("select * from UNIGUI_R2_values where r2type = 'S'");
  UniQR2Values.setSql("select r2values_id, R2Description, r2type from UNIGUI_R2_values");

  UniSPTemplate.params().add("itemtemplateNo", data::FieldType::Float);
  UniSPTemplate.params().add("company_id", data::FieldType::Integer);
  // The display procedure's status parameter goes in as TRUE and, being in-out, can come back
  // changed.
  UniSPTemplate.params().add("ret_status", data::FieldType::String, 5, data::ParamDirection::InputOutput).setAsString("TRUE");
  // Runs on each execution, including one that returns no row, so the form is reset when no
  // template matches.
  UniSPTemplate.afterExecute = [this](data::Dataset&) { UniSPTemplateAfterOpen(); };
  // Each search parameter is added with its type and size; the two ids take no size.
  for (auto [n, t, sz] : {std::tuple{"roles_id", data::FieldType::Integer, 0},
                          {"company_id", data::FieldType::Integer, 0}, {"inputvalue", data::FieldType::String, 50},
                          {"sortby", data::FieldType::String, 50}, {"ascdesc", data::FieldType::String, 1}})
    UniSPFindTemplate.params().add(n, t, sz);
  // Search results are sorted by category name, with ascdesc set to D.
  UniSPFindTemplate.paramByName("sortby").setAsString("Category_name");
  UniSPFindTemplate.paramByName("ascdesc").setAsString("D");
  UniSPContained.params().add("itemtemplate_id", data::FieldType::Integer);
  UniSPContained.params().add("company_id", data::FieldType::Integer);
  UniSPSave.prepare();
  UniSPUpdateItemTemplates.prepare();

  // ---- controls
  UniDBComboCat.setFieldLabel("Category");
  UniDBComboCat.setListSource(&UniDSCategory, "category_id", "category_name");
  UniDBComboSubcat.setFieldLabel("Subcategory");
  UniDBComboSubcat.setListSource(&UniDSSubCat, "subcategory_id", "Subcategory_name");
  UniDBLCBTemplate.setFieldLabel("Template");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "itemtemplate_id", "itemtemplate_name");
  // The browsing combos only narrow each other's lists.
  UniDBComboCat.onCloseUp = [this] {
    UniDBComboSubcat.clear();
    UniDBLCBTemplate.clear();
  };
  UniDBComboSubcat.onCloseUp = [this] { UniDBLCBTemplate.clear(); };
  // Picking a template in the browsing combo does nothing by itself.
  UniDBLCBTemplate.onCloseUp = [] {};
  UniESearch.setFieldLabel("Search");
  UniESearch.setEmptyText("Enter Search Params");
  UniESearch.onChange = [this] { UniESearchChange(); };
  UniETemplate_ID.setFieldLabel("Template ID");
  UniETemplate_ID.setReadOnly(true);
  // The lookup panel stays hidden until a search runs and hides again after a pick.
  UniPLookup.setVisible(false);
  UniDBGTemplates.setDataSource(&UniDSFindTemplate);
  UniDBGTemplates.addColumn("Templates", "Template Search Result");
  UniDBGTemplates.onDblClick = [this] { UniDBGTemplatesDblClick(); };

  UniEItemName.setFieldLabel("Template Name");
  UniEItemName.setMaxLength(static_cast<int>(kNameChars));
  UniEItemName.setWidth(360);
  UniCBType.setFieldLabel("Type");
  // Picking a type enables Update Items, which sends the chosen type for this template's items.
  UniCBType.onCloseUp = [this] { UniBUpdateItems.setEnabled(true); };
  UniCBDefault.setFieldLabel("Default Activity");
  UniEItemWeight.setFieldLabel("Weight");
  UniDBLCBUOM.setFieldLabel("UOM");
  UniETare.setFieldLabel("Tare");
  UniDBLCBTareWeitUOM.setFieldLabel("Tare UOM");
  DbLCBSalesUOM.setFieldLabel("Sales UOM");
  // All three unit combos share the one UOM list.
  for (auto* c : {&UniDBLCBUOM, &UniDBLCBTareWeitUOM, &DbLCBSalesUOM}) c->setListSource(&UniDSUOM, "UOM_ID", "UOM_NAME");
  // The touched flags record that the user chose in a combo since the template was shown; the save
  // sends the combo's value only when its flag is set.
  UniDBLCBUOM.onCloseUp = [this] { uomTouched_ = true; };
  UniDBLCBTareWeitUOM.onCloseUp = [this] { tareUomTouched_ = true; };
  DbLCBSalesUOM.onCloseUp = [this] { salesUomTouched_ = true; };
  UniEDimensions.setFieldLabel("Dimensions");
  UniETargetVal.setFieldLabel("Target Value");
  UniEInternalVal.setFieldLabel("Internal Value");
  UniEOnlineVal.setFieldLabel("Online Value");
  UniEPurchasePrice.setFieldLabel("Purchase Price");
  UniECarbon.setFieldLabel("Carbon Footprint");
  UniEProcCost.setFieldLabel("Cost to Process");
  UniETechCut.setFieldLabel("Tech Cut");
  UniEDataStatus.setFieldLabel("Data Status");
  // Shown for reference; the save does not store them, so they cannot be edited.
  for (auto* e : {&UniEDimensions, &UniEDataStatus, &UniEPurchasePrice}) e->setReadOnly(true);
  UniDBLCBLabel.setFieldLabel("Label Format");
  UniDBLCBLabel.setListSource(&UniDSLabel, "BCLayout_id", "BCLayout_name");
  UniDBLCBLabel.onCloseUp = [this] { labelTouched_ = true; };
  // The R2 combos are keyed by the text the template stores.
  UniDBLCBR2Verbage.setFieldLabel("R2 Verbiage");
  // Key and display are both R2Description, so setting the key with the stored text selects the
  // matching entry.
  UniDBLCBR2Verbage.setListSource(&UniDSR2Verbage, "R2Description", "R2Description");
  UniDBLCBR2Verbage.onCloseUp = [this] { verbiageTouched_ = true; };
  UniDBLCBR2Functionality.setFieldLabel("R2 Functionality");
  UniDBLCBR2Functionality.setListSource(&UniDSR2Values, "R2Description", "R2Description");
  UniDBLCBR2Functionality.onCloseUp = [this] { productTouched_ = true; };
  UniDBLCBR2Cosmetic.setFieldLabel("R2 Cosmetic");
  UniDBLCBR2Cosmetic.setListSource(&UniDSR2Condition, "R2Description", "R2Description");
  UniDBLCBR2Cosmetic.onCloseUp = [this] { cosmeticTouched_ = true; };
  UniDBLCBR2Data.setFieldLabel("R2 Data");
  UniDBLCBR2Data.setListSource(&UniDSR2Data, "R2Description", "R2Description");
  UniDBLCBR2Data.onCloseUp = [this] { dataTouched_ = true; };
  UniMemo1.setFieldLabel("Comments");
  UniMemo1.setWidth(420);
  UniBEditTemplate.onClick = [this] { UniBEditTemplateClick(); };
  UniBRecalculate.onClick = [this] { UniBRecalculateClick(); };
  // Update Items starts disabled and is enabled only once a type is picked from the combo.
  UniBUpdateItems.setEnabled(false);
  UniBUpdateItems.onClick = [this] { UniBUpdateItemsClick(); };

  UniEDefaultItems.setFieldLabel("Default Items Inside");
  UniEDefaultItems.setReadOnly(true);
  UniDBGContained.setDataSource(&UniDSContained);
  UniDBGContained.addColumn("category_name", "Category");
  UniDBGContained.addColumn("subcategory_name", "Subcategory");
  UniDBGContained.addColumn("itemtemplate_name", "Template");
  UniDBGContained.addColumn("weight", "Weight");
  UniDBGContained.addColumn("uom", "UOM");
  UniPCTemplates.setActivePage(UniTSDetails);
  UniPCTemplates.onChange = [this] { UniPCTemplatesChange(); };

  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFTemplate::UniFormBeforeShow() {
  const auto& rec = UniMainModule().UserRecord;
  // All lists are opened before the template is shown, because FillDropDowns locates the stored
  // units and layout in the UOM and label lists.
  for (data::Dataset* ds : std::vector<data::Dataset*>{&UniQCategory, &UniQSubCat, &UniQTemplate, &UniQR2Verbage,
                                                        &UniQR2Condition, &UniQR2Data, &UniQR2Values, &UniQueryUOM,
                                                        &UniQLabel})
    ds->open();
  // The contained-items company is set once per show; its template id is set each time its tab
  // opens.
  UniSPContained.paramByName("company_id").setAsInteger(rec.Companyid);
  ShowTemplate(rec.TemplateID);
}

void TUniFTemplate::ShowTemplate(int templateId) {
  UniSPTemplate.close();
  UniSPTemplate.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPTemplate.paramByName("itemtemplateNo").setAsFloat(templateId);
  UniSPTemplate.execProc();
}

void TUniFTemplate::UniSPTemplateAfterOpen() {
  // With no row, displayedId_ becomes 0, which makes save and recalculate do nothing; the other
  // boxes keep their previous text.
  if (!UniSPTemplate.active() || UniSPTemplate.isEmpty()) {
    displayedId_ = 0;
    UniETemplate_ID.clear();
    return;
  }
  auto text = [this](const char* field) { return UniSPTemplate.field(field).asString(); };
  // displayedId_ is what save, recalculate and the dropdown fill act on; the ID box shows the same
  // number.
  displayedId_ = UniSPTemplate.field("ITEMTEMPLATE_ID").asInteger();
  UniETemplate_ID.setText(std::to_string(displayedId_));
  UniEItemName.setText(text("ITEMTEMPLATE_NAME"));
  UniEInternalVal.setText(text("internal_value_each"));
  UniETargetVal.setText(text("TARGET_VALUE"));
  UniEOnlineVal.setText(text("EBAY_VALUE"));
  UniMemo1.setText(text("CATEGORYDET_DESC"));
  UniEItemWeight.setText(text("WEIGHT"));
  UniETare.setText(text("tareweight"));
  UniEProcCost.setText(text("Processing_Cost"));
  UniECarbon.setText(text("carbon_footprint"));
  UniEDataStatus.setText(text("DataSanitizationStatus"));
  UniETechCut.setText(text("tech_cut"));
  UniEDimensions.setText(text("Dimensions"));
  // Incoming and outgoing are stored as Y, accounting as T; any other value unticks the box.
  UniCBIncoming.setChecked(text("incoming") == "Y");
  UniCBOutGoing.setChecked(text("outgoing") == "Y");
  UniCBAccounting.setChecked(text("includeinaccounting") == "T");
  // Fields in Stored order: UOM and tare UOM by name, sales UOM and layout by id, then the four R2
  // texts, the last taken from DataSanitizationStatus.
  stored_ = {text("UOM"), text("tareuom"), text("SALESUOM"), text("bclayout_id"), text("R2V3Verbage"),
             text("R2ProductFunctionality"), text("r2cosmeticdescription"), text("DataSanitizationStatus")};
  // Clearing every flag makes an untouched combo resend exactly what the template holds.
  uomTouched_ = tareUomTouched_ = salesUomTouched_ = labelTouched_ = false;
  verbiageTouched_ = productTouched_ = cosmeticTouched_ = dataTouched_ = false;
  FillDropDowns(displayedId_);
  const int type = indexOfLetter(text("CATEGORY_TYPE"), kTypeLetters);
  // An unknown or empty type letter leaves the type combo as it was.
  if (type >= 0) UniCBType.setItemIndex(type);
}

void TUniFTemplate::FillDropDowns(int TemplateID) {
  // Only the displayed template is filled; with nothing shown (0) nothing changes.
  if (TemplateID != displayedId_ || displayedId_ == 0) return;
  // Each unit combo shows the template's own unit for it.
  auto keyByName = [this](web::DBLookupComboBox& c, const std::string& name) {
    // The unit name is looked up in the UOM list with the given locate options; no match or an
    // empty name clears the combo.
    if (!name.empty() && UniQueryUOM.locate("UOM_NAME", data::Value(name), {true, false}))
      c.setKeyValue(UniQueryUOM.field("UOM_ID").asString());
    else
      c.clear();
  };
  keyByName(UniDBLCBUOM, stored_.uom);
  keyByName(UniDBLCBTareWeitUOM, stored_.tareUom);
  // Sales UOM and layout are stored as ids, so they are located by id and the key is set directly.
  if (!stored_.salesUom.empty() && UniQueryUOM.locate("UOM_ID", data::Value(stored_.salesUom)))
    DbLCBSalesUOM.setKeyValue(stored_.salesUom);
  else
    DbLCBSalesUOM.clear();
  if (!stored_.layout.empty() && UniQLabel.locate("BCLayout_id", data::Value(stored_.layout)))
    UniDBLCBLabel.setKeyValue(stored_.layout);
  else
    UniDBLCBLabel.clear();
  UniDBLCBR2Verbage.setKeyValue(stored_.verbiage);
  UniDBLCBR2Functionality.setKeyValue(stored_.product);
  UniDBLCBR2Cosmetic.setKeyValue(stored_.cosmetic);
  UniDBLCBR2Data.setKeyValue(stored_.data);
  // e.g. a stored activity of R selects the second entry, Resale.
  UniCBDefault.setItemIndex(indexOfLetter(UniSPTemplate.field("defaultactivity").asString(), kActivityLetters));
}

void TUniFTemplate::UniBEditTemplateClick() {
  if (displayedId_ == 0) {
    showMessage("No template is shown.");
    return;
  }
  // Both length limits are checked in characters before anything else, so an over-long name or
  // comment saves nothing.
  if (charCount(UniEItemName.text()) > kNameChars) {
    showMessage("\"Template Name\" takes at most " + std::to_string(kNameChars) + " characters: nothing was saved.");
    return;
  }
  if (charCount(UniMemo1.text()) > kDescriptionChars) {
    showMessage("\"Comments\" take at most " + std::to_string(kDescriptionChars) + " characters: nothing was saved.");
    return;
  }
  struct Box {
    web::Edit& edit;
    const char* param;
    double value = 0;
  };
  std::vector<Box> boxes{{UniEInternalVal, "internal_value"}, {UniETargetVal, "target_value"},
                         {UniEOnlineVal, "ebay_value"},       {UniEItemWeight, "weight"},
                         {UniETare, "tareweight"},            {UniEProcCost, "processingcost"},
                         {UniECarbon, "carbon_footprint"},    {UniETechCut, "tech_cut"}};
  // A blank box is set to "0" on screen and saved as 0.
  for (auto& b : boxes)
    if (data::trimmed(b.edit.text()).empty()) b.edit.setText("0");
  // Every box is checked before anything is sent: one that holds no number saves nothing.
  for (auto& b : boxes) {
    const auto n = data::decimalNumber(b.edit.text());
    if (!n) {
      showMessage("\"" + b.edit.fieldLabel() + "\" is not a number: nothing was saved.");
      return;
    }
    b.value = *n;
  }
  auto& p = UniSPSave;
  p.paramByName("itemtemplateno").setAsFloat(displayedId_);
  p.paramByName("SubCategoryDesc").setAsString(UniEItemName.text());
  p.paramByName("category_type").setAsString(letterOf(UniCBType, kTypeLetters));
  for (const auto& b : boxes) p.paramByName(b.param).setAsFloat(b.value);
  // internal_valueeach takes the same number as internal_value, from the first box.
  p.paramByName("internal_valueeach").setAsFloat(boxes[0].value);
  p.paramByName("Categorydet_desc").setAsString(UniMemo1.text());
  // Category and subcategory are resent from the displayed row, not from the browsing combos.
  p.paramByName("CategoryNo").setAsFloat(UniSPTemplate.field("CATEGORY_ID").asFloat());
  p.paramByName("subcategoryno").setAsFloat(UniSPTemplate.field("SUBCATEGORY_ID").asFloat());
  // Each combo the user chose in sends its own choice; the others send what the template holds.
  const Stored sent{uomTouched_ ? UniDBLCBUOM.text() : stored_.uom,
                    tareUomTouched_ ? UniDBLCBTareWeitUOM.text() : stored_.tareUom,
                    salesUomTouched_ ? DbLCBSalesUOM.keyValue() : stored_.salesUom,
                    labelTouched_ ? UniDBLCBLabel.keyValue() : stored_.layout,
                    verbiageTouched_ ? UniDBLCBR2Verbage.keyValue() : stored_.verbiage,
                    productTouched_ ? UniDBLCBR2Functionality.keyValue() : stored_.product,
                    cosmeticTouched_ ? UniDBLCBR2Cosmetic.keyValue() : stored_.cosmetic,
                    dataTouched_ ? UniDBLCBR2Data.keyValue() : stored_.data};
  // An empty id goes as null; e.g. "12" goes as 12 and text that is not a number as 0.
  auto idOrNull = [](const std::string& s) { return s.empty() ? data::Value() : data::Value(data::decimalNumber(s).value_or(0)); };
  // The two unit parameters take names, matching how stored_ holds them.
  p.paramByName("uom").setAsString(sent.uom);
  p.paramByName("tareuom").setAsString(sent.tareUom);
  p.paramByName("salesuom").setValue(idOrNull(sent.salesUom));
  p.paramByName("bclayout_id1").setValue(idOrNull(sent.layout));
  p.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  p.paramByName("incoming").setAsString(UniCBIncoming.checked() ? "Y" : "N");
  p.paramByName("outgoing").setAsString(UniCBOutGoing.checked() ? "Y" : "N");
  p.paramByName("Verbiage").setAsString(sent.verbiage);
  p.paramByName("r2cosmetic").setAsString(sent.cosmetic);
  p.paramByName("r2product").setAsString(sent.product);
  const std::string activity = letterOf(UniCBDefault, kActivityLetters);
  // With no default activity chosen, E is sent.
  p.paramByName("defaultactivity").setAsString(activity.empty() ? "E" : activity);
  // Account type, covered and included are always sent as fixed values.
  p.paramByName("account_type").setAsString("I");
  p.paramByName("acct").setAsString(UniCBAccounting.checked() ? "Y" : "N");
  p.paramByName("datasanization").setAsString(sent.data);
  p.paramByName("covered").setAsString("N");
  p.paramByName("included").setAsString("N");
  // The save runs only after every check above has passed.
  p.execProc();
  // After a save the sent values become the stored ones, so a later save without new choices
  // repeats them.
  stored_ = sent;
  showMessage("Edits Successfully Applied");
}

void TUniFTemplate::UniBUpdateItemsClick() {
  // The id is read from the ID box; an empty box sends 0.
  const auto id = data::wholeNumber(UniETemplate_ID.text());
  auto& p = UniSPUpdateItemTemplates;
  p.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  p.paramByName("item_type").setAsString(letterOf(UniCBType, kTypeLetters));
  p.paramByName("itemtemplate_id").setAsInteger(id ? *id : 0);
  // itemcnt goes in as 0 and is read back after the call as the number of items updated.
  p.paramByName("itemcnt").setAsInteger(0);
  p.execProc();
  showMessage(std::to_string(p.paramByName("itemcnt").asLargeInt()) + " Item Records Updated");
}

void TUniFTemplate::UniESearchChange() {
  // e.g. "mo" does nothing; "mon" shows the lookup panel and runs the search for the user's role
  // and company.
  if (charCount(UniESearch.text()) < kSearchFrom) return;
  UniPLookup.setVisible(true);
  UniSPFindTemplate.close();
  UniSPFindTemplate.paramByName("roles_id").setAsInteger(UniMainModule().UserRecord.loginRole);
  UniSPFindTemplate.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPFindTemplate.paramByName("inputvalue").setAsString(UniESearch.text());
  UniSPFindTemplate.execProc();
}

void TUniFTemplate::UniDBGTemplatesDblClick() {
  if (!UniSPFindTemplate.active() || UniSPFindTemplate.isEmpty()) return;
  // Shows the row under the grid's cursor, then hides the lookup and empties the search box.
  ShowTemplate(UniSPFindTemplate.field("itemtemplate_id").asInteger());
  UniPLookup.setVisible(false);
  UniESearch.clear();
}

void TUniFTemplate::UniPCTemplatesChange() {
  // Contained items are fetched only when the contained tab becomes active, for the id in the ID
  // box.
  if (UniPCTemplates.activePage() != &UniTSContained) return;
  const auto id = data::wholeNumber(UniETemplate_ID.text());
  UniSPContained.close();
  UniSPContained.paramByName("itemtemplate_id").setAsInteger(id ? *id : 0);
  UniSPContained.execProc();
  UniEDefaultItems.setText(UniEItemName.text());
}

void TUniFTemplate::UniBRecalculateClick() {
  if (displayedId_ == 0) return;
  // Not modal, yet above this modal form (which may itself stay on top of its opener).
  UniCarbonForm().setStayOnTop(true);
  UniCarbonForm().openFor(displayedId_, UniEItemName.text(), false);
}
