/*
 * Runs the scheduling form: the constructor binds two stored procedures and a RouteDates query to
 * the main module's connection and wires the pickers, route lookup and schedule grid. Before the
 * form shows, it sets the dates to today and a week later, sorts by scheduledate descending and
 * loads the route list for the user's company and location. ShowEvents opens the report page and
 * then re-reads the schedule. Every schedule read or row move reopens RouteDates for the current
 * route. The grid's right-click menu hands off to the routes form or the map form.
 */
#include "customers/schedule_form.h"

#include <chrono>
#include <cstdio>

#include "customers/route_map_form.h"
#include "customers/routes_form.h"
#include "platform/web/links.h"
#include "session/main_module.h"

TUniFSchedule& UniFSchedule() { return web::formOf<TUniFSchedule>(); }

namespace {
// Both are read from the main module's user record on every call, so every dataset here is
// filtered by the logged-in user's company and location.
int companyId() { return UniMainModule().UserRecord.Companyid; }
int locationId() { return UniMainModule().UserRecord.SClocation; }

// "YYYY-MM-DD" n days after a valid "YYYY-MM-DD".
std::string addDays(const std::string& iso, int n) {
  using namespace std::chrono;
  // Reads fixed positions 0–3, 5–6 and 8–9 without checking the separators; a non-digit field
  // makes std::stoi or std::stoul throw.
  const year_month_day d{year(std::stoi(iso.substr(0, 4))), month(std::stoul(iso.substr(5, 2))),
                         day(std::stoul(iso.substr(8, 2)))};
  // sys_days arithmetic carries the sum across month and year ends, and a negative n goes
  // backwards.
  const year_month_day r{sys_days(d) + days(n)};
  char buf[16];
  // The buffer of 16 holds the 10 characters of a four-digit-year result plus the terminator.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(r.year()), static_cast<unsigned>(r.month()),
                static_cast<unsigned>(r.day()));
  return buf;
}
}  // namespace

TUniFSchedule::TUniFSchedule(web::Session& s)
    : Form(s, "TUniFSchedule"),
      UniSPRoutes(&UniMainModule().uniconn, "UNIGUI_Route_Frequency"),
      UniSPSchedule(&UniMainModule().uniconn, "UNIGUI_usp_fetch_route_details;1"),
      UniQRouteDates(&UniMainModule().uniconn) {
  setCaption("Scheduling");
  setClientSize(1200, 640);
  setLayout(web::Layout::Column);
  UniSPRoutes.name = "UniSPRoutes";
  UniSPSchedule.name = "UniSPSchedule";
  UniQRouteDates.name = "UniQRouteDates";
  for (auto* sp : {&UniSPRoutes, &UniSPSchedule}) {
    sp->prepare();
    sp->readOnly = true;
  }
  UniQRouteDates.readOnly = true;
  UniQRouteDates.setSql(
      "Select * from RouteDates where company_id = :company_id and sclocation_id = :sclocation "
      "and route_name = :route_name order by routedates_id");

  UniPTop.setLayout(web::Layout::Flow);
  UniDTPFrom.setFieldLabel("From Date");
  UniDTPTo.setFieldLabel("To Date");
  for (auto* p : {&UniDTPFrom, &UniDTPTo}) p->dateFormat = "dd/MM/yyyy";
  UniDBLCBRoutes.setFieldLabel("Route");
  UniDBLCBRoutes.setListSource(&UniDSRoutes, "route_name", "route_name");
  // RouteDates is reopened before CurrentRoute takes the lookup text; ShowEvents then reads the
  // schedule again, which reopens RouteDates a second time.
  UniDBLCBRoutes.onCloseUp = [this] {
    OpenRouteDates();
    CurrentRoute = UniDBLCBRoutes.text();
    ShowEvents();
  };
  UniBShowEvents.onClick = [this] { ShowEvents(); };

  UniDBGridSchedule.setDataSource(&UniDSSchedule);
  for (auto [f, t] : std::vector<std::pair<const char*, const char*>>{
           {"scheduledate", "Date"}, {"DayofWeek", "Scheduled Day"}, {"route_name", "Route Name"},
           {"pickup_order", "Order"}, {"n_company", "Business Name"}, {"n_add1", "Address"}, {"n_City", "City"},
           {"n_state", "State"}, {"n_zip", "Zip"}, {"vehicle_name", "Vehicle"}, {"triptype", "Purpose"},
           {"Frequency", "Frequency"}})
    UniDBGridSchedule.addColumn(f, t).readOnly = true;
  UniDBGridSchedule.onTitleClick = [this](int, const std::string& field) {
    // Toggles between "D" and "" whatever column is clicked; because UniFormBeforeShow sets "D",
    // the first title click sorts ascending.
    AscDesc = AscDesc == "D" ? "" : "D";
    SortFieldname = field;
    OpenSchedule();
  };
  // These three values of the clicked row are what ShowRouteDetail works from; until a row is
  // clicked they stay empty.
  UniDBGridSchedule.onCellClick = [this](int) {
    CurrentRoute = UniSPSchedule.field("route_name").asString();
    TripType = UniSPSchedule.field("triptype").asString();
    Frequency = UniSPSchedule.field("Frequency").asString();
  };
  UniDBGridSchedule.onMouseDown = [this](web::MouseButton b, web::ShiftState, int x, int y) {
    if (b == web::MouseButton::Right) UniPMSchedule.popup(x, y);
  };
  // Moving through the schedule keeps RouteDates on the route under the cursor, so ShowRouteDetail
  // reads that route's dayname.
  UniSPSchedule.afterScroll = [this](data::Dataset&) { OpenRouteDates(); };
  ShowRouteDetail1.onClick = [this] { ShowRouteDetail(); };
  ShowRouteOnMap1.onClick = [this] { ShowRouteOnMap(); };

  onBeforeShow = [this] { UniFormBeforeShow(); };
}

