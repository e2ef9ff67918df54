// The HTTP listener: one thread per connection from a pool, a hook that sees every request before
// the routes, exact and prefix routes, and static folders.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http.h"
#include "platform/http/mime.h"

namespace http {

using Handler = std::function<void(const Request&, Response&)>;
// Sets `handled` to answer the request itself; the routes are then skipped.
using Hook = std::function<void(const Request&, Response&, bool& handled)>;

struct ServerOptions {
  int threads = 64;                  // requests served at once (open event streams hold one)
  int keepAliveSeconds = 5;          // an idle connection waits this long without a thread
  int keepAliveRequests = 1000;      // requests on one connection before it is closed
  size_t maxIdleConnections = 512;   // idle connections kept; the longest idle goes first
  int backlog = 1024;                // connections waiting to be accepted
  int readTimeoutSeconds = 30;
  size_t maxBodyBytes = 64u << 20;   // uploads
  size_t maxFormBytes = 4u << 20;    // a url-encoded form (an event without files)
};

// The answer to a body over its limit.
constexpr const char* kTooLargeText = "The data sent is too large to be accepted.";

class Server {
 public:
  explicit Server(ServerOptions opt = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void setHook(Hook hook);
  // `path` matches exactly; a path ending in "/" with `prefix` matches everything below it.
  void route(std::string method, std::string path, Handler h, bool prefix = false);
  // GET and HEAD of urlPrefix + relative path answer the file below `folder` (see resolveInside).
  // Files below the sub-folders named in `hidden` are not served (they hold private files).
  void serveFolder(std::string urlPrefix, std::filesystem::path folder, std::vector<std::string> hidden = {});
  MimeTable& mime() { return mime_; }
  // Before bind(): requests served at once, and how long an idle connection is kept.
  void setThreadCount(int n) { opt_.threads = n; }
  void setKeepAlive(int seconds) { opt_.keepAliveSeconds = seconds; }
  const ServerOptions& options() const { return opt_; }
  // Headers every answer carries unless its handler set one of that name (404s, static files,
  // event streams and the listener's own error answers included).
  void setDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers);
  size_t idleConnections() const;

  // Binds host:port (port 0 picks a free port) and returns the port; throws std::runtime_error
  // when the address is taken.
  int bind(const std::string& host, int port);
  void run();       // serves until stop()
  void start();     // run() on a thread of its own
  void stop();
  int port() const { return port_; }

  // The routing step alone, without sockets (tests and the benchmarks' in-process checks).
  void handle(const Request& req, Response& res) const;

 private:
  void dispatchRoutes(const Request& req, Response& res) const;
  void addDefaultHeaders(Response& res) const;
  struct Route {
    std::string method, path;
    bool prefix;
    Handler handler;
  };
  struct Folder {
    std::string urlPrefix;
    std::filesystem::path folder;
    std::vector<std::string> hidden;
  };
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ServerOptions opt_;
  Hook hook_;
  std::vector<std::pair<std::string, std::string>> defaultHeaders_;
  std::vector<Route> routes_;
  std::vector<Folder> folders_;
  MimeTable mime_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace http
