// Route maintenance: the company's collection routes, each route's pickup rule (weekly, monthly,
// quarterly, yearly, twice monthly or every other month), the customers on a route, new routes
// and moving a customer from one route to another.
#pragma once

#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/session.h"

// "1st" gives 1, "3rd" 3, "21st" 21; an empty text or one that is no number gives 0.
int OrdinalToNumber(const std::string& text);

// Every control is created by make<> in a default member initializer, and these run in declaration
// order before the constructor body. A control's parent must therefore be declared above it, as
// the page control is above its three tab sheets and each panel is above its combos.
class TUniFRoutes : public web::Form {
 public:
  // Takes the session the form belongs to; by the time the constructor body runs, every member
  // control has already been made.
  explicit TUniFRoutes(web::Session& s);

  // ---- form state
  std::string AscDesc, Fieldname;
  int Customerid = 0;
  bool FLoadingDetail = false;
  // The schedule form's ShowRouteDetail sets this to true only around its setChecked loop over
  // typeBoxes() and sets it back to false right after that loop.
  bool SettingBoxes = false;   // the form itself is ticking or unticking the type boxes

  // Created without a parent; the three tab sheets below name it as theirs, in the order Routes,
  // Route Timing, Route Members.
  web::PageControl& UniPageControl1 = make<web::PageControl>("UniPageControl1");

  // ---- "Routes"
  web::TabSheet& UniTSRoutes = make<web::TabSheet>(UniPageControl1, "UniTSRoutes", "Routes");
  // The trailing true makes All Facilities start ticked; Just Mine is made without it and starts
  // unticked.
  web::CheckBox& UniCBAllFacilities = make<web::CheckBox>(UniTSRoutes, "UniCBAllFacilities", "All Facilities", true);
  web::CheckBox& UniCBJustMine = make<web::CheckBox>(UniTSRoutes, "UniCBJustMine", "Just Mine");
  web::Button& UniBAddRoute = make<web::Button>(UniTSRoutes, "UniBAddRoute", "Add Route");
  web::Label& UniLRouteName = make<web::Label>(UniTSRoutes, "UniLRouteName");
  web::DBGrid& UniDBGridRoutes = make<web::DBGrid>(UniTSRoutes, "UniDBGridRoutes");
  // Parent of the four new-route controls below: the name edit, the vehicle lookup, the
  // active-from date and Submit.
  web::Panel& UniPNewRoute = make<web::Panel>(UniTSRoutes, "UniPNewRoute", "New Route");
  web::Edit& UniENewRouteName = make<web::Edit>(UniPNewRoute, "UniENewRouteName");
  web::DBLookupComboBox& UniDBLCBVehicle = make<web::DBLookupComboBox>(UniPNewRoute, "UniDBLCBVehicle");
  web::DatePicker& UniDTPActiveFrom = make<web::DatePicker>(UniPNewRoute, "UniDTPActiveFrom");
  web::Button& UniBSubmit = make<web::Button>(UniPNewRoute, "UniBSubmit", "Submit");

  // ---- "Route Timing"
  web::TabSheet& UniTSTiming = make<web::TabSheet>(UniPageControl1, "UniTSTiming", "Route Timing");
  web::Label& UniLHeading = make<web::Label>(UniTSTiming, "UniLHeading");
  web::Button& UniBEditTiming = make<web::Button>(UniTSTiming, "UniBEditTiming", "Edit Route Timing");
  web::DBEdit& UniDBERouteName = make<web::DBEdit>(UniTSTiming, "UniDBERouteName");
  web::Button& UniBSaveChanges = make<web::Button>(UniTSTiming, "UniBSaveChanges", "Save Changes");
  // Each of the six pickup types is a check box on the timing tab followed by a panel that holds
  // that type's combos.
  web::CheckBox& UniCBWeekly = make<web::CheckBox>(UniTSTiming, "UniCBWeekly", "Weekly Pickups");
  web::Panel& UniPWeekly = make<web::Panel>(UniTSTiming, "UniPWeekly");
  web::ComboBox& UniComboWeekly = make<web::ComboBox>(UniPWeekly, "UniComboWeekly");
  web::CheckBox& UniCBMonthly = make<web::CheckBox>(UniTSTiming, "UniCBMonthly", "Monthly Pickups");
  web::Panel& UniPMonthly = make<web::Panel>(UniTSTiming, "UniPMonthly");
  web::ComboBox& UniComboOccur = make<web::ComboBox>(UniPMonthly, "UniComboOccur");
  web::ComboBox& UniComboMonthly = make<web::ComboBox>(UniPMonthly, "UniComboMonthly");
  web::CheckBox& UniCBQuarterly = make<web::CheckBox>(UniTSTiming, "UniCBQuarterly", "Quarterly Pickups");
  web::Panel& UniPQuarterly = make<web::Panel>(UniTSTiming, "UniPQuarterly");
  // A month combo and a day combo for each of the four quarters, declared in pairs from Q1 to Q4.
  web::ComboBox& UniComboQ1 = make<web::ComboBox>(UniPQuarterly, "UniComboQ1");
  web::ComboBox& UniComboQ1Day = make<web::ComboBox>(UniPQuarterly, "UniComboQ1Day");
  web::ComboBox& UniComboQ2 = make<web::ComboBox>(UniPQuarterly, "UniComboQ2");
  web::ComboBox& UniComboQ2Day = make<web::ComboBox>(UniPQuarterly, "UniComboQ2Day");
  web::ComboBox& UniComboQ3 = make<web::ComboBox>(UniPQuarterly, "UniComboQ3");
  web::ComboBox& UniComboQ3Day = make<web::ComboBox>(UniPQuarterly, "UniComboQ3Day");
  web::ComboBox& UniComboQ4 = make<web::ComboBox>(UniPQuarterly, "UniComboQ4");
  web::ComboBox& UniComboQ4Day = make<web::ComboBox>(UniPQuarterly, "UniComboQ4Day");
  web::CheckBox& UniCBYearly = make<web::CheckBox>(UniTSTiming, "UniCBYearly", "Yearly Pickups");
  web::Panel& UniPYearly = make<web::Panel>(UniTSTiming, "UniPYearly");
  web::ComboBox& UniComboYear = make<web::ComboBox>(UniPYearly, "UniComboYear");
  web::ComboBox& UniComboYearDay = make<web::ComboBox>(UniPYearly, "UniComboYearDay");
  web::CheckBox& UniCBTwice = make<web::CheckBox>(UniTSTiming, "UniCBTwice", "Twice Monthly");
  web::Panel& UniPTwice = make<web::Panel>(UniTSTiming, "UniPTwice");
  // Four combos split into two pairs by the UniLAnd label, which is declared between the second
  // and the third.
  web::ComboBox& UniComboTwiceFirst = make<web::ComboBox>(UniPTwice, "UniComboTwiceFirst");
  web::ComboBox& UniComboBox4 = make<web::ComboBox>(UniPTwice, "UniComboBox4");
  web::Label& UniLAnd = make<web::Label>(UniPTwice, "UniLAnd");
  web::ComboBox& UniComboBox1 = make<web::ComboBox>(UniPTwice, "UniComboBox1");
  web::ComboBox& UniComboBox3 = make<web::ComboBox>(UniPTwice, "UniComboBox3");
  web::CheckBox& UniCBOther = make<web::CheckBox>(UniTSTiming, "UniCBOther", "Every Other Month");
  web::Panel& UniPOther = make<web::Panel>(UniTSTiming, "UniPOther");
  web::ComboBox& UniComboBox2 = make<web::ComboBox>(UniPOther, "UniComboBox2");
  web::ComboBox& UniComboWeekOther = make<web::ComboBox>(UniPOther, "UniComboWeekOther");
  web::ComboBox& UniComboOtherDay = make<web::ComboBox>(UniPOther, "UniComboOtherDay");

