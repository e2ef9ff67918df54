#include "platform/data/connection.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/data/dataset.h"
#include "platform/data/row_store.h"
#include "platform/data/sql_text.h"

namespace data {

using sqltext::Translated;

namespace {

bool startsWithI(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

Backend backendOf(std::string_view uri) {
  return startsWithI(uri, "postgresql:") || startsWithI(uri, "postgres:") ? Backend::PostgreSQL
                                                                          : Backend::SQLite;
}

// Dates and times travel as "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS": no fraction, no zone.
// The part of a date, time or timestamp text that a field keeps: no time after a date, no
// fractions or zone after a time (the 'T' of an ISO timestamp is left to normaliseDateTime).
std::string_view cutDateTime(std::string_view s, FieldType t) {
  if (t == FieldType::Date) {
    if (s.size() > 10 && (s[10] == ' ' || s[10] == 'T')) return s.substr(0, 10);
  } else if (t == FieldType::Time) {
    if (s.size() > 8 && s[2] == ':' && s[5] == ':') return s.substr(0, 8);
  } else if (t == FieldType::DateTime) {
    if (s.size() > 19 && s[13] == ':' && s[16] == ':') return s.substr(0, 19);
  }
  return s;
}

void normaliseDateTime(std::string& s, FieldType t) {
  if (t == FieldType::DateTime && s.size() > 10 && s[10] == 'T') s[10] = ' ';
  s.resize(cutDateTime(s, t).size());
}

// A date, time or timestamp cell as its field keeps it; copied only when a 'T' must become ' '.
void addDateTime(std::vector<Value>& row, std::string_view s, FieldType t) {
  if (t == FieldType::DateTime && s.size() > 10 && s[10] == 'T') {
    std::string copy(s);
    normaliseDateTime(copy, t);
    row.emplace_back(copy);
  } else {
    row.emplace_back(cutDateTime(s, t));
  }
}

// Field type from a declared column type (SQLite keeps the text of the declaration).
Column columnFromDecl(std::string name, const char* declared) {
  Column col{std::move(name), FieldType::Unknown, 0};
  if (!declared || !*declared) return col;
  std::string d;
  for (const char* p = declared; *p; ++p) d.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
  std::string base = d.substr(0, d.find('('));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  int a = 0, b = 0;
  if (size_t open = d.find('('); open != std::string::npos) {
    const char* p = d.c_str() + open + 1;
    a = std::atoi(p);
    if (const char* comma = std::strchr(p, ',')) b = std::atoi(comma + 1);
  }
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (base == n) return true;
    return false;
  };
  if (is({"BIGINT", "INT8", "UNSIGNED BIG INT"})) col.type = FieldType::LargeInt;
  else if (is({"SMALLINT", "TINYINT", "INT2"})) col.type = FieldType::SmallInt;
  else if (is({"BOOLEAN", "BOOL", "BIT"})) col.type = FieldType::Boolean;
  else if (is({"REAL", "FLOAT", "DOUBLE", "DOUBLE PRECISION"})) col.type = FieldType::Float;
  else if (is({"NUMERIC", "DECIMAL"})) col.type = FieldType::BCD, col.size = b;
  else if (is({"MONEY", "SMALLMONEY"})) col.type = FieldType::Currency, col.size = 4;
  else if (is({"DATE"})) col.type = FieldType::Date;
  else if (is({"TIME"})) col.type = FieldType::Time;
  else if (is({"DATETIME", "TIMESTAMP", "DATETIME2", "SMALLDATETIME"})) col.type = FieldType::DateTime;
  else if (is({"VARCHAR", "CHAR", "CHARACTER", "VARYING CHARACTER", "CHARACTER VARYING"}))
    col.type = a > 0 ? FieldType::String : FieldType::Memo, col.size = a;
  else if (is({"NVARCHAR", "NCHAR", "NATIVE CHARACTER"}))
    col.type = a > 0 ? FieldType::WideString : FieldType::WideMemo, col.size = a;
  else if (is({"TEXT", "CLOB", "CITEXT"})) col.type = FieldType::Memo;
  else if (is({"NTEXT"})) col.type = FieldType::WideMemo;
  else if (is({"BLOB", "BYTEA", "VARBINARY", "BINARY", "IMAGE"})) col.type = FieldType::Blob;
  else if (base.find("INT") != std::string::npos) col.type = FieldType::Integer;
  else if (base.find("CHAR") != std::string::npos || base.find("TEXT") != std::string::npos)
    col.type = a > 0 ? FieldType::String : FieldType::Memo, col.size = a;
  else if (base.find("REAL") != std::string::npos || base.find("FLOA") != std::string::npos ||
           base.find("DOUB") != std::string::npos)
    col.type = FieldType::Float;
  return col;
}

const Value* findBind(const Binds& binds, const std::string& name) {
  for (const auto& [n, v] : binds)
    if (iequals(n, name)) return &v;
  return nullptr;
}

[[noreturn]] void missingBind(const std::string& name) {
  throw DatabaseError("No value given for parameter '" + name + "'");
}

}  // namespace

// ---------------------------------------------------------------- cursors
struct CursorState {
  Connection* owner = nullptr;
  ConnectionImpl* impl = nullptr;
  std::string sql;                  // translated
  std::vector<std::string> names;   // parameter marks in order
  Binds binds;
  std::vector<Column> columns;
  bool columnsKnown = false;
  bool live = false;       // the backend statement is running
  bool sourceDone = false; // the backend has no more rows
  size_t position = 0;     // rows the backend has produced in its current run
  size_t delivered = 0;
  std::vector<Value> pending;   // rows read ahead, handed out before the backend is read again
  size_t pendingAt = 0;         // values of `pending` already handed out
  std::vector<Value> seam;      // the last rows read from the backend (up to kSeamRows), oldest first
  std::vector<int> key;         // columns that identify a row; empty: the whole row
  std::optional<int64_t> total;
  std::string countSql;                 // translated
  std::vector<std::string> countNames;
  // Backend handles.
  sqlite3_stmt* stmt = nullptr;
  std::string pgName;
  // Rows a server sent in one trip for a caller that reads on (see Cursor::fetch's readAhead),
  // handed out from here and converted as they are; `heldEnds`: the server had no more after them.
  // `following`: the answer to the FETCH sent while those were handed out, with its own end mark.
  PGresult* held = nullptr;
  int heldAt = 0;
  bool heldEnds = false;
  PGresult* following = nullptr;
  bool followingEnds = false;
  size_t aheadRows = 0;   // rows a trip asks for while the caller reads on
  int aheadTrips = 0;     // such trips since the statement (re)started

  CursorState() = default;
  CursorState(const CursorState&) = delete;
  CursorState& operator=(const CursorState&) = delete;
  ~CursorState() { dropHeld(); }
  void dropHeld() {
    if (held) PQclear(held);
    if (following) PQclear(following);
    held = following = nullptr;
  }
  // The backend statement is gone: rows it sent ahead go with it (they are read again on resume).
  void halt() {
    live = false;
    aheadTrips = 0;
    dropHeld();
  }

  static constexpr size_t kSeamRows = 8;

  size_t width() const { return columns.size(); }
  size_t seamRows() const { return width() ? seam.size() / width() : 0; }
  // Notes rows just read from the backend (`n` rows from `first`).
  void remember(const Value* first, size_t n) {
    const size_t w = width();
    if (w == 0 || n == 0) return;
    const size_t keep = key.empty() ? 1 : kSeamRows;   // without a key an edited row would match an older one
    const size_t take = std::min(n, keep);
    seam.insert(seam.end(), first + (n - take) * w, first + n * w);
    if (seam.size() > keep * w) seam.erase(seam.begin(), seam.end() - static_cast<std::ptrdiff_t>(keep * w));
  }
  bool sameRow(const Value* a, const Value* b) const {
    if (key.empty()) return std::equal(a, a + width(), b);
    for (int k : key)
      if (!(a[k] == b[k])) return false;
    return true;
  }
  size_t pendingRows() const { return width() ? (pending.size() - pendingAt) / width() : 0; }
  bool done() const { return sourceDone && pendingRows() == 0; }
};

// ---------------------------------------------------------------- backends
class ConnectionImpl {
 public:
  virtual ~ConnectionImpl() = default;
  virtual void open(const std::string& uri) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // Runs one translated statement; columns stay empty when it returns no rows. With `cells`, the
  // values are appended there row after row instead of going into the result's rows.
  virtual RowSet run(const std::string& sql, const std::vector<std::string>& names, const Binds& binds,
                     std::vector<Value>* cells) = 0;
  virtual void script(std::string_view sql) = 0;
  virtual void releaseMemory() {}

