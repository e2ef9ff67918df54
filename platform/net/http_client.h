// Outgoing HTTP requests (libcurl): one handle per request, a time-out chosen by the caller, and
// an abort flag that ends a transfer at once (for requests running on background tasks). HTTPS
// always verifies the certificate and needs TLS 1.2 or later.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace net {

// Once at program start, before any thread sends a request (libcurl's global set-up is not
// thread-safe). Later calls do nothing.
void initHttpClient();

struct HttpRequest {
  std::string method = "POST";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;   // in order
  std::string body;
  std::chrono::milliseconds timeout{120000};   // the whole exchange
  std::chrono::milliseconds connectTimeout{0};  // 0: libcurl's own
  const std::atomic<bool>* abort = nullptr;    // set: the transfer ends as soon as it is seen
};

struct HttpResponse {
  bool completed = false;   // an answer arrived (any status)
  long status = 0;
  std::string statusText;   // the reason phrase of the status line ("Unauthorized")
  std::string body;
  std::string error;        // why no answer arrived: no connection, time-out, aborted
};

// Sends the request and waits for the whole answer (or the time-out, or the abort).
HttpResponse sendHttpRequest(const HttpRequest& request);

}  // namespace net