  // ---- "Route Members"
  web::TabSheet& UniTSMembers = make<web::TabSheet>(UniPageControl1, "UniTSMembers", "Route Members");
  web::DBGrid& UniDBGridMembers = make<web::DBGrid>(UniTSMembers, "UniDBGridMembers");
  // Floats over the members tab and holds the search edit, its two labels and the search grid.
  web::FloatingPanel& UniPCustomerSelect = make<web::FloatingPanel>(UniTSMembers, "UniPCustomerSelect", "Customer Search Params");
  web::Label& UniLSearch = make<web::Label>(UniPCustomerSelect, "UniLSearch");
  web::Edit& UniESearch = make<web::Edit>(UniPCustomerSelect, "UniESearch");
  web::Label& UniLSelected = make<web::Label>(UniPCustomerSelect, "UniLSelected");
  web::DBGrid& UniDBGridSearch = make<web::DBGrid>(UniPCustomerSelect, "UniDBGridSearch");
  // Has no parent control; the three items below name it as their parent.
  web::PopupMenu& UniPMMembers = make<web::PopupMenu>("UniPMMembers");
  web::MenuItem& RemoveFromRoute1 = make<web::MenuItem>(UniPMMembers, "RemoveFromRoute1", "Remove From Route");
  web::MenuItem& AddCustomerToRoute1 = make<web::MenuItem>(UniPMMembers, "AddCustomerToRoute1", "Add Customer to Route");
  web::MenuItem& ChangeRouteTo1 = make<web::MenuItem>(UniPMMembers, "ChangeRouteTo1", "Change Route To");

  // ---- datasets
  data::StoredProc UniSPRoutes, UniSPRouteMembers, UniSPRouteDetails, UniSPEditRouteDetails, UniSPLookupCustomer,
      UniSPAddRoute, UniSPAddCustToRoute, UniSPRemoveCustomer, UniSPChangeRouteTo;
  // Each source is bound to the dataset whose address it is given; four of the nine stored
  // procedures have a source and the other five have none.
  data::DataSource UniDSRoutes{&UniSPRoutes}, UniDSRouteMembers{&UniSPRouteMembers},
      UniDSRouteDetails{&UniSPRouteDetails}, UniDSLookupCustomer{&UniSPLookupCustomer};
  data::Query UniQVehicle;
  // Declared after UniQVehicle, so the query it points to is already constructed when this source
  // is built.
  data::DataSource UniDSVehicle{&UniQVehicle};

  // ---- operations
  void DisableAllExcept(web::CheckBox& box);
  void ClearAndEnableAllTimingPanels();
  void SaveCurrentRouteDetails();
  void LoadRouteDetails();
  void SubmitNewRoute();
  void PopulateChangeRouteSubmenu();
  // The schedule form calls setChecked on every entry of this list and ticks only the one that
  // matches the row's Frequency.
  std::vector<web::CheckBox*> typeBoxes();
  std::vector<web::Panel*> typePanels();
  std::string currentRouteName();

 private:
  void UniFormBeforeShow();
  void OpenRoutes();
  void UniSPRoutesAfterScroll();
  void UniSPRouteDetailsAfterScroll();
  void ClearTimingCombos();
  void untickAll();
  void ChangeRouteSubItemClick(const std::string& caption);
  void SearchChange();
  void SearchDblClick();
  void RefreshMembers();
  std::vector<web::ComboBox*> timingCombos();
};

// The schedule form calls this to reach the routes form; it sets the type boxes, the weekly combo
// and UniLHeading, then calls showModal.
TUniFRoutes& UniFRoutes();
