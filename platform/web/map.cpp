/*
 * Keeps the tile server setting in one mutex-guarded global and turns each Map control's
 * server-side state into one JSON configuration, which render writes into a data-map attribute for
 * the browser script. Setters check positions and clamp the zoom before storing, and each change
 * calls invalidate so the control is drawn again. mapTileOrigin derives the origin the content
 * policy allows for tiles. installMapRoutes reads the Leaflet files and the map script once and
 * serves them from memory.
 */
#include "platform/web/map.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/web/server_module.h"

namespace web {

namespace {
// Guards theTiles, which start-up code writes and request threads read through mapTiles and
// securityHeaders.
std::mutex tilesMutex;
MapTiles theTiles;

// NaN and infinities fail isfinite, so only real coordinates within latitude ±90 and longitude
// ±180 pass; setCenter, addMarker and drawLine throw instead of storing anything else.
bool validPosition(LatLng p) {
  return std::isfinite(p.lat) && std::isfinite(p.lng) && p.lat >= -90 && p.lat <= 90 && p.lng >= -180 && p.lng <= 180;
}

nlohmann::json point(LatLng p) { return nlohmann::json::array({p.lat, p.lng}); }
}  // namespace

void setMapTiles(MapTiles tiles) {
  std::lock_guard<std::mutex> lock(tilesMutex);
  theTiles = std::move(tiles);
}

// Returns a copy, so callers use the tiles after the lock is released.
MapTiles mapTiles() {
  std::lock_guard<std::mutex> lock(tilesMutex);
  return theTiles;
}

std::string mapTileOrigin(const std::string& t) {
  size_t scheme = t.find("://");
  if (scheme == std::string::npos) return {};
  const std::string s = t.substr(0, scheme);
  if (s != "http" && s != "https") return {};
  size_t end = t.find('/', scheme + 3);
  std::string origin = t.substr(0, end);
  // A host with a template placeholder ({s}.tile...) stands for several hosts.
  const std::string host = origin.substr(scheme + 3);
  if (host.empty()) return {};
  for (char c : host)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '{' || c == '}'))
      return {};
  if (host.find('{') != std::string::npos) {
    // {s}.tile.example -> *.tile.example, which the content policy understands.
    size_t dot = host.find('.');
    // Only a leading "{s}." can become a wildcard; "a.{r}.tile.example" or "{s}tile.example" give
    // empty.
    if (host.rfind("{s}.", 0) != 0 || dot == std::string::npos) return {};
    return s + "://*" + host.substr(dot);
  }
  return origin;
}

Map::Map(Container* parent, std::string name) : Control(parent, std::move(name)) {}

void Map::setCenter(LatLng c) {
  if (!validPosition(c)) throw std::invalid_argument("The map centre is not a position.");
  center_ = c;
  invalidate();
}

void Map::setZoom(int z) {
  // Clamped to 0..19: 25 becomes 19, -3 becomes 0.
  zoom_ = z < 0 ? 0 : z > 19 ? 19 : z;
  invalidate();
}

// Centre and zoom are kept; only what is drawn, the fit flag and the notice are reset.
void Map::init() {
  markers_.clear();
  line_.clear();
  fit_ = false;
  notice_.clear();
  invalidate();
}

void Map::fitToMarkers() {
  fit_ = true;
  invalidate();
}

void Map::deleteMarkers() {
  markers_.clear();
  invalidate();
}

void Map::addMarker(MapMarker m) {
  if (!validPosition(m.position)) throw std::invalid_argument("Marker " + std::to_string(m.id) + " has no valid position.");
  markers_.push_back(std::move(m));
  invalidate();
}

void Map::drawLine(std::vector<LatLng> points) {
  for (const LatLng& p : points)
    if (!validPosition(p)) throw std::invalid_argument("The line has a point that is not a position.");
  line_ = std::move(points);
  invalidate();
}

void Map::clearLine() {
  line_.clear();
  invalidate();
}

void Map::setNotice(std::string text) {
  // An unchanged notice does not invalidate, so setting the same text again does not redraw the
  // control.
  if (text == notice_) return;
  notice_ = std::move(text);
  invalidate();
}

std::string Map::noticeShown() const {
  std::string out = notice_;
  // With no tile template and notice "No route", the result is "Map background not configured. No
  // route"; with an empty notice it is the first sentence alone.
  if (mapTiles().urlTemplate.empty()) out = out.empty() ? kMapNoBackground : std::string(kMapNoBackground) + ". " + out;
  return out;
}

void Map::render(Html& h) const {
  const MapTiles tiles = mapTiles();
  nlohmann::json cfg;
  cfg["center"] = point(center_);
  cfg["zoom"] = zoom_;
  cfg["fit"] = fit_;
  cfg["tiles"] = tiles.urlTemplate;
  cfg["attribution"] = tiles.attribution;
  cfg["markers"] = nlohmann::json::array();
  for (const MapMarker& m : markers_)
    cfg["markers"].push_back(
        {{"id", m.id}, {"label", m.label}, {"at", point(m.position)}, {"info", m.infoHtml}, {"drop", m.drop}});
  cfg["line"] = nlohmann::json::array();
  for (const LatLng& p : line_) cfg["line"].push_back(point(p));
  openTag(h, "div", "z-map");
  // The replace handler writes invalid UTF-8 in labels or info as U+FFFD instead of throwing
  // during render.
  h.attr("data-map", cfg.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  h.start();
  const std::string notice = noticeShown();
  if (!notice.empty()) {
    h.open("div").attr("class", "z-map-notice").start().text(notice).end("div");
  }
  h.open("div").attr("class", "z-map-canvas").start().end("div");
  h.end("div");
}

void installMapRoutes(http::Server& server, const std::filesystem::path& webRoot) {
  const auto dist = webRoot / "node_modules/leaflet/dist";
  // Each file is read once here; readBrowserFile throws when one is missing, so the routes are
  // only installed with every Leaflet file present.
  auto file = [](const std::filesystem::path& p) { return std::make_shared<const std::string>(readBrowserFile(p)); };
  server.route("GET", "/zorv/leaflet/leaflet.js",
               browserFileHandler(file(dist / "leaflet.js"), "text/javascript; charset=utf-8"));
  server.route("GET", "/zorv/leaflet/leaflet.css", browserFileHandler(file(dist / "leaflet.css"), "text/css; charset=utf-8"));
  for (const char* img : {"marker-icon.png", "marker-icon-2x.png", "marker-shadow.png", "layers.png", "layers-2x.png"})
    server.route("GET", std::string("/zorv/leaflet/images/") + img, browserFileHandler(file(dist / "images" / img), "image/png"));
  server.route("GET", "/zorv/zmap.js",
               browserFileHandler(file(webRoot / "platform/web/assets/map.js"), "text/javascript; charset=utf-8"));
}

const char* mapScriptTag() { return "<script src=\"/zorv/zmap.js\"></script>"; }

}  // namespace web
