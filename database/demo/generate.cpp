/*
 * Fills a database with benchmark tenants. For each tenant, makeTenant inserts a company, two
 * locations, a role, an admin employee, settings, a catalogue of 24 templates, 100 customers, 500
 * jobs and four customer groups. addItems then draws random item rows and hands them to an
 * ItemSink. On PostgreSQL the sink is CopySink, which streams the rows through COPY on a second
 * connection, so the tenant rows must be committed before it starts. On other backends InsertSink
 * inserts through the open transaction. Large runs drop the item indexes during the load, and
 * afterwards addSales derives sales from the sold items.
 */
#include "database/demo/generate.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/passwords.h"
#include "database/schema.h"

namespace db {
namespace {

using data::Value;

// Both sinks use this column order. addItems must build every row from exactly these 24 values in
// this order, and CopySink builds its COPY column list from it.
const std::vector<std::string> kItemColumns = {
    "company_id", "item_barcode", "item_name", "serial_number", "category_id", "subcategory_id",
    "itemtemplate_id", "item_type", "stock_item_flag", "sclocation_id", "sclocation_id2", "respperson_id",
    "customer_id", "jobnumber", "stockadded_on", "solddate", "destroydate", "weight", "uom", "soldamount",
    "carbon_footprint", "grade_abbreviation", "datawipe", "manufacturer"};

// Where generated item rows go.
class ItemSink {
 public:
  virtual ~ItemSink() = default;
  // Rows arrive in kItemColumns order. finish must be called once after the last add so that
  // buffered rows reach the database.
  virtual void add(std::vector<Value> row) = 0;
  virtual void finish() = 0;
};

// Writes through the caller's connection, so the rows belong to the transaction that generate
// holds open.
class InsertSink : public ItemSink {
 public:
  // One row per statement: the statement is prepared once and binding stays cheapest per row.
  explicit InsertSink(data::Connection& conn) : ins_(conn, "item", kItemColumns, 1) {}
  void add(std::vector<Value> row) override { ins_.add(std::move(row)); }
  void finish() override { ins_.flush(); }

 private:
  BulkInsert ins_;
};

// PostgreSQL's COPY on a connection of its own: many times faster than INSERT statements.
class CopySink : public ItemSink {
 public:
  // Opens a separate connection and enters COPY IN mode at once. From then on this connection only
  // takes row data until finish ends the copy.
  explicit CopySink(const std::string& uri) : pg_(PQconnectdb(uri.c_str())) {
    if (PQstatus(pg_) != CONNECTION_OK) fail("connect");
    std::string sql = "COPY item (";
    for (size_t i = 0; i < kItemColumns.size(); ++i) sql += (i ? "," : "") + kItemColumns[i];
    sql += ") FROM STDIN";
    PGresult* r = PQexec(pg_, sql.c_str());
    bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    if (!ok) fail("COPY");
    // The buffer is reserved slightly above the flush threshold, so the row that crosses the
    // threshold usually needs no reallocation.
    buf_.reserve(kFlushBytes + 4096);
  }
  ~CopySink() override { PQfinish(pg_); }

  // Writes the row in COPY text format: fields separated by tabs and NULL written as \N.
  // Backslash, tab, newline and carriage return are escaped so they cannot split fields or rows;
  // for example, a value a<TAB>b is written as a\tb.
  void add(std::vector<Value> row) override {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) buf_ += '\t';
      if (row[i].isNull()) {
        buf_ += "\\N";
        continue;
      }
      for (char c : row[i].asString()) {
        switch (c) {
          case '\\': buf_ += "\\\\"; break;
          case '\t': buf_ += "\\t"; break;
          case '\n': buf_ += "\\n"; break;
          case '\r': buf_ += "\\r"; break;
          default: buf_ += c;
        }
      }
    }
    buf_ += '\n';
    // Rows are sent in chunks of about 1 MiB (kFlushBytes is 2^20 bytes), not one by one.
    if (buf_.size() >= kFlushBytes) send();
  }

