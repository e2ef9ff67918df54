// Category Set Wizard: sets up a company's item catalogue in bulk. The Templates tab names one
// category, its subcategories and the templates every subcategory gets, and creates the whole
// set; Review Progress lists the company's sets, where ticked rows are filled in (the fill-in
// tab), linked to a compound template or deleted. Each tab shows an instruction text of the
// company's; only employee 1, the deployment's first administrator, edits those.
//
// Reached through the hub's "Setup Wizard" item.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

// The form owns every dataset and control as a member, and make<> builds each control and hands
// back a reference. Members are initialised in declaration order and each make<> call names its
// parent, so a parent must be declared above its children. The public handlers are the form's
// event entry points, and the private helpers serve them.
class TUniFWizard : public web::Form {
 public:
  // Takes the session that the datasets below connect through; explicit keeps a Session from being
  // turned into a form implicitly.
  explicit TUniFWizard(web::Session& s);

  // ---- form fields
  std::string AscDesc = "D";
  // Starts as Category_Name, paired with the AscDesc value declared on the line above.
  std::string SortFieldname = "Category_Name";
  int Catid = 0, Subcatid = 0, Templateid = 0;
  int LastTemplateLinked = 0;

  // ---- datasets (session connection)
  data::Table UniTableWizard;
  // Seven stored procedures. UniSPProgress is also the dataset behind UniDSProgress, so what it
  // returns is what controls bound to that source see.
  data::StoredProc UniSPAddCatSet, UniSPReset, UniSPProgress, UniSPDetailFill, UniSPUpdateLinked, UniSPDelTemplate,
      UniSPSalesUOM;
  data::Query UniQCategory, UniQSubCat, UniQTemplate, UniQCompounds, UniQueryUOM, UniQSalesUOM, UniQLabel,
      UniQR2Verbage, UniQR2Condition, UniQR2Function;
  // Each source is bound at construction to a dataset declared above it. UniDSProgress and
  // UniDSSalesUOM sit on stored procedures, and the latter reads UniSPSalesUOM, not the query
  // UniQSalesUOM, which has no source of its own here.
  data::DataSource UniDSWizard{&UniTableWizard}, UniDSProgress{&UniSPProgress}, UniDSCategory{&UniQCategory},
      UniDSSubCat{&UniQSubCat}, UniDSTemplate{&UniQTemplate}, UniDSCompounds{&UniQCompounds},
      UniDSUOM{&UniQueryUOM}, UniDSSalesUOM{&UniSPSalesUOM}, UniDSLabel{&UniQLabel},
      UniDSR2Verbage{&UniQR2Verbage}, UniDSR2Condition{&UniQR2Condition}, UniDSR2Function{&UniQR2Function};

  // ---- above the tabs
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  // The form's one navigator sits outside the tabs, so it stays on screen whichever tab is active
  // while moving through whatever dataset OpenMetadata last gave it.
  web::DBNavigator& UniDBNavigator1 = make<web::DBNavigator>(UniPTop, "UniDBNavigator1");
  web::CheckBox& UniCBR2Required = make<web::CheckBox>(UniPTop, "UniCBR2Required", "R2V3 Required", true);

  // Parent of the five top-level tab sheets declared next; UniPCTopWizardChange runs when the
  // active tab changes.
  web::PageControl& UniPCTopWizard = make<web::PageControl>("UniPCTopWizard");
  web::TabSheet& UniPCStart = make<web::TabSheet>(UniPCTopWizard, "UniPCStart", "Start");
  web::TabSheet& UniTSTemplates = make<web::TabSheet>(UniPCTopWizard, "UniTSTemplates", "Templates");
  web::TabSheet& UniTSProgress = make<web::TabSheet>(UniPCTopWizard, "UniTSProgress", "Review Progress");
  web::TabSheet& UniTSFillIn = make<web::TabSheet>(UniPCTopWizard, "UniTSFillIn", "Fill in Missing Values");
  web::TabSheet& UniTSMetaData = make<web::TabSheet>(UniPCTopWizard, "UniTSMetaData", "Metadata");

