// Procedures of auditing by weight and of the audit-scrap pool.
//
// An audit breaks a weighed batch (the parent item) into child items. Children are booked one at a
// time (a single piece, or several pieces gathered into their template's linked compound) or
// staged under the audit's batch GUID and booked together when the audit is finished; finishing
// also books what is left of the batch's weight as one residual item into the company's pool and
// takes the batch out of stock. Every child carries its parent's id, so the parent's audited and
// remaining weights are always derived from what was booked.
//
// The pool is the company's compounded item whose barcode is settings.audit_scrap_item_barcode:
// residuals go in as its members (inbound), pieces come out as items whose parent is the pool
// (outbound), and the pool item's weight is what it holds.
//
// Every row is found within the caller's company: a procedure that names an employee takes the
// employee's company, one that names neither company nor employee takes the session's. Ids of
// another tenant are "not found" and change nothing. Writing procedures run in one transaction.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::DatabaseError;
using data::Value;

// Turns the result of data::trimmed into a std::string, so callers can compare it with == and join
// it into messages.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// Declares an in-out Float parameter with its third field left at 0.
// UNIGUI_usp_fetch_temp_audititem returns totweight through it.
ProcParamDecl floatInOut(std::string name) {
  return {std::move(name), FieldType::Float, 0, ParamDirection::InputOutput};
}

// The company of a procedure that is given none: the session's.
Value sessionCompany(data::ProcContext& ctx) {
  // Throws when the connection has no tenant or a non-positive one, so a procedure without a
  // company argument never runs unscoped.
  const auto& t = ctx.conn.tenant();
  if (!t || *t <= 0) throw DatabaseError("No company given.");
  return Value(static_cast<long long>(*t));
}

// The employee's company, which must also be the session's when the connection has one.
Value employeeCompany(data::ProcContext& ctx, const char* param) {
  // A null or non-positive employee id is rejected before the look-up. When the connection has no
  // tenant, the employee's own company is used as it is.
  const Value& resp = ctx.in(param);
  if (resp.isNull() || resp.asInt64() <= 0) throw DatabaseError("No employee given.");
  const int64_t company = companyOfEmployee(ctx.conn, resp);
  const auto& t = ctx.conn.tenant();
  if (t && *t != company) throw DatabaseError("Employee " + resp.asString() + " does not belong to this company.");
  return Value(static_cast<long long>(company));
}

// Returns the caller's value itself. It is rejected when null or non-positive, or when it differs
// from the session's tenant. Without a tenant, any positive id passes.
Value givenCompany(data::ProcContext& ctx) {
  const Value& c = ctx.in("company_id");
  if (c.isNull() || c.asInt64() <= 0) throw DatabaseError("No company given.");
  const auto& t = ctx.conn.tenant();
  if (t && *t != c.asInt64()) throw DatabaseError("Company " + c.asString() + " is not this session's company.");
  return c;
}

// Weights are stored and shown to the hundredth.
double rounded(double w) { return std::round(w * 100.0) / 100.0; }
// Adding 0.0 turns a negative zero into a plain zero, so formatFloat never shows "-0". For
// example, rounded(-0.001) is -0.0, and adding 0.0 makes it 0.0.
std::string weightText(double w) { return data::formatFloat(rounded(w) + 0.0); }

// A null weight counts as 0, so a missing weight passes only when zeroOk is set. NaN, infinities
// and negatives are always refused. The accepted weight comes back rounded to the hundredth.
double requireWeight(const Value& v, bool zeroOk) {
  const double w = v.isNull() ? 0.0 : v.asFloat();
  if (!std::isfinite(w)) throw DatabaseError("The weight is not a number.");
  if (w < 0 || (w == 0 && !zeroOk)) throw DatabaseError("The weight must be more than 0.");
  return rounded(w);
}

// The columns of an item row that an audit reads or copies onto the items it books. location and
// store hold sclocation_id and sclocation_id2.
struct Parent {
  Value id, location, store, sublocation, customer, job;
  std::string barcode, flag, uom;
  double weight = 0, tare = 0;
};

// `where` is pasted into the SQL as it stands, so callers pass fixed text and bind their values
// through `binds`. The company bind "c" is added to a copy of those binds. Deleted rows are
// skipped and only the first row is used. A null weight or tare reads as 0, and a null uom reads
// as "LBS".
std::optional<Parent> findParent(data::Connection& conn, const Value& company, const std::string& where,
                                 const data::Binds& binds) {
  data::Binds b = binds;
  b.emplace_back("c", company);
  auto r = conn.select("SELECT item_id, item_barcode, stock_item_flag, weight, tareweight, sclocation_id, sclocation_id2, "
                       "sc_sublocation_id, customer_id, jobnumber, uom FROM item "
                       "WHERE company_id = :c AND deleted <> 'Y' AND " + where, b);
  if (r.rows.empty()) return std::nullopt;
  const auto& row = r.rows[0];
  Parent p;
  p.id = row[0];
  p.barcode = row[1].asString();
  p.flag = row[2].asString();
  p.weight = row[3].isNull() ? 0.0 : row[3].asFloat();
  p.tare = row[4].isNull() ? 0.0 : row[4].asFloat();
  p.location = row[5];
  p.store = row[6];
  p.sublocation = row[7];
  p.customer = row[8];
  p.job = row[9];
  p.uom = row[10].isNull() ? "LBS" : row[10].asString();
  return p;
}

