// Scheduling: the pickups the routes of the session's location give between two dates (one row
// per customer and day), the vehicle-schedule report of the companion application for those
// dates, and the way to a route's timing rule in route maintenance.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbcontrols.h"
#include "platform/web/dbgrid.h"
#include "platform/web/session.h"

class TUniFSchedule : public web::Form {
 public:
  explicit TUniFSchedule(web::Session& s);

  // ---- form state
  std::string SortFieldname, AscDesc;
  std::string CurrentRoute, TripType, Frequency;   // of the last clicked schedule row

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::DatePicker& UniDTPFrom = make<web::DatePicker>(UniPTop, "UniDTPFrom");
  web::DatePicker& UniDTPTo = make<web::DatePicker>(UniPTop, "UniDTPTo");
  web::DBLookupComboBox& UniDBLCBRoutes = make<web::DBLookupComboBox>(UniPTop, "UniDBLCBRoutes");
  web::Button& UniBShowEvents = make<web::Button>(UniPTop, "UniBShowEvents", "Show Events");
  web::DBGrid& UniDBGridSchedule = make<web::DBGrid>("UniDBGridSchedule");
  web::PopupMenu& UniPMSchedule = make<web::PopupMenu>("UniPMSchedule");
  web::MenuItem& EditRoute1 = make<web::MenuItem>(UniPMSchedule, "EditRoute1", "Edit Route");
  web::MenuItem& ShowRouteDetail1 = make<web::MenuItem>(UniPMSchedule, "ShowRouteDetail1", "Show Route Detail");
  web::MenuItem& AddRoute1 = make<web::MenuItem>(UniPMSchedule, "AddRoute1", "Add Route");
  web::MenuItem& ShowRouteOnMap1 = make<web::MenuItem>(UniPMSchedule, "ShowRouteOnMap1", "Show Route on Map");

  data::StoredProc UniSPRoutes, UniSPSchedule;
  data::DataSource UniDSRoutes{&UniSPRoutes}, UniDSSchedule{&UniSPSchedule};
  data::Query UniQRouteDates;

  void ShowEvents();
  void ShowRouteDetail();
  void ShowRouteOnMap();
  // Reads the schedule again with the current dates, route and sorting.
  void RefreshSchedule() { OpenSchedule(); }
  // The companion application's report page for the pickers' dates.
  std::string ReportUrl() const;

 private:
  void UniFormBeforeShow();
  void OpenSchedule();
  void OpenRouteDates();
};

TUniFSchedule& UniFSchedule();