  // ---- Start
  web::DBHtmlMemo& UniDBHTMLInstructions1 = make<web::DBHtmlMemo>(UniPCStart, "UniDBHTMLInstructions1");
  // Handled by UniBNextClick; apart from the instruction memo, it is the Start tab's only control.
  web::Button& UniBNext = make<web::Button>(UniPCStart, "UniBNext", "Next");

  // ---- Templates
  web::DBHtmlMemo& UniDBHTMLInstructions2 = make<web::DBHtmlMemo>(UniTSTemplates, "UniDBHTMLInstructions2");
  // Takes a single name, while the subcategory and template groups beside it build lists.
  web::Edit& UniECategoryName = make<web::Edit>(UniTSTemplates, "UniECategoryName");
  web::Panel& UniPLists = make<web::Panel>(UniTSTemplates, "UniPLists");
  web::GroupBox& UniGBSubcat = make<web::GroupBox>(UniPLists, "UniGBSubcat", "Add to Subcategory Name List");
  web::Edit& UniESubCategoryNames = make<web::Edit>(UniGBSubcat, "UniESubCategoryNames");
  web::Button& UniBAddSubcat = make<web::Button>(UniGBSubcat, "UniBAddSubcat", "Add to List");
  web::ListBox& UniLBSubcatNames = make<web::ListBox>(UniGBSubcat, "UniLBSubcatNames");
  web::GroupBox& UniGBTemplates = make<web::GroupBox>(UniPLists, "UniGBTemplates", "Add to Template Name List");
  web::Edit& UniENewTemplateName = make<web::Edit>(UniGBTemplates, "UniENewTemplateName");
  // The items run Simple, Composite, Compounded, Assay, Placeholder, Service, but UniCBTempType on
  // the fill-in tab swaps Assay and Service. An index therefore means different types in the two
  // combos: index 3 is Assay here and Service there.
  web::ComboBox& UniCBType = make<web::ComboBox>(
      UniGBTemplates, "UniCBType",
      std::vector<std::string>{"Simple", "Composite", "Compounded", "Assay", "Placeholder", "Service"});
  web::Button& UniBAddToTemplateList = make<web::Button>(UniGBTemplates, "UniBAddToTemplateList", "Add to List");
  web::ListBox& UniLBTemplates = make<web::ListBox>(UniGBTemplates, "UniLBTemplates");
  web::Panel& UniPTemplateButtons = make<web::Panel>(UniTSTemplates, "UniPTemplateButtons");
  // Handled by UniBSubmitScreenClick; the three clear buttons after it each have their own
  // handler.
  web::Button& UniBSubmitScreen = make<web::Button>(UniPTemplateButtons, "UniBSubmitScreen", "Submit Screen Data");
  web::Button& UniBClearAll = make<web::Button>(UniPTemplateButtons, "UniBClearAll", "Clear All");
  web::Button& UniBClearTemplates = make<web::Button>(UniPTemplateButtons, "UniBClearTemplates", "Clear Templates");
  web::Button& UniBClearSubcat = make<web::Button>(UniPTemplateButtons, "UniBClearSubcat", "Clear Subcategories");