  // Sends the remaining data, ends the copy and reads its result. The loaded rows count only if
  // the server reports PGRES_COMMAND_OK.
  void finish() override {
    send();
    if (PQputCopyEnd(pg_, nullptr) != 1) fail("COPY end");
    PGresult* r = PQgetResult(pg_);
    bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) fail("COPY");
  }

 private:
  static constexpr size_t kFlushBytes = 1 << 20;
  void send() {
    // An empty buffer skips the call, so calling finish right after a flush sends nothing extra.
    if (!buf_.empty() && PQputCopyData(pg_, buf_.data(), static_cast<int>(buf_.size())) != 1) fail("COPY data");
    buf_.clear();
  }
  [[noreturn]] void fail(const char* what) {
    throw data::DatabaseError(std::string("bench data ") + what + ": " + PQerrorMessage(pg_));
  }
  PGconn* pg_;
  std::string buf_;
};

// type is the one-letter category_type. weight and carbon are copied into every item made from the
// template.
struct TemplateInfo {
  int id, category, subcategory;
  std::string name;
  char type;
  double weight, carbon;
};

// Holds the ids of the rows makeTenant created. locations[0] is the main warehouse and is also the
// employee's location. Each entry of jobs pairs a customer id with a job number.
struct Tenant {
  int company = 0;
  int locations[2] = {0, 0};
  int employee = 0;
  std::vector<TemplateInfo> templates;
  std::vector<std::pair<int, int>> jobs;   // customer, job number
};

int64_t insertId(data::Connection& conn, std::string_view sql, const data::Binds& binds, std::string_view idColumn) {
  return conn.insert(sql, binds, idColumn);
}

