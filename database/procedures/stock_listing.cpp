// The stock register's listing and item finder.
#include "database/procedures/stock_listing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"

namespace db::stock {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Reads the fragment front to back; every step either consumes what it expects or fails.
// A blank in an expected piece of text stands for a run of blanks, and blanks before a piece are
// passed over: a value typed with blanks around it (a job number "1002 ") leaves the next piece
// readable.
class Reader {
 public:
  explicit Reader(std::string_view s) : s_(s) {}
  bool done() const { return p_ == s_.size(); }
  size_t pos() const { return p_; }
  std::string_view rest() const { return s_.substr(p_); }
  bool peek(std::string_view lit) const { return match(lit) != std::string_view::npos; }
  bool accept(std::string_view lit) {
    const size_t end = match(lit);
    if (end == std::string_view::npos) return false;
    p_ = end;
    return true;
  }
  // A decimal number (an optional "-" then digits) of at most 18 digits, blanks around it passed over.
  std::optional<int64_t> number() {
    size_t q = p_;
    while (q < s_.size() && isBlank(s_[q])) ++q;
    bool neg = q < s_.size() && s_[q] == '-';
    if (neg) ++q;
    size_t start = q;
    while (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) ++q;
    if (q == start || q - start > 18) return std::nullopt;
    int64_t v = std::stoll(std::string(s_.substr(start, q - start)));
    p_ = q;
    return neg ? -v : v;
  }
  // "#" text "#": the text runs to the next "#".
  std::optional<std::string> quoted() {
    if (!accept("#")) return std::nullopt;
    size_t end = s_.find('#', p_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string v(s_.substr(p_, end - p_));
    p_ = end + 1;
    return v;
  }
  // "#" text, up to where `closing` (which starts with "#") follows; the text may hold "#".
  std::optional<std::string> quotedUntil(std::string_view closing) {
    if (!accept("#")) return std::nullopt;
    size_t end = s_.find(closing, p_);
    if (end == std::string_view::npos) return std::nullopt;
    std::string v(s_.substr(p_, end - p_));
    p_ = end + 1;
    return v;
  }
  void skipBlanks() {
    while (p_ < s_.size() && (isBlank(s_[p_]) || s_[p_] == '\r' || s_[p_] == '\n')) ++p_;
  }
  // An identifier: letters, digits and "_".
  std::string word() {
    size_t q = p_;
    while (q < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[q])) || s_[q] == '_')) ++q;
    std::string w(s_.substr(p_, q - p_));
    p_ = q;
    return w;
  }

 private:
  // Where `lit` ends when it matches at the current place, else npos.
  size_t match(std::string_view lit) const {
    size_t q = p_;
    while (q < s_.size() && isBlank(s_[q])) ++q;
    size_t k = 0;
    while (k < lit.size() && lit[k] == ' ') ++k;
    while (k < lit.size()) {
      if (lit[k] == ' ') {
        if (q >= s_.size() || !isBlank(s_[q])) return std::string_view::npos;
        while (q < s_.size() && isBlank(s_[q])) ++q;
        while (k < lit.size() && lit[k] == ' ') ++k;
        continue;
      }
      if (q >= s_.size() || s_[q] != lit[k]) return std::string_view::npos;
      ++q;
      ++k;
    }
    return q;
  }

  std::string_view s_;
  size_t p_ = 0;
};

// "(" [#c#{,#c#}] ")" with every code one of `allowed`.
std::optional<std::vector<std::string>> codeList(Reader& r, const std::vector<std::string>& allowed, bool blanks) {
  if (!r.accept("(")) return std::nullopt;
  std::vector<std::string> out;
  if (blanks) r.skipBlanks();
  if (r.accept(")")) return out;
  for (;;) {
    if (blanks) r.skipBlanks();
    auto v = r.quoted();
    if (!v) return std::nullopt;
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), *v) == allowed.end()) return std::nullopt;
    out.push_back(std::move(*v));
    if (blanks) r.skipBlanks();
    if (r.accept(")")) return out;
    if (!r.accept(",")) return std::nullopt;
  }
}

bool isoDate(const std::string& s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  int m = std::stoi(s.substr(5, 2)), d = std::stoi(s.substr(8, 2));
  return m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// An emptied date picker writes an empty date: no bound on that side.
bool isoDateOrEmpty(const std::string& s) { return s.empty() || isoDate(s); }

// Days since 1970-01-01 and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

std::string civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m, d);
  return buf;
}

