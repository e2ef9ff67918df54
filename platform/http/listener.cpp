/*
 * Replaces cpp-httplib's per-connection loop. Each accepted socket becomes a Connection stream
 * that serve drives on a pool thread, one request at a time. When no next request arrives within
 * the grace period, park puts the connection in an epoll set with its parked_ entry. The parker
 * thread hands it back to the pool through resume when input arrives, and closes it after
 * keepAliveSeconds idle. mu_ guards parked_, pool_ and opt_, which the pool threads, the parker
 * and stopParking all touch. While a request head is read its raw bytes are recorded, so the
 * Cookie lines can replace the library's decoded values.
 */
#include "platform/http/listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <strings.h>
#include <vector>

namespace http {

namespace {

// Converts the library's seconds/microseconds time-out to milliseconds (5 s and 500000 µs give
// 5500 ms) and retries when a signal interrupts. Returns poll's result: positive when ready, 0 on
// time-out, negative on error.
int waitFor(int fd, short events, time_t sec, time_t usec) {
  pollfd p{fd, events, 0};
  int ms = static_cast<int>(sec * 1000 + usec / 1000);
  int r;
  do r = ::poll(&p, 1, ms);
  while (r < 0 && errno == EINTR);
  return r;
}

// On a getpeername/getsockname failure, ip and port keep their old values. For a family other than
// IPv4 or IPv6, ip becomes empty and port is unchanged.
void address(int fd, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  auto* sa = reinterpret_cast<sockaddr*>(&addr);
  if ((peer ? ::getpeername(fd, sa, &len) : ::getsockname(fd, sa, &len)) != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
    port = ntohs(a->sin6_port);
  }
  ip = text;
}

}  // namespace

// One client connection: the stream the library reads requests from and writes answers to.
struct Listener::Connection : httplib::Stream {
  // Carries the library's read and write time-outs and its keep-alive count. The socket is shut
  // down and closed when the last shared_ptr goes, so dropping a Connection closes the client's
  // connection.
  Connection(int s, time_t rs, time_t rus, time_t ws, time_t wus, size_t requests)
      : fd(s), readSec(rs), readUsec(rus), writeSec(ws), writeUsec(wus), remaining(requests) {}
  ~Connection() override {
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }

  // True while bytes of an earlier recv are still in buf. Such bytes already begin the next
  // request, so serve must not park the connection then.
  bool buffered() const { return off < len; }

  bool is_readable() const override { return buffered() || waitFor(fd, POLLIN, readSec, readUsec) > 0; }

