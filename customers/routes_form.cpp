/*
 * Maintains a company's routes across three pages: the routes list, the pickup-timing rule of the
 * current route, and the customers on that route. Each page's data comes from stored procedures
 * that are keyed by the current route's name, its location and the session's company. Moving
 * through the routes list reloads the member list, and showing the timing page reloads the rule.
 * The six frequency boxes are kept to one tick, each enabling its own panel. SettingBoxes marks
 * the form's own changes to the boxes so their handlers ignore them. Saving a rule blanks every
 * type's parameters, then fills those of the ticked type. Adding a route also creates an empty
 * rule row, which the timing page then fills in.
 */
#include "customers/routes_form.h"

#include <cctype>

#include "session/main_module.h"

TUniFRoutes& UniFRoutes() { return web::formOf<TUniFRoutes>(); }

namespace {
// Number n maps to entry n-1. OrdinalToNumber turns these texts back into 1 to 5.
const std::vector<std::string> kOccurrences = {"1st", "2nd", "3rd", "4th", "5th"};
const std::vector<std::string> kWeekdays = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const std::vector<std::string> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                              "July",    "August",   "September", "October", "November", "December"};

std::string trimmedText(const std::string& s) { return std::string(data::trimmed(s)); }
int companyId() { return UniMainModule().UserRecord.Companyid; }
}  // namespace

// Turns texts such as " 3rd " into 3. Blank, non-numeric or over-long text gives 0.
int OrdinalToNumber(const std::string& text) {
  std::string s = trimmedText(text);
  if (s.empty()) return 0;
  for (const char* suffix : {"st", "nd", "rd", "th"})
    for (size_t at = s.find(suffix); at != std::string::npos; at = s.find(suffix)) s.erase(at, 2);
  s = trimmedText(s);
  // Nine characters at most keeps std::stoi within int range, since even "-99999999" fits.
  if (s.empty() || s.size() > 9) return 0;
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  // A lone "+" or "-" has no digits.
  if (i == s.size()) return 0;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return 0;
  return std::stoi(s);
}

