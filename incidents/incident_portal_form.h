// The incident reporting portal: staff of a tenant report problems with the system to its maker
// and follow them. A filtered list of the company's issues, a panel to report a new one, the
// detail of the current issue (progress flags, the maker's and the customer's comment logs, work
// started on it, its status and closing), an export of the list, and the Setup page with the
// three code tables shared by every tenant.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/chart.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// A web form whose controls are data members built by make<> in their own initializers. Members
// are initialized in declaration order, so each control is declared below the parent it is passed;
// moving a child above its parent would hand make<> a reference to an object not yet built.
class TMainFormActivity : public web::Form {
 public:
  // explicit stops a Session from turning into a form through an implicit conversion.
  explicit TMainFormActivity(web::Session& s);
  ~TMainFormActivity() override;

  // An inline static member: one string shared by every instance and translation unit, with no
  // separate definition needed in a source file.
  inline static const std::string kDescribeText = "Describe the Issue in as much detail as you can.";

  // ---- form state
  int CurrentIssue = 0;              // the list row last clicked (0: none)
  // The issues list's sort field and direction are kept as members rather than locals, so a choice
  // lasts between calls; they start as issues_id and "D".
  std::string SortFieldname = "issues_id";
  std::string AscDesc = "D";
  int WrongCodes = 0;                // wrong Setup codes typed in this session

