// A map drawn in the browser by Leaflet (served by the program, see installMapRoutes). The
// map's state lives here, on the server: handlers set the centre, add and delete markers and
// draw a line, and the browser draws whatever was last rendered. Markers carry a label (shown
// as the marker's tooltip, always as text) and an info window (HTML the caller builds: every
// value from the database must go through escapeHtml).
//
// The background tiles come from a deployment's tile server (setMapTiles). Without one the map
// draws markers, info windows and line on a plain background and says so.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/http/server.h"
#include "platform/web/control.h"

namespace web {

struct LatLng {
  double lat = 0, lng = 0;
  bool operator==(const LatLng&) const = default;
};

struct MapMarker {
  int id = 0;
  std::string label;      // plain text
  LatLng position;
  std::string infoHtml;   // HTML; empty: no info window
  bool drop = false;      // falls into place when drawn
};

// The tile server of this deployment: a URL template with {z}, {x} and {y} ({s} sub-domains
// and {r} are Leaflet's), and the attribution its licence asks for. Set once at start.
struct MapTiles {
  std::string urlTemplate;
  std::string attribution;
};
void setMapTiles(MapTiles tiles);
MapTiles mapTiles();
// The scheme and host of a tile template ("https://tiles.example:8443"), for the page's
// content policy; empty when the template is not an absolute http(s) URL.
std::string mapTileOrigin(const std::string& urlTemplate);

inline constexpr const char* kMapNoBackground = "Map background not configured";

class Map : public Control {
 public:
  Map(Container* parent, std::string name);

  // ---- the view
  void setCenter(LatLng c);
  LatLng center() const { return center_; }
  void setZoom(int z);
  int zoom() const { return zoom_; }
  // Starts a fresh drawing at the centre: no markers, no line.
  void init();
  // Shows every marker and the line (when there are any) instead of the centre.
  void fitToMarkers();
  bool fitting() const { return fit_; }

  // ---- what is drawn
  void deleteMarkers();
  void addMarker(MapMarker m);
  const std::vector<MapMarker>& markers() const { return markers_; }
  void drawLine(std::vector<LatLng> points);
  void clearLine();
  const std::vector<LatLng>& line() const { return line_; }

  // A line of text over the map (why directions are missing, rows without a position); the
  // missing background is added to it by the map itself.
  void setNotice(std::string text);
  const std::string& notice() const { return notice_; }
  // What the user reads over the map: the notice, and the missing background when no tiles
  // are set.
  std::string noticeShown() const;

  void render(Html& h) const override;

 private:
  LatLng center_;
  int zoom_ = 11;
  bool fit_ = false;
  std::vector<MapMarker> markers_;
  std::vector<LatLng> line_;
  std::string notice_;
};

// The routes that serve Leaflet (script, style sheet and marker images) and the script that
// draws maps, from the web root's node_modules/leaflet and platform/web/assets/.
void installMapRoutes(http::Server& server, const std::filesystem::path& webRoot);
// The page's script tag for maps (Leaflet itself is loaded when a map first shows).
const char* mapScriptTag();

}  // namespace web
