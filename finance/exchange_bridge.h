// The token's exchange bridge: an outside HTTP service of the token's maker that keeps the
// wallet's balance and its sell orders. JSON requests go to the configured base URL; an order is
// removed by a form post to "/remove_order" on the removal base (by default the same scheme and
// host on the default port). Numbers travel with '.' as decimal separator whatever the locale.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace finance {

// A request that failed or an answer that cannot be used; the message says why.
class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kBridgeNotConfigured = "The exchange bridge is not configured";

struct BridgeConfig {
  std::string baseUrl;     // "http://host:5000"; empty: not configured
  std::string removeUrl;   // base of "/remove_order"; empty: derived from baseUrl
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 20000;
  bool configured() const { return !baseUrl.empty(); }
  std::string removeOrderUrl() const;
};

// The server settings' bridge.
BridgeConfig bridgeConfig();

// The amount of GET /balance/cindermint: {"balance": {"balance": <number or numeric text>}}.
double FetchBalance(const BridgeConfig& c);

// POST /orders/create; returns the new order's id (a whole number).
int64_t PostOrder(const BridgeConfig& c, const std::string& apiKey, const std::string& apiSecret,
                  const std::string& side, const std::string& amount, const std::string& price);

// POST order_id=<id> to the removal URL; an answer outside 2xx is a failure.
void RemoveOrder(const BridgeConfig& c, int64_t orderId);

// Shortest decimal text of a number ("12.5", "250"), '.' as separator.
std::string DecimalText(double v);
// "0.00" form ("12.50"), '.' as separator.
std::string TwoDecimals(double v);

}  // namespace finance
