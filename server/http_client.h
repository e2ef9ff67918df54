// Outgoing HTTP requests (libcurl): the sign-in's token and user-info calls and the JSON posts to
// the companion services. HTTPS always verifies the certificate and needs TLS 1.2 or later.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace net {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// One request; `form` set makes it a form-encoded POST. Raises std::runtime_error on a
// transport failure (no connection, TLS refused, time-out); any HTTP status is an answer.
HttpAnswer httpRequest(const std::string& url, const std::string* form);

// POSTs `body` as "application/json; charset=utf-8". Raises std::runtime_error on a transport
// failure and on an error status (400 and above), naming the status.
HttpAnswer postJson(const std::string& url, const nlohmann::json& body);

}  // namespace net
