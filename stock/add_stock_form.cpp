/*
 * Runs the Add Stock form, where a user finds a customer or job, picks an item template, fills in
 * the item's values and books one or more stock items through a single stored procedure. A
 * template is chosen either from the search grid or through the Category, Subcategory and Template
 * combos, whose queries are chained master to detail; once all three are known, RunTestLists and
 * applyChosenTemplate load the conditions, deductions and template defaults. Test conditions and
 * deductions are staged under TestGUID and TestDednsGuid, and every submit button goes through
 * GetAddStockParams, which checks the fields, sends them with those GUIDs and SerialsGuid, then
 * clears the GUIDs for the next intake. The job box also drives a time clock: a found job enables
 * Clock In, ShowClockState reflects any open time card, and closing the form clocks out with
 * closeall set to Y.
 */
#include "stock/add_stock_form.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/web/links.h"
#include "session/char_count.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "stock/add_serials_form.h"
#include "stock/job_clock.h"
#include "stock/job_instructions_form.h"
#include "stock/ticked_rows.h"
#include "templates/template_form.h"

// Accessor through which other code reaches this form; the lookup itself is done by web::formOf.
TUniFormAddStock& UniFormAddStock() { return web::formOf<TUniFormAddStock>(); }

namespace {

// The company whose intakes carry the employee in the target value.
constexpr int kEmployeeAsTargetCompany = 38;
// Besides colouring the label, this colour is the flag GetAddStockParams checks: CompoundID is
// only sent while UniLCompound carries exactly this colour.
const web::Color kCompoundChosen = web::rgb(0, 128, 0);
// Marks a resolved job number and, on the clock button, the clocked-out state.
const web::Color kJobFound = web::rgb(0, 128, 0);
// Marks the clocked-in state on the clock button and the reminder text.
const web::Color kClockedIn = web::rgb(255, 0, 0);
// The company whose staff are asked to clock in as soon as a job is chosen.
constexpr int kClockInPromptCompany = 39;
// The largest whole number an integer parameter of the intake holds.
constexpr double kMaxWhole = 2147483647.0;

// Copies the result of data::trimmed into an owned string so callers can keep it.
std::string trim(const std::string& s) { return std::string(data::trimmed(s)); }

// Reads a lookup combo's key as a signed whole number and gives 0 when the key is empty or not a
// number, so callers treat anything at or below 0 as "nothing chosen". Example: key "17" gives 17,
// key "" gives 0.
int keyOf(const web::DBLookupComboBox& c) {
  const auto n = data::signedWholeNumber(c.keyValue());
  return n ? static_cast<int>(*n) : 0;
}


}  // namespace