  // ---- Review Progress
  web::Panel& UniPProgressTop = make<web::Panel>(UniTSProgress, "UniPProgressTop");
  web::Button& UniBStartOver = make<web::Button>(UniPProgressTop, "UniBStartOver", "Start Over");
  web::Button& UniBRefreshGrid = make<web::Button>(UniPProgressTop, "UniBRefreshGrid", "Refresh Grid");
  // This box and UniCBExcludeAuto are created with a trailing true argument that UniCBShowLinked
  // below omits.
  web::CheckBox& UniCBWizardOnly = make<web::CheckBox>(UniPProgressTop, "UniCBWizardOnly", "Only Show Wizard Values", true);
  web::CheckBox& UniCBExcludeAuto = make<web::CheckBox>(UniPProgressTop, "UniCBExcludeAuto", "Exclude Autocreated", true);
  web::CheckBox& UniCBShowLinked = make<web::CheckBox>(UniPProgressTop, "UniCBShowLinked", "Show Linked Compound");
  web::Panel& UniPFilters = make<web::Panel>(UniTSProgress, "UniPFilters");
  // Each of the three filter lookups has its own CloseUp handler: category, subcategory and
  // template.
  web::DBLookupComboBox& UniDBLCBCategory = make<web::DBLookupComboBox>(UniPFilters, "UniDBLCBCategory");
  web::DBLookupComboBox& UniDBLCBSubCat = make<web::DBLookupComboBox>(UniPFilters, "UniDBLCBSubCat");
  web::DBLookupComboBox& UniDBLCBTemplate = make<web::DBLookupComboBox>(UniPFilters, "UniDBLCBTemplate");
  web::DBGrid& UniDBGProgress = make<web::DBGrid>(UniTSProgress, "UniDBGProgress");
  web::Panel& UniPCompounds = make<web::Panel>(UniTSProgress, "UniPCompounds");
  web::DBGrid& UniDBGCompounds = make<web::DBGrid>(UniPCompounds, "UniDBGCompounds");
  // Holds the View Template, Link to Compound and Delete Template items, each handled by the Click
  // method of the same name.
  web::PopupMenu& UniPopupMenu1 = make<web::PopupMenu>("UniPopupMenu1");
  web::MenuItem& ViewTemplate1 = make<web::MenuItem>(UniPopupMenu1, "ViewTemplate1", "View Template");
  web::MenuItem& LinktoCompound1 = make<web::MenuItem>(UniPopupMenu1, "LinktoCompound1", "Link to Compound");
  web::MenuItem& DeleteTemplate1 = make<web::MenuItem>(UniPopupMenu1, "DeleteTemplate1", "Delete Template");
  // Holds only Confirm Link, kept apart from LinktoCompound1 in UniPopupMenu1.
  web::PopupMenu& UniPopupMenu2 = make<web::PopupMenu>("UniPopupMenu2");
  web::MenuItem& ConfirmLink1 = make<web::MenuItem>(UniPopupMenu2, "ConfirmLink1", "Confirm Link");

  // ---- fill-in tab
  web::DBHtmlMemo& UniDBHTMLInstructions3 = make<web::DBHtmlMemo>(UniTSFillIn, "UniDBHTMLInstructions3");
  web::Panel& UniPUnits = make<web::Panel>(UniTSFillIn, "UniPUnits");
  web::DBLookupComboBox& UniDBLCBUOM = make<web::DBLookupComboBox>(UniPUnits, "UniDBLCBUOM");
  web::DBLookupComboBox& UniDBLCBSalesUOM = make<web::DBLookupComboBox>(UniPUnits, "UniDBLCBSalesUOM");
  web::DBLookupComboBox& UniDBLCBBarcode = make<web::DBLookupComboBox>(UniPUnits, "UniDBLCBBarcode");
  web::Panel& UniPNumbers = make<web::Panel>(UniTSFillIn, "UniPNumbers");
  // These five numeric edits start with the text 0 rather than empty.
  web::Edit& UniETargetValue = make<web::Edit>(UniPNumbers, "UniETargetValue", "0");
  web::Edit& UniEWeight = make<web::Edit>(UniPNumbers, "UniEWeight", "0");
  web::Edit& UniETare = make<web::Edit>(UniPNumbers, "UniETare", "0");
  web::Edit& UniEProcess = make<web::Edit>(UniPNumbers, "UniEProcess", "0");
  web::Edit& UniECarbon = make<web::Edit>(UniPNumbers, "UniECarbon", "0");
  web::Panel& UniPTexts = make<web::Panel>(UniTSFillIn, "UniPTexts");
  web::ComboBox& UniCBScrap = make<web::ComboBox>(
      UniPTexts, "UniCBScrap", std::vector<std::string>{"Not Set", "Scrap", "Resale", "Evaluate"});
  web::DBLookupComboBox& UniDBLCBVerbage = make<web::DBLookupComboBox>(UniPTexts, "UniDBLCBVerbage");
  web::DBLookupComboBox& UniDBLCBCosmetic = make<web::DBLookupComboBox>(UniPTexts, "UniDBLCBCosmetic");
  web::DBLookupComboBox& UniDBLCBR2Function = make<web::DBLookupComboBox>(UniPTexts, "UniDBLCBR2Function");
  web::Panel& UniPFlags = make<web::Panel>(UniTSFillIn, "UniPFlags");
  web::CheckBox& UniCBIncoming = make<web::CheckBox>(UniPFlags, "UniCBIncoming", "Incoming for Mass Balance", true);
  web::CheckBox& UniCBOutgoing = make<web::CheckBox>(UniPFlags, "UniCBOutgoing", "Outgoing for Mass Balance", true);
  // The item order differs from UniCBType on the Templates tab, where Assay and Service trade
  // places, so an index taken from one combo must not be used in the other.
  web::ComboBox& UniCBTempType = make<web::ComboBox>(
      UniPFlags, "UniCBTempType",
      std::vector<std::string>{"Simple", "Composite", "Compounded", "Service", "Placeholder", "Assay"});
  web::ComboBox& UniCBData =
      make<web::ComboBox>(UniPFlags, "UniCBData", std::vector<std::string>{"Non Data", "Non Data Pre-sanitized"});
  web::Panel& UniPName = make<web::Panel>(UniTSFillIn, "UniPName");
  web::Edit& UniETemplateName = make<web::Edit>(UniPName, "UniETemplateName");
  // Captioned Overwrite Existing Values; the caption, not the member name, is what the user reads
  // when deciding on a tick.
  web::CheckBox& UniCBNoOverWrite = make<web::CheckBox>(UniPName, "UniCBNoOverWrite", "Overwrite Existing Values", true);
  web::Button& UniBUpdateMissing = make<web::Button>(UniPName, "UniBUpdateMissing", "Update Templates");

