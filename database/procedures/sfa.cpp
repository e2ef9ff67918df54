// Procedures of follow-up actions: processing an action for a customer (with its e-mail), the
// to-do list, the catalogue's deletion and templates, the mass-event customer search and the drip
// feed that schedules an action for many customers over days.
//
// An action's e-mail goes out before anything is written, with no transaction open while the mail
// server is talked to: a refused or failed send writes nothing, and a slow server holds no locks.
#include "database/procedures/sfa.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

#include "database/mail.h"
#include "database/placeholders.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {

// Today's date in the server's local time zone, as zero-padded YYYY-MM-DD. It is used to compare
// and schedule drip days and as the day a processed action is recorded.
std::string localTodayIso() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

namespace {

// A local timestamp used for processed_on on inserted rows. The update that closes a pending row
// uses the database's CURRENT_TIMESTAMP instead.
std::string localNowText() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

using namespace proc;
using data::Value;
namespace chr = std::chrono;

// Parses YYYY-MM-DD into a day count. sscanf's result is not checked, so any field that fails to
// parse stays 0.
chr::sys_days daysOf(const std::string& iso) {
  int y = 0;
  unsigned m = 0, d = 0;
  std::sscanf(iso.c_str(), "%d-%u-%u", &y, &m, &d);
  return chr::sys_days(chr::year_month_day(chr::year(y), chr::month(m), chr::day(d)));
}

// The inverse of daysOf: it always writes four-digit years and two-digit months and days, so the
// text sorts like the days it names.
std::string isoOf(chr::sys_days day) {
  const chr::year_month_day ymd(day);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

// True for Saturday and Sunday only.
bool weekend(chr::sys_days day) {
  const chr::weekday w(day);
  return w == chr::Saturday || w == chr::Sunday;
}

// The columns a template's placeholders name, read as "<column> AS <NAME>".
std::string placeholderColumns(const std::vector<PlaceholderField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += ", ";
    std::string column = f.name;
    for (char& c : column) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out += column;
  }
  return out;
}

// Reads the first row only and pairs column i with field i, so rs must have at least one row,
// selected with placeholderColumns of the same fields. Callers check for empty results first.
void addValues(std::map<std::string, std::string>& values, const std::vector<PlaceholderField>& fields,
               const data::RowSet& rs) {
  for (size_t i = 0; i < fields.size(); ++i) values[fields[i].name] = rs.rows[0][i].asString();
}

// Everything runProcessing needs for one action on one customer. company, customer, resp and
// action are ids, and today is the ISO day written as actiondate and used as the base for a
// started action's due day.
struct Processing {
  Value company, customer, resp, action;
  std::optional<int64_t> closeRow;   // the pending row this processing settles
  bool recordAction = true;          // a processed row of the action is added
  bool test = false;                 // send to the employee only, write nothing
  std::string today;
};

// Sends the action's e-mail (when it has a template) and records the processing.
void runProcessing(data::Connection& conn, const Processing& p) {
  // The action with its text and whether the action it starts is one of the company's: one read.
  data::RowSet a = conn.select(
      "SELECT a.a_starts, a.indays, a.a_cancells, a.a_emailtemplate, t.title, t.messagebody, t.emailtemplate_id, "
      "(SELECT COUNT(*) FROM actions s WHERE s.actions_id = a.a_starts AND s.company_id = a.company_id) "
      "FROM actions a "
      "LEFT JOIN emailtemplate t ON t.emailtemplate_id = a.a_emailtemplate AND t.company_id = a.company_id "
      "WHERE a.actions_id = :a AND a.company_id = :c",
      {{"a", p.action}, {"c", p.company}});
  // No row means the action id does not exist within this company.
  if (a.rows.empty()) throw data::DatabaseError("Action " + p.action.asString() + " does not belong to this company.");
  const auto& row = a.rows[0];
  // Positions follow the select list: 4 is the title, 5 is the body, 6 is the template id as found
  // in the company (NULL when not found), and 7 is the count of the started action in the company.
  const Value starts = row[0], inDays = row[1], cancels = row[2], templ = row[3];
  // A started action is scheduled only when its id exists in the same company.
  const bool startsKnown = row[7].asInt64() > 0;
  // Reads the customer's placeholder columns. The company condition doubles as the ownership
  // check.
  data::RowSet cust = conn.select("SELECT " + placeholderColumns(customerPlaceholders()) +
                                      " FROM customer WHERE customer_id = :id AND company_id = :c",
                                  {{"id", p.customer}, {"c", p.company}});
  if (cust.rows.empty()) throw data::DatabaseError("Customer " + p.customer.asString() + " does not belong to this company.");

  // Mail is sent only when the action names a template id above 0. An id that is not one of the
  // company's templates leaves column 6 NULL through the LEFT JOIN and fails here.
  if (!templ.isNull() && templ.asInt64() > 0) {
    if (row[6].isNull()) throw data::DatabaseError("The action's e-mail text " + templ.asString() + " was not found.");
    data::RowSet emp = conn.select("SELECT " + placeholderColumns(employeePlaceholders()) +
                                       " FROM respperson WHERE respperson_id = :id AND company_id = :c",
                                   {{"id", p.resp}, {"c", p.company}});
    if (emp.rows.empty()) throw data::DatabaseError("Employee " + p.resp.asString() + " does not belong to this company.");
    std::map<std::string, std::string> values;
    addValues(values, customerPlaceholders(), cust);
    addValues(values, employeePlaceholders(), emp);
    // The map is keyed by placeholder names, so E_EMAIL is the employee's address and N_EMAIL the
    // customer's.
    const std::string employeeEmail = values["E_EMAIL"];
    net::MailMessage m;
    // A test goes to the acting employee instead of the customer; the address check and its error
    // message follow the same choice.
    m.to = p.test ? employeeEmail : values["N_EMAIL"];
    if (!oneEmailAddress(m.to))
      throw data::DatabaseError(p.test ? "Your employee record has no valid e-mail address, so no test can be sent."
                                       : values["CUSTOMER_NAME"] + " (customer " + p.customer.asString() +
                                             ") has no valid e-mail address.");
    // The sender is set only when the employee's address is a valid single address; otherwise
    // m.from keeps whatever default MailMessage has.
    if (oneEmailAddress(employeeEmail)) m.from = employeeEmail;
    m.fromName = values["RESPPERSON_NAME"];
    m.subject = row[4].asString();
    m.htmlBody = fillPlaceholders(row[5].asString(), values);
    // An SMTP failure is rethrown as DatabaseError, so callers handle one error type. Nothing has
    // been written at this point.
    try {
      sendMail(m);
    } catch (const net::SmtpError& e) {
      throw data::DatabaseError(e.what());
    }
  }
  // A test stops after the mail and opens no transaction.
  if (p.test) return;

  // Every write below happens inside tx and is committed only once all of them have succeeded.
  data::Transaction tx(conn);
  // Settling a pending row works only while it is still 'N', or 'S' as claimed by runDripPass. Any
  // count other than 1 means it was already settled elsewhere.
  if (p.closeRow &&
      conn.execute("UPDATE customer_actions SET processed = 'Y', processed_on = CURRENT_TIMESTAMP "
                   "WHERE customer_actions_id = :id AND processed IN ('N', 'S')",
                   {{"id", *p.closeRow}}) != 1)
    throw data::DatabaseError("This pending action has already been processed.");
  const char* insert =
      "INSERT INTO customer_actions (company_id, customer_id, actions_id, actiondate, respperson_id, processed, processed_on) "
      "VALUES (:c, :customer, :action, :day, :resp, :done, :on)";
  // The drip pass sets recordAction off, because the settled pending row itself is the record.
  if (p.recordAction)
    conn.execute(insert, {{"c", p.company}, {"customer", p.customer}, {"action", p.action}, {"day", p.today},
                          {"resp", p.resp}, {"done", "Y"}, {"on", localNowText()}});
  // The started action becomes a pending row indays after today, or on today when indays is NULL.
  // For example, indays 7 gives an actiondate seven days after p.today.
  if (!starts.isNull() && starts.asInt64() > 0 && startsKnown) {
    const int64_t days = inDays.isNull() ? 0 : inDays.asInt64();
    conn.execute(insert, {{"c", p.company}, {"customer", p.customer}, {"action", starts},
                          {"day", isoOf(daysOf(p.today) + chr::days(days))}, {"resp", p.resp}, {"done", "N"}, {"on", Value()}});
  }
  // Cancels only that customer's pending 'N' rows of the cancelled action; rows claimed as 'S' are
  // left alone.
  if (!cancels.isNull() && cancels.asInt64() > 0)
    conn.execute("UPDATE customer_actions SET processed = 'C' WHERE customer_id = :customer AND company_id = :c "
                 "AND actions_id = :a AND processed = 'N'",
                 {{"customer", p.customer}, {"c", p.company}, {"a", cancels}});
  tx.commit();
}

// The company of the acting employee, which must be the session's own when the connection has one.
Value actingCompany(data::ProcContext& ctx, const char* param) {
  // Throws when the connection carries a tenant and the employee belongs to a different company.
  const int64_t company = companyOfEmployee(ctx.conn, ctx.in(param));
  if (ctx.conn.tenant() && *ctx.conn.tenant() != company)
    throw data::DatabaseError("Employee " + ctx.inText(param) + " does not belong to this company.");
  return Value(static_cast<long long>(company));
}

void processAction(data::ProcContext& ctx) {
  // Processes one action for one customer on behalf of the acting employee, optionally while
  // settling a pending action.
  Processing p;
  p.company = actingCompany(ctx, "respperson_id");
  p.resp = ctx.in("respperson_id");
  p.customer = ctx.in("customer_id");
  p.action = optionalId(ctx, "actions_id");
  if (p.action.isNull()) throw data::DatabaseError("Choose the action to process.");
  // The customer and the action are checked against the company where they are read.
  const Value origin = optionalId(ctx, "originaction_id");
  std::string mode = ctx.inText("testmode");
  // Only Y or y turns on test mode; the text is not trimmed.
  p.test = mode == "Y" || mode == "y";
  p.today = localTodayIso();
  // runProcessing never reads the origin action, so it and the customer are checked here before
  // the pending rows are searched.
  if (!origin.isNull()) {
    requireOwned(ctx.conn, "Customer", "customer", "customer_id", p.customer, p.company);
    requireOwned(ctx.conn, "Action", "actions", "actions_id", origin, p.company);
    // When several pending rows of the origin action exist, the one with the earliest actiondate,
    // then the lowest id, is settled.
    data::RowSet pending = ctx.conn.select(
        "SELECT customer_actions_id FROM customer_actions WHERE customer_id = :customer AND company_id = :c "
        "AND actions_id = :origin AND processed = 'N' ORDER BY actiondate, customer_actions_id",
        {{"customer", p.customer}, {"c", p.company}, {"origin", origin}});
    if (pending.rows.empty()) throw data::DatabaseError("This pending action has already been processed.");
    // In a test the pending row must still exist, but it is not closed.
    if (!p.test) p.closeRow = pending.rows[0][0].asInt64();
  }
  runProcessing(ctx.conn, p);
}

void fetchProcessCompany(data::ProcContext& ctx) {
  // Maps each accepted sortby key to its qualified column. The date and id appended after
  // orderByClause keep ties in a fixed order.
  static const std::vector<std::pair<std::string, std::string>> order = {
      {"actionname", "a.a_name"}, {"customer_name", "cu.customer_name"}, {"n_company", "cu.n_company"},
      {"n_email", "cu.n_email"},  {"n_city", "cu.n_city"},               {"actiondate", "ca.actiondate"}};
  ctx.setRows(select(ctx,
      "SELECT ca.actiondate, a.a_name AS actionname, cu.customer_name, cu.n_company, cu.n_add1, cu.n_city, cu.n_state, "
      "cu.n_zip, cu.n_email, ca.actions_id, ca.customer_id, ca.customer_actions_id "
      "FROM customer_actions ca "
      "JOIN customer cu ON cu.customer_id = ca.customer_id AND cu.company_id = ca.company_id "
      "JOIN actions a ON a.actions_id = ca.actions_id AND a.company_id = ca.company_id "
      "WHERE ca.company_id = :company_id AND ca.respperson_id = :respperson_id AND ca.processed = 'N'" +
          orderByClause(order, ctx.inText("sortby"), ctx.inText("ascdesc")) + ", ca.actiondate, ca.customer_actions_id"));
}

// An action leaves the catalogue with its links: other actions stop starting, cancelling or
// offering it, and its pending rows go. What was done stays in the customers' history.
void deleteAction(data::ProcContext& ctx) {
  // Ownership is checked before any change, so nothing is cleared when the action belongs to
  // another company.
  const Value company = optionalId(ctx, "company_id"), action = ctx.in("action_id");
  requireOwned(ctx.conn, "Action", "actions", "actions_id", action, company);
  // Each link column pointing at the action is set to NULL in every action of the company.
  for (const char* link : {"a_cancells", "a_starts", "a_from"})
    ctx.conn.execute(std::string("UPDATE actions SET ") + link + " = NULL WHERE company_id = :c AND " + link + " = :a",
                     {{"c", company}, {"a", action}});
  // Only rows still 'N' are deleted; rows in any other state stay.
  ctx.conn.execute("DELETE FROM customer_actions WHERE company_id = :c AND actions_id = :a AND processed = 'N'",
                   {{"c", company}, {"a", action}});
  ctx.conn.execute("DELETE FROM actions WHERE company_id = :c AND actions_id = :a", {{"c", company}, {"a", action}});
}

void updateEmailTemplate(data::ProcContext& ctx) {
  const Value id = ctx.in("templateid");
  // The session's company condition is appended, so a template of another company matches no row
  // and gets the same error as a missing one.
  const std::string scope = sessionCompanyCondition(ctx.conn, "company_id");
  if (ctx.conn.execute("UPDATE emailtemplate SET messagebody = :body WHERE emailtemplate_id = :id" + scope,
                       {{"body", ctx.in("body")}, {"id", id}}) != 1)
    throw data::DatabaseError("Template " + id.asString() + " does not belong to this company.");
}

void fetchCustomerSearch(data::ProcContext& ctx) {
  std::string sql =
      "SELECT cu.customer_name AS \"Customer_name\", cu.n_company AS \"N_Company\", cu.n_email AS \"N_Email\", "
      "cu.n_city AS \"N_CITY\", cu.n_state AS \"N_STATE\", cu.lead_from AS \"LEAD_FROM\", cu.customer_id AS \"Customer_id\" "
      "FROM customer cu WHERE cu.company_id = :company_id";
  // Each text filter is an exact match and is applied only when its input is non-empty.
  if (!ctx.inText("leadfrom").empty()) sql += " AND cu.lead_from = :leadfrom";
  if (!ctx.inText("city").empty()) sql += " AND cu.n_city = :city";
  if (!ctx.inText("state").empty()) sql += " AND cu.n_state = :state";
  // The residential and supplier flags filter only on exactly "Y"; any other value shows everyone.
  if (ctx.inText("residential") == "Y") sql += " AND cu.residential = 'Y'";
  if (ctx.inText("supplier") == "Y") sql += " AND cu.supplier = 'Y'";
  // cu.employees holds an employee's name, so the given employee id is turned into a name within
  // the same company.
  if (!optionalId(ctx, "respperson_id").isNull())
    sql += " AND cu.employees = (SELECT respperson_name FROM respperson WHERE respperson_id = :respperson_id "
           "AND company_id = :company_id)";
  ctx.setRows(select(ctx, sql + " ORDER BY cu.customer_name, cu.customer_id"));
}

void stageDripRow(data::ProcContext& ctx) {
  const Value customer = optionalId(ctx, "customer_id");
  // The row is skipped without an error when no customer is given.
  if (customer.isNull()) return;   // a row without a customer has no one to write to
  // The customer and the action must both belong to the acting employee's company before the row
  // is staged.
  const Value company = actingCompany(ctx, "respperson_id");
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", customer, company);
  requireOwned(ctx.conn, "Action", "actions", "actions_id", ctx.in("actions_id"), company);
  const std::string guid = ctx.inText("guid");
  // The batch id groups staged rows until scheduleDrip or abortDrip consumes them.
  if (guid.empty()) throw data::DatabaseError("No drip-feed batch given.");
  ctx.conn.execute("INSERT INTO drip_staging (company_id, guid, customer_id, actions_id, respperson_id) "
                   "VALUES (:c, :guid, :customer, :action, :resp)",
                   {{"c", company}, {"guid", guid}, {"customer", customer}, {"action", ctx.in("actions_id")},
                    {"resp", ctx.in("respperson_id")}});
}

void scheduleDrip(data::ProcContext& ctx) {
  const int64_t perDay = ctx.isNull("dailycount") ? 0 : ctx.inInt("dailycount");
  // A NULL count becomes 0 and is refused along with anything outside 1 to 500.
  if (perDay < 1 || perDay > 500) throw data::DatabaseError("# Per Day must be a whole number from 1 to 500.");
  const std::string start = requireIsoDate(ctx.inText("startdate"), "Start On");
  // The ISO days are compared as text, which matches day order because both are zero-padded
  // YYYY-MM-DD.
  if (start < localTodayIso()) throw data::DatabaseError("Start On cannot be a day in the past.");
  // Anything other than exactly "N", blank included, skips weekends.
  const bool skipWeekends = ctx.inText("skipweekends") != "N";
  const std::string guid = ctx.inText("guid");
  // Staged rows are read in staging-id order within the session's company, and the days are given
  // out in that order.
  data::RowSet staged = ctx.conn.select(
      "SELECT company_id, customer_id, actions_id, respperson_id FROM drip_staging WHERE guid = :guid" +
          sessionCompanyCondition(ctx.conn, "company_id") + " ORDER BY drip_staging_id",
      {{"guid", guid}});
  if (staged.rows.empty()) throw data::DatabaseError("No customers are staged for this drip feed.");
  chr::sys_days day = daysOf(start);
  // Moves day forward to Monday when it falls on a weekend and skipping is on; otherwise it leaves
  // day unchanged.
  auto toWorkday = [&] {
    while (skipWeekends && weekend(day)) day += chr::days(1);
  };
  toWorkday();
  int64_t onDay = 0;
  for (const auto& row : staged.rows) {
    // The day advances only when a further row needs it. With 2 per day and 5 rows starting on a
    // Friday with skipping on, the rows fall 2 on Friday, 2 on Monday and 1 on Tuesday.
    if (onDay == perDay) {
      day += chr::days(1);
      toWorkday();
      onDay = 0;
    }
    ++onDay;
    ctx.conn.execute(
        "INSERT INTO customer_actions (company_id, customer_id, actions_id, actiondate, respperson_id, processed, drip_guid) "
        "VALUES (:c, :customer, :action, :day, :resp, 'N', :guid)",
        {{"c", row[0]}, {"customer", row[1]}, {"action", row[2]}, {"day", isoOf(day)}, {"resp", row[3]}, {"guid", guid}});
  }
  // The staging rows are removed only after every pending row is inserted.
  ctx.conn.execute("DELETE FROM drip_staging WHERE guid = :guid" + sessionCompanyCondition(ctx.conn, "company_id"),
                   {{"guid", guid}});
}

// Throws away a staged batch without scheduling it; only the session's company's rows are removed.
void abortDrip(data::ProcContext& ctx) {
  ctx.conn.execute("DELETE FROM drip_staging WHERE guid = :guid" + sessionCompanyCondition(ctx.conn, "company_id"),
                   {{"guid", ctx.in("guid")}});
}

}  // namespace

