/*
 * Maintains the tenant's catalogue of actions and the e-mail templates attached to them.
 * UniQActions holds cached updates, so edits in the bound editor reach the database only on
 * Submit, through post and applyUpdates. After a save or delete, reopenLists reloads every
 * company-scoped list and PopulateTreeView rebuilds the tree: one root per action, tagged with its
 * id, with child lines that resolve cross-referenced ids to names. The template tab draws the
 * current action's template into htmlMemo, either raw or, in ShowValuesMode, filled from the first
 * customer row and the user's own row. Save and field insertion write the memo back through
 * UNIGUI_update_emailtemplate.
 */
#include "actions/actions_form.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "actions/visualize_form.h"
#include "database/placeholders.h"
#include "session/main_module.h"

TUniFActions& UniFActions() { return web::formOf<TUniFActions>(); }

namespace {

// The placeholder columns of a vocabulary, for the queries that read their values.
std::string columnsOf(const std::vector<db::PlaceholderField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    std::string c = f.name;
    // Each placeholder name is lowercased and joined with a comma and space; names Name and City
    // would give "name, city", which becomes the SELECT column list.
    std::transform(c.begin(), c.end(), c.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    out += (out.empty() ? "" : ", ") + c;
  }
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Strips spaces, tabs and line ends from both ends; empty or all-whitespace input gives an empty
// string, e.g. "  Yes" followed by a newline gives "Yes".
std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Shown in the memo when a child line of the tree is picked, and after a delete that leaves no
// actions.
const char* kNoAction = "<p>No action selected.</p>";

}  // namespace

TUniFActions::TUniFActions(web::Session& s)
    : Form(s, "TUniFActions"),
      UniQActions(&UniMainModule().uniconn, "Select * from actions where company_id = :compid order by actions_id"),
      // The value lists offer what the tenant's own actions hold.
      UniQType(&UniMainModule().uniconn,
               "SELECT DISTINCT a_type FROM actions WHERE company_id = :compid AND a_type IS NOT NULL ORDER BY a_type"),
      UniQFormat(&UniMainModule().uniconn,
                 "SELECT DISTINCT a_format FROM actions WHERE company_id = :compid AND a_format IS NOT NULL ORDER BY a_format"),
      UniQOutPut(&UniMainModule().uniconn,
                 "SELECT DISTINCT a_outputto FROM actions WHERE company_id = :compid AND a_outputto IS NOT NULL ORDER BY a_outputto"),
      UniQLookupActions(&UniMainModule().uniconn,
                        "SELECT ACTIONS_ID, A_NAME FROM actions WHERE company_id = :compid ORDER BY actions_id"),
      UniQTemplate(&UniMainModule().uniconn,
                   "SELECT emailtemplate_id, title, messagebody FROM EMAILTemplate WHERE company_id = :compid "
                   "ORDER BY emailtemplate_id"),
      UniQCustFields(&UniMainModule().uniconn, "SELECT " + columnsOf(db::customerPlaceholders()) +
                                                   " FROM customer WHERE company_id = :compid ORDER BY customer_id"),
      UniQResp(&UniMainModule().uniconn, "SELECT " + columnsOf(db::employeePlaceholders()) +
                                             " FROM respperson WHERE respperson_id = :RespPerson"),
      UniSPDeleteAction(&UniMainModule().uniconn, "UNIGUI_delete_action;1"),
      UniSPUpdateTemplate(&UniMainModule().uniconn, "UNIGUI_update_emailtemplate;1") {
  UniSPDeleteAction.prepare();
  UniSPUpdateTemplate.prepare();
  setCaption("Actions Maintenance");
  setLayout(web::Layout::Row);
  setClientSize(1200, 700);
  // Edits and inserts stay in the dataset until Submit calls applyUpdates; cancelUpdates, on show
  // and on delete, discards them.
  UniQActions.cachedUpdates = true;
  UniQActions.keyFields = "actions_id";

  UniTVActions.setTitle("Actions List");
  UniTVActions.setWidth(320);
  UniTVActions.setHeight(660);
  UniPageControl1.setFlex(1);
  UniPageControl1.setHeight(660);
  tsEditAction.setLayout(web::Layout::Column);
  UniPEditor.setLayout(web::Layout::Flow);
  UniPEditor.setWidth(760);
  UniPButtons.setLayout(web::Layout::Row);
  UniPTemplateButtons.setLayout(web::Layout::Row);

  struct Bound {
    web::DBEdit* edit;
    const char* label;
    const char* field;
  };
  // Each editor is bound to one column of UniQActions' current row through UniDSActions.
  for (const Bound& b : {Bound{&EditActionId, "Action #", "ACTIONS_ID"}, Bound{&EditName, "Action Name", "A_NAME"},
                         Bound{&EditCost, "Cost $", "A_COST"}, Bound{&EditTimeSensitive, "Time Sensitive", "A_TIMESENSITIVE"},
                         Bound{&EditInDays, "In Days", "indays"}}) {
    b.edit->setFieldLabel(b.label);
    b.edit->setDataSource(&UniDSActions, b.field);
  }
  EditActionId.setReadOnly(true);
  // These are only hint texts: an empty cost field is not filled with 1.
  EditCost.setEmptyText("1");
  EditCost.setInputType(web::InputType::Number);
  EditInDays.setInputType(web::InputType::Number);
  EditTimeSensitive.setEmptyText("Yes or No");

  struct Lookup {
    web::DBLookupComboBox* box;
    const char* label;
    const char* field;
    data::DataSource* list;
    const char* key;
    const char* shown;
  };
  // Each box writes its key column into the action's field and shows its display column. Cancels,
  // Starts and Option From share UniDSLookupActions, so they store action ids and show action
  // names.
  for (const Lookup& l : {Lookup{&LookupType, "Action Type", "A_TYPE", &UniDSType, "a_type", "a_type"},
                          Lookup{&LookupFormat, "Action Format", "A_FORMAT", &UniDSFormat, "a_format", "a_format"},
                          Lookup{&LookupOutput, "Output To", "A_OUTPUTTO", &UniDSOutPut, "a_outputto", "a_outputto"},
                          Lookup{&LookupCancels, "Cancels", "A_CANCELLS", &UniDSLookupActions, "ACTIONS_ID", "A_NAME"},
                          Lookup{&LookupStarts, "Starts", "A_STARTS", &UniDSLookupActions, "ACTIONS_ID", "A_NAME"},
                          Lookup{&LookupFrom, "Option From", "A_FROM", &UniDSLookupActions, "ACTIONS_ID", "A_NAME"},
                          Lookup{&LookupEmailTemplate, "Action Text", "A_EMAILTEMPLATE", &UniDSTemplate,
                                 "emailtemplate_id", "title"}}) {
    l.box->setFieldLabel(l.label);
    l.box->setListSource(l.list, l.key, l.shown);
    l.box->setDataSource(&UniDSActions, l.field);
  }
  LookupType.setEmptyText("Call, Email, Meeting etc.");

  tsEditTemplate.setLayout(web::Layout::Column);
  htmlMemo.setFieldLabel("Template");
  htmlMemo.setWidth(440);
  // The panels are non-modal, so the memo stays usable while they are open; double-clicking an
  // entry inserts its placeholder.
  for (web::FloatingPanel* p : {&UniPCustomerFields, &UniPEmployeeFields}) {
    p->setModal(false);
    p->setDraggable(true);
    p->setCollapsible(true);
    p->setWidth(175);
    p->setVisible(true);
  }
  // Beside the template, where they leave it readable.
  UniPCustomerFields.setLeft(810);
  UniPCustomerFields.setTop(60);
  UniPEmployeeFields.setLeft(995);
  UniPEmployeeFields.setTop(60);
  UniLBCustomer.visibleRows = 12;
  UniLBEmployee.visibleRows = 12;

  UniTVActions.onChange = [this](web::TreeNode& n) { UniTVActionsChange(n); };
  btnSubmitAction.onClick = [this] { btnSubmitActionClick(); };
  btnAddNew.onClick = [this] { btnAddNewClick(); };
  btnCancelAction.onClick = [this] { btnCancelActionClick(); };
  UniBDelete.onClick = [this] { UniBDeleteClick(); };
  UniBVisualize.onClick = [this] { UniBVisualizeClick(); };
  btnToggleView.onClick = [this] { btnToggleViewClick(); };
  UniBSave.onClick = [this] { UniBSaveClick(); };
  UniLBCustomer.onDblClick = [this] { UniLBCustomerDblClick(); };
  UniLBEmployee.onDblClick = [this] { UniLBEmployeeDblClick(); };
  onBeforeShow = [this] { UniFormBeforeShow(); };
  onAfterShow = [this] { UniFormAfterShow(); };
}

// True only while the current row is being edited or inserted. Submit does nothing otherwise, and
// Add and Cancel use it to drop such a row.
bool TUniFActions::editing() const {
  return UniQActions.state() == data::DatasetState::Edit || UniQActions.state() == data::DatasetState::Insert;
}

// Each query is closed before its company parameter is set and reopened after, so all six show the
// user's company as the database now holds it.
void TUniFActions::reopenLists() {
  const int company = UniMainModule().UserRecord.Companyid;
  for (data::Query* q : {&UniQType, &UniQFormat, &UniQOutPut, &UniQLookupActions, &UniQTemplate, &UniQActions}) {
    q->close();
    q->paramByName("compid").setAsInteger(company);
    q->open();
  }
}

void TUniFActions::UniFormBeforeShow() {
  UniPageControl1.setActivePage(tsEditAction);
  TUniMainModule& mm = UniMainModule();
  // Loads all of the tenant's customers, ordered by customer_id; values mode reads the first row,
  // so it shows the lowest-id customer's data.
  UniQCustFields.close();
  UniQCustFields.paramByName("compid").setAsInteger(mm.UserRecord.Companyid);
  UniQCustFields.open();
  PopulateCustomerListBox();
  UniQResp.close();
  UniQResp.paramByName("RespPerson").setAsInteger(mm.UserRecord.RespID);
  UniQResp.open();
  PopulateEmployeeListBox();
  // Drops edits cached during a previous showing before the lists are reloaded.
  if (UniQActions.active()) UniQActions.cancelUpdates();
  reopenLists();
  PopulateTreeView();
  // Each showing starts in fields mode, with the memo editable and Save enabled.
  ShowValuesMode = false;
  btnToggleView.setCaption("Show Values");
  UniBSave.setEnabled(true);
  htmlMemo.setReadOnly(false);
  RenderCurrentTemplate();
}

void TUniFActions::UniFormAfterShow() {
  // Ajax events reach UniFormAjaxEvent only once this handler is installed after the first
  // showing.
  onAjaxEvent = [this](const std::string& name, const std::map<std::string, std::string>& params) {
    UniFormAjaxEvent(name, params);
  };
  UniTVActions.fullCollapse();
}

void TUniFActions::PopulateCustomerListBox() {
  std::vector<std::string> labels;
  // Labels follow the order of customerPlaceholders(); UniLBCustomerDblClick relies on that order
  // to map a row index back to a placeholder name.
  for (const auto& f : db::customerPlaceholders()) labels.push_back(f.label);
  UniLBCustomer.setItems(labels);
}

void TUniFActions::PopulateEmployeeListBox() {
  std::vector<std::string> labels;
  for (const auto& f : db::employeePlaceholders()) labels.push_back(f.label);
  UniLBEmployee.setItems(labels);
}

void TUniFActions::PopulateTreeView() {
  UniTVActions.clear();
  if (!UniQActions.active() || UniQActions.isEmpty()) return;
  // Both maps are filled before any node is built, so a cross-reference resolves whatever the row
  // order. Rows are read by index, which leaves UniQActions' cursor where it was.
  std::unordered_map<int64_t, std::string> actionNames, templateTitles;
  const int nameCol = UniQActions.field("A_NAME").index(), idCol = UniQActions.field("ACTIONS_ID").index();
  for (int r = 1; r <= UniQActions.recordCount(); ++r)
    actionNames[UniQActions.rowValue(r, idCol).asInt64()] = UniQActions.rowValue(r, nameCol).asString();
  if (UniQTemplate.active()) {
    const int tId = UniQTemplate.field("emailtemplate_id").index(), tTitle = UniQTemplate.field("title").index();
    for (int r = 1; r <= UniQTemplate.recordCount(); ++r)
      templateTitles[UniQTemplate.rowValue(r, tId).asInt64()] = UniQTemplate.rowValue(r, tTitle).asString();
  }
  // X(): the name of the action (or title of the template) an id names; the id's own text for 0
  // and below, nothing for an id the lists do not hold.
  auto named = [](const std::unordered_map<int64_t, std::string>& names, const data::Value& v) -> std::string {
    if (v.isNull() || v.asInt64() <= 0) return v.asString();
    auto it = names.find(v.asInt64());
    return it == names.end() ? std::string() : it->second;
  };
  for (int r = 1; r <= UniQActions.recordCount(); ++r) {
    auto val = [&](const char* f) { return UniQActions.rowValue(r, UniQActions.field(f).index()); };
    // The root's text is the action name and its tag the id, which UniTVActionsChange and
    // UniFormAjaxEvent look up. If A_STARTS is 12 and action 12 is named Quote, the child line
    // reads "Starts = Quote"; an id the list lacks leaves the text after "= " empty.
    web::TreeNode& node = UniTVActions.add(nullptr, val("A_NAME").asString(), val("ACTIONS_ID").asInt64());
    const std::pair<const char*, std::string> lines[] = {
        {"Action Type = ", val("A_TYPE").asString()},
        {"Action Format = ", val("A_FORMAT").asString()},
        {"Output = ", val("A_OUTPUTTO").asString()},
        {"Cost $ = ", val("A_COST").asString()},
        {"Cancels = ", named(actionNames, val("A_CANCELLS"))},
        {"Starts = ", named(actionNames, val("A_STARTS"))},
        {"Option From = ", named(actionNames, val("A_FROM"))},
        {"Update Query = ", val("A_CHANGES").asString()},
        {"Time Sensitive = ", val("A_TIMESENSITIVE").asString()},
        {"Assign to Employee # = ", val("A_EMPLOYEESPEC").asString()},
        {"Action Text = ", named(templateTitles, val("A_EMAILTEMPLATE"))},
        {"In Days = ", val("indays").asString()}};
    // One child per entry, in the table's order, each made of the label followed by the value's
    // text.
    for (const auto& [label, text] : lines) UniTVActions.add(&node, label + text);
  }
  UniTVActions.fullCollapse();
}

void TUniFActions::UniTVActionsChange(web::TreeNode& node) {
  // Child lines carry no action id, so they show kNoAction instead of their parent's template.
  if (node.level() > 0) {
    htmlMemo.setText(kNoAction);
    return;
  }
  // locate moves UniQActions to the action, so the bound editors show it. The action lookup list
  // is reloaded before the template is drawn.
  if (UniQActions.locate("ACTIONS_ID", data::Value(static_cast<long long>(node.tag)))) {
    UniQLookupActions.close();
    UniQLookupActions.paramByName("compid").setAsInteger(UniMainModule().UserRecord.Companyid);
    UniQLookupActions.open();
    RenderCurrentTemplate();
  } else {
    htmlMemo.setText("<p>Selected action not found.</p>");
  }
}

bool TUniFActions::locateTemplate() {
  if (!UniQActions.active() || UniQActions.isEmpty() || UniQActions.field("A_EMAILTEMPLATE").isNull()) return false;
  // On success this leaves UniQTemplate on the template row, which RenderCurrentTemplate and
  // UniBSaveClick then read.
  return UniQTemplate.active() &&
         UniQTemplate.locate("emailtemplate_id", UniQActions.field("A_EMAILTEMPLATE").value());
}

void TUniFActions::RenderCurrentTemplate() {
  // Three outcomes: a message when no action or template is set, a message when the template id is
  // not in the list, or the template body, raw or filled.
  if (!UniQActions.active() || UniQActions.isEmpty() || UniQActions.field("A_EMAILTEMPLATE").isNull()) {
    htmlMemo.setText("<p>No template selected.</p>");
    return;
  }
  if (!locateTemplate()) {
    htmlMemo.setText("<p>Template not found.</p>");
    return;
  }
  std::string body = UniQTemplate.field("messagebody").asString();
  if (ShowValuesMode) {
    std::map<std::string, std::string> values;
    // Moves each source query to its first row and maps every placeholder name to that row's
    // column text; a closed or empty query adds nothing.
    auto take = [&values](data::Query& q, const std::vector<db::PlaceholderField>& fields) {
      if (!q.active() || q.isEmpty()) return;
      q.first();
      for (const auto& f : fields) values[f.name] = q.field(f.name).asString();
    };
    take(UniQCustFields, db::customerPlaceholders());
    take(UniQResp, db::employeePlaceholders());
    body = db::fillPlaceholders(body, values);
  }
  htmlMemo.setText(body);
}

void TUniFActions::btnSubmitActionClick() {
  if (!editing()) return;
  // The name must hold more than whitespace, and Time Sensitive must read yes or no in any letter
  // case: " YES " passes and "Y" is refused.
  if (trimmed(UniQActions.field("A_NAME").asString()).empty()) {
    showMessage("Action Name cannot be empty.");
    return;
  }
  const std::string ts = lower(trimmed(UniQActions.field("A_TIMESENSITIVE").asString()));
  if (ts != "yes" && ts != "no") {
    showMessage("Time Sensitive must be \"Yes\" or \"No\".");
    return;
  }
  const bool inserting = UniQActions.state() == data::DatasetState::Insert;
  TUniMainModule& mm = UniMainModule();
  // A new row gets the user's company and person; an edited row keeps the owners it has.
  if (inserting) {
    UniQActions.field("company_id").setAsInteger(mm.UserRecord.Companyid);
    UniQActions.field("respperson_id").setAsInteger(mm.UserRecord.RespID);
  }
  try {
    // post ends the edit and applyUpdates writes the cache. A failure in either is shown and skips
    // the refresh below.
    UniQActions.post();
    UniQActions.applyUpdates();
  } catch (const std::exception& e) {
    showMessage(std::string("Error saving action: ") + e.what());
    return;
  }
  // Controls are detached while the lists reopen, so bound editors are not redrawn for each query.
  // After an insert, last() moves to the highest actions_id, since the rows come ordered by it.
  UniQActions.disableControls();
  reopenLists();
  if (inserting) UniQActions.last();
  UniQActions.enableControls();
  PopulateTreeView();
  RenderCurrentTemplate();
}

void TUniFActions::btnAddNewClick() {
  // A half-edited row is dropped first. The defaults No and 7 let a new row pass the Time
  // Sensitive check as it stands.
  if (editing()) UniQActions.cancel();
  UniQActions.append();
  UniQActions.field("A_TIMESENSITIVE").setAsString("No");
  UniQActions.field("indays").setAsInteger(7);
  RenderCurrentTemplate();
}

void TUniFActions::btnCancelActionClick() {
  if (editing()) UniQActions.cancel();
}

void TUniFActions::UniBDeleteClick() {
  if (!UniQActions.active() || UniQActions.isEmpty()) return;
  // An unsaved new row has no stored id, so it is cancelled and the id comes from the row the
  // cursor returns to.
  if (UniQActions.state() == data::DatasetState::Insert) UniQActions.cancel();
  const int64_t action = UniQActions.field("ACTIONS_ID").asInteger();
  // The id is captured now because the dialog answers later, when the cursor may have moved.
  // Deletion goes through the procedure rather than the cached dataset, and cancelUpdates drops
  // any cache before the reload.
  messageDlg("Are you sure you want to delete this action?", [this, action](bool yes) {
    if (!yes) return;
    UniSPDeleteAction.paramByName("action_id").setAsInteger(action);
    UniSPDeleteAction.paramByName("company_id").setAsInteger(UniMainModule().UserRecord.Companyid);
    UniSPDeleteAction.execProc();
    UniQActions.cancelUpdates();
    UniQActions.disableControls();
    reopenLists();
    UniQActions.enableControls();
    PopulateTreeView();
    if (UniQActions.isEmpty()) htmlMemo.setText(kNoAction);
    else RenderCurrentTemplate();
  });
}

void TUniFActions::UniBVisualizeClick() {
  TUniFVisualize& v = UniFVisualize();
  v.setVisible(true);
  v.show();
  v.bringToFront();
}

void TUniFActions::btnToggleViewClick() {
  // Switching re-renders the memo at once, so text typed in fields mode and not saved is replaced
  // by the stored template.
  ShowValuesMode = !ShowValuesMode;
  btnToggleView.setCaption(ShowValuesMode ? "Show Fields" : "Show Values");
  UniBSave.setEnabled(!ShowValuesMode);
  // The filled-in text is for reading: it must never be saved over the template.
  htmlMemo.setReadOnly(ShowValuesMode);
  RenderCurrentTemplate();
}

void TUniFActions::insertField(const char* placeholder) {
  // With values shown the memo holds customer data, which must never be saved as the template.
  if (ShowValuesMode) {
    showMessage("Fields can be inserted while the template shows its fields (\"Show Fields\").");
    return;
  }
  std::string text = htmlMemo.text();
  // The placeholder goes on its own line: a newline is added unless the text is empty or already
  // ends in one, so "Dear" becomes "Dear", a line break, then "[name]".
  if (!text.empty() && text.back() != '\n') text += "\n";
  htmlMemo.setText(text + "[" + placeholder + "]");
  // The change is written to the stored template at once. When the action's template cannot be
  // found, it stays only in the memo.
  if (!locateTemplate()) return;
  const int64_t templ = UniQActions.field("A_EMAILTEMPLATE").asInteger();
  try {
    UniSPUpdateTemplate.paramByName("templateid").setAsInteger(templ);
    UniSPUpdateTemplate.paramByName("body").setAsString(htmlMemo.text());
    UniSPUpdateTemplate.execProc();
  } catch (const std::exception& e) {
    showMessage(std::string("Error saving template: ") + e.what());
    return;
  }
  // Reloading and re-rendering put the stored body back in the memo, so the memo shows what was
  // saved.
  UniQTemplate.refresh();
  RenderCurrentTemplate();
}

void TUniFActions::UniLBCustomerDblClick() {
  // itemIndex is -1 with no selection, which the check skips. A valid index names the same
  // placeholder its label was built from.
  const int i = UniLBCustomer.itemIndex();
  if (i >= 0 && i < static_cast<int>(db::customerPlaceholders().size())) insertField(db::customerPlaceholders()[i].name);
}

void TUniFActions::UniLBEmployeeDblClick() {
  const int i = UniLBEmployee.itemIndex();
  if (i >= 0 && i < static_cast<int>(db::employeePlaceholders().size())) insertField(db::employeePlaceholders()[i].name);
}

void TUniFActions::UniBSaveClick() {
  // Also does nothing when the current action's template is not in the list. The id written comes
  // from the row locateTemplate made current.
  if (ShowValuesMode || !locateTemplate()) return;
  UniSPUpdateTemplate.paramByName("TemplateID").setAsInteger(UniQTemplate.field("emailtemplate_id").asInteger());
  UniSPUpdateTemplate.paramByName("Body").setAsString(htmlMemo.text());
  UniSPUpdateTemplate.execProc();
  UniQTemplate.refresh();
}

void TUniFActions::UniFormAjaxEvent(const std::string& name, const std::map<std::string, std::string>& params) {
  if (name != "nodeClicked") return;
  auto it = params.find("actionid");
  const std::string id = it == params.end() ? std::string() : it->second;
  showMessage("AJAX RECEIVED! ID: " + id);
  // Only a run of 1 to 18 digits goes on. std::stoll cannot overflow on it, since the largest
  // 64-bit value, 9223372036854775807, has 19 digits.
  if (id.empty() || id.size() > 18 || !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); }))
    return;
  // Only root nodes carry action ids; the first whose tag matches is selected and expanded.
  for (web::TreeNode* node : UniTVActions.roots())
    if (node->tag == std::stoll(id)) {
      UniTVActions.select(node);
      node->setExpanded(true);
      return;
    }
}
