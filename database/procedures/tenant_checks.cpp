/*
 * Helpers the procedures call before touching rows. They resolve and check a company, confirm that
 * a row or a chain of catalogue rows belongs to it, and raise DatabaseError to stop the procedure
 * otherwise. Other helpers build SQL text while caller values travel as binds: they escape LIKE
 * text, pick ORDER BY columns from a fixed list and add a tenant condition taken from the
 * connection rather than from the caller. The date helpers share one strict parser that accepts
 * only ten-character YYYY-MM-DD calendar dates.
 */
#include "database/procedures/tenant_checks.h"

#include <chrono>
#include <cstdio>

#include "database/procedures/proc_util.h"

namespace db::proc {

// A null id and an id with no row raise the same not-found error; otherwise the first row's
// company_id is returned.
int64_t companyOfEmployee(data::Connection& conn, const data::Value& respId) {
  data::RowSet r = conn.select("SELECT company_id FROM respperson WHERE respperson_id = :id", {{"id", respId}});
  if (respId.isNull() || r.rows.empty()) throw data::DatabaseError("Employee " + respId.asString() + " was not found.");
  return r.rows[0][0].asInt64();
}

data::Value requireCompany(data::ProcContext& ctx) {
  const data::Value& c = ctx.in("company_id");
  // Zero and negative ids count as missing, so a 0 sent by a picker is refused just like null.
  if (c.isNull() || c.asInt64() <= 0) throw data::DatabaseError("No company given.");
  return c;
}

data::Value companyOf(data::ProcContext& ctx, const char* employeeParam) {
  // The int64 is rewrapped as a long long Value; a missing employee ends in the lookup's
  // DatabaseError.
  return data::Value(static_cast<long long>(companyOfEmployee(ctx.conn, ctx.in(employeeParam))));
}

void requireOwned(data::Connection& conn, const char* what, const char* table, const char* key,
                  const data::Value& id, const data::Value& company) {
  // Only the table and key names are spliced into the text; id and company travel as binds.
  const std::string sql = std::string("SELECT 1 FROM ") + table + " WHERE " + key + " = :id AND company_id = :company";
  // The null checks come first and short-circuit, so a null id or company is refused without
  // running a query.
  if (id.isNull() || company.isNull() || conn.select(sql, {{"id", id}, {"company", company}}).rows.empty())
    throw data::DatabaseError(std::string(what) + " " + id.asString() + " does not belong to this company.");
}

std::string sessionCompanyCondition(const data::Connection& conn, const char* column) {
  // With no tenant the listing runs unfiltered; the tenant is an integer, so to_string puts only
  // digits into the SQL.
  if (!conn.tenant()) return {};
  return std::string(" AND ") + column + " = " + std::to_string(*conn.tenant());
}

void addCustomerListing(data::ProcedureCatalog& cat, std::string name, std::vector<data::ProcParamDecl> params,
                        const std::string& sql, const char* companyColumn) {
  // sql must contain " ORDER BY " because the last occurrence splits it; with none, rfind gives
  // npos and substr(npos) throws std::out_of_range while registering.
  const size_t order = sql.rfind(" ORDER BY ");
  add(cat, std::move(name), std::move(params),
      [head = sql.substr(0, order), tail = sql.substr(order), companyColumn](data::ProcContext& ctx) {
        ctx.setRows(select(ctx, head + sessionCompanyCondition(ctx.conn, companyColumn) + tail));
      });
}

data::Value optionalId(data::ProcContext& ctx, std::string_view name) {
  const data::Value& v = ctx.in(name);
  // Building a fresh long long Value means callers see either null or a nonzero integer.
  if (v.isNull() || v.asInt64() == 0) return {};
  return data::Value(static_cast<long long>(v.asInt64()));
}

void requireCatalogue(data::Connection& conn, const data::Value& company, const data::Value& category,
                      const data::Value& subcategory, const data::Value& itemTemplate) {
  // Each id is checked only when it is given; the subcategory-in-category test needs both, so a
  // lone subcategory is only checked for ownership.
  if (!category.isNull()) requireOwned(conn, "Category", "category", "category_id", category, company);
  if (!subcategory.isNull()) {
    requireOwned(conn, "Subcategory", "subcategory", "subcategory_id", subcategory, company);
    if (!category.isNull() &&
        conn.select("SELECT 1 FROM subcategory WHERE subcategory_id = :s AND category_id = :c",
                    {{"s", subcategory}, {"c", category}}).rows.empty())
      throw data::DatabaseError("Subcategory " + subcategory.asString() + " is not in category " + category.asString() + ".");
  }
  // The template is tied to the subcategory, not directly to the category; with no subcategory
  // given it is only checked for ownership.
  if (!itemTemplate.isNull()) {
    requireOwned(conn, "Item template", "itemtemplate", "itemtemplate_id", itemTemplate, company);
    if (!subcategory.isNull() &&
        conn.select("SELECT 1 FROM itemtemplate WHERE itemtemplate_id = :t AND subcategory_id = :s",
                    {{"t", itemTemplate}, {"s", subcategory}}).rows.empty())
      throw data::DatabaseError("Item template " + itemTemplate.asString() + " is not in subcategory " +
                                subcategory.asString() + ".");
  }
}

data::RowSet selectWith(data::ProcContext& ctx, std::string_view sql, const data::Binds& extra) {
  data::Binds binds;
  // Every mark in sql gets a bind: a name in extra, compared ignoring case, wins over the
  // procedure parameter, and with several matches the last one in extra is used because the loop
  // does not stop.
  for (auto& name : paramMarks(sql)) {
    const data::Value* given = nullptr;
    for (const auto& [n, v] : extra)
      if (data::iequals(n, name)) given = &v;
    data::Value v = given ? *given : ctx.in(name);
    binds.emplace_back(std::move(name), std::move(v));
  }
  return ctx.conn.select(sql, binds);
}

std::string likePattern(std::string_view text, bool anyBefore, bool anyAfter) {
  std::string out = anyBefore ? "%" : "";
  for (char c : text) {
    // Backslash is the escape character, so it is escaped too; for example 5%_a with anyAfter
    // becomes 5\%\_a%.
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  if (anyAfter) out.push_back('%');
  return out;
}

std::string orderByClause(const std::vector<std::pair<std::string, std::string>>& columns,
                          std::string_view requested, std::string_view ascDesc) {
  // columns must not be empty: its first pair is both the fallback for an unknown name and the
  // trailing tie-break.
  const std::string* chosen = &columns.front().second;
  for (const auto& [name, sql] : columns)
    if (data::iequals(name, requested)) chosen = &sql;
  // Any other direction text, empty included, sorts ascending. Example: pairs (name, c.name) and
  // (date, c.created), requested DATE and d give " ORDER BY c.created DESC, c.name".
  const bool desc = data::iequals(ascDesc, "D") || data::iequals(ascDesc, "Desc");
  return " ORDER BY " + *chosen + (desc ? " DESC" : " ASC") + ", " + columns.front().second;
}

namespace {
bool parseIsoDate(std::string_view s, std::chrono::year_month_day& out) {
  // Length and dash positions are fixed, and each of the other eight positions must be a digit, so
  // signs and blanks are refused before the digits are summed.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (s[i] < '0' || s[i] > '9') return false;
  auto num = [&](size_t at, size_t n) {
    int v = 0;
    for (size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
  };
  out = std::chrono::year_month_day{std::chrono::year(num(0, 4)), std::chrono::month(static_cast<unsigned>(num(5, 2))),
                                    std::chrono::day(static_cast<unsigned>(num(8, 2)))};
  // ok() rejects month 0 or 13 and any day past its month's length, including February 29 outside
  // leap years.
  return out.ok();
}
}  // namespace

std::string requireIsoDate(std::string_view text, const char* what) {
  std::chrono::year_month_day d;
  if (!parseIsoDate(text, d))
    throw data::DatabaseError(std::string(what) + " '" + std::string(text) + "' is not a date of the form YYYY-MM-DD.");
  // Once the text is valid it is returned unchanged, so the caller's exact text is what the caller
  // passes on.
  return std::string(text);
}

std::string nextIsoDate(std::string_view isoDate) {
  std::chrono::year_month_day d;
  if (!parseIsoDate(isoDate, d)) throw data::DatabaseError("'" + std::string(isoDate) + "' is not a date.");
  // Adding one day through sys_days carries over the ends of months and years.
  std::chrono::year_month_day n{std::chrono::sys_days(d) + std::chrono::days(1)};
  char buf[16];
  // The year is zero-padded to four digits and the month and day to two, matching the parser's
  // format; the ten characters fit the 16-byte buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(n.year()), static_cast<unsigned>(n.month()),
                static_cast<unsigned>(n.day()));
  return buf;
}

}  // namespace db::proc

namespace db::proc {

bool oneEmailAddress(std::string_view s) {
  const auto at = s.find('@');
  // Exactly one @ is allowed, and not in first position.
  if (at == 0 || at == std::string_view::npos || s.find('@', at + 1) != std::string_view::npos) return false;
  if (s.find_first_of(" \t,;<>\"") != std::string_view::npos) return false;
  const auto dot = s.find('.', at + 2);
  return dot != std::string_view::npos && dot + 1 < s.size();
}

}  // namespace db::proc
