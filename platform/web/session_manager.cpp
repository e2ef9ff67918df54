/*
 * Keeps the live sessions in a map from page token to session, guarded by mu_. create evicts the
 * longest-idle sessions nobody has logged in to when they reach maxAnonymous_, and find and
 * tenantsOfBrowser match the browser key with a constant-time comparison. Every way of ending a
 * session first removes it from the map under mu_, then ends it outside that lock while holding
 * the session's own event lock. An optional reaper thread calls expireIdle on a fixed period until
 * the destructor stops and joins it.
 */
#include "platform/web/session_manager.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace web {

// Each byte becomes two lowercase hex digits, so the default 16 bytes give a 32-character token.
std::string randomToken(int bytes) {
  std::vector<unsigned char> buf(static_cast<size_t>(bytes));
  // A generator failure throws rather than handing out a token that might be guessable.
  if (RAND_bytes(buf.data(), bytes) != 1) throw std::runtime_error("the random generator failed");
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(buf.size() * 2);
  for (unsigned char b : buf) {
    // The high four bits pick the first digit and the low four bits the second; byte 0xA7 gives
    // "a7".
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

SessionManager::SessionManager(std::chrono::milliseconds timeout) : timeout_(timeout) {}

SessionManager::~SessionManager() {
  {
    // stopping_ is set under reaperMu_ so the reaper's wait predicate cannot miss it between its
    // check and its sleep.
    std::lock_guard lock(reaperMu_);
    stopping_ = true;
  }
  reaperCv_.notify_all();
  // The reaper is joined before endAll, so expireIdle is never running while the map is torn down.
  if (reaper_.joinable()) reaper_.join();
  endAll();
}

std::shared_ptr<Session> SessionManager::create(SessionSetup setup, const std::string& browserKey) {
  // The token is drawn before mu_ is taken, keeping the random generator out of the locked
  // section.
  auto s = std::make_shared<Session>(randomToken(16), browserKey, std::move(setup));
  std::vector<std::shared_ptr<Session>> evicted;
  {
    std::lock_guard lock(mu_);
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> anonymous;
    for (auto& [token, session] : sessions_)
      if (!session->loggedIn()) anonymous.emplace_back(session->lastAccess(), token);
    if (anonymous.size() >= maxAnonymous_) {
      // Enough of them are removed that, with the new one added, the count is back at the limit:
      // with a limit of 200 and 200 such sessions one goes; if the limit was lowered to 150 while
      // 200 exist, 51 go.
      size_t excess = std::min(anonymous.size(), anonymous.size() - maxAnonymous_ + 1);
      // Pairs sort by last access time first, so the oldest come first; equal times fall back to
      // the token.
      std::partial_sort(anonymous.begin(), anonymous.begin() + static_cast<long>(excess), anonymous.end());
      for (size_t i = 0; i < excess; ++i) {
        auto it = sessions_.find(anonymous[i].second);
        evicted.push_back(it->second);
        sessions_.erase(it);
      }
    }
    sessions_[s->token()] = s;
  }
  // Evicted sessions are ended after mu_ is released, because endSession waits for the session's
  // running event.
  for (auto& e : evicted) endSession(e);
  return s;
}

// The whole scan holds mu_, so the set reflects one moment of the map.
std::set<int> SessionManager::tenantsOfBrowser(const std::string& browserKey) const {
  std::set<int> out;
  if (browserKey.empty()) return out;
  std::lock_guard lock(mu_);
  for (const auto& [token, s] : sessions_) {
    const std::string& key = s->browserKey();
    // The lengths are compared first because CRYPTO_memcmp needs equal-length buffers; sessions
    // with a tenant of 0 or less are left out.
    if (key.size() == browserKey.size() && CRYPTO_memcmp(key.data(), browserKey.data(), key.size()) == 0 &&
        s->tenant() > 0)
      out.insert(s->tenant());
  }
  return out;
}

// Both empty inputs give nullptr, so an empty cookie never matches.
std::shared_ptr<Session> SessionManager::find(const std::string& token, const std::string& browserKey) const {
  if (token.empty() || browserKey.empty()) return nullptr;
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(mu_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return nullptr;
    s = it->second;
  }
  // The key is checked after mu_ is released; a wrong key returns nullptr just like an unknown
  // token.
  const std::string& key = s->browserKey();
  if (key.size() != browserKey.size() || CRYPTO_memcmp(key.data(), browserKey.data(), key.size()) != 0) return nullptr;
  return s;
}

void SessionManager::endSession(const std::shared_ptr<Session>& s) {
  // Holding the session's event lock makes this wait until an event that is running on the session
  // finishes.
  std::lock_guard lock(s->eventLock());
  s->end();
}

// An unknown token does nothing; the session leaves the map before it ends, so find no longer
// returns it.
void SessionManager::end(const std::string& token) {
  std::shared_ptr<Session> s;
  {
    std::lock_guard lock(mu_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return;
    s = it->second;
    sessions_.erase(it);
  }
  endSession(s);
}

void SessionManager::endAll() {
  std::map<std::string, std::shared_ptr<Session>> all;
  {
    std::lock_guard lock(mu_);
    // Swapping empties the map in one locked step; the sessions are ended afterwards without mu_.
    all.swap(sessions_);
  }
  for (auto& [t, s] : all) endSession(s);
}

int SessionManager::expireIdle() {
  auto now = std::chrono::steady_clock::now();
  std::vector<std::shared_ptr<Session>> idle;
  {
    std::lock_guard lock(mu_);
    for (auto it = sessions_.begin(); it != sessions_.end();) {
      // Sessions not logged in get the shorter of the two time-outs: with a 30-minute timeout_ and
      // the 10-minute anonymous one, an anonymous session idle for 11 minutes goes.
      auto limit = it->second->loggedIn() ? timeout_ : std::min(timeout_, anonymousTimeout_);
      // Only an idle time strictly above the limit expires the session.
      if (now - it->second->lastAccess() > limit) {
        idle.push_back(it->second);
        it = sessions_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& s : idle) endSession(s);
  return static_cast<int>(idle.size());
}

size_t SessionManager::count() const {
  std::lock_guard lock(mu_);
  return sessions_.size();
}

size_t SessionManager::anonymousCount() const {
  std::lock_guard lock(mu_);
  return static_cast<size_t>(std::count_if(sessions_.begin(), sessions_.end(), [](auto& e) { return !e.second->loggedIn(); }));
}

void SessionManager::startReaper(std::chrono::milliseconds period) {
  // Assigning to reaper_ while it already holds a running thread terminates the process, so this
  // is called at most once.
  reaper_ = std::thread([this, period] {
    std::unique_lock lock(reaperMu_);
    // wait_for returns true only when stopping_ is set, ending the loop; a timeout returns false
    // and runs one sweep.
    while (!reaperCv_.wait_for(lock, period, [this] { return stopping_; })) {
      // reaperMu_ is released during the sweep so the destructor can set stopping_ without waiting
      // for it.
      lock.unlock();
      expireIdle();
      lock.lock();
    }
  });
}

}  // namespace web
