// Helpers that keep a procedure body short. A typical listing procedure is
//
//   addListing(cat, "usp_fetch_things", {intIn("company_id"), textIn("name", 50)},
//              "select thing_id, thing_name from thing "
//              "where company_id = :company_id and thing_name like :name");
//
// where every `:name` in the SQL is bound from the procedure parameter of that name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/procedures.h"

namespace db::proc {

using data::FieldType;
using data::ParamDirection;
using data::ProcParamDecl;

inline ProcParamDecl intIn(std::string name) { return {std::move(name), FieldType::Integer, 0, ParamDirection::Input}; }
inline ProcParamDecl intOut(std::string name) { return {std::move(name), FieldType::Integer, 0, ParamDirection::Output}; }
inline ProcParamDecl intInOut(std::string name) { return {std::move(name), FieldType::Integer, 0, ParamDirection::InputOutput}; }
inline ProcParamDecl textIn(std::string name, int size) { return {std::move(name), FieldType::String, size, ParamDirection::Input}; }
inline ProcParamDecl textOut(std::string name, int size) { return {std::move(name), FieldType::String, size, ParamDirection::Output}; }
inline ProcParamDecl textInOut(std::string name, int size) { return {std::move(name), FieldType::String, size, ParamDirection::InputOutput}; }
inline ProcParamDecl memoIn(std::string name) { return {std::move(name), FieldType::Memo, 0, ParamDirection::Input}; }
inline ProcParamDecl dateIn(std::string name) { return {std::move(name), FieldType::Date, 0, ParamDirection::Input}; }
inline ProcParamDecl dateTimeIn(std::string name) { return {std::move(name), FieldType::DateTime, 0, ParamDirection::Input}; }
inline ProcParamDecl floatIn(std::string name) { return {std::move(name), FieldType::Float, 0, ParamDirection::Input}; }

// The `:name` marks of a statement, each once, in order of first use (marks inside quotes and
// PostgreSQL "::" casts are not marks).
std::vector<std::string> paramMarks(std::string_view sql);

// The binds for `sql` taken from the procedure's parameters of the same names.
data::Binds bindsFor(data::ProcContext& ctx, std::string_view sql);

// Runs a statement on the caller's connection with its marks bound from the parameters.
data::RowSet select(data::ProcContext& ctx, std::string_view sql);
int64_t execute(data::ProcContext& ctx, std::string_view sql);

// "YYYY-MM-DD" from a date or date-and-time text (its first ten characters); nothing when they
// are no valid day.
std::optional<std::string> isoDay(const std::string& text);
// The day after a valid "YYYY-MM-DD": date ranges run up to the start of the day after "to", so
// the whole last day counts whatever the stored time of day.
std::string dayAfter(const std::string& iso);

// The guid parameter of a staged batch, trimmed; raises DatabaseError "No batch GUID given." when empty.
std::string requireBatchGuid(data::ProcContext& ctx);

// A companion host name as the caller sent it (letters, digits, "." and "-"), trimmed; raises
// DatabaseError otherwise, so a page address built on it cannot be turned into another address.
std::string requireHostName(std::string_view text);

// Registers a procedure.
void add(data::ProcedureCatalog& cat, std::string name, std::vector<ProcParamDecl> params,
         data::ProcBody body, bool writes = false);

// Registers a procedure whose whole body is one select returned as its rows.
void addListing(data::ProcedureCatalog& cat, std::string name, std::vector<ProcParamDecl> params,
                std::string sql);

}  // namespace db::proc