// Every query and procedure is bound to the main module's connection; the body then sets SQL,
// parameters, control setup and handlers, so all parameters exist before any handler can fill
// them.
TUniFormAddStock::TUniFormAddStock(web::Session& s)
    : Form(s, "TUniFormAddStock"),
      UniQCategory(&UniMainModule().uniconn),
      UniQSubCat(&UniMainModule().uniconn),
      UniQTemplate(&UniMainModule().uniconn),
      UniQLocation(&UniMainModule().uniconn),
      UniQRespperson(&UniMainModule().uniconn),
      UniQueryUOM(&UniMainModule().uniconn),
      UniQLabel(&UniMainModule().uniconn),
      UniQR2Values(&UniMainModule().uniconn),
      UniQR2Verbage(&UniMainModule().uniconn),
      UniQR2Condition(&UniMainModule().uniconn),
      UniQR2Function(&UniMainModule().uniconn),
      UniQR2Data(&UniMainModule().uniconn),
      UniQTareWeights(&UniMainModule().uniconn),
      UniQGetTemplateValues(&UniMainModule().uniconn),
      UniSPCustomers(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_company;1"),
      UniSPJobNos(&UniMainModule().uniconn, "UNIGUI_usp_fetch_open_jobnos"),
      UniSPTemplateSearch(&UniMainModule().uniconn, "UNIGUI_usp_fetch_cat_subcat_template;1"),
      UniSPCompounds(&UniMainModule().uniconn, "usp_fetch_compound_itemtemplate;1"),
      UniSPAddItems(&UniMainModule().uniconn, "UNIGUI_Add_Itemmultiple;1"),
      UniSPGetTests(&UniMainModule().uniconn, "UNIGUI_usp_fetch_testconditions_for_catsubat;1"),
      UniSPDeductions(&UniMainModule().uniconn, "UNIGUI_usp_fetch_deductions_for_catsubat"),
      UniSPAddTests(&UniMainModule().uniconn, "UNIGUI_add_testconditions_temp"),
      UniSPAddDedns(&UniMainModule().uniconn, "UNIGUI_add_deductions_temp"),
      UniSPCustomerForJob(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_job;1"),
      UniSPSpInstruction(&UniMainModule().uniconn, "UNIGUI_usp_fetch_spinstruction"),
      UniSPClockinout(&UniMainModule().uniconn, "UNIGUI_Job_Checkin;1"),
      UniQCheckClock(&UniMainModule().uniconn) {
  setCaption("Add Stock");
  setStayOnTop(true);
  setWidth(820);
  setLayout(web::Layout::Column);
  UniPTop.setLayout(web::Layout::Row);
  UniPBody.setLayout(web::Layout::Row);
  UniPMain.setFlex(1);
  UniPButtons.setLayout(web::Layout::Row);

  // The company parameter of every list is the session's, set as each list opens.
  auto company = [](data::Query& q) {
    // The hook reads the company at each open, not at construction. It captures the query by
    // reference, which holds because the queries are members of this form.
    q.beforeOpen = [&q](data::Dataset&) { q.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid); };
  };
  UniQCategory.setSql("select Category_id, Category_name, Company_id From Category where company_id = :compid");
  company(UniQCategory);
  UniQSubCat.setSql("select SubCategory_id, SubCategory_name, Category_id, Company_id From SubCategory");
  // Subcategory rows follow the current Category row and template rows follow the current
  // Subcategory row, so a locate on a master moves the rows its details show.
  UniQSubCat.setMaster(&UniQCategory, "Category_id", "Category_id");
  UniQTemplate.setSql(
      "select ItemTemplate_id, ItemTemplate_name, Company_id, bclayout_id,Category_type, Subcategory_id From "
      "ItemTemplate where company_id = :compid");
  company(UniQTemplate);
  UniQTemplate.setMaster(&UniQSubCat, "SubCategory_id", "SubCategory_id");
  UniQLocation.setSql("Select SCLocation_id, SClocation_name, company_id from SClocation where\nCompany_id = :compid");
  company(UniQLocation);
  UniQRespperson.setSql(
      "Select Respperson_name, respperson_id, Company_id from respperson\nWhere Company_id = :compid AND EMP_ID = 'Active'");
  company(UniQRespperson);
  UniQueryUOM.setSql("Select UOM_ID, UOM_NAME, company_id from SalesUOM Where Company_id = :compid");
  company(UniQueryUOM);
  UniQLabel.setSql("Select BCLayout_id, BCLayout_name, company_id from BCLayout where\nCompany_id = :compid");
  company(UniQLabel);
  // UniQR2Values holds every R2 type and is the list GetR2VerbageID scans; the four queries below
  // split it by r2type for the verbiage, cosmetic, functionality and data-sanitization combos.
  UniQR2Values.setSql("select r2values_id, R2Description, r2type from UNIGUI_R2_values");
  UniQR2Verbage.setSql("select * from UNIGUI_R2_values where r2type = 'V'");
  UniQR2Condition.setSql("select * from UNIGUI_R2_values where r2type = 'C'");
  UniQR2Function.setSql("select * from UNIGUI_R2_values where r2type = 'P'");
  UniQR2Data.setSql("select * from UNIGUI_R2_values where r2type = 'S'");
  // Heaviest containers are listed first.
  UniQTareWeights.setSql("select * from container_tare where company_id = :compid order by tareweight desc");
  company(UniQTareWeights);
  // A template id alone would reach another tenant's template; the list stays within the company.
  UniQGetTemplateValues.setSql(
      "select * from ItemTemplate where itemtemplate_id = :Template and company_id = :compid");
  company(UniQGetTemplateValues);

  // The company is also written again before each search, in UniFormBeforeShow and
  // UniESearchCustomerChange.
  UniSPCustomers.params().add("company_id", data::FieldType::Integer);
  UniSPCustomers.params().add("inputvalue", data::FieldType::String, 100);
  UniSPJobNos.params().add("customer_id", data::FieldType::Integer);
  // Integer parameters take size 0; the string sizes bound what the search text and sort settings
  // can hold.
  for (auto [n, t, sz] : {std::tuple{"roles_id", data::FieldType::Integer, 0},
                          {"company_id", data::FieldType::Integer, 0}, {"inputvalue", data::FieldType::String, 100},
                          {"sortby", data::FieldType::String, 50}, {"ascdesc", data::FieldType::String, 1}})
    UniSPTemplateSearch.params().add(n, t, sz);
  // Role and company are filled on every open; inputvalue, sortby and ascdesc are written by the
  // callers before they open the search.
  UniSPTemplateSearch.beforeOpen = [this](data::Dataset&) {
    UniSPTemplateSearch.paramByName("roles_id").setAsInteger(UniMainModule().UserRecord.loginRole);
    UniSPTemplateSearch.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  };
  UniSPCompounds.params().add("company_id", data::FieldType::Integer);
  // Being InputOutput, ret_status can come back changed, so UniBAddCompoundClick writes TRUE again
  // before each open.
  UniSPCompounds.params().add("ret_status", data::FieldType::String, 5, data::ParamDirection::InputOutput).setAsString("TRUE");

  // Job numbers, conditions and deductions repeat across tenants: every list and check names the
  // session's company.
  const auto I = data::FieldType::Integer, S = data::FieldType::String;
  UniSPGetTests.params().add("subcategory_id", I);
  UniSPGetTests.params().add("company_id", I);
  UniSPDeductions.params().add("category_id", I);
  UniSPDeductions.params().add("subcategory_id", I);
  UniSPDeductions.params().add("company_id", I);
  UniSPAddTests.params().add("testconditions_id", I);
  UniSPAddDedns.params().add("deduction_description_id", I);
  // Both staging procedures share respperson_id and guid, so stage() fills them the same way and
  // only the id field differs.
  for (auto* sp : {&UniSPAddTests, &UniSPAddDedns}) {
    sp->params().add("respperson_id", I);
    sp->params().add("guid", S, 50);
  }
  UniSPCustomerForJob.params().add("jobno", I);
  UniSPCustomerForJob.params().add("company_id", I);
  UniSPSpInstruction.params().add("jobno", I);
  UniSPSpInstruction.params().add("company_id", I);
  UniSPClockinout.params().add("respperson_id", I);
  UniSPClockinout.params().add("work_date", data::FieldType::DateTime);
  UniSPClockinout.params().add("jobno", I);
  UniSPClockinout.params().add("roles_id", I);
  // UniBClockinoutClick overwrites closeall on every call, choosing Y only while the form is
  // closing.
  UniSPClockinout.params().add("closeall", S, 1).setAsString("N");
  // The procedure's message comes back here and is shown after each clock action that is not part
  // of closing.
  UniSPClockinout.params().add("errormess", S, 100, data::ParamDirection::InputOutput);
  // UniQCheckClock is handed to PrepareClockCheck here and read later, through OpenClockJob, to
  // find any open time card.
  PrepareClockCheck(UniQCheckClock);

  // ---- controls
  UniDBLCBLayout.setListSource(&UniDSLabel, "BCLayout_id", "BCLayout_name");
  UniDBLCBLayout.setFieldLabel("Label Layout");
  // These stay disabled until RunTestLists finds rows for the chosen template's category and
  // subcategory.
  UniBAddTests.setEnabled(false);
  UniBDeductions.setEnabled(false);
  UniDBLCBCompounds.setListSource(&UniDSCompounds, "ItemTemplate_ID", "ItemTemplate_Name");
  // Hidden until Add Compound is pressed, and hidden again once a compound is picked.
  UniDBLCBCompounds.setVisible(false);
  UniLCompound.setVisible(false);

  UniESearchCustomer.setFieldLabel("Customer");
  UniESearchCustomer.setEmptyText("Search customer");
  UniJobNo.setFieldLabel("Search Job #");
  UniJobNo.setEmptyText("Search");
  UniDBLCBJobNo.setFieldLabel("Job #");
  UniDBLCBJobNo.setEmptyText("Job #");
  // Enabled once a typed job number resolves to a customer, or by ShowClockState when a time card
  // is already open.
  UniBClockinout.setEnabled(false);
  UniBClockinout.setFontColor(kJobFound);
  UniDBLCBJobNo.setListSource(&UniDSJobNos, "vehicleschedule_id", "vehicleschedule_id");
  // Shown in place of the job box only after a customer is picked, listing that customer's open
  // jobs.
  UniDBLCBJobNo.setVisible(false);
  UniDBLCBPONum.setFieldLabel("Select PO #");
  // The purchase-order list belongs to the main module and is refilled for each customer chosen.
  UniDBLCBPONum.setListSource(&UniMainModule().UniDSPurchaseOrders, "PO Request ID", "PO Number");
  UniESearchTemplates.setFieldLabel("Template Search");
  UniESearchTemplates.setHint(
      "Start typing to search for a template. The search starts after entering the 4th characted.");
  UniDBLCBCategory.setFieldLabel("Category");
  UniDBLCBCategory.setListSource(&UniDSCategory, "Category_id", "Category_name");
  UniDBLCBSubCat.setFieldLabel("Subcategory");
  UniDBLCBSubCat.setListSource(&UniDSSubCat, "SubCategory_id", "SubCategory_name");
  UniDBLCBTemplate.setListSource(&UniDSTemplate, "ItemTemplate_id", "ItemTemplate_name");

  UniEItemName.setFieldLabel("Item Name");
  UniMDescription.setFieldLabel("Description");
  UniESerial.setFieldLabel("Serial #");
  UniEItemCount.setFieldLabel("Item Count");
  UniEWeight.setFieldLabel("Weight");
  UniDBLCBUOM.setFieldLabel("UOM");
  UniETare.setFieldLabel("Tare");
  UniDBLCBTareWeitUOM.setFieldLabel("Tare UOM");
  // Stays read-only until the user double-clicks the Piece Count label.
  UniEPieceCount.setEnabled(false);
  UniEInternalVal.setFieldLabel("Internal Value");
  UniETargetVal.setFieldLabel("Target Value");
  UniEOnlineVal.setFieldLabel("Online Value");
  UniEPurchasePrice.setFieldLabel("Purchase Price");
  UniECarbon.setFieldLabel("Carbon Footprint");
  DbLCBSalesUOM.setFieldLabel("Sales UOM");
  // The three UOM combos share one list, but each keeps its own choice.
  for (auto* c : {&UniDBLCBUOM, &UniDBLCBTareWeitUOM, &DbLCBSalesUOM}) c->setListSource(&UniDSUOM, "UOM_ID", "UOM_NAME");
  UniCBGrade.setFieldLabel("Grade");
  UniCBGrade.setItems({"A++", "A", "B", "C", "D", "E", "U"});
  UniCBScrapSell.setFieldLabel("Resale or Scrap");
  UniCBScrapSell.setItems({"Sell", "Scrap", "Evaluate"});
  // The text shown here decides resalescrap at submit: Sell gives R, Scrap gives S, anything else
  // gives E.
  UniCBScrapSell.setEmptyText("Not Set");

  UniDLCBOrigin.setFieldLabel("Origin Location");
  UniDBLCBStoreLoc.setFieldLabel("Current Location");
  for (auto* c : {&UniDLCBOrigin, &UniDBLCBStoreLoc}) c->setListSource(&UniDSLocation, "SCLocation_id", "SClocation_name");
  UniDBLCBEmployee.setFieldLabel("Stock Added By");
  UniDBLCBEmployee.setListSource(&UniDSRespperson, "respperson_id", "Respperson_name");
  UniDTPStockAdded.setFieldLabel("Stock Added On");
  UniDTPStockAdded.setReadOnly(true);
  UniDBLCBLabel.setFieldLabel("Label Format");
  UniDBLCBLabel.setListSource(&UniDSLabel, "BCLayout_id", "BCLayout_name");

  UniDBLCBR2Verbage.setFieldLabel("R2 Verbiage");
  // Unlike the other three R2 combos, verbiage is keyed by its description, so SetNewItemValues
  // can apply a template's verbiage text directly.
  UniDBLCBR2Verbage.setListSource(&UniDSR2Verbage, "R2Description", "R2Description");
  UniDBLCBR2Functionality.setFieldLabel("R2 Functionality");
  UniDBLCBR2Functionality.setListSource(&UniDSR2Function, "r2values_id", "R2Description");
  UniDBLCBR2Cosmetic.setFieldLabel("R2 Cosmetic");
  UniDBLCBR2Cosmetic.setListSource(&UniDSR2Condition, "r2values_id", "R2Description");
  UniDBLCBR2Data.setFieldLabel("Data Sanitization");
  UniDBLCBR2Data.setListSource(&UniDSR2Data, "r2values_id", "R2Description");
  UniEAssetTag.setFieldLabel("Asset Tag");
  UniEAssetTag1.setFieldLabel("Asset Tag 1");
  UniEAssetTag2.setFieldLabel("Asset Tag 2");
  UniEAssetTag3.setFieldLabel("Asset Tag 3");
  UniEBOL.setFieldLabel("BOL #");
  UniEListingRef.setFieldLabel("Online Listing #");
  UniEAmazonRef.setFieldLabel("Amazon Listing #");

  // While this panel is shown the form widens from 820 to 1111.
  UniPanelLookups.setVisible(false);
  UniPanelLookups.setWidth(290);
  UniDBGCustomers.setDataSource(&UniDSCustomers);
  UniDBGCustomers.setTitle("Search Results");
  UniDBGCustomers.addColumn("CustomerName", "Customer");
  UniDBGTemplates.setDataSource(&UniDSTemplateSearch);
  UniDBGTemplates.addColumn("Templates", "Template Search Result");
  UniDBGTemplates.setVisible(false);

  UniPTare.setFloating(true);
  UniPTare.setVisible(false);
  UniDBGTare.setDataSource(&UniDSTareWeights);
  UniDBGTare.setTitle("Select Container");
  UniDBGTare.addColumn("container_name", "Container/Tare Name");

  for (auto* p : {&UniPAddTests, &UniPDedns}) {
    p->setVisible(false);
    p->setWidth(420);
  }
  UniDBGTests.setDataSource(&UniDSGetTests);
  // The ticked rows are exactly what stage() walks when the batch is submitted.
  UniDBGTests.checkBoxSelect = true;
  UniDBGTests.addColumn("testcondition", "Test Condition");
  UniDBGTests.addColumn("KeyFunctionality", "Key Function");
  UniDBGDedns.setDataSource(&UniDSDeductions);
  UniDBGDedns.checkBoxSelect = true;
  UniDBGDedns.addColumn("deduction_description", "Deduction Description");
  for (auto* p : {&UniPTestButtons, &UniPDednButtons}) p->setLayout(web::Layout::Row);
  // The reminder leaves the form usable and can be dragged aside.
  UniPjobtime.setModal(false);
  UniPjobtime.setVisible(false);
  UniPjobtime.setLeft(20);
  UniPjobtime.setTop(60);
  UniLJobTimeText.setFontColor(kClockedIn);

  // ---- handlers
  onBeforeShow = [this] { UniFormBeforeShow(); };
  // UniFormClose clocks the user out and closes the lists.
  onClose = [this](web::CloseAction&) { UniFormClose(); };
  UniBAddTests.onClick = [this] {
    // Ticks left from an earlier popup are cleared so they are not staged a second time.
    UniDBGTests.clearSelection();
    UniPAddTests.popup();
    UniPAddTests.bringToFront();
  };
  UniBDeductions.onClick = [this] {
    UniDBGDedns.clearSelection();
    UniPDedns.popup();
    UniPDedns.bringToFront();
  };
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };
  UniBSubmitDedns.onClick = [this] { UniBSubmitDednsClick(); };
  UniBAbortTests.onClick = [this] { UniPAddTests.hide(); };
  UniBAbort.onClick = [this] { UniPDedns.hide(); };
  UniJobNo.onChange = [this] { UniJobNoChange(); };
  UniBClockinout.onClick = [this] { UniBClockinoutClick(); };
  // The timer only runs while a time card is open (see ShowClockState), so the reminder blinks for
  // as long as the user is clocked in.
  UniTimerJob.onTimer = [this] { UniPjobtime.setVisible(!UniPjobtime.visible()); };
  UniESearchCustomer.onChange = [this] { UniESearchCustomerChange(); };
  UniDBGCustomers.onDblClick = [this] { UniDBGCustomersDblClick(); };
  UniESearchTemplates.onEnter = [this] { UniESearchTemplatesEnter(); };
  UniESearchTemplates.onChange = [this] { UniESearchTemplatesChange(); };
  UniDBGTemplates.onTitleClick = [this](int, const std::string&) { UniDBGTemplatesTitleClick(); };
  UniDBGTemplates.onDblClick = [this] { UniDBGTemplatesDblClick(); };
  // A choice in a lookup combo reaches the server as its change event, so the close-up handlers
  // listen there.
  UniDBLCBCategory.onChange = [this] { UniDBLCBCategoryCloseUp(); };
  UniDBLCBSubCat.onChange = [this] { UniDBLCBSubCatCloseUp(); };
  UniDBLCBTemplate.onChange = [this] { UniDBLCBTemplateCloseUp(); };
  UniDBLCBLabel.onChange = [this] { UniDBLCBLabelCloseUp(); };
  UniLTemplate.onClick = [this] {
    // The main module is told the current template before the viewer opens, so the viewer shows
    // that template.
    UniMainModule().UpdateTemplateID(Template);
    // Add Stock stays on top of other forms: the viewer it opens goes above it.
    UniFTemplate().setStayOnTop(true);
    UniFTemplate().showModal();
  };
  UniEItemCount.onChange = [this] { UniEItemCountChange(); };
  UniBddMultiple.onClick = [this] { UniBddMultipleClick(); };
  UniBAddCompound.onClick = [this] { UniBAddCompoundClick(); };
  UniDBLCBCompounds.onChange = [this] { UniDBLCBCompoundsCloseUp(); };
  UniBTare.onClick = [this] { UniBTareClick(); };
  UniDBGTare.onDblClick = [this] { UniDBGTareDblClick(); };
  UniBCloseTare.onClick = [this] { UniPTare.hide(); };
  // Double-clicking the label is the only way to unlock Piece Count.
  UniLPieceCount.onDblClick = [this] { UniEPieceCount.setEnabled(true); };
  // A job picked from the customer's open jobs is the job the intake books against.
  UniDBLCBJobNo.onChange = [this] { UniDBLCBJobNoCloseUp(); };
  UniBEditStock.onClick = [this] { UniBEditStockClick(); };
  UniBSubmitView.onClick = [this] { UniBSubmitViewClick(); };
  UniBSubmitSimilar.onClick = [this] { UniBSubmitSimilarClick(); };
  UniBSubmitMore.onClick = [this] { UniBSubmitMoreClick(); };
}

