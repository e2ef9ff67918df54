// Add / Edit Customer driven from Customer Maintenance as a user would: adding, editing, what a
// save keeps, input refused with a message, and other tenants' rows out of reach.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "customers/add_customer_form.h"
#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "platform/data/dataset.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/customers/open_customers.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

constexpr int kGranite = 7;       // demo customer of company 1: Mr Gus Bauer, Granite Insurance
constexpr int kOtherTenant = 9;   // company 2's customer

// Each test builds a new fixture, so deploymentDatabase() is called again for every test. db_ is
// declared before databases_ because members are built in declaration order, and databases_ needs
// db_.uri() when it is built.
class AddCustomerTest : public ::testing::Test {
 protected:
  // Starts a new session on Customer Maintenance. The three static helpers below only reach forms
  // and the main module of a session that is already open.
  std::unique_ptr<TestSession> openCustomers() { return testsupport::openCustomerMaintenance(); }
  static TUniFormCustomer& customers(TestSession& ts) { return ts.form<TUniFormCustomer>(); }
  static TUniFAddCust& editor(TestSession& ts) { return ts.form<TUniFAddCust>(); }
  static TUniMainModule& mm(TestSession& ts) { return ts.mainModule<TUniMainModule>(); }


  // Reads the customer straight from the database on a new connection, so the checks see what the
  // save wrote rather than what the editor shows. Tests index the row by position: 0
  // customer_name, 3 n_last, 4 n_company, 6 n_state, 7 user3, 8 sclocation_id, 12 taxrate, 17
  // employees, 20 carrier, 21 payment_terms, 23 webaddress. Adding or reordering columns here
  // shifts every index.
  data::RowSet customerRow(long long id) {
    data::Connection c(db_.uri());
    return c.select(
        "SELECT customer_name, n_sal, n_first, n_last, n_company, n_email, n_state, user3, sclocation_id, sorttype, "
        "latitude, longitude, taxrate, fax, sitecode, pickup_instruction, ebol, employees, company_id, supplier, "
        "carrier, payment_terms, pickuppriority, webaddress, lead_from "
        "FROM customer WHERE customer_id = :id",
        {{"id", id}});
  }
  // Returns the first column of the first row, for COUNT(*) or MAX queries. rows.at throws if the
  // query returns no row.
  long long count(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    return c.select(sql, binds).rows.at(0).at(0).asInt64();
  }
  void exec(const std::string& sql, const data::Binds& binds = {}) {
    data::Connection c(db_.uri());
    c.execute(sql, binds);
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// One editor session adds a customer and then saves it again. The customer count shows whether the
// second save inserted another row or updated the first.
TEST_F(AddCustomerTest, AddingStoresTheCustomerMakesItCurrentAndASecondSaveChangesItInsteadOfAddingAgain) {
  auto ts = openCustomers();
  ts->click(customers(*ts).MMAddCustomer);
  auto& e = editor(*ts);
  // ASSERT rather than EXPECT, so nothing is typed into an editor that never opened.
  ASSERT_EQ(ts->shownForms().back(), "TUniFAddCust");
  EXPECT_EQ(e.caption(), "Add / Edit Customer");
  EXPECT_EQ(e.UniCBPriority.text(), "High");
  EXPECT_EQ(e.UniMNotes.text(), "Customer Notes");

  ts->choose(e.UniCBSal, "Dr");
  ts->type(e.UniEFirst, "First");
  ts->type(e.UniELast, "Last");
  ts->type(e.UniECompany, "Lastco");
  ts->type(e.UniEEmail, "first@lastco.example");
  ts->choose(e.UniDBLCBCountry, "2");   // Canada
  ts->choose(e.UniDBLCBState, "ON");
  ts->choose(e.UniDBLCBLocation, std::to_string(demo::kMainLocationId));
  ts->choose(e.UniDBLCBSort, "Recycle Only");
  ts->choose(e.UniCBTerms, "30 Days");
  ts->type(e.UniELat, "43.6532");
  ts->type(e.UniELong, "-79.3832");
  ts->type(e.UniMNotes, "Dock closes at 4");
  ts->check(e.UniCBCarrier);
  // The count is taken just before the click, so the +1 below belongs to this save alone.
  const long long before = count("SELECT COUNT(*) FROM customer");
  ts->click(e.UniBSave);

  ASSERT_EQ(count("SELECT COUNT(*) FROM customer"), before + 1);
  // The new id is found as the largest customer_id. That assumes ids grow and no other session
  // adds a customer during the test.
  const long long id = count("SELECT MAX(customer_id) FROM customer");
  EXPECT_EQ(ts->lastMessage(), "Customer added to ZORV, New Customer # is " + std::to_string(id));
  EXPECT_EQ(e.UniECustID.text(), std::to_string(id));
  const auto row = customerRow(id).rows.at(0);
  EXPECT_EQ(row[0].asString(), "Dr First Last");
  EXPECT_EQ(row[4].asString(), "Lastco");
  EXPECT_EQ(row[6].asString(), "ON");
  EXPECT_EQ(row[7].asString(), "Canada");
  EXPECT_EQ(row[8].asInteger(), demo::kMainLocationId);
  EXPECT_EQ(row[9].asString(), "Recycle Only");
  EXPECT_DOUBLE_EQ(row[10].asFloat(), 43.6532);
  EXPECT_DOUBLE_EQ(row[11].asFloat(), -79.3832);
  // No tax rate is typed on the form, so 7.1 is a value the save supplies itself.
  EXPECT_DOUBLE_EQ(row[12].asFloat(), 7.1);
  EXPECT_EQ(row[17].asString(), "Dana Demo");   // the employee who added it
  EXPECT_EQ(row[18].asInteger(), demo::kCompanyId);
  EXPECT_EQ(row[20].asString(), "Y");
  EXPECT_EQ(row[21].asString(), "30 Days");
  // The notes text goes to the notes table, not the customer row, and the row is tagged with
  // company 1.
  EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE customer_id = :id AND note = 'Dock closes at 4' "
                  "AND company_id = 1", {{"id", id}}), 1);
  // The new customer is Customer Maintenance's current row.
  EXPECT_EQ(mm(*ts).UniTableCustomer.field("CUSTOMER_ID").asLargeInt(), id);
  // The session's current customer and edit flag now point at the new id. The second save below is
  // expected to update this row instead of inserting another.
  EXPECT_EQ(mm(*ts).UserRecord.CurrentCust, id);
  EXPECT_TRUE(mm(*ts).UserRecord.CustEdit);