Parent parentByBarcode(data::Connection& conn, const Value& company, const std::string& rawBarcode) {
  // The trimmed barcode is used both for the look-up and in the error message.
  const std::string barcode = trimmed(rawBarcode);
  auto p = findParent(conn, company, "item_barcode = :b", {{"b", barcode}});
  if (!p) throw DatabaseError("Item " + barcode + " was not found.");
  return *p;
}

// An item taken apart by an audit must still be in stock.
void requireInStock(const Parent& p) {
  if (p.flag != "Y") throw DatabaseError("Item " + p.barcode + " is not in stock and cannot be audited.");
}

std::optional<Parent> poolOf(data::Connection& conn, const Value& company) {
  // No settings row, a null barcode or a blank barcode all mean "no pool". When a barcode is set,
  // the result is still empty if no undeleted item of the company carries it.
  auto r = conn.select("SELECT audit_scrap_item_barcode FROM settings WHERE company_id = :c", {{"c", company}});
  if (r.rows.empty() || r.rows[0][0].isNull() || trimmed(r.rows[0][0].asString()).empty()) return std::nullopt;
  return findParent(conn, company, "item_barcode = :b", {{"b", trimmed(r.rows[0][0].asString())}});
}

// type holds the template's category_type. templateSearch treats 'R' as a compound.
struct TemplateRow {
  Value id, category, subcategory, layout;
  std::string name, type;
  double weight = 0;
};

TemplateRow templateOf(data::Connection& conn, const Value& company, const Value& id) {
  // The template is looked up within the company, so a foreign id and an unknown id give the same
  // error. A null template weight reads as 0.
  if (id.isNull() || id.asInt64() <= 0) throw DatabaseError("No item template given.");
  auto r = conn.select("SELECT itemtemplate_id, category_id, subcategory_id, bclayout_id, itemtemplate_name, category_type, "
                       "weight FROM itemtemplate WHERE itemtemplate_id = :t AND company_id = :c",
                       {{"t", id}, {"c", company}});
  if (r.rows.empty()) throw DatabaseError("Item template " + id.asString() + " does not belong to this company.");
  const auto& row = r.rows[0];
  return {row[0], row[1], row[2], row[3], row[4].asString(), row[5].asString(),
          row[6].isNull() ? 0.0 : row[6].asFloat()};
}

// A job number is the company's job or nothing.
Value jobOf(data::Connection& conn, const Value& company, const Value& job) {
  // A null or zero job means "no job", and a null Value is returned. A positive job must be a
  // vehicleschedule row of the company.
  if (job.isNull() || job.asInt64() == 0) return Value();
  if (job.asInt64() < 0) throw DatabaseError("A job number cannot be negative.");
  requireOwned(conn, "Job", "vehicleschedule", "vehicleschedule_id", job, company);
  return job;
}

Value sublocationOf(data::Connection& conn, const Value& company, const Value& id, const Parent& parent) {
  // A missing or non-positive id falls back to the parent's sublocation, which may itself be null.
  if (id.isNull() || id.asInt64() <= 0) return parent.sublocation;
  requireOwned(conn, "Sublocation", "sc_sublocation", "sc_sublocation_id", id, company);
  return id;
}

// tpl and from are borrowed pointers that bookItem dereferences without a check. Both must be set
// and must outlive the call. An empty name takes the template's name, an empty special is stored
// as null, and a null tare is stored as 0.
struct NewItem {
  Value company, respperson, sublocation, job, parent, description, tare;
  const TemplateRow* tpl = nullptr;
  const Parent* from = nullptr;
  std::string name, flag = "Y", special;
  double weight = 0;
  int64_t pieces = 1;
};

// Books one item and gives it the barcode made from its own id (as an intake does), so that two
// audits running at once cannot pick the same one.
int64_t bookItem(data::Connection& conn, const NewItem& n) {
  // The per-process counter gives the row a unique temporary barcode until its id is known. For
  // example, the third booking for company 7 is inserted as "ZA-3-7".
  static int64_t stamp = 0;
  const std::string placeholder = "ZA-" + std::to_string(++stamp) + "-" + n.company.asString();
  const int64_t id = conn.insert(
      "INSERT INTO item (company_id, item_barcode, item_name, item_description, category_id, subcategory_id, "
      "itemtemplate_id, item_type, stock_item_flag, sclocation_id, sclocation_id2, sc_sublocation_id, respperson_id, "
      "customer_id, jobnumber, stockadded_on, weight, uom, tareweight, bclayout_id, piececount, parent_item_id, "
      "specialitem) VALUES (:c, :b, :name, :descr, :cat, :sub, :tpl, :type, :flag, :loc, :store, :subloc, :resp, "
      ":cust, :job, CURRENT_DATE, :w, :uom, :tare, :layout, :pieces, :parent, :special)",
      {{"c", n.company}, {"b", placeholder}, {"name", n.name.empty() ? n.tpl->name : n.name}, {"descr", n.description},
       {"cat", n.tpl->category}, {"sub", n.tpl->subcategory}, {"tpl", n.tpl->id}, {"type", n.tpl->type},
       {"flag", n.flag}, {"loc", n.from->location}, {"store", n.from->store}, {"subloc", n.sublocation},
       {"resp", n.respperson}, {"cust", n.from->customer}, {"job", n.job}, {"w", n.weight}, {"uom", n.from->uom},
       {"tare", n.tare.isNull() ? Value(0.0) : n.tare}, {"layout", n.tpl->layout}, {"pieces", n.pieces},
       {"parent", n.parent}, {"special", n.special.empty() ? Value() : Value(n.special)}},
      "item_id");
  // "ZV" plus at least eight digits plus the terminator fits in 24 bytes even for the widest long
  // long. For example, id 42 becomes "ZV00000042".
  char barcode[24];
  std::snprintf(barcode, sizeof barcode, "ZV%08lld", static_cast<long long>(id));
  conn.execute("UPDATE item SET item_barcode = :b WHERE item_id = :id", {{"b", barcode}, {"id", id}});
  return id;
}

