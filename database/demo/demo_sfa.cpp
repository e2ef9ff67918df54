/*
 * Adds e-mail templates for both tenants, points existing actions at them, and adds a thank-you
 * action and an exception action to company 1's chain. It updates action rows 2 and 5 from
 * loadDemoLists, so those rows must exist first. The closing updates fill blank employee and
 * customer fields.
 */
#include "database/demo/demo_sfa.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoSfa(data::Connection& conn) {
  using data::Value;
  const int c1 = demo::kCompanyId, c2 = demo::kOtherCompanyId;
  // The bracketed tokens are stored in messagebody exactly as written.
  insertAll(conn, "emailtemplate", {"emailtemplate_id", "company_id", "title", "messagebody", "respperson_id"},
            {{demo::kThankYouTemplateId, c1, "Thank you for your time",
              "<p>Dear [N_SAL] [N_LAST],</p>\n<p>Thank you for meeting us at [N_COMPANY]. We will be in touch about "
              "your next pickup.</p>\n<p>[E_FIRST] [E_LAST]<br>[E_TITLE]<br>[E_PHONE]</p>",
              demo::kAdminId},
             {2, c1, "Your quote from Demo Recycling Co.",
              "<p>Hello [N_FIRST],</p>\n<p>Please find our quote for [N_COMPANY] attached to your account page.</p>\n"
              "<p>Regards,<br>[RESPPERSON_NAME]</p>",
              demo::kAdminId},
             {3, c2, "Welcome to Other Tenant", "<p>Welcome, [N_FIRST]!</p>", demo::kOtherAdminId}});
  // The demo catalogue: options of the intro call, a quote that starts a follow-up and a thank-you
  // that does too, and an exception that cancels the follow-up.
  conn.execute("UPDATE actions SET a_emailtemplate = 2, a_starts = 4, indays = 14 WHERE actions_id = 2");
  conn.execute("UPDATE actions SET a_emailtemplate = 3 WHERE actions_id = 5");
  // Action 6 follows action 3 and starts action 4 three days later. Action 7 follows action 1 and
  // cancels action 4.
  insertAll(conn, "actions",
            {"actions_id", "company_id", "a_name", "a_type", "a_format", "a_outputto", "a_cost", "a_from", "a_starts",
             "a_cancells", "a_emailtemplate", "a_timesensitive", "indays", "respperson_id"},
            {{demo::kThankYouActionId, c1, "Thank-you Email", "Email", "HTML", "Customer", 0, 3, 4, Value(),
              demo::kThankYouTemplateId, "No", 3, demo::kAdminId},
             {demo::kExceptionActionId, c1, "Not Interested", "EXCEPTION", "Note", "Sales", 0, 1, Value(), 4, Value(), "No",
              0, demo::kAdminId}});
  // Only rows without a title change, so values set elsewhere survive. e_nick copies each row's
  // own first name.
  conn.execute("UPDATE respperson SET e_title = 'Account Manager', e_nick = e_first, e_phone = '555-0100' "
               "WHERE e_title IS NULL");
  // Only customers with no status are touched.
  conn.execute("UPDATE customer SET n_status = 'Active', n_initial = 'J' WHERE n_status IS NULL");
}

}  // namespace db