// Runs a browser script that focuses the first input, select or textarea inside the control's
// element, or the element itself; it does nothing when the element is not found.
void TUniFormAddStock::focus(web::Control& c) {
  runScript("(function(e){ if (e) { var i = e.querySelector('input,select,textarea') || e; i.focus(); } })(" +
            c.jsName() + ");");
}

// ---------------------------------------------------------------- opening

void TUniFormAddStock::UniFormBeforeShow() {
  // Resets the state of each showing: not closing, no current job, and no staged conditions or
  // deductions.
  auto& rec = UniMainModule().UserRecord;
  Closing = false;
  CurrJobno = 0;
  TestGUID.clear();
  TestDednsGuid.clear();
  // Category opens before its details, subcategory and template, which follow its current row.
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{
           &UniQCategory, &UniQSubCat, &UniQTemplate, &UniQR2Values, &UniQR2Verbage, &UniQR2Condition,
           &UniQR2Function, &UniQR2Data, &UniQLabel, &UniQLocation, &UniQRespperson, &UniQueryUOM})
    ds->open();
  UniSPCustomers.paramByName("company_id").setAsInteger(rec.Companyid);
  // Employee and store location default to the logged-in user; SetAllUniEditTextToZero leaves
  // these two combos alone, so the defaults survive a full reset.
  UniDBLCBEmployee.setKeyValue(std::to_string(rec.RespID));
  UniDBLCBStoreLoc.setKeyValue(std::to_string(rec.SClocation));
  // The width follows whether the lookup panel is still shown: 1111 with it, 820 without.
  setWidth(UniPanelLookups.visible() ? 1111 : 820);
  UniDTPStockAdded.setValue(web::todayIso());
  // With JobAsked reset, the first job found in this showing prompts for instructions and clock-in
  // again.
  JobAsked = 0;
  ShowClockState();
}

