/*
 * Sends one outgoing HTTP request per call on a fresh libcurl easy handle. Write and header
 * callbacks gather the body and the last status line's reason phrase. A progress callback polls
 * the caller's abort flag so a transfer can end early. A failure leaves completed false, an empty
 * body and a short error text; success fills in the status code.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace net {

void initHttpClient() {
  static std::once_flag once;
  // call_once makes repeated and concurrent calls run curl_global_init only the first time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

size_t onBody(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  // Returning the full byte count tells libcurl the data was taken; a smaller value would fail the
  // transfer.
  return size * n;
}

// Keeps the reason phrase of the last status line (a 100 Continue comes before the real one).
size_t onHeader(char* data, size_t size, size_t n, void* out) {
  std::string line(data, size * n);
  if (line.rfind("HTTP/", 0) == 0) {
    // For "HTTP/1.1 401 Unauthorized\r\n" the reason starts after the second space, giving
    // "Unauthorized". "HTTP/2 200\r\n" has no second space and gives an empty text.
    const size_t code = line.find(' ');
    const size_t reason = code == std::string::npos ? std::string::npos : line.find(' ', code + 1);
    std::string text = reason == std::string::npos ? std::string() : line.substr(reason + 1);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    *static_cast<std::string*>(out) = text;
  }
  return size * n;
}

int onProgress(void* abort, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* flag = static_cast<const std::atomic<bool>*>(abort);
  // A nonzero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK. With no flag, the transfer
  // is never aborted this way.
  return flag && flag->load(std::memory_order_acquire) ? 1 : 0;
}

}  // namespace

HttpResponse sendHttpRequest(const HttpRequest& request) {
  initHttpClient();
  HttpResponse out;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    out.error = "the HTTP client could not start";
    return out;
  }
  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) headers = curl_slist_append(headers, (name + ": " + value).c_str());
  // libcurl adds "Expect: 100-continue" to larger posts; the peers here answer at once.
  if (request.method == "POST") headers = curl_slist_append(headers, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers, curl_slist_free_all);
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  // Only POST attaches a body; any other method sends just the method name and the headers.
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.method == "POST") {
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout.count()));
  if (request.connectTimeout.count() > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);   // time-outs without signals: safe on any thread
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // HTTPS always verifies the certificate and needs TLS 1.2 or later.
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &out.body);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &out.statusText);
  // Progress reporting is off by default in libcurl; turning it on is what makes onProgress run.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.abort));
  const CURLcode rc = curl_easy_perform(h);
  if (rc != CURLE_OK) {
    out.error = rc == CURLE_ABORTED_BY_CALLBACK ? "cancelled"
                : rc == CURLE_OPERATION_TIMEDOUT ? "no answer in time"
                                                  : curl_easy_strerror(rc);
    // The body is cleared so a partial answer from a broken transfer is never mistaken for a
    // response.
    out.body.clear();
    return out;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &out.status);
  out.completed = true;
  return out;
}

}  // namespace net