  // A second save changes the customer just added.
  ts->type(e.UniEFirst, "Second");
  ts->click(e.UniBSave);
  // The count stays at before + 1. customer_name is rebuilt from the salutation still on the form
  // plus the new first name: "Dr" + "Second" + "Last" gives "Dr Second Last".
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer"), before + 1);
  EXPECT_EQ(customerRow(id).rows.at(0)[0].asString(), "Dr Second Last");
  // Unlike the add above, a save that updates closes the editor.
  EXPECT_EQ(ts->lastMessage(), "Edits Applied, closing window.");
  EXPECT_EQ(ts->closedForms().back(), "TUniFAddCust");
}

TEST_F(AddCustomerTest, TheNameJoinsTheGivenPartsWithBlanksAndFallsBackToTheCompany) {
  struct Case {
    const char *sal, *first, *last, *company, *expected;
  };
  // "  Ann " + "Lee" gives "Ann Lee": each part is trimmed and empty parts leave no extra blank.
  // When every name part is empty, the company name alone becomes customer_name.
  const Case cases[] = {{"Dr", "First", "Last", "", "Dr First Last"},
                        {"", "", "Last", "", "Last"},
                        {"", "  Ann ", "Lee", "", "Ann Lee"},
                        {"", "", "", "Only Company Ltd", "Only Company Ltd"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A new session for each case, so each save is an add rather than an edit of the previous
    // case's customer.
    auto ts = openCustomers();
    ts->click(customers(*ts).MMAddCustomer);
    auto& e = editor(*ts);
    // An empty salutation is not chosen at all; the expected names show that the editor's initial
    // value adds nothing.
    if (*c.sal) ts->choose(e.UniCBSal, c.sal);
    ts->type(e.UniEFirst, c.first);
    ts->type(e.UniELast, c.last);
    ts->type(e.UniECompany, c.company);
    ts->click(e.UniBSave);
    const long long id = count("SELECT MAX(customer_id) FROM customer");
    EXPECT_EQ(customerRow(id).rows.at(0)[0].asString(), c.expected);
  }
}

TEST_F(AddCustomerTest, EditingShowsTheStoredCustomerAndKeepsWhatTheFormDoesNotShow) {
  // fax, sitecode, pickup_instruction, taxrate and ebol are checked after the save to show the
  // update leaves them as stored. The state, country and coordinates are set so the editor has
  // known values to show.
  exec("UPDATE customer SET fax = '555-FAX', sitecode = 'S-7', pickup_instruction = 'Ring twice', taxrate = 8.5, "
       "ebol = 'Y', user3 = 'United States', n_state = 'TX', latitude = 30.5, longitude = -97.25 "
       "WHERE customer_id = :id",
       {{"id", kGranite}});
  // Granite gets a second note so there is more than one. The editor shows and replaces only the
  // oldest note, and the later one must remain.
  exec("INSERT INTO notes (company_id, customer_id, note) VALUES (1, :id, 'Later note')", {{"id", kGranite}});
  data::Connection c(db_.uri());
  // The oldest note by notes_id is the one the editor's notes box is expected to hold.
  const std::string storedFirst =
      c.select("SELECT note FROM notes WHERE customer_id = :id ORDER BY notes_id", {{"id", kGranite}})
          .rows.at(0).at(0).asString();

  auto ts = testsupport::openCustomerMaintenance("Granite");
  ts->click(customers(*ts).PMEditCustomer);
  auto& e = editor(*ts);
  EXPECT_EQ(e.UniECustID.text(), std::to_string(kGranite));
  EXPECT_TRUE(e.UniECustID.readOnly());
  EXPECT_EQ(e.UniCBSal.text(), "Mr");
  EXPECT_EQ(e.UniEFirst.text(), "Gus");
  EXPECT_EQ(e.UniELast.text(), "Bauer");
  EXPECT_EQ(e.UniELat.text(), "30.5");
  EXPECT_EQ(e.UniELong.text(), "-97.25");
  EXPECT_EQ(e.UniMNotes.text(), storedFirst);
  EXPECT_EQ(e.UniDBLCBCountry.text(), "United States");
  EXPECT_EQ(e.UniDBLCBState.keyValue(), "TX");
  EXPECT_EQ(e.UniDBLCBLocation.keyValue(), std::to_string(demo::kMainLocationId));
  EXPECT_EQ(e.UniDBLCBSort.text(), "Tier 1 - Full Audit");
  EXPECT_EQ(e.UniCBTerms.text(), "30 Days");
  EXPECT_EQ(e.UniCBPriority.text(), "Medium");
  EXPECT_TRUE(e.UniCBResidential.checked());
  EXPECT_FALSE(e.UniCBCarrier.checked());

  ts->type(e.UniEFirst, "Gustav");
  ts->type(e.UniEWebsite, "https://granite.example");
  ts->type(e.UniMNotes, "First note changed");
  ts->click(e.UniBSave);
  EXPECT_EQ(ts->lastMessage(), "Edits Applied, closing window.");
  EXPECT_EQ(ts->closedForms().back(), "TUniFAddCust");
  const auto row = customerRow(kGranite).rows.at(0);
  EXPECT_EQ(row[0].asString(), "Mr Gustav Bauer");
  EXPECT_EQ(row[23].asString(), "https://granite.example");
  EXPECT_EQ(row[6].asString(), "TX");
  EXPECT_EQ(row[7].asString(), "United States");
  // Not on the form, so left as stored.
  EXPECT_DOUBLE_EQ(row[12].asFloat(), 8.5);
  EXPECT_EQ(row[13].asString(), "555-FAX");
  EXPECT_EQ(row[14].asString(), "S-7");
  EXPECT_EQ(row[15].asString(), "Ring twice");
  EXPECT_EQ(row[16].asString(), "Y");
  EXPECT_EQ(row[17].asString(), "Riley Morgan");   // the internal contact stays
  // Exactly one row holds the changed first note and the later note is still there, so the save
  // replaced one note rather than adding or deleting.
  EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE customer_id = :id AND note = 'First note changed'",
                  {{"id", kGranite}}), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM notes WHERE customer_id = :id AND note = 'Later note'", {{"id", kGranite}}),
            1);
  // The main module's customer table is on the edited row and already shows the new first name.
  EXPECT_EQ(mm(*ts).UniTableCustomer.field("CUSTOMER_ID").asInteger(), kGranite);
  EXPECT_EQ(mm(*ts).UniTableCustomer.field("N_FIRST").asString(), "Gustav");
}

