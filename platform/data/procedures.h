// The procedure catalog: the deployment database's stored procedures, written as C++ functions
// and registered by name with their declared parameters. Datasets call them only through
// StoredProc or a procedure call text in a Query, as a real database would be called.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/dataset.h"

namespace data {

struct ProcParamDecl {
  std::string name;
  FieldType type = FieldType::Integer;
  int size = 0;
  ParamDirection direction = ParamDirection::Input;
};

// What a running procedure sees: the caller's connection, its parameters (by name, case-insensitive;
// RETURN_VALUE is not among them), and where it puts rows, outputs and the return value.
class ProcContext {
 public:
  ProcContext(Connection& conn, Params& params) : conn(conn), params_(params) {}
  Connection& conn;

  const Value& in(std::string_view name) const;      // raises DatabaseError for an undeclared name
  int64_t inInt(std::string_view name) const { return in(name).asInt64(); }
  std::string inText(std::string_view name) const { return in(name).asString(); }
  bool isNull(std::string_view name) const { return in(name).isNull(); }
  void setOut(std::string_view name, Value v);       // output and input-output parameters
  void setRows(RowSet rows) { rows_ = std::move(rows); }
  // The rows are this select's: the caller reads them as it needs them (a long listing), after the
  // body has returned. `countSql` (same parameters) counts them when the caller asks how many
  // there are; without it the select itself is counted.
  void setRowsOf(std::string sql, Binds binds, std::string countSql = {}) {
    select_ = DeferredSelect{std::move(sql), std::move(binds), std::move(countSql)};
  }
  struct DeferredSelect {
    std::string sql;
    Binds binds;
    std::string countSql;
  };
  void setReturnValue(int v) { returnValue_ = v; }

  std::optional<RowSet>& rows() { return rows_; }
  std::optional<DeferredSelect>& rowsOf() { return select_; }
  int returnValue() const { return returnValue_; }

 private:
  Params& params_;
  std::optional<RowSet> rows_;
  std::optional<DeferredSelect> select_;
  int returnValue_ = 0;
};

using ProcBody = std::function<void(ProcContext&)>;

struct Procedure {
  std::string name;                   // as registered, without ";1"
  std::vector<ProcParamDecl> params;  // without RETURN_VALUE
  ProcBody body;
  // The catalog wraps the body in a transaction (a savepoint inside the caller's) when set.
  bool writes = false;
};

class ProcedureCatalog {
 public:
  static ProcedureCatalog& instance();
  void add(Procedure p);                              // replaces one of the same name
  // Finds by name ignoring case and a trailing ";N" group number.
  const Procedure* find(std::string_view name) const;
  std::vector<std::string> names() const;

  // Runs a procedure: binds `params` by name, runs the body (in a transaction when it writes),
  // copies outputs back into `params` and RETURN_VALUE (when present), returns its rows.
  // Raises DatabaseError "Could not find stored procedure 'x'." for an unknown name.
  // With `cursor`, rows the body left to a select are not read: the result carries their columns
  // and `cursor` reads them.
  std::optional<RowSet> call(Connection& conn, std::string_view name, Params& params,
                             std::unique_ptr<Cursor>* cursor = nullptr) const;

 private:
  std::deque<Procedure> procs_;                              // stable addresses for find()
  std::unordered_map<std::string, Procedure*> byKey_;        // procedureKey -> entry
};

// The normalised catalog key: lower case, ";N" removed, surrounding blanks and [brackets] removed.
std::string procedureKey(std::string_view name);

}  // namespace data