TUniFRoutes::TUniFRoutes(web::Session& s)
    : Form(s, "TUniFRoutes"),
      UniSPRoutes(&UniMainModule().uniconn, "UNIGUI_usp_fetch_routes_company;1"),
      UniSPRouteMembers(&UniMainModule().uniconn, "UNIGUI_usp_fetch_route_customers;1"),
      UniSPRouteDetails(&UniMainModule().uniconn, "GetRouteDatesByRouteAndLocationGrok;1"),
      UniSPEditRouteDetails(&UniMainModule().uniconn, "UniGui_UpdateRouteDates"),
      UniSPLookupCustomer(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_company;1"),
      UniSPAddRoute(&UniMainModule().uniconn, "UNIGUI_add_routes"),
      UniSPAddCustToRoute(&UniMainModule().uniconn, "UNIGUI_add_customer_route"),
      UniSPRemoveCustomer(&UniMainModule().uniconn, "UNIGUI_remove_customer_from_route;1"),
      UniSPChangeRouteTo(&UniMainModule().uniconn, "UNIGUI_mod_customer_route"),
      UniQVehicle(&UniMainModule().uniconn) {
  setCaption("Routes Maintenance");
  setStayOnTop(true);
  setClientSize(1000, 640);

  for (auto* sp : {&UniSPRoutes, &UniSPRouteMembers, &UniSPRouteDetails, &UniSPEditRouteDetails, &UniSPLookupCustomer,
                   &UniSPAddRoute, &UniSPAddCustToRoute, &UniSPRemoveCustomer, &UniSPChangeRouteTo})
    sp->prepare();
  // The four listing procedures are read-only. The five that change data are not.
  for (auto* sp : {&UniSPRoutes, &UniSPRouteMembers, &UniSPRouteDetails, &UniSPLookupCustomer}) sp->readOnly = true;
  UniSPRoutes.name = "UniSPRoutes";
  UniSPRouteMembers.name = "UniSPRouteMembers";
  UniSPRouteDetails.name = "UniSPRouteDetails";
  UniQVehicle.name = "UniQVehicle";
  UniQVehicle.setSql("Select vehicle_id, vehicle_name from vehicle where company_id = :compid ORDER BY vehicle_name");
  UniSPRoutes.afterScroll = [this](data::Dataset&) { UniSPRoutesAfterScroll(); };
  // Hooked to afterOpen as well, so the member list follows the first route every time the routes
  // are reopened.
  UniSPRoutes.afterOpen = [this](data::Dataset&) { UniSPRoutesAfterScroll(); };
  UniSPRouteDetails.afterScroll = [this](data::Dataset&) { UniSPRouteDetailsAfterScroll(); };

  // ---- "Routes"
  UniDBGridRoutes.setDataSource(&UniDSRoutes);
  UniDBGridRoutes.addColumn("sclocation_name", "Facility Name").readOnly = true;
  UniDBGridRoutes.addColumn("route_name", "Route Name").readOnly = true;
  UniDBGridRoutes.addColumn("vehicle", "Vehicle").readOnly = true;
  UniDBGridRoutes.addColumn("vehiclecapacity", "Capacity").readOnly = true;
  UniDBGridRoutes.addColumn("frequency", "Frequency").readOnly = true;
  // Each click on any title but the first flips between "D" and "" and sorts by that column.
  // Starting from "D", the first click asks for "", the next for "D" again.
  UniDBGridRoutes.onTitleClick = [this](int col, const std::string& field) {
    if (col == 0) return;
    AscDesc = AscDesc == "D" ? "" : "D";
    Fieldname = field;
    OpenRoutes();
  };
  UniCBAllFacilities.onChange = [this] {
    // Ticking either facility box unticks the other, and each change re-runs the routes query.
    if (UniCBAllFacilities.checked()) UniCBJustMine.setChecked(false);
    OpenRoutes();
  };
  UniCBJustMine.onChange = [this] {
    if (UniCBJustMine.checked()) UniCBAllFacilities.setChecked(false);
    OpenRoutes();
  };
  UniPNewRoute.hide();
  // Clears the previous entry before showing the new-route panel.
  UniBAddRoute.onClick = [this] {
    UniENewRouteName.clear();
    UniDBLCBVehicle.clear();
    UniDTPActiveFrom.setNow();
    UniPNewRoute.show();
  };
  UniENewRouteName.setFieldLabel("New Route Name");
  UniDBLCBVehicle.setFieldLabel("Vehicle");
  UniDBLCBVehicle.setListSource(&UniDSVehicle, "vehicle_id", "vehicle_name");
  UniDTPActiveFrom.setFieldLabel("Active From");
  UniDTPActiveFrom.dateFormat = "dd/MM/yyyy";
  UniDTPActiveFrom.setNow();
  UniBSubmit.onClick = [this] { SubmitNewRoute(); };

  // ---- "Route Timing"
  UniDBERouteName.setFieldLabel("Route Name");
  UniDBERouteName.setDataSource(&UniDSRouteDetails, "route_name");
  // A rename here would save a rule that belongs to no route.
  UniDBERouteName.setReadOnly(true);
  UniPageControl1.onChange = [this] {
    // Showing the timing page by tab reloads the current route's rule into the boxes and combos.
    if (UniPageControl1.activePage() == &UniTSTiming) LoadRouteDetails();
  };
  UniBEditTiming.onClick = [this] {
    UniPageControl1.setActivePage(UniTSTiming);
    LoadRouteDetails();   // the rule row the save writes to
    // After the reload the panels start blank and open, with Save disabled until a type box is
    // ticked.
    ClearAndEnableAllTimingPanels();
    UniBSaveChanges.setEnabled(false);
  };
  UniBSaveChanges.onClick = [this] { SaveCurrentRouteDetails(); };
  for (auto* c : {&UniComboOccur, &UniComboTwiceFirst, &UniComboWeekOther, &UniComboBox1, &UniComboQ1, &UniComboQ2,
                  &UniComboQ3, &UniComboQ4})
    c->setItems(kOccurrences);
  for (auto* c : {&UniComboWeekly, &UniComboMonthly, &UniComboQ1Day, &UniComboQ2Day, &UniComboQ3Day, &UniComboQ4Day,
                  &UniComboBox4, &UniComboBox3, &UniComboOtherDay})
    c->setItems(kWeekdays);
  UniComboYear.setItems(kMonthNames);
  UniComboBox2.setItems(kMonthNames);
  std::vector<std::string> days;
  for (int d = 1; d <= 31; ++d) days.push_back(std::to_string(d));
  UniComboYearDay.setItems(days);
  UniComboWeekly.setFieldLabel("Day");
  UniComboMonthly.setFieldLabel("Day");
  UniComboOccur.setFieldLabel("Occurrence");
  UniComboYear.setFieldLabel("Month");
  UniComboYearDay.setFieldLabel("Day");
  UniComboBox2.setFieldLabel("Starting Month");
  UniComboWeekOther.setFieldLabel("Week");
  UniComboOtherDay.setFieldLabel("Day");
  UniLAnd.setCaption("And");
  const char* quarters[] = {"Q1", "Q2", "Q3", "Q4"};
  web::ComboBox* qOcc[] = {&UniComboQ1, &UniComboQ2, &UniComboQ3, &UniComboQ4};
  for (int q = 0; q < 4; ++q) qOcc[q]->setFieldLabel(quarters[q]);
  // A tick or untick by the user; the form's own changes of the boxes are not choices.
  for (auto* box : typeBoxes())
    box->onChange = [this, box] {
      // Besides keeping one tick, DisableAllExcept enables Save.
      if (!SettingBoxes) DisableAllExcept(*box);
    };

  // ---- "Route Members"
  UniDBGridMembers.setDataSource(&UniDSRouteMembers);
  for (auto [f, t] : std::vector<std::pair<const char*, const char*>>{
           {"n_company", "Company"}, {"customer_name", "Contact Name"}, {"n_add1", "Address"}, {"n_city", "City"},
           {"n_state", "State"}, {"n_zip", "Zip"}, {"n_phone", "Phone"}, {"MOBILE", "Cell"}})
    UniDBGridMembers.addColumn(f, t).readOnly = true;
  UniDBGridMembers.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    // Only the right button opens the members menu, at the mouse position.
    if (b == web::MouseButton::Right) UniPMMembers.popup(x, y);
  };
  RemoveFromRoute1.onClick = [this] {
    // Returns at once when there is no member row to act on.
    if (!UniSPRouteMembers.active() || UniSPRouteMembers.isEmpty()) return web::showMessage("No customer selected.");
    const std::string route = currentRouteName();
    UniSPRemoveCustomer.paramByName("customer_id").setAsInteger(UniSPRouteMembers.field("customer_id").asInteger());
    UniSPRemoveCustomer.paramByName("route_name").setAsString(route);
    UniSPRemoveCustomer.paramByName("company_id").setAsInteger(companyId());
    UniSPRemoveCustomer.execProc();
    web::showMessage("Customer Removed from Route " + route);
    // The removal goes by the current member's customer id and the current route's name, and the
    // list is then reread.
    RefreshMembers();
  };
  AddCustomerToRoute1.onClick = [this] {
    UniESearch.clear();
    UniLSelected.setCaption("");
    UniSPLookupCustomer.close();
    // Opens the search with no earlier text, selection or results.
    UniPCustomerSelect.popup();
  };
  UniPCustomerSelect.hide();
  UniLSearch.setCaption("Enter any Values Related to the Customer");
  UniESearch.onChange = [this] { SearchChange(); };
  UniDBGridSearch.setDataSource(&UniDSLookupCustomer);
  UniDBGridSearch.addColumn("CustomerName", "Search Results").readOnly = true;
  UniDBGridSearch.addColumn("contact_name", "Contact").readOnly = true;
  UniDBGridSearch.onDblClick = [this] { SearchDblClick(); };

  onBeforeShow = [this] { UniFormBeforeShow(); };
}

