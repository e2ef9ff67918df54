// A broadcast of one action's e-mail to 1,000 customers, as the user runs it in Mass Event Setup
// ("Select", every row ticked, "Broadcast": per customer the processing procedure reads the
// action, its template, the customer and the employee, fills the placeholders, sends and records),
// against the loopback fake mail server, compared in the same run with sending the same 1,000
// messages, prepared beforehand, straight through the SMTP client on one connection.
//
// Runs on SQLite (a fresh test database); ZORV_TEST_DB=postgresql://... runs it on PostgreSQL.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/mass_event_form.h"
#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "database/demo/demo_sfa.h"
#include "database/placeholders.h"
#include "platform/net/smtp_client.h"
#include "tests/customers/open_customers.h"
#include "tests/support/deployment_db.h"
#include "tests/support/fake_smtp.h"
#include "tests/support/server_databases.h"

namespace {

constexpr int kCustomers = 1000;

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
  testsupport::TestDatabase db = testsupport::deploymentDatabase();
  {
    data::Connection conn(db.uri());
    data::Transaction tx(conn);
    // Only the bench's customers are chosen: the demo ones move to a lead source of their own.
    conn.execute("UPDATE customer SET lead_from = 'Demo' WHERE company_id = 1");
    for (int i = 0; i < kCustomers; ++i)
      conn.execute("INSERT INTO customer (company_id, customer_name, n_sal, n_first, n_last, n_company, n_email, lead_from) "
                   "VALUES (1, :name, 'Ms', :first, 'Bench', :name, :email, 'Bench')",
                   {{"name", "Bench Customer " + std::to_string(i)}, {"first", "First" + std::to_string(i)},
                    {"email", "bench" + std::to_string(i) + "@customer.example"}});
    tx.commit();
  }
  testsupport::ServerDatabases databases(db.uri());
  testsupport::FakeSmtpServer smtp;

  // ---- the broadcast as the user runs it
  auto ts = testsupport::openCustomerMaintenance();
  ts->click(ts->form<TUniFormCustomer>().MMBroadcastEmail);
  auto& m = ts->form<TUniFMassEvent>();
  ts->choose(m.UniDBLCBLeadFrom, "Bench");
  ts->click(m.UniBSelect);
  ts->tickAll(m.UniDBGMassMail);
  ts->choose(m.UniDBLCBAction, std::to_string(db::demo::kThankYouActionId));
  ts->check(m.UniCBTestMode, false);
  auto t0 = std::chrono::steady_clock::now();
  ts->click(m.UniBBroadcast);
  const double broadcast = secondsSince(t0);
  std::printf("%s\n", ts->lastMessage().c_str());
  const size_t sentByBroadcast = smtp.mails().size();

  // ---- the same messages, prepared, through the client alone
  std::vector<net::MailMessage> prepared;
  for (int i = 0; i < kCustomers; ++i) {
    net::MailMessage msg;
    msg.from = db::demo::kAdminEmail;
    msg.fromName = "Dana Demo";
    msg.to = "bench" + std::to_string(i) + "@customer.example";
    msg.subject = "Thank you for your time";
    msg.htmlBody = db::fillPlaceholders(
        "<p>Dear [N_SAL] [N_LAST],</p>\n<p>Thank you for meeting us at [N_COMPANY].</p>",
        {{"N_SAL", "Ms"}, {"N_LAST", "Bench"}, {"N_COMPANY", "Bench Customer " + std::to_string(i)}});
    prepared.push_back(msg);
  }
  t0 = std::chrono::steady_clock::now();
  {
    net::SmtpSession session(smtp.settings());
    for (const auto& msg : prepared) session.send(msg);
  }
  const double direct = secondsSince(t0);

  std::printf("backend: %s\n", testsupport::usingPostgres() ? "PostgreSQL" : "SQLite");
  std::printf("broadcast of %zu e-mails through Mass Event Setup: %.3f s (%.2f ms each)\n", sentByBroadcast, broadcast,
              broadcast * 1000 / kCustomers);
  std::printf("%d prepared e-mails through the SMTP client:       %.3f s (%.2f ms each)\n", kCustomers, direct,
              direct * 1000 / kCustomers);
  std::printf("ratio broadcast / client: %.2f\n", direct > 0 ? broadcast / direct : 0.0);
  return sentByBroadcast == static_cast<size_t>(kCustomers) ? 0 : 1;
}