// One add editor is reused for every case. Since each save is refused, every case runs against the
// same unsaved add, and the customer count must never move. Cases: blank or blanks-only names, a
// comma list and a text without @ as email, "30,25" with a comma decimal, 91 just over the
// latitude limit, a word as longitude, and -180.5 just past -180.
TEST_F(AddCustomerTest, BadInputIsRefusedWithAMessageNothingWrittenAndTheTypingKept) {
  struct Case {
    const char *last, *company, *email, *lat, *lng, *message;
  };
  const Case cases[] = {
      {"", "", "", "", "", "Please enter a Family Name or a Company Name."},
      {"  ", " ", "", "", "", "Please enter a Family Name or a Company Name."},
      {"Last", "", "a@b.example, c@d.example", "", "", "The Email Address must be one address such as name@example.com."},
      {"Last", "", "not-an-address", "", "", "The Email Address must be one address such as name@example.com."},
      {"Last", "", "", "30,25", "", "Latitude must be a number between -90 and 90, such as 30.2672."},
      {"Last", "", "", "91", "", "Latitude must be a number between -90 and 90, such as 30.2672."},
      {"Last", "", "", "", "east", "Longitude must be a number between -180 and 180, such as -97.7431."},
      {"Last", "", "", "", "-180.5", "Longitude must be a number between -180 and 180, such as -97.7431."},
  };
  auto ts = openCustomers();
  ts->click(customers(*ts).MMAddCustomer);
  auto& e = editor(*ts);
  const long long before = count("SELECT COUNT(*) FROM customer");
  for (const Case& c : cases) {
    // The trace joins message, email, latitude and longitude, so a failure shows which case it
    // came from.
    SCOPED_TRACE(c.message + std::string(" ") + c.email + c.lat + c.lng);
    ts->type(e.UniEFirst, "Kept");
    ts->type(e.UniELast, c.last);
    ts->type(e.UniECompany, c.company);
    ts->type(e.UniEEmail, c.email);
    ts->type(e.UniELat, c.lat);
    ts->type(e.UniELong, c.lng);
    ts->click(e.UniBSave);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customer"), before);
    // Each field keeps what was typed after the refusal, and the editor is still showing.
    EXPECT_EQ(e.UniEFirst.text(), "Kept");
    EXPECT_EQ(e.UniEEmail.text(), c.email);
    EXPECT_EQ(e.UniELat.text(), c.lat);
    EXPECT_TRUE(e.showing());
  }
}