// Hides both result grids and their panel and shrinks the form back to 820.
void TUniFormAddStock::hideLookups() {
  UniDBGCustomers.hide();
  UniDBGTemplates.hide();
  UniPanelLookups.hide();
  setWidth(820);
}

// ---------------------------------------------------------------- customer and job

void TUniFormAddStock::UniESearchCustomerChange() {
  const std::string text = UniESearchCustomer.text();
  // A search starts only from the fourth character: "Acm" does nothing, "Acme" searches.
  if (charCount(text) <= 3) return;
  UniSPCustomers.close();
  UniSPCustomers.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPCustomers.paramByName("inputvalue").setAsString(text);
  UniSPCustomers.open();
  UniPanelLookups.show();
  UniDBGCustomers.show();
  UniDBGCustomers.bringToFront();
  UniDBGTemplates.hide();
  setWidth(1111);
  // A partial, case-insensitive locate puts the cursor on the first name that starts like the
  // typed text, so "acme" lands on "ACME Corp".
  data::LocateOptions opt;
  opt.caseInsensitive = true;
  opt.partialKey = true;
  UniSPCustomers.locate("customername", data::Value(text), opt);
}

void TUniFormAddStock::UniDBGCustomersDblClick() {
  // A double-click on an empty or closed grid picks no one.
  if (!UniSPCustomers.active() || UniSPCustomers.isEmpty()) return;
  UniJobNo.hide();
  UniDBLCBJobNo.show();
  // A job chosen for the previous customer is not one of this customer's.
  UniJobNo.clear();
  UniDBLCBJobNo.clear();
  const std::string name = UniSPCustomers.field("CustomerName").asString();
  // Customer and location come from the grid's current row.
  Customerid = UniSPCustomers.field("CUSTOMER_ID").asInteger();
  Locationid = UniSPCustomers.field("sclocation_id").asInteger();
  UniESearchCustomer.setText(name);
  UniSPJobNos.close();
  UniSPJobNos.paramByName("customer_id").setAsInteger(Customerid);
  UniSPJobNos.open();
  UniSPJobNos.paramByName("customer_id").setAsInteger(0);
  // The origin combo is set only when that location is in the company's location list.
  if (Locationid > 0 && UniQLocation.locate("SCLocation_id", data::Value(Locationid)))
    UniDLCBOrigin.setKeyValue(std::to_string(Locationid));
  hideLookups();
  auto& mm = UniMainModule();
  // Purchase orders are refetched for this customer and company, and the PO choice is cleared
  // because an earlier one belonged to another customer.
  mm.UniSPPurchaseOrders.close();
  mm.UniSPPurchaseOrders.paramByName("Customer_id").setAsInteger(Customerid);
  mm.UniSPPurchaseOrders.paramByName("Company_id").setAsInteger(mm.UserRecord.Companyid);
  mm.UniSPPurchaseOrders.execProc();
  UniDBLCBPONum.clear();
}

// ---------------------------------------------------------------- template search and choice

void TUniFormAddStock::UniESearchTemplatesEnter() {
  // Pressing Enter searches with the current text whatever its length; typing alone needs at least
  // two characters.
  UniSPTemplateSearch.paramByName("inputvalue").setAsString(UniESearchTemplates.text());
  UniSPTemplateSearch.paramByName("sortby").setAsString("Category_name");
  UniSPTemplateSearch.paramByName("ascdesc").setAsString(TemplateAscDesc);
  UniSPTemplateSearch.close();
  UniSPTemplateSearch.open();
}

void TUniFormAddStock::UniESearchTemplatesChange() {
  const std::string text = UniESearchTemplates.text();
  // Two characters are enough here: "ab" searches.
  if (charCount(text) < 2) return;
  UniPanelLookups.show();
  UniDBGTemplates.show();
  UniDBGTemplates.bringToFront();
  UniDBGCustomers.hide();
  setWidth(1111);
  UniSPTemplateSearch.close();
  UniSPTemplateSearch.paramByName("inputvalue").setAsString(text);
  UniSPTemplateSearch.paramByName("sortby").setAsString("Category_name");
  UniSPTemplateSearch.paramByName("ascdesc").setAsString(TemplateAscDesc);
  UniSPTemplateSearch.open();
}

void TUniFormAddStock::UniDBGTemplatesTitleClick() {
  // Toggles the order: "D" becomes "A", and any other value, the first one included, becomes "D".
  TemplateAscDesc = TemplateAscDesc == "D" ? "A" : "D";
  UniSPTemplateSearch.close();
  UniSPTemplateSearch.paramByName("ascdesc").setAsString(TemplateAscDesc);
  UniSPTemplateSearch.open();
}

void TUniFormAddStock::UniDBGTemplatesDblClick() {
  if (!UniSPTemplateSearch.active() || UniSPTemplateSearch.isEmpty()) return;
  // The flags are cleared first so a partial match cannot leave stale successes from an earlier
  // choice.
  GotCat = GotSub = GotTemplate = false;
  Cat = UniSPTemplateSearch.field("Category_id").asInteger();
  Sub = UniSPTemplateSearch.field("SubCategory_id").asInteger();
  Template = UniSPTemplateSearch.field("ItemTemplate_id").asInteger();
  const std::string templates = UniSPTemplateSearch.field("Templates").asString();
  // Conditions and deductions are loaded for the Cat and Sub just read, before the combos are
  // matched.
  RunTestLists();

  // The locates must run in this order: each master's locate brings its detail rows into view, so
  // a failed step leaves the later flags false.
  if (UniQCategory.locate("Category_id", data::Value(Cat))) {
    GotCat = true;
    UniDBLCBCategory.setKeyValue(std::to_string(Cat));
  }
  if (GotCat && UniQSubCat.locate("SubCategory_id", data::Value(Sub))) {
    GotSub = true;
    UniDBLCBSubCat.setKeyValue(std::to_string(Sub));
  }
  if (GotSub && UniQTemplate.locate("ItemTemplate_id", data::Value(Template))) {
    GotTemplate = true;
    UniDBLCBTemplate.setKeyValue(std::to_string(Template));
    // The layout is taken from the template row here; GetTemplateValues later overwrites
    // BCLayoutID from the full template record.
    BCLayoutID = UniQTemplate.field("bclayout_id").asInteger();
    if (UniQLabel.locate("BCLayout_id", data::Value(BCLayoutID))) UniDBLCBLayout.setKeyValue(std::to_string(BCLayoutID));
  }
  // Only when all three levels matched is the template applied, with the grid's Templates text as
  // the item name.
  if (GotCat && GotSub && GotTemplate) {
    UniESearchTemplates.clear();
    focus(UniDBLCBCategory);
    applyChosenTemplate(templates);
  }
}

void TUniFormAddStock::UniDBLCBCategoryCloseUp() {
  // The category the user chose in this combo (the list follows it; the subcategory and template
  // lists are its details).
  Cat = keyOf(UniDBLCBCategory);
  // A choice with no valid key, such as an empty one, leaves GotCat false and blocks applying a
  // template.
  GotCat = Cat > 0;
  // Subcategory and template belonged to the previous category, so both are cleared.
  Sub = Template = 0;
  GotSub = GotTemplate = false;
  UniDBLCBSubCat.clear();
  UniDBLCBTemplate.clear();
}

