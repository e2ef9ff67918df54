// Adding and changing a customer from Add / Edit Customer. Both procedures take the whole customer
// as the form shows it; the checks here are the ones no caller may skip: the customer, the
// facility and the employee belong to the caller's company, there is a name to file it under, the
// e-mail is one address and the coordinates lie on the globe.
#include <cmath>
#include <string>

#include "database/procedures/areas.h"
#include "database/procedures/proc_util.h"
#include "database/procedures/tenant_checks.h"

namespace db {
namespace {

using namespace proc;
using data::Value;

// Copies data::trimmed's result into a std::string that callers can keep, compare and concatenate.
std::string trimmed(const std::string& s) { return std::string(data::trimmed(s)); }

// Blank or whitespace-only text becomes SQL null rather than an empty string. For example, "  " is
// stored as NULL, and " Leeds " as "Leeds".
Value textOrNull(data::ProcContext& ctx, const char* name) {
  std::string t = trimmed(ctx.inText(name));
  return t.empty() ? Value() : Value(std::move(t));
}

// Collapses a flag to exactly "Y" or "N". Any text that iequals does not match with "Y", such as
// "yes" or a blank, is stored as "N".
Value yesNo(data::ProcContext& ctx, const char* name) { return data::iequals(ctx.inText(name), "Y") ? "Y" : "N"; }

// A null coordinate stays null, meaning none is stored. NaN, infinity or a value beyond ±limit is
// rejected. For example, a latitude of 91 fails with "Latitude must lie between -90 and 90."
Value coordinate(data::ProcContext& ctx, const char* name, double limit, const char* what) {
  if (ctx.isNull(name)) return Value();
  const double v = ctx.in(name).asFloat();
  if (!std::isfinite(v) || v < -limit || v > limit)
    throw data::DatabaseError(std::string(what) + " must lie between -" + std::to_string(static_cast<int>(limit)) +
                              " and " + std::to_string(static_cast<int>(limit)) + ".");
  return v;
}

// The values both procedures store, checked against the caller's company.
data::Binds customerBinds(data::ProcContext& ctx, const Value& company) {
  // The form's Title field carries the company name.
  const std::string family = trimmed(ctx.inText("Lname")), companyName = trimmed(ctx.inText("Title"));
  // At least one of the family name or the company name must be present. A first name alone is
  // refused.
  if (family.empty() && companyName.empty())
    throw data::DatabaseError("A customer needs a family name or a company name.");
  // Filed under the person's name; a company without a contact person under the company's.
  std::string name = trimmed(ctx.inText("CustomerName"));
  if (name.empty()) name = companyName;
  const std::string email = trimmed(ctx.inText("Email"));
  // A blank e-mail skips the check and is stored as null. Anything else must pass oneEmailAddress,
  // so a list of several addresses is refused.
  if (!email.empty() && !oneEmailAddress(email))
    throw data::DatabaseError("\"" + email + "\" is not one e-mail address.");
  const Value location = optionalId(ctx, "location");
  // The facility is optional and is checked for ownership only when one is sent.
  if (!location.isNull()) requireOwned(ctx.conn, "Location", "sclocation", "sclocation_id", location, company);
  const Value first = textOrNull(ctx, "Fname");
  // The contact is the first and family name joined by a space and then trimmed. For example,
  // "Ann" with no family name gives "Ann", and two blanks give an empty string, which is stored as
  // null below.
  const std::string contact = trimmed(ctx.inText("Fname") + " " + family);
  // These bind names are shared by the INSERT in addCustomer and the UPDATE in modifyCustomer, so
  // a name changed here must change in both statements.
  return {{"company", company},
          {"name", name},
          {"jobtitle", textOrNull(ctx, "jobtitle")},
          {"sal", textOrNull(ctx, "Sal")},
          {"first", first},
          {"last", family.empty() ? Value() : Value(family)},
          {"companyname", companyName.empty() ? Value() : Value(companyName)},
          {"add1", textOrNull(ctx, "CustomerAddr1")},
          {"add2", textOrNull(ctx, "CustomerAddr2")},
          {"city", textOrNull(ctx, "City")},
          {"state", textOrNull(ctx, "State")},
          {"zip", textOrNull(ctx, "Zip")},
          {"phone", textOrNull(ctx, "Phone")},
          {"email", email.empty() ? Value() : Value(email)},
          {"mobile", textOrNull(ctx, "Mobile")},
          {"country", textOrNull(ctx, "country")},
          {"residential", yesNo(ctx, "residentialcustomer")},
          {"pickups", yesNo(ctx, "requirespickup")},
          {"addaslocation", yesNo(ctx, "addaslocation")},
          {"priority", textOrNull(ctx, "pickuppriority")},
          {"location", location},
          {"lead", textOrNull(ctx, "lead_from")},
          {"lat", coordinate(ctx, "lat", 90, "Latitude")},
          {"lng", coordinate(ctx, "lng", 180, "Longitude")},
          {"supplier", yesNo(ctx, "supplier")},
          {"sorttype", textOrNull(ctx, "sorttype")},
          {"website", textOrNull(ctx, "website")},
          {"county", textOrNull(ctx, "county")},
          {"manufacturer", yesNo(ctx, "manufacturer")},
          {"terms", textOrNull(ctx, "paymentterms")},
          {"carrier", yesNo(ctx, "carrier")},
          {"contact", contact.empty() ? Value() : Value(contact)}};
}

// The employee must belong to the caller's company. Its id is then used for the note's author and,
// when adding, for the employee name stored on the customer.
Value checkedEmployee(data::ProcContext& ctx, const Value& company) {
  const Value resp = ctx.in("employee");
  if (companyOfEmployee(ctx.conn, resp) != company.asInt64())
    throw data::DatabaseError("Employee " + resp.asString() + " does not belong to this company.");
  return resp;
}

// The customer's first note holds what the form's notes memo shows.
void saveFirstNote(data::ProcContext& ctx, const Value& company, const Value& customer, const Value& resp) {
  // The memo text is saved untrimmed. Only the decision whether to create a note looks at its
  // trimmed form.
  const std::string text = ctx.inText("custnotes");
  data::RowSet first = ctx.conn.select(
      "SELECT MIN(notes_id) FROM notes WHERE customer_id = :customer AND company_id = :company",
      {{"customer", customer}, {"company", company}});
  // MIN over no notes still returns one row holding NULL, so both the row and its value are
  // checked.
  if (!first.rows.empty() && !first.rows[0][0].isNull()) {
    // An existing first note is overwritten even with blank text. Clearing the memo therefore
    // empties that note rather than deleting it.
    ctx.conn.execute("UPDATE notes SET note = :note WHERE notes_id = :id",
                     {{"note", text}, {"id", first.rows[0][0]}});
  } else if (!trimmed(text).empty()) {
    ctx.conn.execute("INSERT INTO notes (company_id, customer_id, note, respperson_id) "
                     "VALUES (:company, :customer, :note, :resp)",
                     {{"company", company}, {"customer", customer}, {"note", text}, {"resp", resp}});
  }
}

void addCustomer(data::ProcContext& ctx) {
  const Value company = ctx.in("company_id");
  // The company is checked first, because the employee and ownership checks compare against it.
  if (company.isNull()) throw data::DatabaseError("A customer is added for a company.");
  const Value resp = checkedEmployee(ctx, company);
  // Each customer_* column and its n_* twin are filled from the same bind. For example, :add1
  // feeds both customer_address and n_add1, and :lead feeds both n_leadfrom and lead_from.
  data::Binds binds = customerBinds(ctx, company);
  // Fax, e-BOL, qbid and tax rate are stored only when adding; modifyCustomer treats them
  // separately.
  binds.emplace_back("fax", textOrNull(ctx, "Fax"));
  binds.emplace_back("ebol", yesNo(ctx, "ebol"));
  binds.emplace_back("qbid", ctx.in("qbid"));
  binds.emplace_back("taxrate", ctx.in("taxrate"));
  binds.emplace_back("resp", resp);
  // The new customer's internal contact is the employee who adds it.
  const int64_t id = ctx.conn.insert(
      "INSERT INTO customer (company_id, customer_name, customer_address, customer_city, customer_state, "
      "customer_zip, customer_phone, customer_email, contact_name, n_title, n_sal, n_first, n_last, n_company, "
      "n_add1, n_add2, n_city, n_state, n_zip, n_phone, n_email, mobile, user3, residential, requirespickup, "
      "addaslocation, pickuppriority, sclocation_id, n_leadfrom, lead_from, latitude, longitude, supplier, sorttype, "
      "webaddress, county, manufacturer, payment_terms, carrier, fax, ebol, qbid, taxrate, employees) "
      "VALUES (:company, :name, :add1, :city, :state, :zip, :phone, :email, :contact, :jobtitle, :sal, :first, "
      ":last, :companyname, :add1, :add2, :city, :state, :zip, :phone, :email, :mobile, :country, :residential, "
      ":pickups, :addaslocation, :priority, :location, :lead, :lead, :lat, :lng, :supplier, :sorttype, :website, "
      ":county, :manufacturer, :terms, :carrier, :fax, :ebol, :qbid, :taxrate, "
      "(SELECT respperson_name FROM respperson WHERE respperson_id = :resp))",
      binds, "customer_id");
  // The customer_id that insert returns keys the first note and is handed back through tmpvar.
  const Value customer(static_cast<long long>(id));
  // The note is saved after the insert because it needs the new customer's id.
  saveFirstNote(ctx, company, customer, resp);
  ctx.setOut("tmpvar", customer);
}

// Changes what the form shows. Fax, site code, pickup instruction, tax rate and e-BOL are not on
// the form: a null leaves the stored value, so saving never wipes them.
void modifyCustomer(data::ProcContext& ctx) {
  const Value company = ctx.in("company_id");
  if (company.isNull()) throw data::DatabaseError("A customer is changed for a company.");
  if (ctx.isNull("CustomerNo")) throw data::DatabaseError("No customer number was given.");
  // CustomerNo arrives as a float and must be a whole number from 1 to 2147483647. For example,
  // 42.0 becomes 42, while 12.5, 0 and 3e9 are refused.
  const double number = ctx.in("CustomerNo").asFloat();
  if (number != std::floor(number) || number < 1 || number > 2147483647.0)
    throw data::DatabaseError("Customer number " + ctx.inText("CustomerNo") + " is not a whole number.");
  const Value customer(static_cast<long long>(number));
  // Ownership is checked before any binds are built, so another company's customer number fails
  // here. The UPDATE's own company condition repeats the guard.
  requireOwned(ctx.conn, "Customer", "customer", "customer_id", customer, company);
  const Value resp = checkedEmployee(ctx, company);
  data::Binds binds = customerBinds(ctx, company);
  binds.emplace_back("customer", customer);
  // textOrNull turns a blank fax or site code into null, and COALESCE then keeps the stored value,
  // so these fields cannot be cleared from this form.
  binds.emplace_back("fax", textOrNull(ctx, "Fax"));
  binds.emplace_back("sitecode", textOrNull(ctx, "sitecode"));
  binds.emplace_back("instruction", ctx.isNull("pickup_instruction") ? Value() : ctx.in("pickup_instruction"));
  binds.emplace_back("taxrate", ctx.in("taxrate"));
  // A null e-BOL keeps the stored flag. Any sent text goes through yesNo, so a blank string is
  // written as "N".
  binds.emplace_back("ebol", ctx.isNull("ebol") ? Value() : yesNo(ctx, "ebol"));
  // Every form field is overwritten, including with nulls, except the five COALESCE columns.
  ctx.conn.execute(
      "UPDATE customer SET customer_name = :name, customer_address = :add1, customer_city = :city, "
      "customer_state = :state, customer_zip = :zip, customer_phone = :phone, customer_email = :email, "
      "contact_name = :contact, n_title = :jobtitle, n_sal = :sal, n_first = :first, n_last = :last, "
      "n_company = :companyname, n_add1 = :add1, n_add2 = :add2, n_city = :city, n_state = :state, n_zip = :zip, "
      "n_phone = :phone, n_email = :email, mobile = :mobile, user3 = :country, residential = :residential, "
      "requirespickup = :pickups, addaslocation = :addaslocation, pickuppriority = :priority, "
      "sclocation_id = :location, n_leadfrom = :lead, lead_from = :lead, latitude = :lat, longitude = :lng, "
      "supplier = :supplier, sorttype = :sorttype, webaddress = :website, county = :county, "
      "manufacturer = :manufacturer, payment_terms = :terms, carrier = :carrier, fax = COALESCE(:fax, fax), "
      "sitecode = COALESCE(:sitecode, sitecode), pickup_instruction = COALESCE(:instruction, pickup_instruction), "
      "taxrate = COALESCE(:taxrate, taxrate), ebol = COALESCE(:ebol, ebol) "
      "WHERE customer_id = :customer AND company_id = :company",
      binds);
  // The notes memo follows the same first-note rule as when adding.
  saveFirstNote(ctx, company, customer, resp);
}

}  // namespace

void registerCustomerEditProcedures(data::ProcedureCatalog& cat) {
  // tmpvar is the in/out parameter through which addCustomer returns the new customer's id.
  add(cat, "UNIGUI_Add_Customer",
      {textIn("jobtitle", 50),       textIn("CustomerName", 50),    textIn("Sal", 10),
       textIn("Fname", 40),          textIn("Lname", 40),           textIn("Title", 50),
       textIn("CustomerAddr1", 100), textIn("CustomerAddr2", 100),  textIn("City", 40),
       textIn("State", 40),          textIn("Zip", 10),             textIn("Phone", 25),
       textIn("Fax", 25),            textIn("Email", 50),           textIn("Mobile", 22),
       textIn("country", 50),        textIn("residentialcustomer", 1), textIn("requirespickup", 1),
       textIn("addaslocation", 1),   memoIn("custnotes"),           intIn("employee"),
       textIn("pickuppriority", 10), intIn("location"),             textIn("lead_from", 60),
       floatIn("lat"),               floatIn("lng"),                intIn("company_id"),
       textIn("ebol", 1),            intIn("qbid"),                 textIn("supplier", 1),
       textIn("website", 100),       textIn("county", 25),          textIn("sorttype", 75),
       floatIn("taxrate"),           textIn("manufacturer", 1),     textIn("carrier", 1),
       textIn("paymentterms", 20),   intInOut("tmpvar")},
      addCustomer, true);

  // company_id is ours: without it a customer number alone would reach another tenant's customer.
  add(cat, "UNIGUI_Mod_Customer",
      {textIn("jobtitle", 50),       floatIn("CustomerNo"),         textIn("CustomerName", 50),
       textIn("Sal", 10),            textIn("Fname", 40),           textIn("Lname", 40),
       textIn("Title", 50),          textIn("CustomerAddr1", 100),  textIn("CustomerAddr2", 100),
       textIn("City", 40),           textIn("State", 40),           textIn("Zip", 10),
       textIn("Phone", 25),          textIn("Fax", 25),             textIn("Email", 50),
       textIn("Mobile", 22),         textIn("country", 50),         textIn("residentialcustomer", 1),
       textIn("requirespickup", 1),  textIn("addaslocation", 1),    memoIn("custnotes"),
       intIn("employee"),            textIn("pickuppriority", 10),  intIn("location"),
       textIn("lead_from", 60),      textIn("sitecode", 25),        floatIn("lat"),
       floatIn("lng"),               textIn("ebol", 1),             textIn("supplier", 1),
       textIn("sorttype", 75),       textIn("website", 100),        textIn("county", 25),
       textIn("manufacturer", 1),    textIn("paymentterms", 20),    memoIn("pickup_instruction"),
       floatIn("taxrate"),           textIn("carrier", 1),          intIn("company_id")},
      modifyCustomer, true);
}

}  // namespace db
