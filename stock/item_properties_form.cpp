/*
 * Builds the Item Properties form, which shows three lists for the barcode in its box: deductions,
 * manual test results and automated test results. SetListParams looks the barcode up in UniQItem,
 * then gives all three lists the barcode and company, and gives the deductions list the item's
 * origin and subcategory. Showing the form opens only the deductions list, and the other two open
 * when their tab is chosen. Right-click menus on each grid add or remove a deduction, add or
 * remove a manual result, or set an automated result, and each list is listed again afterwards.
 * Closing the form rebuilds the item's report data.
 */
#include "stock/item_properties_form.h"

#include "session/main_module.h"
#include "stock/process_stock_form.h"

TUniFormItemProperties& UniFormItemProperties() { return web::formOf<TUniFormItemProperties>(); }

// The stored procedures are built without names, and proc gives each one its name afterwards.
// UniQItem orders by item_id descending, so a barcode held by several live items resolves to the
// highest id.
TUniFormItemProperties::TUniFormItemProperties(web::Session& s)
    : Form(s, "TUniFormItemProperties"),
      UniSPDeductions(&UniMainModule().uniconn),
      UniSPManualTest(&UniMainModule().uniconn),
      UniSPBlanksweep(&UniMainModule().uniconn),
      UniSPAddDeductions(&UniMainModule().uniconn),
      UniSPDelDeduction(&UniMainModule().uniconn),
      UniSPAddManual(&UniMainModule().uniconn),
      UniSPDeleteManual(&UniMainModule().uniconn),
      UniSPEditBlanksweep(&UniMainModule().uniconn),
      UniSPUpdateDeductions(&UniMainModule().uniconn),
      UniQItem(&UniMainModule().uniconn,
               "SELECT item_id, sclocation_id, subcategory_id FROM item WHERE company_id = :companyid "
               "AND item_barcode = :barcode AND deleted <> 'Y' ORDER BY item_id DESC") {
  setCaption("Item Properties");
  setLayout(web::Layout::Column);
  setClientSize(760, 560);

  // Gives a dataset its component name and the stored procedure it calls.
  auto proc = [](data::StoredProc& sp, const char* name, const char* procName) {
    sp.name = name;
    sp.setStoredProcName(procName);
  };
  proc(UniSPDeductions, "UniSPDeductions", "UNIGUI_usp_fetch_deduction_values;1");
  UniSPDeductions.params().add("item_barcode", data::FieldType::String, 20);
  UniSPDeductions.params().add("originlocation_id", data::FieldType::Integer);
  UniSPDeductions.params().add("subcategory_id", data::FieldType::Integer);
  UniSPDeductions.params().add("company_id", data::FieldType::Integer);
  UniSPDeductions.params().add("sortby", data::FieldType::String, 50);
  UniSPDeductions.params().add("ascdesc", data::FieldType::String, 1);
  // ret_status is the only deductions parameter the procedure may write back.
  UniSPDeductions.params().add("ret_status", data::FieldType::String, 3, data::ParamDirection::InputOutput);
  proc(UniSPManualTest, "UniSPManualTest", "UNIGUI_usp_fetch_manual_testresults;1");
  UniSPManualTest.params().add("item_barcode", data::FieldType::String, 159);
  UniSPManualTest.params().add("company_id", data::FieldType::Integer);
  proc(UniSPBlanksweep, "UniSPBlanksweep", "UNIGUI_usp_fetch_brevane_results;1");
  UniSPBlanksweep.params().add("item_barcode", data::FieldType::String, 20);
  UniSPBlanksweep.params().add("ret_status", data::FieldType::String, 5, data::ParamDirection::InputOutput);
  UniSPBlanksweep.params().add("company_id", data::FieldType::Integer);
  proc(UniSPAddDeductions, "UniSPAddDeductions", "UNIGUI_add_item_deductions");
  UniSPAddDeductions.params().add("item_barcode", data::FieldType::String, 20);
  UniSPAddDeductions.params().add("deduction_description_id", data::FieldType::Integer);
  UniSPAddDeductions.params().add("respperson_id", data::FieldType::Integer);
  UniSPAddDeductions.params().add("company_id", data::FieldType::Integer);
  proc(UniSPDelDeduction, "UniSPDelDeduction", "UNIGUI_del_item_deductions");
  UniSPDelDeduction.params().add("item_barcode", data::FieldType::String, 20);
  UniSPDelDeduction.params().add("deduction_description_id", data::FieldType::Integer);
  UniSPDelDeduction.params().add("company_id", data::FieldType::Integer);
  proc(UniSPAddManual, "UniSPAddManual", "UNIGUI_add_manual_testresults");
  UniSPAddManual.params().add("item_barcode", data::FieldType::String, 20);
  UniSPAddManual.params().add("testconditions_id", data::FieldType::Integer);
  UniSPAddManual.params().add("respperson_id", data::FieldType::Integer);
  proc(UniSPDeleteManual, "UniSPDeleteManual", "UNIGUI_del_manual_testresults");
  UniSPDeleteManual.params().add("item_barcode", data::FieldType::String, 20);
  UniSPDeleteManual.params().add("testconditions_id", data::FieldType::Integer);
  UniSPDeleteManual.params().add("company_id", data::FieldType::Integer);
  proc(UniSPEditBlanksweep, "UniSPEditBlanksweep", "UNIGUI_update_automated_testresults");
  UniSPEditBlanksweep.params().add("brevane_testresults_id", data::FieldType::Integer);
  UniSPEditBlanksweep.params().add("item_barcode", data::FieldType::String, 20);
  UniSPEditBlanksweep.params().add("result", data::FieldType::String, 30);
  UniSPEditBlanksweep.params().add("company_id", data::FieldType::Integer);
  proc(UniSPUpdateDeductions, "UniSPUpdateDeductions", "usp_add_customized_item_report_data_itemid;1");
  UniSPUpdateDeductions.params().add("item_id", data::FieldType::Integer);
  UniSPUpdateDeductions.params().add("company_id", data::FieldType::Integer);
  UniQItem.name = "UniQItem";
  // Each add runs its list again.
  UniSPAddDeductions.afterExecute = [this](data::Dataset&) { Rerun(UniSPDeductions); };
  UniSPAddManual.afterExecute = [this](data::Dataset&) { Rerun(UniSPManualTest); };

  UniPTop.setLayout(web::Layout::Row);
  UniEBarcode.setFieldLabel("Scan Barcode");
  UniEBarcode.setEmptyText("None Selected");
  UniEBarcode.setFontColor(web::colors::Green);
  UniBChange.setEnabled(false);
  UniPCDeductions.setFlex(1);
  for (web::TabSheet* t : {&UniTSDeductions, &UniTSManual, &UniTSBlanksweep}) t->setLayout(web::Layout::Column);

  UniDBGDeductions.setDataSource(&UniDSDeductions);
  UniDBGDeductions.setFlex(1);
  // The deductions grid shows 120 rows per page.
  UniDBGDeductions.pageSize = 120;
  UniDBGDeductions.addColumn("deduction_description", "Description");
  UniDBGDeductions.addColumn("Deductionavailable", "Applies?");
  // Any deduction whose Deductionavailable is "Yes" draws in red in every column, since the column
  // index is ignored.
  UniDBGDeductions.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    if (row.text("Deductionavailable") == "Yes") a.fontColor = web::colors::Red;
  };
  UniDBGManual.setDataSource(&UniDSManual);
  UniDBGManual.setFlex(1);
  UniDBGManual.addColumn("testcondition", "Test Condition");
  UniDBGManual.addColumn("key_functionality", "Key Function?");
  UniDBGManual.addColumn("required_to_resale", "Required for Resale?");
  UniDBGManual.addColumn("Tested", "Passed?");
  // Only key-function tests are colored: green when Tested is "Yes", red when "No", and default
  // for anything else.
  UniDBGManual.onDrawColumnCell = [](const web::GridRow& row, int, web::CellAttribs& a) {
    if (row.text("key_functionality") != "Yes") return;
    const std::string tested = row.text("Tested");
    if (tested == "Yes") a.fontColor = web::colors::Green;
    else if (tested == "No") a.fontColor = web::colors::Red;
  };
  UniDBGGBlanksweep.setDataSource(&UniDSBlanksweep);
  UniDBGGBlanksweep.setFlex(1);
  UniDBGGBlanksweep.addColumn("component_name", "Component Name");
  UniDBGGBlanksweep.addColumn("result", "Test Result");

  // Opens the grid's popup menu at the mouse position on a right button press only. The menu is
  // taken by reference, and that is valid because the menus are members of the form.
  auto menuOn = [](web::DBGrid& g, web::PopupMenu& m) {
    g.onMouseDown = [&m](web::MouseButton b, web::ShiftState, int x, int y) {
      if (b == web::MouseButton::Right) m.popup(x, y);
    };
  };
  menuOn(UniDBGDeductions, UniPMDeductions);
  menuOn(UniDBGManual, UniPMManual);
  menuOn(UniDBGGBlanksweep, UniPMBlanksweep);
  Yes1.onClick = [this] { Yes1Click(); };
  No1.onClick = [this] { No1Click(); };
  Passed1.onClick = [this] { Passed1Click(); };
  Failed1.onClick = [this] { Failed1Click(); };
  // All three automated results go through one method and differ only in the text written.
  Passed2.onClick = [this] { SetAutomatedResult("Passed"); };
  Failed2.onClick = [this] { SetAutomatedResult("Failed"); };
  NA1.onClick = [this] { SetAutomatedResult("N/A"); };
  UniDBGDeductions.onTitleClick = [this](int, const std::string& f) { UniDBGDeductionsTitleClick(f); };
  UniPCDeductions.onChange = [this] { UniPCDeductionsChange(); };
  UniEBarcode.onEnter = [this] { UniEBarcodeEnter(); };
  UniBChange.onClick = [this] { UniBChangeClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onClose = [this](web::CloseAction&) { UniFormClose(); };
}

