// The map: what it keeps on the server and sends to the browser, the positions it refuses, the
// notice of a map without background, the tile server's origin in the page's content policy,
// and the routes serving Leaflet.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/http/server.h"
#include "platform/web/map.h"
#include "platform/web/server_module.h"
#include "tests/support/test_session.h"
#include "tests/web/test_forms.h"

using testsupport::TestSession;

namespace {

// A form registered as "TMapForm" holding one map, created by make with the name "UniMap1".
class TMapForm : public web::Form {
 public:
  explicit TMapForm(web::Session& s) : Form(s, "TMapForm") {}
  web::Map& map = make<web::Map>("UniMap1");
};

// Each call gives a fresh session whose module and form are the test ones.
TestSession newSession() { return TestSession(TestSession::with<webtest::TTestModule, TMapForm>()); }

// Parses the map's data-map attribute, the JSON that the page receives, so tests read back exactly
// what is sent.
nlohmann::json rendered(const web::Map& m) { return nlohmann::json::parse(TestSession::attribute(m, "data-map")); }

// Tiles set for one test and unset after it.
struct Tiles {
  // The tiles setting is shared process state. It is set here and emptied again in the destructor,
  // so later tests start with no tiles.
  explicit Tiles(web::MapTiles t) { web::setMapTiles(std::move(t)); }
  ~Tiles() { web::setMapTiles({}); }
};

// Map state changed inside a session run must show up both on the map and in the JSON it sends.
TEST(Map, MarkersLineAndViewAreKeptAndSent) {
  auto ts = newSession();
  auto& m = ts.form<TMapForm>().map;
  ts.run([&] {
    m.setCenter({30.25, -97.75});
    // Zoom 40 is held to 19, checked below.
    m.setZoom(40);   // beyond the last zoom level
    // The second string holds markup that the label must keep as plain text; the last field
    // becomes "drop" in the JSON.
    m.addMarker({0, "Pickup 0is <b>O'Brien</b>", {30.3, -97.7}, "<b>Customer Name</b>: O&#39;Brien", true});
    m.addMarker({1, "Pickup 1is B", {30.2, -97.8}, "", false});
    m.drawLine({{30.3, -97.7}, {30.25, -97.75}, {30.2, -97.8}});
    m.fitToMarkers();
  });
  auto cfg = rendered(m);
  EXPECT_EQ(cfg["center"], nlohmann::json({30.25, -97.75}));
  EXPECT_EQ(cfg["zoom"], 19);
  EXPECT_EQ(cfg["fit"], true);
  ASSERT_EQ(cfg["markers"].size(), 2u);
  EXPECT_EQ(cfg["markers"][0]["label"], "Pickup 0is <b>O'Brien</b>");   // text: the browser writes it as such
  EXPECT_EQ(cfg["markers"][0]["drop"], true);
  EXPECT_EQ(cfg["markers"][1]["id"], 1);
  EXPECT_EQ(cfg["line"].size(), 3u);
  // The label reaches the page only inside the escaped attribute.
  EXPECT_EQ(TestSession::html(m).find("<b>O"), std::string::npos);

  ts.run([&] {
    m.deleteMarkers();
    m.clearLine();
  });
  cfg = rendered(m);
  EXPECT_TRUE(cfg["markers"].empty());
  EXPECT_TRUE(cfg["line"].empty());
  // init clears the fit-to-markers flag that fitToMarkers set.
  ts.run([&] { m.init(); });
  EXPECT_EQ(rendered(m)["fit"], false);
}

TEST(Map, PositionsOffTheGlobeAreRefused) {
  auto ts = newSession();
  auto& m = ts.form<TMapForm>().map;
  // Latitude above 90, longitude below −180, NaN and infinity are each refused by setCenter,
  // addMarker and drawLine.
  const web::LatLng bad[] = {{91, 0}, {0, -181}, {std::nan(""), 0}, {0, INFINITY}};
  ts.run([&] {
    for (const auto& p : bad) {
      EXPECT_THROW(m.setCenter(p), std::invalid_argument);
      EXPECT_THROW(m.addMarker({0, "x", p, "", false}), std::invalid_argument);
      EXPECT_THROW(m.drawLine({{0, 0}, p}), std::invalid_argument);
    }
  });
  // A refused position leaves nothing half-stored: no marker and no line point remain.
  EXPECT_TRUE(m.markers().empty());
  EXPECT_TRUE(m.line().empty());
}

TEST(Map, WithoutTilesTheMapSaysSoBesideItsOwnNotice) {
  auto ts = newSession();
  auto& m = ts.form<TMapForm>().map;
  ts.run([&] { m.setNotice("Directions unavailable: no route."); });
  // While no tiles are configured, the missing-background text is put before the map's own notice.
  EXPECT_EQ(m.noticeShown(), "Map background not configured. Directions unavailable: no route.");
  EXPECT_NE(TestSession::html(m).find("Map background not configured"), std::string::npos);
  // Setting the tiles mid-test changes noticeShown at once, so the notice is worked out when asked
  // rather than stored when set.
  Tiles tiles({"https://tiles.example/{z}/{x}/{y}.png?key=k1", "&copy; Map makers"});
  EXPECT_EQ(m.noticeShown(), "Directions unavailable: no route.");
  auto cfg = rendered(m);
  EXPECT_EQ(cfg["tiles"], "https://tiles.example/{z}/{x}/{y}.png?key=k1");
  EXPECT_EQ(cfg["attribution"], "&copy; Map makers");
}

// mapTileOrigin reduces a tile URL to its scheme, host and port and drops the path. A {s} host
// label becomes a wildcard. Relative URLs, other schemes, blanks, semicolons and other
// placeholders in the host give an empty origin.
TEST(Map, TheTileServersOriginIsTheOnlyOtherPictureSource) {
  const struct {
    const char* tiles;
    const char* origin;
  } cases[] = {
      {"https://tiles.example/{z}/{x}/{y}.png", "https://tiles.example"},
      {"http://10.0.0.5:8080/tiles/{z}/{x}/{y}.png", "http://10.0.0.5:8080"},
      {"https://{s}.tile.example/{z}/{x}/{y}.png", "https://*.tile.example"},
      {"https://tiles.example", "https://tiles.example"},
      {"", ""},
      {"/tiles/{z}/{x}/{y}.png", ""},
      {"javascript://x/{z}", ""},
      {"https://evil.example; script-src *//{z}", ""},
      {"https://a b/{z}", ""},
      {"https://{x}.tiles.example/{z}", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(web::mapTileOrigin(c.tiles), c.origin) << c.tiles;

  // securityHeaders is read on each call, so the policy reflects whatever tiles are set at that
  // moment.
  auto csp = [] {
    for (auto& [name, value] : web::securityHeaders())
      if (name == "Content-Security-Policy") return value;
    return std::string();
  };
  EXPECT_NE(csp().find("img-src 'self' data: blob:;"), std::string::npos) << csp();
  Tiles tiles({"https://tiles.example/{z}/{x}/{y}.png", ""});
  // With tiles set, only their origin is added to img-src, after the sources that were already
  // there.
  EXPECT_NE(csp().find("img-src 'self' data: blob: https://tiles.example;"), std::string::npos) << csp();
}

// installMapRoutes serves the Leaflet files and the drawing script from the web root found from
// the current folder.
TEST(Map, TheProgramServesLeafletItsStyleImagesAndTheDrawingScript) {
  auto root = web::findWebRoot(std::filesystem::current_path());
  ASSERT_FALSE(root.empty());
  http::Server server;
  web::installMapRoutes(server, root);
  const struct {
    const char* path;
    const char* type;
    const char* marker;
  } cases[] = {{"/zorv/leaflet/leaflet.js", "javascript", "Leaflet"},
               {"/zorv/leaflet/leaflet.css", "text/css", ".leaflet-container"},
               {"/zorv/leaflet/images/marker-icon.png", "image/png", "PNG"},
               {"/zorv/zmap.js", "javascript", "z-map"}};
  for (const auto& c : cases) {
    http::Request req;
    req.method = "GET";
    req.path = c.path;
    http::Response res;
    // handle is called directly, so the routes are tested with no listener or port.
    server.handle(req, res);
    EXPECT_EQ(res.status, 200) << c.path;
    // find rather than equality, so a type with a charset suffix, or any type containing
    // "javascript", still passes.
    EXPECT_NE(res.contentType.find(c.type), std::string::npos) << c.path;
    EXPECT_NE(res.body.find(c.marker), std::string::npos) << c.path;
  }
  EXPECT_NE(std::string(web::mapScriptTag()).find("/zorv/zmap.js"), std::string::npos);
}

}  // namespace
