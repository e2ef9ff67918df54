/*
 * Runs the process's web front end: one ServerModule, registered in a global pointer, owns the
 * HTTP listener and the session manager. start finds the web root, loads the browser files into
 * memory, applies the security headers and creates the session manager before installing the
 * routes and binding. The page route creates a session for the browser's key cookie and renders
 * its first page. The event, push, download and end routes find that session again by its token
 * together with the cookie, and the page and event routes work on it under its event lock.
 */
#include "platform/web/server_module.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/web/application.h"
#include "platform/web/chart.h"
#include "platform/web/mermaid.h"
#include "platform/web/links.h"
#include "platform/web/map.h"

namespace web {

namespace fs = std::filesystem;

namespace {
// Set by each constructor, so it points at the module constructed last; it is cleared only by that
// module's destructor.
ServerModule* theServerModule = nullptr;
// Names the browser key cookie; routes remove it from the cookies handed to session code, so
// programs never see it.
const char* kBrowserCookie = "zorv_sid";

// Accepts exactly 32 lowercase hex characters; any other value, empty included, makes the page
// route draw a new key.
bool wellFormedKey(const std::string& k) {
  if (k.size() != 32) return false;
  for (char c : k)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string endedPage() {
  return "<div class=\"z-ended\"><h1>Your session has ended</h1>"
         "<p>It timed out, was closed, or is not valid in this browser.</p>"
         "<p><a href=\"/\">Start a new session</a></p></div>";
}

std::string fullPage(const std::string& title, const std::string& body, const std::string& bodyAttrs) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" + escapeHtml(title) + "</title>"
         "<link rel=\"icon\" href=\"/zorv/favicon.svg\"><link rel=\"stylesheet\" href=\"/zorv/zorv.css\">"
         "<script src=\"/zorv/htmx.min.js\"></script><script src=\"/zorv/zorv.js\"></script>" +
         std::string(chartScriptTag()) + mapScriptTag() + "</head><body" + bodyAttrs + ">" + body + "</body></html>";
}

// An htmx request gets the notice retargeted into the page body; a plain request gets status 410
// with a whole page.
void answerEnded(const http::Request& req, http::Response& res) {
  if (req.header("HX-Request") == "true") {
    // htmx replaces the page body with the notice, whatever the event's own swap was.
    res.setHeader("HX-Retarget", "body");
    res.setHeader("HX-Reswap", "innerHTML");
    res.setContent(endedPage(), "text/html; charset=utf-8");
  } else {
    res.status = 410;
    res.setContent(fullPage("Session ended", endedPage(), ""), "text/html; charset=utf-8");
  }
}

std::string cookieHeader(const ClientAction& a) {
  // The value is URL-encoded so it cannot add attributes; an empty path becomes "/".
  std::string v = a.name + "=" + urlEncode(a.value) + "; Path=" + (a.path.empty() ? "/" : a.path) + "; SameSite=Strict";
  // Days become seconds in long long so large counts do not overflow int: 7 gives Max-Age=604800.
  // Negative days delete the cookie with Max-Age=0; zero adds no Max-Age, so the cookie lasts for
  // the browser session.
  if (a.days > 0) v += "; Max-Age=" + std::to_string(static_cast<long long>(a.days) * 86400);
  if (a.days < 0) v += "; Max-Age=0";
  if (a.httpOnly) v += "; HttpOnly";
  return v;
}

// Cookie names and paths come from the program; anything that could split the header is refused.
bool cookieSafe(const ClientAction& a) {
  // Space, quote, '=', ';', ',' and line breaks are refused; addCookies skips an unsafe cookie
  // without saying so.
  auto ok = [](const std::string& s) { return s.find_first_of(";,\r\n \"=") == std::string::npos; };
  return !a.name.empty() && ok(a.name) && ok(a.path);
}

void addCookies(const std::vector<ClientAction>& actions, http::Response& res) {
  for (auto& a : actions)
    if (a.kind == ClientAction::Kind::SetCookie && cookieSafe(a)) res.addHeader("Set-Cookie", cookieHeader(a));
}

std::string contentDisposition(const std::string& name) {
  std::string ascii;
  // The plain filename puts '_' for control characters, non-ASCII bytes, quotes, backslashes and
  // slashes, while filename* carries the full UTF-8 name: "Rechnung ä.pdf" gives
  // filename="Rechnung __.pdf" because ä is two bytes.
  for (unsigned char c : name) ascii.push_back(c < 32 || c >= 127 || c == '"' || c == '\\' || c == '/' ? '_' : static_cast<char>(c));
  return "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + urlEncode(name);
}

}  // namespace

std::string readBrowserFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("missing browser file " + p.string());
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The body is shared by every call of the handler, so each file is read once.
http::Handler browserFileHandler(std::shared_ptr<const std::string> body, std::string contentType) {
  return [body = std::move(body), type = std::move(contentType)](const http::Request&, http::Response& res) {
    res.setContent(*body, type);
    res.setHeader("Cache-Control", "max-age=3600");
  };
}

std::vector<std::pair<std::string, std::string>> securityHeaders() {
  // Scripts, frames and connections come from this server only. Two allowances are what the
  // runtime needs: scripts the server sends with an answer run through Function (programs ask
  // for layout calls and window.open), hence 'unsafe-eval' but no inline script; controls carry
  // their size and colours in style attributes, hence inline styles. Pictures may be data: or
  // blob: URLs (a picture taken in the browser is sent as Base64).
  // A map's background tiles come from the deployment's tile server, the one other origin
  // pictures may come from.
  std::string tileOrigin = mapTileOrigin(mapTiles().urlTemplate);
  // The space keeps the origin apart from blob:; with no valid origin img-src is unchanged. start
  // installs this result as default headers, so the tile server must be set before start to reach
  // the policy.
  if (!tileOrigin.empty()) tileOrigin = " " + tileOrigin;
  return {
      {"Content-Security-Policy",
       "default-src 'self'; script-src 'self' 'unsafe-eval'; style-src 'self' 'unsafe-inline'; "
       "img-src 'self' data: blob:" + tileOrigin + "; font-src 'self' data:; connect-src 'self'; frame-src 'self'; "
       "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'self'"},
      {"X-Content-Type-Options", "nosniff"},
      {"X-Frame-Options", "SAMEORIGIN"},
      {"Referrer-Policy", "same-origin"},
      {"Cache-Control", "no-store"},
  };
}

ServerModule& serverModule() {
  if (!theServerModule) throw std::logic_error("no server module");
  return *theServerModule;
}

fs::path findWebRoot(const fs::path& start) {
  std::error_code ec;
  // Walks upward from the resolved start: /opt/zorv/bin checks /opt/zorv/bin, /opt/zorv, /opt and
  // then / before giving up. A start that cannot be resolved gives an empty path, and the loop
  // does not run.
  for (fs::path p = fs::weakly_canonical(start, ec); !p.empty(); p = p.parent_path()) {
    if (fs::exists(p / "node_modules/htmx.org/dist/htmx.min.js", ec)) return p;
    // The parent of the root is the root itself, so this ends the walk.
    if (p == p.root_path()) break;
  }
  return {};
}

ServerModule::ServerModule() {
  theServerModule = this;
  std::error_code ec;
  // If the current folder cannot be read, startPath stays empty and the three folders become
  // relative paths.
  startPath = fs::current_path(ec);
  filesFolderPath = startPath / "files";
  cacheFolderPath = startPath / "cache";
  tempFolderPath = startPath / "temp";
  http_ = std::make_unique<http::Server>();
}

ServerModule::~ServerModule() {
  stop();
  // A module constructed later keeps its registration.
  if (theServerModule == this) theServerModule = nullptr;
}

std::string ServerModule::newCacheFileUrl(const std::string& extension, fs::path* path) const {
  std::string ext;
  // Only letters and digits of the extension are kept: ".tar.gz" becomes "targz", and an empty
  // result gives a name without a dot.
  for (char c : extension)
    if (std::isalnum(static_cast<unsigned char>(c))) ext.push_back(c);
  std::string name = randomToken(12) + (ext.empty() ? "" : "." + ext);
  if (path) *path = cacheFolderPath / name;
  return cacheFolderUrl() + name;
}

int ServerModule::start() {
  // The creation handler runs first, so settings it changes, the web root and time-outs included,
  // apply to the rest of start.
  if (onCreate) onCreate();
  for (auto* p : {&filesFolderPath, &cacheFolderPath, &tempFolderPath}) fs::create_directories(*p);
  if (webRoot.empty()) {
    std::error_code ec;
    // The web root is looked for from the executable's folder first, then from the start folder.
    webRoot = findWebRoot(fs::read_symlink("/proc/self/exe", ec).parent_path());
    if (webRoot.empty()) webRoot = findWebRoot(startPath);
    if (webRoot.empty()) throw std::runtime_error("node_modules/htmx.org not found: run scripts/setup.sh or set the web root");
  }
  // All browser files are read before binding, so a missing one throws before any port is taken.
  htmx_ = readBrowserFile(webRoot / "node_modules/htmx.org/dist/htmx.min.js");
  html2canvas_ = readBrowserFile(webRoot / "node_modules/html2canvas/dist/html2canvas.min.js");
  script_ = readBrowserFile(webRoot / "platform/web/assets/zorv.js");
  style_ = readBrowserFile(webRoot / "platform/web/assets/zorv.css");
  icon_ = readBrowserFile(webRoot / "platform/web/assets/favicon.svg");

  http_->setThreadCount(httpThreads);
  http_->setKeepAlive(keepAliveSeconds);
  http_->setDefaultHeaders(securityHeaders());
  // The session manager must exist before installRoutes, whose handlers use it, and before bind
  // and start let requests in.
  sessions_ = std::make_unique<SessionManager>(sessionTimeout);
  sessions_->setAnonymousTimeout(anonymousSessionTimeout);
  sessions_->setMaxAnonymous(maxAnonymousSessions);
  installRoutes();
  int p = http_->bind(bindAddress, port);
  http_->start();
  // The reaper runs every quarter of the shorter time-out plus 1 ms, at most every 30 s: a
  // 10-minute anonymous time-out gives 150001 ms, capped to 30000 ms; a 20 s one gives 5001 ms.
  // The extra millisecond keeps the interval above zero.
  sessions_->startReaper(std::min<std::chrono::milliseconds>(std::min(sessionTimeout, anonymousSessionTimeout) / 4 + std::chrono::milliseconds(1),
                                                             std::chrono::seconds(30)));
  // Set only after every step succeeded, so stop does nothing after a failed start.
  started_ = true;
  return p;
}

void ServerModule::stop() {
  if (!started_) return;
  // Cleared first, so the destructor's second stop does nothing; sessions end before the listener
  // stops.
  started_ = false;
  sessions_->endAll();
  http_->stop();
}

void ServerModule::installRoutes() {
  http::Server& s = *http_;
  // The hook sees each request before the routes and answers it by setting handled.
  s.setHook([this](const http::Request& req, http::Response& res, bool& handled) {
    if (onHTTPCommand) onHTTPCommand(req, res, handled);
  });

  // The handlers keep pointers to the member strings, which start fills before installing routes.
  auto asset = [](const std::string* body, const char* type) {
    return [body, type](const http::Request&, http::Response& res) {
      res.setContent(*body, type);
      res.setHeader("Cache-Control", "max-age=3600");
    };
  };
  s.route("GET", "/zorv/htmx.min.js", asset(&htmx_, "text/javascript; charset=utf-8"));
  // Loaded on demand by forms that take screen pictures (zorv.loadScript).
  s.route("GET", "/zorv/html2canvas.min.js", asset(&html2canvas_, "text/javascript; charset=utf-8"));
  s.route("GET", "/zorv/zorv.js", asset(&script_, "text/javascript; charset=utf-8"));
  s.route("GET", "/zorv/zorv.css", asset(&style_, "text/css; charset=utf-8"));
  s.route("GET", "/zorv/favicon.svg", asset(&icon_, "image/svg+xml"));
  s.route("GET", "/favicon.ico", asset(&icon_, "image/svg+xml"));
  installChartRoutes(s, webRoot);
  installMapRoutes(s, webRoot);
  installMermaidRoutes(s, webRoot);

  s.route("GET", "/", [this](const http::Request& req, http::Response& res) {
    auto cookies = req.cookies();
    std::string key = cookies[kBrowserCookie];
    if (!wellFormedKey(key)) key = randomToken(16);
    SessionSetup setup;
    setup.startParams = req.params;
    setup.cookies = cookies;
    setup.cookies.erase(kBrowserCookie);
    std::string host = req.header("Host");
    // The base URL always uses http and the request's Host header, or localhost when there is
    // none.
    setup.baseUrl = "http://" + (host.empty() ? std::string("localhost") : host) + "/";
    setup.title = title;
    setup.mainModule = registeredMainModule();
    setup.mainForm = registeredMainForm();
    auto session = sessions_->create(std::move(setup), key);
    EventResult page;
    try {
      // Starting and the first render happen under the session's event lock, like every later
      // event.
      std::lock_guard lock(session->eventLock());
      session->start();
      page = session->renderPage();
    } catch (const std::exception& e) {
      // The reason may name the database's file, host or user: it goes to the server's log only.
      std::fprintf(stderr, "zorv: a session could not be started: %s\n", e.what());
      // A failed start ends the session at once instead of leaving it to the reaper.
      sessions_->end(session->token());
      res.status = 500;
      res.setContent(fullPage(title, "<div class=\"z-ended\"><h1>The session could not be started</h1>"
                                     "<p>The server cannot reach its database at the moment. Please try again later.</p>"
                                     "<p><a href=\"/\">Try again</a></p></div>", ""),
                     "text/html; charset=utf-8");
      return;
    }
    // HttpOnly keeps the key away from page scripts.
    res.addHeader("Set-Cookie", std::string(kBrowserCookie) + "=" + key + "; Path=/; HttpOnly; SameSite=Strict");
    addCookies(page.actions, res);
    nlohmann::json headers = {{"X-Zorv-Session", session->token()}};
    std::string keys;
    // Monitored keys are space-separated: {13, 27} becomes "13 27".
    for (int k : session->monitoredKeys) keys += (keys.empty() ? "" : " ") + std::to_string(k);
    Html attrs;
    // hx-headers makes htmx send the session token with each request, hx-swap none stops htmx from
    // swapping answers in by default, and the queue sync sends events one after another.
    attrs.attr("data-session", session->token()).attr("data-keys", keys).attr("data-conn-error", connectionErrorText)
        .attr("data-retrying", retryingText).attr("data-timeout", static_cast<long long>(ajaxTimeout.count()))
        .attr("hx-headers", headers.dump()).attr("hx-swap", "none").attr("hx-sync", "this:queue all");
    std::string body = "<form id=\"zpage\" autocomplete=\"off\" novalidate>" + page.html + "</form>";
    res.setContent(fullPage(session->title(), body, attrs.str()), "text/html; charset=utf-8");
  });

  s.route("POST", "/event", [this](const http::Request& req, http::Response& res) {
    std::string token = req.header("X-Zorv-Session");
    // Looked up by token and browser key cookie; no match gets the ended answer.
    auto session = sessions_->find(token, req.cookie(kBrowserCookie));
    if (!session) return answerEnded(req, res);
    EventResult r;
    bool terminate = false;
    try {
      std::lock_guard lock(session->eventLock());
      auto cookies = req.cookies();
      cookies.erase(kBrowserCookie);
      r = session->handleEvent(req.params, req.files, cookies);
      // Read inside the lock; the session is ended after the lock is released.
      terminate = session->terminateRequested();
    } catch (const SessionEnded&) {
      return answerEnded(req, res);
    }
    if (terminate) {
      sessions_->end(token);
      return answerEnded(req, res);
    }
    addCookies(r.actions, res);
    res.setContent(std::move(r.html), "text/html; charset=utf-8");
  });

  s.route("POST", "/end", [this](const http::Request& req, http::Response& res) {
    // Ends only a session found for this browser's key, and answers 204 either way.
    if (sessions_->find(req.param("_s"), req.cookie(kBrowserCookie))) sessions_->end(req.param("_s"));
    res.status = 204;
  });

  s.route("GET", "/push", [this](const http::Request& req, http::Response& res) {
    auto session = sessions_->find(req.param("s"), req.cookie(kBrowserCookie));
    if (!session) return answerEnded(req, res);
    res.contentType = "text/event-stream";
    // The stream keeps only a weak pointer, so an open stream does not keep an ended session
    // alive.
    std::weak_ptr<Session> weak = session;
    auto opened = std::chrono::steady_clock::now();
    auto first = std::make_shared<bool>(true);
    res.stream = [weak, opened, first](const http::StreamWrite& write) {
      // Each call writes one step; the first only sets the browser's reconnect delay to one
      // second.
      if (*first) {
        *first = false;
        // The browser reconnects quickly when the stream is recycled below.
        return write("retry: 1000\n\n");
      }
      auto s = weak.lock();
      if (!s || s->ended()) return false;
      // Blocks up to 15 s; the session reference is dropped before writing, so a slow connection
      // does not hold it.
      auto pushes = s->waitPushes(std::chrono::seconds(15));
      s.reset();
      if (pushes.empty()) {
        if (!write(": keep-alive\n\n")) return false;
      }
      for (auto& html : pushes) {
        std::string msg = "event: push\n";
        size_t start = 0;
        // Each line of a push becomes its own data line: "<b>\nx" gives "data: <b>" and "data: x",
        // and a trailing newline adds an empty data line.
        while (start <= html.size()) {
          size_t nl = html.find('\n', start);
          msg += "data: " + html.substr(start, nl == std::string::npos ? std::string::npos : nl - start) + "\n";
          if (nl == std::string::npos) break;
          start = nl + 1;
        }
        msg += "\n";
        if (!write(msg)) return false;
      }
      // A stream lives a few minutes, so one left by a closed page frees its thread.
      return std::chrono::steady_clock::now() - opened < std::chrono::minutes(5);
    };
  });

  s.route("GET", "/download", [this](const http::Request& req, http::Response& res) {
    auto session = sessions_->find(req.param("s"), req.cookie(kBrowserCookie));
    if (!session) return answerEnded(req, res);
    auto d = session->takeDownload(req.param("d"));
    if (!d) {
      res.status = 404;
      res.setContent("This download is no longer available.", "text/plain; charset=utf-8");
      return;
    }
    // An empty content type is derived from the file name through the MIME table.
    std::string type = d->contentType.empty() ? http_->mime().typeFor(d->fileName) : d->contentType;
    res.setHeader("Content-Disposition", contentDisposition(d->fileName));
    res.setContent(std::move(d->bytes), type);
  });

  // Job folders hold a customer's documents: they are reached through the session only.
  s.serveFolder(filesFolderUrl(), filesFolderPath, {"Events"});
  s.serveFolder(cacheFolderUrl(), cacheFolderPath);
}

std::set<int> ServerModule::loggedInTenants(const http::Request& req) const {
  // Empty before start, when there is no session manager yet.
  return sessions_ ? sessions_->tenantsOfBrowser(req.cookie(kBrowserCookie)) : std::set<int>{};
}

}  // namespace web