// Processes drip rows due on or before todayIso. Each row is claimed by moving it from 'N' to 'S',
// so two passes cannot both send it. A failure puts the row back to 'N' so a later pass retries
// it. Returns the number processed successfully.
int runDripPass(data::Connection& conn, const std::string& todayIso) {
  data::RowSet due = conn.select(
      "SELECT customer_actions_id, company_id, customer_id, actions_id, respperson_id FROM customer_actions "
      "WHERE drip_guid IS NOT NULL AND processed = 'N' AND actiondate <= :today ORDER BY actiondate, customer_actions_id",
      {{"today", todayIso}});
  int sent = 0;
  MailBatch batch;
  for (const auto& row : due.rows) {
    const int64_t id = row[0].asInt64();
    if (conn.execute("UPDATE customer_actions SET processed = 'S' WHERE customer_actions_id = :id AND processed = 'N'",
                     {{"id", id}}) != 1)
      continue;   // another pass has it
    Processing p;
    p.company = row[1];
    p.customer = row[2];
    p.action = row[3];
    p.resp = row[4];
    p.closeRow = id;
    // runProcessing closes the claimed row to 'Y' and adds no new row; a started or cancelled
    // action is still applied.
    p.recordAction = false;
    p.today = todayIso;
    try {
      runProcessing(conn, p);
      ++sent;
    } catch (const std::exception&) {
      // The reset applies only while the row is still 'S', so a row that was settled stays
      // settled.
      conn.execute("UPDATE customer_actions SET processed = 'N' WHERE customer_actions_id = :id AND processed = 'S'",
                   {{"id", id}});
    }
  }
  return sent;
}

