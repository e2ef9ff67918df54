/*
 * Groups the items Maintain Stock staged under one batch GUID into a compound item by calling one
 * stored procedure. The dialog either makes a new compound template from a typed name in a chosen
 * category and subcategory, or adds the batch to a compound already in stock that is picked from
 * the template list. The "Add to Existing" box chooses the mode, and its change handler enables
 * the inputs of one mode and disables those of the other. Before each show the lists are reloaded,
 * and the earlier choices are kept when the reloaded lists still hold them.
 */
#include "stock/compound_items_form.h"

#include "session/main_module.h"

TUniFCompoundItems& UniFCompoundItems() { return web::formOf<TUniFCompoundItems>(); }

TUniFCompoundItems::TUniFCompoundItems(web::Session& s)
    : Form(s, "TUniFCompoundItems"),
      UniQCategory(&UniMainModule().uniconn),
      UniQSubCat(&UniMainModule().uniconn),
      UniQR2Verbage(&UniMainModule().uniconn),
      UniQR2Condition(&UniMainModule().uniconn),
      UniQR2Function(&UniMainModule().uniconn),
      UniQTemplate(&UniMainModule().uniconn),
      UniSPCreateCompound(&UniMainModule().uniconn) {
  setCaption("Compound Items");
  setClientSize(460, 650);
  setLayout(web::Layout::Column);
  setStayOnTop(true);
  closeAction = web::CloseAction::Hide;

  UniQCategory.name = "UniQCategory";
  UniQCategory.setSql("Select category_id, category_name, company_id from category\nwhere company_id = :compid");
  UniQSubCat.name = "UniQSubCat";
  UniQSubCat.setSql("Select category_id, Subcategory_name, subcategory_id, company_id from subcategory");
  // The subcategory query has no company filter of its own; as a detail of the category list it
  // shows only the subcategories of the chosen category.
  UniQSubCat.setMaster(&UniQCategory, "category_id", "category_id");
  // The three R2 lists share one query shape and differ only in the r2type letter paired with each
  // of them here.
  const std::pair<data::Query*, const char*> r2[] = {
      {&UniQR2Verbage, "V"}, {&UniQR2Condition, "C"}, {&UniQR2Function, "P"}};
  // The type letter is joined into the SQL text and not passed as a parameter; the letters are
  // fixed in the table above.
  for (const auto& [q, type] : r2) q->setSql(std::string("select * from UNIGUI_R2_values where r2type = '") + type + "'");
  UniQR2Verbage.name = "UniQR2Verbage";
  UniQR2Condition.name = "UniQR2Condition";
  UniQR2Function.name = "UniQR2Function";
  // The company's compounds in stock (not deleted ones), by template name.
  UniQTemplate.name = "UniQTemplate";
  UniQTemplate.setSql(
      "select itemtemplate_name,i.itemtemplate_id,item_barcode, Item_name from itemtemplate t,item i where i.company_id = :compid and category_type = 'R'\n"
      "and t.company_id =  :compid and stock_item_flag = 'Y' and i.deleted <> 'Y'\n"
      "and i.itemtemplate_id = t.itemtemplate_id\n"
      "order by itemtemplate_name");
  UniSPCreateCompound.name = "UniSPCreateCompound";
  UniSPCreateCompound.setStoredProcName("UNIGUI_add_compounditem");

  UniDBComboCat.setFieldLabel("Select Category");
  UniDBComboCat.setListSource(&UniDSCategory, "category_id", "CATEGORY_NAME");
  UniDBComboCat.setHint("This selects the CATEGORY which is the highest level in the hierarchy\nfor selecting items in your database.");
  UniDBComboSubcat.setFieldLabel("Select Subcategory");
  UniDBComboSubcat.setListSource(&UniDSSubCat, "subcategory_id", "Subcategory_name");
  UniDBComboSubcat.setHint("The SUBCATEGORY contains all of the items in the selected CATEGORY.");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "item_barcode", "item_name");
  UniDBLCBTemplate.setEmptyText("Select Template");
  UniDBLCBTemplate.setEnabled(false);
  UniLTemplate.setEnabled(false);
  UniETemplateName.setEmptyText("Enter New Template Name");
  UniETemplateName.setMaxLength(75);
  UniDBLCBVerbage.setFieldLabel("Select R2Verbage");
  UniDBLCBVerbage.setListSource(&UniDSR2Verbage, "r2values_id", "r2description");
  UniDBLCBCondition.setFieldLabel("Select R2 Condition");
  UniDBLCBCondition.setListSource(&UniDSR2Condition, "r2values_id", "r2description");
  UniDBLCBFunction.setFieldLabel("Select R2 Functionality");
  UniDBLCBFunction.setListSource(&UniDSR2Function, "r2values_id", "r2description");
  UniCBData.setFieldLabel("Data Status");
  UniCBData.setItemIndex(0);
  UniECompoundGuid.setVisible(false);

  onBeforeShow = [this] { UniFormBeforeShow(); };
  // Only the mode box switches the mode: the pallet and gaylord boxes leave the chosen compound
  // as it is.
  UniCBAddToExisting.onChange = [this] { UniCBAddToExistingChange(); };
  // A subcategory of the category chosen before stays chosen only while the new category has it.
  UniDBComboCat.onChange = [this] {
    if (UniDBComboSubcat.text().empty()) UniDBComboSubcat.clear();
  };
  UniBCreate.onClick = [this] { UniBCreateClick(); };
}

