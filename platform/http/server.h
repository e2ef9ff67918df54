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
  int threads = 64;                  // connections served at once (open event streams hold one)
  int keepAliveSeconds = 5;
  int keepAliveRequests = 1000;      // requests on one connection before it is closed
  int readTimeoutSeconds = 30;
  size_t maxBodyBytes = 64u << 20;   // uploads
};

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
  void serveFolder(std::string urlPrefix, std::filesystem::path folder);
  MimeTable& mime() { return mime_; }
  // Before run(): connections served at once.
  void setThreadCount(int n) { opt_.threads = n; }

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
  struct Route {
    std::string method, path;
    bool prefix;
    Handler handler;
  };
  struct Folder {
    std::string urlPrefix;
    std::filesystem::path folder;
  };
  struct Impl;
  std::unique_ptr<Impl> impl_;
  ServerOptions opt_;
  Hook hook_;
  std::vector<Route> routes_;
  std::vector<Folder> folders_;
  MimeTable mime_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace http