// typeBoxes, typePanels and the save's letters share one order (Weekly, Monthly, Quarterly,
// Yearly, Twice, Other), and DisableAllExcept and the save index them together.
std::vector<web::CheckBox*> TUniFRoutes::typeBoxes() {
  return {&UniCBWeekly, &UniCBMonthly, &UniCBQuarterly, &UniCBYearly, &UniCBTwice, &UniCBOther};
}
std::vector<web::Panel*> TUniFRoutes::typePanels() {
  return {&UniPWeekly, &UniPMonthly, &UniPQuarterly, &UniPYearly, &UniPTwice, &UniPOther};
}
// Every combo of every timing panel, so they can all be cleared together.
std::vector<web::ComboBox*> TUniFRoutes::timingCombos() {
  return {&UniComboWeekly, &UniComboMonthly, &UniComboOccur, &UniComboQ1,    &UniComboQ1Day,      &UniComboQ2,
          &UniComboQ2Day,  &UniComboQ3,      &UniComboQ3Day, &UniComboQ4,    &UniComboQ4Day,      &UniComboYear,
          &UniComboYearDay, &UniComboTwiceFirst, &UniComboBox4, &UniComboBox1, &UniComboBox3,     &UniComboBox2,
          &UniComboWeekOther, &UniComboOtherDay};
}

