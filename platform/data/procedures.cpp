/*
 * Runs the stored-procedure catalog. procedureKey reduces a name to a lookup key by trimming
 * blanks, dropping a trailing ";N", removing brackets, lower-casing and stripping "dbo.". add and
 * find index procedures in a deque by that key, under one shared mutex. call runs a procedure
 * against its own declared parameter set, copies the outputs back, and returns the rows it
 * produced, either read or left to a cursor.
 */
#include "platform/data/procedures.h"

#include <cctype>
#include <mutex>
#include <shared_mutex>

namespace data {

namespace {
std::shared_mutex catalogMutex;
}

std::string procedureKey(std::string_view name) {
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front()))) name.remove_prefix(1);
  while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.remove_suffix(1);
  // The part after the last ';' is cut only when it is all digits: "proc;1" becomes "proc", but
  // "proc;" and "proc;x" keep it.
  if (size_t semi = name.rfind(';'); semi != std::string_view::npos) {
    bool digits = semi + 1 < name.size();
    for (size_t i = semi + 1; i < name.size(); ++i)
      digits = digits && std::isdigit(static_cast<unsigned char>(name[i]));
    if (digits) name = name.substr(0, semi);
  }
  std::string key;
  key.reserve(name.size());
  for (char c : name)
    if (c != '[' && c != ']') key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  // "dbo.name" is the same procedure as "name".
  if (key.rfind("dbo.", 0) == 0) key.erase(0, 4);
  return key;
}

const Value& ProcContext::in(std::string_view name) const {
  const Param* p = params_.find(name);
  if (!p) throw DatabaseError("Procedure has no parameter '" + std::string(name) + "'");
  return p->value();
}

void ProcContext::setOut(std::string_view name, Value v) {
  Param* p = params_.find(name);
  if (!p) throw DatabaseError("Procedure has no parameter '" + std::string(name) + "'");
  p->setValue(std::move(v));
}

ProcedureCatalog& ProcedureCatalog::instance() {
  static ProcedureCatalog catalog;
  return catalog;
}

void ProcedureCatalog::add(Procedure p) {
  std::unique_lock lock(catalogMutex);
  // The stored name drops everything from the first ';', so names() lists procedures without their
  // group number.
  p.name = std::string(p.name.substr(0, p.name.find(';')));
  const std::string key = procedureKey(p.name);
  // A repeated key overwrites the existing entry in place, so pointers already returned by find
  // stay valid and now see the new procedure.
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    *it->second = std::move(p);
    return;
  }
  byKey_[key] = &procs_.emplace_back(std::move(p));
}

const Procedure* ProcedureCatalog::find(std::string_view name) const {
  std::shared_lock lock(catalogMutex);
  auto it = byKey_.find(procedureKey(name));
  return it == byKey_.end() ? nullptr : it->second;
}

std::vector<std::string> ProcedureCatalog::names() const {
  std::shared_lock lock(catalogMutex);
  std::vector<std::string> out;
  for (const auto& p : procs_) out.push_back(p.name);
  return out;
}

std::optional<RowSet> ProcedureCatalog::call(Connection& conn, std::string_view name, Params& params,
                                             std::unique_ptr<Cursor>* cursor) const {
  const Procedure* proc = find(name);
  if (!proc) throw DatabaseError("Could not find stored procedure '" + std::string(name) + "'.");

  // The body sees exactly its declared parameters, typed and sized as declared; a parameter the
  // caller left out reads as null, as a parameter with a null default would.
  Params own;
  // Output parameters never take the caller's value, so the body always starts them as null.
  for (const auto& d : proc->params) {
    Param& p = own.add(d.name, d.type, d.size, d.direction);
    if (const Param* given = params.find(d.name); given && d.direction != ParamDirection::Output)
      p.setValue(given->value());
  }
  ProcContext ctx(conn, own);
  if (proc->writes) {
    Transaction tx(conn);
    proc->body(ctx);
    tx.commit();
  } else {
    proc->body(ctx);
  }
  // Only parameters the caller also supplied get a value back; input-only ones are skipped.
  for (const auto& d : proc->params) {
    if (d.direction == ParamDirection::Input) continue;
    if (Param* target = params.find(d.name)) target->setValue(own.byName(d.name).value());
  }
  if (Param* rv = params.find("RETURN_VALUE")) rv->setValue(Value(ctx.returnValue()));
  // A deferred select takes precedence over rows set with setRows. With a cursor, the result holds
  // only the columns, and the cursor reads the rows.
  if (auto& sel = ctx.rowsOf()) {
    if (!cursor) return conn.select(sel->sql, sel->binds);
    *cursor = conn.openCursor(sel->sql, sel->binds, sel->countSql);
    RowSet rs;
    rs.columns = (*cursor)->columns();
    return rs;
  }
  return std::move(ctx.rows());
}

}  // namespace data
