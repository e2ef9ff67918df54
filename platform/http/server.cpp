/*
 * Joins the program's Request/Response types to the Listener. Every method is registered under one
 * catch-all pattern; each request is converted to a Request, answered by handle and converted
 * back. handle tries the hook, then the routes in the order added, then the static folders, and
 * fills in any default headers the answer lacks. The hook, routes and folders sit in plain members
 * without a lock and are read on the pool threads. bind comes before run or start, and stop closes
 * parked connections before stopping the listener.
 */
#include "platform/http/server.h"

#include <httplib.h>

#include <chrono>
#include <cstring>
#include <strings.h>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/http/listener.h"
#include "platform/http/static_files.h"

namespace http {

namespace {
// Copies the fields in ListenerOptions' declaration order.
ListenerOptions listenerOptions(const ServerOptions& o) {
  return ListenerOptions{o.threads, o.keepAliveSeconds, o.keepAliveRequests, o.maxIdleConnections, o.backlog};
}
}  // namespace

struct Server::Impl {
  explicit Impl(const ServerOptions& o) : svr(listenerOptions(o)) {}
  Listener svr;
};

namespace {

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::strlen(prefix);
  return s.size() >= n && strncasecmp(s.data(), prefix, n) == 0;
}

// Copies the method, path, target, address, headers and query parameters; callers add the body.
// The Cookie headers are already the raw lines Listener put back.
Request fromListener(const httplib::Request& in) {
  Request req;
  req.method = in.method;
  req.path = in.path;
  req.target = in.target;
  req.remoteAddr = in.remote_addr;
  for (auto& [k, v] : in.headers) req.headers.emplace(k, v);
  for (auto& [k, v] : in.params) req.params.emplace(k, v);
  return req;
}

// For a streamed answer, the library calls the provider again and again. Each call runs the stream
// function once and calls sink.done() once it returns false. StreamWrite reports false when the
// sink is no longer writable or a write fails.
void toListener(Response& res, httplib::Response& out) {
  out.status = res.status;
  // The listener's default headers are in `out` already; the answer's own replace them.
  for (auto& [k, v] : res.headers) out.headers.erase(k);
  for (auto& [k, v] : res.headers) out.headers.emplace(k, v);
  if (res.stream) {
    auto stream = std::move(res.stream);
    out.set_chunked_content_provider(res.contentType, [stream](size_t, httplib::DataSink& sink) {
      StreamWrite write = [&sink](std::string_view piece) {
        if (!sink.is_writable()) return false;
        return sink.write(piece.data(), piece.size());
      };
      if (!stream(write)) sink.done();
      return true;
    });
  } else {
    out.set_content(res.body, res.contentType);
  }
}

}  // namespace

Server::Server(ServerOptions opt) : impl_(std::make_unique<Impl>(opt)), opt_(opt) {
  auto& svr = impl_->svr;
  // Small answers go out at once instead of waiting for the client's delayed acknowledgement.
  svr.set_tcp_nodelay(true);
  svr.set_read_timeout(opt_.readTimeoutSeconds, 0);
  svr.set_payload_max_length(opt_.maxBodyBytes);

  // These routes have no content reader, so in.body already holds whatever body the library read.
  auto dispatch = [this](const httplib::Request& in, httplib::Response& out) {
    Request req = fromListener(in);
    req.body = in.body;
    Response res;
    handle(req, res);
    toListener(res, out);
  };
  // Bodies are read here rather than by the listener, whose limit for url-encoded forms (8 KB)
  // is far below what a user can type into a memo.
  auto dispatchBody = [this](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
    Request req = fromListener(in);
    std::string type = in.get_header_value("Content-Type");
    bool ok;
    // Each part begins with the header callback and its data follows, so data goes to the last
    // part. A part with neither file name nor content type becomes a field in params; any other
    // becomes an UploadedFile.
    if (startsWithNoCase(type, "multipart/form-data")) {
      std::vector<httplib::MultipartFormData> parts;
      ok = reader(
          [&parts](const httplib::MultipartFormData& f) {
            parts.push_back(f);
            return true;
          },
          [&parts](const char* data, size_t n) {
            parts.back().content.append(data, n);
            return true;
          });
      for (auto& f : parts) {
        if (f.filename.empty() && f.content_type.empty())
          req.params.emplace(f.name, std::move(f.content));
        else
          req.files.push_back(UploadedFile{f.name, f.filename, f.content_type, std::move(f.content)});
      }
    } else {
      ok = reader([&req](const char* data, size_t n) {
        req.body.append(data, n);
        return true;
      });
    }
    Response res;
    // A failed read gives 413 when out.status is already 413, otherwise 400. A url-encoded body
    // over maxFormBytes also gives 413. The error answer bypasses the hook and routes and closes
    // the connection.
    if (!ok || (startsWithNoCase(type, "application/x-www-form-urlencoded") && req.body.size() > opt_.maxFormBytes)) {
      res.status = !ok && out.status != 413 ? 400 : 413;
      res.setContent(res.status == 413 ? kTooLargeText : "Bad request", "text/plain; charset=utf-8");
      addDefaultHeaders(res);
      res.setHeader("Connection", "close");
    } else {
      // Form fields are added to params after the query parameters.
      if (startsWithNoCase(type, "application/x-www-form-urlencoded")) parseQuery(req.body, req.params);
      handle(req, res);
    }
    toListener(res, out);
  };
  // The pattern matches every path, leaving all routing to dispatchRoutes.
  const char* any = R"(.*)";
  svr.Get(any, dispatch);
  svr.Options(any, dispatch);
  svr.Post(any, dispatchBody);
  svr.Put(any, dispatchBody);
  svr.Delete(any, dispatchBody);
  svr.Patch(any, dispatchBody);
}