// Returns an empty name when no route row is listed. The procedures keyed by it then receive "".
std::string TUniFRoutes::currentRouteName() {
  if (!UniSPRoutes.active() || UniSPRoutes.isEmpty()) return {};
  return UniSPRoutes.field("route_name").asString();
}

void TUniFRoutes::UniFormBeforeShow() {
  // Each showing starts sorted by facility name with "D", the routes page active and every timing
  // panel disabled.
  AscDesc = "D";
  Fieldname = "sclocation_name";
  UniPageControl1.setActivePage(UniTSRoutes);
  OpenRoutes();
  UniQVehicle.close();
  UniQVehicle.paramByName("compid").setAsInteger(companyId());
  UniQVehicle.open();
  // The "Change Route To" submenu is filled only here, from the routes then listed.
  PopulateChangeRouteSubmenu();
  for (auto* p : typePanels()) p->setEnabled(false);
}

// "Just Mine" lists the routes of the session's location, otherwise all of the company's.
void TUniFRoutes::OpenRoutes() {
  UniSPRoutes.close();
  UniSPRoutes.paramByName("company_id").setAsInteger(companyId());
  UniSPRoutes.paramByName("sortby").setAsString(Fieldname);
  UniSPRoutes.paramByName("ascdesc").setAsString(AscDesc);
  UniSPRoutes.paramByName("sclocation_id")
      .setAsInteger(UniCBJustMine.checked() ? UniMainModule().UserRecord.SClocation : 0);
  UniSPRoutes.execProc();
  // Reopening moves to the first row, so the caption follows it.
  UniLRouteName.setCaption(currentRouteName());
}

void TUniFRoutes::PopulateChangeRouteSubmenu() {
  ChangeRouteTo1.clear();
  if (UniSPRoutes.active() && !UniSPRoutes.isEmpty()) {
    const int col = UniSPRoutes.field("route_name").index();
    // Rows are 1-based. Each item keeps its own copy of the route name for its click handler.
    for (int r = 1; r <= UniSPRoutes.recordCount(); ++r) {
      const std::string name = UniSPRoutes.rowValue(r, col).asString();
      ChangeRouteTo1.add("ChangeRouteItem" + std::to_string(r), name, [this, name] { ChangeRouteSubItemClick(name); });
    }
  }
  ChangeRouteTo1.setEnabled(UniSPRoutes.active() && !UniSPRoutes.isEmpty());
}