// What the pool holds changes by `delta`; a withdrawal cannot take more than it holds.
void changePool(data::Connection& conn, const Parent& pool, double delta) {
  // The new total is computed from the pool weight read earlier and written over the stored one.
  // For example, a pool holding 10.00 with a delta of -12.5 gives -2.5, so the call throws and
  // nothing is written.
  const double now = rounded(pool.weight + delta);
  if (now < 0)
    throw DatabaseError("The pool holds " + weightText(pool.weight) + " Lbs: " + weightText(-delta) +
                        " Lbs cannot be taken out of it.");
  conn.execute("UPDATE item SET weight = :w WHERE item_id = :i", {{"w", now}, {"i", pool.id}});
}

// ------------------------------------------------------------------ look-ups

void templateSearch(data::ProcContext& ctx) {
  const Value company = givenCompany(ctx);
  const std::string search = trimmed(ctx.inText("searchvalue"));
  // Only an exact "Y", after trimming, restricts the list to compound templates.
  const bool compoundsOnly = trimmed(ctx.inText("Compound_Only")) == "Y";
  // A typed name is looked for among all the company's templates; without one the list is the
  // chosen subcategory's.
  std::string sql =
      "SELECT itemtemplate_name, itemtemplate_id, weight, bclayout_id, subcategory_id, category_id, category_type "
      "FROM itemtemplate WHERE company_id = :company";
  data::Binds binds = {{"company", company}};
  if (!search.empty()) {
    // The pattern built by likePattern is matched with backslash as the escape character.
    sql += " AND itemtemplate_name LIKE :pattern ESCAPE '\\'";
    binds.emplace_back("pattern", likePattern(search, true, true));
  } else {
    sql += " AND subcategory_id = :sub";
    // A null subcategory is bound as 0 rather than NULL, so the comparison is made against 0.
    binds.emplace_back("sub", ctx.in("subcategory_id").isNull() ? Value(0) : ctx.in("subcategory_id"));
  }
  if (compoundsOnly) sql += " AND category_type = 'R'";
  ctx.setRows(ctx.conn.select(sql + " ORDER BY itemtemplate_name", binds));
}

// Starting weight, tare, audited weight (booked children and children staged for an audit) and
// what is left, as texts.
void parentWeights(data::ProcContext& ctx) {
  // The batch is found in the session's company, by its trimmed barcode.
  const Value company = sessionCompany(ctx);
  const Parent p = parentByBarcode(ctx.conn, company, ctx.inText("parent_item_barcode"));
  // Children of item_type 'R' are left out. A compound booked by addCompoundChildren weighs as
  // much as its members, which carry the same parent. For example, three pieces of 2.5 are counted
  // as 7.5 once, not 15.
  const double booked = ctx.conn.select(
      "SELECT COALESCE(SUM(weight), 0) FROM item WHERE company_id = :c AND parent_item_id = :p AND deleted <> 'Y' "
      "AND item_type <> 'R'", {{"c", company}, {"p", p.id}}).rows[0][0].asFloat();
  const double staged = ctx.conn.select(
      "SELECT COALESCE(SUM(weight), 0) FROM temp_audititem WHERE company_id = :c AND parent_item_id = :p",
      {{"c", company}, {"p", p.id}}).rows[0][0].asFloat();
  const double audited = booked + staged;
  ctx.setOut("starting_weight", weightText(p.weight));
  ctx.setOut("audited_weight", weightText(audited));
  // The current weight is the starting weight less what was audited. It is shown as computed, even
  // when below zero.
  ctx.setOut("current_weight", weightText(p.weight - audited));
  ctx.setOut("tareweight", weightText(p.tare));
}