std::string nextDay(const std::string& iso) {
  return civilFromDays(daysFromCivil(std::stoll(iso.substr(0, 4)), static_cast<unsigned>(std::stoi(iso.substr(5, 2))),
                                     static_cast<unsigned>(std::stoi(iso.substr(8, 2)))) + 1);
}

// " and <col> in (select <col> from <table> where <name> = #x# and company_id = N)"; the blank
// run before the value is as the form writes it.
std::optional<std::string> lookupCondition(Reader& r, const std::string& col, const std::string& table,
                                           const std::string& nameCol, std::string_view eq, int64_t company) {
  if (!r.accept(" and i." + col + " in (select " + col + " from " + table + " where " + nameCol + std::string(eq)))
    return std::nullopt;
  // A name chosen from the list may hold "#": it runs to the company condition.
  auto v = r.quotedUntil("# and company_id = ");
  if (!v || !r.accept(" and company_id = ")) return std::nullopt;
  auto c = r.number();
  if (!c || *c != company || !r.accept(")")) return std::nullopt;
  return v;
}

// The optional location condition of a restricted employee.
bool location(Reader& r, StockFilter& f) {
  if (!r.accept(" and sclocation_id2 = ")) return true;
  auto l = r.number();
  if (!l) return false;
  f.location = *l;
  return true;
}

}  // namespace

const std::vector<std::string>& listingColumns() {
  static const std::vector<std::string> cols = {
      "item_name", "item_barcode", "serial_number", "item_id", "category_name", "subcategory_name",
      "itemtemplate_name", "SoldOn", "SimpleItems", "stkdate", "custname", "jobnumber", "SubLocation",
      "respperson_name", "Stock_item_Flag", "Origin_Location", "Store_Location", "Item_type", "carbon_footprint",
      "weight", "uom", "Grade", "r2cosmeticdescription", "R2ProductFunctionality", "R2V3Verbage", "manufacturer",
      "MMID", "part_number", "scrapdate", "custaddress", "AutomatedTestResults", "ManualTestResults",
      "ItemDeductions", "n_company", "Deductions", "SoldAmount", "SaleStatus", "itemtemplate_id", "Datawipe",
      "category_id", "subcategory_id", "sclocation_id", "sclocation_id2", "SoldDate", "tareweight",
      "tareweightuom", "DataSanitizationStatus"};
  return cols;
}

std::string sortColumn(std::string_view requested) {
  for (const auto& c : listingColumns())
    if (data::iequals(c, requested)) return c;
  return "Item_id";
}

namespace {

// The value of a serial or barcode search: everything between the first and the last "#" (a
// scanned value may hold "#"), then the optional location condition. Blanks around the value are
// not part of it.
bool searchValue(Reader& r, StockFilter& f, std::string& value) {
  if (!r.accept("#")) return false;
  const std::string_view rest = r.rest();
  static constexpr std::string_view kLocation = "# and sclocation_id2 = ";
  size_t close = rest.rfind(kLocation);
  if (close != std::string_view::npos) {
    Reader tail(rest.substr(close + kLocation.size()));
    auto l = tail.number();
    if (l && tail.done()) f.location = *l;
    else close = std::string_view::npos;
  }
  if (close == std::string_view::npos) {
    if (rest.empty() || rest.back() != '#') return false;
    close = rest.size() - 1;
  }
  value = std::string(data::trimmed(rest.substr(0, close)));
  return true;
}

std::optional<StockFilter> refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return std::nullopt;
}

}  // namespace