Server::~Server() { stop(); }

void Server::setHook(Hook hook) { hook_ = std::move(hook); }

// Routes are tried in the order added and the first match wins, so an early prefix route shadows
// later routes beneath it.
void Server::route(std::string method, std::string path, Handler h, bool prefix) {
  routes_.push_back(Route{std::move(method), std::move(path), prefix, std::move(h)});
}

void Server::serveFolder(std::string urlPrefix, std::filesystem::path folder, std::vector<std::string> hidden) {
  folders_.push_back(Folder{std::move(urlPrefix), std::move(folder), std::move(hidden)});
}

// Whether `file` lies in one of the folder's hidden sub-folders.
static bool inHiddenFolder(const std::filesystem::path& folder, const std::vector<std::string>& hidden,
                           const std::filesystem::path& file) {
  // Both paths are made canonical as far as they exist, then compared component by component. The
  // file is hidden when folder/h is a leading run of its components. With folder /srv/www and
  // hidden "private", /srv/www/private/a.txt matches and /srv/www/privateer/a.txt does not.
  std::error_code ec;
  const auto f = std::filesystem::weakly_canonical(file, ec);
  for (const auto& h : hidden) {
    const auto base = std::filesystem::weakly_canonical(folder / h, ec);
    auto b = base.begin(), p = f.begin();
    for (; b != base.end() && p != f.end() && *b == *p; ++b, ++p) {
    }
    if (b == base.end()) return true;
  }
  return false;
}

static bool readFile(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The listener applies its copy to every answer it writes. The copy kept here is what
// addDefaultHeaders adds to a Response.
void Server::setDefaultHeaders(std::vector<std::pair<std::string, std::string>> headers) {
  defaultHeaders_ = std::move(headers);
  httplib::Headers h;
  for (auto& [k, v] : defaultHeaders_) h.emplace(k, v);
  impl_->svr.set_default_headers(std::move(h));
}

size_t Server::idleConnections() const { return impl_->svr.parkedCount(); }

// A header the response already has, under any case, keeps its own value.
void Server::addDefaultHeaders(Response& res) const {
  for (auto& [name, value] : defaultHeaders_) {
    bool present = false;
    for (auto& h : res.headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) present = true;
    if (!present) res.headers.emplace_back(name, value);
  }
}

void Server::handle(const Request& req, Response& res) const {
  dispatchRoutes(req, res);
  addDefaultHeaders(res);
}

// When the hook sets handled, its answer stands; otherwise whatever it wrote is discarded. A GET
// route also answers HEAD. The first folder whose prefix matches gives the answer, with 404 for an
// unresolved, hidden or unreadable file, and later folders are not tried.
void Server::dispatchRoutes(const Request& req, Response& res) const {
  try {
    if (hook_) {
      bool handled = false;
      hook_(req, res, handled);
      if (handled) return;
      res = Response{};
    }
    for (auto& r : routes_) {
      if (r.method != req.method && !(r.method == "GET" && req.method == "HEAD")) continue;
      // A prefix route compares plain strings, so "/api" also matches "/apiary".
      bool match = r.prefix ? req.path.compare(0, r.path.size(), r.path) == 0 : req.path == r.path;
      if (match) {
        r.handler(req, res);
        return;
      }
    }
    if (req.method == "GET" || req.method == "HEAD") {
      for (auto& f : folders_) {
        if (req.path.compare(0, f.urlPrefix.size(), f.urlPrefix) != 0) continue;
        // The part of the path after the folder's URL prefix is resolved within the folder; no
        // result means 404.
        auto file = resolveInside(f.folder, std::string_view(req.path).substr(f.urlPrefix.size()));
        std::string content;
        if (!file || inHiddenFolder(f.folder, f.hidden, *file) || !readFile(*file, content)) {
          res.status = 404;
          res.setContent("Not found", "text/plain; charset=utf-8");
          return;
        }
        // The type comes from the file name's extension, and nosniff stops browsers from guessing
        // another.
        res.setContent(std::move(content), mime_.typeFor(file->filename().string()));
        res.setHeader("X-Content-Type-Options", "nosniff");
        return;
      }
    }
    res.status = 404;
    res.setContent("Not found", "text/plain; charset=utf-8");
  } catch (const std::exception&) {
    // The message may carry internals (SQL, paths): the browser gets a plain status.
    res = Response{};
    res.status = 500;
    res.setContent("Internal server error", "text/plain; charset=utf-8");
  }
}

int Server::bind(const std::string& host, int port) {
  auto& svr = impl_->svr;
  svr.setOptions(listenerOptions(opt_));
  // Port 0 takes any free port, which is returned and kept in port_.
  if (port == 0) {
    port_ = svr.bind_to_any_port(host);
    if (port_ < 0) throw std::runtime_error("cannot listen on " + host);
  } else {
    if (!svr.bind_to_port(host, port)) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    port_ = port;
  }
  // The backlog can only be raised once the socket is bound.
  svr.raiseBacklog();
  return port_;
}

// Blocks the caller, serving connections until stop.
void Server::run() { impl_->svr.listen_after_bind(); }

void Server::start() {
  thread_ = std::thread([this] { run(); });
  // stop() is a no-op on a server that is not yet running, so start() returns only once it runs.
  while (!impl_->svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop() {
  // Parked connections go first, so none is handed to the thread pool while it shuts down.
  impl_->svr.stopParking();
  impl_->svr.stop();
  // Only start creates thread_; after run on the caller's own thread there is nothing to join.
  if (thread_.joinable()) thread_.join();
}

}  // namespace http
