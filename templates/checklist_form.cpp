/*
 * Runs a checklist for the logged-in employee. Showing the form loads the company's checklists.
 * Closing the checklist combo destroys the old item rows and builds one row per item of the chosen
 * checklist, each with a result combo filled from that item's options. Submitting saves every
 * answered row in one transaction and then, if the CAPA box is ticked, runs the CAPA procedure
 * whose parameters were set when the checklist was chosen. FRows and FChecklistId are shared by
 * these steps: the choice fills them, the submit reads them, and a new choice resets both first.
 */
#include "templates/checklist_form.h"

#include <string>
#include <utility>

#include "session/main_module.h"

TUniFChecklist& UniFChecklist() { return web::formOf<TUniFChecklist>(); }

namespace {
const web::Color kLight3D = web::rgb(227, 227, 227);
const web::Color kButtonFace = web::rgb(240, 240, 240);
// Placeholder option for an item with no options, so each result combo has at least one entry.
const char* const kNoOptions = "(no options defined)";
}  // namespace

TUniFChecklist::TUniFChecklist(web::Session& s) : Form(s, "TUniFChecklist") {
  setCaption("Run Checklists");
  setClientSize(1100, 640);
  setLayout(web::Layout::Column);
  data::Connection* conn = &UniMainModule().uniconn;
  UniQCheckLists.name = "UniQCheckLists";
  UniQCheckLists.setConnection(conn);
  UniQCheckLists.setSql(
      "Select checklist_id, checklist_name, company_id from checklist "
      "where company_id = :Compid ORDER BY checklist_name");
  UniSPChecklistItems.name = "UniSPChecklistItems";
  UniSPChecklistItems.setConnection(conn);
  UniSPChecklistItems.setStoredProcName("UNIGUI_Usp_Fetch_checklistitems_list");
  // Prepared once here; its company and location parameters are filled on each show and its
  // checklist parameter on each choice.
  UniSPChecklistItems.prepare();
  UniQResults.name = "UniQResults";
  UniQResults.setConnection(conn);
  UniQResults.setSql(
      "Select checklist_items_id, options from checklists_detail where "
      "checklist_items_id = :CheckListItem AND CheckList_Id = :Checklist ORDER BY checklists_detail_id");
  UniSPSaveResults.name = "UniSPSaveResults";
  UniSPSaveResults.setConnection(conn);
  UniSPSaveResults.setStoredProcName("UNIGUI_Add_checklistresults");
  UniSPSaveResults.prepare();
  UniSPGenCAPA.name = "UniSPGenCAPA";
  UniSPGenCAPA.setConnection(conn);
  UniSPGenCAPA.setStoredProcName("UNIGUI_usp_add_capa");
  UniSPGenCAPA.prepare();

  UniPTop.setLayout(web::Layout::Row);
  UniDBLCBChecklists.setListSource(&UniDSCheckLists, "checklist_id", "checklist_name");
  UniDBLCBChecklists.setEmptyText("Please Select Checklist");
  UniDBLCBChecklists.setWidth(320);
  UniDateTimePicker1.setFieldLabel("Checklist Date");
  UniDateTimePicker1.dateFormat = "dd/MM/yyyy";
  UniDateTimePicker1.setNow();

  // The model row only lends its captions and sizes to the rows built for each item.
  UniPChecklistItem.setVisible(false);
  UniDBEItemName.setWidth(260);
  UniDBEInstructions.setWidth(420);
  UniCCBCResult.setWidth(240);
  UniPRows.setLayout(web::Layout::Column);
  UniPRows.setFlex(1);

  UniDBLCBChecklists.onCloseUp = [this] { UniDBLCBChecklistsCloseUp(); };
  UniBSubmit.onClick = [this] { UniBSubmitClick(); };
  onShow = [this] { UniFormShow(); };
  onAfterShow = [this] { UniFormAfterShow(); };
}