void TUniFormAddStock::UniDBLCBSubCatCloseUp() {
  Sub = keyOf(UniDBLCBSubCat);
  // The template belonged to the previous subcategory, so it is cleared.
  GotSub = Sub > 0;
  Template = 0;
  GotTemplate = false;
  UniDBLCBTemplate.clear();
}

void TUniFormAddStock::UniDBLCBTemplateCloseUp() {
  Template = keyOf(UniDBLCBTemplate);
  // Picking a template applies it only while the category and subcategory choices still hold.
  GotTemplate = Template > 0;
  if (GotCat && GotSub && GotTemplate) {
    // The conditions and deductions offered are those of the template being booked, however it
    // was chosen.
    RunTestLists();
    applyChosenTemplate(UniDBLCBTemplate.text());
  }
}

void TUniFormAddStock::applyChosenTemplate(const std::string& itemName) {
  // The order matters: the search box is cleared and the lookups hidden before the item name is
  // set and the template's values load.
  UniESearchTemplates.clear();
  hideLookups();
  UniEItemName.setText(itemName);
  GetTemplateValues();
}

void TUniFormAddStock::UniDBLCBLabelCloseUp() { BCLayoutID = keyOf(UniDBLCBLabel); }

// ---------------------------------------------------------------- applying a template

void TUniFormAddStock::GetTemplateValues() {
  // The query is reopened for the current Template; its company parameter comes from the
  // beforeOpen hook.
  UniQGetTemplateValues.close();
  UniQGetTemplateValues.paramByName("Template").setAsInteger(Template);
  UniQGetTemplateValues.open();
  // When no row matches in this company, nothing changes: TemplateType, BCLayoutID and the fields
  // keep their earlier values.
  if (UniQGetTemplateValues.isEmpty()) return;
  UniMainModule().UpdateTemplateID(Template);
  TemplateType = UniQGetTemplateValues.field("Category_type").asString();
  BCLayoutID = UniQGetTemplateValues.field("bclayout_id").asInteger();
  // The default-activity code decides the Resale or Scrap choice in SetNewItemValues.
  SellOrScrap = UniQGetTemplateValues.field("defaultactivity").asString();
  SetNewItemValues();
}

void TUniFormAddStock::SetNewItemValues() {
  auto& t = UniQGetTemplateValues;
  // displayText keeps the field's display formatting in the edit boxes.
  UniEWeight.setText(t.field("Weight").displayText());
  UniETare.setText(t.field("tareWeight").displayText());
  UniEInternalVal.setText(t.field("internal_value_each").displayText());
  UniETargetVal.setText(t.field("Target_Value").displayText());
  UniECarbon.setText(t.field("Carbon_footprint").displayText());

  // The template stores its UOM by name. That name is looked up to its id and applied to all three
  // UOM combos, and an empty or unknown name leaves them as they were.
  const std::string uom = t.field("UOM").asString();
  if (!uom.empty() && UniQueryUOM.locate("UOM_NAME", data::Value(uom), {true, false})) {
    const std::string id = UniQueryUOM.field("UOM_ID").asString();
    for (auto* c : {&UniDBLCBUOM, &UniDBLCBTareWeitUOM, &DbLCBSalesUOM}) c->setKeyValue(id);
  }
  // The label combo is set only when the template's layout is in the company's layout list.
  const int layout = t.field("BCLayout_id").asInteger();
  if (layout > 0 && UniQLabel.locate("BCLayout_id", data::Value(layout)))
    UniDBLCBLabel.setKeyValue(std::to_string(layout));

  R2VerbageText = t.field("R2V3Verbage").asString();
  UniDBLCBR2Verbage.setKeyValue(R2VerbageText);
  R2FunctionText = t.field("R2ProductFunctionality").asString();
  R2CosmeticText = t.field("R2CosmeticDescription").asString();
  R2DataText = t.field("DataSanitizationStatus").asString();
  // A description with no matching id clears the combo, so the previous template's choice does not
  // linger.
  auto keyTo = [this](web::DBLookupComboBox& c, const std::string& text) {
    const int id = GetR2VerbageID(text);
    if (id > 0) c.setKeyValue(std::to_string(id));
    else c.clear();
  };
  keyTo(UniDBLCBR2Functionality, R2FunctionText);
  keyTo(UniDBLCBR2Cosmetic, R2CosmeticText);
  keyTo(UniDBLCBR2Data, R2DataText);

  // A template without a known default activity leaves the choice to the user.
  if (SellOrScrap == "R") UniCBScrapSell.setText("Sell");
  else if (SellOrScrap == "S") UniCBScrapSell.setText("Scrap");
  else if (SellOrScrap == "E") UniCBScrapSell.setText("Evaluate");
  else UniCBScrapSell.setItemIndex(-1);
}

// Scans every R2 value in order and returns the id of the first whose description matches exactly,
// with case counting, or 0 when none does. It opens the query if needed and leaves its cursor
// moved.
int TUniFormAddStock::GetR2VerbageID(const std::string& description) {
  if (!UniQR2Values.active()) UniQR2Values.open();
  for (UniQR2Values.first(); !UniQR2Values.eof(); UniQR2Values.next())
    if (UniQR2Values.field("r2description").asString() == description)
      return UniQR2Values.field("r2values_id").asInteger();
  return 0;
}

// ---------------------------------------------------------------- item count, serials, compound, tare

void TUniFormAddStock::UniEItemCountChange() {
  // If the count is above 1 while a serial is typed, the user is warned and the serial is cleared:
  // count 3 with a serial clears it, count 1 keeps it.
  const auto n = data::signedWholeNumber(UniEItemCount.text());
  if (n && *n > 1 && !UniESerial.text().empty()) {
    showMessage("Warning! If the count is more than 1, use Add Multiple instead");
    UniESerial.clear();
  }
}

void TUniFormAddStock::UniBddMultipleClick() {
  // The hub's SerialsType is set before the dialog opens, so the scanned list is sent as a serial
  // batch for this intake.
  Brindlework().SerialsType = "AddStock";
  UniFormAddSerials().showModal();
}

void TUniFormAddStock::UniBAddCompoundClick() {
  UniDBLCBCompounds.show();
  UniLCompound.show();
  UniSPCompounds.close();
  UniSPCompounds.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  // ret_status is reset before each open because the procedure can return it changed.
  UniSPCompounds.paramByName("ret_status").setAsString("TRUE");
  UniSPCompounds.open();
}

void TUniFormAddStock::UniDBLCBCompoundsCloseUp() {
  // An empty choice changes nothing; otherwise the compound's id, layout and name come from the
  // compound list's current row.
  if (UniDBLCBCompounds.keyValue().empty()) return;
  CompoundID = UniSPCompounds.field("ItemTemplate_ID").asInteger();
  BCLayoutID = UniSPCompounds.field("BCLayout_Id").asInteger();
  UniLCompound.setCaption(UniSPCompounds.field("ItemTemplate_Name").asString());
  // The green colour is what makes GetAddStockParams send CompoundID with the intake.
  UniLCompound.setFontColor(kCompoundChosen);
  UniDBLCBCompounds.hide();
}

void TUniFormAddStock::UniBTareClick() {
  // The container list is reopened each time the tare panel is shown.
  UniQTareWeights.close();
  UniQTareWeights.open();
  UniPTare.show();
  UniPTare.bringToFront();
}

void TUniFormAddStock::UniDBGTareDblClick() {
  // A double-click on an empty or closed grid sets nothing.
  if (!UniQTareWeights.active() || UniQTareWeights.isEmpty()) return;
  UniETare.setText(UniQTareWeights.field("tareweight").displayText());
  const std::string uom = UniQTareWeights.field("tareweightuom").asString();
  // The tare UOM combo is set only when the container's UOM name is found in the UOM list.
  if (UniQueryUOM.locate("UOM_NAME", data::Value(uom), {true, false}))
    UniDBLCBTareWeitUOM.setKeyValue(UniQueryUOM.field("UOM_ID").asString());
  UniPTare.hide();
}

