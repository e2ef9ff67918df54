// Chart of Accounts: the company's account categories under the four account types, their
// sub-categories, and the accounts with their opening balances and flags. Opened from the
// accounting main form's "Show Detail".
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// Members are initialised in declaration order, so each control's parent, passed to make, must be
// declared above it. Moving UniPTop below its two edits would hand make a panel that is not yet
// constructed.
class TUniFCofA : public web::Form {
 public:
  // Builds the form for one web session.
  explicit TUniFCofA(web::Session& s);

  // ---- form fields: the account, category and sub-category of the last row touched
  int CofA = 0, Cat = 0, Subcat = 0;
  // These are members, so their values carry from one handler call to the next. All three start
  // empty.
  std::string AccType, SortFieldname, AscDesc;

  // ---- data
  data::Query UniQACTypes, UniQCat, UniQSub;
  // Of these four procedures, only UniSPCofA gets a data source below. The other three are bound
  // to no control.
  data::StoredProc UniSPCofA, UniSPCategory, UniSPSubcat, UniSPAddModCoA;
  // Each source is tied to the dataset in its braces. UniDSCofA wraps a stored procedure rather
  // than a query.
  data::DataSource UniDSACTypes{&UniQACTypes}, UniDSCat{&UniQCat}, UniDSSub{&UniQSub}, UniDSCofA{&UniSPCofA};

  // ---- top: the current row's type and category
  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Edit& UniEAcType = make<web::Edit>(UniPTop, "UniEAcType");
  web::Edit& UniEAcCat = make<web::Edit>(UniPTop, "UniEAcCat");

  // Two tabs: the grid with its floating panels, and the detail editor for one account.
  web::PageControl& UniPCCofA = make<web::PageControl>("UniPCCofA");
  web::TabSheet& UniTSGrid = make<web::TabSheet>(UniPCCofA, "UniTSGrid", "C of A Grid");
  web::TabSheet& UniTSDetail = make<web::TabSheet>(UniPCCofA, "UniTSDetail", "C of A Detail");

  // ---- "C of A Grid"
  web::DBGrid& UniDBGCofA = make<web::DBGrid>(UniTSGrid, "UniDBGCofA");
  // Both floating panels are children of the grid tab. The controls declared after each panel are
  // created inside it.
  web::FloatingPanel& UniPCategory = make<web::FloatingPanel>(UniTSGrid, "UniPCategory", "Add Category");
  web::ComboBox& UniCBAcType = make<web::ComboBox>(UniPCategory, "UniCBAcType");
  web::Edit& UniECategory = make<web::Edit>(UniPCategory, "UniECategory");
  web::Button& UniBSubmit = make<web::Button>(UniPCategory, "UniBSubmit", "Submit");
  web::Button& UniBCancelCategory = make<web::Button>(UniPCategory, "UniBCancelCategory", "Cancel");
  web::FloatingPanel& UniPSubCategory = make<web::FloatingPanel>(UniTSGrid, "UniPSubCategory", "Add Subcategory");
  web::Edit& UniEAccType = make<web::Edit>(UniPSubCategory, "UniEAccType");
  web::Edit& UniEditCategory = make<web::Edit>(UniPSubCategory, "UniEditCategory");
  // Existing sub-categories of the category (each with its id), or a new name typed in.
  web::ComboBox& UniDBLCBSub = make<web::ComboBox>(UniPSubCategory, "UniDBLCBSub");
  web::Button& UniBSaveChanges = make<web::Button>(UniPSubCategory, "UniBSaveChanges", "Submit");
  web::Button& UniBCancelSub = make<web::Button>(UniPSubCategory, "UniBCancelSub", "Cancel");

