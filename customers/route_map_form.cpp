/*
 * Draws the rows of Scheduling's schedule procedure as map markers, one per row that has a usable
 * position. When "Show Directions" is ticked, it also draws a driving line requested from the
 * server's routing service through those positions, optionally starting at the user's location. A
 * floating panel lists the route's customers with their pickup order. Double-clicking a row asks
 * for a new place, stores it through a stored procedure, then reloads the list, refreshes
 * Scheduling and redraws. The OriginWayPoint flag keeps the location from being fetched more than
 * once while one map is being built.
 */
#include "customers/route_map_form.h"

#include <cmath>
#include <optional>

#include "customers/schedule_form.h"
#include "platform/data/value.h"
#include "platform/net/directions.h"
#include "server/settings.h"
#include "session/main_module.h"

TUniFRouteMap& UniFRouteMap() { return web::formOf<TUniFRouteMap>(); }

namespace {
int companyId() { return UniMainModule().UserRecord.Companyid; }
int locationId() { return UniMainModule().UserRecord.SClocation; }

// Returns no position when either value is null, fails to convert, is not finite, or lies outside
// ±90 latitude or ±180 longitude. For example, a latitude of 95 gives no position.
std::optional<web::LatLng> positionOf(const data::Value& lat, const data::Value& lng) {
  if (lat.isNull() || lng.isNull()) return std::nullopt;
  web::LatLng p;
  try {
    p = {lat.asFloat(), lng.asFloat()};
  } catch (const data::ConversionError&) {
    return std::nullopt;
  }
  if (!std::isfinite(p.lat) || !std::isfinite(p.lng) || std::fabs(p.lat) > 90 || std::fabs(p.lng) > 180)
    return std::nullopt;
  return p;
}
}  // namespace

TUniFRouteMap::TUniFRouteMap(web::Session& s)
    : Form(s, "TUniFRouteMap"),
      UniSPHomeData(&UniMainModule().uniconn, "UNIGUI_usp_fetch_loggedin_location"),
      UniSPCustomerList(&UniMainModule().uniconn, "UNIGUI_usp_fetch_customer_for_route;1"),
      UniSPPickupOrder(&UniMainModule().uniconn, "UNIGUI_usp_update_vehicleschedule_pickup_order;1") {
  setCaption("Route Map");
  setStayOnTop(true);
  setClientSize(1100, 700);
  setLayout(web::Layout::Column);
  UniSPHomeData.name = "UniSPHomeData";
  UniSPCustomerList.name = "UniSPCustomerList";
  UniSPPickupOrder.name = "UniSPPickupOrder";
  // All three procedures are prepared once here and reused with new parameters on each call.
  for (auto* sp : {&UniSPHomeData, &UniSPCustomerList, &UniSPPickupOrder}) sp->prepare();
  UniSPHomeData.readOnly = true;
  UniSPCustomerList.readOnly = true;

  UniPTop.setLayout(web::Layout::Flow);
  UniERouteName.setEmptyText("No Route Selected");
  UniBShowRoute.onClick = [this] { Showmap(UniERouteName.text()); };
  // A map with no view of its own yet shows the whole country until Scheduling sets the centre.
  UniFSMap1.setCenter({39.83, -98.58});
  UniFSMap1.setZoom(4);
  UniFSMap1.setHeight(600);

  UniPOrder.setModal(false);
  UniPOrder.setCollapsible(true);
  UniPOrder.setCollapsed(true);
  UniPOrder.setLeft(760);
  UniPOrder.setTop(60);
  UniPOrder.setWidth(300);
  UniPOrder.setVisible(true);
  // The customer list is reloaded each time the panel is expanded, so it follows the route name
  // currently shown.
  UniPOrder.onExpand = [this] { OpenCustomerList(); };
  UniDBGOrder.setDataSource(&UniDSCustomerList);
  UniDBGOrder.addColumn("n_company", "Company").readOnly = true;
  UniDBGOrder.addColumn("pickup_order", "Pickup #").readOnly = true;
  UniDBGOrder.onDblClick = [this] { AskPickupOrder(); };

  // Clears the flag left over from an earlier drawing before this showing.
  onShow = [this] { OriginWayPoint = false; };
  // Takes the route name from Scheduling's route combo, and draws only when Scheduling's schedule
  // is open with at least one row.
  onAfterShow = [this] {
    auto& schedule = UniFSchedule();
    UniERouteName.setText(schedule.UniDBLCBRoutes.text());
    if (schedule.UniSPSchedule.active() && schedule.UniSPSchedule.recordCount() > 0) Showmap(UniERouteName.text());
  };
}

void TUniFRouteMap::OpenCustomerList() {
  UniSPCustomerList.close();
  auto& schedule = UniFSchedule().UniSPSchedule;
  UniSPCustomerList.paramByName("route_name").setAsString(UniERouteName.text());
  // When the schedule has no current row, the date parameter is sent as an empty string.
  UniSPCustomerList.paramByName("schdate")
      .setAsString(schedule.active() && !schedule.isEmpty() ? schedule.field("scheduledate").asString() : "");
  UniSPCustomerList.paramByName("company_id").setAsInteger(companyId());
  UniSPCustomerList.execProc();
}