// The pool's rows of a period (both days included; no date: no limit) and their total weight.
// Inbound: residuals put into the pool; outbound: pieces taken out of it.
void poolMovements(data::ProcContext& ctx, bool inbound) {
  const Value company = givenCompany(ctx);
  // Maps the sort keys the caller may name to columns, and orderByClause builds the ORDER BY
  // clause from them. The item_id added afterwards keeps rows with equal keys in a fixed order.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"Item_Name", "i.item_name"}, {"item_barcode", "i.item_barcode"}, {"itemtemplate_name", "t.itemtemplate_name"},
      {"stockaddedon", "i.stockadded_on"}, {"jobnumber", "i.jobnumber"}, {"weight", "i.weight"},
      {"resppersonname", "r.respperson_name"}};
  std::string where = "i.company_id = :company AND i.deleted <> 'Y'";
  data::Binds binds = {{"company", company}};
  const std::optional<Parent> pool = poolOf(ctx.conn, company);
  // When the company has no pool, 0 is bound in place of the pool id.
  binds.emplace_back("pool", pool ? pool->id : Value(0));
  where += inbound ? " AND i.item_id IN (SELECT m.item_id2 FROM compounditem m WHERE m.item_id = :pool "
                     "AND m.company_id = :company)"
                   : " AND i.parent_item_id = :pool";
  const std::string from = trimmed(ctx.inText("fromdate")), to = trimmed(ctx.inText("todate"));
  if (!from.empty()) {
    where += " AND i.stockadded_on >= :fromday";
    binds.emplace_back("fromday", requireIsoDate(from, "The start date"));
  }
  if (!to.empty()) {
    where += " AND i.stockadded_on < :afterday";
    // The end day is turned into an exclusive bound on the next day, so the whole end day is
    // included.
    binds.emplace_back("afterday", nextIsoDate(requireIsoDate(to, "The end date")));
  }
  // The row query and the total share this FROM/WHERE text and binds, so the total always sums
  // exactly the rows listed. Every join is limited to the item's company.
  const std::string body =
      " FROM item i LEFT JOIN itemtemplate t ON t.itemtemplate_id = i.itemtemplate_id AND t.company_id = i.company_id "
      "LEFT JOIN category c ON c.category_id = i.category_id AND c.company_id = i.company_id "
      "LEFT JOIN subcategory s ON s.subcategory_id = i.subcategory_id AND s.company_id = i.company_id "
      "LEFT JOIN respperson r ON r.respperson_id = i.respperson_id AND r.company_id = i.company_id "
      "LEFT JOIN item p ON p.item_id = i.parent_item_id AND p.company_id = i.company_id WHERE " + where;
  // Inbound rows are processed once their batch was audited; a piece taken out is processed.
  ctx.setRows(ctx.conn.select(
      "SELECT i.item_id, i.item_name, i.item_barcode, t.itemtemplate_name, i.stockadded_on AS stockaddedon, "
      "i.jobnumber, i.weight, CASE WHEN i.parent_item_id IS NULL THEN 'N' ELSE 'Y' END AS processed, "
      "r.respperson_name AS resppersonname, c.category_name, s.subcategory_name, i.itemtemplate_id, "
      "p.item_barcode AS parent_item_barcode, i.respperson_id, COALESCE(i.specialitem, 'N') AS specialitem" + body +
          orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc")) + ", i.item_id",
      binds));
  // The total is taken over the same filtered rows, and 0 when there are none.
  const double total = ctx.conn.select("SELECT COALESCE(SUM(i.weight), 0)" + body, binds).rows[0][0].asFloat();
  ctx.setOut(inbound ? "weightin" : "weightout", weightText(total));
}

// ------------------------------------------------------------------ staging

void stagedAudits(data::ProcContext& ctx) {
  const Value company = givenCompany(ctx);
  // Gives one row per staged audit, that is, per parent and GUID, with the time its first child
  // was staged. The join drops staged rows whose parent item is not in the company.
  ctx.setRows(ctx.conn.select(
      "SELECT t.parent_item_id, i.item_barcode, t.guid, t.company_id, MIN(t.created_on) AS started "
      "FROM temp_audititem t JOIN item i ON i.item_id = t.parent_item_id AND i.company_id = t.company_id "
      "WHERE t.company_id = :c GROUP BY t.parent_item_id, i.item_barcode, t.guid, t.company_id "
      "ORDER BY MIN(t.created_on), t.guid",
      {{"c", company}}));
}

void stagedRows(data::ProcContext& ctx) {
  const Value company = sessionCompany(ctx);
  const std::string guid = trimmed(ctx.inText("guid"));
  std::string where = "t.company_id = :c AND t.guid = :g";
  data::Binds binds = {{"c", company}, {"g", guid}};
  // item_id arrives as text. When it is not a whole number, no parent filter is added and the
  // whole GUID is listed.
  const auto parent = data::wholeNumber(ctx.inText("item_id"));
  if (parent) {
    where += " AND t.parent_item_id = :p";
    binds.emplace_back("p", static_cast<long long>(*parent));
  }
  const std::string body =
      " FROM temp_audititem t JOIN item i ON i.item_id = t.parent_item_id AND i.company_id = t.company_id "
      "LEFT JOIN category c ON c.category_id = t.category_id AND c.company_id = t.company_id "
      "LEFT JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
      "LEFT JOIN itemtemplate tp ON tp.itemtemplate_id = t.itemtemplate_id AND tp.company_id = t.company_id "
      "LEFT JOIN sc_sublocation l ON l.sc_sublocation_id = t.sc_sublocation_id AND l.company_id = t.company_id "
      "WHERE " + where;
  ctx.setRows(ctx.conn.select(
      "SELECT i.item_barcode, t.temp_audititem_id, c.category_name, s.subcategory_name, tp.itemtemplate_name, "
      "t.item_name, t.item_description, t.weight, t.uom, l.sublocation_name AS sublocation, t.piececount" + body +
          " ORDER BY t.temp_audititem_id",
      binds));
  // totweight is returned as a rounded float, not as text like the weights of parentWeights.
  ctx.setOut("totweight", rounded(ctx.conn.select("SELECT COALESCE(SUM(t.weight), 0)" + body, binds).rows[0][0].asFloat()));
  ctx.setOut("ret_status", "TRUE");
}