  // Cursors: start the statement from its first row (columns set the first time), read up to
  // `max` rows (sets sourceDone after the last), pass over `n` rows (returns how many there were),
  // stop one statement, or stop all of them before another statement runs.
  virtual void cursorStart(CursorState& c) = 0;
  virtual size_t cursorRead(CursorState& c, size_t max, std::vector<Value>& cells) = 0;
  virtual size_t cursorSkip(CursorState& c, size_t n) = 0;
  virtual void cursorStop(CursorState& c) = 0;
  // Asks the server for the next `n` rows in one trip, for the next cursorRead calls to hand out
  // (a backend without trips to a server does nothing).
  virtual void cursorReadAhead(CursorState&, size_t) {}
  virtual void cursorForget(CursorState& c) = 0;   // the cursor goes away
  // Starts a cursor and reads its first rows (a backend may do both in one trip to the server).
  virtual size_t cursorOpen(CursorState& c, size_t max, std::vector<Value>& cells) {
    cursorStart(c);
    return cursorRead(c, max, cells);
  }
  virtual void releaseCursors() {
    for (CursorState* c : cursors)
      if (c->live) cursorStop(*c);
  }

  std::vector<CursorState*> cursors;

  const Translated& translated(std::string_view sql, Backend backend) {
    auto it = cache_.find(std::string(sql));
    if (it != cache_.end()) return it->second;
    if (cache_.size() > 2000) cache_.clear();
    return cache_.emplace(std::string(sql), sqltext::translate(sql, backend)).first->second;
  }

  int depth = 0;
  std::mutex mu;

 private:
  std::unordered_map<std::string, Translated> cache_;
};

namespace {

class SqliteImpl final : public ConnectionImpl {
 public:
  ~SqliteImpl() override { close(); }

  void open(const std::string& uri) override {
    std::string path = uri.substr(uri.find(':') + 1);
    if (path.rfind("//", 0) == 0) path = path.substr(2);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw DatabaseError("Cannot open database '" + path + "': " + msg);
    }
    // Sessions share one file: WAL lets readers run beside a writer, and a writer waits up to
    // six seconds for another one instead of failing at once.
    sqlite3_busy_timeout(db_, 6000);
    exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
  }

  void close() override {
    for (CursorState* c : cursors) cursorForget(*c);
    for (auto& [sql, e] : stmts_) sqlite3_finalize(e.st);
    stmts_.clear();
    cachedBytes_ = 0;
    rowHint_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  bool isOpen() const override { return db_ != nullptr; }

  void releaseMemory() override {
    if (db_) sqlite3_db_release_memory(db_);
  }

  RowSet run(const std::string& sql, const std::vector<std::string>& names, const Binds& binds,
             std::vector<Value>* cells) override {
    forgetStatementsAfterSchemaChange();
    if (changesSchema(sql)) schemaChanged_ = true;
    sqlite3_stmt* st = statement(sql);
    struct Reset {
      sqlite3_stmt* s;
      ~Reset() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
      }
    } reset{st};
    bind(st, names, binds);
    RowSet rs;
    rs.columns = columnsOf(st);
    const size_t ncol = rs.columns.size();
    std::vector<Value> own;
    std::vector<Value>& out = cells ? *cells : own;
    const size_t first = out.size();
    if (cells && ncol > 0)
      if (auto hint = rowHint_.find(st); hint != rowHint_.end()) cells->reserve(first + hint->second * ncol);
    Reader reader(st, rs.columns);
    size_t nrow = 0;
    bool end = false;
    while (!end) nrow += reader.read(SIZE_MAX, out, end, [this] { fail(); });
    if (ncol == 0) rs.rowsAffected = sqlite3_changes64(db_);
    else if (cells) rowHint_[st] = nrow;
    inferTypes(rs.columns, out, first, nrow);
    if (!cells) {
      rs.rows.resize(nrow);
      for (size_t r = 0; r < nrow; ++r)
        rs.rows[r].assign(std::make_move_iterator(own.begin() + static_cast<std::ptrdiff_t>(r * ncol)),
                          std::make_move_iterator(own.begin() + static_cast<std::ptrdiff_t>((r + 1) * ncol)));
    }
    return rs;
  }

  void cursorStart(CursorState& c) override {
    forgetStatementsAfterSchemaChange();
    if (!c.stmt) {
      // A listing opened again takes its prepared statement from the cache while it reads.
      auto it = stmts_.find(c.sql);
      if (it != stmts_.end() && !sqlite3_stmt_busy(it->second.st)) {
        c.stmt = it->second.st;
        cachedBytes_ -= it->second.bytes;
        stmts_.erase(it);
      } else {
        c.stmt = prepare(c.sql);
      }
    } else {
      sqlite3_reset(c.stmt);
    }
    bind(c.stmt, c.names, c.binds);
    if (!c.columnsKnown) c.columns = columnsOf(c.stmt);
    c.live = true;
  }

  size_t cursorRead(CursorState& c, size_t max, std::vector<Value>& cells) override {
    const size_t first = cells.size();
    bool end = false;
    Reader reader(c.stmt, c.columns);
    size_t n = 0;
    try {
      n = reader.read(max, cells, end, [this] { fail(); });
    } catch (...) {
      cursorStop(c);
      throw;
    }
    if (!c.columnsKnown) {
      inferTypes(c.columns, cells, first, n);
      c.columnsKnown = true;
    }
    if (end) {
      c.sourceDone = true;
      cursorStop(c);
    }
    return n;
  }

  size_t cursorSkip(CursorState& c, size_t n) override {
    size_t k = 0;
    while (k < n) {
      const int rc = sqlite3_step(c.stmt);
      if (rc == SQLITE_DONE) {
        c.sourceDone = true;
        cursorStop(c);
        break;
      }
      if (rc != SQLITE_ROW) {
        cursorStop(c);
        fail();
      }
      ++k;
    }
    return k;
  }

  // A reset statement ends its read transaction: writes of this connection commit and later reads
  // see what other connections committed.
  void cursorStop(CursorState& c) override {
    if (c.stmt) sqlite3_reset(c.stmt);
    c.live = false;
  }

  void cursorForget(CursorState& c) override {
    if (c.stmt) {
      sqlite3_reset(c.stmt);
      sqlite3_clear_bindings(c.stmt);
      if (db_ && keep(c.sql, c.stmt)) c.stmt = nullptr;
      else forget(c.stmt);
    }
    c.stmt = nullptr;
    c.live = false;
  }

  void script(std::string_view sql) override {
    schemaChanged_ = true;
    exec(std::string(sql));
  }

  // A cached "SELECT *" prepared before its table was dropped and made again reports the old
  // columns until its first step; after a schema change the idle cached statements are dropped.
  static bool changesSchema(std::string_view sql) {
    const auto b = sql.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return false;
    for (std::string_view word : {"CREATE", "DROP", "ALTER"})
      if (sql.size() - b >= word.size() && iequals(sql.substr(b, word.size()), word)) return true;
    return false;
  }
  void forgetStatementsAfterSchemaChange() {
    if (!schemaChanged_) return;
    schemaChanged_ = false;
    for (auto it = stmts_.begin(); it != stmts_.end();) {
      if (sqlite3_stmt_busy(it->second.st)) {
        ++it;
        continue;
      }
      it = evict(it);
    }
  }

 private:
  sqlite3* db_ = nullptr;
  // Prepared statements kept for the next run of the same text, within kStatementBytes per
  // connection (every session has its own connection; a dashboard's statements run once at log-in
  // and would otherwise stay for the session's life). The least recently used go first.
  static constexpr size_t kStatementBytes = 96 * 1024;
  struct Cached {
    sqlite3_stmt* st;
    size_t bytes;
    uint64_t used;
  };
  std::unordered_map<std::string, Cached> stmts_;
  size_t cachedBytes_ = 0;
  uint64_t uses_ = 0;
  bool schemaChanged_ = false;
  // Rows each statement returned last time. SQLite cannot tell the count before stepping, and
  // growing one block of 100,000 rows by doubling costs more than the rows themselves; a listing
  // run again mostly returns about as many rows as before.
  std::unordered_map<sqlite3_stmt*, size_t> rowHint_;

