// The route map: markers for the schedule's pickups (escaped, numbered by row), the directions
// through them from a fake routing service (from the facility when asked, again on each
// drawing), and the day's pickup order of a route, which the schedule then follows.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "customers/route_map_form.h"
#include "customers/schedule_form.h"
#include "database/demo/demo.h"
#include "server/settings.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
using Texts = std::vector<std::string>;

// A routing service on 127.0.0.1 that records the way points asked for and answers with a line
// through them (or with what a test sets).
class FakeRouting {
 public:
  // The regex captures everything after /route/v1/driving/ as the way-point text. Binding before
  // the listening thread starts makes url() valid as soon as the constructor returns.
  FakeRouting() {
    server_.Get(R"(/route/v1/driving/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      // The lock is needed because requests are recorded on the server thread while tests read
      // them from their own thread.
      std::lock_guard<std::mutex> lock(mu_);
      // matches[1] is the captured group, for example "-97.743100,30.267200;…", with points
      // separated by semicolons.
      asked_.push_back(req.matches[1]);
      res.status = status_;
      res.set_content(body_, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Stop must come before join, since the listening thread returns only once the server is
  // stopped.
  ~FakeRouting() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Returns a copy taken under the lock, so later requests cannot change what the caller holds.
  Texts asked() {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }
  // Affects only requests that arrive after the call.
  void answer(int status, std::string body) {
    std::lock_guard<std::mutex> lock(mu_);
    status_ = status;
    body_ = std::move(body);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  Texts asked_;
  int status_ = 200;
  // The default answer is a three-point line in lng,lat order. Tests expect the map line to have
  // three points, the first being lat 30.27, lng -97.74.
  std::string body_ =
      R"({"code":"Ok","routes":[{"geometry":{"type":"LineString","coordinates":[[-97.74,30.27],[-97.70,30.30],[-97.69,30.31]]}}]})";
};

// Members are built in declaration order: db_ first, then databases_ from its URI, then the
// routing server. The routing URL exists before SetUp points the settings at it.
class RouteMap : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = serverSettings();
    ServerSettings s = saved_;
    s.routingUrl = routing_.url();
    setServerSettings(s);
  }
  void TearDown() override { setServerSettings(saved_); }

  // Scheduling on the demo's Downtown Weekly route for one Tuesday (its four members), then the map.
  std::unique_ptr<TestSession> mapOpened(const std::string& email = db::demo::kAdminEmail,
                                         const char* route = "Downtown Weekly", const char* day = "2026-03-10") {
    // Logs in, then opens Scheduling by firing the menu item's click inside the session.
    auto ts = testsupport::loggedInSession(email);
    auto& item = ts->form<TUniFormProcessStock>().Scheduling1;
    ts->run([&] { item.onClick(); });
    auto& f = ts->form<TUniFSchedule>();
    ts->type(f.UniDTPFrom, day);
    ts->type(f.UniDTPTo, day);
    ts->choose(f.UniDBLCBRoutes, route);
    ts->rightClick(f.UniDBGridSchedule, 1, 2, 50, 50);
    ts->click(f.ShowRouteOnMap1);
    // EXPECT rather than ASSERT so the session is still returned. The last message is printed to
    // explain a map that did not open.
    EXPECT_TRUE(ts->form<TUniFRouteMap>().showing()) << ts->lastMessage();
    return ts;
  }
  // Writes each marker as "id label" so a whole list compares in one line.
  static Texts markers(TUniFRouteMap& m) {
    Texts out;
    for (const auto& k : m.UniFSMap1.markers()) out.push_back(std::to_string(k.id) + " " + k.label);
    return out;
  }
  // Reads rows 1..recordCount as "pickup_order customer_id". For example, "3 1" means customer 1
  // is third.
  static Texts order(TUniFRouteMap& m) {
    Texts out;
    auto& ds = m.UniSPCustomerList;
    for (int r = 1; r <= ds.recordCount(); ++r)
      out.push_back(ds.rowValue(r, ds.field("pickup_order").index()).asString() + " " +
                    ds.rowValue(r, ds.field("customer_id").index()).asString());
    return out;
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  // Built from db_'s URI, so it must stay declared after db_.
  testsupport::ServerDatabases databases_{db_.uri()};
  FakeRouting routing_;
  ServerSettings saved_;
};

TEST_F(RouteMap, OpensOnTheLocationWithAMarkerPerPickupNumberedFromZero) {
  auto ts = mapOpened();
  auto& m = ts->form<TUniFRouteMap>();
  EXPECT_EQ(m.caption(), "Route Map");
  EXPECT_TRUE(m.modal());
  EXPECT_EQ(m.UniERouteName.text(), "Downtown Weekly");
  EXPECT_NEAR(m.UniFSMap1.center().lat, 30.2672, 1e-9);   // the main warehouse
  auto& schedule = ts->form<TUniFSchedule>().UniSPSchedule;
  ASSERT_EQ(schedule.recordCount(), 4);
  Texts names;
  // Names come from the schedule rows, so expected labels follow whatever the demo data holds.
  for (int r = 1; r <= 4; ++r) names.push_back(schedule.rowValue(r, schedule.field("n_company").index()).asString());
  EXPECT_EQ(markers(m), (Texts{"0 Pickup 0is " + names[0], "1 Pickup 1is " + names[1], "2 Pickup 2is " + names[2],
                               "3 Pickup 3is " + names[3]}));
  EXPECT_TRUE(m.UniFSMap1.fitting());
  EXPECT_NE(m.UniFSMap1.markers()[0].infoHtml.find("<b>Customer Name</b>: "), std::string::npos);
  // Directions are off: no way point was collected and nothing was asked.
  EXPECT_TRUE(m.UniFSMap1.line().empty());
  EXPECT_TRUE(routing_.asked().empty());
}

TEST_F(RouteMap, DatabaseTextIsEscapedInInfoWindowsAndARowWithoutPositionGetsNoMarker) {
  auto ts = mapOpened();
  auto& m = ts->form<TUniFRouteMap>();
  // Database edits go through the session's own connection inside run.
  ts->run([&] {
    auto& conn = ts->mainModule<TUniMainModule>().uniconn;
    conn.execute("UPDATE customer SET n_company = :name, pickup_instruction = :notes WHERE customer_id = 1",
                 {{"name", "O'Brien <img src=x onerror=alert(1)>"}, {"notes", "Gate \"B\" & <script>x</script>"}});
    // Customer 2 loses its latitude, so one of the four rows cannot be placed.
    conn.execute("UPDATE customer SET latitude = NULL WHERE customer_id = 2");
  });
  auto& sched = ts->form<TUniFSchedule>();
  // The schedule is re-read before redrawing so the markers see the edited rows.
  ts->run([&] { sched.RefreshSchedule(); });
  ts->click(m.UniBShowRoute);
  const auto& all = m.UniFSMap1.markers();
  // Four rows minus the one without a position gives three markers.
  ASSERT_EQ(all.size(), 3u);
  const auto brien = std::find_if(all.begin(), all.end(), [](const web::MapMarker& k) {
    return k.label.find("O'Brien") != std::string::npos;
  });
  ASSERT_NE(brien, all.end());
  EXPECT_EQ(brien->infoHtml.find("<img"), std::string::npos);
  EXPECT_EQ(brien->infoHtml.find("<script"), std::string::npos);
  // The apostrophe becomes &#39; and angle brackets become &lt; and &gt;.
  EXPECT_NE(brien->infoHtml.find("O&#39;Brien &lt;img src=x onerror=alert(1)&gt;"), std::string::npos) << brien->infoHtml;
  // Double quotes become &quot; and the ampersand becomes &amp;.
  EXPECT_NE(brien->infoHtml.find("Gate &quot;B&quot; &amp; &lt;script&gt;"), std::string::npos) << brien->infoHtml;
  // Ids stay the rows' numbers: one of 0..3 is missing.
  int idSum = 0;
  for (const auto& k : all) idSum += k.id;
  EXPECT_LT(idSum, 6);
  // The notice counts rows without a position. With one such row it reads in the singular.
  EXPECT_EQ(m.UniFSMap1.notice(), "1 pickup has no position and no marker.");
}

TEST_F(RouteMap, DirectionsStartAtTheFacilityOnEveryDrawingWhenAsked) {
  auto ts = mapOpened();
  auto& m = ts->form<TUniFRouteMap>();
  // Directions are on and the facility is added as the first way point.
  ts->check(m.UniCBDirections);
  ts->check(m.UniCBStartPoint);
  // Two drawings give two requests, showing the facility is added every time, not only on the
  // first.
  ts->click(m.UniBShowRoute);
  ts->click(m.UniBShowRoute);
  const Texts asked = routing_.asked();
  ASSERT_EQ(asked.size(), 2u);
  for (const auto& a : asked) {
    // Points are sent lng,lat with six decimals, starting at the facility.
    EXPECT_EQ(a.rfind("-97.743100,30.267200;", 0), 0u) << a;   // lng,lat of the main warehouse first
    // Five way points are separated by four semicolons.
    EXPECT_EQ(std::count(a.begin(), a.end(), ';'), 4) << a;     // facility and four pickups
  }
  EXPECT_EQ(m.UniFSMap1.line().size(), 3u);
  // The first point of the default answer, flipped from lng,lat to lat,lng.
  EXPECT_EQ(m.UniFSMap1.line()[0], (web::LatLng{30.27, -97.74}));
  EXPECT_TRUE(m.OriginWayPoint);

  // Without the start point the pickups alone; a failing service leaves the markers and says why.
  ts->check(m.UniCBStartPoint, false);
  // Later requests get a 500 with a body that is not JSON.
  routing_.answer(500, "oops");
  ts->click(m.UniBShowRoute);
  const std::string last = routing_.asked().back();
  // Without the facility, four pickups are separated by three semicolons.
  EXPECT_EQ(std::count(last.begin(), last.end(), ';'), 3) << last;
  EXPECT_EQ(m.UniFSMap1.markers().size(), 4u);
  EXPECT_TRUE(m.UniFSMap1.line().empty());
  EXPECT_EQ(m.UniFSMap1.notice(), "Directions unavailable: the routing service answered 500.");

  // No routing service set up: nothing is asked.
  ServerSettings s = serverSettings();
  // An empty routing URL stops requests altogether. The count stays at three: two drawings plus
  // the failing one.
  s.routingUrl.clear();
  setServerSettings(s);
  ts->click(m.UniBShowRoute);
  EXPECT_EQ(routing_.asked().size(), 3u);
  EXPECT_EQ(m.UniFSMap1.notice(), "Directions unavailable: no routing service is set up on this server.");
}

TEST_F(RouteMap, PickupOrderIsChangedWithinRangeAndTheScheduleFollowsIt) {
  auto ts = mapOpened();
  auto& m = ts->form<TUniFRouteMap>();
  EXPECT_TRUE(m.UniPOrder.collapsed());
  // The order list is not opened until the panel is expanded.
  EXPECT_FALSE(m.UniSPCustomerList.active());   // read only when the panel opens
  ts->run([&] { m.UniPOrder.setCollapsed(false); });
  EXPECT_EQ(order(m), (Texts{"1 1", "2 2", "3 3", "4 4"}));

  struct Case {
    const char* answer;
    Texts expected;
    const char* message;
  };
  // Cases run in sequence on the same data. Zero, negatives, values above the row count and
  // non-numbers leave the order unchanged with a range message. " 3 " is trimmed, and moving
  // customer 1 to third shifts customers 2 and 3 up one place.
  const Case cases[] = {
      {"0", {"1 1", "2 2", "3 3", "4 4"}, "This can only be in the range 1 to 4"},
      {"-1", {"1 1", "2 2", "3 3", "4 4"}, "This can only be in the range 1 to 4"},
      {"5", {"1 1", "2 2", "3 3", "4 4"}, "This can only be in the range 1 to 4"},
      {"x", {"1 1", "2 2", "3 3", "4 4"}, "This can only be in the range 1 to 4"},
      {" 3 ", {"1 2", "2 3", "3 1", "4 4"}, ""},   // the first row (customer 1) moves to 3rd
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ts->clear();
    // Double-clicking row 1 prompts for its new position.
    ts->dblClick(m.UniDBGOrder, 1);
    ts->answerPrompt(c.answer);
    EXPECT_EQ(order(m), c.expected);
    EXPECT_EQ(ts->lastMessage(), c.message);
  }
  // Cancel changes nothing.
  ts->dblClick(m.UniDBGOrder, 1);
  ts->cancelPrompt();
  EXPECT_EQ(order(m), (Texts{"1 2", "2 3", "3 1", "4 4"}));

  // The schedule of that day (and the markers drawn from it) follow the new order; other days
  // keep the route's.
  auto& sched = ts->form<TUniFSchedule>();
  auto orderOf = [&](int customer) {
    auto& ds = sched.UniSPSchedule;
    for (int r = 1; r <= ds.recordCount(); ++r)
      if (ds.rowValue(r, ds.field("customer_id").index()).asInteger() == customer)
        return ds.rowValue(r, ds.field("pickup_order").index()).asString();
    return std::string("-");
  };
  // The schedule of 2026-03-10 takes the new order: customer 1 third, customer 2 first.
  EXPECT_EQ(orderOf(1), "3");
  EXPECT_EQ(orderOf(2), "1");
  ts->type(sched.UniDTPFrom, "2026-03-17");
  ts->type(sched.UniDTPTo, "2026-03-17");
  ts->run([&] { sched.RefreshSchedule(); });
  // A week later the route's own order applies, so customer 1 is first again.
  EXPECT_EQ(orderOf(1), "1");

  // A customer who leaves the route leaves the day's order, which closes up.
  ts->type(sched.UniDTPFrom, "2026-03-10");
  ts->type(sched.UniDTPTo, "2026-03-10");
  ts->run([&] { sched.RefreshSchedule(); });
  ts->run([&] {
    // Removes customer 2 from the route behind the form's back.
    ts->mainModule<TUniMainModule>().uniconn.execute("DELETE FROM route_customer WHERE customer_id = 2");
  });
  ts->run([&] {
    // Collapsing and expanding re-reads the list from the database.
    m.UniPOrder.setCollapsed(true);
    m.UniPOrder.setCollapsed(false);
  });
  // From 2,3,1,4 without customer 2, the rest keep their relative order (3,1,4) and are renumbered
  // 1 to 3.
  EXPECT_EQ(order(m), (Texts{"1 3", "2 1", "3 4"}));
}

TEST_F(RouteMap, AnotherTenantsOrderRowIsNeitherReadNorMoved) {
  auto ts = mapOpened();
  auto& m = ts->form<TUniFRouteMap>();
  ts->run([&] { m.UniPOrder.setCollapsed(false); });
  // The id of the first tenant's current order row, handed to the other tenant below.
  const int row = m.UniSPCustomerList.field("vehicleschedule_pickup_order_id").asInteger();
  auto other = testsupport::loggedInSession(db::demo::kOtherAdminEmail);
  std::string error;
  other->run([&] {
    // The other tenant calls the update procedure directly with its own company id against the
    // first tenant's row.
    data::StoredProc p(&other->mainModule<TUniMainModule>().uniconn, "UNIGUI_usp_update_vehicleschedule_pickup_order;1");
    p.prepare();
    p.paramByName("vehicleschedule_pickup_order_id").setAsInteger(row);
    p.paramByName("newsortorder").setAsInteger(2);
    p.paramByName("company_id").setAsInteger(db::demo::kOtherCompanyId);
    try {
      p.execProc();
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Its own route name on tenant 1's route is unknown to it.
    data::StoredProc list(&other->mainModule<TUniMainModule>().uniconn, "UNIGUI_usp_fetch_customer_for_route;1");
    list.prepare();
    list.paramByName("route_name").setAsString("Downtown Weekly");
    list.paramByName("schdate").setAsString("2026-03-10");
    list.paramByName("company_id").setAsInteger(db::demo::kOtherCompanyId);
    // Fetching the first tenant's route under the other company id must throw.
    EXPECT_THROW(list.execProc(), std::exception);
  });
  EXPECT_NE(error.find("Pickup order row not found."), std::string::npos) << error;
  ts->run([&] {
    m.UniPOrder.setCollapsed(true);
    m.UniPOrder.setCollapsed(false);
  });
  // After a re-read, the first tenant's order is unchanged.
  EXPECT_EQ(order(m), (Texts{"1 1", "2 2", "3 3", "4 4"}));
}

}  // namespace
