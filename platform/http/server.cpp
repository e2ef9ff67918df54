#include "platform/http/server.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/http/static_files.h"

namespace http {

struct Server::Impl {
  httplib::Server svr;
};

Server::Server(ServerOptions opt) : impl_(std::make_unique<Impl>()), opt_(opt) {
  auto& svr = impl_->svr;
  svr.new_task_queue = [this] { return new httplib::ThreadPool(static_cast<size_t>(opt_.threads)); };
  svr.set_keep_alive_timeout(opt_.keepAliveSeconds);
  svr.set_keep_alive_max_count(opt_.keepAliveRequests);
  // Small answers go out at once instead of waiting for the client's delayed acknowledgement.
  svr.set_tcp_nodelay(true);
  svr.set_read_timeout(opt_.readTimeoutSeconds, 0);
  svr.set_payload_max_length(opt_.maxBodyBytes);

  auto dispatch = [this](const httplib::Request& in, httplib::Response& out) {
    Request req;
    req.method = in.method;
    req.path = in.path;
    req.target = in.target;
    req.body = in.body;
    req.remoteAddr = in.remote_addr;
    for (auto& [k, v] : in.headers) req.headers.emplace(k, v);
    for (auto& [k, v] : in.params) req.params.emplace(k, v);
    for (auto& [k, f] : in.files) {
      if (f.filename.empty() && f.content_type.empty())
        req.params.emplace(k, f.content);
      else
        req.files.push_back(UploadedFile{k, f.filename, f.content_type, f.content});
    }
    Response res;
    handle(req, res);
    out.status = res.status;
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
  };
  const char* any = R"(.*)";
  svr.Get(any, dispatch);
  svr.Post(any, dispatch);
  svr.Put(any, dispatch);
  svr.Delete(any, dispatch);
  svr.Patch(any, dispatch);
  svr.Options(any, dispatch);
}

Server::~Server() { stop(); }

void Server::setHook(Hook hook) { hook_ = std::move(hook); }

void Server::route(std::string method, std::string path, Handler h, bool prefix) {
  routes_.push_back(Route{std::move(method), std::move(path), prefix, std::move(h)});
}

void Server::serveFolder(std::string urlPrefix, std::filesystem::path folder) {
  folders_.push_back(Folder{std::move(urlPrefix), std::move(folder)});
}

static bool readFile(const std::filesystem::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

void Server::handle(const Request& req, Response& res) const {
  try {
    if (hook_) {
      bool handled = false;
      hook_(req, res, handled);
      if (handled) return;
      res = Response{};
    }
    for (auto& r : routes_) {
      if (r.method != req.method && !(r.method == "GET" && req.method == "HEAD")) continue;
      bool match = r.prefix ? req.path.compare(0, r.path.size(), r.path) == 0 : req.path == r.path;
      if (match) {
        r.handler(req, res);
        return;
      }
    }
    if (req.method == "GET" || req.method == "HEAD") {
      for (auto& f : folders_) {
        if (req.path.compare(0, f.urlPrefix.size(), f.urlPrefix) != 0) continue;
        auto file = resolveInside(f.folder, std::string_view(req.path).substr(f.urlPrefix.size()));
        std::string content;
        if (!file || !readFile(*file, content)) {
          res.status = 404;
          res.setContent("Not found", "text/plain; charset=utf-8");
          return;
        }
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
  if (port == 0) {
    port_ = svr.bind_to_any_port(host);
    if (port_ < 0) throw std::runtime_error("cannot listen on " + host);
  } else {
    if (!svr.bind_to_port(host, port)) throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
    port_ = port;
  }
  return port_;
}

void Server::run() { impl_->svr.listen_after_bind(); }

void Server::start() {
  thread_ = std::thread([this] { run(); });
  // stop() is a no-op on a server that is not yet running, so start() returns only once it runs.
  while (!impl_->svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::stop() {
  impl_->svr.stop();
  if (thread_.joinable()) thread_.join();
}

}  // namespace http