// ---------------------------------------------------------------- the intake

bool TUniFormAddStock::GetAddStockParams() {
  // Validates every field and returns false at the first problem, focusing its box where there is
  // one; only then does it send the intake, read back the count and barcode GUID, and clear
  // per-intake state.
  auto& mm = UniMainModule();
  const auto& rec = mm.UserRecord;
  // Printing barcodes needs a label format.
  if (UniCBBarcode.checked() && UniDBLCBLabel.keyValue().empty()) {
    showMessage("You need to slect a Barcode layout");
    focus(UniDBLCBLabel);
    return false;
  }
  // Category, subcategory and template must all have been chosen; ForgetChoices sets them to 0
  // after Submit More.
  if (Cat <= 0) {
    showMessage("Something went wrong on adding the Category on our end. Please reopen the Add Stock Page and try again.");
    return false;
  }
  if (Sub <= 0) {
    showMessage("Something went wrong adding the Subcategory on our end. Please reopen the Add Stock Page and try again.");
    return false;
  }
  if (Template <= 0) {
    showMessage("Something went wrong adding the Template on our end. Please reopen the Add Stock Page and try again.");
    return false;
  }
  // "Not Set" is the text an unchosen UOM combo shows here.
  if (UniDBLCBUOM.text() == "Not Set") {
    showMessage("You must select Units of Measure");
    focus(UniDBLCBUOM);
    return false;
  }
  // Empty value boxes count as 0, while an empty weight counts as 1.
  for (auto* e : {&UniEInternalVal, &UniETargetVal, &UniEOnlineVal, &UniEPurchasePrice, &UniETare, &UniECarbon})
    if (e->text().empty()) e->setText("0");
  if (UniEWeight.text().empty()) UniEWeight.setText("1");
  // Items booked without an employee could not be traced to whoever received them.
  if (rec.RespID < 1) {
    showMessage("No respid");
    return false;
  }

  // Every number is read before anything is sent, so a typing slip books nothing.
  struct Amount {
    web::Edit& box;
    const char* what;
    bool signedOk;
    double value = 0;
  };
  // Weights measure something and cannot be below zero; money values and the carbon figure may be
  // (a credit, a template whose carbon figure is a net cost).
  Amount amounts[] = {{UniEInternalVal, "Internal Value", true}, {UniETargetVal, "Target Value", true},
                      {UniEOnlineVal, "Online Value", true},     {UniEWeight, "Weight", false},
                      {UniEPurchasePrice, "Purchase Price", true}, {UniETare, "Tare", false},
                      {UniECarbon, "Carbon Footprint", true}};
  // Each amount is parsed in table order and the first bad one stops the intake.
  for (auto& a : amounts) {
    const auto d = data::decimalNumber(a.box.text());
    if (!d) {
      showMessage(std::string(a.what) + " must be a number: \"" + a.box.text() + "\"");
      focus(a.box);
      return false;
    }
    if (*d < 0 && !a.signedOk) {
      showMessage(std::string(a.what) + " cannot be negative.");
      focus(a.box);
      return false;
    }
    a.value = *d;
  }
  // The carbon figure is sent as a whole number: one beyond that range cannot be stored.
  if (std::fabs(std::trunc(amounts[6].value)) > kMaxWhole) {
    showMessage("Carbon Footprint is too large: \"" + UniECarbon.text() + "\"");
    focus(UniECarbon);
    return false;
  }
  struct Whole {
    web::Edit& box;
    const char* what;
    long long ifEmpty;
    long long value = 0;
  };
  // An empty Item Count means 1, while an empty Job # or Piece Count means 0.
  Whole wholes[] = {{UniEItemCount, "Item Count", 1}, {UniJobNo, "Job #", 0}, {UniEPieceCount, "Piece Count", 0}};
  for (auto& w : wholes) {
    if (trim(w.box.text()).empty()) {
      w.value = w.ifEmpty;
      continue;
    }
    const auto n = data::signedWholeNumber(w.box.text());
    if (!n) {
      showMessage(std::string(w.what) + " must be a whole number: \"" + w.box.text() + "\"");
      focus(w.box);
      return false;
    }
    if (*n < 0) {
      showMessage(std::string(w.what) + " cannot be negative.");
      focus(w.box);
      return false;
    }
    w.value = *n;
  }
  // A count below 1 is allowed only when a serial batch GUID is pending.
  if (wholes[0].value < 1 && SerialsGuid.empty()) {
    showMessage("Item Count must be at least 1.");
    focus(UniEItemCount);
    return false;
  }
  const double internal = amounts[0].value, target = amounts[1].value, online = amounts[2].value,
               weight = amounts[3].value, price = amounts[4].value, tare = amounts[5].value,
               carbon = amounts[6].value;
  const long long count = wholes[0].value, job = wholes[1].value, pieces = wholes[2].value;

  // Each of the combos sharing a list is read for its own choice.
  int location = keyOf(UniDLCBOrigin);
  // Without a chosen origin, the user's own location is used.
  if (location < 1) location = rec.SClocation;
  int salesUom = keyOf(DbLCBSalesUOM);
  // Without a sales UOM, the stock UOM is used.
  if (salesUom < 1) salesUom = keyOf(UniDBLCBUOM);
  // Each R2 field is taken from the combo's text when it has some, and otherwise from the
  // template's text.
  auto r2Text = [](const web::DBLookupComboBox& c, const std::string& templateText) {
    const std::string t = c.text();
    return t.empty() ? templateText : t;
  };
  // Any text other than Sell or Scrap, an empty box included, is booked as E.
  const std::string sell = UniCBScrapSell.text();

  // The procedure is closed and re-prepared before every parameter is written.
  auto& sp = UniSPAddItems;
  sp.close();
  sp.prepare();
  // Parameters are set by name, each wrapped as a data::Value.
  auto set = [&sp](const char* name, data::Value v) { sp.paramByName(name).setValue(std::move(v)); };
  set("porid", UniDBLCBPONum.keyValue().empty() ? 0.0 : static_cast<double>(keyOf(UniDBLCBPONum)));
  set("portrid", 0.0);
  set("ItemName", UniEItemName.text());
  set("ItemDescription", UniMDescription.text());
  set("CategoryID", Cat);
  set("SubCategoryID", Sub);
  set("ItemType", TemplateType);
  set("LocationID", location);
  set("StoreLocationID", rec.SClocation);
  set("StockItemFlag", "S");
  set("InternalValue", internal);
  set("TargetValue", rec.Companyid == kEmployeeAsTargetCompany ? static_cast<double>(rec.RespID) : target);
  set("EbayValue", online);
  set("RespPersonID", rec.RespID);
  set("itemtemplateid", Template);
  set("weight", weight);
  set("uom", UniDBLCBUOM.text());
  set("noofitems", count);
  set("salesuom", salesUom);
  set("pickupid", job);
  set("purchaseprice", price);
  set("rackpos", "Not Set");
  set("rowpos", "Not Set");
  set("rowloc", "Not Set");
  set("bol", UniEBOL.text());
  set("stkaddedon", web::nowIso());
  set("tareweight", tare);
  set("tareuom", UniDBLCBTareWeitUOM.text());
  set("custid", Customerid);
  set("ebaylistingno", UniEListingRef.text());
  set("serialno", UniESerial.text());
  set("company_id", rec.Companyid);
  set("dummybol_id", 0);
  set("donotincludeinmassbalance", "False");
  set("carbon_footprint", static_cast<long long>(std::trunc(carbon)));
  set("verbiage", r2Text(UniDBLCBR2Verbage, R2VerbageText));
  set("r2product", r2Text(UniDBLCBR2Functionality, R2FunctionText));
  set("r2cosmetic", r2Text(UniDBLCBR2Cosmetic, R2CosmeticText));
  set("datasanitization", r2Text(UniDBLCBR2Data, R2DataText));
  set("asset_tag", UniEAssetTag.text());
  set("jobnumber", job);
  set("piececount", pieces);
  set("assettag1", UniEAssetTag1.text());
  set("assettag2", UniEAssetTag2.text());
  set("assettag3", UniEAssetTag3.text());
  set("snoguid", SerialsGuid);
  set("compounditemtemplateid", UniLCompound.fontColor() == kCompoundChosen ? CompoundID : 0);
  set("layout_id", BCLayoutID);
  set("cell_name", data::Value());
  set("grade", UniCBGrade.text());
  set("testguid", TestGUID);
  set("dednsguid", TestDednsGuid);
  set("resalescrap", sell == "Sell" ? "R" : sell == "Scrap" ? "S" : "E");
  // Cleared before the call, so the barcode GUID read afterwards comes from this intake only.
  sp.paramByName("barcodeguid").clear();
  sp.execProc();

  // The serial and the serial batch are spent, so the next intake cannot book them again.
  UniESerial.clear();
  SerialsGuid.clear();
  BarcodeGuid = sp.paramByName("barcodeguid").asString();
  // The procedure's return value is shown as the number of items added.
  showMessage(std::to_string(sp.paramByName("RETURN_VALUE").asInteger()) + " Item(s) Added to Stock");
  UniLCompound.setCaption("Select Compound Template");
  // With no colour left on the label, the next intake sends compound 0 until a compound is picked
  // again.
  UniLCompound.setFontColor(web::Color::none());
  UniEAssetTag.clear();
  // Barcodes print for the GUID this intake returned.
  if (UniCBBarcode.checked()) PrintBarcodes(BarcodeGuid);
  // With both GUIDs cleared, the next staging draws new GUIDs, so conditions and deductions are
  // never shared between intakes.
  TestGUID.clear();
  TestDednsGuid.clear();
  return true;
}