  [[noreturn]] void fail() { throw DatabaseError(sqlite3_errmsg(db_)); }

  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string msg = err ? err : sqlite3_errmsg(db_);
      sqlite3_free(err);
      throw DatabaseError(msg);
    }
  }

  sqlite3_stmt* statement(const std::string& sql) {
    auto it = stmts_.find(sql);
    if (it != stmts_.end()) {
      it->second.used = ++uses_;
      return it->second.st;
    }
    sqlite3_stmt* st = prepare(sql);
    keep(sql, st);   // never evicts the statement it keeps, so `st` stays valid while it runs
    return st;
  }

  // Caches an idle statement; false (nothing kept) when the same text is cached already.
  bool keep(const std::string& sql, sqlite3_stmt* st) {
    const size_t bytes = static_cast<size_t>(std::max(0, sqlite3_stmt_status(st, SQLITE_STMTSTATUS_MEMUSED, 0)));
    if (!stmts_.emplace(sql, Cached{st, bytes, ++uses_}).second) return false;
    cachedBytes_ += bytes;
    while (cachedBytes_ > kStatementBytes && stmts_.size() > 1) {
      auto victim = stmts_.end();
      for (auto i = stmts_.begin(); i != stmts_.end(); ++i)
        if (i->second.st != st && !sqlite3_stmt_busy(i->second.st) &&
            (victim == stmts_.end() || i->second.used < victim->second.used))
          victim = i;
      if (victim == stmts_.end()) break;
      evict(victim);
    }
    return true;
  }

  // Finalizes an idle cached statement; the entry after it.
  std::unordered_map<std::string, Cached>::iterator evict(std::unordered_map<std::string, Cached>::iterator it) {
    cachedBytes_ -= it->second.bytes;
    forget(it->second.st);
    return stmts_.erase(it);
  }

  void forget(sqlite3_stmt* st) {
    rowHint_.erase(st);
    sqlite3_finalize(st);
  }

  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &st,
                           &tail) != SQLITE_OK)
      fail();
    if (!st) throw DatabaseError("Empty statement");
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
      sqlite3_finalize(st);
      throw DatabaseError("Only one statement may be run at a time; use executeScript for several");
    }
    return st;
  }

  void bind(sqlite3_stmt* st, const std::vector<std::string>& names, const Binds& binds) {
    for (size_t i = 0; i < names.size(); ++i) {
      const Value* v = findBind(binds, names[i]);
      if (!v) missingBind(names[i]);
      int idx = static_cast<int>(i + 1), rc = SQLITE_OK;
      if (v->isNull()) rc = sqlite3_bind_null(st, idx);
      else if (v->holdsInt()) rc = sqlite3_bind_int64(st, idx, v->intValue());
      else if (v->holdsFloat()) rc = sqlite3_bind_double(st, idx, v->floatValue());
      else if (v->holdsBool()) rc = sqlite3_bind_int(st, idx, v->boolValue() ? 1 : 0);
      else {
        const std::string_view s = v->text();
        rc = sqlite3_bind_text64(st, idx, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
      }
      if (rc != SQLITE_OK) fail();
    }
  }

  static std::vector<Column> columnsOf(sqlite3_stmt* st) {
    std::vector<Column> cols;
    const int ncol = sqlite3_column_count(st);
    cols.reserve(static_cast<size_t>(ncol));
    for (int c = 0; c < ncol; ++c) {
      const char* n = sqlite3_column_name(st, c);
      cols.push_back(columnFromDecl(n ? n : "", sqlite3_column_decltype(st, c)));
    }
    return cols;
  }

  // Expression columns have no declared type: take the storage class of their first value.
  static void inferTypes(std::vector<Column>& cols, const std::vector<Value>& cells, size_t first, size_t nrow) {
    const size_t ncol = cols.size();
    for (size_t c = 0; c < ncol; ++c) {
      Column& col = cols[c];
      if (col.type != FieldType::Unknown) continue;
      col.type = FieldType::String;
      for (size_t r = 0; r < nrow; ++r) {
        const Value& v = cells[first + r * ncol + c];
        if (v.isNull()) continue;
        col.type = v.holdsInt() ? FieldType::LargeInt : v.holdsFloat() ? FieldType::Float : FieldType::Memo;
        break;
      }
    }
  }

  // Steps a statement and turns its rows into values typed by the declared columns.
  class Reader {
   public:
    Reader(sqlite3_stmt* st, const std::vector<Column>& cols) : st_(st), ncol_(static_cast<int>(cols.size())) {
      types_.reserve(cols.size());
      kinds_.reserve(cols.size());
      for (const Column& c : cols) {
        types_.push_back(c.type);
        kinds_.push_back(c.type == FieldType::Boolean ? kBool
                         : isFloatType(c.type)        ? kFloat
                         : isDateTimeType(c.type)     ? kDate
                                                      : kPlain);
      }
    }

    template <class Fail>
    size_t read(size_t max, std::vector<Value>& out, bool& end, Fail fail) {
      size_t n = 0;
      end = false;
      while (n < max) {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_DONE) {
          end = true;
          break;
        }
        if (rc != SQLITE_ROW) fail();
        ++n;
        for (int c = 0; c < ncol_; ++c) cell(c, out);
      }
      return n;
    }

   private:
    sqlite3_stmt* st_;
    int ncol_;
    enum Kind : unsigned char { kPlain, kBool, kFloat, kDate };
    std::vector<FieldType> types_;
    std::vector<Kind> kinds_;

    // Read through the column's value object: one call into the statement per cell instead of one
    // for its type and one or two for its content. The connection is opened without a mutex of its
    // own (its users hold ours), so the object is as safe to read as the column calls are.
    void cell(int c, std::vector<Value>& row) {
      const Kind k = kinds_[static_cast<size_t>(c)];
      sqlite3_value* v = sqlite3_column_value(st_, c);
      switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: {
          int64_t n = sqlite3_value_int64(v);
          if (k == kBool) row.emplace_back(n != 0);
          else if (k == kFloat) row.emplace_back(static_cast<double>(n));
          else row.emplace_back(static_cast<long long>(n));
          break;
        }
        case SQLITE_FLOAT: row.emplace_back(sqlite3_value_double(v)); break;
        case SQLITE_TEXT: {
          const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
          const size_t len = static_cast<size_t>(sqlite3_value_bytes(v));
          if (k == kDate) {
            addDateTime(row, std::string_view(p, len), types_[static_cast<size_t>(c)]);
          } else {
            row.emplace_back(std::string_view(p, len));
          }
          break;
        }
        case SQLITE_BLOB: {
          const char* p = static_cast<const char*>(sqlite3_value_blob(v));
          row.emplace_back(std::string_view(p ? p : "", p ? static_cast<size_t>(sqlite3_value_bytes(v)) : 0));
          break;
        }
        default: row.emplace_back(); break;
      }
    }
  };
};

// PostgreSQL type OIDs (pg_type.h).
enum : Oid {
  kBool = 16, kBytea = 17, kChar = 18, kName = 19, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25,
  kOid = 26, kFloat4 = 700, kFloat8 = 701, kMoney = 790, kBpchar = 1042, kVarchar = 1043, kDate = 1082,
  kTime = 1083, kTimestamp = 1114, kTimestamptz = 1184, kTimetz = 1266, kNumeric = 1700, kUuid = 2950,
};

// What every PostgreSQL connection is set to when it is made, and again when it is handed back.
constexpr const char* kPgSessionSettings = "SET DateStyle = ISO; SET client_encoding = 'UTF8'";

// Idle PostgreSQL connections, kept per URI for the next open of the same URI. A new backend
// starts with cold catalog caches, so the first statements of a session cost several times what
// they cost on a backend that has run them before; besides, a connection costs a fork and an
// authentication. A connection is put here only cleaned (see PgImpl::close), and is checked
// again when taken.
class PgPool {
 public:
  struct Entry {
    PGconn* conn = nullptr;
    std::chrono::steady_clock::time_point since;
    Oid citextOid = 0;       // what the connection had learnt of its database
    bool citextLooked = false;
  };
  static constexpr std::chrono::minutes kMaxIdleTime{5};

  // The most recently returned healthy connection of `uri`, or nothing.
  std::optional<Entry> take(const std::string& uri) {
    for (;;) {
      std::optional<Entry> got;
      std::vector<PGconn*> stale;
      {
        std::lock_guard lock(mu_);
        auto it = idle_.find(uri);
        if (it == idle_.end()) return std::nullopt;
        dropExpired(it->second, stale);
        if (!it->second.empty()) {
          got = it->second.back();
          it->second.pop_back();
        }
        if (it->second.empty()) idle_.erase(it);
      }
      for (PGconn* c : stale) PQfinish(c);
      if (!got) return std::nullopt;
      if (healthy(got->conn)) return got;
      PQfinish(got->conn);
    }
  }

