// A stand-in for the AI chat-completions service on 127.0.0.1: records each request and answers
// with a handler the test chooses (by default a well-formed completion of `reply`).
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

struct SeenRequest {
  std::string method, path, body;
  std::string contentType, accept, authorization;
  std::string prompt;   // the decoded "content" of the first message
};

class FakeAiServer {
 public:
  using Handler = std::function<void(const SeenRequest&, httplib::Response&)>;

  FakeAiServer() {
    server_.Post("/v1/chat/completions", [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~FakeAiServer() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      released_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/chat/completions"; }

  // A completion whose message content is `text`.
  static std::string completion(const std::string& text) {
    return nlohmann::json{{"id", "x"}, {"choices", {{{"index", 0}, {"message", {{"role", "assistant"}, {"content", text}}}}}}}.dump();
  }

  void setHandler(Handler h) {
    std::lock_guard<std::mutex> lock(mu_);
    handler_ = std::move(h);
  }
  // Each request waits until `n` have arrived (at most `wait`), so only requests sent at once
  // are answered; later ones are answered at once. After the wait runs out the answer is 503.
  void holdUntil(int n, std::chrono::milliseconds wait) {
    std::lock_guard<std::mutex> lock(mu_);
    holdFor_ = n;
    holdWait_ = wait;
  }
  std::vector<SeenRequest> seen() const {
    std::lock_guard<std::mutex> lock(mu_);
    return seen_;
  }

 private:
  void serve(const httplib::Request& req, httplib::Response& res) {
    SeenRequest s{req.method, req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("Accept"),
                  req.get_header_value("Authorization"), ""};
    const auto json = nlohmann::json::parse(req.body, nullptr, false);
    if (!json.is_discarded() && json.contains("messages") && json["messages"].is_array() && !json["messages"].empty())
      s.prompt = json["messages"][0].value("content", "");
    Handler h;
    {
      std::unique_lock<std::mutex> lock(mu_);
      seen_.push_back(s);
      h = handler_;
      if (holdFor_ > 0) {
        cv_.notify_all();
        const bool all = cv_.wait_for(lock, holdWait_, [&] { return released_ || static_cast<int>(seen_.size()) >= holdFor_; });
        if (!all) {
          res.status = 503;
          res.set_content("held alone", "text/plain");
          return;
        }
      }
    }
    if (h) {
      h(s, res);
    } else {
      res.set_content(completion("Value: 42 kg CO\u2082e per KG\nExplanation: steps for " + s.prompt.substr(0, 20)),
                      "application/json");
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::condition_variable cv_;
  std::vector<SeenRequest> seen_;
  Handler handler_;
  int holdFor_ = 0;
  std::chrono::milliseconds holdWait_{0};
  bool released_ = false;
};

}  // namespace testsupport