std::optional<StockFilter> parseWhereFragment(std::string_view text, std::string* why) {
  static const std::string kUnreadable =
      "The stock filter could not be read, so nothing was listed. Check the search and job boxes and refresh the grid.";
  Reader r(text);
  StockFilter f;
  if (!r.accept(" and i.company_id = ")) return refuse(why, kUnreadable);
  auto company = r.number();
  if (!company) return refuse(why, kUnreadable);
  f.company = *company;

  if (r.accept(" and serial_number = ")) {
    f.kind = StockFilter::Kind::Serial;
    if (!searchValue(r, f, f.serial)) return refuse(why, kUnreadable);
    return f;
  }
  if (r.accept(" and item_barcode = ")) {
    f.kind = StockFilter::Kind::Barcode;
    if (!searchValue(r, f, f.barcode)) return refuse(why, kUnreadable);
    return f;
  }
  if (r.accept(" and item_barcode in ")) {
    auto list = codeList(r, {}, true);
    if (!list) return refuse(why, "A scanned barcode could not be read (a barcode holding \"#\"?): nothing was listed.");
    f.kind = StockFilter::Kind::BarcodeList;
    for (auto& b : *list) f.barcodes.emplace_back(data::trimmed(b));
    if (!location(r, f) || !r.done()) return refuse(why, kUnreadable);
    return f;
  }

  static const std::vector<std::string> kStatuses = {"Y", "S", "D", "N"};
  static const std::vector<std::string> kTypes = {"S", "C", "R", "P", "V", "A"};
  static const std::vector<std::string> kGrades = {"AA", "A", "B", "C", "D", "E", "U"};
  if (!r.accept(" and stock_item_flag in ")) return refuse(why, kUnreadable);
  auto statuses = codeList(r, kStatuses, false);
  if (!statuses || !r.accept(" and item_type in ")) return refuse(why, kUnreadable);
  auto types = codeList(r, kTypes, false);
  if (!types) return refuse(why, kUnreadable);
  f.statuses = std::move(*statuses);
  f.types = std::move(*types);

  if (r.peek(" and i.category_id")) {
    f.category = lookupCondition(r, "category_id", "category", "category_name", " = ", f.company);
    if (!f.category) return refuse(why, kUnreadable);
    if (r.peek(" and i.subcategory_id")) {
      f.subcategory = lookupCondition(r, "subcategory_id", "subcategory", "subcategory_name", " = ", f.company);
      if (!f.subcategory) return refuse(why, kUnreadable);
    }
    if (r.peek(" and i.itemtemplate_id")) {
      f.itemTemplate = lookupCondition(r, "itemtemplate_id", "itemtemplate", "itemtemplate_name", " =  ", f.company);
      if (!f.itemTemplate) return refuse(why, kUnreadable);
    }
  }

  bool dated = false;
  for (const char* col : {"stockadded_on", "destroydate", "solddate"}) {
    const std::string c = col;
    if (!r.accept(" and " + c + " >= ")) continue;
    auto from = r.quoted();
    if (!from || !r.accept(" and " + c + " <= ")) return refuse(why, kUnreadable);
    auto to = r.quoted();
    if (!to || !isoDateOrEmpty(*from) || !isoDateOrEmpty(*to)) return refuse(why, "A date of the filter is not a date.");
    f.dateField = c;
    f.from = *from;
    f.to = *to;
    dated = true;
    break;
  }
  if (!dated) return refuse(why, kUnreadable);

  if (r.accept(" and jobnumber = ")) {
    const size_t at = r.pos();
    f.job = r.number();
    // What follows the number must be the next condition, else the job box held more than a number.
    if (!f.job || !(r.peek(" and grade_abbreviation in ") || r.peek(" and sclocation_id2 = ") ||
                    r.peek("and item_id ") || r.peek(" Order by "))) {
      std::string typed(text.substr(at));
      const size_t stop = typed.find(" Order by ");
      typed = std::string(data::trimmed(typed.substr(0, stop)));
      return refuse(why, "The job number must be a whole number: \"" + typed + "\"");
    }
  }
  if (r.accept(" and grade_abbreviation in ")) {
    auto g = codeList(r, kGrades, false);
    if (!g || g->empty()) return refuse(why, kUnreadable);
    f.grades = std::move(*g);
  }
  if (!location(r, f)) return refuse(why, kUnreadable);
  if (r.accept("and item_id in (select item_id2 from compounditem)")) f.members = StockFilter::Members::InsideOnly;
  else if (r.accept("and item_id not in (select item_id2 from compounditem)"))
    f.members = StockFilter::Members::OutsideOnly;

  if (!r.accept(" Order by ")) return refuse(why, kUnreadable);
  const std::string field = r.word();
  if (r.accept(" Desc")) f.descending = true;
  else if (r.accept(" Asc")) f.descending = false;
  else return refuse(why, kUnreadable);
  if (!r.done()) return refuse(why, kUnreadable);
  f.sortField = sortColumn(field);
  return f;
}