  // After waiting for room to write, it checks the client is still there. A socket that polls
  // readable but peeks no byte (or an error) has been closed by the peer, while unread request
  // bytes count as still connected.
  bool is_writable() const override {
    if (waitFor(fd, POLLOUT, writeSec, writeUsec) <= 0) return false;
    // A client that has gone shows as readable with nothing to read.
    if (waitFor(fd, POLLIN, 0, 0) == 0) return true;
    char b;
    return ::recv(fd, &b, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  // While recording, the bytes handed to the library are copied into head. Copying stops once head
  // reaches 1 MiB, but the last read may push it past that by one chunk.
  ssize_t read(char* ptr, size_t size) override {
    ssize_t n = readSome(ptr, size);
    if (n > 0 && recording && head.size() < (1u << 20)) head.append(ptr, static_cast<size_t>(n));
    return n;
  }

  // Non-blocking send. When the buffer is full it waits up to the write time-out and tries again.
  // Returns the bytes sent, possibly fewer than size, or -1 on error or time-out. MSG_NOSIGNAL
  // keeps a closed peer from raising SIGPIPE.
  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      ssize_t n = ::send(fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || waitFor(fd, POLLOUT, writeSec, writeUsec) <= 0) return -1;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address(fd, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address(fd, false, ip, port); }
  socket_t socket() const override { return fd; }

  int fd;
  time_t readSec, readUsec, writeSec, writeUsec;
  size_t remaining;   // requests this connection may still carry
  // Set by park; parker compares it with the keep-alive time, and park uses it to pick the
  // connection to evict.
  std::chrono::steady_clock::time_point idleSince;
  bool recording = false;
  std::string head;   // the bytes of the request's head while recording

 private:
  // Serves buffered bytes first. A read at least as large as buf goes straight to the socket; a
  // smaller one receives up to 4096 bytes into buf and keeps the rest. For example, a 100-byte
  // read that receives 600 bytes returns 100 and leaves off = 100, len = 600.
  ssize_t readSome(char* ptr, size_t size) {
    if (buffered()) {
      size_t n = std::min(size, len - off);
      std::memcpy(ptr, buf.data() + off, n);
      off += n;
      return static_cast<ssize_t>(n);
    }
    off = len = 0;
    if (size >= buf.size()) return recvSome(ptr, size);
    ssize_t n = recvSome(buf.data(), buf.size());
    if (n <= 0) return n;
    len = static_cast<size_t>(n);
    size_t give = std::min(size, len);
    std::memcpy(ptr, buf.data(), give);
    off = give;
    return static_cast<ssize_t>(give);
  }
  // Waits up to the read time-out when nothing is there. Returns 0 when the peer has closed, -1 on
  // error or time-out.
  ssize_t recvSome(char* p, size_t size) {
    for (;;) {
      ssize_t n = ::recv(fd, p, size, MSG_DONTWAIT);
      if (n >= 0) return n;
      if (errno == EINTR) continue;
      if ((errno != EAGAIN && errno != EWOULDBLOCK) || waitFor(fd, POLLIN, readSec, readUsec) <= 0) return -1;
    }
  }

  std::array<char, 4096> buf{};
  size_t off = 0, len = 0;
};

// The library's thread pool, with word to the listener when it shuts down so that no parked
// connection is handed to a pool that is going.
class Listener::Pool : public httplib::TaskQueue {
 public:
  // Delegates the work to the library's ThreadPool with n threads.
  Pool(Listener& l, size_t n) : l_(l), inner_(n) {}
  void enqueue(std::function<void()> fn) override { inner_.enqueue(std::move(fn)); }
  // pool_ is cleared under mu_ before the threads stop, so a later resume finds no pool and drops
  // the connection instead of queueing it.
  void shutdown() override {
    {
      std::lock_guard lock(l_.mu_);
      if (l_.pool_ == this) l_.pool_ = nullptr;
    }
    inner_.shutdown();
  }

 private:
  Listener& l_;
  httplib::ThreadPool inner_;
};

// new_task_queue is the library's factory for its pool. Recording the pool in pool_ lets resume
// hand woken connections back to it. The parker thread starts only if both the epoll set and the
// eventfd were created.
Listener::Listener(ListenerOptions opt) : opt_(opt) {
  new_task_queue = [this] {
    auto* p = new Pool(*this, static_cast<size_t>(std::max(1, opt_.threads)));
    std::lock_guard lock(mu_);
    pool_ = p;
    return p;
  };
  setOptions(opt);
  epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (epoll_ >= 0 && wake_ >= 0) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);
    parker_ = std::thread([this] { parker(); });
  }
}

// opt_ is written under mu_ because park and parker read it. The library keeps the keep-alive
// count and passes it to each new Connection; a count below 1 is raised to 1.
void Listener::setOptions(ListenerOptions opt) {
  {
    std::lock_guard lock(mu_);
    opt_ = opt;
  }
  set_keep_alive_timeout(opt.keepAliveSeconds);
  set_keep_alive_max_count(static_cast<size_t>(std::max(1, opt.keepAliveRequests)));
}

// The parker is stopped and joined before the descriptors it waits on are closed.
Listener::~Listener() {
  stopParking();
  if (epoll_ >= 0) ::close(epoll_);
  if (wake_ >= 0) ::close(wake_);
}

// A second listen on the already listening socket changes its backlog.
void Listener::raiseBacklog() {
  socket_t s = svr_sock_;
  if (s != INVALID_SOCKET) ::listen(s, opt_.backlog);
}

// After stopping_ is set, serve, park and resume stop handing connections on. The eventfd write
// wakes the parker so join returns promptly. parked_ is swapped out under the lock, and the
// connections close when gone is destroyed, after the lock is released.
void Listener::stopParking() {
  stopping_ = true;
  if (wake_ >= 0) {
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake_, &one, sizeof(one));
  }
  if (parker_.joinable()) parker_.join();
  std::map<int, std::shared_ptr<Connection>> gone;
  {
    std::lock_guard lock(mu_);
    gone.swap(parked_);
  }
}

size_t Listener::parkedCount() const {
  std::lock_guard lock(mu_);
  return parked_.size();
}

// Reads header lines after the request line up to the first blank line. It matches "Cookie:" in
// any case and trims spaces and tabs around the value. For GET / HTTP/1.1\r\nCookie: a=%3B\r\n\r\n
// it returns {"a=%3B"}.
std::vector<std::string> Listener::rawCookieHeaders(std::string_view head) {
  std::vector<std::string> out;
  size_t start = head.find('\n');   // past the request line
  // The start + 1 < size test stops the loop when the text ends right after a newline.
  while (start != std::string_view::npos && start + 1 < head.size()) {
    size_t begin = start + 1;
    size_t end = head.find('\n', begin);
    std::string_view line = head.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;   // end of the head
    if (line.size() >= 7 && strncasecmp(line.data(), "cookie:", 7) == 0) {
      std::string_view v = line.substr(7);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      out.emplace_back(v);
    }
    start = end;
  }
  return out;
}

// From here the Connection owns the socket and its destructor closes it.
bool Listener::process_and_close_socket(socket_t sock) {
  serve(std::make_shared<Connection>(sock, read_timeout_sec_, read_timeout_usec_, write_timeout_sec_, write_timeout_usec_,
                                     keep_alive_max_count_));
  return true;
}