void TUniFRouteMap::Showmap(const std::string&) {
  UniFSMap1.fitToMarkers();
  UniFSMap1.deleteMarkers();
  UniFSMap1.clearLine();
  UniFSMap1.setNotice("");
  // Each drawing asks for its own directions, from the facility again when that is ticked.
  OriginWayPoint = false;
  const bool directions = UniCBDirections.checked();
  std::vector<net::GeoPoint> waypoints;
  int unplaced = 0;
  auto& ds = UniFSchedule().UniSPSchedule;
  // A closed schedule counts as zero rows, so the map is only cleared.
  const int rows = ds.active() ? ds.recordCount() : 0;
  auto at = [&](int r, const char* f) -> const data::Value& { return ds.rowValue(r, ds.field(f).index()); };
  for (int count = 0; count < rows; ++count) {
    // rowValue takes 1-based row numbers, while count stays 0-based for the marker id.
    const int r = count + 1;
    const auto pos = positionOf(at(r, "Lat"), at(r, "long"));
    if (!pos) {
      ++unplaced;
      continue;
    }
    if (directions) {
      // The location is fetched at the first placed pickup, so it leads the way points. The flag
      // is set even when no usable position comes back, so it is not asked for again in this
      // drawing.
      if (UniCBStartPoint.checked() && !OriginWayPoint) {
        UniSPHomeData.close();
        UniSPHomeData.paramByName("sclocation_id").setAsInteger(locationId());
        UniSPHomeData.paramByName("company_id").setAsInteger(companyId());
        UniSPHomeData.execProc();
        if (!UniSPHomeData.isEmpty()) {
          if (const auto home = positionOf(UniSPHomeData.field("Lat").value(), UniSPHomeData.field("Lng").value()))
            waypoints.push_back({home->lat, home->lng});
        }
        OriginWayPoint = true;
      }
      waypoints.push_back({pos->lat, pos->lng});
    }
    const std::string company = at(r, "n_company").asString();
    web::MapMarker m;
    m.id = count;
    m.label = "Pickup " + std::to_string(count) + "is " + company;
    m.position = *pos;
    m.drop = true;
    m.infoHtml = "<b>Customer Name</b>: " + web::escapeHtml(company) + " </br> <b>Contact Phone</b>: " +
                 web::escapeHtml(at(r, "Phone").asString()) + " </br> <b>Route Pickup Order</b>: " +
                 web::escapeHtml(at(r, "pickup_order").asString()) + "</br> <b>Pickup Notes</b>: " +
                 web::escapeHtml(at(r, "PickupNotes").asString()) + " </br> ";
    UniFSMap1.addMarker(std::move(m));
  }
  std::string notice;
  // For example, 2 rows without a position give "2 pickups have no position and no marker."
  if (unplaced > 0)
    notice = std::to_string(unplaced) + (unplaced == 1 ? " pickup has" : " pickups have") + " no position and no marker.";
  if (directions) {
    const net::Directions d = net::requestDirections(serverSettings().routingUrl, waypoints);
    if (d.ok) {
      std::vector<web::LatLng> line;
      line.reserve(d.line.size());
      for (const auto& p : d.line) line.push_back({p.lat, p.lng});
      UniFSMap1.drawLine(std::move(line));
    } else {
      // A failed request puts its error first and keeps any position notice after it, giving
      // something like "Directions unavailable: X. 1 pickup has no position and no marker."
      notice = "Directions unavailable: " + d.error + "." + (notice.empty() ? "" : " " + notice);
    }
  }
  UniFSMap1.setNotice(notice);
  UniFSMap1.fitToMarkers();
}

void TUniFRouteMap::AskPickupOrder() {
  // An empty or closed list has no row whose order could be changed.
  if (!UniSPCustomerList.active() || UniSPCustomerList.isEmpty()) return;
  prompt("Route Map", "Please enter Preferred Sort Order", "", [this](bool ok, const std::string& value) {
    if (ok) SetPickupOrder(value);
  });
}

void TUniFRouteMap::SetPickupOrder(const std::string& answer) {
  // The allowed range runs from 1 to the number of listed customers. With 5 rows, "0", "6" and
  // "abc" all get the range message.
  const int maximum = UniSPCustomerList.active() ? UniSPCustomerList.recordCount() : 0;
  const auto n = data::wholeNumber(answer);
  if (!n || *n < 1 || *n > maximum) {
    showMessage("This can only be in the range 1 to " + std::to_string(maximum));
    return;
  }
  UniSPPickupOrder.paramByName("Company_id").setAsInteger(companyId());
  UniSPPickupOrder.paramByName("newsortorder").setAsInteger(static_cast<int>(*n));
  // The row changed is the customer list's current row, which is the one double-clicked.
  UniSPPickupOrder.paramByName("vehicleschedule_pickup_order_id")
      .setAsInteger(UniSPCustomerList.field("vehicleschedule_pickup_order_id").asInteger());
  UniSPPickupOrder.execProc();
  // Both the order list and the schedule are reread, so the redraw shows the new order in the
  // marker details.
  OpenCustomerList();
  // The schedule rows carry the day's order: read them again before drawing.
  UniFSchedule().RefreshSchedule();
  Showmap(UniERouteName.text());
}