  // The menu is created with no parent control. Its six items give an add and an edit for each of
  // category, subcategory and account.
  web::PopupMenu& UniPOPMenu = make<web::PopupMenu>("UniPOPMenu");
  web::MenuItem& AddCategory1 = make<web::MenuItem>(UniPOPMenu, "AddCategory1", "Add Category");
  web::MenuItem& EditCategory1 = make<web::MenuItem>(UniPOPMenu, "EditCategory1", "Edit Category");
  web::MenuItem& AddSubcategory1 = make<web::MenuItem>(UniPOPMenu, "AddSubcategory1", "Add Subcategory");
  web::MenuItem& EditSubcategory1 = make<web::MenuItem>(UniPOPMenu, "EditSubcategory1", "Edit Subcategory");
  web::MenuItem& AddNewCofA1 = make<web::MenuItem>(UniPOPMenu, "AddNewCofA1", "Add New C of A");
  web::MenuItem& EditCofA1 = make<web::MenuItem>(UniPOPMenu, "EditCofA1", "Edit C of A");

  // ---- "C of A Detail"
  web::Panel& UniPDetail = make<web::Panel>(UniTSDetail, "UniPDetail");
  // One lookup per level, in the same order as the form fields: type, category, sub-category.
  web::DBLookupComboBox& UniDBLCBAcType = make<web::DBLookupComboBox>(UniPDetail, "UniDBLCBAcType");
  web::DBLookupComboBox& UniDBLCBCofACat = make<web::DBLookupComboBox>(UniPDetail, "UniDBLCBCofACat");
  web::DBLookupComboBox& UniDBLCBCofASub = make<web::DBLookupComboBox>(UniPDetail, "UniDBLCBCofASub");
  web::Edit& UniEDescription = make<web::Edit>(UniPDetail, "UniEDescription");
  web::Edit& UniEFullDesc = make<web::Edit>(UniPDetail, "UniEFullDesc");
  // The opening balance starts as the text "0", not as empty text.
  web::Edit& UniEOpenBal = make<web::Edit>(UniPDetail, "UniEOpenBal", "0");
  web::CheckBox& UniCBTaxAC = make<web::CheckBox>(UniPDetail, "UniCBTaxAC", "Tax Account?");
  web::CheckBox& UniCBDiscountAC = make<web::CheckBox>(UniPDetail, "UniCBDiscountAC", "Discount Account?");
  web::CheckBox& UniCBSalesAC = make<web::CheckBox>(UniPDetail, "UniCBSalesAC", "Sales Account?");
  // Credit is the only box made with a fourth argument, true; Debit and the others use the
  // default.
  web::CheckBox& UniCBCredit = make<web::CheckBox>(UniPDetail, "UniCBCredit", "Credit", true);
  web::CheckBox& UniCBDebit = make<web::CheckBox>(UniPDetail, "UniCBDebit", "Debit");
  web::CheckBox& UniCBZORVLink = make<web::CheckBox>(UniPDetail, "UniCBZORVLink", "Link to ZORV?");
  web::Edit& UniEShowType = make<web::Edit>(UniPDetail, "UniEShowType");
  web::Edit& UniEShowCat = make<web::Edit>(UniPDetail, "UniEShowCat");
  web::Edit& UniEShowSub = make<web::Edit>(UniPDetail, "UniEShowSub");
  web::Button& UniBNew = make<web::Button>(UniPDetail, "UniBNew", "Add New");
  web::Button& UniBCoaSubmit = make<web::Button>(UniPDetail, "UniBCoaSubmit", "Submit");

  // ---- operations
  void RunChartList();
  void OpenLists();

  // ---- handlers
  void UniFormCreate();
  void UniFormBeforeShow();
  void UniSPCofAAfterScroll();
  // Receives the mouse button and the pointer position.
  void UniDBGCofAMouseDown(web::MouseButton b, int x, int y);
  void UniDBGCofACellClick();
  // Receives both the column index and the field name of the clicked title.
  void UniDBGCofATitleClick(int col, const std::string& fieldName);
  void AddCategory1Click();
  void EditCategory1Click();
  void UniBSubmitClick();
  void AddSubcategory1Click();
  void EditSubcategory1Click();
  void LookupCloseUp();
  void UniBSaveChangesClick();
  void UniBNewClick();
  void UniBCoaSubmitClick();

 private:
  // These are private, so only the form's own methods can call them.
  void buildLayout();
  void showListPositions();
  void fillDetail();
  void openSubCategoryPanel(bool edit);
  bool haveRow();
  std::string rowText(const char* field);
};

// Free accessor with no session parameter that returns the form by reference.
TUniFCofA& UniFCofA();