void TUniFRoutes::UniSPRoutesAfterScroll() {
  // Stops re-entry while the members reload is still running.
  if (FLoadingDetail) return;
  FLoadingDetail = true;
  try {
    RefreshMembers();
  } catch (...) {
    FLoadingDetail = false;
    throw;
  }
  FLoadingDetail = false;
  UniLRouteName.setCaption(currentRouteName());
}

void TUniFRoutes::RefreshMembers() {
  UniSPRouteMembers.close();
  UniSPRouteMembers.paramByName("route_name").setAsString(currentRouteName());
  // With no route row, a null location is sent instead of reading a missing field.
  UniSPRouteMembers.paramByName("sclocation_id")
      .setValue(UniSPRoutes.active() && !UniSPRoutes.isEmpty() ? UniSPRoutes.field("sclocation_id").value() : data::Value());
  UniSPRouteMembers.paramByName("company_id").setAsInteger(companyId());
  UniSPRouteMembers.execProc();
}

void TUniFRoutes::LoadRouteDetails() {
  UniSPRouteDetails.close();
  UniSPRouteDetails.paramByName("Route_name").setAsString(currentRouteName());
  UniSPRouteDetails.paramByName("sclocation_id")
      .setValue(UniSPRoutes.active() && !UniSPRoutes.isEmpty() ? UniSPRoutes.field("sclocation_id").value() : data::Value());
  UniSPRouteDetails.paramByName("company_id").setAsInteger(companyId());
  UniSPRouteDetails.execProc();
  // Only a rule row with a non-blank pickup_type is shown and saveable. A blank one, such as the
  // row SubmitNewRoute creates, leaves every panel open and cleared.
  if (UniSPRouteDetails.active() && !UniSPRouteDetails.isEmpty() &&
      !trimmedText(UniSPRouteDetails.field("pickup_type").asString()).empty()) {
    UniSPRouteDetailsAfterScroll();
    UniBSaveChanges.setEnabled(true);
  } else {
    ClearAndEnableAllTimingPanels();
    UniBSaveChanges.setEnabled(false);
  }
}

void TUniFRoutes::ClearTimingCombos() {
  for (auto* c : timingCombos()) c->setItemIndex(-1);
}

void TUniFRoutes::untickAll() {
  // The flag keeps these unticks from running the boxes' change handlers.
  SettingBoxes = true;
  for (auto* b : typeBoxes()) b->setChecked(false);
  SettingBoxes = false;
}

void TUniFRoutes::ClearAndEnableAllTimingPanels() {
  untickAll();
  for (auto* p : typePanels()) p->setEnabled(true);
  ClearTimingCombos();
}

