// Route Map: the pickups Scheduling lists, as markers on a map, optionally with the driving
// directions through them (from the location when asked), and the day's pickup order of the
// route, which staff can change.
#pragma once

#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/dbgrid.h"
#include "platform/web/floating_panel.h"
#include "platform/web/map.h"
#include "platform/web/session.h"

class TUniFRouteMap : public web::Form {
 public:
  explicit TUniFRouteMap(web::Session& s);

  // The facility's position is already the first way point of the directions being built.
  bool OriginWayPoint = false;

  web::Panel& UniPTop = make<web::Panel>("UniPTop");
  web::Button& UniBShowRoute = make<web::Button>(UniPTop, "UniBShowRoute", "Show Route");
  web::Label& UniLRoute = make<web::Label>(UniPTop, "UniLRoute", "Selected Route");
  web::Edit& UniERouteName = make<web::Edit>(UniPTop, "UniERouteName");
  web::CheckBox& UniCBDirections = make<web::CheckBox>(UniPTop, "UniCBDirections", "Show Directions");
  web::CheckBox& UniCBStartPoint = make<web::CheckBox>(UniPTop, "UniCBStartPoint", "Include Starting Point");
  web::Map& UniFSMap1 = make<web::Map>("UniFSMap1");
  web::FloatingPanel& UniPOrder = make<web::FloatingPanel>("UniPOrder", "Change Pickup Order");
  web::DBGrid& UniDBGOrder = make<web::DBGrid>(UniPOrder, "UniDBGOrder");

  data::StoredProc UniSPHomeData, UniSPCustomerList, UniSPPickupOrder;
  data::DataSource UniDSCustomerList{&UniSPCustomerList};

  // Draws the markers (and directions) of Scheduling's schedule rows; the route name is only
  // passed along.
  void Showmap(const std::string& routeName);
  // Asks for the current order row's new place and stores it.
  void AskPickupOrder();
  // Stores a pickup order answer: a whole number 1..rows, else the range message.
  void SetPickupOrder(const std::string& answer);

 private:
  void OpenCustomerList();
};

TUniFRouteMap& UniFRouteMap();
