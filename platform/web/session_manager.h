// The live sessions of the process: creation with fresh random identifiers, lookup by page token
// and browser cookie, and the time-out that ends idle sessions.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/web/session.h"

namespace web {

// Hex text of `bytes` random bytes from the system's cryptographic generator.
std::string randomToken(int bytes = 16);

class SessionManager {
 public:
  explicit SessionManager(std::chrono::milliseconds timeout);
  ~SessionManager();   // ends every session

  // A new session with a fresh page token, bound to the browser key; not yet started. When the
  // sessions nobody has logged in to are at their limit, the longest idle of them ends first.
  std::shared_ptr<Session> create(SessionSetup setup, const std::string& browserKey);
  // The session of the token when the browser key matches; nullptr otherwise.
  std::shared_ptr<Session> find(const std::string& token, const std::string& browserKey) const;
  // The tenants that sessions of this browser (its HttpOnly key) are logged in to; safe from any
  // thread. Empty for an unknown or empty key.
  std::set<int> tenantsOfBrowser(const std::string& browserKey) const;
  // Ends the session (waits for its running event).
  void end(const std::string& token);
  void endAll();
  // Ends sessions idle longer than their time-out (the short one for sessions nobody has
  // logged in to); returns how many.
  int expireIdle();
  size_t count() const;
  size_t anonymousCount() const;

  std::chrono::milliseconds timeout() const { return timeout_; }
  void setTimeout(std::chrono::milliseconds t) { timeout_ = t; }
  // A page left open on the log-in form, or a script loading pages in a loop, must not hold a
  // database connection and memory for the long time-out of a working session.
  std::chrono::milliseconds anonymousTimeout() const { return anonymousTimeout_; }
  void setAnonymousTimeout(std::chrono::milliseconds t) { anonymousTimeout_ = t; }
  size_t maxAnonymous() const { return maxAnonymous_; }
  void setMaxAnonymous(size_t n) { maxAnonymous_ = n; }
  // A thread that expires idle sessions every `period` until the manager goes.
  void startReaper(std::chrono::milliseconds period);

 private:
  static void endSession(const std::shared_ptr<Session>& s);
  mutable std::mutex mu_;
  std::map<std::string, std::shared_ptr<Session>> sessions_;
  std::chrono::milliseconds timeout_;
  std::chrono::milliseconds anonymousTimeout_{std::chrono::minutes(10)};
  size_t maxAnonymous_ = 200;
  std::thread reaper_;
  std::mutex reaperMu_;
  std::condition_variable reaperCv_;
  bool stopping_ = false;
};

}  // namespace web
