/*
 * Runs a loopback SMTP server for tests. The constructor binds a kernel-chosen port, starts an
 * acceptor thread and installs this server's settings as the process mail settings. Each accepted
 * connection gets its own session thread, which answers commands line by line and appends each
 * accepted message to mails_ under mu_. ReceivedMail parses that recorded text afterwards. The
 * destructor clears the mail settings, raises stop_, and joins the acceptor before the session
 * threads, because only the acceptor appends to sessions_.
 */
#include "tests/support/fake_smtp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <stdexcept>

namespace testsupport {
namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Accumulates 6 bits per alphabet character and emits a byte whenever 8 or more are pending; any
// other character, including '=' padding and line breaks, is skipped. For example, "TWE=" gives
// T=19 and W=22, emitting 'M' (1238>>4=77); then E=4 emits 'a' ((79236>>2)&0xff=97).
std::string decodeBase64(const std::string& in) {
  static const std::string chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buf = 0;
  int bits = 0;
  for (char c : in) {
    const size_t v = chars.find(c);
    if (v == std::string::npos) continue;
    buf = buf << 6 | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buf >> bits) & 0xff);
    }
  }
  return out;
}

void sendLine(int fd, const std::string& line) {
  const std::string s = line + "\r\n";
  ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
}

// Reads one CRLF line; false when the peer closed.
bool readLine(int fd, std::string& pending, std::string& line) {
  // A partial line stays in pending between calls, so a recv that times out (session sets
  // SO_RCVTIMEO) loses nothing, and the next call resumes the same line.
  for (;;) {
    const size_t eol = pending.find("\r\n");
    if (eol != std::string::npos) {
      line = pending.substr(0, eol);
      pending.erase(0, eol + 2);
      return true;
    }
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    pending.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

// Scans header lines only up to the first empty line and matches the name case-insensitively with
// its colon. For example, "subject" matches "Subject:  Hi" and yields "Hi" once the leading spaces
// are dropped; folded continuation lines are not joined.
std::string ReceivedMail::header(const std::string& name) const {
  const std::string want = lower(name) + ":";
  size_t pos = 0;
  while (pos < data.size()) {
    size_t eol = data.find("\r\n", pos);
    if (eol == std::string::npos) eol = data.size();
    const std::string line = data.substr(pos, eol - pos);
    if (line.empty()) break;
    if (lower(line.substr(0, want.size())) == want) {
      std::string v = line.substr(want.size());
      while (!v.empty() && v.front() == ' ') v.erase(0, 1);
      return v;
    }
    pos = eol + 2;
  }
  return {};
}

std::string ReceivedMail::body() const {
  const size_t start = data.find("\r\n\r\n");
  const std::string raw = start == std::string::npos ? std::string() : data.substr(start + 4);
  // Only the part after the first blank line is decoded, and "Base64" in any letter case counts
  // because both sides are lowercased.
  return lower(header("Content-Transfer-Encoding")) == "base64" ? decodeBase64(raw) : raw;
}

FakeSmtpServer::FakeSmtpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname reads back, so servers in parallel
  // tests do not collide.
  addr.sin_port = 0;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
    throw std::runtime_error("the fake mail server could not listen");
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = std::thread([this] { serve(); });
  net::setMailSettings(settings());
}

FakeSmtpServer::~FakeSmtpServer() {
  net::setMailSettings({});
  // stop_ ends serve's loop within its 50 ms poll timeout and ends idle sessions within their 200
  // ms receive timeout. The acceptor is joined before sessions_ is walked, so no thread is
  // appended while the loop runs.
  stop_ = true;
  acceptor_.join();
  ::close(listenFd_);
  for (auto& t : sessions_) t.join();
}

net::SmtpSettings FakeSmtpServer::settings() const {
  net::SmtpSettings s;
  s.url = url();
  s.from = "noreply@zorv.example";
  s.timeout = std::chrono::milliseconds(10000);
  return s;
}

std::vector<ReceivedMail> FakeSmtpServer::mails() const {
  std::lock_guard lock(mu_);
  return mails_;
}

void FakeSmtpServer::serve() {
  while (!stop_) {
    pollfd p{listenFd_, POLLIN, 0};
    // A poll with a timeout, rather than a blocking accept, lets the loop re-check stop_ every 50
    // ms.
    if (::poll(&p, 1, 50) <= 0) continue;
    const int fd = ::accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    ++connections_;
    sessions_.emplace_back([this, fd] {
      session(fd);
      ::close(fd);
    });
  }
}

void FakeSmtpServer::session(int fd) {
  // The 200 ms receive timeout makes recv fail with EAGAIN or EWOULDBLOCK now and then, so
  // readOrStop can notice stop_ during an idle connection.
  timeval tv{0, 200000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  std::string pending, line;
  ReceivedMail current;
  sendLine(fd, "220 fake.smtp ESMTP");
  auto readOrStop = [&](std::string& out) {
    for (;;) {
      if (readLine(fd, pending, out)) return true;
      // Only the timeout errors lead to another try; any other result ends the session loop.
      if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (stop_) return false;
    }
  };
  while (readOrStop(line)) {
    // Commands are matched on the first ten characters lowercased, which is enough for "mail
    // from:", while arguments are cut from the original line so their case is kept.
    const std::string cmd = lower(line.substr(0, std::min<size_t>(line.size(), 10)));
    if (cmd.rfind("ehlo", 0) == 0) {
      sendLine(fd, "250-fake.smtp");
      sendLine(fd, "250 8BITMIME");
    } else if (cmd.rfind("helo", 0) == 0) {
      sendLine(fd, "250 fake.smtp");
    } else if (cmd.rfind("mail from:", 0) == 0) {
      // Each MAIL FROM starts a fresh envelope, so several messages on one connection are recorded
      // separately; the 10 skipped characters are "MAIL FROM:", leaving for example "<a@b>".
      current = ReceivedMail{};
      current.from = line.substr(10);
      sendLine(fd, "250 OK");
    } else if (cmd.rfind("rcpt to:", 0) == 0) {
      const std::string to = line.substr(8);
      const int reply = rcptReply.load();
      // A nonzero rcptReply refuses recipients. With refuseOnly empty every recipient is refused;
      // otherwise only those containing it are. For example, 550 with "bob" answers "<bob@x>" with
      // "550 Recipient refused" and accepts the rest.
      if (reply && (refuseOnly.empty() || to.find(refuseOnly) != std::string::npos)) {
        sendLine(fd, std::to_string(reply) + " Recipient refused");
      } else {
        current.to.push_back(to);
        sendLine(fd, "250 OK");
      }
    } else if (cmd.rfind("data", 0) == 0) {
      sendLine(fd, "354 End data with <CR><LF>.<CR><LF>");
      std::string text;
      while (readOrStop(line) && line != ".") text += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\r\n";
      // dataReply is checked only after the whole message has been read, so the connection stays
      // in step and a refused message is never added to mails_.
      if (const int reply = dataReply.load()) {
        sendLine(fd, std::to_string(reply) + " Message refused");
      } else {
        current.data = text;
        {
          std::lock_guard lock(mu_);
          mails_.push_back(current);
        }
        sendLine(fd, "250 OK queued");
      }
    } else if (cmd.rfind("rset", 0) == 0 || cmd.rfind("noop", 0) == 0) {
      sendLine(fd, "250 OK");
    } else if (cmd.rfind("quit", 0) == 0) {
      sendLine(fd, "221 Bye");
      return;
    } else {
      sendLine(fd, "502 Command not implemented");
    }
  }
}

}  // namespace testsupport
