/*
 * Sends outgoing HTTP requests with libcurl easy handles. Each call makes a Request that owns one
 * handle and its header list and frees both on every exit path, exceptions included. perform sets
 * the URL, allowed protocols, body collection, a 15-second timeout and TLS checks, then runs the
 * transfer. httpRequest returns any status, while postJson adds a JSON content type and raises on
 * 400 and above.
 */
#include "server/http_client.h"

#include <curl/curl.h>

#include <stdexcept>

namespace net {
namespace {

// libcurl write callback: appends each chunk to the answer body and returns the full byte count,
// since any other count makes libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

struct Request {
  Request() : curl(curl_easy_init()) {
    if (!curl) throw std::runtime_error("cannot start an HTTP request");
  }
  ~Request() {
    if (headers) curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  CURL* curl;
  curl_slist* headers = nullptr;
};

HttpAnswer perform(Request& r, const std::string& url, const std::string* body) {
  HttpAnswer a;
  curl_easy_setopt(r.curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(r.curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(r.curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(r.curl, CURLOPT_WRITEDATA, &a.body);
  curl_easy_setopt(r.curl, CURLOPT_TIMEOUT, 15L);
  // Keeps libcurl from using signals for its timeout, which matters because requests run on
  // several threads.
  curl_easy_setopt(r.curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(r.curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(r.curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(r.curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (body) {
    curl_easy_setopt(r.curl, CURLOPT_POST, 1L);
    curl_easy_setopt(r.curl, CURLOPT_POSTFIELDS, body->c_str());
    // The size is given explicitly so the body is sent by length rather than up to a NUL byte.
    curl_easy_setopt(r.curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
  }
  if (r.headers) curl_easy_setopt(r.curl, CURLOPT_HTTPHEADER, r.headers);
  const CURLcode rc = curl_easy_perform(r.curl);
  if (rc != CURLE_OK) throw std::runtime_error(curl_easy_strerror(rc));
  // The status is read only after a completed transfer; transport errors have already thrown.
  curl_easy_getinfo(r.curl, CURLINFO_RESPONSE_CODE, &a.status);
  return a;
}

}  // namespace

HttpAnswer httpRequest(const std::string& url, const std::string* form) {
  Request r;
  return perform(r, url, form);
}

HttpAnswer postJson(const std::string& url, const nlohmann::json& body) {
  Request r;
  r.headers = curl_slist_append(r.headers, "Content-Type: application/json; charset=utf-8");
  const std::string text = body.dump();
  HttpAnswer a = perform(r, url, &text);
  if (a.status >= 400) throw std::runtime_error("the server answered with status " + std::to_string(a.status));
  return a;
}

}  // namespace net
