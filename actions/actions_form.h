// Actions Maintenance: the tenant's catalogue of follow-up actions (what leads to, offers or
// cancels what) and the e-mail texts attached to them, with the placeholders a text may name.
#pragma once

#include <map>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"
#include "platform/web/treeview.h"

// Its data-bound editors and lookups follow UniQActions' current row, and RenderCurrentTemplate
// draws from that row, so moving the cursor changes what both tabs show.
class TUniFActions : public web::Form {
 public:
  explicit TUniFActions(web::Session& s);

  // UniQActions is the edited list, held with cached updates. The other five feed the editor's
  // lookups and the tree's names, and reopenLists reloads all six together.
  data::Query UniQActions, UniQType, UniQFormat, UniQOutPut, UniQLookupActions, UniQTemplate;
  // Sources for placeholder values: all of the tenant's customers, and the signed-in person's own
  // respperson row.
  data::Query UniQCustFields, UniQResp;
  // Both are prepared in the constructor. Delete takes an action id and a company id; the update
  // takes a template id and a body.
  data::StoredProc UniSPDeleteAction, UniSPUpdateTemplate;
  data::DataSource UniDSActions{&UniQActions}, UniDSType{&UniQType}, UniDSFormat{&UniQFormat},
      UniDSOutPut{&UniQOutPut}, UniDSLookupActions{&UniQLookupActions}, UniDSTemplate{&UniQTemplate};

  // True while the memo shows a filled-in template: Save is disabled, the memo is read-only and
  // inserting a field is refused.
  bool ShowValuesMode = false;

  // Root nodes carry the action id as their tag; their children are plain text lines.
  web::TreeView& UniTVActions = make<web::TreeView>("UniTVActions");
  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");
  web::TabSheet& tsEditAction = make<web::TabSheet>(UniPageControl1, "tsEditAction", "Edit Action");
  web::TabSheet& tsEditTemplate = make<web::TabSheet>(UniPageControl1, "tsEditTemplate", "Edit Template");

  // "Edit Action": the editor on the current action
  web::Panel& UniPEditor = make<web::Panel>(tsEditAction, "UniPEditor");
  web::DBEdit& EditActionId = make<web::DBEdit>(UniPEditor, "EditActionId");
  web::DBEdit& EditName = make<web::DBEdit>(UniPEditor, "EditName");
  web::DBLookupComboBox& LookupType = make<web::DBLookupComboBox>(UniPEditor, "LookupType");
  web::DBLookupComboBox& LookupFormat = make<web::DBLookupComboBox>(UniPEditor, "LookupFormat");
  web::DBLookupComboBox& LookupOutput = make<web::DBLookupComboBox>(UniPEditor, "LookupOutput");
  web::DBEdit& EditCost = make<web::DBEdit>(UniPEditor, "EditCost");
  web::DBLookupComboBox& LookupCancels = make<web::DBLookupComboBox>(UniPEditor, "LookupCancels");
  web::DBLookupComboBox& LookupStarts = make<web::DBLookupComboBox>(UniPEditor, "LookupStarts");
  web::DBLookupComboBox& LookupFrom = make<web::DBLookupComboBox>(UniPEditor, "LookupFrom");
  web::DBEdit& EditTimeSensitive = make<web::DBEdit>(UniPEditor, "EditTimeSensitive");
  // Its value picks the template that RenderCurrentTemplate draws.
  web::DBLookupComboBox& LookupEmailTemplate = make<web::DBLookupComboBox>(UniPEditor, "LookupEmailTemplate");
  web::DBEdit& EditInDays = make<web::DBEdit>(UniPEditor, "EditInDays");
  web::Panel& UniPButtons = make<web::Panel>(tsEditAction, "UniPButtons");
  web::Button& btnSubmitAction = make<web::Button>(UniPButtons, "btnSubmitAction", "Submit");
  web::Button& btnAddNew = make<web::Button>(UniPButtons, "btnAddNew", "Add");
  web::Button& btnCancelAction = make<web::Button>(UniPButtons, "btnCancelAction", "Cancel");
  web::Button& UniBDelete = make<web::Button>(UniPButtons, "UniBDelete", "Delete");
  web::Button& UniBVisualize = make<web::Button>(UniPButtons, "UniBVisualize", "Visualize");

  // "Edit Template"
  web::Panel& UniPTemplateButtons = make<web::Panel>(tsEditTemplate, "UniPTemplateButtons");
  web::Button& btnToggleView = make<web::Button>(UniPTemplateButtons, "btnToggleView", "Show Values");
  web::Button& UniBSave = make<web::Button>(UniPTemplateButtons, "UniBSave", "Save Changes");
  // Holds the current template's body, raw or filled; Save and field insertion write its text
  // back.
  web::HtmlMemo& htmlMemo = make<web::HtmlMemo>(tsEditTemplate, "htmlMemo");
  web::FloatingPanel& UniPCustomerFields = make<web::FloatingPanel>(tsEditTemplate, "UniPCustomerFields", "Customer Fields");
  // Lists placeholder labels in vector order; a double-click inserts the matching name.
  web::ListBox& UniLBCustomer = make<web::ListBox>(UniPCustomerFields, "UniLBCustomer");
  web::FloatingPanel& UniPEmployeeFields = make<web::FloatingPanel>(tsEditTemplate, "UniPEmployeeFields", "Employee Fields");
  web::ListBox& UniLBEmployee = make<web::ListBox>(UniPEmployeeFields, "UniLBEmployee");

  void UniFormBeforeShow();
  void UniFormAfterShow();
  void PopulateTreeView();
  void PopulateCustomerListBox();
  void PopulateEmployeeListBox();
  void UniTVActionsChange(web::TreeNode& node);
  void RenderCurrentTemplate();
  void btnSubmitActionClick();
  void btnAddNewClick();
  void btnCancelActionClick();
  void UniBDeleteClick();
  void UniBVisualizeClick();
  void btnToggleViewClick();
  void UniLBCustomerDblClick();
  void UniLBEmployeeDblClick();
  void UniBSaveClick();
  void UniFormAjaxEvent(const std::string& name, const std::map<std::string, std::string>& params);

 private:
  // Closes each of the five lookup queries and UniQActions, sets :compid to the user's company and
  // reopens it.
  void reopenLists();
  // The current action's template row made current in UniQTemplate; false when it names none or
  // the list does not hold it.
  bool locateTemplate();
  // Appends the placeholder in brackets to the memo and writes the memo to the template at once.
  void insertField(const char* placeholder);
  // Whether UniQActions is in Edit or Insert state.
  bool editing() const;
};

TUniFActions& UniFActions();
