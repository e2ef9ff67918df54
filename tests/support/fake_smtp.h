// A mail server on 127.0.0.1 for tests: speaks enough SMTP for libcurl, records every envelope and
// message it accepts, and can be told to refuse recipients or messages with a code.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/smtp_client.h"

namespace testsupport {

struct ReceivedMail {
  std::string from;                  // envelope sender
  std::vector<std::string> to;       // envelope recipients
  std::string data;                  // the message as sent (headers and body)
  std::string header(const std::string& name) const;   // first header of that name, "" when none
  std::string body() const;          // the body, base64 decoded when it is so encoded
};

class FakeSmtpServer {
 public:
  FakeSmtpServer();
  ~FakeSmtpServer();
  FakeSmtpServer(const FakeSmtpServer&) = delete;
  FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // Settings for this server, made the process's mail settings for the object's lifetime.
  net::SmtpSettings settings() const;

  // Replies for RCPT TO and for the end of DATA; 0 accepts. A recipient containing `refuseOnly`
  // (when set) is the only one refused.
  std::atomic<int> rcptReply{0}, dataReply{0};
  std::string refuseOnly;

  std::vector<ReceivedMail> mails() const;
  int connections() const { return connections_.load(); }

 private:
  void serve();
  void session(int fd);

  int listenFd_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mu_;
  std::vector<ReceivedMail> mails_;
  std::vector<std::thread> sessions_;
  std::thread acceptor_;
};

}  // namespace testsupport
