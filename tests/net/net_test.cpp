// Background tasks and the outgoing HTTP client, against a local server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/net/background_tasks.h"
#include "platform/net/directions.h"
#include "platform/net/http_client.h"

namespace {

using namespace std::chrono_literals;

TEST(BackgroundTasks, TasksStartedTogetherRunAtOnceAndAreJoined) {
  // Each task waits (bounded) until all three have started: run one after the other, none would
  // see the others.
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  // Incremented under the lock and read only after the join.
  std::atomic<int> metAll{0};
  for (int i = 0; i < 3; ++i)
    net::startBackgroundTask([&] {
      std::unique_lock<std::mutex> lock(mu);
      ++started;
      cv.notify_all();
      if (cv.wait_for(lock, 10s, [&] { return started == 3; })) ++metAll;
    });
  // A throwing task must not stop the other tasks or the join. It ends on its own.
  net::startBackgroundTask([] { throw std::runtime_error("a failing task ends alone"); });
  // Waits for all four tasks, after which none may still count as running.
  net::joinBackgroundTasks();
  EXPECT_EQ(metAll.load(), 3);
  EXPECT_EQ(net::runningBackgroundTasks(), 0);
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers with status 418 and echoes one header plus the body, so one round trip checks
    // status, reason text, request headers and request body.
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 418;
      res.set_content(req.get_header_value("X-One") + "|" + req.body, "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Sleeps longer than the time-out and abort cases wait, so both end before any answer
      // arrives.
      std::this_thread::sleep_for(2s);
      res.set_content("late", "text/plain");
    });
    // Binds a free loopback port before the listener thread starts. The loop below waits until the
    // server runs.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(5ms);
  }
  void TearDown() override {
    // stop() makes listen_after_bind return, which lets the thread be joined.
    server_.stop();
    thread_.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

TEST_F(HttpClientTest, StatusReasonHeadersAndBodyOfAnyAnswer) {
  net::HttpRequest req;
  req.url = url("/echo");
  req.headers = {{"X-One", "1"}, {"Content-Type", "text/plain"}};
  req.body = "payload";
  const net::HttpResponse res = net::sendHttpRequest(req);
  EXPECT_TRUE(res.completed);
  EXPECT_EQ(res.status, 418);
  // The reason text is the standard phrase for 418; the handler never sends it.
  EXPECT_EQ(res.statusText, "I'm a teapot");
  EXPECT_EQ(res.body, "1|payload");
}

TEST_F(HttpClientTest, TimeOutAbortAndNoServerEndWithoutAnAnswer) {
  std::atomic<bool> abort{false};
  struct Case {
    const char* name;
    std::string url;
    std::chrono::milliseconds timeout;
    bool abortSoon;
    const char* error;   // "" : any
  };
  // The two cases with an empty error only need some message. One has no listener on port 1, and
  // the other has a file URL that the client must refuse.
  const Case cases[] = {{"time-out", url("/slow"), 200ms, false, "no answer in time"},
                        {"abort", url("/slow"), 30000ms, true, "cancelled"},
                        {"no server", "http://127.0.0.1:1/", 5000ms, false, ""},
                        {"not a web scheme", "file:///etc/passwd", 5000ms, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same atomic flag serves every case, so it is reset before each one.
    abort = false;
    net::HttpRequest req;
    req.method = "GET";
    req.url = c.url;
    req.timeout = c.timeout;
    req.abort = &abort;
    std::thread aborter;
    // Raises the abort flag after 100ms, long before both the 30-second time-out and the 2-second
    // answer.
    if (c.abortSoon) aborter = std::thread([&] { std::this_thread::sleep_for(100ms); abort = true; });
    const net::HttpResponse res = net::sendHttpRequest(req);
    // Joined before the checks so the thread never outlives the flag it writes.
    if (aborter.joinable()) aborter.join();
    EXPECT_FALSE(res.completed);
    EXPECT_TRUE(res.body.empty());
    EXPECT_FALSE(res.error.empty());
    // An empty expected error accepts any non-empty message.
    if (*c.error) {
      EXPECT_EQ(res.error, c.error);
    }
  }
}

// A routing service on 127.0.0.1: records the path asked for and answers what the test set; one
// that never answers in time.
class DirectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records the coordinate part of the path and both query parameters so each case can check
    // what was asked. The lock is needed because this runs on the server's thread.
    server_.Get(R"(/osrm/route/v1/driving/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mu_);
      askedPath = std::string(req.matches[1]) + "?" + req.get_param_value("overview") + "&" +
                  req.get_param_value("geometries");
      // Status and body come from set(), so each case chooses the routing service's answer.
      res.status = status;
      res.set_content(answer, "application/json");
    });
    // Never answers within the 200ms time-out given to requestDirections at the end of the test.
    server_.Get(R"(/late/route/v1/driving/.*)", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(2s);
      res.set_content("{}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(5ms);
  }
  void TearDown() override {
    server_.stop();
    thread_.join();
  }
  std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // Called from the test thread while the handler may read the same fields, hence the mutex.
  void set(int s, std::string body) {
    std::lock_guard<std::mutex> lock(mu_);
    status = s;
    answer = std::move(body);
  }
  std::string asked() {
    std::lock_guard<std::mutex> lock(mu_);
    return askedPath;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mu_;
  std::string askedPath, answer;
  int status = 200;
};

TEST_F(DirectionsTest, DirectionsFollowTheWayPointsAndSayWhyThereAreNone) {
  const std::vector<net::GeoPoint> points = {{30.2672, -97.7431}, {30.3, -97.7}, {30.25, -97.8}};
  // Each point is written longitude first with six decimals, and ';' separates the points. For
  // example, {1.5, -2.25} becomes -2.250000,1.500000. The base's trailing '/' is not doubled.
  EXPECT_EQ(net::directionsUrl("http://r.example/", {{1.5, -2.25}, {3, 4}}),
            "http://r.example/route/v1/driving/-2.250000,1.500000;4.000000,3.000000?overview=full&geometries=geojson");
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool ok;
    std::string error;
  };
  // An error quotes the service's code when the answer carries one. A 200 answer with an empty
  // route list, a non-2xx status, unreadable JSON and a longitude of 500 each end without a line.
  const Case cases[] = {
      {"a route", 200, R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[-97.74,30.27],[-97.7,30.3],[-97.8,30.25]]}}]})",
       true, ""},
      {"no route", 400, R"({"code":"NoRoute","message":"Impossible route"})", false,
       "the routing service found no route (NoRoute)"},
      {"an empty list", 200, R"({"code":"Ok","routes":[]})", false, "the routing service found no route"},
      {"a server error", 500, "oops", false, "the routing service answered 500"},
      {"not JSON", 200, "<html>", false, "the routing service's answer could not be read"},
      {"a point off the globe", 200, R"({"code":"Ok","routes":[{"geometry":{"coordinates":[[-97.74,30.27],[500,30.3]]}}]})",
       false, "the routing service's answer could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set(c.status, c.body);
    const net::Directions d = net::requestDirections(url("/osrm"), points);
    EXPECT_EQ(d.ok, c.ok);
    EXPECT_EQ(d.error, c.error);
    if (c.ok) {
      // The answer's longitude,latitude pairs come back flipped into latitude,longitude points.
      EXPECT_EQ(d.line, (std::vector<net::GeoPoint>{{30.27, -97.74}, {30.3, -97.7}, {30.25, -97.8}}));
    } else {
      EXPECT_TRUE(d.line.empty());
    }
    // Every case sends the same request, so the path check holds whatever the answer was.
    EXPECT_EQ(asked(), "-97.743100,30.267200;-97.700000,30.300000;-97.800000,30.250000?full&geojson");
  }
  // Nothing is sent without a service, or with fewer than two places; a silent one times out.
  set(200, "");
  // Snapshot of the last asked path; if it is unchanged afterwards, the two refused calls sent
  // nothing.
  const std::string before = asked();
  EXPECT_EQ(net::requestDirections("", points).error, "no routing service is set up on this server");
  EXPECT_EQ(net::requestDirections(url("/osrm"), {points[0]}).error, "a route needs at least two places");
  EXPECT_EQ(asked(), before);
  // The third argument is the time-out. 200ms runs out before the 2-second handler answers, and
  // only the error's fixed prefix is checked.
  const net::Directions late = net::requestDirections(url("/late"), points, 200ms);
  EXPECT_FALSE(late.ok);
  EXPECT_EQ(late.error.rfind("the routing service did not answer (", 0), 0u) << late.error;
}

}  // namespace