void TUniFChecklist::UniFormShow() {
  const auto& user = UniMainModule().UserRecord;
  // Company and location are set ahead of any choice, so the close-up handler only has to add the
  // checklist id.
  UniSPChecklistItems.paramByName("company_id").setAsInteger(user.Companyid);
  UniSPChecklistItems.paramByName("sclocation_id").setAsInteger(user.SClocation);
  UniQCheckLists.close();
  UniQCheckLists.paramByName("Compid").setAsInteger(user.Companyid);
  UniQCheckLists.open();
}

void TUniFChecklist::UniFormAfterShow() {
  setCaption("Running ChecKlist for " + UniMainModule().UserRecord.FullName);
  // With no checklist for the company the form has nothing to run, so it closes right after
  // showing.
  if (UniQCheckLists.isEmpty()) {
    showMessage("You do not have any Checklists created");
    close();
  }
}

int TUniFChecklist::chosenChecklist() const {
  // A key that is not a whole number, such as an empty one, yields 0, which the close-up handler
  // treats as no choice.
  return static_cast<int>(data::wholeNumber(UniDBLCBChecklists.keyValue()).value_or(0));
}

void TUniFChecklist::UniDBLCBChecklistsCloseUp() {
  // Old rows go and FChecklistId is zeroed before the checks, so an invalid choice leaves no rows
  // behind and the submit refuses.
  ClearDynamicPanels();
  FChecklistId = 0;
  const int checklist = chosenChecklist();
  if (UniQCheckLists.isEmpty() || checklist < 1) return;
  UniSPChecklistItems.close();
  UniSPChecklistItems.paramByName("checklist_id").setAsInteger(checklist);
  UniSPChecklistItems.execProc();
  // The CAPA parameters are filled now, so a later submit can run the CAPA procedure as it stands.
  UniSPGenCAPA.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
  UniSPGenCAPA.paramByName("checklists_id").setAsInteger(checklist);
  FChecklistId = checklist;
  CreateChecklistPanels();
}

std::vector<std::string> TUniFChecklist::resultsOf(int checklistItemsId, int checklistId) {
  UniQResults.close();
  UniQResults.paramByName("CheckListItem").setAsInteger(checklistItemsId);
  UniQResults.paramByName("Checklist").setAsInteger(checklistId);
  UniQResults.open();
  std::vector<std::string> options;
  for (UniQResults.first(); !UniQResults.eof(); UniQResults.next())
    options.emplace_back(data::trimmed(UniQResults.field("options").asString()));
  UniQResults.close();
  // e.g. an item whose detail rows hold " Pass " and "Fail" gets {"Pass", "Fail"}; one with no
  // rows gets only the placeholder.
  if (options.empty()) options.emplace_back(kNoOptions);
  return options;
}

void TUniFChecklist::CreateChecklistPanels() {
  if (!UniSPChecklistItems.active() || UniSPChecklistItems.isEmpty()) return;
  for (UniSPChecklistItems.first(); !UniSPChecklistItems.eof(); UniSPChecklistItems.next()) {
    // The serial is never reset, so names stay unique across rebuilds: a first checklist of three
    // items makes RowPanel1 to RowPanel3, and the next one starts at RowPanel4.
    const std::string n = std::to_string(++rowSerial_);
    TRowControls row;
    row.ChecklistItemsID = UniSPChecklistItems.field("checklist_items_id").asInteger();
    row.Panel = &make<web::Panel>(UniPRows, "RowPanel" + n);
    row.Panel->setLayout(web::Layout::Row);
    row.Panel->setColor(kLight3D);
    row.Panel->setHeight(64);

    auto label = [&](const web::Label& model) {
      auto& l = make<web::Label>(*row.Panel, model.name() + n, model.caption());
      l.setFontColor(web::colors::Blue);
    };
    // Each copy takes the model's name plus the serial and the model's width, and shows the item's
    // text read-only.
    auto edit = [&](const web::Edit& model, const char* field) {
      auto& e = make<web::Edit>(*row.Panel, model.name() + n, UniSPChecklistItems.field(field).asString());
      e.setReadOnly(true);
      e.setColor(kButtonFace);
      e.setWidth(model.width());
      return &e;
    };
    label(UniLItem);
    row.EdtItemName = edit(UniDBEItemName, "checklist_title");
    label(UniLInstructions);
    row.EdtInstructions = edit(UniDBEInstructions, "checklist_description");
    label(UniLResult);
    row.CCBCResult = &make<web::CheckComboBox>(*row.Panel, UniCCBCResult.name() + n,
                                               resultsOf(row.ChecklistItemsID, FChecklistId));
    row.CCBCResult->setEmptyText("Select Result");
    row.CCBCResult->setWidth(UniCCBCResult.width());
    row.CCBCResult->onChange = [this, combo = row.CCBCResult] { CCBCResultChange(*combo); };
    // The first change event of each new combo is swallowed by CCBCResultChange, so it does not
    // move the focus.
    row.IgnoreFirstChange = true;
    FRows.push_back(row);
  }
}