  void put(const std::string& uri, Entry e) {
    std::vector<PGconn*> finish;
    {
      std::lock_guard lock(mu_);
      std::vector<Entry>& list = idle_[uri];
      dropExpired(list, finish);
      if (list.size() < kIdleConnectionsPerUri) list.push_back(e);
      else finish.push_back(e.conn);
    }
    for (PGconn* c : finish) PQfinish(c);
  }

  // Closes the idle connections of `uri`, or all of them when `uri` is empty.
  void closeIdle(std::string_view uri) {
    std::vector<PGconn*> finish;
    {
      std::lock_guard lock(mu_);
      for (auto it = idle_.begin(); it != idle_.end();) {
        if (!uri.empty() && it->first != uri) {
          ++it;
          continue;
        }
        for (const Entry& e : it->second) finish.push_back(e.conn);
        it = idle_.erase(it);
      }
    }
    for (PGconn* c : finish) PQfinish(c);
  }

  size_t idleCount(std::string_view uri) {
    std::lock_guard lock(mu_);
    size_t n = 0;
    for (const auto& [u, list] : idle_)
      if (uri.empty() || u == uri) n += list.size();
    return n;
  }

 private:
  std::mutex mu_;
  std::unordered_map<std::string, std::vector<Entry>> idle_;   // oldest first

  static void dropExpired(std::vector<Entry>& list, std::vector<PGconn*>& out) {
    const auto limit = std::chrono::steady_clock::now() - kMaxIdleTime;
    auto keep = list.begin();
    while (keep != list.end() && keep->since < limit) out.push_back((keep++)->conn);
    list.erase(list.begin(), keep);
  }

  // A clean idle connection has nothing to say: anything waiting on its socket is the server
  // ending it (a terminated backend, idle_session_timeout, a restart) or something that should
  // not be there. Such a connection is not handed out; it costs a new one instead.
  static bool healthy(PGconn* c) {
    if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE ||
        PQpipelineStatus(c) != PQ_PIPELINE_OFF)
      return false;
    pollfd p{PQsocket(c), POLLIN, 0};
    int r = 0;
    do r = ::poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r == 0;
  }
};

// Never destroyed: connections kept in static objects hand theirs back during the process's exit.
PgPool& pgPool() {
  static PgPool* pool = new PgPool;
  return *pool;
}

// Statements, with their parameter values, whose last cursor ended within its first read (most
// of a session's lookup lists); kept for every connection of the process, a few thousand at most.
class SmallResults {
 public:
  static size_t key(const std::string& sql, const std::vector<const char*>& values) {
    std::string k = sql;
    for (const char* v : values) {
      k += '\x1f';
      k += v ? v : "\x1e";
    }
    return std::hash<std::string>{}(k);
  }
  bool contains(size_t k) {
    std::lock_guard lock(mu_);
    return keys_.count(k) > 0;
  }
  void note(size_t k, bool small) {
    std::lock_guard lock(mu_);
    if (!small) {
      keys_.erase(k);
      return;
    }
    if (keys_.size() >= 4096) keys_.clear();
    keys_.insert(k);
  }

 private:
  std::mutex mu_;
  std::unordered_set<size_t> keys_;
};

SmallResults& smallResults() {
  static SmallResults* known = new SmallResults;
  return *known;
}

class PgImpl final : public ConnectionImpl {
 public:
  ~PgImpl() override { close(); }

  void open(const std::string& uri) override {
    uri_ = uri;
    lost_ = false;
    if (std::optional<PgPool::Entry> e = pgPool().take(uri)) {
      pg_ = e->conn;
      citextOid_ = e->citextOid;
      citextLooked_ = e->citextLooked;
      return;
    }
    PGconn* c = PQconnectdb(uri.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      std::string msg = trimMsg(PQerrorMessage(c));
      PQfinish(c);
      throw DatabaseError("Cannot connect to the database: " + msg);
    }
    pg_ = c;
    citextOid_ = 0;
    citextLooked_ = false;
    PQsetNoticeProcessor(pg_, [](void*, const char*) {}, nullptr);
    script(kPgSessionSettings);
  }

  // A healthy connection goes back to the pool, cleaned so that its next user finds what a new
  // connection would have: no transaction (an open one, the cursors' one too, is rolled back),
  // no temporary table, prepared statement, cursor, advisory lock or LISTEN, and the settings
  // open() makes. One that was lost, or that fails any step of the cleaning, is closed instead.
  void close() override {
    settle();
    PGconn* c = pg_;
    pg_ = nullptr;
    cursorTxn_ = false;
    for (CursorState* cs : cursors) cs->halt();
    if (!c) return;
    const bool reusable = !lost_ && cleanForReuse(c);
    lost_ = false;
    if (reusable) pgPool().put(uri_, {c, std::chrono::steady_clock::now(), citextOid_, citextLooked_});
    else PQfinish(c);
  }

  bool isOpen() const override { return pg_ != nullptr; }