void TUniFRoutes::UniSPRouteDetailsAfterScroll() {
  // Everything is reset first, so a rule with no row or an unknown type leaves nothing ticked.
  for (auto* p : typePanels()) p->setEnabled(false);
  untickAll();
  ClearTimingCombos();
  if (!UniSPRouteDetails.active() || UniSPRouteDetails.isEmpty()) return;
  auto text = [this](const char* f) { return UniSPRouteDetails.field(f).asString(); };
  auto occurrence = [this](const char* f) {
    const data::Value v = UniSPRouteDetails.field(f).value();
    const int n = v.isNull() ? 0 : v.asInteger();
    // For example, 3 gives "3rd". Null, 0 and 6 all give an empty text.
    return n >= 1 && n <= 5 ? kOccurrences[n - 1] : std::string();
  };
  std::string type = trimmedText(text("pickup_type"));
  // Only the first letter counts, in upper case, so "weekly" selects 'W'. A blank type gives ' ',
  // which reaches the default case.
  const char letter = type.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  auto tick = [this](web::CheckBox& b, web::Panel& p) {
    SettingBoxes = true;
    b.setChecked(true);
    SettingBoxes = false;
    p.setEnabled(true);
  };
  switch (letter) {
    case 'W':
      tick(UniCBWeekly, UniPWeekly);
      UniComboWeekly.setText(text("dayname"));
      break;
    case 'M':
      tick(UniCBMonthly, UniPMonthly);
      UniComboMonthly.setText(text("dayname"));
      UniComboOccur.setText(occurrence("dayno"));
      UniPMonthly.setHeight(130);
      break;
    case 'Q':
      tick(UniCBQuarterly, UniPQuarterly);
      UniComboQ1Day.setText(text("dayname"));
      UniComboQ2Day.setText(text("dayname2"));
      UniComboQ3Day.setText(text("dayname3"));
      UniComboQ4Day.setText(text("dayname4"));
      UniComboQ1.setText(occurrence("qno"));
      UniComboQ2.setText(occurrence("qno2"));
      UniComboQ3.setText(occurrence("qno3"));
      UniComboQ4.setText(occurrence("qno4"));
      UniPQuarterly.setHeight(300);
      break;
    case 'Y':
      tick(UniCBYearly, UniPYearly);
      UniComboYear.setText(text("mth"));
      UniComboYearDay.setText(trimmedText(text("dy")));
      UniPYearly.setHeight(130);
      break;
    case 'T':
      tick(UniCBTwice, UniPTwice);
      UniComboTwiceFirst.setText(occurrence("dayno"));
      UniComboBox4.setText(text("dayname"));
      UniComboBox1.setText(occurrence("dayno2"));
      UniComboBox3.setText(text("dayname2"));
      break;
    // 'E' is the "Other" type. Its starting month 1 to 12 picks combo entry 0 to 11, and any other
    // value leaves it unset.
    case 'E': {
      tick(UniCBOther, UniPOther);
      const data::Value m = UniSPRouteDetails.field("startmonth").value();
      const int month = m.isNull() ? 0 : m.asInteger();
      if (month >= 1 && month <= 12) UniComboBox2.setItemIndex(month - 1);
      UniComboWeekOther.setText(occurrence("dayno"));
      UniComboOtherDay.setText(text("dayname"));
      break;
    }
    default:
      break;
  }
}

void TUniFRoutes::DisableAllExcept(web::CheckBox& box) {
  auto boxes = typeBoxes();
  auto panels = typePanels();
  // The flag keeps these unticks from re-entering this method through the boxes' handlers.
  SettingBoxes = true;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i] != &box) boxes[i]->setChecked(false);
    // The ticked box's panel is enabled and all others are disabled.
    panels[i]->setEnabled(boxes[i] == &box);
  }
  SettingBoxes = false;
  UniBSaveChanges.setEnabled(true);
}