// Everything a tenant has besides its items.
Tenant makeTenant(data::Connection& conn, int n, const std::string& passwordHash, std::mt19937_64& rng) {
  // n appears only in names. The company, locations and other rows get their ids from the
  // database.
  Tenant t;
  t.company = static_cast<int>(insertId(conn, "INSERT INTO company (company_name) VALUES (:name)",
                                        {{"name", "Bench Tenant " + std::to_string(n)}}, "company_id"));
  const Value company = t.company;
  for (int l = 0; l < 2; ++l)
    t.locations[l] = static_cast<int>(insertId(conn,
        "INSERT INTO sclocation (company_id, sclocation_name, totalcolumns, totalrows, warehouse_levels) "
        "VALUES (:c, :name, 10, 10, 3)", {{"c", company}, {"name", l ? "Overflow Depot" : "Main Warehouse"}}, "sclocation_id"));
  int role = static_cast<int>(insertId(conn, "INSERT INTO roles (company_id, role_name) VALUES (:c, 'Administrator')",
                                       {{"c", company}}, "roles_id"));
  // The login is built from the generated company id, not from n.
  std::string email = "bench" + std::to_string(t.company) + "@zorv.example";
  t.employee = static_cast<int>(insertId(conn,
      "INSERT INTO respperson (company_id, respperson_name, e_first, e_last, e_email, passwor, e_rights, "
      "respperson_rights, restricted_item_access, emp_id, location) "
      "VALUES (:c, :name, 'Bench', :last, :email, :pw, 20, 20, 'N', 'Active', :loc)",
      {{"c", company}, {"name", "Bench Admin " + std::to_string(n)}, {"last", "Admin " + std::to_string(n)},
       {"email", email}, {"pw", passwordHash}, {"loc", t.locations[0]}}, "respperson_id"));
  // Gives the new employee the Administrator role inserted above.
  conn.execute("INSERT INTO employees_role (company_id, roles_id, respperson_id, role_desc) VALUES (:c, :r, :p, 'Administrator')",
               {{"c", company}, {"r", role}, {"p", t.employee}});
  conn.execute("INSERT INTO settings (company_id, audit_scrap_item_barcode) VALUES (:c, 'AUDIT')", {{"c", company}});

  static const char* cats[] = {"Computers", "Networking", "Phones", "Storage", "Monitors", "Services"};
  // Template k gets type types[k % 12]. k runs from 0 to 23 over 6 categories × 2 subcategories ×
  // 2 models, so the pattern repeats twice. Its weight is 1 + k % 9 and its carbon 10 × (1 + k %
  // 7); for example, k = 10 gives weight 2 and carbon 40.
  static const char types[] = {'S', 'S', 'C', 'S', 'S', 'R', 'S', 'P', 'S', 'A', 'V', 'S'};
  int k = 0;
  for (const char* cat : cats) {
    int category = static_cast<int>(insertId(conn, "INSERT INTO category (company_id, category_name) VALUES (:c, :n)",
                                             {{"c", company}, {"n", cat}}, "category_id"));
    for (int s = 0; s < 2; ++s) {
      std::string subName = std::string(cat) + " Group " + std::to_string(s + 1);
      int sub = static_cast<int>(insertId(conn,
          "INSERT INTO subcategory (company_id, category_id, subcategory_name) VALUES (:c, :cat, :n)",
          {{"c", company}, {"cat", category}, {"n", subName}}, "subcategory_id"));
      for (int m = 0; m < 2; ++m, ++k) {
        TemplateInfo ti{0, category, sub, subName + " Model " + std::to_string(m + 1), types[k % 12],
                        1.0 + static_cast<double>(k % 9), 10.0 * (1 + k % 7)};
        ti.id = static_cast<int>(insertId(conn,
            "INSERT INTO itemtemplate (company_id, category_id, subcategory_id, itemtemplate_name, category_type, weight, uom, carbon_footprint) "
            "VALUES (:c, :cat, :sub, :n, :t, :w, 'LBS', :cf)",
            {{"c", company}, {"cat", category}, {"sub", sub}, {"n", ti.name}, {"t", std::string(1, ti.type)},
             {"w", ti.weight}, {"cf", ti.carbon}}, "itemtemplate_id"));
        t.templates.push_back(std::move(ti));
      }
    }
  }
  // Customers are inserted 50 per statement, and their ids are then read back for this company in
  // id order.
  BulkInsert customers(conn, "customer", {"company_id", "customer_name", "customer_city", "carrier"}, 50);
  for (int c = 0; c < 100; ++c)
    customers.add({company, "Bench Customer " + std::to_string(c + 1), "Austin", c == 0 ? "Y" : "N"});
  customers.flush();
  data::RowSet ids = conn.select("SELECT customer_id FROM customer WHERE company_id = :c ORDER BY customer_id", {{"c", company}});
  BulkInsert jobs(conn, "vehicleschedule", {"company_id", "customer_id", "vehicleschedule_pickupdelivery", "vehicleschedule_date", "status"}, 50);
  std::uniform_int_distribution<int> pickDays(0, 1095);
  for (int j = 0; j < 500; ++j) {
    // Jobs cycle through the customers in id order, so 500 jobs over 100 customers give each
    // customer 5. Each job date is 0 to 1095 days before today.
    int customer = static_cast<int>(ids.rows[static_cast<size_t>(j) % ids.rows.size()][0].asInt64());
    jobs.add({company, customer, "P", isoDateFromToday(-pickDays(rng)), "O"});
  }
  jobs.flush();
  // A job's number is its event id.
  for (const auto& row : conn.select("SELECT customer_id, vehicleschedule_id FROM vehicleschedule WHERE company_id = :c "
                                     "ORDER BY vehicleschedule_id", {{"c", company}}).rows)
    t.jobs.emplace_back(static_cast<int>(row[0].asInt64()), static_cast<int>(row[1].asInt64()));
  // The dashboard's organisation tree: two customer groups per location, every customer in one.
  static const char* groupNames[] = {"North Hub", "South Hub", "East Hub", "West Hub"};
  // Groups 0 and 1 belong to the first location and groups 2 and 3 to the second, because the
  // location index is g / 2.
  int groupIds[4];
  for (int g = 0; g < 4; ++g)
    groupIds[g] = static_cast<int>(insertId(conn,
        "INSERT INTO custgroup (company_id, sclocation_id, custgroup_name) VALUES (:c, :l, :n)",
        {{"c", company}, {"l", t.locations[g / 2]}, {"n", groupNames[g]}}, "custgroup_id"));
  BulkInsert links(conn, "customer_group_link", {"company_id", "custgroup_id", "custgroup_name", "customer_id"}, 50);
  // Customer c goes to group c % 4, so the 100 customers split 25 to each group.
  for (size_t c = 0; c < ids.rows.size(); ++c) links.add({company, groupIds[c % 4], groupNames[c % 4], ids.rows[c][0]});
  links.flush();
  return t;
}

