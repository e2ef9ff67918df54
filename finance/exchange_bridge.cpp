/*
 * Talks to the exchange bridge over HTTP and reads its JSON answers: the balance, a new order, and
 * the removal of an order. Each call builds its request through request(), which refuses an
 * unconfigured bridge and sets the timeouts and an Accept header. It then sends through
 * sendChecked(), which turns client failures and rejected statuses into BridgeError, and reads the
 * body with parseObject(). Addresses come from bridgeConfig(), read from the server settings;
 * order removal may use its own address. DecimalText and TwoDecimals write doubles as text.
 */
#include "finance/exchange_bridge.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "server/http_client.h"
#include "server/settings.h"

namespace finance {
namespace {

using json = nlohmann::ordered_json;

net::HttpRequest request(const BridgeConfig& c, std::string method, std::string url) {
  // Checked first, so no request goes out without a configured bridge.
  if (!c.configured()) throw BridgeError(kBridgeNotConfigured);
  net::HttpRequest r;
  r.method = std::move(method);
  r.url = std::move(url);
  // Connect and total limits are separate values, both in milliseconds from the config.
  r.connectTimeout = std::chrono::milliseconds(c.connectTimeoutMs);
  r.timeout = std::chrono::milliseconds(c.totalTimeoutMs);
  r.headers.emplace_back("Accept", "application/json");
  return r;
}

net::HttpAnswer sendChecked(const net::HttpRequest& r) {
  net::HttpAnswer a;
  try {
    a = net::send(r);
  } catch (const std::runtime_error& e) {
    throw BridgeError(e.what());
  }
  // Any status that ok() rejects fails the call with the status number, and the body is ignored.
  if (!a.ok()) throw BridgeError("HTTP status " + std::to_string(a.status));
  return a;
}

std::string trimSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

json parseObject(const std::string& body) {
  // Parses without exceptions; a discarded value means the text was malformed.
  json j = json::parse(body, nullptr, false);
  if (j.is_discarded()) throw BridgeError("the answer is not JSON");
  if (!j.is_object()) throw BridgeError("the answer is not a JSON object");
  return j;
}

double parseNumber(const std::string& t) {
  double v = 0;
  const char* end = t.data() + t.size();
  auto [p, ec] = std::from_chars(t.data(), end, v);
  // The whole text must be a finite number: "12.5" passes, while "12.5 ", "" and "inf" fail.
  if (ec != std::errc() || p != end || !std::isfinite(v)) throw BridgeError("\"" + t + "\" is not a number");
  return v;
}

}  // namespace

std::string BridgeConfig::removeOrderUrl() const {
  // An explicit remove address takes precedence, with its trailing slashes trimmed.
  if (!removeUrl.empty()) return trimSlash(removeUrl) + "/remove_order";
  // Same scheme and host, default port.
  const size_t scheme = baseUrl.find("://");
  const size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
  size_t hostEnd = baseUrl.find_first_of(":/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = baseUrl.size();
  return baseUrl.substr(0, hostEnd) + "/remove_order";
}

BridgeConfig bridgeConfig() {
  BridgeConfig c;
  // The base is trimmed once here so paths join with a single slash. The remove address is trimmed
  // later, in removeOrderUrl.
  c.baseUrl = trimSlash(serverSettings().exchangeUrl);
  c.removeUrl = serverSettings().exchangeRemoveUrl;
  return c;
}

double FetchBalance(const BridgeConfig& c) {
  auto r = request(c, "GET", c.baseUrl + "/balance/cindermint");
  r.headers.emplace_back("Content-Type", "application/json");
  const json j = parseObject(sendChecked(r).body);
  // The value sits at balance.balance; a missing field at either level gives the same message.
  auto outer = j.find("balance");
  if (outer == j.end()) throw BridgeError("Field \"balance\" not found in response");
  if (!outer->is_object()) throw BridgeError("\"balance\" is not an object");
  auto inner = outer->find("balance");
  if (inner == outer->end()) throw BridgeError("Field \"balance\" not found in response");
  if (inner->is_number()) {
    const double v = inner->get<double>();
    if (!std::isfinite(v)) throw BridgeError("the balance is not a finite number");
    return v;
  }
  // A string balance must parse completely, as parseNumber requires.
  if (inner->is_string()) return parseNumber(inner->get<std::string>());
  throw BridgeError("the balance is not a number");
}

int64_t PostOrder(const BridgeConfig& c, const std::string& apiKey, const std::string& apiSecret,
                  const std::string& side, const std::string& amount, const std::string& price) {
  auto r = request(c, "POST", c.baseUrl + "/orders/create");
  r.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
  json body = json::object();
  body["api_key_id"] = apiKey;
  body["api_key_secret"] = apiSecret;
  // The product is fixed; only side, amount and price vary from call to call.
  body["product_id"] = "ETH-USD";
  body["side"] = side;
  body["amount"] = amount;
  body["price"] = price;
  // No indentation and no ASCII escaping. Invalid UTF-8 in a field is replaced rather than making
  // dump throw.
  r.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  const json j = parseObject(sendChecked(r).body);
  auto id = j.find("id");
  if (id == j.end()) throw BridgeError("Field \"id\" not found in response");
  std::string text;
  // The id may arrive as a JSON integer or as a string; both are parsed as text. So 42 and "42"
  // give 42, while 0, -3, 4.2, "42x" or a value beyond int64 are refused.
  if (id->is_number_integer()) text = id->dump();
  else if (id->is_string()) text = id->get<std::string>();
  else throw BridgeError("the order id " + id->dump() + " is not a whole number");
  int64_t v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || p != end || v <= 0) throw BridgeError("the order id " + text + " is not a whole number");
  return v;
}

void RemoveOrder(const BridgeConfig& c, int64_t orderId) {
  auto r = request(c, "POST", c.removeOrderUrl());
  r.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
  r.body = "order_id=" + std::to_string(orderId);
  // Only the status is checked; the answer body is not read.
  sendChecked(r);
}

std::string DecimalText(double v) {
  char buf[64];
  // Produces the shortest text that reads back as the same double; for example, 0.1 gives "0.1".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

std::string TwoDecimals(double v) {
  char buf[64];
  // Fixed notation with two places: 3.5 gives "3.50".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return ec == std::errc() ? std::string(buf, p) : std::string("0.00");
}

}  // namespace finance