// The text mixes a quote, a double quote, a SQL-like statement and markup. It must be stored
// exactly and shown escaped in the grid.
TEST_F(AddCustomerTest, HostileTextIsStoredAndShownAsText) {
  const std::string hostile = "O'Brien\"; DROP TABLE customer; --<script>alert(1)</script>";
  auto ts = openCustomers();
  ts->click(customers(*ts).MMAddCustomer);
  auto& e = editor(*ts);
  // substr(0, 40) ends at "<script" without the closing ">", and substr(0, 50) ends at
  // "alert(1)<". The stored n_last and n_company must match these cut strings exactly.
  ts->type(e.UniELast, hostile.substr(0, 40));
  ts->type(e.UniECompany, hostile.substr(0, 50));
  ts->click(e.UniBSave);
  const long long id = count("SELECT MAX(customer_id) FROM customer");
  const auto row = customerRow(id).rows.at(0);
  EXPECT_EQ(row[3].asString(), hostile.substr(0, 40));
  EXPECT_EQ(row[4].asString(), hostile.substr(0, 50));
  // The company value contains "<script>alert", so the grid's HTML must hold only the escaped form
  // "&lt;script&gt;".
  const std::string html = TestSession::html(customers(*ts).UniDBGridCustomer);
  EXPECT_EQ(html.find("<script>alert"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
}

// The procedures refuse what the form cannot send but a forged call could.
TEST_F(AddCustomerTest, ProceduresRefuseAnotherTenantsCustomerFacilityAndEmployee) {
  data::Connection conn(db_.uri());
  // Each call first sets Lname, employee and company_id to the tenant's own values, then the
  // case's args overwrite by name. Each case therefore differs from the accepted call at the end
  // in only the parameters it lists.
  auto call = [&](const char* proc, std::vector<std::pair<const char*, data::Value>> args) {
    data::StoredProc sp(&conn, proc);
    sp.prepare();
    sp.paramByName("Lname").setValue("Tenant");
    sp.paramByName("employee").setValue(demo::kAdminId);
    sp.paramByName("company_id").setValue(demo::kCompanyId);
    for (auto& [n, v] : args) sp.paramByName(n).setValue(v);
    sp.execProc();
  };
  // The other tenant's customer name is read now, to show afterwards that no call changed it.
  const std::string before = customerRow(kOtherTenant).rows.at(0)[0].asString();
  struct Case {
    const char* proc;
    std::vector<std::pair<const char*, data::Value>> args;
  };
  // Cases: another tenant's customer, a fractional customer number, Granite moved to another
  // tenant's location, and adds with another tenant's location, another tenant's employee,
  // latitude 95, two emails, or an empty family name.
  const Case cases[] = {
      {"UNIGUI_Mod_Customer", {{"CustomerNo", static_cast<double>(kOtherTenant)}}},
      {"UNIGUI_Mod_Customer", {{"CustomerNo", 7.5}}},
      {"UNIGUI_Mod_Customer", {{"CustomerNo", static_cast<double>(kGranite)}, {"location", demo::kOtherLocationId}}},
      {"UNIGUI_Add_Customer", {{"location", demo::kOtherLocationId}}},
      {"UNIGUI_Add_Customer", {{"employee", demo::kOtherAdminId}}},
      {"UNIGUI_Add_Customer", {{"lat", 95.0}}},
      {"UNIGUI_Add_Customer", {{"Email", "a@b.example;c@d.example"}}},
      {"UNIGUI_Add_Customer", {{"Lname", ""}}},
  };
  const long long customersBefore = count("SELECT COUNT(*) FROM customer");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.proc + std::string(" ") + c.args.front().first);
    // Each case must fail with a database error raised by the procedure, whichever parameter is at
    // fault.
    EXPECT_THROW(call(c.proc, c.args), data::DatabaseError);
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer"), customersBefore);
  // The same call with the tenant's own values goes through.
  EXPECT_NO_THROW(call("UNIGUI_Add_Customer", {{"location", demo::kMainLocationId}}));
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer"), customersBefore + 1);
  EXPECT_EQ(customerRow(kOtherTenant).rows.at(0)[0].asString(), before);
  // Granite keeps its main location, so the third case did not move it before failing.
  EXPECT_EQ(customerRow(kGranite).rows.at(0)[8].asInteger(), demo::kMainLocationId);
}

}  // namespace