  RowSet run(const std::string& sql, const std::vector<std::string>& names, const Binds& binds,
             std::vector<Value>* cells) override {
    ensureAlive();
    std::vector<std::string> texts;
    std::vector<const char*> values;
    paramValues(names, binds, texts, values);
    PGresult* res = PQexecParams(pg_, sql.c_str(), static_cast<int>(names.size()), nullptr, values.data(),
                                 nullptr, nullptr, 0);
    Result guard{res};
    const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK) {
      RowSet rs;
      const char* n = PQcmdTuples(res);
      rs.rowsAffected = n && *n ? std::atoll(n) : 0;
      return rs;
    }
    if (status != PGRES_TUPLES_OK) fail(res);
    return read(res, cells);
  }

  // A cursor runs in a transaction of its own (PostgreSQL keeps a cursor only inside one) unless the
  // session has one open. That transaction only reads; it ends when the last cursor stops, or is
  // rolled back when another statement needs the connection.
  void cursorStart(CursorState& c) override {
    ensureAlive();
    if (depth == 0 && !cursorTxn_) {
      command("BEGIN");
      cursorTxn_ = true;
    }
    c.pgName = "zorv_c" + std::to_string(++cursorSeq_);
    std::vector<std::string> texts;
    std::vector<const char*> values;
    paramValues(c.names, c.binds, texts, values);
    const std::string sql = "DECLARE " + c.pgName + " NO SCROLL CURSOR FOR " + c.sql;
    Result res{PQexecParams(pg_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                            nullptr, 0)};
    if (!res.r || PQresultStatus(res.r) != PGRES_COMMAND_OK) cursorFailed(res.r);
    c.live = true;
  }

  size_t cursorRead(CursorState& c, size_t max, std::vector<Value>& cells) override {
    if (!c.held) {
      if (ahead_ == &c) settle();
      if (c.following) {
        c.held = c.following;
        c.heldEnds = c.followingEnds;
        c.heldAt = 0;
        c.following = nullptr;
        sendAhead(c);
      }
    }
    if (c.held) {
      const int rows = PQntuples(c.held);
      const int k = static_cast<int>(std::min<size_t>(max, static_cast<size_t>(rows - c.heldAt)));
      read(c.held, &cells, c.heldAt, c.heldAt + k);
      c.heldAt += k;
      if (c.heldAt >= rows) {
        const bool ends = c.heldEnds;
        PQclear(c.held);   // only these: rows that follow them may be waiting already
        c.held = nullptr;
        if (ends) {
          c.sourceDone = true;
          cursorStop(c);
        }
      }
      return static_cast<size_t>(k);
    }
    settle();   // another cursor's
    if (!c.live) return 0;   // a FETCH sent ahead failed and took the cursor along: it starts again
    Result res{fetchNow(c, max)};
    return fetched(c, res.r, max, cells);
  }

  // The BEGIN a cursor of its own needs, its DECLARE and its first FETCH go to the server together,
  // in one trip instead of three: most cursors of a session's start are small lists that this
  // first read finishes. When the statement ended within its first read last time, it most likely
  // does again, and the COMMIT goes in the same trip; when it does not, the cursor is released
  // after its first rows, as at the end of every event, and its next read runs it again.
  size_t cursorOpen(CursorState& c, size_t max, std::vector<Value>& cells) override {
    ensureAlive();
    std::vector<std::string> texts;
    std::vector<const char*> values;
    paramValues(c.names, c.binds, texts, values);
    if (PQenterPipelineMode(pg_) != 1) return ConnectionImpl::cursorOpen(c, max, cells);
    const bool begin = depth == 0 && !cursorTxn_;
    const size_t known = SmallResults::key(c.sql, values);
    const bool commitToo = begin && smallResults().contains(known);
    c.pgName = "zorv_c" + std::to_string(++cursorSeq_);
    const std::string declare = "DECLARE " + c.pgName + " NO SCROLL CURSOR FOR " + c.sql;
    const std::string fetch = fetchSql(c, max);
    std::vector<const char*> sent;
    if (begin) sent.push_back("BEGIN");
    sent.push_back(declare.c_str());
    const size_t fetchAt = sent.size();
    sent.push_back(fetch.c_str());
    if (commitToo) sent.push_back("COMMIT");
    bool ok = true;
    for (const char* q : sent) {
      const bool declaring = q == declare.c_str();
      ok = ok && PQsendQueryParams(pg_, q, declaring ? static_cast<int>(values.size()) : 0, nullptr,
                                   declaring ? values.data() : nullptr, nullptr, nullptr, 0) == 1;
    }
    ok = ok && PQpipelineSync(pg_) == 1;
    // Every result up to the sync is read, whatever failed, so that the connection leaves the
    // pipeline; each statement's results end with a null.
    struct Results {
      std::vector<PGresult*> r;
      ~Results() {
        for (PGresult* x : r) PQclear(x);
      }
    } got;
    for (int nulls = 0; ok;) {
      PGresult* r = PQgetResult(pg_);
      if (!r) {
        if (++nulls > 1 || PQstatus(pg_) != CONNECTION_OK) break;
        continue;
      }
      nulls = 0;
      if (PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
        PQclear(r);
        break;
      }
      got.r.push_back(r);
    }
    if (PQexitPipelineMode(pg_) != 1) {
      // Results the server still owes: the connection's state is unknown, so it is made anew.
      lost_ = true;
      depth = 0;
      cursorTxn_ = false;
      for (CursorState* o : cursors) o->halt();
      throw DatabaseError("connection to the database was lost: " + trimMsg(PQerrorMessage(pg_)));
    }
    if (begin) cursorTxn_ = true;   // a failure below rolls it back
    if (got.r.size() != sent.size()) cursorFailed(got.r.empty() ? nullptr : got.r.back());
    for (size_t i = 0; i < got.r.size(); ++i)
      if (PQresultStatus(got.r[i]) != (i == fetchAt ? PGRES_TUPLES_OK : PGRES_COMMAND_OK))
        cursorFailed(got.r[i]);   // the first failure; the statements after it were not run
    if (commitToo) cursorTxn_ = false;
    c.live = !commitToo;
    const size_t n = fetched(c, got.r[fetchAt], max, cells);
    smallResults().note(known, n < max);
    return n;
  }

  void cursorReadAhead(CursorState& c, size_t n) override {
    c.aheadRows = n;
    if (c.held || c.following || ahead_ == &c || n == 0) return;
    settle();
    if (!c.live) return;
    c.held = fetchNow(c, n);
    c.heldAt = 0;
    c.heldEnds = static_cast<size_t>(PQntuples(c.held)) < n;
    // A grid paging on asks once per page; a walk asks again at once, and from its second trip on
    // the server works while it converts.
    if (++c.aheadTrips > 1) sendAhead(c);
  }

  // While the rows of one trip are handed out and converted, the server produces the next ones:
  // the next FETCH goes out at once and its answer is taken when those rows are asked for. Only
  // for a cursor in its own transaction, which nothing else writes in: a FETCH that fails there
  // costs nothing but that transaction, and the cursor starts again when next read.
  void sendAhead(CursorState& c) {
    if (ahead_ || c.following || c.heldEnds || !c.live || !cursorTxn_ || depth != 0 || c.aheadRows == 0) return;
    if (c.held) knowCitext(c.held);   // its look-up cannot run while the FETCH is out
    if (PQsendQuery(pg_, fetchSql(c, c.aheadRows).c_str()) != 1) return;   // read when asked, then
    ahead_ = &c;
    aheadAsked_ = c.aheadRows;
  }

  // Takes the answer to the FETCH sent ahead, before anything else is sent on the connection.
  void settle() {
    if (!ahead_) return;
    CursorState& c = *ahead_;
    ahead_ = nullptr;
    if (!pg_) return;
    Result res{PQgetResult(pg_)};
    while (PGresult* more = PQgetResult(pg_)) PQclear(more);
    if (!res.r || PQresultStatus(res.r) != PGRES_TUPLES_OK) {
      // Its transaction is spoilt: every cursor starts again when next read, where a lasting
      // error shows.
      abandonCursors();
      return;
    }
    c.followingEnds = static_cast<size_t>(PQntuples(res.r)) < aheadAsked_;
    c.following = res.r;
    res.r = nullptr;
  }

  static std::string fetchSql(const CursorState& c, size_t max) {
    return "FETCH FORWARD " + std::to_string(max) + " FROM " + c.pgName;
  }

  // Takes the rows of a FETCH of up to `max` rows; the cursor stops after its last row.
  size_t fetched(CursorState& c, PGresult* res, size_t max, std::vector<Value>& cells) {
    const size_t n = static_cast<size_t>(PQntuples(res));
    RowSet rs = read(res, &cells);
    if (!c.columnsKnown) {
      c.columns = std::move(rs.columns);
      c.columnsKnown = true;
    }
    if (n < max) {
      c.sourceDone = true;
      cursorStop(c);
    }
    return n;
  }

  size_t cursorSkip(CursorState& c, size_t n) override {
    if (n == 0) return 0;
    settle();
    const std::string sql = "MOVE FORWARD " + std::to_string(n) + " IN " + c.pgName;
    Result res{PQexec(pg_, sql.c_str())};
    if (!res.r || PQresultStatus(res.r) != PGRES_COMMAND_OK) cursorFailed(res.r);
    const char* t = PQcmdTuples(res.r);
    const size_t moved = t && *t ? static_cast<size_t>(std::atoll(t)) : 0;
    if (moved < n) {
      c.sourceDone = true;
      cursorStop(c);
    }
    return moved;
  }

  void cursorStop(CursorState& c) override {
    settle();
    c.dropHeld();
    c.aheadTrips = 0;
    if (!c.live) return;
    c.live = false;
    if (!pg_ || lost_) return;
    bool others = false;
    for (CursorState* o : cursors) others = others || o->live;
    if (cursorTxn_ && !others) {
      cursorTxn_ = false;
      command("COMMIT", false);
    } else {
      command("CLOSE " + c.pgName, false);
    }
  }

  void cursorForget(CursorState& c) override { cursorStop(c); }

  void releaseCursors() override {
    settle();
    if (cursorTxn_) {
      for (CursorState* c : cursors) c->halt();
      cursorTxn_ = false;
      if (pg_ && !lost_) command("ROLLBACK", false);
      return;
    }
    ConnectionImpl::releaseCursors();
  }

  void script(std::string_view sql) override {
    ensureAlive();
    Result r{PQexec(pg_, std::string(sql).c_str())};
    if (!r.r || (PQresultStatus(r.r) != PGRES_COMMAND_OK && PQresultStatus(r.r) != PGRES_TUPLES_OK)) fail(r.r);
    // A COMMIT of a transaction in which a statement failed answers ROLLBACK without an error.
    if (startsWithI(sql, "COMMIT") && std::string_view(PQcmdStatus(r.r)) == "ROLLBACK")
      throw DatabaseError("The transaction was rolled back because a statement in it failed");
  }

 private:
  struct Result {
    PGresult* r;
    ~Result() {
      if (r) PQclear(r);
    }
  };

  PGconn* pg_ = nullptr;
  std::string uri_;
  bool lost_ = false;
  bool cursorTxn_ = false;
  CursorState* ahead_ = nullptr;   // the cursor whose next FETCH is out (see sendAhead)
  size_t aheadAsked_ = 0;          // rows it asked for
  uint64_t cursorSeq_ = 0;

  void paramValues(const std::vector<std::string>& names, const Binds& binds, std::vector<std::string>& texts,
                   std::vector<const char*>& values) {
    texts.assign(names.size(), {});
    values.assign(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
      const Value* v = findBind(binds, names[i]);
      if (!v) missingBind(names[i]);
      if (v->isNull()) continue;
      // Sent untyped: the server infers each parameter's type from where it stands.
      texts[i] = v->holdsBool() ? (v->boolValue() ? "true" : "false") : v->asString();
      values[i] = texts[i].c_str();
    }
  }

  // A statement of the cursor machinery; `check`: raise on failure.
  void command(const std::string& sql, bool check = true) {
    settle();
    Result r{PQexec(pg_, sql.c_str())};
    if (check && (!r.r || PQresultStatus(r.r) != PGRES_COMMAND_OK)) cursorFailed(r.r);
  }

  // A failed cursor statement spoils the transaction it ran in: every cursor lets go (the next read
  // starts them again) and the error is raised.
  [[noreturn]] void cursorFailed(PGresult* res) {
    abandonCursors();
    fail(res);
  }

  // Every cursor lets go (the next read starts it again) and their transaction, spoilt or not, is
  // rolled back.
  void abandonCursors() {
    for (CursorState* c : cursors) c->halt();
    if (cursorTxn_) {
      cursorTxn_ = false;
      if (PQstatus(pg_) == CONNECTION_OK) PQclear(PQexec(pg_, "ROLLBACK"));
    }
  }

  // A FETCH of up to `n` rows, run now; raises when it fails.
  PGresult* fetchNow(CursorState& c, size_t n) {
    Result res{PQexec(pg_, fetchSql(c, n).c_str())};
    if (!res.r || PQresultStatus(res.r) != PGRES_TUPLES_OK) cursorFailed(res.r);
    return std::exchange(res.r, nullptr);
  }
  Oid citextOid_ = 0;
  bool citextLooked_ = false;

  static bool commandOk(PGconn* c, const char* sql) {
    Result r{PQexec(c, sql)};
    return r.r && PQresultStatus(r.r) == PGRES_COMMAND_OK;
  }

  // Brings a connection back to the state of a new one; false when that could not be done.
  static bool cleanForReuse(PGconn* c) {
    if (PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF) return false;
    switch (PQtransactionStatus(c)) {
      case PQTRANS_IDLE: break;
      case PQTRANS_INTRANS:
      case PQTRANS_INERROR:
        if (!commandOk(c, "ROLLBACK")) return false;
        break;
      default: return false;   // a command still running, or the state is unknown
    }
    // DISCARD ALL refuses to run inside a transaction block, so the settings follow apart.
    return commandOk(c, "DISCARD ALL") && commandOk(c, kPgSessionSettings) &&
           PQtransactionStatus(c) == PQTRANS_IDLE;
  }

  static std::string trimMsg(const char* m) {
    std::string s = m ? m : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
  }

  // A connection that dropped is re-opened on the next statement; its transaction is gone.
  void ensureAlive() {
    settle();
    if (pg_ && !lost_ && PQstatus(pg_) == CONNECTION_OK) return;
    close();
    depth = 0;
    cursorTxn_ = false;
    for (CursorState* c : cursors) c->halt();
    open(uri_);
  }

  [[noreturn]] void fail(PGresult* res) {
    if (PQstatus(pg_) != CONNECTION_OK) {
      lost_ = true;
      depth = 0;
      throw DatabaseError("connection to the database was lost: " + trimMsg(PQerrorMessage(pg_)));
    }
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    throw DatabaseError(primary ? primary : trimMsg(PQerrorMessage(pg_)));
  }

  enum class Kind { Int, Bool, Float, Money, Text, DateTime, Bytea };

  Column columnOf(PGresult* res, int c, Kind& kind) {
    Column col{PQfname(res, c), FieldType::Memo, 0};
    const Oid oid = PQftype(res, c);
    const int mod = PQfmod(res, c);
    kind = Kind::Text;
    switch (oid) {
      case kInt2: col.type = FieldType::SmallInt, kind = Kind::Int; break;
      case kInt4: col.type = FieldType::Integer, kind = Kind::Int; break;
      case kInt8: case kOid: col.type = FieldType::LargeInt, kind = Kind::Int; break;
      case kBool: col.type = FieldType::Boolean, kind = Kind::Bool; break;
      case kFloat4: case kFloat8: col.type = FieldType::Float, kind = Kind::Float; break;
      case kNumeric:
        col.type = FieldType::BCD, kind = Kind::Float;
        col.size = mod >= 4 ? ((mod - 4) & 0xffff) : 0;
        break;
      case kMoney: col.type = FieldType::Currency, col.size = 4, kind = Kind::Money; break;
      case kDate: col.type = FieldType::Date, kind = Kind::DateTime; break;
      case kTime: case kTimetz: col.type = FieldType::Time, kind = Kind::DateTime; break;
      case kTimestamp: case kTimestamptz: col.type = FieldType::DateTime, kind = Kind::DateTime; break;
      case kVarchar: case kBpchar:
        col.size = mod >= 4 ? mod - 4 : 0;
        col.type = col.size > 0 ? FieldType::String : FieldType::Memo;
        break;
      case kChar: col.type = FieldType::String, col.size = 1; break;
      case kName: col.type = FieldType::String, col.size = 63; break;
      case kUuid: col.type = FieldType::String, col.size = 36; break;
      case kBytea: col.type = FieldType::Blob, kind = Kind::Bytea; break;
      default: col.type = FieldType::Memo; break;   // text, citext, unknown literals, json...
    }
    return col;
  }

  static int hexDigit(char h) {
    if (h >= '0' && h <= '9') return h - '0';
    if (h >= 'a' && h <= 'f') return h - 'a' + 10;
    if (h >= 'A' && h <= 'F') return h - 'A' + 10;
    return 0;
  }

  // Rows [from, to) of `res` (to < 0: to its end).
  RowSet read(PGresult* res, std::vector<Value>* cells, int from = 0, int to = -1) {
    RowSet rs;
    const int ncol = PQnfields(res), nrow = to < 0 ? PQntuples(res) - from : to - from;
    std::vector<Kind> kinds(static_cast<size_t>(ncol));
    rs.columns.reserve(static_cast<size_t>(ncol));
    for (int c = 0; c < ncol; ++c) rs.columns.push_back(columnOf(res, c, kinds[static_cast<size_t>(c)]));
    if (cells) cells->reserve(cells->size() + static_cast<size_t>(nrow) * static_cast<size_t>(ncol));
    else rs.rows.resize(static_cast<size_t>(nrow));
    for (int i = 0; i < nrow; ++i) {
      const int r = from + i;
      std::vector<Value>& row = cells ? *cells : rs.rows[static_cast<size_t>(i)];
      if (!cells) row.reserve(static_cast<size_t>(ncol));
      for (int c = 0; c < ncol; ++c) {
        if (PQgetisnull(res, r, c)) {
          row.emplace_back();
          continue;
        }
        const char* p = PQgetvalue(res, r, c);
        const size_t len = static_cast<size_t>(PQgetlength(res, r, c));
        switch (kinds[static_cast<size_t>(c)]) {
          case Kind::Int: {
            long long v = 0;
            std::from_chars(p, p + len, v);
            row.emplace_back(v);
            break;
          }
          case Kind::Bool: row.emplace_back(*p == 't'); break;
          case Kind::Float: {
            double v = 0;
            auto [end, ec] = std::from_chars(p, p + len, v);
            if (ec != std::errc()) v = std::strtod(p, nullptr);
            row.emplace_back(v);
            break;
          }
          case Kind::Money: {
            std::string digits;
            for (size_t i = 0; i < len; ++i)
              if ((p[i] >= '0' && p[i] <= '9') || p[i] == '.' || p[i] == '-') digits.push_back(p[i]);
            row.emplace_back(std::strtod(digits.c_str(), nullptr));
            break;
          }
          case Kind::Text: row.emplace_back(std::string_view(p, len)); break;
          case Kind::DateTime: addDateTime(row, std::string_view(p, len), rs.columns[static_cast<size_t>(c)].type); break;
          case Kind::Bytea: {
            std::string bin;
            if (len >= 2 && p[0] == '\\' && p[1] == 'x') {
              bin.reserve((len - 2) / 2);
              for (size_t i = 2; i + 1 < len; i += 2)
                bin.push_back(static_cast<char>(hexDigit(p[i]) * 16 + hexDigit(p[i + 1])));
            } else {
              bin.assign(p, len);
            }
            row.emplace_back(std::move(bin));
            break;
          }
        }
      }
    }
    markCitext(res, rs);
    return rs;
  }

  // citext has no fixed OID: it is looked up by name once per connection.
  void knowCitext(PGresult* res) {
    if (citextLooked_ || ahead_) return;
    bool unknown = false;
    for (int c = 0; c < PQnfields(res); ++c) unknown = unknown || PQftype(res, c) >= 16384;
    if (!unknown) return;
    citextLooked_ = true;
    Result r{PQexec(pg_, "SELECT oid FROM pg_type WHERE typname = 'citext'")};
    if (r.r && PQresultStatus(r.r) == PGRES_TUPLES_OK && PQntuples(r.r) > 0)
      citextOid_ = static_cast<Oid>(std::strtoul(PQgetvalue(r.r, 0, 0), nullptr, 10));
  }

  void markCitext(PGresult* res, RowSet& rs) {
    knowCitext(res);
    for (int c = 0; c < PQnfields(res); ++c)
      if (citextOid_ != 0 && PQftype(res, c) == citextOid_) rs.columns[static_cast<size_t>(c)].type = FieldType::Memo;
  }
};

}  // namespace

