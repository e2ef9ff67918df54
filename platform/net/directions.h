// Driving directions from a routing service with the common HTTP API
// (GET <base>/route/v1/driving/<lng>,<lat>;<lng>,<lat>...?overview=full&geometries=geojson), as a
// self-hosted routing server offers it: the line of the first route through the way points in
// their order, or why there is none.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace net {

struct GeoPoint {
  double lat = 0, lng = 0;
  bool operator==(const GeoPoint&) const = default;
};

struct Directions {
  bool ok = false;
  std::vector<GeoPoint> line;   // the route's geometry, first way point to last
  std::string error;            // why there is no line, for the user
};

// The request's URL for the way points (in their order).
std::string directionsUrl(const std::string& baseUrl, const std::vector<GeoPoint>& waypoints);

// Asks the service; never throws. No base URL or fewer than two way points send nothing.
Directions requestDirections(const std::string& baseUrl, const std::vector<GeoPoint>& waypoints,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace net