void stageChild(data::ProcContext& ctx) {
  const Value company = employeeCompany(ctx, "respperson_id");
  const std::string guid = trimmed(ctx.inText("guid"));
  // An empty GUID is refused, because finishAudit books the staged children by that GUID.
  if (guid.empty()) throw DatabaseError("No batch GUID given.");
  auto parent = findParent(ctx.conn, company, "item_id = :p", {{"p", ctx.in("parentitem_id")}});
  if (!parent) throw DatabaseError("Item " + ctx.inText("parentitem_id") + " was not found.");
  requireInStock(*parent);
  const TemplateRow tpl = templateOf(ctx.conn, company, ctx.in("itemtemplate_id"));
  // The row carries its template's own category and subcategory, whatever the lists showed.
  requireCatalogue(ctx.conn, company, tpl.category, tpl.subcategory, tpl.id);
  const double weight = requireWeight(ctx.in("weight"), false);
  const Value pieces = ctx.in("piececount");
  // A null piece count is stored as 1; zero or negative counts are refused.
  if (!pieces.isNull() && pieces.asInt64() < 1) throw DatabaseError("The piece count must be at least 1.");
  // An empty name takes the template's name, and an empty uom becomes "LBS".
  const int64_t id = ctx.conn.insert(
      "INSERT INTO temp_audititem (company_id, guid, parent_item_id, category_id, subcategory_id, itemtemplate_id, "
      "item_name, item_description, weight, uom, sc_sublocation_id, respperson_id, piececount) VALUES (:c, :g, :p, "
      ":cat, :sub, :tpl, :name, :descr, :w, :uom, :subloc, :resp, :pieces)",
      {{"c", company}, {"g", guid}, {"p", parent->id}, {"cat", tpl.category}, {"sub", tpl.subcategory},
       {"tpl", tpl.id}, {"name", trimmed(ctx.inText("item_name")).empty() ? tpl.name : trimmed(ctx.inText("item_name"))},
       {"descr", ctx.in("item_Desc")}, {"w", weight},
       {"uom", trimmed(ctx.inText("uom")).empty() ? Value("LBS") : Value(trimmed(ctx.inText("uom")))},
       {"subloc", sublocationOf(ctx.conn, company, ctx.in("sc_sublocation_id"), *parent)},
       {"resp", ctx.in("respperson_id")}, {"pieces", pieces.isNull() ? Value(1) : pieces}},
      "temp_audititem_id");
  // Returns a one-row result holding the new staged row's id.
  data::RowSet rows;
  rows.columns = {data::Column{"temp_audititem_id", FieldType::Integer}};
  rows.rows.push_back({Value(static_cast<long long>(id))});
  ctx.setRows(std::move(rows));
}

// ------------------------------------------------------------------ tests and compounds

void addTestResult(data::ProcContext& ctx) {
  // The item and the test condition must both belong to the employee's company before the result
  // row is written.
  const Value company = employeeCompany(ctx, "respperson_id");
  requireOwned(ctx.conn, "Item", "item", "item_id", ctx.in("item_id"), company);
  requireOwned(ctx.conn, "Test condition", "testconditions", "testconditions_id", ctx.in("testconditions_id"), company);
  ctx.conn.execute("INSERT INTO manual_testresults (company_id, item_id, testconditions_id, respperson_id) "
                   "VALUES (:c, :i, :t, :r)",
                   {{"c", company}, {"i", ctx.in("item_id")}, {"t", ctx.in("testconditions_id")},
                    {"r", ctx.in("respperson_id")}});
}

Value jobParam(data::ProcContext& ctx, const Value& company) { return jobOf(ctx.conn, company, ctx.in("jobno")); }

// One piece of a template out of a batch or out of the pool.
void addSimpleChild(data::ProcContext& ctx) {
  const Value company = employeeCompany(ctx, "respperson_id");
  const Parent parent = parentByBarcode(ctx.conn, company, ctx.inText("parent_item_barcode"));
  requireInStock(parent);
  const TemplateRow tpl = templateOf(ctx.conn, company, ctx.in("itemtemplate_id"));
  const double weight = requireWeight(ctx.in("weight"), false);
  const bool fromPool = trimmed(ctx.inText("scraparea")) == "Y";
  // Pieces taken from the pool name the pool item itself as the parent barcode. The pool must also
  // be in stock, and its weight is lowered before the piece is booked. An over-withdrawal
  // therefore throws before any item exists.
  if (fromPool) {
    const auto pool = poolOf(ctx.conn, company);
    if (!pool || pool->id.asInt64() != parent.id.asInt64())
      throw DatabaseError("Item " + parent.barcode + " is not the company's audit-scrap pool.");
    changePool(ctx.conn, parent, -weight);
  }
  NewItem n;
  n.company = company;
  n.respperson = ctx.in("respperson_id");
  // Uses the given sublocation, or the parent's when none is given.
  n.sublocation = sublocationOf(ctx.conn, company, ctx.in("sc_sublocation_id"), parent);
  n.job = jobParam(ctx, company);
  n.parent = parent.id;
  n.tpl = &tpl;
  n.from = &parent;
  n.weight = weight;
  // Pool pieces from this path are marked "N", while withdrawFromPool marks its pieces "Y".
  if (fromPool) n.special = "N";
  const int64_t id = bookItem(ctx.conn, n);
  ctx.setOut("compound_item_id_out", std::to_string(id));
}

