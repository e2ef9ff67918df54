// Outgoing e-mail over SMTP (libcurl). A session keeps one connection open for all the messages
// sent through it, so a broadcast to many recipients costs one connection and one greeting.
//
// URLs: smtp://host[:port] upgrades to TLS with STARTTLS when the server offers it and insists on
// it when a user name is set (a password never crosses in the clear); smtps://host[:port] is TLS
// from the start. Certificates are always verified.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace net {

struct SmtpSettings {
  std::string url;        // empty: e-mail is not set up
  std::string user, password;
  std::string from;       // envelope and header sender when a message names none
  std::chrono::milliseconds timeout{30000};   // per message
  bool configured() const { return !url.empty(); }
};

struct MailMessage {
  std::string from;       // address; empty: the settings' sender
  std::string fromName;   // display name, optional
  std::string to;         // one address
  std::string subject;
  std::string htmlBody;
};

// The server refused a message, or could not be reached; what() is fit for the user.
class SmtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message as sent after the SMTP envelope: headers with CR and LF removed from every value,
// a subject holding other than printable ASCII encoded as RFC 2047 UTF-8 words, and the HTML body
// in base64 lines.
std::string formatMailMessage(const MailMessage& m, const std::string& from, const std::string& date);

// Removes CR and LF (a header value must never start another header).
std::string headerSafe(std::string value);

// The server's mail settings, read by whatever sends mail (set at start; tests set their own).
SmtpSettings mailSettings();
void setMailSettings(SmtpSettings s);

class SmtpSession {
 public:
  explicit SmtpSession(SmtpSettings settings);
  ~SmtpSession();
  SmtpSession(const SmtpSession&) = delete;
  SmtpSession& operator=(const SmtpSession&) = delete;

  // Sends one message and waits for the server to accept it; raises SmtpError otherwise (the
  // connection is dropped and made again for the next message).
  void send(const MailMessage& m);

 private:
  struct Impl;
  SmtpSettings settings_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace net
