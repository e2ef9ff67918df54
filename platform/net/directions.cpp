/*
 * Builds a routing-service URL from way points and turns the service's JSON answer into a checked
 * line of positions. requestDirections validates its input before sending anything, then sends one
 * GET through sendHttpRequest. Every failure comes back as a message for the user in the result
 * instead of an exception. ok is set only once the line holds at least two valid positions.
 */
#include "platform/net/directions.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/net/http_client.h"

namespace net {

std::string directionsUrl(const std::string& baseUrl, const std::vector<GeoPoint>& waypoints) {
  std::string url = baseUrl;
  while (!url.empty() && url.back() == '/') url.pop_back();
  url += "/route/v1/driving/";
  for (size_t i = 0; i < waypoints.size(); ++i) {
    char buf[64];
    // Each point is written longitude first with six decimals, so lat 1.5, lng 2.25 becomes
    // "2.250000,1.500000". Points after the first are joined by ";".
    std::snprintf(buf, sizeof buf, "%s%.6f,%.6f", i ? ";" : "", waypoints[i].lng, waypoints[i].lat);
    url += buf;
  }
  return url + "?overview=full&geometries=geojson";
}

Directions requestDirections(const std::string& baseUrl, const std::vector<GeoPoint>& waypoints,
                             std::chrono::milliseconds timeout) {
  Directions out;
  if (baseUrl.empty()) {
    out.error = "no routing service is set up on this server";
    return out;
  }
  if (waypoints.size() < 2) {
    out.error = "a route needs at least two places";
    return out;
  }
  for (const GeoPoint& p : waypoints)
    if (!std::isfinite(p.lat) || !std::isfinite(p.lng)) {
      out.error = "a place has no valid position";
      return out;
    }
  HttpRequest req;
  req.method = "GET";
  req.url = directionsUrl(baseUrl, waypoints);
  req.timeout = timeout;
  req.headers = {{"Accept", "application/json"}};
  const HttpResponse res = sendHttpRequest(req);
  if (!res.completed) {
    out.error = "the routing service did not answer (" + res.error + ")";
    return out;
  }
  // Parsing without exceptions yields a discarded value on malformed text. That value fails the
  // object check below and then the status check or the "routes" lookup.
  const auto json = nlohmann::json::parse(res.body, nullptr, false);
  // The service says why it found no route in "code" even with an error status.
  if (json.is_object() && json.contains("code") && json["code"].is_string() && json["code"] != "Ok") {
    out.error = "the routing service found no route (" + json["code"].get<std::string>() + ")";
    return out;
  }
  if (res.status != 200) {
    out.error = "the routing service answered " + std::to_string(res.status);
    return out;
  }
  try {
    const auto& routes = json.at("routes");
    if (!routes.is_array() || routes.empty()) {
      out.error = "the routing service found no route";
      return out;
    }
    for (const auto& c : routes.at(0).at("geometry").at("coordinates")) {
      // GeoJSON coordinates are [lng, lat], so index 1 goes to lat. Any missing or non-numeric
      // element throws and is caught below.
      GeoPoint p{c.at(1).get<double>(), c.at(0).get<double>()};
      if (!std::isfinite(p.lat) || !std::isfinite(p.lng) || std::fabs(p.lat) > 90 || std::fabs(p.lng) > 180)
        throw std::out_of_range("position");
      out.line.push_back(p);
    }
  } catch (const std::exception&) {
    out.line.clear();
    out.error = "the routing service's answer could not be read";
    return out;
  }
  if (out.line.size() < 2) {
    out.line.clear();
    out.error = "the routing service found no route";
    return out;
  }
  out.ok = true;
  return out;
}

}  // namespace net