void TUniFormAddStock::PrintBarcodes(const std::string& Guid) {
  // The key joins the GUID and the company with a bar: GUID "G" and company 12 give "G|12".
  const std::string key = Guid + "|" + std::to_string(UniMainModule().UserRecord.Companyid);
  session().openWindow(web::centralUrl("redirbarcodeprintwin.asp", {{"guid", key}}));
}

// ---------------------------------------------------------------- submit buttons

void TUniFormAddStock::emptyAllEdits() {
  // Clears every edit box on the form, search, job and serial boxes included, plus the description
  // memo.
  for (web::Control* c : allControls())
    if (auto* e = dynamic_cast<web::Edit*>(c)) e->clear();
  UniMDescription.clear();
}

void TUniFormAddStock::zeroValueBoxes() {
  // Weight and tare are left empty here, so the next intake books weight 1 and tare 0 unless they
  // are typed.
  for (auto* e : {&UniEPurchasePrice, &UniECarbon, &UniEOnlineVal, &UniEInternalVal, &UniETargetVal, &UniEPieceCount})
    e->setText("0");
  UniEItemCount.setText("1");
}

// With Reset set it also clears every lookup combo except employee and store location, which keep
// the user's defaults.
void TUniFormAddStock::SetAllUniEditTextToZero(bool Reset) {
  emptyAllEdits();
  if (!Reset) return;
  for (web::Control* c : allControls())
    if (auto* l = dynamic_cast<web::DBLookupComboBox*>(c); l && l != &UniDBLCBEmployee && l != &UniDBLCBStoreLoc)
      l->clear();
}

void TUniFormAddStock::UniBEditStockClick() {
  const std::string w = UniEWeight.text();
  // Weight is refused when it is exactly "0", and also when empty for the company that carries the
  // employee in the target value; otherwise an empty weight books 1.
  if (w == "0" || (w.empty() && UniMainModule().UserRecord.Companyid == kEmployeeAsTargetCompany)) {
    showMessage("Item weight cannot be zero");
    focus(UniEWeight);
    return;
  }
  const auto n = data::signedWholeNumber(UniEItemCount.text());
  // Several items cannot share the one typed serial, so it is dropped.
  if (n && *n > 1) UniESerial.clear();
  // Enabled again whatever happens, a refused or failed intake included.
  struct Reenable {
    // Its destructor re-enables the button on any way out of this handler, an exception included.
    web::Button& b;
    ~Reenable() { b.setEnabled(true); }
  } reenable{UniBEditStock};
  // Disabled so the button cannot be pressed again while the intake runs.
  UniBEditStock.setEnabled(false);
  // After success only the value boxes are reset, so the next similar item keeps its template and
  // text.
  if (GetAddStockParams()) zeroValueBoxes();
}

void TUniFormAddStock::UniBSubmitViewClick() {
  // Clears the boxes but keeps the template choice and the lookups.
  if (GetAddStockParams()) emptyAllEdits();
}

void TUniFormAddStock::UniBSubmitSimilarClick() {
  // Like Submit View, but it also puts the default values back into the value boxes.
  if (!GetAddStockParams()) return;
  emptyAllEdits();
  zeroValueBoxes();
}

void TUniFormAddStock::UniBSubmitMoreClick() {
  // The fullest reset: it clears the lookups and value boxes and forgets every choice behind them.
  if (!GetAddStockParams()) return;
  SetAllUniEditTextToZero(true);
  zeroValueBoxes();
  ForgetChoices();
}

// The lookups were reset, so the choices they stood for go too: what the form shows is what the
// next intake books, and an empty form books nothing until a template is chosen again.
void TUniFormAddStock::ForgetChoices() {
  Cat = Sub = Template = 0;
  GotCat = GotSub = GotTemplate = false;
  Customerid = Locationid = 0;
  TemplateType.clear();
  SellOrScrap.clear();
  BCLayoutID = CompoundID = 0;
  R2VerbageText.clear();
  R2FunctionText.clear();
  R2CosmeticText.clear();
  R2DataText.clear();
  // The job box replaces the customer's job combo again.
  UniDBLCBJobNo.hide();
  UniJobNo.show();
  UniSPJobNos.close();
  // No template, so no conditions or deductions to offer.
  UniBAddTests.setEnabled(false);
  UniBDeductions.setEnabled(false);
}

// ---------------------------------------------------------------- test conditions and deductions

void TUniFormAddStock::RunTestLists() {
  // Conditions are fetched for the subcategory, and deductions for the category and subcategory,
  // both within the session's company; each button is enabled only when its list has rows.
  const int company = UniMainModule().UserRecord.Companyid;
  UniSPGetTests.close();
  UniSPGetTests.paramByName("subcategory_id").setAsInteger(Sub);
  UniSPGetTests.paramByName("company_id").setAsInteger(company);
  UniSPGetTests.execProc();
  UniBAddTests.setEnabled(UniSPGetTests.active() && !UniSPGetTests.isEmpty());
  UniSPDeductions.close();
  UniSPDeductions.paramByName("category_id").setAsInteger(Cat);
  UniSPDeductions.paramByName("subcategory_id").setAsInteger(Sub);
  UniSPDeductions.paramByName("company_id").setAsInteger(company);
  UniSPDeductions.execProc();
  UniBDeductions.setEnabled(UniSPDeductions.active() && !UniSPDeductions.isEmpty());
}

// The ticked rows are staged under the batch's GUID (drawn on first use) in one transaction: a
// refused row stages none of them.
void TUniFormAddStock::stage(web::DBGrid& grid, data::StoredProc& list, data::StoredProc& proc, const char* idField,
                             std::string& guid) {
  auto& mm = UniMainModule();
  // One GUID is drawn per batch and reused for later submits until an intake clears it.
  if (guid.empty()) {
    mm.UniSPGetGUID.execProc();
    guid = mm.UniSPGetGUID.paramByName("Guidout").asString();
  }
  // Each ticked row's id is staged with the user's responsible-person id and the batch GUID.
  ForEachTickedRow(grid, list, mm.uniconn, [&] {
    proc.paramByName(idField).setAsInteger(list.field(idField).asInteger());
    proc.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
    proc.paramByName("guid").setAsString(guid);
    proc.execProc();
  });
  // Ticks are cleared so the same rows are not staged twice.
  grid.clearSelection();
}

void TUniFormAddStock::UniBSubmitClick() {
  stage(UniDBGTests, UniSPGetTests, UniSPAddTests, "testconditions_id", TestGUID);
  UniPAddTests.hide();
}