// The tenant's templates and jobs and the dates vector must not be empty, because each
// distribution's upper bound is its size minus 1.
void addItems(ItemSink& sink, const Tenant& t, int count, std::mt19937_64& rng, const std::vector<std::string>& dates) {
  static const char* grades[] = {"AA", "A", "B", "C", "D", "E", "U"};
  static const char* makers[] = {"Dellmont", "Lenara", "Cirrus", "Samsan", "Seaforth", "Viewline"};
  std::uniform_int_distribution<size_t> pickTemplate(0, t.templates.size() - 1), pickJob(0, t.jobs.size() - 1),
      pickDate(0, dates.size() - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  char barcode[24], serial[24];
  for (int n = 1; n <= count; ++n) {
    const TemplateInfo& ti = t.templates[pickTemplate(rng)];
    const auto& job = t.jobs[pickJob(rng)];
    int p = percent(rng);
    // The stock flag comes from one percent draw: 0–54 gives Y (55%), 55–74 gives S (20%), 75–84
    // gives D (10%) and 85–99 gives N (15%).
    const char* flag = p < 55 ? "Y" : p < 75 ? "S" : p < 85 ? "D" : "N";
    size_t added = pickDate(rng);
    // dates[0] is today and higher indexes lie further back. Halving the index therefore gives a
    // date between the added date and today; for example, added index 400 gives index 200.
    size_t later = added / 2;   // sold or scrapped after it was added
    // Barcodes are unique within a tenant: tenant 3's item 42 gets B3-00000042.
    std::snprintf(barcode, sizeof barcode, "B%d-%08d", t.company, n);
    // The serial is S followed by the low 40 bits of a draw as 10 hex digits. The draw happens for
    // every row, even when the serial goes unused, so the random stream stays the same for a given
    // seed.
    std::snprintf(serial, sizeof serial, "S%010llX", static_cast<unsigned long long>(rng() & 0xFFFFFFFFFFULL));
    // 70% of items go to the main warehouse, and both location columns get the same location.
    int location = t.locations[percent(rng) < 70 ? 0 : 1];
    // 80% of items get a grade, chosen among the seven grades by a second draw.
    const char* grade = percent(rng) < 80 ? grades[percent(rng) % 7] : nullptr;
    // Templates of type V or P get no serial. The sold date is set only for flag S and the destroy
    // date only for flag D, both from the later date. Items with flag S sell for 5 to 104. 30% of
    // items get datawipe Y. The braced list is evaluated left to right, which fixes the order of
    // the rng draws.
    sink.add({t.company, barcode, ti.name, ti.type == 'V' || ti.type == 'P' ? Value() : Value(serial),
              ti.category, ti.subcategory, ti.id, std::string(1, ti.type), flag, location, location, t.employee,
              job.first, job.second, dates[added], flag[0] == 'S' ? Value(dates[later]) : Value(),
              flag[0] == 'D' ? Value(dates[later]) : Value(), ti.weight, "LBS",
              flag[0] == 'S' ? Value(5.0 + percent(rng)) : Value(), ti.carbon, grade ? Value(grade) : Value(),
              percent(rng) < 30 ? "Y" : "N", makers[n % 6]});
  }
}

// One sale per sold item, as Sell Stock's finalising writes them: to the item's customer, by
// the tenant's employee, on the sold date, at the sold amount.
void addSales(data::Connection& conn, int company) {
  // Each sold item that has a customer and a sold date yields one sales row, whose guid is GEN-
  // followed by the item id.
  conn.execute("INSERT INTO sales (company_id, customer_id, respperson_id, sales_date, guid, totalvalue, totaltax) "
               "SELECT company_id, customer_id, respperson_id, solddate, 'GEN-' || CAST(item_id AS VARCHAR(20)), "
               "COALESCE(soldamount, 0), 0 FROM item WHERE company_id = :c AND stock_item_flag = 'S' "
               "AND solddate IS NOT NULL AND customer_id IS NOT NULL ORDER BY item_id",
               {{"c", company}});
  // Reads the item id back from the guid, taking the text after the 4-character prefix, so that
  // GEN-1234 joins to item 1234 and gets one sales line.
  conn.execute("INSERT INTO salestr (sales_id, company_id, item_id, salestr_value, salestr_tax, uom) "
               "SELECT s.sales_id, s.company_id, i.item_id, s.totalvalue, 0, 'Each' FROM sales s "
               "JOIN item i ON i.item_id = CAST(SUBSTR(s.guid, 5) AS INTEGER) "
               "WHERE s.company_id = :c AND s.guid LIKE 'GEN-%'",
               {{"c", company}});
}

struct IndexDef {
  std::string name, sql;
};

// Lists the item table's indexes together with the statements that create them. On PostgreSQL,
// indexes named like a constraint are left out. On SQLite, indexes with a NULL sql (the automatic
// ones) are skipped. The listed statements rebuild the indexes after loading.
std::vector<IndexDef> itemIndexes(data::Connection& conn) {
  std::vector<IndexDef> out;
  data::RowSet r = conn.backend() == data::Backend::PostgreSQL
      ? conn.select("SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' AND tablename = 'item' "
                    "AND indexname NOT IN (SELECT conname FROM pg_constraint)")
      : conn.select("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'item' AND sql IS NOT NULL");
  for (const auto& row : r.rows) out.push_back({row[0].asString(), row[1].asString()});
  return out;
}

}  // namespace