  // ---- Metadata: the company's vehicles, sort levels and roles; the navigator works on the table
  // whose sub-tab was opened last.
  data::Query UniTTrucks, UniTSortLev, UniTRoles;
  // Bound at construction to the three queries on the line above; OpenMetadata takes a query
  // together with its matching source.
  data::DataSource UniDSTrucks{&UniTTrucks}, UniDSSortLev{&UniTSortLev}, UniDSRoles{&UniTRoles};
  web::DBHtmlMemo& UniDBHTMLInstructions4 = make<web::DBHtmlMemo>(UniTSMetaData, "UniDBHTMLInstructions4");
  // Six sub-tabs, and UniPCMetaDataChange runs when the user switches among them. Only Trucks,
  // Sort Levels and Roles have a query declared above.
  web::PageControl& UniPCMetaData = make<web::PageControl>(UniTSMetaData, "UniPCMetaData");
  web::TabSheet& UniTSTrucks = make<web::TabSheet>(UniPCMetaData, "UniTSTrucks", "Trucks");
  // UniTabSheet1 is the Sort Levels tab; its edit panel and grid follow as UniPSortEdit and
  // UniDBGSortLev.
  web::TabSheet& UniTabSheet1 = make<web::TabSheet>(UniPCMetaData, "UniTabSheet1", "Sort Levels");
  web::TabSheet& UniTSRoles = make<web::TabSheet>(UniPCMetaData, "UniTSRoles", "Roles");
  web::TabSheet& UniTSChecklists = make<web::TabSheet>(UniPCMetaData, "UniTSChecklists", "Checklists");
  web::TabSheet& UniTSTraining = make<web::TabSheet>(UniPCMetaData, "UniTSTraining", "Training Courses");
  web::TabSheet& UniTSCommute = make<web::TabSheet>(UniPCMetaData, "UniTSCommute", "Commute");
  web::Panel& UniPTruckEdit = make<web::Panel>(UniTSTrucks, "UniPTruckEdit");
  web::DBEdit& UniDBEVehName = make<web::DBEdit>(UniPTruckEdit, "UniDBEVehName");
  web::DBEdit& UniDBEVehType = make<web::DBEdit>(UniPTruckEdit, "UniDBEVehType");
  web::DBEdit& UniDBECapacity = make<web::DBEdit>(UniPTruckEdit, "UniDBECapacity");
  web::DBEdit& UniDBEMaxPickups = make<web::DBEdit>(UniPTruckEdit, "UniDBEMaxPickups");
  web::DBComboBox& UniDBCBStatus = make<web::DBComboBox>(UniPTruckEdit, "UniDBCBStatus");
  web::DBEdit& UniDBEMileage = make<web::DBEdit>(UniPTruckEdit, "UniDBEMileage");
  web::DBDatePicker& UniDBDTPDate = make<web::DBDatePicker>(UniPTruckEdit, "UniDBDTPDate");
  web::DBGrid& UniDBGVehicle = make<web::DBGrid>(UniTSTrucks, "UniDBGVehicle");
  web::Panel& UniPSortEdit = make<web::Panel>(UniTabSheet1, "UniPSortEdit");
  web::DBEdit& UniDBESortName = make<web::DBEdit>(UniPSortEdit, "UniDBESortName");
  web::DBEdit& UniDBESortDisplay = make<web::DBEdit>(UniPSortEdit, "UniDBESortDisplay");
  web::DBEdit& UniDBESortOrder = make<web::DBEdit>(UniPSortEdit, "UniDBESortOrder");
  // Change is handled by UniCBMyLocChange; the Roles tab has its own box, UniCBMyLocOnly, with a
  // separate handler.
  web::CheckBox& UniCBMyLoc = make<web::CheckBox>(UniPSortEdit, "UniCBMyLoc", "Show My Location Only");
  web::DBGrid& UniDBGSortLev = make<web::DBGrid>(UniTabSheet1, "UniDBGSortLev");
  web::Panel& UniPRoleEdit = make<web::Panel>(UniTSRoles, "UniPRoleEdit");
  web::DBEdit& UniDBERoleName = make<web::DBEdit>(UniPRoleEdit, "UniDBERoleName");
  web::DBEdit& UniDBEInternalCost = make<web::DBEdit>(UniPRoleEdit, "UniDBEInternalCost");
  web::DBEdit& UniDBEBillingCost = make<web::DBEdit>(UniPRoleEdit, "UniDBEBillingCost");
  web::DBMemo& UniDBMRoleDesc = make<web::DBMemo>(UniPRoleEdit, "UniDBMRoleDesc");
  web::CheckBox& UniCBMyLocOnly = make<web::CheckBox>(UniPRoleEdit, "UniCBMyLocOnly", "Show My Location Only");
  web::DBGrid& UniDBGRoles = make<web::DBGrid>(UniTSRoles, "UniDBGRoles");
  // These two controls are placed on the Training Courses tab.
  web::DBEdit& UniDBEVehName2 = make<web::DBEdit>(UniTSTraining, "UniDBEVehName2");
  web::DBGrid& UniDBGVehicle2 = make<web::DBGrid>(UniTSTraining, "UniDBGVehicle2");

