/*
 * Turns SQL text with `:name` marks into statements bound from a procedure's parameters, and holds
 * the small date, check and registration helpers the procedure files share. paramMarks scans the
 * text once, bindsFor pairs each mark with the ProcContext input of the same name, and select and
 * execute send both to the context's connection. add wraps a body into a Procedure for the
 * catalog, and addListing's body holds its own copy of the SQL for as long as the registered
 * lambda lives.
 */
#include "database/procedures/proc_util.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace db::proc {

std::vector<std::string> paramMarks(std::string_view sql) {
  std::vector<std::string> names;
  // Holds the opening quote character while inside a quoted span and 0 outside; only the same
  // character closes it. A doubled '' inside text closes and reopens the span, so the scan still
  // ends up outside quotes at the right place.
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      continue;
    }
    if (c != ':') continue;
    // `::` is skipped as a pair, so `x::int` gives no mark named int; i moves past both colons.
    if (i + 1 < sql.size() && sql[i + 1] == ':') {   // a cast
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
    // A lone colon, e.g. one followed by a blank, gives no mark.
    if (j == i + 1) continue;
    std::string name(sql.substr(i + 1, j - i - 1));
    bool seen = false;
    // Names match case-insensitively, so `:Id` after `:id` is not added again and the first
    // spelling is kept.
    for (const auto& n : names) seen = seen || data::iequals(n, name);
    if (!seen) names.push_back(std::move(name));
    // Resumes at the last name character and the loop's ++i steps past it; e.g. `a=:id and b=:ID`
    // gives {"id"}.
    i = j - 1;
  }
  return names;
}

data::Binds bindsFor(data::ProcContext& ctx, std::string_view sql) {
  data::Binds binds;
  for (auto& name : paramMarks(sql)) {
    data::Value v = ctx.in(name);
    binds.emplace_back(std::move(name), std::move(v));
  }
  return binds;
}

data::RowSet select(data::ProcContext& ctx, std::string_view sql) {
  return ctx.conn.select(sql, bindsFor(ctx, sql));
}

int64_t execute(data::ProcContext& ctx, std::string_view sql) {
  return ctx.conn.execute(sql, bindsFor(ctx, sql));
}

std::optional<std::string> isoDay(const std::string& text) {
  // Needs at least ten characters with dashes at 4 and 7; anything after the tenth, such as a
  // time, is ignored.
  if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  std::chrono::year_month_day ymd{std::chrono::year(std::stoi(text.substr(0, 4))),
                                  std::chrono::month(static_cast<unsigned>(std::stoi(text.substr(5, 2)))),
                                  std::chrono::day(static_cast<unsigned>(std::stoi(text.substr(8, 2))))};
  // ok() rejects days the calendar lacks, such as 2023-02-29 or month 13.
  if (!ymd.ok()) return std::nullopt;
  return text.substr(0, 10);
}

// Expects a valid day such as isoDay returns, since stoi throws on non-digit text. Month and year
// roll over: 2024-12-31 gives 2025-01-01 and 2024-02-28 gives 2024-02-29.
std::string dayAfter(const std::string& iso) {
  std::chrono::year_month_day ymd{std::chrono::year(std::stoi(iso.substr(0, 4))),
                                  std::chrono::month(static_cast<unsigned>(std::stoi(iso.substr(5, 2)))),
                                  std::chrono::day(static_cast<unsigned>(std::stoi(iso.substr(8, 2))))};
  std::chrono::year_month_day next{std::chrono::sys_days(ymd) + std::chrono::days(1)};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(next.year()), static_cast<unsigned>(next.month()),
                static_cast<unsigned>(next.day()));
  return buf;
}

void add(data::ProcedureCatalog& cat, std::string name, std::vector<ProcParamDecl> params,
         data::ProcBody body, bool writes) {
  data::Procedure p;
  p.name = std::move(name);
  p.params = std::move(params);
  p.body = std::move(body);
  p.writes = writes;
  cat.add(std::move(p));
}

void addListing(data::ProcedureCatalog& cat, std::string name, std::vector<ProcParamDecl> params,
                std::string sql) {
  add(cat, std::move(name), std::move(params),
      [sql = std::move(sql)](data::ProcContext& ctx) { ctx.setRows(select(ctx, sql)); });
}

std::string requireBatchGuid(data::ProcContext& ctx) {
  std::string g(data::trimmed(ctx.inText("guid")));
  if (g.empty()) throw data::DatabaseError("No batch GUID given.");
  return g;
}

std::string requireHostName(std::string_view text) {
  const std::string host(data::trimmed(text));
  if (host.empty()) throw data::DatabaseError("No host given for the page.");
  // Each character must be a letter, a digit, '.' or '-'; a blank inside, ':' or '/' raises an
  // error that quotes the trimmed text.
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-') throw data::DatabaseError("'" + host + "' is not a host name.");
  return host;
}

}  // namespace db::proc