namespace {

// The listing's select list: each column's name and the expression it is read from, in the
// order of listingColumns(). Sorting uses the expression: a bare name such as "weight" is a
// column of both item and itemtemplate, which SQLite refuses as ambiguous.
std::vector<std::pair<std::string, std::string>> selectList(data::Backend backend) {
  const bool pg = backend == data::Backend::PostgreSQL;
  const std::string deductionList =
      std::string(pg ? "(SELECT string_agg(dd.deduction_description, ', ')" : "(SELECT group_concat(dd.deduction_description, ', ')") +
      " FROM item_deductions d JOIN deduction_description dd ON dd.deduction_description_id = d.deduction_description_id "
      "WHERE d.item_id = i.item_id)";
  const std::vector<std::string> exprs = {
      "i.item_name", "i.item_barcode", "i.serial_number", "i.item_id", "c.category_name", "s.subcategory_name",
      "t.itemtemplate_name", "CAST(i.solddate AS VARCHAR(10))",
      "(SELECT COUNT(*) FROM compounditem ci WHERE ci.item_id = i.item_id)", "CAST(i.stockadded_on AS VARCHAR(10))",
      "cu.customer_name", "i.jobnumber", "sl.sublocation_name", "r.respperson_name",
      "CASE i.stock_item_flag WHEN 'Y' THEN 'In Stock' WHEN 'S' THEN 'Sold' WHEN 'D' THEN 'Scrapped' "
      "WHEN 'N' THEN 'Unavailable' ELSE i.stock_item_flag END",
      "lo.sclocation_name", "ls.sclocation_name",
      "CASE i.item_type WHEN 'S' THEN 'Simple' WHEN 'C' THEN 'Composite' WHEN 'R' THEN 'Compound' "
      "WHEN 'P' THEN 'Placeholder' WHEN 'A' THEN 'Assay' WHEN 'V' THEN 'Service' ELSE i.item_type END",
      "i.carbon_footprint", "i.weight", "i.uom", "i.grade_abbreviation", "i.r2cosmeticdescription",
      "i.r2productfunctionality", "i.r2v3verbage", "i.manufacturer", "i.mmid", "i.part_number",
      "CAST(i.destroydate AS VARCHAR(10))", "cu.customer_address",
      "CASE WHEN EXISTS (SELECT 1 FROM brevane_testresults b WHERE b.item_id = i.item_id) THEN 'Y' ELSE 'N' END",
      "CASE WHEN EXISTS (SELECT 1 FROM manual_testresults m WHERE m.item_id = i.item_id) THEN 'Y' ELSE 'N' END",
      deductionList, "COALESCE(cu.n_company, cu.customer_name)",
      "CASE WHEN EXISTS (SELECT 1 FROM item_deductions d2 WHERE d2.item_id = i.item_id) THEN 'Y' ELSE 'N' END",
      "i.soldamount", "i.salestatus", "i.itemtemplate_id", "i.datawipe", "i.category_id", "i.subcategory_id",
      "i.sclocation_id", "i.sclocation_id2", "CAST(i.solddate AS VARCHAR(10))", "i.tareweight", "i.tareweightuom",
      "i.datasanitizationstatus"};
  const auto& names = listingColumns();
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t k = 0; k < names.size(); ++k) out.emplace_back(names[k], exprs.at(k));
  return out;
}