namespace {

// Tenant k gets counts[k] items.
BenchData generate(data::Connection& conn, const std::vector<int>& counts, uint64_t seed, int64_t rebuildIndexesFrom) {
  // Tenant k gets counts[k] items. The index rebuild depends on the total over all tenants.
  auto start = std::chrono::steady_clock::now();
  BenchData out;
  const int tenants = static_cast<int>(counts.size());
  int64_t total = 0;
  for (int c : counts) total += c;
  std::mt19937_64 rng(seed);
  std::vector<std::string> dates;
  // Builds 1096 date strings, where entry d is d days before today. All tenants share this list.
  for (int d = 0; d <= 1095; ++d) dates.push_back(isoDateFromToday(-d));
  const bool pg = conn.backend() == data::Backend::PostgreSQL;
  const std::string passwordHash = hashPassword(demo::kPassword);
  // For example, with a threshold of 100000, three tenants of 40000 items (120000 in total) get
  // their indexes dropped and rebuilt.
  const bool rebuildIndexes = total >= rebuildIndexesFrom;

  std::vector<Tenant> made;
  {
    data::Transaction tx(conn);
    ensureReferenceData(conn);
    for (int n = 0; n < tenants; ++n) made.push_back(makeTenant(conn, n + 1, passwordHash, rng));
    // After this commit on PostgreSQL, the index drops, the items and the sales take effect
    // without this transaction.
    if (pg) tx.commit();   // COPY runs on a connection of its own and must see these rows
    std::vector<IndexDef> indexes = rebuildIndexes ? itemIndexes(conn) : std::vector<IndexDef>{};
    for (const auto& ix : indexes) conn.execute("DROP INDEX " + ix.name);
    try {
      std::unique_ptr<ItemSink> sink;
      if (pg) sink = std::make_unique<CopySink>(conn.uri());
      else sink = std::make_unique<InsertSink>(conn);
      // All tenants are filled in order from one generator, so the same seed and counts give the
      // same rows.
      for (size_t k = 0; k < made.size(); ++k) {
        addItems(*sink, made[k], counts[k], rng, dates);
        out.companyIds.push_back(made[k].company);
      }
      sink->finish();
    } catch (...) {
      // On PostgreSQL the drops are already committed: put the indexes back before giving up.
      if (pg) for (const auto& ix : indexes) try { conn.execute(ix.sql); } catch (...) {}
      throw;
    }
    // The indexes are recreated only after every item is in. The sales are then derived from the
    // loaded items.
    for (const auto& ix : indexes) conn.execute(ix.sql);
    for (int company : out.companyIds) addSales(conn, company);
    // On other backends, everything from the reference data to the sales commits at once.
    if (!pg) tx.commit();
  }
  // ANALYZE refreshes the planner statistics after the bulk load.
  conn.execute("ANALYZE");
  out.items = total;
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

}  // namespace

BenchData generateBenchData(data::Connection& conn, int tenants, int itemsPerTenant, uint64_t seed,
                            int64_t rebuildIndexesFrom) {
  // Zero items per tenant is allowed. Each tenant still gets its catalogue, customers, jobs and
  // groups.
  if (tenants < 1 || itemsPerTenant < 0) throw std::invalid_argument("tenants must be 1 or more and items 0 or more");
  return generate(conn, std::vector<int>(static_cast<size_t>(tenants), itemsPerTenant), seed, rebuildIndexesFrom);
}

int generateMain(int argc, char** argv) {
  std::string uri;
  long long items = -1, tenants = -1;
  const char* usage = "usage: --uri URI --items N --tenants T   (N items in total over T tenants)\n";
  // Arguments come in flag and value pairs. A flag without a value, an unknown flag or a count
  // std::stoll cannot parse prints the usage and returns 2.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 >= argc) {
      std::fputs(usage, stderr);
      return 2;
    }
    std::string v = argv[++i];
    try {
      if (a == "--uri") uri = v;
      else if (a == "--items") items = std::stoll(v);
      else if (a == "--tenants") tenants = std::stoll(v);
      else throw std::invalid_argument(a);
    } catch (const std::exception&) {
      std::fputs(usage, stderr);
      return 2;
    }
  }
  // Allows at most 10000 tenants. The per-tenant count items / tenants must stay below 2000000000
  // so that it fits an int.
  if (uri.empty() || items < 0 || tenants < 1 || tenants > 10000 || items / tenants >= 2000000000LL) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    data::Connection conn(uri);
    // Creates the schema only in an empty database. Otherwise the tenants are added next to the
    // existing rows.
    if (databaseIsEmpty(conn)) createSchema(conn);
    int t = static_cast<int>(tenants);
    // Splits the items evenly and gives the remainder one each to the first tenants: 10 items over
    // 3 tenants gives 4, 3, 3.
    std::vector<int> counts(static_cast<size_t>(t), static_cast<int>(items / tenants));
    for (long long k = 0; k < items % tenants; ++k) ++counts[static_cast<size_t>(k)];
    // Uses the same seed 42 and index threshold 100000 as the defaults of generateBenchData.
    BenchData r = generate(conn, counts, 42, 100000);
    std::printf("generated %lld items over %d tenants in %.1f s; company ids:", static_cast<long long>(r.items), t, r.seconds);
    for (int id : r.companyIds) std::printf(" %d", id);
    std::printf("; log in as bench<company id>@zorv.example / %s\n", demo::kPassword);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate: %s\n", e.what());
    return 1;
  }
}

}  // namespace db