// `quantity` pieces of a template, each of the template's weight, gathered into a new item of the
// template's linked compound.
void addCompoundChildren(data::ProcContext& ctx) {
  const Value company = employeeCompany(ctx, "respperson_id");
  const Parent parent = parentByBarcode(ctx.conn, company, ctx.inText("parent_item_barcode"));
  requireInStock(parent);
  const TemplateRow tpl = templateOf(ctx.conn, company, ctx.in("itemtemplate_id"));
  const Value linked = ctx.in("linked_compound_id");
  // The template's row was already checked to be the company's. The caller's linked compound must
  // equal the template's own linked_compound_id, and a null on either side is refused.
  auto r = ctx.conn.select("SELECT linked_compound_id FROM itemtemplate WHERE itemtemplate_id = :t", {{"t", tpl.id}});
  if (linked.isNull() || r.rows[0][0].isNull() || r.rows[0][0].asInt64() != linked.asInt64())
    throw DatabaseError("Item template " + tpl.name + " has no linked compound " + linked.asString() + ".");
  const TemplateRow compound = templateOf(ctx.conn, company, linked);
  const Value q = ctx.in("quantity");
  const double quantity = q.isNull() ? 0.0 : q.asFloat();
  // Refuses quantities below 1 or with a fraction, so 2.5 or 0 is refused while 3 passes.
  if (!std::isfinite(quantity) || quantity < 1 || quantity != std::floor(quantity))
    throw DatabaseError("The piece count must be a whole number of at least 1.");
  if (quantity > 1000) throw DatabaseError("At most 1000 pieces can be added at once.");
  const auto pieces = static_cast<int64_t>(quantity);
  // Every piece weighs the template's weight rounded, which is 0 when the template has none. For
  // example, 4 pieces of 1.25 give a compound of 5.00 and four members of 1.25 each.
  const double each = rounded(tpl.weight);

  NewItem c;
  c.company = company;
  c.respperson = ctx.in("respperson_id");
  // The compound always takes the batch's sublocation, because this procedure has no sublocation
  // input.
  c.sublocation = parent.sublocation;
  c.job = jobParam(ctx, company);
  c.parent = parent.id;
  c.tpl = &compound;
  c.from = &parent;
  c.weight = rounded(each * static_cast<double>(pieces));
  c.pieces = pieces;
  const int64_t compoundId = bookItem(ctx.conn, c);
  // Members copy the compound's company, employee, sublocation, job and parent, so they also count
  // as children of the batch.
  NewItem m = c;
  m.tpl = &tpl;
  m.weight = each;
  m.pieces = 1;
  m.flag = "N";   // a member is not available on its own
  // Each member is booked and then linked to the compound by a compounditem row. The loop runs as
  // many times as there are pieces.
  for (int64_t i = 0; i < pieces; ++i) {
    const int64_t member = bookItem(ctx.conn, m);
    ctx.conn.execute("INSERT INTO compounditem (company_id, item_id, item_id2) VALUES (:c, :p, :m)",
                     {{"c", company}, {"p", compoundId}, {"m", member}});
  }
  ctx.setOut("compound_item_id_out", std::to_string(compoundId));
}

// ------------------------------------------------------------------ the pool and finishing

// A withdrawal of one piece of a template from the pool.
void withdrawFromPool(data::ProcContext& ctx) {
  const Value company = employeeCompany(ctx, "respperson_id");
  // The pool is required here, but unlike addSimpleChild it is not checked to be in stock.
  const auto pool = poolOf(ctx.conn, company);
  if (!pool) throw DatabaseError("This company has no audit-scrap pool item.");
  const TemplateRow tpl = templateOf(ctx.conn, company, ctx.in("Itemtemplate_id"));
  const double weight = requireWeight(ctx.in("weight"), false);
  // The pool's weight is lowered before the piece is booked, so a withdrawal larger than the pool
  // holds throws first.
  changePool(ctx.conn, *pool, -weight);
  NewItem n;
  n.company = company;
  n.respperson = ctx.in("respperson_id");
  n.sublocation = pool->sublocation;
  // The piece's parent is the pool, so it shows among the outbound rows. It has no job and takes
  // the pool's sublocation.
  n.parent = pool->id;
  n.tpl = &tpl;
  n.from = &*pool;
  n.weight = weight;
  n.special = "Y";
  bookItem(ctx.conn, n);
}

// The template of the company's residual items. The program names it by a fixed id that stands
// for the company's own setting.
constexpr int64_t kResidualTemplate = 190494;

TemplateRow residualTemplate(data::Connection& conn, const Value& company, const Value& asked) {
  Value id = asked;
  // Only the fixed id is swapped for the company's audit_residual_itemtemplate_id. Any other id
  // goes to templateOf as given.
  if (!asked.isNull() && asked.asInt64() == kResidualTemplate) {
    auto r = conn.select("SELECT audit_residual_itemtemplate_id FROM settings WHERE company_id = :c", {{"c", company}});
    if (r.rows.empty() || r.rows[0][0].isNull())
      throw DatabaseError("No residual template is set for this company: ask an administrator to choose one in the settings.");
    id = r.rows[0][0];
  }
  return templateOf(conn, company, id);
}