ListingSql listingStatement(const std::optional<StockFilter>& filter, data::Backend backend) {
  const auto columns = selectList(backend);
  ListingSql out;
  out.sql = "SELECT ";
  for (size_t k = 0; k < columns.size(); ++k) out.sql += (k ? ", " : "") + columns[k].second + " AS " + columns[k].first;
  out.sql +=
      " FROM item i "
      "LEFT JOIN category c ON c.category_id = i.category_id "
      "LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id "
      "LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id "
      "LEFT JOIN customer cu ON cu.customer_id = i.customer_id "
      "LEFT JOIN sc_sublocation sl ON sl.sc_sublocation_id = i.sc_sublocation_id "
      "LEFT JOIN respperson r ON r.respperson_id = i.respperson_id "
      "LEFT JOIN sclocation lo ON lo.sclocation_id = i.sclocation_id "
      "LEFT JOIN sclocation ls ON ls.sclocation_id = i.sclocation_id2 "
      "WHERE i.deleted <> 'Y' AND i.company_id = :company_id";

  auto& b = out.binds;
  // Nothing to list: no row can match, and the result still has the columns.
  const bool empty = !filter || (filter->kind == StockFilter::Kind::Filter &&
                                 (filter->statuses.empty() || filter->types.empty())) ||
                     (filter->kind == StockFilter::Kind::BarcodeList && filter->barcodes.empty());
  if (empty) {
    b.emplace_back("company_id", data::Value(0LL));
    out.sql += " AND 1 = 0";
    return out;
  }
  const StockFilter& f = *filter;
  b.emplace_back("company_id", data::Value(static_cast<long long>(f.company)));
  auto list = [&](const std::string& col, const std::vector<std::string>& values, const std::string& prefix) {
    std::string s = " AND " + col + " IN (";
    for (size_t k = 0; k < values.size(); ++k) {
      const std::string name = prefix + std::to_string(k);
      s += (k ? ", :" : ":") + name;
      b.emplace_back(name, data::Value(values[k]));
    }
    out.sql += s + ")";
  };
  if (f.location) {
    out.sql += " AND i.sclocation_id2 = :location";
    b.emplace_back("location", data::Value(static_cast<long long>(*f.location)));
  }
  switch (f.kind) {
    case StockFilter::Kind::Serial:
      out.sql += " AND i.serial_number = :serial";
      b.emplace_back("serial", data::Value(f.serial));
      return out;
    case StockFilter::Kind::Barcode:
      out.sql += " AND i.item_barcode = :barcode";
      b.emplace_back("barcode", data::Value(f.barcode));
      return out;
    case StockFilter::Kind::BarcodeList:
      list("i.item_barcode", f.barcodes, "bc");
      return out;
    case StockFilter::Kind::Filter:
      break;
  }
  list("i.stock_item_flag", f.statuses, "st");
  list("i.item_type", f.types, "ty");
  if (f.category) {
    out.sql += " AND c.category_name = :category_name";
    b.emplace_back("category_name", data::Value(*f.category));
    if (f.subcategory) {
      out.sql += " AND s.subcategory_name = :subcategory_name";
      b.emplace_back("subcategory_name", data::Value(*f.subcategory));
    }
    if (f.itemTemplate) {
      out.sql += " AND t.itemtemplate_name = :itemtemplate_name";
      b.emplace_back("itemtemplate_name", data::Value(*f.itemTemplate));
    }
  }
  // The column is a date; the range is taken up to the start of the day after "to", so that the
  // whole last day counts whatever the stored time of day.
  if (!f.from.empty()) {
    out.sql += " AND i." + f.dateField + " >= :date_from";
    b.emplace_back("date_from", data::Value(f.from));
  }
  if (!f.to.empty()) {
    out.sql += " AND i." + f.dateField + " < :date_after";
    b.emplace_back("date_after", data::Value(nextDay(f.to)));
  }
  if (f.job) {
    out.sql += " AND i.jobnumber = :jobnumber";
    b.emplace_back("jobnumber", data::Value(static_cast<long long>(*f.job)));
  }
  if (!f.grades.empty()) list("i.grade_abbreviation", f.grades, "gr");
  if (f.members == StockFilter::Members::InsideOnly)
    out.sql += " AND i.item_id IN (SELECT item_id2 FROM compounditem WHERE company_id = :company_id)";
  else if (f.members == StockFilter::Members::OutsideOnly)
    out.sql += " AND i.item_id NOT IN (SELECT item_id2 FROM compounditem WHERE company_id = :company_id)";
  const std::string col = sortColumn(f.sortField);
  const std::string dir = f.descending ? " DESC" : " ASC";
  std::string expr = "i.item_id";
  for (const auto& [name, e] : columns)
    if (data::iequals(name, col)) expr = e;
  out.sql += " ORDER BY " + expr + dir;
  if (expr != "i.item_id") out.sql += ", i.item_id" + dir;
  return out;
}

}  // namespace

ListingSql listingSql(const std::optional<StockFilter>& filter, data::Backend backend) {
  ListingSql out = listingStatement(filter, backend);
  // The count needs the conditions only: no listed columns, no order, and the joins only when a
  // condition names their tables. An index covers the usual conditions, so counting a whole
  // register reads no item rows.
  const size_t where = out.sql.find(" WHERE i.deleted");
  const size_t order = out.sql.rfind(" ORDER BY ");
  const std::string conditions =
      out.sql.substr(where, order == std::string::npos || order < where ? std::string::npos : order - where);
  std::string from = " FROM item i";
  if (conditions.find("c.category_name") != std::string::npos)
    from += " LEFT JOIN category c ON c.category_id = i.category_id";
  if (conditions.find("s.subcategory_name") != std::string::npos)
    from += " LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id";
  if (conditions.find("t.itemtemplate_name") != std::string::npos)
    from += " LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id";
  out.countSql = "SELECT COUNT(*)" + from + conditions;
  return out;
}

}  // namespace db::stock