namespace {
// Connections whose cursors this thread started or read since releaseThreadCursors() last ran.
thread_local std::vector<Connection*> threadCursorConnections;

void noteCursorUse(Connection* c) {
  auto& list = threadCursorConnections;
  if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}
}  // namespace

// ---------------------------------------------------------------- Connection
Connection::Connection() : Connection("sqlite::memory:") {}

Connection::Connection(std::string uri) : uri_(std::move(uri)) {
  if (backend() == Backend::PostgreSQL) impl_ = std::make_unique<PgImpl>();
  else impl_ = std::make_unique<SqliteImpl>();
}

Connection::~Connection() {
  auto& used = threadCursorConnections;
  used.erase(std::remove(used.begin(), used.end(), this), used.end());
  std::vector<Dataset*> open;
  open.swap(datasets_);
  for (Dataset* ds : open) {
    try {
      ds->close();
    } catch (...) {
    }
    ds->setConnection(nullptr);
  }
}

void Connection::setUri(std::string uri) {
  if (connected()) disconnect();
  tableColumns_.clear();
  uri_ = std::move(uri);
  if (backend() == Backend::PostgreSQL) impl_ = std::make_unique<PgImpl>();
  else impl_ = std::make_unique<SqliteImpl>();
}

void Connection::connect() {
  std::lock_guard lock(impl_->mu);
  if (!impl_->isOpen()) {
    impl_->depth = 0;
    impl_->open(uri_);
  }
}