void TUniFRoutes::SaveCurrentRouteDetails() {
  if (!UniSPRouteDetails.active() || UniSPRouteDetails.isEmpty()) return web::showMessage("No route detail selected.");
  auto boxes = typeBoxes();
  int chosen = -1;
  // The first ticked box in typeBoxes order decides the type.
  for (size_t i = 0; i < boxes.size() && chosen < 0; ++i)
    if (boxes[i]->checked()) chosen = static_cast<int>(i);
  if (chosen < 0) return web::showMessage("Please select at least one pickup type (Weekly, Monthly, etc.)");

  auto& sp = UniSPEditRouteDetails;
  auto p = [&sp](const char* n) -> data::Param& { return sp.paramByName(n); };
  p("routedates_id").setValue(UniSPRouteDetails.field("routedates_id").value());
  p("sclocation_id").setValue(UniSPRouteDetails.field("sclocation_id").value());
  p("route_name").setAsString(UniDBERouteName.text());
  p("updated").setAsString("Y");
  // Every type's parameters are blanked first, so fields of the other types are stored as "" or 0.
  for (const char* n : {"dayname", "mth", "dy", "dayname2", "dayname3", "dayname4"}) p(n).setAsString("");
  for (const char* n : {"dayno", "qno", "startmonth", "dayno2", "qno2", "dayno3", "qno3", "dayno4", "qno4"})
    p(n).setAsInteger(0);
  p("onetimedate").clear();
  p("company_id").setAsInteger(companyId());
  static const char* const letters[] = {"W", "M", "Q", "Y", "T", "E"};
  // letters[chosen] lines up with typeBoxes, so index 2 (Quarterly) stores "Q".
  p("pickup_type").setAsString(letters[chosen]);
  switch (chosen) {
    case 0:
      p("dayname").setAsString(UniComboWeekly.text());
      break;
    case 1:
      p("dayname").setAsString(UniComboMonthly.text());
      p("dayno").setAsInteger(OrdinalToNumber(UniComboOccur.text()));
      break;
    case 2:
      p("dayname").setAsString(UniComboQ1Day.text());
      p("dayname2").setAsString(UniComboQ2Day.text());
      p("dayname3").setAsString(UniComboQ3Day.text());
      p("dayname4").setAsString(UniComboQ4Day.text());
      p("qno").setAsInteger(OrdinalToNumber(UniComboQ1.text()));
      p("qno2").setAsInteger(OrdinalToNumber(UniComboQ2.text()));
      p("qno3").setAsInteger(OrdinalToNumber(UniComboQ3.text()));
      p("qno4").setAsInteger(OrdinalToNumber(UniComboQ4.text()));
      break;
    case 3:
      p("mth").setAsString(UniComboYear.text());
      p("dy").setAsString(UniComboYearDay.text());
      break;
    case 4:
      p("dayno").setAsInteger(OrdinalToNumber(UniComboTwiceFirst.text()));
      p("dayname").setAsString(UniComboBox4.text());
      p("dayno2").setAsInteger(OrdinalToNumber(UniComboBox1.text()));
      p("dayname2").setAsString(UniComboBox3.text());
      break;
    default:
      // With no month picked, itemIndex() is -1 and the stored month is 0.
      p("startmonth").setAsInteger(UniComboBox2.itemIndex() + 1);
      p("dayno").setAsInteger(OrdinalToNumber(UniComboWeekOther.text()));
      p("dayname").setAsString(UniComboOtherDay.text());
      break;
  }
  try {
    // On failure the message shows the database error and the rule is not reloaded.
    sp.execProc();
  } catch (const std::exception& e) {
    return web::showMessage(std::string("Error updating route: ") + e.what());
  }
  web::showMessage("Route details updated successfully.");
  // Rereads the saved rule so the boxes show what was stored.
  LoadRouteDetails();
}

void TUniFRoutes::SubmitNewRoute() {
  const std::string name = trimmedText(UniENewRouteName.text());
  if (name.empty()) return web::showMessage("Route Name cannot be empty");
  const std::string vehicle = UniDBLCBVehicle.keyValue();
  // A key of "0" counts as no vehicle chosen.
  if (vehicle.empty() || vehicle == "0") return web::showMessage("Please select a vehicle");
  if (UniDTPActiveFrom.date().empty()) return web::showMessage("Please select a valid \"Active From\" date");
  // Route names are kept unique across every company.
  data::Query check(&UniMainModule().uniconn);
  check.setSql("SELECT COUNT(*) FROM routes WHERE route_name = :RouteName");
  check.paramByName("RouteName").setAsString(name);
  check.open();
  if (check.fieldAt(0).value().asInt64() > 0)
    return web::showMessage("A route named \"" + name + "\" already exists.\nPlease choose a different name.");

  const int location = UniMainModule().UserRecord.SClocation;
  UniSPAddRoute.paramByName("sclocation_id").setAsInteger(location);
  UniSPAddRoute.paramByName("route_name").setAsString(name);
  UniSPAddRoute.paramByName("startdate").setAsString(UniDTPActiveFrom.date());
  UniSPAddRoute.paramByName("frequency").setAsInteger(0);
  UniSPAddRoute.paramByName("vehicle_id").setAsString(vehicle);
  UniSPAddRoute.paramByName("company_id").setAsInteger(companyId());
  UniSPAddRoute.execProc();

  auto& sp = UniSPEditRouteDetails;
  // Clearing every input first keeps values from an earlier timing save out of this call.
  for (auto& prm : sp.params())
    if (prm->direction() == data::ParamDirection::Input) prm->clear();
  sp.paramByName("sclocation_id").setAsInteger(location);
  sp.paramByName("route_name").setAsString(name);
  // The new route's rule is created blank and marked "N". LoadRouteDetails then treats it as
  // unset.
  sp.paramByName("pickup_type").setAsString("");
  sp.paramByName("updated").setAsString("N");
  sp.paramByName("company_id").setAsInteger(companyId());
  sp.execProc();

  UniPNewRoute.hide();
  OpenRoutes();
  // Moves to the new route so the timing page loads its rule, falling back to the first row when
  // it is not found.
  if (!UniSPRoutes.locate("route_name", data::Value(name), {true, false})) UniSPRoutes.first();
  UniPageControl1.setActivePage(UniTSTiming);
  LoadRouteDetails();   // the new route's empty rule, which the save updates
  // Leaves every type open with Save disabled until one box is ticked.
  ClearAndEnableAllTimingPanels();
  UniBSaveChanges.setEnabled(false);
  UniLHeading.setCaption("New Route - Select Pickup Frequency");
}