namespace db {
namespace {

// The one-letter codes of `text` that are among `allowed` (a text such as "Y", "Y,S" or
// "('Y','S')"); every allowed code when it names none.
std::vector<std::string> codesOf(const std::string& text, std::string_view allowed) {
  std::vector<std::string> out;
  for (char c : text)
    if (allowed.find(c) != std::string_view::npos && std::find(out.begin(), out.end(), std::string(1, c)) == out.end())
      out.emplace_back(1, c);
  if (out.empty())
    for (char c : allowed) out.emplace_back(1, c);
  return out;
}

std::optional<std::string> nameOrNothing(const std::string& text) {
  std::string t(data::trimmed(text));
  if (t.empty()) return std::nullopt;
  return t;
}

// The older call: the conditions as separate values. An empty value adds no condition.
stock::StockFilter filterFromValues(data::ProcContext& ctx) {
  stock::StockFilter f;
  f.company = ctx.in("company_id").isNull() ? 0 : ctx.inInt("company_id");
  const std::string barcode(data::trimmed(ctx.inText("Item_barcode")));
  if (!barcode.empty()) {
    f.kind = stock::StockFilter::Kind::Barcode;
    f.barcode = barcode;
    return f;
  }
  f.statuses = codesOf(ctx.inText("stockitemflag"), "YSDN");
  f.types = codesOf(ctx.inText("item_type"), "SCRPAV");
  f.category = nameOrNothing(ctx.inText("category_name"));
  if (f.category) {
    f.subcategory = nameOrNothing(ctx.inText("subcategory_name"));
    f.itemTemplate = nameOrNothing(ctx.inText("itemtemplate_name"));
  }
  f.from = proc::isoDay(ctx.inText("fromdate")).value_or("");
  f.to = proc::isoDay(ctx.inText("todate")).value_or("");
  if (!ctx.in("jobno").isNull() && ctx.inInt("jobno") > 0) f.job = ctx.inInt("jobno");
  const std::string sortBy(data::trimmed(ctx.inText("sortby")));
  f.sortField = stock::sortColumn(sortBy.empty() ? "Item_id" : sortBy);
  f.descending = !data::iequals(data::trimmed(ctx.inText("ascdesc")), "A");
  return f;
}

// Sets the listing's rows. SQLite plans a statement for its whole result: newest first, with a
// filter that keeps much of a company's register (every date, say), it sorts every matching row
// before the first page shows, which takes as long as reading them all. Walking the company's
// items in id order (its index on company and id) needs no sort and yields the first page after
// about a page of rows divided by the share of the company's items that match; sorting costs
// several times a walk step for every matching row. The count, which the pager shows anyway, and
// the company's item count tell which way is cheaper. The rows are the same either way.
void setListingRows(data::ProcContext& ctx, const std::optional<stock::StockFilter>& filter) {
  stock::ListingSql q = stock::listingSql(filter, ctx.conn.backend());
  const bool byId = q.sql.ends_with(" ORDER BY i.item_id DESC") || q.sql.ends_with(" ORDER BY i.item_id ASC");
  if (ctx.conn.backend() == data::Backend::SQLite && filter && filter->kind == stock::StockFilter::Kind::Filter &&
      byId) {
    // Walking costs about page * all / matching steps, sorting about 5 steps per matching row: the
    // walk is cheaper once matching^2 > (page / 5) * all, a page being 256 rows.
    constexpr int64_t kSortedAlwaysBelow = 1000;   // rows that sort in a few milliseconds
    constexpr int64_t kPageOverSortCost = 50;
    const int64_t matching = ctx.conn.select(q.countSql, q.binds).rows.at(0).at(0).asInt64();
    q.countSql = "SELECT " + std::to_string(matching);   // counted once: the pager asks for it
    if (matching >= kSortedAlwaysBelow) {
      const int64_t all = ctx.conn
                              .select("SELECT COUNT(*) FROM item WHERE company_id = :company_id",
                                      {{"company_id", data::Value(static_cast<long long>(filter->company))}})
                              .rows.at(0).at(0).asInt64();
      if (matching * matching >= kPageOverSortCost * all) {
        const size_t from = q.sql.find(" FROM item i LEFT JOIN ");
        if (from != std::string::npos) q.sql.insert(from + std::string(" FROM item i").size(), " INDEXED BY ix_item_company_item");
      }
    }
  }
  // The whole register may match: the caller reads the rows it shows.
  ctx.setRowsOf(std::move(q.sql), std::move(q.binds), std::move(q.countSql));
}

// The listing: the filter stored under `guid` by Maintain Stock. A fragment that does not parse is
// refused with a message; a stored company must agree with the fragment's, and an unknown GUID
// lists nothing. Without a GUID the conditions come as separate values (the older call).
void fetchItemWithConditions(data::ProcContext& ctx) {
  if (std::string(data::trimmed(ctx.inText("guid"))).empty() && !ctx.in("company_id").isNull()) {
    setListingRows(ctx, filterFromValues(ctx));
    return;
  }
  data::RowSet stored = ctx.conn.select(
      "SELECT wherecond, company_id FROM unigui_wherecondition WHERE guid = :guid "
      "ORDER BY unigui_wherecondition_id DESC",
      {{"guid", ctx.in("guid")}});
  std::optional<stock::StockFilter> filter;
  if (!stored.rows.empty()) {
    std::string why;
    filter = stock::parseWhereFragment(stored.rows[0][0].asString(), &why);
    // The user is told why the grid stays empty, rather than shown a grid that looks like no stock.
    if (!filter) throw data::DatabaseError(why);
    const data::Value& company = stored.rows[0][1];
    if (!company.isNull() && company.asInt64() != filter->company) filter.reset();
  }
  setListingRows(ctx, filter);
}

// The item finder: items of the company whose serial, name or barcode equals ("E") or contains
// (anything else) the search text, with the barcode of the compound holding each.
void fetchItemsLike(data::ProcContext& ctx) {
  static const std::vector<std::string> kFields = {"Serial_Number", "Item_Name", "Item_Barcode"};
  std::string field;
  for (const auto& f : kFields)
    if (data::iequals(f, ctx.inText("searchfield"))) field = f;
  const std::string value = ctx.inText("searchvalue");
  std::string cond;
  data::Binds binds{{"company_id", ctx.in("company_id")}};
  if (field.empty() || value.empty()) {
    cond = "1 = 0";
  } else if (data::iequals(ctx.inText("searchtype"), "E")) {
    cond = "i." + field + " = :searchvalue";
    binds.emplace_back("searchvalue", data::Value(value));
  } else {
    // The text is matched literally: LIKE's wildcards in it are escaped.
    std::string pattern = "%";
    for (char c : value) {
      if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
      pattern.push_back(c);
    }
    pattern.push_back('%');
    cond = "i." + field + " LIKE :pattern ESCAPE '\\'";
    binds.emplace_back("pattern", data::Value(pattern));
  }
  ctx.setRows(ctx.conn.select(
      "SELECT i.item_name, i.item_barcode, i.serial_number, "
      "COALESCE((SELECT MIN(p.item_barcode) FROM compounditem ci JOIN item p ON p.item_id = ci.item_id "
      "WHERE ci.item_id2 = i.item_id), '') AS componditembarcode "
      "FROM item i WHERE i.company_id = :company_id AND i.deleted <> 'Y' AND " + cond +
      " ORDER BY i.item_id DESC LIMIT 1000",
      binds));
}

}  // namespace

void registerStockListingProcedures(data::ProcedureCatalog& cat) {
  using namespace proc;
  add(cat, "UNIGUI_usp_fetch_item_with_conditions",
      {textIn("guid", 50), intIn("company_id"), textIn("category_name", 50), textIn("subcategory_name", 50),
       textIn("itemtemplate_name", 100), intIn("jobno"), textIn("stockitemflag", 20), textIn("item_type", 35),
       textIn("sortby", 50), textIn("ascdesc", 1), textIn("Item_barcode", 40), dateIn("fromdate"), dateIn("todate"),
       textInOut("outputparam", 500)},
      fetchItemWithConditions);
  add(cat, "UNIGUI_usp_fetch_items_like",
      {textIn("searchvalue", 40), textIn("searchfield", 15), textIn("searchtype", 1), intIn("company_id")},
      fetchItemsLike);
}

}  // namespace db
