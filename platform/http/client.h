// Outgoing HTTP requests (libcurl): one request at a time, answer status and body, with connect
// and total time-outs. A transport failure (refused connection, time-out, bad URL) raises
// ClientError; any HTTP status is an answer.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace http {

struct ClientRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;              // sent for POST
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 20000;
};

struct ClientAnswer {
  long status = 0;
  std::string body;
  bool ok() const { return status >= 200 && status < 300; }
};

class ClientError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

ClientAnswer send(const ClientRequest& req);

// application/x-www-form-urlencoded escaping of one name or value.
std::string formEscape(const std::string& s);

}  // namespace http
