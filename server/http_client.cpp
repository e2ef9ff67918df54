#include "server/http_client.h"

#include <stdexcept>

#include "platform/net/http_client.h"

namespace net {
namespace {

HttpAnswer perform(HttpRequest req) {
  req.timeout = std::chrono::seconds(15);
  const HttpResponse res = sendHttpRequest(req);
  if (!res.completed) throw std::runtime_error(res.error);
  return {res.status, res.body};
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
