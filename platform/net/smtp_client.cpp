/*
 * Sends HTML e-mail through libcurl's SMTP support and holds the process-wide mail settings behind
 * a mutex. send checks the settings and both addresses, builds the full message with
 * formatMailMessage, then streams it to libcurl through onRead from an Upload cursor. The easy
 * handle lives in Impl and is reused across sends, so one connection can carry many messages.
 * After any failure the handle is discarded and created again on the next send.
 */
#include "platform/net/smtp_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>

#include "platform/net/http_client.h"

namespace net {
namespace {

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Encodes each three bytes as four characters and pads the tail. "M" gives "TQ==" and "Ma" gives
// "TWE=", because the loop stops once fewer than three bytes remain.
std::string base64(const std::string& in) {
  std::string out;
  // The output takes four characters per started group of three bytes, so 100 bytes reserve 136.
  out.reserve((in.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    out += {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], kB64[v & 63]};
  }
  if (i + 1 == in.size()) {
    const unsigned v = (unsigned char)in[i] << 16;
    out += {kB64[v >> 18], kB64[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == in.size()) {
    const unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += {kB64[v >> 18], kB64[(v >> 12) & 63], kB64[(v >> 6) & 63], '='};
  }
  return out;
}

bool plainAscii(const std::string& s) {
  // Returns true for an empty string as well; any control character, DEL or non-ASCII byte makes
  // it false.
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// A display name or subject: as it is when it is printable ASCII, else an encoded word.
std::string headerText(const std::string& s) {
  if (plainAscii(s)) return s;
  return "=?UTF-8?B?" + base64(s) + "?=";
}

// An address fit for the envelope and the headers: one mailbox, nothing that could end the
// command or add a recipient.
std::string checkedAddress(const std::string& a, const char* what) {
  // Rejecting whitespace, angle brackets, commas, semicolons and quotes keeps the address a single
  // mailbox inside "<...>", both in the envelope and in the headers.
  if (a.empty() || a.find('@') == std::string::npos ||
      a.find_first_of(" \t\r\n<>,;\"()[]\\") != std::string::npos || !plainAscii(a))
    throw SmtpError(std::string("The ") + what + " address \"" + headerSafe(a) + "\" is not a valid e-mail address.");
  return a;
}

std::string rfc2822Date() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // gmtime_r is the reentrant form, and the fixed "+0000" is correct because the time is taken in
  // UTC.
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

struct Upload {
  const std::string* data;
  size_t pos = 0;
};

size_t onRead(char* buf, size_t size, size_t n, void* user) {
  auto* u = static_cast<Upload*>(user);
  // Copies whatever fits in libcurl's buffer from the cursor. Once pos reaches the end it returns
  // 0, which ends the upload.
  const size_t len = std::min(size * n, u->data->size() - u->pos);
  std::memcpy(buf, u->data->data() + u->pos, len);
  u->pos += len;
  return len;
}

std::mutex settingsMu;
// Read and written only under settingsMu; mailSettings hands out a copy, so callers never hold the
// lock while sending.
SmtpSettings currentSettings;

}  // namespace

SmtpSettings mailSettings() {
  std::lock_guard lock(settingsMu);
  return currentSettings;
}

void setMailSettings(SmtpSettings s) {
  std::lock_guard lock(settingsMu);
  currentSettings = std::move(s);
}

std::string headerSafe(std::string value) {
  value.erase(std::remove_if(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n'; }), value.end());
  return value;
}

std::string formatMailMessage(const MailMessage& m, const std::string& from, const std::string& date) {
  std::string name = headerSafe(m.fromName);
  std::string out;
  out += "Date: " + date + "\r\n";
  out += "From: ";
  if (!name.empty()) {
    // A plain name goes in quotes; quotes and backslashes inside are escaped.
    if (plainAscii(name)) {
      std::string q;
      for (char c : name) {
        // A name such as a"b becomes "a\"b", so the quoted string cannot end early.
        if (c == '"' || c == '\\') q += '\\';
        q += c;
      }
      out += "\"" + q + "\" ";
    } else {
      out += headerText(name) + " ";
    }
  }
  out += "<" + headerSafe(from) + ">\r\n";
  out += "To: <" + headerSafe(m.to) + ">\r\n";
  out += "Subject: " + headerText(headerSafe(m.subject)) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: text/html; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n";
  const std::string body = base64(m.htmlBody);
  // Breaks the base64 body into lines of at most 76 characters: 136 characters become lines of 76
  // and 60.
  for (size_t i = 0; i < body.size(); i += 76) out += body.substr(i, 76) + "\r\n";
  return out;
}

struct SmtpSession::Impl {
  CURL* curl = nullptr;
  ~Impl() {
    if (curl) curl_easy_cleanup(curl);
  }
};

SmtpSession::SmtpSession(SmtpSettings settings) : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  initHttpClient();
}

SmtpSession::~SmtpSession() = default;

void SmtpSession::send(const MailMessage& m) {
  // Every check and the message text are done before the handle is touched, so a bad address
  // throws without disturbing an open connection.
  if (!settings_.configured()) throw SmtpError("E-mail is not set up on this server");
  const std::string url = settings_.url;
  if (url.rfind("smtp://", 0) != 0 && url.rfind("smtps://", 0) != 0)
    throw SmtpError("The mail server address must start with smtp:// or smtps://");
  const std::string from = checkedAddress(m.from.empty() ? settings_.from : m.from, "sender");
  const std::string to = checkedAddress(m.to, "recipient");
  const std::string text = formatMailMessage(m, from, rfc2822Date());

  // The same handle for every message keeps the connection to the server open between them.
  if (!impl_->curl) impl_->curl = curl_easy_init();
  CURL* h = impl_->curl;
  if (!h) throw SmtpError("The mail client could not start");
  char error[CURL_ERROR_SIZE] = {0};
  Upload upload{&text};
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + to + ">").c_str());
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(rcpt, curl_slist_free_all);
  const std::string envelopeFrom = "<" + from + ">";
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcptList.get());
  curl_easy_setopt(h, CURLOPT_READFUNCTION, onRead);
  curl_easy_setopt(h, CURLOPT_READDATA, &upload);
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings_.timeout.count()));
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  // With a user name, TLS is required, so the credentials are never sent unencrypted. Without one,
  // TLS is used only if the server offers it.
  if (!settings_.user.empty()) {
    curl_easy_setopt(h, CURLOPT_USERNAME, settings_.user.c_str());
    curl_easy_setopt(h, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  } else {
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  const CURLcode rc = curl_easy_perform(h);
  // The list and the sender live only for this call.
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
  if (rc != CURLE_OK) {
    // A refused message may leave the exchange half-way: start afresh next time.
    curl_easy_cleanup(h);
    impl_->curl = nullptr;
    // libcurl's error buffer is usually more specific than the generic code text, so it is
    // preferred when filled.
    std::string why = error[0] ? error : curl_easy_strerror(rc);
    throw SmtpError("The e-mail to " + to + " could not be sent: " + headerSafe(why));
  }
}

}  // namespace net
