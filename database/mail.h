// How the deployment database's procedures send e-mail: through the server's mail settings, and
// while a MailBatch lives on the calling thread through the batch's one connection (a broadcast
// calls the processing procedure once per customer, and must not greet the server each time).
#pragma once

#include <memory>

#include "platform/net/smtp_client.h"

namespace db {

class MailBatch {
 public:
  MailBatch();
  ~MailBatch();
  MailBatch(const MailBatch&) = delete;
  MailBatch& operator=(const MailBatch&) = delete;

 private:
  friend void sendMail(const net::MailMessage& m);
  MailBatch* previous_;
  std::unique_ptr<net::SmtpSession> session_;
};

// Sends one message; raises net::SmtpError (with the user's message) when it cannot, including
// "E-mail is not set up on this server" when no mail server is set.
void sendMail(const net::MailMessage& m);

}  // namespace db