void TUniFSchedule::UniFormBeforeShow() {
  UniDTPFrom.setNow();
  UniDTPTo.setValue(addDays(UniDTPFrom.date(), 7));
  SortFieldname = "scheduledate";
  AscDesc = "D";
  // Closing first lets the parameters be set before execProc runs the procedure again.
  UniSPRoutes.close();
  UniSPRoutes.paramByName("sclocation_id").setAsInteger(locationId());
  UniSPRoutes.paramByName("company_id").setAsInteger(companyId());
  UniSPRoutes.execProc();
}

std::string TUniFSchedule::ReportUrl() const {
  // Only the two dates come from the form; route and vehid are sent empty and r is always "A".
  return web::centralUrl("vehicleschedulerpt.asp", {{"fromdate", UniDTPFrom.text()},
                                                     {"todate", UniDTPTo.text()},
                                                     {"r", "A"},
                                                     {"route", ""},
                                                     {"vehid", ""}});
}

void TUniFSchedule::ShowEvents() {
  session().openWindow(ReportUrl());
  OpenSchedule();
}

void TUniFSchedule::OpenSchedule() {
  UniSPSchedule.close();
  UniSPSchedule.paramByName("sclocation_id").setAsInteger(locationId());
  UniSPSchedule.paramByName("fromdate").setAsString(UniDTPFrom.date());
  UniSPSchedule.paramByName("todate").setAsString(UniDTPTo.date());
  UniSPSchedule.paramByName("routename").setAsString(UniDBLCBRoutes.text());
  UniSPSchedule.paramByName("sortby").setAsString(SortFieldname);
  UniSPSchedule.paramByName("ascdesc").setAsString(AscDesc);
  UniSPSchedule.paramByName("company_id").setAsInteger(companyId());
  UniSPSchedule.execProc();
  OpenRouteDates();
}

// The timing rule of the current schedule row's route.
void TUniFSchedule::OpenRouteDates() {
  UniQRouteDates.close();
  UniQRouteDates.paramByName("company_id").setAsInteger(companyId());
  UniQRouteDates.paramByName("sclocation").setAsInteger(locationId());
  // Uses the current schedule row's route, and falls back to the lookup text when the schedule is
  // closed or has no rows.
  UniQRouteDates.paramByName("route_name")
      .setAsString(UniSPSchedule.active() && !UniSPSchedule.isEmpty() ? UniSPSchedule.field("route_name").asString()
                                                                       : UniDBLCBRoutes.text());
  UniQRouteDates.open();
}

void TUniFSchedule::ShowRouteDetail() {
  auto& routes = UniFRoutes();
  web::CheckBox* box = nullptr;
  // Frequency must match one of the six captions exactly; any other value, including empty, leaves
  // box null so no boxes change.
  if (Frequency == "Weekly") box = &routes.UniCBWeekly;
  else if (Frequency == "Monthly") box = &routes.UniCBMonthly;
  else if (Frequency == "Quarterly") box = &routes.UniCBQuarterly;
  else if (Frequency == "Yearly") box = &routes.UniCBYearly;
  else if (Frequency == "Every Other Month") box = &routes.UniCBOther;
  else if (Frequency == "Twice Monthly") box = &routes.UniCBTwice;
  if (box) {
    routes.SettingBoxes = true;
    for (auto* b : routes.typeBoxes()) b->setChecked(b == box);
    routes.SettingBoxes = false;
    // Only the weekly rule fills a combo, and only when RouteDates has a row to read dayname from.
    if (box == &routes.UniCBWeekly && UniQRouteDates.active() && !UniQRouteDates.isEmpty())
      routes.UniComboWeekly.setText(UniQRouteDates.field("dayname").asString());
  }
  routes.UniLHeading.setCaption("Currently looking at Route " + CurrentRoute);
  routes.showModal();
}

void TUniFSchedule::ShowRouteOnMap() {
  data::StoredProc latLong(&UniMainModule().uniconn, "UNIGUI_SCLocation_latLong");
  latLong.prepare();
  latLong.readOnly = true;
  latLong.paramByName("sclocation_id").setAsInteger(locationId());
  latLong.paramByName("company_id").setAsInteger(companyId());
  latLong.execProc();
  auto& map = UniFRouteMap();
  // A location without a position keeps the map's own view.
  if (!latLong.isEmpty() && !latLong.field("lat").isNull() && !latLong.field("lng").isNull()) {
    // A throw from asFloat or setCenter is swallowed, so the zoom is skipped but init and
    // showModal still run.
    try {
      map.UniFSMap1.setCenter({latLong.field("lat").asFloat(), latLong.field("lng").asFloat()});
      map.UniFSMap1.setZoom(10);
    } catch (const std::exception&) {
    }
  }
  map.UniFSMap1.init();
  map.showModal();
}
