// Processing follow-up actions with their e-mail, the to-do list, the catalogue's deletion and
// templates, the mass-event search and the drip feed, called as the forms call them, with a fake
// mail server on the loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_sfa.h"
#include "database/mail.h"
#include "database/placeholders.h"
#include "database/procedures/sfa.h"
#include "platform/data/dataset.h"
#include "platform/net/smtp_client.h"
#include "tests/support/deployment_db.h"
#include "tests/support/fake_smtp.h"

namespace {

using data::Value;
using Texts = std::vector<std::string>;
namespace demo = db::demo;
// Every `call(conn_, name, args)` below runs a stored procedure by name with named arguments
// through testsupport::callProcedure. The result is used through `->` as a cursor: recordCount,
// first/eof/next, field and locate.
constexpr auto call = testsupport::callProcedure;

namespace chr = std::chrono;

// Reads db::localTodayIso() as year-month-day and turns it into a chrono day count, so the helpers
// below can shift it by whole days and get expected dates from the same "today" the database code
// reports.
chr::sys_days today() {
  int y = 0;
  unsigned m = 0, d = 0;
  std::sscanf(db::localTodayIso().c_str(), "%d-%u-%u", &y, &m, &d);
  return chr::sys_days(chr::year_month_day(chr::year(y), chr::month(m), chr::day(d)));
}

// Gives today shifted by `days` as zero-padded yyyy-mm-dd. This is the form the tests compare
// against the first ten characters of stored dates. Month and year rollover is done by chrono, so
// three days past the last day of a month lands in the next month.
std::string isoPlus(int days) {
  const chr::year_month_day d(today() + chr::days(days));
  char buf[16];
  // Sixteen bytes hold a four-digit year, two dashes, two two-digit fields and the terminator,
  // with room to spare.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
  return buf;
}

// Each test gets its own freshly deployed database, so rows written by one test never reach
// another.
class SfaProcedures : public ::testing::Test {
 protected:
  // Mail settings are cleared before every test, so mail works only where a test builds a
  // FakeSmtpServer. FailedOrUnsetMailWritesNothing relies on this to get the "not set up" refusal.
  void SetUp() override { net::setMailSettings({}); }
  // Takes the first column of the first row as an integer. It expects the query to return at least
  // one row, which a COUNT(*) always does.
  long long count(const std::string& sql) { return conn_.select(sql).rows[0][0].asInt64(); }
  std::string value(const std::string& sql) {
    auto rs = conn_.select(sql);
    return rs.rows.empty() ? "<none>" : rs.rows[0][0].asString();
  }
  // The defaults match the form's usual call: no originating pending action (0), test mode off,
  // and the demo admin as the responsible person.
  void process(int customer, int action, int origin = 0, const char* test = "N", int resp = demo::kAdminId) {
    call(conn_, "UNIGUI_process_action",
         {{"customer_id", customer}, {"respperson_id", resp}, {"actions_id", action}, {"originaction_id", origin},
          {"testmode", test}});
  }
  // Turns a refusal into its message text so tests can compare it as a string. A call that
  // succeeds yields "<no error>", which the tenant test uses to require that every case failed.
  std::string processError(int customer, int action, int origin = 0, const char* test = "N", int resp = demo::kAdminId) {
    try {
      process(customer, action, origin, test, resp);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<no error>";
  }
  // The customer's rows as "action:processed:date", oldest id first.
  Texts rowsOf(int customer) {
    Texts out;
    for (auto& r : conn_.select("SELECT actions_id, processed, actiondate FROM customer_actions WHERE customer_id = " +
                                std::to_string(customer) + " ORDER BY customer_actions_id").rows)
      out.push_back(r[0].asString() + ":" + r[1].asString() + ":" + r[2].asString().substr(0, 10));
    return out;
  }

  // db_ is declared before conn_, so it is built first. conn_'s initialiser reads db_.uri(), and
  // swapping the two members would open a connection to a database that does not exist yet.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  data::Connection conn_{db_.uri()};
};

// Each pair is an input text and what fillPlaceholders must return for it, given the three values
// below.
TEST(Placeholders, FillsExactNamesOnceAndEscapesValues) {
  const std::map<std::string, std::string> values = {
      {"N_FIRST", "Alice"}, {"N_LAST", "<b>O'Neil & Co</b>"}, {"E_FIRST", "[N_FIRST]"}};
  // Only exact, case-sensitive names in square brackets are replaced, and unknown names stay as
  // typed. Values are HTML-escaped. Filling is one pass, so E_FIRST's value "[N_FIRST]" comes out
  // literally. In "[[N_FIRST]]" only the inner bracket pair matches. An unclosed "[N_FIRST" is
  // left alone.
  const std::pair<const char*, const char*> cases[] = {
      {"Dear [N_FIRST]", "Dear Alice"},
      {"[n_first] stays", "[n_first] stays"},
      {"[UNKNOWN] stays", "[UNKNOWN] stays"},
      {"[N_LAST]", "&lt;b&gt;O&#39;Neil &amp; Co&lt;/b&gt;"},
      {"[E_FIRST]", "[N_FIRST]"},   // a value is never filled again
      {"[[N_FIRST]] [N_FIRST", "[Alice] [N_FIRST"},
      {"", ""}};
  for (auto [text, want] : cases) EXPECT_EQ(db::fillPlaceholders(text, values), want) << text;
}

TEST(MailMessage, HeadersCannotBeInjectedAndNonAsciiSubjectsAreEncoded) {
  net::MailMessage m;
  m.to = "a@b.example";
  m.fromName = "Dana \"D\" Demo\r\nBcc: x@evil.example";
  m.subject = "Hello\r\nBcc: y@evil.example";
  m.htmlBody = "<p>x</p>";
  // The second argument is the sender address placed in From, and the third is the text used for
  // the Date header.
  const std::string text = net::formatMailMessage(m, "dana@zorv.example", "Sat, 12 Dec 2026 10:00:00 +0000");
  // The CR LF pairs inside the name and subject are dropped rather than kept, so no line of the
  // message can begin a Bcc header.
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
  EXPECT_NE(text.find("Subject: HelloBcc: y@evil.example\r\n"), std::string::npos);
  // Double quotes in the display name are escaped with a backslash inside the quoted name.
  EXPECT_NE(text.find("From: \"Dana \\\"D\\\" DemoBcc: x@evil.example\" <dana@zorv.example>\r\n"), std::string::npos);
  m.subject = "Grüße";
  // A subject with non-ASCII characters is sent as a UTF-8 base64 encoded word instead of raw
  // bytes.
  EXPECT_NE(net::formatMailMessage(m, "d@z.example", "x").find("Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos);
}

TEST_F(SfaProcedures, ProcessingMarksRecordsStartsAndCancels) {
  testsupport::FakeSmtpServer smtp;
  const std::string today = isoPlus(0), due = isoPlus(5);
  // In the demo data, customer 1 has action 1 processed twenty days ago and action 2 pending, due
  // in five days.
  ASSERT_EQ(rowsOf(1), (Texts{"1:Y:" + isoPlus(-20), "2:N:" + due}));
  // An outcome of the pending quote: the quote is settled, the outcome recorded; no mail (no template).
  process(1, 4, 2);
  EXPECT_EQ(rowsOf(1), (Texts{"1:Y:" + isoPlus(-20), "2:Y:" + due, "4:Y:" + today}));
  EXPECT_TRUE(smtp.mails().empty());
  // The quote is no longer pending: a second processing is refused and writes nothing.
  EXPECT_EQ(processError(1, 4, 2), "This pending action has already been processed.");
  EXPECT_EQ(rowsOf(1).size(), 3u);
  // The thank-you mails the customer and starts the follow-up three days on.
  process(1, demo::kThankYouActionId);
  // The thank-you (action 6) is recorded as processed today, and it starts action 4 as a new
  // pending row three days on.
  EXPECT_EQ(rowsOf(1), (Texts{"1:Y:" + isoPlus(-20), "2:Y:" + due, "4:Y:" + today, "6:Y:" + today,
                              "4:N:" + isoPlus(3)}));
  ASSERT_EQ(smtp.mails().size(), 1u);
  const auto mail = smtp.mails()[0];
  // The fake server records envelope recipients and the sender with their angle brackets.
  EXPECT_EQ(mail.to, Texts{"<contact1@customer.example>"});
  EXPECT_EQ(mail.from, "<demo@zorv.example>");
  EXPECT_EQ(mail.header("Subject"), "Thank you for your time");
  // The greeting and closing come from the template with the customer's contact and the
  // responsible person filled in.
  EXPECT_NE(mail.body().find("<p>Dear Dr Morgan,</p>"), std::string::npos) << mail.body();
  EXPECT_NE(mail.body().find("meeting us at Acme Health Systems."), std::string::npos);
  EXPECT_NE(mail.body().find("Dana Demo"), std::string::npos);
  // The exception cancels the follow-up: off the pending lists, still in the table.
  process(1, demo::kExceptionActionId);
  EXPECT_EQ(rowsOf(1).back(), "7:Y:" + today);
  // The fifth row is the follow-up started by the thank-you. It keeps its date and its status
  // becomes C.
  EXPECT_EQ(rowsOf(1)[4], "4:C:" + isoPlus(3));
  // Nothing is left pending: every other row of the customer is Y, and the C row is not listed.
  auto pending = call(conn_, "UNIGUI_usp_fetch_pending_actions", {{"customer_id", 1}});
  EXPECT_EQ(pending->recordCount(), 0) << ::testing::PrintToString(rowsOf(1));
}

TEST_F(SfaProcedures, MailValuesAreEscapedAndTestModeWritesNothing) {
  testsupport::FakeSmtpServer smtp;
  // The surname is made into markup, so the mail body shows whether values are escaped.
  conn_.execute("UPDATE customer SET n_last = '<script>alert(1)</script>' WHERE customer_id = 1");
  const Texts before = rowsOf(1);
  // In test mode the mail goes to the sender's own address (see below) and no customer_actions row
  // is written.
  process(1, demo::kThankYouActionId, 0, "Y");
  EXPECT_EQ(rowsOf(1), before);
  ASSERT_EQ(smtp.mails().size(), 1u);
  EXPECT_EQ(smtp.mails()[0].to, Texts{"<demo@zorv.example>"});
  // The title "Dr" is followed by the escaped surname, not by live markup.
  EXPECT_NE(smtp.mails()[0].body().find("Dr &lt;script&gt;alert(1)&lt;/script&gt;,"), std::string::npos);
}

TEST_F(SfaProcedures, FailedOrUnsetMailWritesNothing) {
  const long long rows = count("SELECT COUNT(*) FROM customer_actions");
  // No FakeSmtpServer exists yet and SetUp cleared the settings, so processing stops before
  // writing anything.
  EXPECT_EQ(processError(1, demo::kThankYouActionId), "E-mail is not set up on this server");
  {
    testsupport::FakeSmtpServer smtp;
    // The fake server refuses the recipient with 550. Setting it back to 0 restores acceptance, as
    // the drip test also relies on.
    smtp.rcptReply = 550;
    EXPECT_NE(processError(1, demo::kThankYouActionId).find("could not be sent"), std::string::npos);
    smtp.rcptReply = 0;
    // Here the refusal comes at the DATA stage instead, after the recipient was accepted.
    smtp.dataReply = 451;
    EXPECT_NE(processError(1, demo::kThankYouActionId).find("could not be sent"), std::string::npos);
    // Neither refused attempt delivered a mail to the fake server.
    EXPECT_TRUE(smtp.mails().empty());
    conn_.execute("UPDATE customer SET n_email = '' WHERE customer_id = 2");
    // With an empty address the refusal names the customer and its id before any mail is
    // attempted.
    EXPECT_EQ(processError(2, demo::kThankYouActionId), "Brightline Bank (customer 2) has no valid e-mail address.");
  }
  // Every failure above left the table exactly as it was, so no row is written before the mail has
  // gone.
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions"), rows);
}

TEST_F(SfaProcedures, ProcessingKeepsToTheEmployeesCompany) {
  // The tuple is (customer, action, origin, responsible person). Each case crosses the tenant line
  // once or gives no action.
  const std::tuple<int, int, int, int> cases[] = {
      {9, 4, 0, demo::kAdminId},          // another tenant's customer
      {1, 5, 0, demo::kAdminId},          // another tenant's action
      {1, 4, 5, demo::kAdminId},          // another tenant's origin
      {1, 4, 0, demo::kOtherAdminId},     // an employee of the other tenant
      {1, 0, 0, demo::kAdminId}};         // no action
  const long long rows = count("SELECT COUNT(*) FROM customer_actions");
  for (auto [customer, action, origin, resp] : cases)
    EXPECT_NE(processError(customer, action, origin, "N", resp), "<no error>") << customer << " " << action;
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions"), rows);
}

TEST_F(SfaProcedures, OneConnectionForABatch) {
  testsupport::FakeSmtpServer smtp;
  {
    // While the batch object lives, the three processings share one SMTP session. Leaving the
    // scope ends the batch, and only then are the counts checked.
    db::MailBatch batch;
    for (int customer : {1, 2, 3}) process(customer, demo::kThankYouActionId);
  }
  EXPECT_EQ(smtp.mails().size(), 3u);
  EXPECT_EQ(smtp.connections(), 1);
}

TEST_F(SfaProcedures, ToDoListIsTheEmployeesPendingRowsSorted) {
  // Runs the to-do procedure for company 1 and the admin with the given sort column and direction,
  // and returns the customer names in the order the cursor yields them.
  auto list = [&](const char* sortby, const char* dir) {
    auto sp = call(conn_, "UNIGUI_usp_fetch_process_company",
                   {{"company_id", 1}, {"respperson_id", demo::kAdminId}, {"sortby", sortby}, {"ascdesc", dir}});
    Texts out;
    for (sp->first(); !sp->eof(); sp->next()) out.push_back(sp->field("customer_name").asString());
    return out;
  };
  const Texts asc = {"Acme Health Systems", "City of Riverton", "Evergreen Labs", "Granite Insurance"};
  // An empty direction sorts ascending and "D" sorts descending, giving the reverse of the same
  // four names.
  EXPECT_EQ(list("customer_name", ""), asc);
  EXPECT_EQ(list("customer_name", "D"), (Texts{asc.rbegin(), asc.rend()}));
  // A sort value that names no column neither fails nor changes the rows returned: the same four
  // come back.
  EXPECT_EQ(list("no such column; drop table x", "").size(), 4u);
}

TEST_F(SfaProcedures, DeletingAnActionClearsLinksAndPendingRowsButKeepsHistory) {
  // This gives customer 1 a processed action 4 row, which must survive the deletion as history.
  process(1, 4, 2);
  // This is a pending action 4 row for customer 2, which the deletion must remove.
  conn_.execute("INSERT INTO customer_actions (company_id, customer_id, actions_id, actiondate, processed) "
                "VALUES (1, 2, 4, '2030-01-01', 'N')");
  // Company 2 may not delete company 1's action: the call throws and the next call still finds it.
  EXPECT_ANY_THROW(call(conn_, "UNIGUI_delete_action", {{"action_id", 4}, {"company_id", 2}}));
  call(conn_, "UNIGUI_delete_action", {{"action_id", 4}, {"company_id", 1}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE actions_id = 4"), 0);
  // No remaining action points to 4 as the action it starts, cancels or offers options from.
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE a_starts = 4 OR a_cancells = 4 OR a_from = 4"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE actions_id = 4 AND processed = 'N'"), 0);
  auto done = call(conn_, "UNIGUI_usp_fetch_processed_actions", {{"customer_id", 1}});
  // The processed row stays. With its catalogue entry gone, its name falls back to "Action" and
  // the id.
  ASSERT_TRUE(done->locate("actions_id", Value(4LL)));
  EXPECT_EQ(done->field("ActionName").asString(), "Action 4");
}

TEST_F(SfaProcedures, TemplatesAreSavedOnlyWithinTheSessionsCompany) {
  // The session's company is set to 1. Template 1 is saved under it, while template 3 is refused
  // and keeps its text.
  conn_.setTenant(1);
  call(conn_, "UNIGUI_update_emailtemplate", {{"templateid", 1}, {"body", "<p>[N_FIRST]</p>"}});
  EXPECT_EQ(value("SELECT messagebody FROM emailtemplate WHERE emailtemplate_id = 1"), "<p>[N_FIRST]</p>");
  EXPECT_ANY_THROW(call(conn_, "UNIGUI_update_emailtemplate", {{"templateid", 3}, {"body", "x"}}));
  EXPECT_EQ(value("SELECT messagebody FROM emailtemplate WHERE emailtemplate_id = 3"), "<p>Welcome, [N_FIRST]!</p>");
}

TEST_F(SfaProcedures, CustomerSearchFilters) {
  // Calls the mass-event search for company 1 and returns the ids in the procedure's order, each
  // followed by a space. A respperson_id of 0 and flags of "N" leave those filters off.
  auto ids = [&](const char* lead, const char* city, const char* state, const char* res, int resp, const char* sup) {
    auto sp = call(conn_, "UNIGUI_usp_fetch_customer_search",
                   {{"leadfrom", lead}, {"city", city}, {"state", state}, {"residential", res}, {"respperson_id", resp},
                    {"supplier", sup}, {"company_id", 1}});
    std::string out;
    for (sp->first(); !sp->eof(); sp->next()) out += sp->field("Customer_id").asString() + " ";
    return out;
  };
  // With no filter set, all eight of company 1's customers come back.
  EXPECT_EQ(ids("", "", "", "N", 0, "N"), "1 2 3 4 5 6 7 8 ");
  EXPECT_EQ(ids("Web", "", "", "N", 0, "N"), "2 4 7 ");
  // Residential "Y" together with city and state narrows the list to one customer.
  EXPECT_EQ(ids("", "Austin", "TX", "Y", 0, "N"), "7 ");
  EXPECT_EQ(ids("", "", "", "N", 0, "Y"), "5 ");
  EXPECT_EQ(ids("", "", "", "N", demo::kTwoRolesId, "N"), "3 4 7 ");
  // The quoted text is matched as a literal lead source, so it finds nothing instead of
  // everything.
  EXPECT_EQ(ids("' OR 1=1 --", "", "", "N", 0, "N"), "");
}

class DripFeed : public SfaProcedures {
 protected:
  // One staging call per customer, all under the same guid and with the thank-you as the action.
  // UNIGUI_drip_pendhist later turns the staged rows into dated customer_actions rows tagged with
  // that guid.
  void stage(const std::string& guid, std::vector<int> customers) {
    for (int c : customers)
      call(conn_, "UNIGUI_temp_drip_pendhist",
           {{"guid", guid}, {"customer_id", c}, {"actions_id", demo::kThankYouActionId}, {"respperson_id", demo::kAdminId}});
  }
  // Lists the scheduled dates of one drip feed, in the order the rows were created.
  Texts dates(const std::string& guid) {
    Texts out;
    for (auto& r : conn_.select("SELECT actiondate FROM customer_actions WHERE drip_guid = '" + guid +
                                "' ORDER BY customer_actions_id").rows)
      out.push_back(r[0].asString().substr(0, 10));
    return out;
  }
  // Returns the procedure's error message, or an empty string when scheduling succeeded.
  std::string schedule(const std::string& guid, const std::string& start, Value perDay, const char* skip) {
    try {
      call(conn_, "UNIGUI_drip_pendhist", {{"guid", guid}, {"startdate", start}, {"dailycount", perDay}, {"skipweekends", skip}});
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  // The first Friday after today.
  static int daysToFriday() {
    // chrono weekday subtraction is always taken modulo 7. On a Wednesday it gives 2. On a Friday
    // it gives 0, which becomes 7 so the next week's Friday is used.
    const int n = int((chr::Friday - chr::weekday(today())).count());
    return n == 0 ? 7 : n;
  }
};

TEST_F(DripFeed, SchedulesPerDaySkippingWeekendsWhenAsked) {
  const int f = daysToFriday();
  stage("g-skip", {1, 2, 0, 3});   // the row without a customer is left out
  // Only the three real customers are staged.
  EXPECT_EQ(count("SELECT COUNT(*) FROM drip_staging WHERE guid = 'g-skip'"), 3);
  // Starting on a Friday with two per day and weekends skipped: two rows land on Friday and the
  // third goes over Saturday and Sunday to Monday, which is f + 3.
  EXPECT_EQ(schedule("g-skip", isoPlus(f), 2, "Y"), "");
  EXPECT_EQ(dates("g-skip"), (Texts{isoPlus(f), isoPlus(f), isoPlus(f + 3)}));
  // Scheduling consumes the staging rows of its guid.
  EXPECT_EQ(count("SELECT COUNT(*) FROM drip_staging WHERE guid = 'g-skip'"), 0);
  stage("g-all", {1, 2, 3});
  // Starting on Saturday with one per day and no skipping, the rows fall on Saturday, Sunday and
  // Monday.
  EXPECT_EQ(schedule("g-all", isoPlus(f + 1), 1, "N"), "");
  EXPECT_EQ(dates("g-all"), (Texts{isoPlus(f + 1), isoPlus(f + 2), isoPlus(f + 3)}));
}

TEST_F(DripFeed, BadInputSchedulesNothing) {
  stage("g-bad", {1, 2});
  // Each case is (start date, per-day count, expected message). An empty message means only that
  // some error is required: the impossible calendar day is refused with wording not fixed here.
  const std::tuple<std::string, Value, std::string> cases[] = {
      {isoPlus(1), 0, "# Per Day must be a whole number from 1 to 500."},
      {isoPlus(1), 501, "# Per Day must be a whole number from 1 to 500."},
      {isoPlus(1), Value(), "# Per Day must be a whole number from 1 to 500."},
      {isoPlus(-1), 5, "Start On cannot be a day in the past."},
      {"2026-02-30", 5, ""}};
  for (auto& [start, perDay, message] : cases) {
    const std::string got = schedule("g-bad", start, perDay, "Y");
    if (message.empty()) EXPECT_NE(got, "") << start;
    else EXPECT_EQ(got, message) << start;
  }
  // None of the refused attempts scheduled a row.
  EXPECT_TRUE(dates("g-bad").empty());
  EXPECT_EQ(schedule("g-none", isoPlus(1), 5, "Y"), "No customers are staged for this drip feed.");
  // Aborting drops the staged rows of the guid. g-bad's rows were the only ones staged in this
  // test, so the whole table ends empty.
  call(conn_, "UNIGUI_drip_abort", {{"guid", "g-bad"}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM drip_staging"), 0);
}

TEST_F(DripFeed, DuePassSendsEachRowOnce) {
  testsupport::FakeSmtpServer smtp;
  stage("g-pass", {1, 2, 3});
  // Two per day from today with no skipping puts two rows on today and one on tomorrow.
  ASSERT_EQ(schedule("g-pass", isoPlus(0), 2, "N"), "");
  // A pass sends the rows due on the given date and returns how many it sent. The second pass
  // finds them already processed.
  EXPECT_EQ(db::runDripPass(conn_, isoPlus(0)), 2);
  EXPECT_EQ(db::runDripPass(conn_, isoPlus(0)), 0);
  EXPECT_EQ(smtp.mails().size(), 2u);
  // The first pass's two mails shared one connection, and the empty second pass opened none.
  EXPECT_EQ(smtp.connections(), 1);
  smtp.rcptReply = 550;   // refused: stays pending for the next pass
  // Tomorrow's row is refused, so the pass counts 0 sent and the row stays N.
  EXPECT_EQ(db::runDripPass(conn_, isoPlus(1)), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE drip_guid = 'g-pass' AND processed = 'N'"), 1);
  smtp.rcptReply = 0;
  // With the server accepting again, the same pass date sends the remaining row.
  EXPECT_EQ(db::runDripPass(conn_, isoPlus(1)), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE drip_guid = 'g-pass' AND processed = 'Y'"), 3);
  // Each drip row is its own record: no second row per customer.
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE actions_id = 6"), 3);
  // The third mail is tomorrow's row, customer 3's.
  EXPECT_EQ(smtp.mails()[2].to, Texts{"<contact3@customer.example>"});
}

}  // namespace
