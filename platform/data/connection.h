// One database connection: SQLite (embedded, default) or PostgreSQL.
//
// Statements are written in the dialect the forms use: SQL Server flavoured text with `:name`
// parameters. The connection translates the few constructs that occur (ISNULL, GETDATE(), NEWID(),
// TOP n, [bracketed names]) for the backend and caches the translation per statement text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/value.h"

namespace data {

class Dataset;

enum class Backend { SQLite, PostgreSQL };

struct Column {
  std::string name;
  FieldType type = FieldType::Unknown;
  int size = 0;  // declared text size, 0 when unknown or not text
};

// A fully read result.
struct RowSet {
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;
  int64_t rowsAffected = 0;
};

// Parameter values bound by name (case-insensitive, without the colon).
using Binds = std::vector<std::pair<std::string, Value>>;

class ConnectionImpl;
class Connection;
struct CursorState;

// A result read a batch at a time (internal to platform/data; datasets use it).
//
// A cursor holds its statement only while nothing else runs on the connection: any other
// statement first lets go of every open cursor (a SQLite statement is reset, a PostgreSQL cursor's
// transaction is rolled back), so that writes commit at once and later reads see what is committed.
// The next fetch runs the statement again, skips the rows already delivered, and checks that the
// last delivered row is where it was; when rows were added or removed before it in between, it
// continues after that row, so a walk neither repeats nor skips a row at the seam. A cursor opened
// inside a transaction reads in it (and sees its writes); once it ends, the rest is read as committed.
class Cursor {
 public:
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const std::vector<Column>& columns() const;
  // Appends up to `maxRows` rows (columns().size() values each) to `cells`; returns how many.
  // `readAhead`: rows the caller is about to take in this and the next calls; a backend that is
  // read in trips to a server reads that many in one, keeping the rest for the next calls.
  size_t fetch(size_t maxRows, std::vector<Value>& cells, size_t readAhead = 0);
  bool done() const;
  size_t delivered() const;   // rows handed out so far
  // Columns that identify a row (to find its place again after a release); default: the whole row.
  void setKey(std::vector<int> columns);
  // Rows of the whole result, from a COUNT over the statement (asked once, then kept).
  int64_t total();

 private:
  friend class Connection;
  explicit Cursor(std::unique_ptr<CursorState> s);
  std::unique_ptr<CursorState> s_;
};

class Connection {
 public:
  Connection();
  // "sqlite:PATH" (a file; ":memory:" allowed), or "postgresql://..." (libpq URI).
  explicit Connection(std::string uri);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& uri() const { return uri_; }
  // Re-points a disconnected connection (the login switches production / sandbox this way).
  void setUri(std::string uri);

  void connect();       // no-op when connected
  void disconnect();    // closes every dataset opened on this connection first
  bool connected() const;
  Backend backend() const;  // from the URI, also before connecting

  // Runs a statement and reads every row. Connects on first use. A PostgreSQL connection that
  // was lost raises DatabaseError once ("connection to the database was lost: ...") and is
  // re-established on the next call.
  RowSet select(std::string_view sql, const Binds& binds = {});
  // Runs a select whose rows are read as they are asked for (see Cursor). Columns are known at once.
  // `countSql` (same parameters) counts its rows; empty: a COUNT over the select without its
  // final ORDER BY.
  std::unique_ptr<Cursor> openCursor(std::string_view sql, const Binds& binds = {}, std::string_view countSql = {});
  // Lets go of every open cursor (they carry on from where they were when next read).
  void releaseCursors();
  // Lets go of the cursors of every connection this thread read through since the last call. The
  // web layer calls it after each event, so that no statement holds a read snapshot (SQLite) or a
  // transaction (PostgreSQL) while a session is idle.
  static void releaseThreadCursors();

  // Runs a statement without rows; returns the number of rows it changed.
  int64_t execute(std::string_view sql, const Binds& binds = {});
  // Runs an INSERT and returns the value of the identity column `idColumn` of the new row.
  int64_t insert(std::string_view sql, const Binds& binds, std::string_view idColumn);
  // Runs several statements separated by ";" (schema scripts); no parameters.
  void executeScript(std::string_view script);
  // Gives back memory the connection keeps only to be quick (SQLite's cache of database pages),
  // letting go of open cursors first; the next statement reads those pages again. For PostgreSQL
  // only the cursors are let go.
  void releaseMemory();

  // Transactions nest: an inner begin is a savepoint.
  void begin();
  void commit();
  void rollback();
  int transactionDepth() const;

  // Datasets register themselves so that disconnect() can close them.
  void attach(Dataset* ds);
  void detach(Dataset* ds);

  // The SQL actually sent to the backend for a statement (for tests and diagnostics).
  std::string translate(std::string_view sql) const;

  // The company whose rows this connection may read and write: a session sets it when it logs in
  // (0 before, which is no company at all). Tables with a company_id column are then read and
  // written only within it, and procedures that get no company of their own take it from here.
  // Unset (the default): no scope, for the server's own connections and tools. It is a property of
  // the session, so it stays when the connection is re-pointed or reconnected.
  void setTenant(std::optional<int64_t> companyId) { tenant_ = companyId; }
  const std::optional<int64_t>& tenant() const { return tenant_; }
  // The columns of a table (names as the database reports them, types, sizes), read once and kept
  // until the connection disconnects or is re-pointed.
  std::vector<Column> tableColumns(std::string_view table);
  // The tenant a statement on `table` must keep to: tenant() when the table has a company_id
  // column, nothing otherwise.
  std::optional<int64_t> tenantOf(std::string_view table);

 private:
  friend class Cursor;
  std::string uri_;
  std::unique_ptr<ConnectionImpl> impl_;
  std::vector<Dataset*> datasets_;
  std::optional<int64_t> tenant_;
  std::vector<std::pair<std::string, std::vector<Column>>> tableColumns_;
};

// A PostgreSQL connection that is closed in good order is not ended but cleaned and kept, a few
// per URI for a few minutes, for the next connection to the same URI: a new server process costs
// a fork, an authentication and cold caches. These end the idle ones, all or those of `uri`; call
// one before a database is dropped, renamed or copied as a template (which fail while anything is
// connected to it) and when the server stops.
void closeIdleConnections();
void closeIdleConnections(std::string_view uri);
// How many of them wait, all or those of `uri`; at most kIdleConnectionsPerUri per URI.
size_t idleConnections(std::string_view uri = {});
inline constexpr size_t kIdleConnectionsPerUri = 8;

// Commits on commit(), rolls back when destroyed without it (also during an exception).
class Transaction {
 public:
  explicit Transaction(Connection& c) : c_(c) { c_.begin(); }
  ~Transaction() { if (!done_) try { c_.rollback(); } catch (...) {} }
  void commit() { c_.commit(); done_ = true; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Connection& c_;
  bool done_ = false;
};

}  // namespace data
