/*
 * Turns an uploaded sheet into a table of its own for one company. The typed name is cleaned and
 * must start with Import_. physicalName maps it to import_c<company>_ followed by the rest in
 * lowercase, so equal names of different companies never collide. createAndFill creates one
 * VARCHAR(100) column per heading, records the table in import_tables and inserts the cleaned rows
 * inside one transaction. registeredTable finds the physical name by company and typed name, and
 * dropRegistered and selectAll use it; each table and column name goes through quoted.
 */
#include "database/import_tables.h"

#include <cctype>

#include "platform/data/value.h"

namespace db::imports {
namespace {

using data::DatabaseError;

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A name inside double quotes, quotes doubled: any heading is safe as a column name this way.
std::string quoted(std::string_view name) {
  // Doubles every quote inside the name: a"b becomes "a""b".
  std::string q = "\"";
  for (char c : name) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

constexpr std::string_view kPrefix = "Import_";

}  // namespace

// Removes square brackets and turns hyphens and spaces into underscores, keeping every other
// character. For example, [Unit Cost-2] becomes Unit_Cost_2.
std::string cleanName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '[' || c == ']') continue;
    out += (c == '-' || c == ' ') ? '_' : c;
  }
  return out;
}

std::string baseName(std::string_view fileName) {
  std::string out(fileName);
  // Removes every .xlsx anywhere in the name (case-sensitive). It then cuts at most one trailing
  // .xlsm or .xls in any case, only if something is left before it, and finally turns hyphens into
  // underscores. For example, Stock-List.XLS becomes Stock_List.
  for (std::size_t p; (p = out.find(".xlsx")) != std::string::npos;) out.erase(p, 5);
  // The other workbook extensions would end up inside the table name as well.
  for (std::string_view ext : {".xlsm", ".xls"})
    if (out.size() > ext.size() && data::iequals(std::string_view(out).substr(out.size() - ext.size()), ext)) {
      out.resize(out.size() - ext.size());
      break;
    }
  for (char& c : out)
    if (c == '-') c = '_';
  return out;
}

std::string checkedTableName(std::string_view typed) {
  const std::string name = cleanName(data::trimmed(typed));
  // The name is trimmed and cleaned first. It must then be longer than the prefix, at most
  // kMaxTableName long, start with Import_ in any case, and hold only letters, digits and
  // underscores.
  bool ok = name.size() > kPrefix.size() && name.size() <= kMaxTableName &&
            data::iequals(name.substr(0, kPrefix.size()), kPrefix);
  for (char c : name) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!ok)
    throw DatabaseError("The table name must start with \"Import_\", hold only letters, digits and \"_\" and have at "
                        "most " + std::to_string(kMaxTableName) + " characters: \"" + name + "\" cannot be used.");
  return name;
}

std::string physicalName(int64_t company, std::string_view tableName) {
  // Company 7 with Import_Stock gets import_c7_stock. The prefix length is cut without a check, so
  // the name must already have passed checkedTableName.
  return "import_c" + std::to_string(company) + "_" + lowerAscii(tableName.substr(kPrefix.size()));
}

void checkColumns(const std::vector<std::string>& columns) {
  if (columns.empty()) throw DatabaseError("The sheet has no column headings in its first row.");
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::string& c = columns[i];
    if (c.empty()) throw DatabaseError("Column " + std::to_string(i + 1) + " has no name left after cleaning.");
    if (c.size() > kMaxColumnBytes)
      throw DatabaseError("The column name \"" + c + "\" is longer than " + std::to_string(kMaxColumnBytes) +
                          " bytes: shorten the heading.");
    // A company_id column would make the table look like a tenant table and hide its rows.
    if (data::iequals(c, "company_id"))
      throw DatabaseError("The column name \"" + c + "\" is kept for the system: rename the heading.");
    // Headings are compared without regard to case, so Cost and COST count as the same column.
    for (std::size_t j = 0; j < i; ++j)
      if (data::iequals(columns[j], c))
        throw DatabaseError("The sheet has the column \"" + c + "\" twice: give every column its own heading.");
  }
}