// The text is set before showModal, so UniFormBeforeShow lists this barcode.
void TUniFormItemProperties::ShowForBarcode(const std::string& barcode) {
  UniEBarcode.setText(barcode);
  showModal();
}

// Closing first makes open() run the procedure again with the current parameters.
void TUniFormItemProperties::Rerun(data::StoredProc& sp) {
  sp.close();
  sp.open();
}

// Barcode, company and the item's own origin and subcategory for all three lists.
void TUniFormItemProperties::SetListParams() {
  const int company = UniMainModule().UserRecord.Companyid;
  const std::string barcode = UniEBarcode.text();
  UniQItem.close();
  UniQItem.paramByName("companyid").setAsInteger(company);
  UniQItem.paramByName("barcode").setAsString(barcode);
  UniQItem.open();
  // For an unknown barcode, origin and subcategory are sent as empty values.
  const bool found = !UniQItem.isEmpty();
  for (data::StoredProc* sp : {&UniSPDeductions, &UniSPManualTest, &UniSPBlanksweep}) {
    sp->paramByName("item_barcode").setAsString(barcode);
    sp->paramByName("company_id").setAsInteger(company);
  }
  UniSPDeductions.paramByName("originlocation_id").setValue(found ? UniQItem.field("sclocation_id").value() : data::Value());
  UniSPDeductions.paramByName("subcategory_id").setValue(found ? UniQItem.field("subcategory_id").value() : data::Value());
}