void Connection::disconnect() {
  std::vector<Dataset*> open = datasets_;
  for (Dataset* ds : open) ds->close();
  tableColumns_.clear();
  std::lock_guard lock(impl_->mu);
  impl_->close();
  impl_->depth = 0;
}

bool Connection::connected() const { return impl_->isOpen(); }

Backend Connection::backend() const { return backendOf(uri_); }

RowSet Connection::select(std::string_view sql, const Binds& binds) {
  connect();
  std::lock_guard lock(impl_->mu);
  impl_->releaseCursors();
  const Translated& t = impl_->translated(sql, backend());
  return impl_->run(t.sql, t.params, binds, nullptr);
}

void Connection::releaseCursors() {
  std::lock_guard lock(impl_->mu);
  impl_->releaseCursors();
}

void Connection::releaseThreadCursors() {
  std::vector<Connection*> list;
  list.swap(threadCursorConnections);
  for (Connection* c : list) {
    try {
      c->releaseCursors();
    } catch (...) {
    }
  }
}

namespace {
// The first batch is about a grid page or two; later ones grow so that a long walk makes few trips.
constexpr size_t kFirstBatch = 64;
}  // namespace

namespace {

bool wordAt(const std::string& s, size_t i, std::string_view word) {
  if (i + word.size() > s.size() || !iequals(std::string_view(s).substr(i, word.size()), word)) return false;
  auto ident = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  return (i == 0 || !ident(s[i - 1])) && (i + word.size() == s.size() || !ident(s[i + word.size()]));
}

// A statement's final ORDER BY changes nothing of its count and may cost a sort: it is left out,
// unless a LIMIT or OFFSET follows it or it holds a parameter.
std::string withoutFinalOrder(const std::string& sql) {
  size_t order = std::string::npos;
  bool limited = false;
  int depth = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char ch = sql[i];
    if (ch == '\'' || ch == '"') {
      const size_t close = sql.find(ch, i + 1);
      if (close == std::string::npos) return sql;
      i = close;
    } else if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      --depth;
    } else if (depth == 0) {
      if (wordAt(sql, i, "ORDER")) order = i, limited = false;
      else if (order != std::string::npos && (wordAt(sql, i, "LIMIT") || wordAt(sql, i, "OFFSET") || wordAt(sql, i, "FETCH")))
        limited = true;
    }
  }
  if (order == std::string::npos || limited) return sql;
  if (sql.find_first_of("?$", order) != std::string::npos) return sql;
  return sql.substr(0, order);
}