void TUniFormAddStock::UniBSubmitDednsClick() {
  stage(UniDBGDedns, UniSPDeductions, UniSPAddDedns, "deduction_description_id", TestDednsGuid);
  UniPDedns.hide();
}

// ---------------------------------------------------------------- job box and clock

void TUniFormAddStock::UniJobNoChange() {
  const std::string text = trim(UniJobNo.text());
  // Like the customer search, a lookup needs more than three characters: "123" does nothing,
  // "1234" looks up.
  if (charCount(text) <= 3) return;
  // Text that is no job number looks nothing up.
  const auto n = data::wholeNumber(text);
  // The number must be positive and fit an int before it is sent.
  if (!n || *n <= 0 || *n > kMaxWhole) return;
  const int job = static_cast<int>(*n);
  auto& mm = UniMainModule();
  const int company = mm.UserRecord.Companyid;
  UniSPCustomerForJob.close();
  UniSPCustomerForJob.paramByName("jobno").setAsInteger(job);
  UniSPCustomerForJob.paramByName("company_id").setAsInteger(company);
  UniSPCustomerForJob.execProc();
  // An unknown job changes nothing, and the clock button keeps its state.
  if (!UniSPCustomerForJob.active() || UniSPCustomerForJob.isEmpty()) return;

  // A known job can now be clocked in to.
  UniBClockinout.setEnabled(true);
  const int location = UniSPCustomerForJob.field("sclocationid").asInteger();
  if (location > 0 && UniQLocation.locate("SCLocation_id", data::Value(location)))
    UniDLCBOrigin.setKeyValue(std::to_string(location));
  Customerid = UniSPCustomerForJob.field("customer_id").asInteger();
  UniESearchCustomer.setText(UniSPCustomerForJob.field("custname").asString());
  // The customer is known: its name in the search box looks for nothing more.
  hideLookups();
  UniJobNo.setFontColor(kJobFound);
  // Purchase orders are refetched for the job's customer, and the old PO choice is cleared.
  mm.UniSPPurchaseOrders.close();
  mm.UniSPPurchaseOrders.paramByName("Customer_id").setAsInteger(Customerid);
  mm.UniSPPurchaseOrders.paramByName("Company_id").setAsInteger(company);
  mm.UniSPPurchaseOrders.execProc();
  UniDBLCBPONum.clear();
  CurrJobno = job;
  // Instructions and the clock-in prompt come only once per job in each showing; finding the same
  // job again asks nothing.
  if (job == JobAsked) return;
  JobAsked = job;

  UniSPSpInstruction.close();
  UniSPSpInstruction.paramByName("jobno").setAsInteger(job);
  UniSPSpInstruction.paramByName("company_id").setAsInteger(company);
  UniSPSpInstruction.execProc();
  // Instructions count only when the text is not blank after trimming.
  const bool instructions = UniSPSpInstruction.active() && !UniSPSpInstruction.isEmpty() &&
                            !trim(UniSPSpInstruction.field("event_specialinstruction").asString()).empty();
  UniSPSpInstruction.close();
  // The clock-in question follows the instructions once they were read.
  if (instructions) ShowJobSpecialInstructions(job, [this, open = openCheck()] {
    if (open()) AskClockIn();
  });
  else AskClockIn();
}

void TUniFormAddStock::UniDBLCBJobNoCloseUp() {
  // An empty choice does nothing; otherwise the job number is copied into the box and becomes the
  // current job, or 0 if it is not a number.
  const std::string job = UniDBLCBJobNo.keyValue();
  if (job.empty()) return;
  UniJobNo.setText(job);
  const auto n = data::wholeNumber(job);
  CurrJobno = n ? static_cast<int>(*n) : 0;
  UniDBLCBJobNo.hide();
  UniJobNo.show();
  UniJobNo.setFontColor(kJobFound);
}

// An answer arrives in a later event: by then this form may have been closed and freed, so the
// check goes through the session, never through the form.
std::function<bool()> TUniFormAddStock::openCheck() {
  // Only the session pointer and the form's address are kept. The form is used only after the
  // session still holds this same form and it is showing.
  return [s = &session(), self = this] {
    auto* f = s->existingForm<TUniFormAddStock>();
    return f == self && f->showing();
  };
}

void TUniFormAddStock::AskClockIn() {
  // The clock-in question is asked only for the one company that prompts for it.
  if (UniMainModule().UserRecord.Companyid != kClockInPromptCompany) return;
  const std::string job = trim(UniJobNo.text());
  promptYesNoCancel("Confirm", "Clock in to job ", job,
                    [this, open = openCheck()](web::ModalResult button, const std::string&) {
    // The answer acts only if the form is still open, the user said Yes and the user is not
    // already clocked in.
    if (!open() || button != web::ModalResult::Yes || UniBClockinout.caption() != "Clock In") return;
    UniBClockinoutClick();
    // The button is enabled again after the clock action.
    UniBClockinout.setEnabled(true);
    // Clocked in, the job stays the one the clock runs on.
    if (UniBClockinout.caption() == "Clock Out") UniJobNo.setEnabled(false);
  });
}

// Gives the job number of the user's open time card, or 0 when none is open.
int TUniFormAddStock::OpenClockJob() { return OpenTimeCardJob(UniQCheckClock); }

void TUniFormAddStock::ShowClockState() {
  const int job = OpenClockJob();
  // The caption doubles as state, and AskClockIn checks it: "Clock Out" means a card is open.
  UniBClockinout.setCaption(job ? "Clock Out" : "Clock In");
  UniBClockinout.setFontColor(job ? kClockedIn : kJobFound);
  // While clocked in the button stays usable; once clocked out the job box is freed to take a new
  // job.
  if (job) UniBClockinout.setEnabled(true);
  else UniJobNo.setEnabled(true);
  UniLJobNoTime.setCaption("Job # = " + (job ? std::to_string(job) : std::string()));
  // The reminder and its blinking run only while a card is open.
  UniTimerJob.setEnabled(job != 0);
  UniPjobtime.setVisible(job != 0);
}

void TUniFormAddStock::UniBClockinoutClick() {
  const auto& rec = UniMainModule().UserRecord;
  // The job is always read again from the box here, so the 0 set by UniFormClose does not survive;
  // a box that does not hold a number that is positive and fits an int gives 0.
  const auto n = data::wholeNumber(UniJobNo.text());
  CurrJobno = n && *n > 0 && *n <= kMaxWhole ? static_cast<int>(*n) : 0;
  // Clocking on the job already open is reported as adding time to it.
  if (!Closing && CurrJobno != 0 && OpenClockJob() == CurrJobno)
    showMessage("You are adding time to Job # " + std::to_string(CurrJobno));
  if (CurrJobno == 0) {
    showMessage("No valid job selected");
    return;
  }
  auto& sp = UniSPClockinout;
  sp.paramByName("respperson_id").setAsInteger(rec.RespID);
  // The work date is the current time as an ISO string.
  sp.paramByName("work_date").setAsString(web::nowIso());
  sp.paramByName("jobno").setAsInteger(CurrJobno);
  sp.paramByName("roles_id").setAsInteger(rec.loginRole);
  // Closing the form only ever clocks out.
  sp.paramByName("closeall").setAsString(Closing ? "Y" : "N");
  sp.paramByName("errormess").setAsString("");
  sp.execProc();
  // Outside closing, the procedure's message is shown as it comes back.
  if (!Closing) showMessage(sp.paramByName("errormess").asString());
  // The button, label and reminder are refreshed from the time card as it now stands.
  ShowClockState();
}

void TUniFormAddStock::UniFormClose() {
  // Closing silences the clock messages and makes the clock action close all open time.
  Closing = true;
  CurrJobno = 0;
  UniBClockinoutClick();
  // The lists opened for the form are closed when it closes.
  for (data::Dataset* ds : std::initializer_list<data::Dataset*>{
           &UniQCategory, &UniQSubCat, &UniQTemplate, &UniQR2Values, &UniQR2Verbage, &UniQR2Condition, &UniQR2Function,
           &UniQR2Data, &UniQLabel, &UniSPTemplateSearch, &UniQueryUOM})
    ds->close();
}
