#include "database/procedures/proc_util.h"

#include <cctype>

namespace db::proc {

std::vector<std::string> paramMarks(std::string_view sql) {
  std::vector<std::string> names;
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
    if (i + 1 < sql.size() && sql[i + 1] == ':') {   // a cast
      ++i;
      continue;
    }
    size_t j = i + 1;
    while (j < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[j])) || sql[j] == '_')) ++j;
    if (j == i + 1) continue;
    std::string name(sql.substr(i + 1, j - i - 1));
    bool seen = false;
    for (const auto& n : names) seen = seen || data::iequals(n, name);
    if (!seen) names.push_back(std::move(name));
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

}  // namespace db::proc
