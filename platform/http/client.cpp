/*
 * Builds one libcurl easy handle per call, fills it from ClientRequest (URL, time-outs, header
 * list, method and body), runs the transfer and reads the status into a ClientAnswer whose body
 * the write callback has filled. Only a failed curl_easy_perform throws; a 404 or 500 is returned
 * like a 200. formEscape is separate and encodes one form name or value.
 */
#include "platform/http/client.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace http {
namespace {

// libcurl's write callback: appends each received chunk to the std::string passed as WRITEDATA.
// Returning size * n tells libcurl the whole chunk was taken; any other count would abort the
// transfer.
size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

}  // namespace

ClientAnswer send(const ClientRequest& req) {
  // curl_easy_cleanup frees the handle on every exit, including the throws below.
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw ClientError("cannot start an HTTP request");
  CURL* c = curl.get();
  ClientAnswer a;
  curl_easy_setopt(c, CURLOPT_URL, req.url.c_str());
  // Only http and https URLs are accepted, so any other scheme in req.url fails as a transport
  // error.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &a.body);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, req.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, req.totalTimeoutMs);
  // Keeps libcurl from using signals for its time-outs, which matters when send runs on several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
  for (const auto& [name, value] : req.headers) {
    curl_slist* next = curl_slist_append(headers.get(), (name + ": " + value).c_str());
    if (!next) throw ClientError("cannot build the request headers");
    // After the first item curl_slist_append returns the same head pointer. Releasing before reset
    // keeps reset from freeing the list that is still in use.
    headers.release();
    headers.reset(next);
  }
  // libcurl adds "Expect: 100-continue" to larger posts; the peers here answer at once.
  curl_slist* noExpect = curl_slist_append(headers.get(), "Expect:");
  if (noExpect) {
    headers.release();
    headers.reset(noExpect);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  if (req.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(req.body.size()));
  } else if (req.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }
  // Blocks until the answer is complete or a time-out fires. The status is read only after
  // success.
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) throw ClientError(curl_easy_strerror(rc));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &a.status);
  return a;
}

// Unreserved characters stay, a space becomes '+', and every other byte becomes %XY in upper-case
// hex. For example, "a&b c" gives "a%26b+c" and the UTF-8 bytes 0xC3 0xA9 give "%C3%A9".
std::string formEscape(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : s) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') out += static_cast<char>(ch);
    else if (ch == ' ') out += '+';
    else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

}  // namespace http