// Only a plain read may be run again to read on; anything that writes or locks rows may not.
bool readsOnly(const std::string& sql) {
  size_t i = sql.find_first_not_of(" \t\r\n(");
  if (i == std::string::npos || !(wordAt(sql, i, "SELECT") || wordAt(sql, i, "WITH") || wordAt(sql, i, "VALUES")))
    return false;
  for (; i < sql.size(); ++i) {
    const char ch = sql[i];
    if (ch == '\'' || ch == '"') {
      const size_t close = sql.find(ch, i + 1);
      if (close == std::string::npos) return false;
      i = close;
      continue;
    }
    for (std::string_view w : {"INSERT", "UPDATE", "DELETE", "MERGE", "SHARE", "NEXTVAL", "SETVAL"})
      if (wordAt(sql, i, w)) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Cursor> Connection::openCursor(std::string_view sql, const Binds& binds, std::string_view countSql) {
  connect();
  auto st = std::make_unique<CursorState>();
  std::lock_guard lock(impl_->mu);
  if (!countSql.empty()) {
    const Translated& ct = impl_->translated(countSql, backend());
    st->countSql = ct.sql;
    st->countNames = ct.params;
  }
  const Translated& t = impl_->translated(sql, backend());
  st->impl = impl_.get();
  st->sql = t.sql;
  st->names = t.params;
  if (countSql.empty()) {
    if (t.countSql.empty()) t.countSql = "SELECT COUNT(*) FROM (" + withoutFinalOrder(t.sql) + ") zorv_count";
    st->countSql = t.countSql;
    st->countNames = t.params;
  }
  if (t.readsOnly < 0) t.readsOnly = readsOnly(t.sql) ? 1 : 0;
  const bool plainRead = t.readsOnly == 1;
  for (const auto& name : t.params)
    if (const Value* v = findBind(binds, name)) st->binds.emplace_back(name, *v);
    else missingBind(name);
  for (const auto& name : st->countNames)
    if (!findBind(st->binds, name)) {
      if (const Value* v = findBind(binds, name)) st->binds.emplace_back(name, *v);
      else missingBind(name);
    }
  st->owner = this;
  CursorState& c = *st;
  if (!plainRead) {
    // A statement that writes (or locks rows) runs once, whole: running it again to read on
    // would repeat what it does.
    impl_->releaseCursors();
    RowSet rs = impl_->run(c.sql, c.names, c.binds, &c.pending);
    c.columns = std::move(rs.columns);
    c.columnsKnown = true;
    c.sourceDone = true;
  } else {
    try {
      // The first rows are read at once: they settle the types of expression columns.
      c.position += impl_->cursorOpen(c, kFirstBatch, c.pending);
    } catch (...) {
      impl_->cursorForget(c);
      throw;
    }
    c.columnsKnown = true;
    c.remember(c.pending.data(), c.pendingRows());
  }
  impl_->cursors.push_back(st.get());
  noteCursorUse(this);
  return std::unique_ptr<Cursor>(new Cursor(std::move(st)));
}

// ---------------------------------------------------------------- Cursor
Cursor::Cursor(std::unique_ptr<CursorState> s) : s_(std::move(s)) {}

Cursor::~Cursor() {
  CursorState& c = *s_;
  std::lock_guard lock(c.impl->mu);
  try {
    c.impl->cursorForget(c);
  } catch (...) {
  }
  auto& list = c.impl->cursors;
  list.erase(std::remove(list.begin(), list.end(), &c), list.end());
}

const std::vector<Column>& Cursor::columns() const { return s_->columns; }
bool Cursor::done() const { return s_->done(); }
size_t Cursor::delivered() const { return s_->delivered; }

namespace {

// Starts a released cursor again where it was. Rows added or removed before that point in the
// meantime move it: the rows around the old position are compared with the last rows read before
// (by key when the cursor has one), and reading goes on after the newest of them still there, or
// at the old position when none is.
void resume(ConnectionImpl& impl, CursorState& c) {
  constexpr size_t kWindow = 128;
  const size_t was = c.position;
  c.position = 0;
  impl.cursorStart(c);
  if (was == 0) return;
  const size_t from = was > kWindow + 1 ? was - 1 - kWindow : 0;
  const size_t skipped = impl.cursorSkip(c, from);
  c.position = skipped;
  if (skipped < from) return;   // fewer rows now than were read: nothing more to deliver
  std::vector<Value> window;
  const size_t got = impl.cursorRead(c, was + kWindow - from, window);
  c.position += got;
  const size_t w = c.width();
  size_t next = was - from;   // the old position, as an index into the window
  const size_t marks = c.seamRows();
  bool found = false;
  for (size_t t = 0; t < marks && !found; ++t) {   // newest first
    const Value* mark = c.seam.data() + (marks - 1 - t) * w;
    if (was < t + 1 + from) break;
    const size_t expected = was - 1 - t - from;
    // The match nearest its old place wins.
    for (size_t d = 0; d <= kWindow + marks && !found; ++d) {
      for (const bool after : {true, false}) {
        if (!after && (d == 0 || d > expected)) continue;
        const size_t i = after ? expected + d : expected - d;
        if (i < got && c.sameRow(window.data() + i * w, mark)) {
          next = i + 1;
          found = true;
          break;
        }
      }
    }
  }
  if (got > 0) {
    c.seam.clear();
    c.remember(window.data(), got);
  }
  if (next < got) {
    c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<std::ptrdiff_t>(c.pendingAt));
    c.pendingAt = 0;
    c.pending.insert(c.pending.end(), std::make_move_iterator(window.begin() + static_cast<std::ptrdiff_t>(next * w)),
                     std::make_move_iterator(window.end()));
  }
}

}  // namespace

size_t Cursor::fetch(size_t maxRows, std::vector<Value>& cells, size_t readAhead) {
  CursorState& c = *s_;
  std::lock_guard lock(c.impl->mu);
  const size_t w = c.width();
  size_t n = 0;
  for (;;) {
    if (const size_t ready = std::min(c.pendingRows(), maxRows - n); ready > 0) {
      if (cells.empty() && c.pendingAt == 0 && ready == c.pendingRows()) {
        cells.swap(c.pending);
        c.pending.clear();
      } else {
        auto from = c.pending.begin() + static_cast<std::ptrdiff_t>(c.pendingAt);
        cells.insert(cells.end(), std::make_move_iterator(from),
                     std::make_move_iterator(from + static_cast<std::ptrdiff_t>(ready * w)));
        c.pendingAt += ready * w;
        if (c.pendingAt >= c.pending.size()) c.pending.clear(), c.pendingAt = 0;
      }
      n += ready;
    }
    if (n == maxRows || c.sourceDone || w == 0) break;
    if (!c.live) {
      noteCursorUse(c.owner);
      resume(*c.impl, c);   // may read rows ahead into `pending`
      continue;
    }
    // One trip for all the rows the caller is about to take, handed out over this and the next calls.
    if (const size_t ahead = readAhead > n ? readAhead - n : 0; ahead > maxRows - n)
      c.impl->cursorReadAhead(c, ahead);
    const size_t before = cells.size();
    const size_t got = c.impl->cursorRead(c, maxRows - n, cells);
    c.position += got;
    c.remember(cells.data() + before, got);
    n += got;
    if (got == 0 && !c.sourceDone && !c.live) continue;   // let go meanwhile: it starts again
    break;
  }
  c.delivered += n;
  return n;
}

void Cursor::setKey(std::vector<int> columns) {
  CursorState& c = *s_;
  std::lock_guard lock(c.impl->mu);
  for (int k : columns)
    if (k < 0 || static_cast<size_t>(k) >= c.width()) return;
  c.key = std::move(columns);
  c.seam.clear();
  // The rows read ahead at open are the last ones read.
  if (c.pendingRows() > 0) c.remember(c.pending.data() + c.pendingAt, c.pendingRows());
}

int64_t Cursor::total() {
  CursorState& c = *s_;
  // A result read to its end (a small one is, at open) is counted without asking the database.
  if (c.sourceDone && !c.held && !c.following) return static_cast<int64_t>(c.delivered + c.pendingRows());
  if (!c.total) {
    std::lock_guard lock(c.impl->mu);
    RowSet rs;
    try {
      rs = c.impl->run(c.countSql, c.countNames, c.binds, nullptr);
    } catch (...) {
      c.impl->releaseCursors();   // a failed statement may have spoilt the cursors' transaction
      throw;
    }
    c.total = rs.rows.empty() || rs.rows[0].empty() ? 0 : rs.rows[0][0].asInt64();
  }
  // The count is taken apart from the rows: never less than what is already known to be there.
  return std::max<int64_t>(*c.total, static_cast<int64_t>(c.delivered + c.pendingRows()) + (c.sourceDone ? 0 : 1));
}

int64_t Connection::execute(std::string_view sql, const Binds& binds) {
  return select(sql, binds).rowsAffected;
}

int64_t Connection::insert(std::string_view sql, const Binds& binds, std::string_view idColumn) {
  connect();
  std::lock_guard lock(impl_->mu);
  impl_->releaseCursors();
  const Translated& t = impl_->translated(sql, backend());
  std::string text = t.sql;
  while (!text.empty() && (text.back() == ';' || std::isspace(static_cast<unsigned char>(text.back()))))
    text.pop_back();
  text += " RETURNING " + sqltext::quoteIdent(idColumn);
  RowSet rs = impl_->run(text, t.params, binds, nullptr);
  if (rs.rows.empty() || rs.rows[0].empty()) throw DatabaseError("The insert returned no row");
  return rs.rows[0][0].asInt64();
}

void Connection::executeScript(std::string_view script) {
  connect();
  std::lock_guard lock(impl_->mu);
  impl_->releaseCursors();
  impl_->script(script);
}

void Connection::releaseMemory() {
  std::lock_guard lock(impl_->mu);
  // Pages an open statement reads stay pinned: the cursors go first (they carry on when read).
  impl_->releaseCursors();
  impl_->releaseMemory();
}

void Connection::begin() {
  connect();
  std::lock_guard lock(impl_->mu);
  impl_->releaseCursors();
  const int d = impl_->depth;
  if (d == 0) impl_->script(backend() == Backend::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
  else impl_->script("SAVEPOINT zorv_sp" + std::to_string(d));
  impl_->depth = d + 1;
}

void Connection::commit() {
  std::lock_guard lock(impl_->mu);
  impl_->releaseCursors();
  const int d = impl_->depth;
  if (d <= 0) throw DatabaseError("No transaction is active");
  if (d == 1) {
    // The transaction is over whatever COMMIT answers (a failed one has rolled back).
    impl_->depth = 0;
    impl_->script("COMMIT");
  } else {
    impl_->script("RELEASE SAVEPOINT zorv_sp" + std::to_string(d - 1));
    impl_->depth = d - 1;
  }
}

void Connection::rollback() {
  std::lock_guard lock(impl_->mu);
  if (impl_->isOpen()) impl_->releaseCursors();
  const int d = impl_->depth;
  if (d <= 0) throw DatabaseError("No transaction is active");
  impl_->depth = d - 1;
  if (!impl_->isOpen()) return;
  if (d == 1) {
    impl_->script("ROLLBACK");
  } else {
    const std::string sp = "zorv_sp" + std::to_string(d - 1);
    impl_->script("ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp);
  }
}

int Connection::transactionDepth() const { return impl_->depth; }

void Connection::attach(Dataset* ds) {
  if (std::find(datasets_.begin(), datasets_.end(), ds) == datasets_.end()) datasets_.push_back(ds);
}

void Connection::detach(Dataset* ds) {
  datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), ds), datasets_.end());
}

std::vector<Column> Connection::tableColumns(std::string_view table) {
  for (const auto& [name, cols] : tableColumns_)
    if (iequals(name, table)) return cols;
  const std::string from = table.find('.') != std::string_view::npos ? std::string(table) : sqltext::quoteIdent(table);
  std::vector<Column> cols = select("SELECT * FROM " + from + " WHERE 1 = 0").columns;
  tableColumns_.emplace_back(std::string(table), cols);
  return cols;
}

std::optional<int64_t> Connection::tenantOf(std::string_view table) {
  if (!tenant_) return std::nullopt;
  for (const Column& c : tableColumns(table))
    if (iequals(c.name, "company_id")) return tenant_;
  return std::nullopt;
}

std::string Connection::translate(std::string_view sql) const {
  std::lock_guard lock(impl_->mu);
  return impl_->translated(sql, backend()).sql;
}

void closeIdleConnections() { pgPool().closeIdle({}); }

void closeIdleConnections(std::string_view uri) {
  if (!uri.empty()) pgPool().closeIdle(uri);
}

size_t idleConnections(std::string_view uri) { return pgPool().idleCount(uri); }

}  // namespace data