// The residual of an audit: what is left of the batch's weight, as one item put into the pool
// (when the company keeps one).
void addResidual(data::ProcContext& ctx) {
  const Value company = employeeCompany(ctx, "respperson_id");
  const Parent parent = parentByBarcode(ctx.conn, company, ctx.inText("parent_item_barcode"));
  requireInStock(parent);
  const TemplateRow tpl = residualTemplate(ctx.conn, company, ctx.in("Itemtemplate_id"));
  // A residual or tare of 0 is allowed here, unlike for children.
  const double weight = requireWeight(ctx.in("weight"), true);
  const double tare = requireWeight(ctx.in("tareweight"), true);
  Value job;
  // The job arrives as text and is parsed with wholeNumber. Text that is not a number is refused,
  // and 0 means no job.
  const std::string jobText = trimmed(ctx.inText("jobno"));
  if (!jobText.empty()) {
    const auto n = data::wholeNumber(jobText);
    if (!n) throw DatabaseError("The job number '" + jobText + "' is not a number.");
    job = jobOf(ctx.conn, company, Value(static_cast<long long>(*n)));
  }
  const auto pool = poolOf(ctx.conn, company);
  NewItem n;
  n.company = company;
  n.respperson = ctx.in("respperson_id");
  n.sublocation = parent.sublocation;
  n.job = job;
  n.parent = parent.id;
  n.tpl = &tpl;
  n.from = &parent;
  n.weight = weight;
  n.tare = Value(tare);
  // With a pool, the residual is not available on its own: it becomes a member of the pool, and
  // the pool's weight grows by the residual. Without a pool it stays in stock under the batch.
  if (pool) n.flag = "N";
  const int64_t id = bookItem(ctx.conn, n);
  if (pool) {
    ctx.conn.execute("INSERT INTO compounditem (company_id, item_id, item_id2) VALUES (:c, :p, :m)",
                     {{"c", company}, {"p", pool->id}, {"m", id}});
    changePool(ctx.conn, *pool, weight);
  }
}

// Finishing: the audit's staged children become items, the batch leaves stock, and with nt "T"
// the residual counts as the batch's tare (what was audited is then its net weight).
void finishAudit(data::ProcContext& ctx) {
  const Value company = sessionCompany(ctx);
  const std::string guid = trimmed(ctx.inText("guid"));
  // The batch is found by id in the session's company and must still be in stock.
  auto parent = findParent(ctx.conn, company, "item_id = :p", {{"p", ctx.in("parentitem_id")}});
  if (!parent) throw DatabaseError("Item " + ctx.inText("parentitem_id") + " was not found.");
  requireInStock(*parent);
  // Staged rows are booked in the order they were staged. Each row's template is checked again
  // against the company.
  auto staged = ctx.conn.select(
      "SELECT itemtemplate_id, item_name, item_description, weight, sc_sublocation_id, respperson_id, piececount "
      "FROM temp_audititem WHERE company_id = :c AND guid = :g AND parent_item_id = :p ORDER BY temp_audititem_id",
      {{"c", company}, {"g", guid}, {"p", parent->id}});
  Value firstId, firstLayout;
  for (const auto& row : staged.rows) {
    const TemplateRow tpl = templateOf(ctx.conn, company, row[0]);
    NewItem n;
    n.company = company;
    n.respperson = row[5];
    // A staged row without a sublocation takes the batch's. Every child takes the batch's job.
    n.sublocation = row[4].isNull() ? parent->sublocation : row[4];
    n.job = parent->job;
    n.parent = parent->id;
    n.tpl = &tpl;
    n.from = &*parent;
    n.name = row[1].asString();
    n.description = row[2];
    n.weight = row[3].asFloat();
    n.pieces = row[6].isNull() ? 1 : row[6].asInt64();
    const int64_t id = bookItem(ctx.conn, n);
    // The first child booked supplies the returned item id and barcode layout, and both are 0 when
    // nothing was staged.
    if (firstId.isNull()) {
      firstId = Value(static_cast<long long>(id));
      firstLayout = tpl.layout;
    }
  }
  // The staged rows are removed only after all of them are booked, so a failure part-way leaves
  // them in place for another try.
  ctx.conn.execute("DELETE FROM temp_audititem WHERE company_id = :c AND guid = :g AND parent_item_id = :p",
                   {{"c", company}, {"g", guid}, {"p", parent->id}});
  if (trimmed(ctx.inText("nt")) == "T") {
    // The residual is the sum of the batch's undeleted children whose template is the company's
    // residual template. For example, a tare of 1.5 with a residual of 3.25 becomes 4.75.
    const double residual = ctx.conn.select(
        "SELECT COALESCE(SUM(i.weight), 0) FROM item i JOIN settings s ON s.company_id = i.company_id "
        "AND s.audit_residual_itemtemplate_id = i.itemtemplate_id "
        "WHERE i.company_id = :c AND i.parent_item_id = :p AND i.deleted <> 'Y'",
        {{"c", company}, {"p", parent->id}}).rows[0][0].asFloat();
    ctx.conn.execute("UPDATE item SET tareweight = :t WHERE item_id = :i",
                     {{"t", rounded(parent->tare + residual)}, {"i", parent->id}});
  }
  // Once out of stock, the batch is refused by requireInStock in every later audit step.
  ctx.conn.execute("UPDATE item SET stock_item_flag = 'N' WHERE item_id = :i", {{"i", parent->id}});
  ctx.setOut("bclayoutid", firstLayout.isNull() ? Value(0) : firstLayout);
  ctx.setOut("itemid", firstId.isNull() ? Value(0) : firstId);
}

}  // namespace

void registerAuditProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_usp_itemtemplate_search",
      {intIn("subcategory_id"), textIn("searchvalue", 100), textIn("Compound_Only", 1), intIn("company_id")},
      templateSearch);
  add(cat, "UNIGUI_usp_fetch_parent_item_weights",
      {textIn("parent_item_barcode", 20), textInOut("starting_weight", 20), textInOut("current_weight", 20),
       textInOut("audited_weight", 20), textInOut("tareweight", 20)},
      parentWeights);
  // The parameter list shared by both pool movement procedures. withTotal copies it and appends
  // the out parameter for that procedure's total.
  const std::vector<ProcParamDecl> period = {intIn("company_id"), textIn("sortby", 50), textIn("ascdesc", 1),
                                             textIn("fromdate", 10), textIn("todate", 10)};
  auto withTotal = [&](const char* total) {
    auto p = period;
    p.push_back(textInOut(total, 10));
    return p;
  };
  add(cat, "UNIGUI_usp_audit_processed_items_inbound", withTotal("weightin"),
      [](data::ProcContext& ctx) { poolMovements(ctx, true); });
  add(cat, "UNIGUI_usp_audit_processed_items_outbound", withTotal("weightout"),
      [](data::ProcContext& ctx) { poolMovements(ctx, false); });
  add(cat, "UNIGUI_usp_fetch_temp_audit_data", {intIn("company_id")}, stagedAudits);
  add(cat, "UNIGUI_usp_fetch_temp_audititem",
      {textIn("guid", 50), textIn("item_id", 20), textInOut("ret_status", 50), floatInOut("totweight")}, stagedRows);
  add(cat, "UNIGUI_add_temp_audititem",
      {intIn("category_id"), intIn("subcategory_id"), intIn("itemtemplate_id"), textIn("item_name", 150),
       textIn("item_Desc", 500), floatIn("weight"), textIn("uom", 20), intIn("parentitem_id"),
       intIn("sc_sublocation_id"), intIn("respperson_id"), intIn("piececount"), textIn("guid", 50)},
      stageChild, true);
  add(cat, "UNIGUI_usp_fetch_testconditions_for_catsubat", {intIn("subcategory_id")}, [](data::ProcContext& ctx) {
    // Lists the subcategory's test conditions in the session's company, oldest first.
    ctx.setRows(ctx.conn.select(
        "SELECT t.testconditions_id, c.category_name, s.subcategory_name, t.testcondition, "
        "t.key_functionality AS \"KeyFunctionality\" FROM testconditions t "
        "JOIN subcategory s ON s.subcategory_id = t.subcategory_id AND s.company_id = t.company_id "
        "LEFT JOIN category c ON c.category_id = s.category_id AND c.company_id = t.company_id "
        "WHERE t.subcategory_id = :s AND t.company_id = :c ORDER BY t.testconditions_id",
        {{"s", ctx.in("subcategory_id")}, {"c", sessionCompany(ctx)}}));
  });
  add(cat, "UNIGUI_add_manual_testresults_audit_item",
      {intIn("item_id"), intIn("testconditions_id"), intIn("respperson_id")}, addTestResult);
  add(cat, "UNIGUI_usp_fetch_linked_compound", {intIn("itemtemplate_id")}, [](data::ProcContext& ctx) {
    // Returns the template's linked compound with that compound's name and layout. The join keeps
    // both templates in the session's company.
    ctx.setRows(ctx.conn.select(
        "SELECT t.itemtemplate_id, t.linked_compound_id AS linked_compound, l.itemtemplate_name AS linked_compound_name, "
        "l.bclayout_id FROM itemtemplate t JOIN itemtemplate l ON l.itemtemplate_id = t.linked_compound_id "
        "AND l.company_id = t.company_id WHERE t.itemtemplate_id = :t AND t.company_id = :c",
        {{"t", ctx.in("itemtemplate_id")}, {"c", sessionCompany(ctx)}}));
  });
  add(cat, "UNIGUI_add_linked_simple_items",
      {textIn("itemtype", 1), textIn("parent_item_barcode", 20), intIn("linked_compound_id"), intIn("itemtemplate_id"),
       intIn("respperson_id"), floatIn("quantity"), intIn("jobno"), floatIn("weight"), intIn("sc_sublocation_id"),
       textIn("scraparea", 1), textInOut("compound_item_id_out", 20)},
      addSimpleChild, true);
  add(cat, "UNIGUI_add_linked_compound_items",
      {textIn("itemtype", 1), textIn("parent_item_barcode", 20), intIn("linked_compound_id"), intIn("itemtemplate_id"),
       intIn("respperson_id"), floatIn("quantity"), intIn("jobno"), textInOut("compound_item_id_out", 20)},
      addCompoundChildren, true);
  add(cat, "UNIGUI_usp_fetch_all_items_in_compound", {intIn("item_id"), intIn("company_id"), textInOut("ret_status", 50)},
      [](data::ProcContext& ctx) {
        // Returns the members of a compound, in the order they were linked, for the given company.
        // ret_status is always "TRUE" when the query succeeds.
        ctx.setRows(ctx.conn.select(
            "SELECT m.item_id2 AS \"Item_id\" FROM compounditem m JOIN item i ON i.item_id = m.item_id2 "
            "AND i.company_id = m.company_id WHERE m.item_id = :i AND m.company_id = :c ORDER BY m.compounditem_id",
            {{"i", ctx.in("item_id")}, {"c", givenCompany(ctx)}}));
        ctx.setOut("ret_status", "TRUE");
      });
  add(cat, "UNIGUI_add_audit_special_item", {intIn("Itemtemplate_id"), intIn("respperson_id"), floatIn("weight")},
      withdrawFromPool, true);
  add(cat, "UNIGUI_add_simple_compound_items",
      {textIn("parent_item_barcode", 20), textIn("jobno", 20), floatIn("weight"), floatIn("tareweight"),
       intIn("Itemtemplate_id"), intIn("respperson_id")},
      addResidual, true);
  add(cat, "UNIGUI_add_audit_item",
      {textIn("guid", 50), textIn("nt", 1), intIn("parentitem_id"), intOut("bclayoutid"), intOut("itemid")},
      finishAudit, true);
}

}  // namespace db