void TUniFChecklist::ClearDynamicPanels() {
  for (auto it = FRows.rbegin(); it != FRows.rend(); ++it) destroyControl(*it->Panel);
  FRows.clear();
  // focused_ may point into a row just destroyed, so it is cleared with them.
  focused_ = nullptr;
}

void TUniFChecklist::focus(web::Control& c) {
  focused_ = &c;
  // The script focuses the first summary, input or button inside the control's element, or the
  // element itself when none is found.
  runScript("(function(e){ if (e) { var i = e.querySelector('summary,input,button') || e; i.focus(); } })(" +
            c.jsName() + ");");
}

void TUniFChecklist::CCBCResultChange(web::CheckComboBox& sender) {
  for (size_t i = 0; i < FRows.size(); ++i) {
    if (FRows[i].CCBCResult != &sender) continue;
    if (FRows[i].IgnoreFirstChange) {
      FRows[i].IgnoreFirstChange = false;
      return;
    }
    // After a real change the focus moves to the next row's result combo, or to Submit from the
    // last row.
    if (i + 1 < FRows.size())
      focus(*FRows[i + 1].CCBCResult);
    else
      focus(UniBSubmit);
    return;
  }
}

void TUniFChecklist::UniBSubmitClick() {
  if (FChecklistId < 1) {
    showMessage("No checklist selected.");
    return;
  }
  if (FRows.empty()) {
    showMessage("No checklist items to submit.");
    return;
  }
  // Only answered rows are stored; a submission without any answer stores nothing and raises no
  // CAPA, as there is nothing the CAPA could be about.
  std::vector<std::pair<int, std::string>> answers;
  for (const auto& row : FRows) {
    // An answer is the combo's trimmed text; rows left blank are skipped.
    std::string result(data::trimmed(row.CCBCResult->text()));
    if (!result.empty()) answers.emplace_back(row.ChecklistItemsID, std::move(result));
  }
  if (answers.empty()) {
    showMessage("Please select a result for at least one checklist item. Nothing was saved.");
    return;
  }
  auto& mm = UniMainModule();
  try {
    {
      // All answers share one transaction: commit runs only after every row's call has returned,
      // and an exception skips it and goes to the error message.
      data::Transaction tx(mm.uniconn);
      for (const auto& [item, result] : answers) {
        UniSPSaveResults.paramByName("checklistid").setAsInteger(FChecklistId);
        UniSPSaveResults.paramByName("checklistitemid").setAsInteger(item);
        UniSPSaveResults.paramByName("comments").setAsString("");
        UniSPSaveResults.paramByName("result").setAsString(result);
        // Every stored row is attributed to the logged-in employee, with empty comments.
        UniSPSaveResults.paramByName("respperson_id").setAsInteger(mm.UserRecord.RespID);
        UniSPSaveResults.execProc();
      }
      tx.commit();
    }
    showMessage("Checklist results saved successfully.");
    // The CAPA procedure runs only after the results are committed, outside the transaction.
    if (UniCBCAPA.checked()) {
      UniSPGenCAPA.execProc();
      showMessage("CAPA entry Created");
    }
  } catch (const std::exception& e) {
    showMessage(std::string("Error saving checklist results:") + "\r\n" + e.what());
  }
}
