/*
 * Sends mail with the server's settings, read on every call. While a MailBatch lives on this
 * thread (the innermost one, since batches nest), every send shares that batch's single session,
 * opened on the first send. Otherwise each send opens its own session.
 */
#include "database/mail.h"

namespace db {
namespace {
thread_local MailBatch* currentBatch = nullptr;
}

MailBatch::MailBatch() : previous_(currentBatch) { currentBatch = this; }
MailBatch::~MailBatch() { currentBatch = previous_; }

void sendMail(const net::MailMessage& m) {
  const net::SmtpSettings settings = net::mailSettings();
  if (!settings.configured()) throw net::SmtpError("E-mail is not set up on this server");
  if (currentBatch) {
    if (!currentBatch->session_) currentBatch->session_ = std::make_unique<net::SmtpSession>(settings);
    currentBatch->session_->send(m);
    return;
  }
  net::SmtpSession session(settings);
  session.send(m);
}

}  // namespace db
