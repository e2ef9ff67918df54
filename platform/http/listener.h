// The socket side of the listener, inside platform/http only: cpp-httplib's server with our own
// connection loop. It serves a request on a pool thread and parks the connection between
// requests, so an idle keep-alive connection costs a descriptor, not a thread; it keeps the
// Cookie header as the browser sent it; and it listens with a backlog that takes a burst of
// clients connecting at once.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace http {

struct ListenerOptions {
  int threads = 64;
  int keepAliveSeconds = 5;
  int keepAliveRequests = 1000;
  size_t maxIdleConnections = 512;   // parked connections; the longest idle goes first beyond it
  int backlog = 1024;
};

class Listener : public httplib::Server {
 public:
  explicit Listener(ListenerOptions opt);
  ~Listener() override;

  // Before listening.
  void setOptions(ListenerOptions opt);
  // After binding: listens with the configured backlog instead of the library's 5.
  void raiseBacklog();
  // Closes the parked connections and stops parking; call before stopping the server.
  void stopParking();
  size_t parkedCount() const;

  // The Cookie header lines of a request's head, untouched (the library decodes percent escapes
  // in every header value, which would let a cookie value plant other cookies).
  static std::vector<std::string> rawCookieHeaders(std::string_view head);

 private:
  struct Connection;
  class Pool;
  bool process_and_close_socket(socket_t sock) override;
  void serve(std::shared_ptr<Connection> c);
  void park(std::shared_ptr<Connection> c);
  void parker();
  void resume(std::shared_ptr<Connection> c);

  ListenerOptions opt_;
  mutable std::mutex mu_;
  Pool* pool_ = nullptr;   // owned by the library while it listens
  std::map<int, std::shared_ptr<Connection>> parked_;
  int epoll_ = -1;
  int wake_ = -1;          // eventfd that ends the parker's wait
  std::atomic<bool> stopping_{false};
  std::thread parker_;
};

}  // namespace http
