// The process-wide server module: the framework's settings, the folders, the HTTP listener with
// the program's hook in front of it, and the sessions.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/http/server.h"
#include "platform/web/session_manager.h"

namespace web {

class ServerModule {
 public:
  ServerModule();
  virtual ~ServerModule();
  ServerModule(const ServerModule&) = delete;
  ServerModule& operator=(const ServerModule&) = delete;

  // ---- settings (read after start only)
  std::string title = "ZORV Lite";
  std::string bindAddress = "0.0.0.0";
  int port = 8070;
  bool SSL = false;
  std::chrono::milliseconds sessionTimeout{60000000};
  // Sessions nobody has logged in to: their idle time-out and how many may exist at once.
  std::chrono::milliseconds anonymousSessionTimeout{std::chrono::minutes(10)};
  size_t maxAnonymousSessions = 200;
  std::chrono::milliseconds ajaxTimeout{30000000};   // the browser gives up waiting for an answer
  int keepAliveSeconds = 12000;                        // an idle connection is kept (without a thread)
  std::string connectionErrorText = "Connection Error";   // shown when an event cannot be sent
  std::string retryingText = "Retrying...";               // shown while it is sent again
  int httpThreads = 128;

  // ---- folders
  std::filesystem::path startPath;        // the folder the server runs in
  std::filesystem::path filesFolderPath;  // static files, served under filesFolderUrl()
  std::filesystem::path cacheFolderPath;  // files made for one browser, served under cacheFolderUrl()
  std::filesystem::path tempFolderPath;
  // Where the browser libraries are (node_modules/) and our script and stylesheet
  // (platform/web/assets/); found from the program's location when empty.
  std::filesystem::path webRoot;
  std::string filesFolderUrl() const { return "/files/"; }
  std::string cacheFolderUrl() const { return "/cache/"; }
  // A fresh file name in the cache folder with the extension; its path and its URL.
  std::string newCacheFileUrl(const std::string& extension, std::filesystem::path* path = nullptr) const;

  http::MimeTable& mimeTable() { return http_->mime(); }

  // ---- handlers
  std::function<void()> onCreate;
  // Sees every request first, on the connection's thread; set `handled` to answer it.
  std::function<void(const http::Request&, http::Response&, bool& handled)> onHTTPCommand;

  // ---- running
  // Runs the creation handler, makes the folders, loads the browser files and starts
  // listening; returns the port (a free one when port is 0). Throws when the port is taken.
  int start();
  void stop();   // ends every session, then the listener
  int boundPort() const { return http_->port(); }
  SessionManager& sessions() { return *sessions_; }
  // The tenants the request's browser (its session cookie) is logged in to.
  std::set<int> loggedInTenants(const http::Request& req) const;
  http::Server& httpServer() { return *http_; }

 private:
  void installRoutes();
  std::unique_ptr<http::Server> http_;
  std::unique_ptr<SessionManager> sessions_;
  std::string htmx_, html2canvas_, script_, style_, icon_;
  bool started_ = false;
};

// What every answer of the server carries (see the definition for why each is as it is).
std::vector<std::pair<std::string, std::string>> securityHeaders();

// The process's server module (the one constructed last); throws when there is none.
ServerModule& serverModule();

// The bytes of a file of the web root that the browser is sent (a script, style sheet or
// picture); throws when it is missing, so a server without its browser files does not start.
std::string readBrowserFile(const std::filesystem::path& p);
// A route handler answering with those bytes, which the browser may keep for an hour.
http::Handler browserFileHandler(std::shared_ptr<const std::string> body, std::string contentType);

// Locates the folder holding node_modules/htmx.org, from `start` upwards; empty when none.
std::filesystem::path findWebRoot(const std::filesystem::path& start);

}  // namespace web
