#include "tests/support/testdb.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace fs = std::filesystem;

namespace {

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string serverUri() { return envOr("ZORV_TEST_DB", "sqlite"); }

fs::path testDir() {
  fs::path dir = envOr("ZORV_TEST_DIR", (fs::temp_directory_path() / ("zorv-test-" + std::to_string(getuid()))).string());
  fs::create_directories(dir);
  return dir;
}

// A name safe for a file and a PostgreSQL database: lower-case letters, digits and '_', at most 40
// characters (a hash of the key keeps long keys apart).
std::string safeName(const std::string& key) {
  std::string s;
  for (char c : key) s.push_back(std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_');
  if (s.size() > 40) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
    s = s.substr(0, 27) + "_" + std::to_string(h % 1000000000000ULL);
  }
  return s;
}

std::string uniqueSuffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned salt = std::random_device{}();
  return std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(salt % 100000);
}

// Holds an exclusive lock on a file while it lives; parallel test programs build a template once.
class FileLock {
 public:
  explicit FileLock(const fs::path& p) : fd_(::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ < 0 || flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + p.string());
  }
  ~FileLock() {
    flock(fd_, LOCK_UN);
    ::close(fd_);
  }

 private:
  int fd_;
};

// ---- PostgreSQL
// The URI of another database on the same server: the path of the URI names the database.
std::string withDatabase(const std::string& uri, const std::string& db) {
  const size_t scheme = uri.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  size_t slash = uri.find('/', start);
  size_t query = uri.find('?', start);
  if (slash == std::string::npos || (query != std::string::npos && slash > query)) slash = query;
  std::string head = slash == std::string::npos ? uri : uri.substr(0, slash);
  std::string tail = query == std::string::npos ? "" : uri.substr(query);
  return head + "/" + db + tail;
}

std::mutex adminMutex;

data::Connection& admin() {
  static data::Connection conn(serverUri());
  return conn;
}

bool exists(const std::string& db) {
  data::RowSet r = admin().select("SELECT 1 FROM pg_database WHERE datname = :n", {{"n", db}});
  return !r.rows.empty();
}

// CREATE DATABASE fails while anyone (a template's builder, autovacuum) is connected to the source.
void createFrom(const std::string& db, const std::string& tpl) {
  for (int attempt = 0;; ++attempt) {
    try {
      std::string sql = "CREATE DATABASE " + db;
      if (!tpl.empty()) sql += " TEMPLATE " + tpl + " STRATEGY FILE_COPY";
      admin().execute(sql);
      return;
    } catch (const data::DatabaseError& e) {
      if (attempt > 200 || std::string(e.what()).find("being accessed by other users") == std::string::npos) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
}

std::string pgTemplate(const std::string& key, const std::function<void(data::Connection&)>& init) {
  const std::string tpl = "zorv_tpl_" + safeName(key);
  std::lock_guard lock(adminMutex);
  if (exists(tpl)) return tpl;
  FileLock fileLock(testDir() / ("pg-" + safeName(key) + ".lock"));
  // Programs sharing the server but not the folder are kept apart by an advisory lock.
  admin().select("SELECT pg_advisory_lock(hashtext(:k))", {{"k", tpl}});
  struct Unlock {
    std::string k;
    ~Unlock() {
      try {
        admin().select("SELECT pg_advisory_unlock(hashtext(:k))", {{"k", k}});
      } catch (...) {
      }
    }
  } unlock{tpl};
  if (exists(tpl)) return tpl;
  // Built under another name and renamed when complete, so a failed build never looks finished.
  const std::string building = "zorv_bld_" + uniqueSuffix();
  const std::string buildingUri = withDatabase(serverUri(), building);
  createFrom(building, "");
  try {
    data::Connection conn(buildingUri);
    init(conn);
    conn.disconnect();
  } catch (...) {
    data::closeIdleConnections(buildingUri);
    admin().execute("DROP DATABASE IF EXISTS " + building + " WITH (FORCE)");
    throw;
  }
  // A database is renamed (and later copied) only while nothing is connected to it.
  data::closeIdleConnections(buildingUri);
  admin().execute("ALTER DATABASE " + building + " RENAME TO " + tpl);
  return tpl;
}

// ---- SQLite
fs::path sqliteTemplate(const std::string& key, const std::function<void(data::Connection&)>& init) {
  const fs::path dir = testDir();
  const fs::path tpl = dir / ("tpl-" + safeName(key) + ".sqlite");
  if (fs::exists(tpl)) return tpl;
  FileLock lock(dir / ("tpl-" + safeName(key) + ".lock"));
  if (fs::exists(tpl)) return tpl;
  const fs::path building = dir / ("bld-" + uniqueSuffix() + ".sqlite");
  try {
    data::Connection conn("sqlite:" + building.string());
    init(conn);
    // One self-contained file to copy: no write-ahead log beside it.
    conn.executeScript("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA journal_mode=DELETE;");
    conn.disconnect();
  } catch (...) {
    for (const char* ext : {"", "-wal", "-shm"}) fs::remove(building.string() + ext);
    throw;
  }
  fs::rename(building, tpl);
  return tpl;
}

}  // namespace

bool usingPostgres() {
  const std::string u = serverUri();
  return u.rfind("postgresql:", 0) == 0 || u.rfind("postgres:", 0) == 0;
}

TestDatabase::TestDatabase(const std::string& key, const std::function<void(data::Connection&)>& init) {
  if (usingPostgres()) {
    const std::string tpl = pgTemplate(key, init);
    name_ = "zorv_t_" + uniqueSuffix();
    {
      std::lock_guard lock(adminMutex);
      createFrom(name_, tpl);
    }
    uri_ = withDatabase(serverUri(), name_);
  } else {
    const fs::path tpl = sqliteTemplate(key, init);
    const fs::path file = testDir() / ("t-" + safeName(key) + "-" + uniqueSuffix() + ".sqlite");
    fs::copy_file(tpl, file, fs::copy_options::overwrite_existing);
    name_ = file.string();
    uri_ = "sqlite:" + name_;
  }
}

TestDatabase::~TestDatabase() {
  if (name_.empty()) return;
  try {
    if (uri_.rfind("sqlite:", 0) == 0) {
      for (const char* ext : {"", "-wal", "-shm", "-journal"}) fs::remove(name_ + ext);
    } else {
      data::closeIdleConnections(uri_);
      std::lock_guard lock(adminMutex);
      admin().execute("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    }
  } catch (...) {
    // A database left behind is removed with the throw-away server or folder.
  }
}

TestDatabase::TestDatabase(TestDatabase&& o) noexcept : uri_(std::move(o.uri_)), name_(std::move(o.name_)) {
  o.name_.clear();
  o.uri_.clear();
}

TestDatabase TestDatabase::empty() {
  return TestDatabase("empty", [](data::Connection&) {});
}

}  // namespace testsupport