// Each showing starts on the deductions tab, sorted by description in direction "D".
void TUniFormItemProperties::UniFormBeforeShow() {
  UniPCDeductions.setActivePage(UniTSDeductions);
  UniLCProperties.setCaption("              Deductions for Item Barcode ");
  SetListParams();
  UniSPDeductions.paramByName("sortby").setAsString("deduction_description");
  UniSPDeductions.paramByName("ascdesc").setAsString("D");
  Rerun(UniSPDeductions);
  // The other two lists are closed, so their tabs later open them with the parameters just set.
  UniSPManualTest.close();
  UniSPBlanksweep.close();
}

void TUniFormItemProperties::UniPCDeductionsChange() {
  web::TabSheet* page = UniPCDeductions.activePage();
  data::StoredProc* list = &UniSPDeductions;
  if (page == &UniTSDeductions) {
    UniLCProperties.setCaption("              Deductions for Item Barcode ");
  } else if (page == &UniTSManual) {
    UniLCProperties.setCaption("     Manual test Results for Item Barcode ");
    list = &UniSPManualTest;
  } else {
    UniLCProperties.setCaption("   Test Results for Item Barcode ");
    list = &UniSPBlanksweep;
  }
  // open() leaves a list that is already open as it is, so revisiting a tab does not run it again.
  list->open();
}

// Enter unlocks the Change button, which starts out disabled.
void TUniFormItemProperties::UniEBarcodeEnter() { UniBChange.setEnabled(true); }