void TUniFCompoundItems::UniFormBeforeShow() {
  const int company = UniMainModule().UserRecord.Companyid;
  // The keys are read before the lists close, because closing and reopening a list would lose the
  // combos' current picks.
  const std::string category = UniDBComboCat.keyValue(), subcategory = UniDBComboSubcat.keyValue();
  UniQCategory.close();
  UniQSubCat.close();
  UniQCategory.paramByName("compid").setAsInteger(company);
  UniQCategory.open();
  UniQSubCat.open();
  for (data::Query* q : {&UniQR2Verbage, &UniQR2Condition, &UniQR2Function}) {
    q->close();
    q->open();
  }
  // The choices of the last use stay when the lists still hold them.
  UniDBComboCat.setKeyValue(category);
  // An empty text after setting the key means the reopened list no longer holds that row, for
  // example a category deleted since the last use, so the stale key is cleared.
  if (UniDBComboCat.text().empty()) UniDBComboCat.clear();
  UniDBComboSubcat.setKeyValue(subcategory);
  if (UniDBComboSubcat.text().empty()) UniDBComboSubcat.clear();
  // The compound list is open only in add-to-existing mode, since the change handler closes it
  // otherwise, so it is reloaded only in that mode.
  if (UniCBAddToExisting.checked()) {
    const std::string target = UniDBLCBTemplate.keyValue();
    UniQTemplate.close();
    UniQTemplate.paramByName("compid").setAsInteger(company);
    UniQTemplate.open();
    UniDBLCBTemplate.setKeyValue(target);
    if (UniDBLCBTemplate.text().empty()) UniDBLCBTemplate.clear();
  }
}

void TUniFCompoundItems::UniCBAddToExistingChange() {
  const bool existing = UniCBAddToExisting.checked();
  if (existing) {
    UniQTemplate.close();
    UniQTemplate.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
    UniQTemplate.open();
    // Nothing is chosen for the user: the compound to add to is picked from the list.
    UniDBLCBTemplate.clear();
  } else {
    UniQTemplate.close();
  }
  // Exactly one of the two targets can be edited at a time: the compound combo in existing mode,
  // the new template name otherwise.
  UniDBLCBTemplate.setEnabled(existing);
  UniLTemplate.setEnabled(existing);
  UniETemplateName.setEnabled(!existing);
  UniLNewName.setEnabled(!existing);
}

void TUniFCompoundItems::UniBCreateClick() {
  const bool existing = UniCBAddToExisting.checked();
  const std::string guid = UniECompoundGuid.text();
  // The staged batch is checked first, so without a GUID no other check runs and nothing is sent.
  if (guid.empty()) {
    showMessage("Select the items to compound in Maintain Stock first.");
    return;
  }
  // "N" is sent as the target barcode when making a new compound; in existing mode it is replaced
  // by the picked compound's item_barcode, which is the combo's key field.
  std::string target = "N";
  if (existing) {
    if (UniDBLCBTemplate.text().empty()) {
      showMessage("Choose the compound to add the items to.");
      return;
    }
    target = UniDBLCBTemplate.keyValue();
  } else if (UniDBComboCat.text().empty() || UniDBComboSubcat.text().empty()) {
    showMessage("Choose the category and subcategory of the new compound.");
    return;
  } else if (data::trimmed(UniETemplateName.text()).empty()) {
    showMessage("Enter the name of the new compound template.");
    return;
  } else if (UniETemplateName.text().size() > 75) {
    showMessage("The name of the new compound template takes at most 75 characters.");
    return;
  }
  auto& sp = UniSPCreateCompound;
  const auto& rec = UniMainModule().UserRecord;
  sp.paramByName("guid").setAsString(guid);
  // The category and subcategory are sent as 0 in existing mode; in new mode both combos were
  // checked to be non-empty above before their keys are converted to numbers here.
  sp.paramByName("category_id").setAsInteger(existing ? 0 : std::stoll(UniDBComboCat.keyValue()));
  sp.paramByName("subcategory_id").setAsInteger(existing ? 0 : std::stoll(UniDBComboSubcat.keyValue()));
  // The template id is always sent as 0; the procedure gets the new template through its name or
  // the existing compound through its barcode.
  sp.paramByName("itemtemplate_id").setAsInteger(0);
  sp.paramByName("barcode").setAsString(target);
  sp.paramByName("respperson_id").setAsInteger(rec.RespID);
  sp.paramByName("itemtemplatename").setAsString(UniETemplateName.text());
  sp.paramByName("Verbiage").setAsString(UniDBLCBVerbage.text());
  sp.paramByName("r2cosmetic").setAsString(UniDBLCBCondition.text());
  sp.paramByName("r2product").setAsString(UniDBLCBFunction.text());
  sp.paramByName("datasanitization").setAsString(UniCBData.text());
  sp.paramByName("pallet").setAsString(UniCBAddPallet.checked() ? "Y" : "F");
  sp.paramByName("gayloard").setAsString(UniCBAddGaylord.checked() ? "Y" : "F");
  // The output barcode is reset before each call, so an empty value afterwards means this call
  // produced no compound and not a value left over from an earlier run.
  sp.paramByName("item_barcode").setAsString("");
  sp.execProc();
  const std::string barcode = sp.paramByName("item_barcode").asString();
  if (barcode.empty()) {
    showMessage("The items were not compounded.");
    return;
  }
  showMessage("Items successfully compounded under barcode " + barcode);
  // Only the existing-compound path empties the staged GUID before the dialog hides; a
  // new-compound run leaves it in the box.
  if (existing) UniECompoundGuid.clear();
  close();
}
