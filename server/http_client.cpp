#include "server/http_client.h"

#include <stdexcept>

#include "platform/net/http_client.h"

namespace net {
namespace {

// The sign-in and companion calls: a user waits on them, so they give up after 15 seconds.
HttpAnswer perform(HttpRequest req) {
  req.timeout = std::chrono::seconds(15);
  return send(req);
}

}  // namespace

HttpAnswer httpRequest(const std::string& url, const std::string* form) {
  HttpRequest req;
  req.url = url;
  req.method = form ? "POST" : "GET";
  if (form) {
    req.body = *form;
    req.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  }
  return perform(std::move(req));
}

HttpAnswer send(const HttpRequest& req) {
  const HttpResponse res = sendHttpRequest(req);
  if (!res.completed) throw std::runtime_error(res.error);
  return {res.status, res.body};
}

HttpAnswer postJson(const std::string& url, const nlohmann::json& body) {
  HttpRequest req;
  req.url = url;
  req.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  req.body = body.dump();
  HttpAnswer a = perform(std::move(req));
  if (a.status >= 400) throw std::runtime_error("the server answered with status " + std::to_string(a.status));
  return a;
}

}  // namespace net