void TUniFormItemProperties::UniBChangeClick() {
  const std::string barcode = UniEBarcode.text();
  // Maintain Stock follows the typed item when it lists it.
  if (auto* stock = session().existingForm<TUniFormProcessStock>(); stock && stock->UniSPGrid.active())
    stock->UniSPGrid.locate("Item_Barcode", data::Value(barcode));
  SetListParams();
  Rerun(UniSPBlanksweep);
  Rerun(UniSPManualTest);
  Rerun(UniSPDeductions);
  // An empty deductions list after a change is taken as a barcode whose origin or subcategory does
  // not match, and the user is told to pick again from the grid.
  if (UniSPDeductions.isEmpty()) showMessage("Different Origin or Subcategory, please reselect from grid");
}

// Each title click flips the direction, even when the click is on a different column. For example,
// "D" becomes "A" and the list is sorted by the clicked field.
void TUniFormItemProperties::UniDBGDeductionsTitleClick(const std::string& fieldName) {
  data::Param& dir = UniSPDeductions.paramByName("ascdesc");
  dir.setAsString(dir.asString() == "D" ? "A" : "D");
  UniSPDeductions.paramByName("sortby").setAsString(fieldName);
  Rerun(UniSPDeductions);
}

// Adds the current deduction row for this barcode and user. UniSPAddDeductions' afterExecute lists
// the deductions again.
void TUniFormItemProperties::Yes1Click() {
  if (UniSPDeductions.isEmpty()) return;
  UniSPAddDeductions.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPAddDeductions.paramByName("deduction_description_id").setValue(UniSPDeductions.field("deduction_description_id").value());
  UniSPAddDeductions.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  UniSPAddDeductions.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPAddDeductions.execProc();
}

void TUniFormItemProperties::No1Click() {
  if (UniSPDeductions.isEmpty()) return;
  UniSPDelDeduction.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPDelDeduction.paramByName("deduction_description_id").setValue(UniSPDeductions.field("deduction_description_id").value());
  UniSPDelDeduction.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPDelDeduction.execProc();
  // Removal has no afterExecute hook, so the list is run again here.
  Rerun(UniSPDeductions);
}

// Records the current test as passed by this user. No company id is sent, and afterExecute lists
// the tests again.
void TUniFormItemProperties::Passed1Click() {
  if (UniSPManualTest.isEmpty()) return;
  UniSPAddManual.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPAddManual.paramByName("testconditions_id").setValue(UniSPManualTest.field("testconditions_id").value());
  UniSPAddManual.paramByName("respperson_id").setAsInteger(UniMainModule().UserRecord.RespID);
  UniSPAddManual.execProc();
}

void TUniFormItemProperties::Failed1Click() {
  if (UniSPManualTest.isEmpty()) return;
  UniSPDeleteManual.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPDeleteManual.paramByName("testconditions_id").setValue(UniSPManualTest.field("testconditions_id").value());
  UniSPDeleteManual.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPDeleteManual.execProc();
  // Deleting the result has no hook, so the manual list is run again here.
  Rerun(UniSPManualTest);
}

// Writes the result text to the current automated row, identified by brevane_testresults_id, then
// lists them again.
void TUniFormItemProperties::SetAutomatedResult(const std::string& result) {
  if (UniSPBlanksweep.isEmpty()) return;
  UniSPEditBlanksweep.paramByName("brevane_testresults_id").setValue(UniSPBlanksweep.field("brevane_testresults_id").value());
  UniSPEditBlanksweep.paramByName("item_barcode").setAsString(UniEBarcode.text());
  UniSPEditBlanksweep.paramByName("result").setAsString(result);
  UniSPEditBlanksweep.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPEditBlanksweep.execProc();
  Rerun(UniSPBlanksweep);
}

// The report data is rebuilt for the item the barcode names in this company; an empty or
// unknown barcode has nothing to rebuild.
void TUniFormItemProperties::UniFormClose() {
  UniQItem.close();
  UniQItem.paramByName("companyid").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniQItem.paramByName("barcode").setAsString(UniEBarcode.text());
  UniQItem.open();
  // The first row is the highest item_id for the barcode, as UniQItem orders them.
  if (UniQItem.isEmpty()) return;
  UniSPUpdateDeductions.paramByName("item_id").setValue(UniQItem.field("item_id").value());
  UniSPUpdateDeductions.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPUpdateDeductions.execProc();
}
