// Background tasks and the outgoing HTTP client, against a local server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/net/background_tasks.h"
#include "platform/net/http_client.h"

namespace {

using namespace std::chrono_literals;

TEST(BackgroundTasks, TasksStartedTogetherRunAtOnceAndAreJoined) {
  // Each task waits (bounded) until all three have started: run one after the other, none would
  // see the others.
  std::mutex mu;
  std::condition_variable cv;
  int started = 0;
  std::atomic<int> metAll{0};
  for (int i = 0; i < 3; ++i)
    net::startBackgroundTask([&] {
      std::unique_lock<std::mutex> lock(mu);
      ++started;
      cv.notify_all();
      if (cv.wait_for(lock, 10s, [&] { return started == 3; })) ++metAll;
    });
  net::startBackgroundTask([] { throw std::runtime_error("a failing task ends alone"); });
  net::joinBackgroundTasks();
  EXPECT_EQ(metAll.load(), 3);
  EXPECT_EQ(net::runningBackgroundTasks(), 0);
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 418;
      res.set_content(req.get_header_value("X-One") + "|" + req.body, "text/plain");
    });
    server_.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(2s);
      res.set_content("late", "text/plain");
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
  const Case cases[] = {{"time-out", url("/slow"), 200ms, false, "no answer in time"},
                        {"abort", url("/slow"), 30000ms, true, "cancelled"},
                        {"no server", "http://127.0.0.1:1/", 5000ms, false, ""},
                        {"not a web scheme", "file:///etc/passwd", 5000ms, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    abort = false;
    net::HttpRequest req;
    req.method = "GET";
    req.url = c.url;
    req.timeout = c.timeout;
    req.abort = &abort;
    std::thread aborter;
    if (c.abortSoon) aborter = std::thread([&] { std::this_thread::sleep_for(100ms); abort = true; });
    const net::HttpResponse res = net::sendHttpRequest(req);
    if (aborter.joinable()) aborter.join();
    EXPECT_FALSE(res.completed);
    EXPECT_TRUE(res.body.empty());
    EXPECT_FALSE(res.error.empty());
    if (*c.error) {
      EXPECT_EQ(res.error, c.error);
    }
  }
}

}  // namespace