  // ---- top panel
  web::Panel& UniPanelTop = make<web::Panel>("UniPanelTop");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPanelTop, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPanelTop, "UniDTPTo");
  web::Button& UniButtonNew = make<web::Button>(UniPanelTop, "UniButtonNew", "Report New");
  web::Label& UniLabelWelcome = make<web::Label>(UniPanelTop, "UniLabelWelcome");
  web::Edit& UniEAccessCode = make<web::Edit>(UniPanelTop, "UniEAccessCode");

  // Like UniPanelTop and UniPopupMenu1, this is made with a name only and no parent control; the
  // four tab sheets below pass it as their parent.
  web::PageControl& UniPCMain = make<web::PageControl>("UniPCMain");
  // ---- Graph
  web::TabSheet& UniTSGraph = make<web::TabSheet>(UniPCMain, "UniTSGraph", "Graph");
  web::CheckBox& UniCBShowUnits = make<web::CheckBox>(UniTSGraph, "UniCBShowUnits", "Show Units");
  web::Button& UniBSaveGraph = make<web::Button>(UniTSGraph, "UniBSaveGraph", "Save Graph to File");
  web::Chart& UniChart1 = make<web::Chart>(UniTSGraph, "UniChart1");
  // ---- Reported Incidents: filters, the new-issue panel, list and detail
  web::TabSheet& UniTSIncidents = make<web::TabSheet>(UniPCMain, "UniTSIncidents", "Reported Incidents");
  web::Panel& UniPanelSelectIssues = make<web::Panel>(UniTSIncidents, "UniPanelSelectIssues");
  web::DBLookupComboBox& UniDBLookupSeverity = make<web::DBLookupComboBox>(UniPanelSelectIssues, "UniDBLookupSeverity");
  // make<> takes an optional fourth argument here. Among the filter boxes only the three "All"
  // boxes and UniCBOpen pass true; UniCBEverything, UniCBRaisedByMe and UniCBClosed leave it out.
  web::CheckBox& UniCBAllSeverity = make<web::CheckBox>(UniPanelSelectIssues, "UniCBAllSeverity", "All Severity", true);
  web::DBLookupComboBox& UniDBLookupType = make<web::DBLookupComboBox>(UniPanelSelectIssues, "UniDBLookupType");
  web::CheckBox& UniCBAllType = make<web::CheckBox>(UniPanelSelectIssues, "UniCBAllType", "All Type", true);
  web::DBLookupComboBox& UniDBLookupScope = make<web::DBLookupComboBox>(UniPanelSelectIssues, "UniDBLookupScope");
  web::CheckBox& UniCBAllScope = make<web::CheckBox>(UniPanelSelectIssues, "UniCBAllScope", "All Scope", true);
  web::CheckBox& UniCBEverything = make<web::CheckBox>(UniPanelSelectIssues, "UniCBEverything", "Show Everything");
  web::CheckBox& UniCBRaisedByMe = make<web::CheckBox>(UniPanelSelectIssues, "UniCBRaisedByMe", "Raised By Me Only");
  web::CheckBox& UniCBClosed = make<web::CheckBox>(UniPanelSelectIssues, "UniCBClosed", "Show Closed Issues");
  web::CheckBox& UniCBOpen = make<web::CheckBox>(UniPanelSelectIssues, "UniCBOpen", "Show Open Issues", true);
  web::Button& UniBShowIssues = make<web::Button>(UniPanelSelectIssues, "UniBShowIssues", "Show Issues");
  web::Button& UniBExcel = make<web::Button>(UniPanelSelectIssues, "UniBExcel", "Excel Export");
  web::Panel& UniPanelAddIssue = make<web::Panel>(UniTSIncidents, "UniPanelAddIssue");
  web::Memo& UniIssueDescription = make<web::Memo>(UniPanelAddIssue, "UniIssueDescription");
  web::Button& UniBAddIssue = make<web::Button>(UniPanelAddIssue, "UniBAddIssue", "Add Issue");
  web::Button& UniButtonCancel = make<web::Button>(UniPanelAddIssue, "UniButtonCancel", "Cancel");
  // A second page control, nested in the UniTSIncidents tab and holding the list and detail tabs,
  // apart from UniPCMain.
  web::PageControl& UniPCIncidents = make<web::PageControl>(UniTSIncidents, "UniPCIncidents");
  web::TabSheet& UniTSList = make<web::TabSheet>(UniPCIncidents, "UniTSList", "Incidents Reported");
  web::DBGrid& UniDBGridIssues = make<web::DBGrid>(UniTSList, "UniDBGridIssues");
  web::TabSheet& UniTSDetail = make<web::TabSheet>(UniPCIncidents, "UniTSDetail", "Incident Detail");
  web::Panel& UniPanelProgress = make<web::Panel>(UniTSDetail, "UniPanelProgress");
  // These are declared as plain web::CheckBox, not data-bound controls, whatever the DB in their
  // names says. FlagClick takes one of these boxes with a flag name, so one method can serve every
  // progress flag.
  web::CheckBox& UniDBCBAssigned = make<web::CheckBox>(UniPanelProgress, "UniDBCBAssigned", "Asigned to Programmer");
  web::CheckBox& UniDBCBDuplicated = make<web::CheckBox>(UniPanelProgress, "UniDBCBDuplicated", " Issue Duplicated");
  web::CheckBox& UniDBCBProgramming = make<web::CheckBox>(UniPanelProgress, "UniDBCBProgramming", " Programming");
  web::CheckBox& UniDBCBProgrammingComplete =
      make<web::CheckBox>(UniPanelProgress, "UniDBCBProgrammingComplete", " Programming Complete");
  web::CheckBox& UniCBClosedFlag = make<web::CheckBox>(UniPanelProgress, "UniCBClosedFlag", " Closed");
  // An ordinary web::Edit, not a data-bound control.
  web::Edit& UniDBEIssueNo = make<web::Edit>(UniPanelProgress, "UniDBEIssueNo");
  web::Panel& UniPanelCommentsHeader = make<web::Panel>(UniTSDetail, "UniPanelCommentsHeader");
  web::Label& UniLabelRSComments = make<web::Label>(UniPanelCommentsHeader, "UniLabelRSComments", "Brindlework Comments");
  web::Button& UniBAddNewRSComment = make<web::Button>(UniPanelCommentsHeader, "UniBAddNewRSComment", "Add Comment");
  web::Label& UniLabelCustComments = make<web::Label>(UniPanelCommentsHeader, "UniLabelCustComments", "Customer Comments");
  web::Button& UniBAddComment = make<web::Button>(UniPanelCommentsHeader, "UniBAddComment", "Add Comment");
  web::Panel& UniPanelComments = make<web::Panel>(UniTSDetail, "UniPanelComments");
  web::Panel& UniPanelRS = make<web::Panel>(UniPanelComments, "UniPanelRS");
  // Each comment side has a log memo, an entry memo and an add button. ShowEntry and AddComment
  // take the entry memo and button as parameters, and AddComment a side name too, so the same code
  // can serve this RS panel and the Cust panel below.
  web::Memo& UniDBMemoRSComments = make<web::Memo>(UniPanelRS, "UniDBMemoRSComments");
  web::Memo& UniMemoRSEntry = make<web::Memo>(UniPanelRS, "UniMemoRSEntry");
  web::Button& UniBAddRSComment = make<web::Button>(UniPanelRS, "UniBAddRSComment", "Add New  Comments to Comments Body");
  web::Panel& UniPanelCust = make<web::Panel>(UniPanelComments, "UniPanelCust");
  web::Memo& UniDBMemoCustComments = make<web::Memo>(UniPanelCust, "UniDBMemoCustComments");
  web::Memo& UniMemoCustEntry = make<web::Memo>(UniPanelCust, "UniMemoCustEntry");
  web::Button& UniButtonAddComment = make<web::Button>(UniPanelCust, "UniButtonAddComment", "Add New  Comments to Comments Body");
  // ---- Setup
  web::TabSheet& UniTSSetup = make<web::TabSheet>(UniPCMain, "UniTSSetup", "Setup");
  web::Label& UniLabelParam = make<web::Label>(UniTSSetup, "UniLabelParam", "Current Selection is Scope");
  // SetupGridClick takes the grid and a label text, so one method can serve all three code grids.
  web::DBGrid& UniGridSeverity = make<web::DBGrid>(UniTSSetup, "UniGridSeverity");
  web::DBGrid& UniGridType = make<web::DBGrid>(UniTSSetup, "UniGridType");
  web::DBGrid& UniGridScope = make<web::DBGrid>(UniTSSetup, "UniGridScope");
  // ---- SP Parameters
  web::TabSheet& UniTSParams = make<web::TabSheet>(UniPCMain, "UniTSParams", "SP Parameters");
  web::Memo& UniMemoLog = make<web::Memo>(UniTSParams, "UniMemoLog");

  // ---- work menu
  web::PopupMenu& UniPopupMenu1 = make<web::PopupMenu>("UniPopupMenu1");
  // Programming1 and UserSupport1 are children of StartWork1, and WaitForCust and
  // WaitingforBrindlework1 are children of UpdateStatus1. StartWork and UpdateStatus take the
  // choice as strings, so one method per submenu can serve both of its items.
  web::MenuItem& StartWork1 = make<web::MenuItem>(UniPopupMenu1, "StartWork1", "Start Work");
  web::MenuItem& Programming1 = make<web::MenuItem>(StartWork1, "Programming1", "Programming");
  web::MenuItem& UserSupport1 = make<web::MenuItem>(StartWork1, "UserSupport1", "User Support");
  web::MenuItem& EndWork1 = make<web::MenuItem>(UniPopupMenu1, "EndWork1", "End Work");
  web::MenuItem& CloseIncident1 = make<web::MenuItem>(UniPopupMenu1, "CloseIncident1", "Close Incident");
  web::MenuItem& UpdateStatus1 = make<web::MenuItem>(UniPopupMenu1, "UpdateStatus1", "update Status");
  web::MenuItem& WaitForCust = make<web::MenuItem>(UpdateStatus1, "WaitForCust", "Waiting for Customer");
  web::MenuItem& WaitingforBrindlework1 = make<web::MenuItem>(UpdateStatus1, "WaitingforBrindlework1", "Waiting for Brindlework");

  // ---- datasets
  data::StoredProc UniSPIssues;
  // Each dataset is declared before the DataSource that takes its address. It is therefore built
  // before that source and destroyed after it; reordering the members would reverse both.
  data::DataSource UniDSIssues{&UniSPIssues};
  data::Query UniTableIncidentDetail;
  data::Table UniTableSeverity, UniTableType, UniTableScope;
  data::DataSource UniDSSeverity{&UniTableSeverity}, UniDSType{&UniTableType}, UniDSScope{&UniTableScope};

  // ---- operations
  void UniBShowIssuesClick();
  void UniCBEverythingChange();
  void ReadDetail();   // the detail row of the current list row, into the detail page

 private:
  void UniFormBeforeShow();
  void UniButtonNewClick();
  void UniBAddIssueClick();
  void UniButtonCancelClick();
  void ShowFilterControls(bool show);
  void UniDBGridIssuesTitleClick(int col, const std::string& fieldName);
  void UniPanelTopClick();
  void UniEAccessCodeChange();
  void SetupGridClick(web::DBGrid& grid, const char* label);
  void FlagClick(web::CheckBox& box, const char* flag);
  void ColourFlags();
  void ShowEntry(web::Memo& entry, web::Button& add);
  void AddComment(const char* side, web::Memo& entry, web::Button& add);
  // A question, a work type and a note are passed as strings, so each Start Work item can give its
  // own text to one method.
  void StartWork(const std::string& question, const std::string& workType, const std::string& note);
  void CloseIncident1Click();
  void UpdateStatus(const std::string& status);
  int currentIssueOfList();
  void OpenWorkMenu(int x, int y);
  bool loadingDetail_ = false;
};

TMainFormActivity& MainFormActivity();
