// Reading statement text written in the forms' dialect: `:name` parameter marks and the few
// SQL Server constructs the connection rewrites for its backend. Internal to platform/data.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"

namespace data::sqltext {

struct Translated {
  std::string sql;                   // as sent: marks replaced by ?N (SQLite) or $N (PostgreSQL)
  std::vector<std::string> params;   // distinct names, in order of first appearance; N-1 indexes it
  // What a connection works out of the statement when it first opens it as a result, kept with
  // it: whether it only reads (-1: not known yet) and the statement counting its rows.
  mutable int readsOnly = -1;
  mutable std::string countSql;
};

Translated translate(std::string_view sql, Backend backend);

// Distinct `:name` marks in order of first appearance (not inside literals, comments or `::` casts).
std::vector<std::string> paramNames(std::string_view sql);

// A simple identifier needs no quotes; anything else (blanks, '#', '?') is double-quoted.
std::string quoteIdent(std::string_view name);

// A procedure call text: "{:RETURN_VALUE = CALL name;1 (:a, :b)}" or "EXEC name @a = :a, ...".
struct CallArg {
  std::string target;   // EXEC form: the procedure's parameter name; CALL form: empty (positional)
  std::string mark;     // the query parameter giving the value (without ':'), empty for a literal
  std::string literal;  // literal text when mark is empty
  bool isNull = false;  // literal NULL
};
struct CallText {
  std::string procName;
  bool byName = false;            // EXEC form
  bool returnValue = false;       // "{:RETURN_VALUE = CALL ...}"
  std::string returnMark;         // the mark receiving the return value
  std::vector<CallArg> args;
};
// Recognises a call text; false for any other statement.
bool parseCall(std::string_view sql, CallText& out);

// The first table named after FROM, for generated UPDATE/INSERT/DELETE of an updatable query.
std::string firstTable(std::string_view sql);

}  // namespace data::sqltext