// Registers the follow-up procedures with their input names and sizes.
void registerSfaProcedures(data::ProcedureCatalog& cat) {
  add(cat, "UNIGUI_process_action",
      {intIn("customer_id"), intIn("respperson_id"), intIn("actions_id"), intIn("originaction_id"), textIn("testmode", 1)},
      processAction);
  add(cat, "UNIGUI_usp_fetch_process_company",
      {intIn("company_id"), intIn("respperson_id"), textIn("sortby", 100), textIn("ascdesc", 1)}, fetchProcessCompany);
  add(cat, "UNIGUI_delete_action", {intIn("action_id"), intIn("company_id")}, deleteAction, true);
  add(cat, "UNIGUI_update_emailtemplate", {intIn("templateid"), memoIn("body")}, updateEmailTemplate);
  add(cat, "UNIGUI_usp_fetch_customer_search",
      {textIn("leadfrom", 40), textIn("city", 40), textIn("state", 25), textIn("residential", 1), intIn("respperson_id"),
       textIn("supplier", 1), intIn("company_id")},
      fetchCustomerSearch);
  // Called once per selected customer to stage a batch under one guid before UNIGUI_drip_pendhist
  // schedules it.
  add(cat, "UNIGUI_temp_drip_pendhist", {textIn("guid", 40), intIn("customer_id"), intIn("actions_id"), intIn("respperson_id")},
      stageDripRow);
  add(cat, "UNIGUI_drip_pendhist", {textIn("guid", 40), textIn("startdate", 10), intIn("dailycount"), textIn("skipweekends", 1)},
      scheduleDrip, true);
  add(cat, "UNIGUI_drip_abort", {textIn("guid", 40)}, abortDrip);
}

}  // namespace db