void TUniFRoutes::ChangeRouteSubItemClick(const std::string& caption) {
  if (caption.empty()) return;
  if (!UniSPRouteMembers.active() || UniSPRouteMembers.isEmpty()) return web::showMessage("No customer selected.");
  const int customer = UniSPRouteMembers.field("customer_id").asInteger();
  const std::string from = currentRouteName();
  // The customer and the old route are captured now, since the answer arrives later and the
  // current rows may have moved by then.
  web::messageDlg("Move selected customer to route: '" + caption + "'?", [this, caption, customer, from](bool yes) {
    if (!yes) return;
    UniSPChangeRouteTo.close();
    UniSPChangeRouteTo.paramByName("customer_id").setAsInteger(customer);
    UniSPChangeRouteTo.paramByName("new_route_name").setAsString(caption);
    UniSPChangeRouteTo.paramByName("old_route_name").setAsString(from);
    UniSPChangeRouteTo.paramByName("company_id").setAsInteger(companyId());
    UniSPChangeRouteTo.execProc();
    RefreshMembers();
    web::showMessage("Customer moved to route: " + caption);
  });
}

void TUniFRoutes::SearchChange() {
  const std::string text = UniESearch.text();
  // Searches only from four characters on: "abc" does nothing, "abcd" runs the lookup.
  if (text.size() <= 3) return;
  UniSPLookupCustomer.close();
  UniSPLookupCustomer.paramByName("company_id").setAsInteger(companyId());
  UniSPLookupCustomer.paramByName("inputvalue").setAsString(text);
  UniSPLookupCustomer.execProc();
}

void TUniFRoutes::SearchDblClick() {
  if (!UniSPLookupCustomer.active() || UniSPLookupCustomer.isEmpty()) return;
  // A double-click both selects the customer and adds them to the current route at once.
  Customerid = UniSPLookupCustomer.field("CUSTOMER_ID").asInteger();
  UniLSelected.setCaption("You have Selected " + UniSPLookupCustomer.field("CustomerName").asString());
  UniLSelected.setFontColor(web::colors::Green);
  const std::string route = currentRouteName();
  UniSPAddCustToRoute.paramByName("route_name").setAsString(route);
  UniSPAddCustToRoute.paramByName("customer_id").setAsInteger(Customerid);
  UniSPAddCustToRoute.paramByName("company_id").setAsInteger(companyId());
  UniSPAddCustToRoute.execProc();
  web::showMessage("Customer Added to Route " + route);
  RefreshMembers();
  UniPCustomerSelect.hide();
}
