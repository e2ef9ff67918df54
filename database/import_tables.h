// Import tables: a sheet read from a customer's workbook, copied into a table of its own so that
// its rows can be completed and booked into stock one by one.
//
// The user names the table; the database holds it under a name of its own that carries the
// company ("Import_stock" of company 7 is import_c7_stock), so companies never touch each other's
// tables and no typed name can reach any other table. The registry table import_tables lists
// what each company made; only a listed table is ever dropped.
//
// Every column is text of at most 100 characters. Values are stored upper-cased without commas,
// always as bound values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"

namespace db::imports {

inline constexpr std::size_t kMaxTableName = 50;
inline constexpr std::size_t kMaxValueChars = 100;
// PostgreSQL keeps at most 63 bytes of a name and silently cuts the rest.
inline constexpr std::size_t kMaxColumnBytes = 63;

// A sheet heading or typed table name as a column/table name: every "-" and " " becomes "_",
// every "[" and "]" goes.
std::string cleanName(std::string_view name);

// The name an uploaded file gives: every ".xlsx" removed (and a closing ".xlsm" or ".xls"), every
// "-" replaced by "_".
std::string baseName(std::string_view fileName);

// The typed table name trimmed and cleaned; raises DatabaseError unless it is "Import_" followed
// by letters, digits and "_" only, 50 characters at most.
std::string checkedTableName(std::string_view typed);

// The database's name for a company's import table (lower case; fits PostgreSQL's 63 bytes).
std::string physicalName(int64_t company, std::string_view tableName);

// Raises DatabaseError naming the first empty, duplicate (ignoring case) or over-long column, or
// one named company_id (kept for the system).
void checkColumns(const std::vector<std::string>& columns);

// A cell as the table stores it: upper case (also accented Latin letters), commas removed.
std::string storedValue(std::string_view cell);

// Characters (not bytes) of UTF-8 text.
std::size_t characters(std::string_view utf8);

// The company's table of that name in the registry ("" when it has none).
std::string registeredTable(data::Connection& conn, int64_t company, std::string_view tableName);
// Drops the company's table of that name when the registry lists it; false when there was none.
bool dropRegistered(data::Connection& conn, int64_t company, std::string_view tableName);

struct FillResult {
  std::string physical;              // the table made
  std::size_t inserted = 0;
  std::vector<std::string> errors;   // "Error inserting row N: ...", N counted from 0
};

// Creates the company's table (its earlier one of that name must be dropped first), registers it
// and inserts the rows whose values all fit; a row with a value over 100 characters is left out
// and reported. Runs in the caller's transaction, or in one of its own.
FillResult createAndFill(data::Connection& conn, int64_t company, const std::string& tableName,
                         const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows);

// "SELECT * FROM <table>" of a company's import table (empty tableName: "").
std::string selectAll(const std::string& physical);

}  // namespace db::imports