  // ---- handlers
  void UniFormBeforeShow();
  void UniPCTopWizardChange();
  void UniBAddSubcatClick();
  void UniBAddToTemplateListClick();
  void UniBClearAllClick();
  void UniBClearSubcatClick();
  void UniBClearTemplatesClick();
  void UniBSubmitScreenClick();
  void UniBRefreshGridClick();
  void UniBStartOverClick();
  void UniDBLCBCategoryCloseUp();
  void UniDBLCBSubCatCloseUp();
  void UniDBLCBTemplateCloseUp();
  void UniDBGProgressTitleClick(const std::string& fieldName);
  // Fires when UniSPProgress, the dataset UniDSProgress draws from, moves to another row.
  void UniSPProgressAfterScroll();
  void UniCBShowLinkedChange();
  // Runs before UniQCompounds executes, while its statement and parameters can still be changed.
  void UniQCompoundsBeforeExecute();
  void ViewTemplate1Click();
  void LinktoCompound1Click();
  void ConfirmLink1Click();
  void DeleteTemplate1Click();
  void UniBUpdateMissingClick();
  void UniBNextClick();
  void UniPCMetaDataChange();
  void UniCBMyLocChange();
  void UniCBMyLocOnlyChange();

 private:
  // Runs the review procedure with its parameters as they stand.
  void RunProgress();
  void CloseCatalogueLists();
  // Hooked to UniTableWizard, the table behind UniDSWizard, before a record is written.
  void UniTableWizardBeforeWrite();
  void NavigateInstructions();
  // Opens a metadata table (its statement chosen anew) and points the navigator at it.
  void OpenMetadata(data::Query& table, data::DataSource& source);
  void StampMetadata(data::Dataset& table, bool role);
  void RefuseDeleteInUse(data::Dataset& table);
};

// Returns a reference, so no form object is copied to the caller.
TUniFWizard& UniFWizard();