// Loops until the keep-alive count is spent, the server stops, a request fails, or either side
// asks to close.
void Listener::serve(std::shared_ptr<Connection> c) {
  while (!stopping_ && c->remaining > 0) {
    // Between requests the connection waits without a thread, after a moment's grace for a
    // client that sends its next request straight away.
    if (!c->buffered() && waitFor(c->fd, POLLIN, 0, 2000) == 0) return park(std::move(c));
    // The last allowed request is answered with the connection closed, and so is any request after
    // the listening socket is gone.
    bool closeConnection = c->remaining == 1 || svr_sock_ == INVALID_SOCKET;
    bool closed = false;
    c->head.clear();
    // Recording covers the head the library reads next. The callback passed to process_request
    // turns it off and swaps in the raw Cookie lines.
    c->recording = true;
    // c stays alive for the whole process_request call, so the raw pointer is valid inside the
    // callback.
    Connection* raw = c.get();
    bool ok = process_request(*c, closeConnection, closed, [raw](httplib::Request& req) {
      raw->recording = false;
      auto cookies = rawCookieHeaders(raw->head);
      if (!cookies.empty()) {
        // erase removes every decoded Cookie entry, then each raw line is added. Nothing changes
        // when the head had no Cookie line.
        req.headers.erase("Cookie");
        for (auto& v : cookies) req.headers.emplace("Cookie", v);
      }
      raw->head.clear();
    });
    c->recording = false;
    c->head.clear();
    if (!ok || closed || closeConnection) return;   // the connection closes with `c`
    // Only a request answered with the connection kept open is counted. When remaining reaches 1,
    // the next request closes the connection.
    --c->remaining;
  }
}

// Called from a pool thread, which then returns to the pool. evicted is declared before the lock,
// so the evicted connection closes after mu_ is released. When stopping, without an epoll set, or
// when epoll_ctl fails, c is dropped and its connection closes.
void Listener::park(std::shared_ptr<Connection> c) {
  std::shared_ptr<Connection> evicted;
  std::lock_guard lock(mu_);
  if (stopping_ || epoll_ < 0) return;
  // The search for the oldest entry is linear. The empty check covers a limit of 0, where begin()
  // would be end().
  if (parked_.size() >= opt_.maxIdleConnections && !parked_.empty()) {
    auto oldest = parked_.begin();
    for (auto it = parked_.begin(); it != parked_.end(); ++it)
      if (it->second->idleSince < oldest->second->idleSince) oldest = it;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, oldest->first, nullptr);
    evicted = std::move(oldest->second);
    parked_.erase(oldest);
  }
  c->idleSince = std::chrono::steady_clock::now();
  epoll_event ev{};
  // EPOLLONESHOT reports each connection once, and parker removes it from the set as it takes it.
  // EPOLLRDHUP also fires when the client closes its side, so a pool thread takes the connection
  // and sees the close.
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;
  ev.data.fd = c->fd;
  if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, c->fd, &ev) != 0) return;
  parked_[c->fd] = std::move(c);
}

// Without a pool, or while stopping, nothing is queued and the connection closes when c goes.
void Listener::resume(std::shared_ptr<Connection> c) {
  std::lock_guard lock(mu_);
  if (!pool_ || stopping_) return;
  pool_->enqueue([this, c]() mutable { serve(std::move(c)); });
}

// The one-second wait keeps the idle sweep running about once a second even without events. Woken
// connections leave parked_ and the epoll set under the lock and are resumed after it is released.
// Swept ones close when expired is destroyed at the end of the pass.
void Listener::parker() {
  auto lastSweep = std::chrono::steady_clock::now();
  std::array<epoll_event, 64> events{};
  while (!stopping_) {
    int n = ::epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 1000);
    // An interrupted wait leaves n negative, so no events are handled but the sweep still runs.
    if (n < 0 && errno != EINTR) break;
    std::vector<std::shared_ptr<Connection>> ready, expired;
    {
      std::lock_guard lock(mu_);
      for (int i = 0; i < n; ++i) {
        int fd = events[static_cast<size_t>(i)].data.fd;
        // The eventfd is never read; it only ends the wait, and stopping_ ends the loop.
        if (fd == wake_) continue;
        auto it = parked_.find(fd);
        // A descriptor no longer in parked_, already evicted or taken, is ignored.
        if (it == parked_.end()) continue;
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        ready.push_back(std::move(it->second));
        parked_.erase(it);
      }
      auto now = std::chrono::steady_clock::now();
      if (now - lastSweep >= std::chrono::seconds(1)) {
        lastSweep = now;
        auto limit = now - std::chrono::seconds(opt_.keepAliveSeconds);
        for (auto it = parked_.begin(); it != parked_.end();) {
          if (it->second->idleSince < limit) {
            ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->first, nullptr);
            expired.push_back(std::move(it->second));
            it = parked_.erase(it);
          } else {
            ++it;
          }
        }
      }
    }
    for (auto& c : ready) resume(std::move(c));
  }
}

}  // namespace http
