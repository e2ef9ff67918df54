// Procedures of the maintenance tools: cloning an employee and the CAPA list.
#include "database/passwords.h"
#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"

namespace db {

namespace {

using data::DatabaseError;
using data::Value;

// Reads a text parameter with surrounding blanks removed; the password is read without this, so
// its spaces are kept.
std::string trimmedText(data::ProcContext& ctx, std::string_view name) {
  return std::string(data::trimmed(ctx.inText(name)));
}

// A new active employee of the cloned one's company and location, with the same roles and sort
// processes. The password is stored as a hash; the checks here hold whoever calls.
void cloneRespperson(data::ProcContext& ctx) {
  const Value& source = ctx.in("respperson_id");
  if (source.isNull()) throw DatabaseError("Please Select Employee to Clone");
  // The source id is re-bound as a long long; the row it finds supplies the company and location
  // the clone inherits, so the caller cannot choose them.
  const auto found = ctx.conn.select("SELECT company_id, location FROM respperson WHERE respperson_id = :id",
                                     {{"id", Value(static_cast<long long>(source.asInt64()))}});
  if (found.rows.empty()) throw DatabaseError("The employee to clone does not exist.");
  const Value company = found.rows[0][0], location = found.rows[0][1];
  const std::string first = trimmedText(ctx, "E_FIRST"), last = trimmedText(ctx, "E_LAST");
  const std::string email = trimmedText(ctx, "E_EMAIL"), password = ctx.inText("passwor");
  if (first.empty() || last.empty()) throw DatabaseError("Please enter the first and family name.");
  if (email.empty()) throw DatabaseError("Please enter the new username.");
  if (password.empty()) throw DatabaseError("Please enter an initial password.");
  // A null rights value becomes 0 and fails the range check, so rights must be given.
  const int64_t rights = ctx.isNull("respperson_rights") ? 0 : ctx.inInt("respperson_rights");
  if (rights < 1 || rights > 20) throw DatabaseError("Rights are a whole number from 1 to 20.");
  // Only the exact text N lifts the restriction; any other value, blank included, stores Y.
  const std::string restricted = trimmedText(ctx, "RESTRICTED_ITEM_ACCESS") == "N" ? "N" : "Y";
  // The username logs in: no two active employees may share it.
  if (!ctx.conn.select("SELECT 1 FROM respperson WHERE e_email = :e AND emp_id = 'Active'", {{"e", email}}).rows.empty())
    throw DatabaseError("Username " + email + " is already in use.");
  // INSERT with RETURNING, run through select, yields the new id as a one-row result. The single
  // rights value fills both e_rights and respperson_rights, and the display name joins the trimmed
  // first and family names with a space.
  const auto added = ctx.conn.select(
      "INSERT INTO respperson (company_id, respperson_name, e_sal, e_first, e_last, e_email, passwor, e_mobile, "
      "e_rights, respperson_rights, restricted_item_access, emp_id, location) "
      "VALUES (:c, :name, :sal, :first, :last, :email, :pw, :mobile, :rights, :rights, :restricted, 'Active', :loc) "
      "RETURNING respperson_id",
      {{"c", company}, {"name", first + " " + last}, {"sal", trimmedText(ctx, "E_SAL")}, {"first", first},
       {"last", last}, {"email", email}, {"pw", hashPassword(password)}, {"mobile", trimmedText(ctx, "E_MOBILE")},
       {"rights", Value(static_cast<long long>(rights))}, {"restricted", restricted}, {"loc", location}});
  // at() throws if the insert returned no row instead of reading past the result.
  const Value id = added.rows.at(0).at(0);
  // One bind set serves both copies below.
  const data::Binds ids{{"src", source}, {"id", id}, {"c", company}};
  // Copies roles only from rows of the source's company and attaches them to the new id, which is
  // why this runs after the insert.
  ctx.conn.execute("INSERT INTO employees_role (company_id, roles_id, respperson_id, role_desc) "
                   "SELECT company_id, roles_id, :id, role_desc FROM employees_role "
                   "WHERE respperson_id = :src AND company_id = :c",
                   ids);
  // Sort process links are copied the same way; an employee with none gives the clone none.
  ctx.conn.execute("INSERT INTO sortprocess_respperson (company_id, sortprocess_id, respperson_id) "
                   "SELECT company_id, sortprocess_id, :id FROM sortprocess_respperson "
                   "WHERE respperson_id = :src AND company_id = :c",
                   ids);
}

}  // namespace

void registerToolProcedures(data::ProcedureCatalog& cat) {
  using namespace proc;
  add(cat, "UNIGUI_clone_respperson",
      {intIn("respperson_id"), textIn("E_SAL", 10), textIn("E_FIRST", 30), textIn("E_LAST", 30), textIn("E_EMAIL", 50),
       textIn("passwor", 15), textIn("E_MOBILE", 22), intIn("respperson_rights"), textIn("RESTRICTED_ITEM_ACCESS", 1)},
      cloneRespperson, true);
  // The CAPA list binds company_id by name from the declared parameter; the checklist join also
  // matches the company, so a checklist of another company leaves checklist_name null.
  addListing(cat, "UNIGUI_usp_fetch_capa", {intIn("company_id")},
             "SELECT c.capa_id, c.capa_date AS capadate, c.checklist_id, c.closed, k.checklist_name "
             "FROM capa c LEFT JOIN checklist k ON k.checklist_id = c.checklist_id AND k.company_id = c.company_id "
             "WHERE c.company_id = :company_id ORDER BY c.capa_id");
}

}  // namespace db