// Removes commas, upper-cases ASCII, and raises lowercase Latin-1 letters in two-byte sequences
// that start with 0xC3 to their capitals. For example, é (C3 A9) becomes É (C3 89), and 1,200
// becomes 1200. All other bytes are copied unchanged.
std::string storedValue(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(cell[i]);
    if (c == ',') continue;
    if (c < 0x80) {
      out += static_cast<char>(std::toupper(c));
    } else if (c == 0xC3 && i + 1 < cell.size()) {
      // U+00E0..U+00FE (except the division sign) have their capitals 0x20 below.
      unsigned char n = static_cast<unsigned char>(cell[i + 1]);
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) n = static_cast<unsigned char>(n - 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(n);
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Counts UTF-8 characters by skipping continuation bytes of the form 10xxxxxx: É1 has 3 bytes but
// 2 characters.
std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Returns an empty string when the company has no table registered under that name.
std::string registeredTable(data::Connection& conn, int64_t company, std::string_view tableName) {
  const auto r = conn.select("SELECT physical_name FROM import_tables WHERE company_id = :c AND table_name = :n",
                             {{"c", company}, {"n", std::string(tableName)}});
  return r.rows.empty() ? std::string() : r.rows[0][0].asString();
}

// Returns false and changes nothing when the name is not registered. Otherwise it drops the
// physical table, if it still exists, and deletes its registry row.
bool dropRegistered(data::Connection& conn, int64_t company, std::string_view tableName) {
  const std::string physical = registeredTable(conn, company, tableName);
  if (physical.empty()) return false;
  conn.execute("DROP TABLE IF EXISTS " + quoted(physical));
  conn.execute("DELETE FROM import_tables WHERE company_id = :c AND table_name = :n",
               {{"c", company}, {"n", std::string(tableName)}});
  return true;
}

FillResult createAndFill(data::Connection& conn, int64_t company, const std::string& tableName,
                         const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
  checkColumns(columns);
  FillResult out;
  // physicalName assumes tableName has already passed checkedTableName.
  out.physical = physicalName(company, tableName);

  std::string ddl = "CREATE TABLE " + quoted(out.physical) + " (";
  std::string insert = "INSERT INTO " + quoted(out.physical) + " (";
  std::string values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ddl += (i ? ", " : "") + quoted(columns[i]) + " VARCHAR(100)";
    insert += (i ? ", " : "") + quoted(columns[i]);
    values += (i ? ", :v" : ":v") + std::to_string(i);
  }
  ddl += ")";
  insert += ") VALUES (" + values + ")";

  // The table creation, its registration and the row inserts all run inside this transaction,
  // which is committed only at the end.
  data::Transaction tx(conn);
  conn.execute(ddl);
  conn.execute("INSERT INTO import_tables (company_id, table_name, physical_name) VALUES (:c, :n, :p)",
               {{"c", company}, {"n", tableName}, {"p", out.physical}});
  data::Binds binds;
  // The binds v0 to vN-1 are built once and reused for every row; only their values change per
  // row.
  for (std::size_t i = 0; i < columns.size(); ++i) binds.emplace_back("v" + std::to_string(i), data::Value());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string error;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // Rows shorter than the headings are padded with empty strings, and cells beyond the last
      // heading are ignored.
      std::string v = i < rows[r].size() ? storedValue(rows[r][i]) : std::string();
      // Only the first over-long value of a row is reported. That row is skipped, while the other
      // rows are still inserted; the row number in the message is the 0-based index into rows.
      if (characters(v) > kMaxValueChars && error.empty())
        error = "the value of \"" + columns[i] + "\" has more than " + std::to_string(kMaxValueChars) + " characters";
      binds[i].second = data::Value(std::move(v));
    }
    if (!error.empty()) {
      out.errors.push_back("Error inserting row " + std::to_string(r) + ": " + error);
      continue;
    }
    conn.execute(insert, binds);
    ++out.inserted;
  }
  tx.commit();
  return out;
}

// An empty physical name, as registeredTable returns for an unknown table, yields an empty
// statement.
std::string selectAll(const std::string& physical) {
  return physical.empty() ? std::string() : "SELECT * FROM " + quoted(physical);
}

}  // namespace db::imports
