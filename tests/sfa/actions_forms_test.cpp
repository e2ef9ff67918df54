// Actions Maintenance, the Events Visualizer, the to-do list with its picker, "Process an Action"
// and Mass Event Setup, driven as a logged-in user drives them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "actions/action_picker_form.h"
#include "actions/actions_form.h"
#include "actions/mass_event_form.h"
#include "actions/my_calls_form.h"
#include "actions/process_form.h"
#include "actions/visualize_form.h"
#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "database/demo/demo_sfa.h"
#include "database/procedures/sfa.h"
#include "server/drip_feed.h"
#include "session/hub_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/fake_smtp.h"
#include "tests/support/logged_in.h"
#include "tests/customers/open_customers.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/support/tree_chart_actions.h"

namespace {

using testsupport::TestSession;
using Texts = std::vector<std::string>;
namespace demo = db::demo;

// Clears the mail settings before each test; tests that send mail start their own FakeSmtpServer.
class ActionForms : public ::testing::Test {
 protected:
  void SetUp() override { net::setMailSettings({}); }
  // Logs in as admin and runs the SFAMaintenance1 click inside the session. The session is
  // returned even if the form failed to show, with the session's last message added to the
  // expectation.
  std::unique_ptr<TestSession> openedActions() {
    auto ts = testsupport::loggedInSession(demo::kAdminEmail);
    auto& item = ts->form<TBrindlework>().SFAMaintenance1;
    ts->run([&] { item.onClick(); });
    EXPECT_TRUE(ts->form<TUniFActions>().showing()) << ts->lastMessage();
    return ts;
  }
  // Linear search of the top-level nodes for the one whose tag equals the action id; returns
  // nullptr when none does.
  static web::TreeNode* root(TUniFActions& f, long long id) {
    for (web::TreeNode* n : f.UniTVActions.roots())
      if (n->tag == id) return n;
    return nullptr;
  }
  // Texts of the child lines under an action's node, in tree order, or an empty list when root
  // finds no node.
  static Texts lines(TUniFActions& f, long long id) {
    Texts out;
    if (web::TreeNode* n = root(f, id))
      for (web::TreeNode* c : n->children()) out.push_back(c->text());
    return out;
  }
  // Returns the first column of the first row on a new connection, so it sees only what the
  // session has already committed; meant for COUNT(*) queries.
  long long count(const std::string& sql) {
    data::Connection c(db_.uri());
    return c.select(sql).rows[0][0].asInt64();
  }
  void exec(const std::string& sql) {
    data::Connection c(db_.uri());
    c.execute(sql);
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(ActionForms, TreeShowsTheCompanysActionsWithTheirTwelveLines) {
  // 0, null and another tenant's id, as the tree names them.
  exec("UPDATE actions SET a_cancells = 0, a_starts = 5 WHERE actions_id = 3");
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  EXPECT_EQ(f.caption(), "Actions Maintenance");
  Texts names;
  for (web::TreeNode* n : f.UniTVActions.roots()) names.push_back(n->text());
  EXPECT_EQ(names, (Texts{"Intro Call", "Send Quote", "Site Visit", "Follow-up Call", "Thank-you Email", "Not Interested"}));
  // The twelve lines are in a fixed order; a field with no value still gets its line, as "Label =
  // ".
  EXPECT_EQ(lines(f, 2), (Texts{"Action Type = Email", "Action Format = PDF", "Output = Customer", "Cost $ = 5",
                                "Cancels = ", "Starts = Follow-up Call", "Option From = Intro Call", "Update Query = ",
                                "Time Sensitive = Yes", "Assign to Employee # = ",
                                "Action Text = Your quote from Demo Recycling Co.", "In Days = 14"}));
  EXPECT_EQ(lines(f, 3)[4], "Cancels = 0");
  EXPECT_EQ(lines(f, 3)[5], "Starts = ");
  EXPECT_EQ(lines(f, demo::kExceptionActionId)[4], "Cancels = Follow-up Call");
  // The value lists hold only this company's values.
  exec("INSERT INTO actions (company_id, a_name, a_type) VALUES (2, 'Theirs', 'Secret Type')");
  ts->run([&] { f.UniFormBeforeShow(); });
  for (f.UniQType.first(); !f.UniQType.eof(); f.UniQType.next())
    EXPECT_NE(f.UniQType.field("a_type").asString(), "Secret Type");
  // Selecting: a child line shows no action, a top node moves the editor and renders its text.
  testsupport::selectNode(*ts, f.UniTVActions, *root(f, 2)->children()[0]);
  EXPECT_EQ(f.htmlMemo.text(), "<p>No action selected.</p>");
  testsupport::selectNode(*ts, f.UniTVActions, *root(f, demo::kThankYouActionId));
  EXPECT_EQ(f.EditName.text(), "Thank-you Email");
  EXPECT_NE(f.htmlMemo.text().find("Dear [N_SAL] [N_LAST],"), std::string::npos);
  testsupport::selectNode(*ts, f.UniTVActions, *root(f, 1));
  EXPECT_EQ(f.htmlMemo.text(), "<p>No template selected.</p>");
}

TEST_F(ActionForms, SubmitChecksNameAndTimeSensitive) {
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  testsupport::selectNode(*ts, f.UniTVActions, *root(f, 1));
  ts->clear();
  ts->click(f.btnSubmitAction);   // only browsing: nothing happens
  EXPECT_TRUE(ts->messages().empty());
  // The name is checked after trimming, so blanks are refused. Time Sensitive is compared
  // case-insensitively with Yes/No: "yes" and "NO" are saved, "Y" and "" are refused. An empty
  // expected message means the row was saved.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"   ", "No", "Action Name cannot be empty."},
      {"Call", "Y", "Time Sensitive must be \"Yes\" or \"No\"."},
      {"Call", "", "Time Sensitive must be \"Yes\" or \"No\"."},
      {"Renamed Call", "yes", ""},
      {"Renamed Again", "NO", ""}};
  for (auto [name, sensitive, message] : cases) {
    ts->clear();
    ts->type(f.EditName, name);
    ts->type(f.EditTimeSensitive, sensitive);
    ts->click(f.btnSubmitAction);
    EXPECT_EQ(ts->lastMessage(), message) << name << "/" << sensitive;
    // After a save, action 1 is selected again so the next case edits it afresh; after a refusal,
    // Cancel drops the pending edit.
    if (!*message) testsupport::selectNode(*ts, f.UniTVActions, *root(f, 1));
    else ts->click(f.btnCancelAction);
  }
  // The value is stored as typed, so "NO" is not changed to "No".
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE a_name = 'Renamed Again' AND a_timesensitive = 'NO'"), 1);
  // A cost that is no number is refused where it is typed.
  ts->clear();
  // The cost is checked as soon as it is typed, before any Submit.
  ts->type(f.EditCost, "12abc");
  EXPECT_EQ(ts->lastMessage(), "'12abc' is not a valid integer value");
  ts->click(f.btnSubmitAction);
  ts->click(f.btnCancelAction);
  // Action 1's cost is still a non-null 0 after the refused text, the Submit and the Cancel.
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE actions_id = 1 AND (a_cost IS NULL OR a_cost <> 0)"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE a_name = '   ' OR a_timesensitive = 'Y'"), 0);
}

// A new action starts with Time Sensitive "No", In Days 7 and no template. After Submit it is the
// last record and is saved with company 1 and employee 1.
TEST_F(ActionForms, AddedActionGetsDefaultsAndBecomesCurrent) {
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  ts->click(f.btnAddNew);
  EXPECT_EQ(f.EditTimeSensitive.text(), "No");
  EXPECT_EQ(f.EditInDays.text(), "7");
  EXPECT_EQ(f.htmlMemo.text(), "<p>No template selected.</p>");
  ts->type(f.EditName, "<b>Callback</b> \"now\"");
  ts->click(f.btnSubmitAction);
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(f.UniQActions.recNo(), f.UniQActions.recordCount());
  EXPECT_EQ(f.UniQActions.field("A_NAME").asString(), "<b>Callback</b> \"now\"");
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE a_name = '<b>Callback</b> \"now\"' AND company_id = 1 "
                  "AND respperson_id = 1 AND indays = 7"),
            1);
  EXPECT_EQ(f.UniTVActions.roots().back()->text(), "<b>Callback</b> \"now\"");
  // The tree node keeps the raw text, but the rendered page holds no "<b>Callback", so the name is
  // escaped and not rendered as markup.
  EXPECT_EQ(TestSession::html(f.UniTVActions).find("<b>Callback"), std::string::npos);
}

TEST_F(ActionForms, DeleteAsksThenClearsLinks) {
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  testsupport::selectNode(*ts, f.UniTVActions, *root(f, 4));
  ts->click(f.UniBDelete);
  EXPECT_EQ(ts->confirmations().back(), "Are you sure you want to delete this action?");
  // Declining the confirmation leaves the row. Accepting deletes it, removes its node, and clears
  // action 2's Starts line, which named Follow-up Call before.
  ts->answer(false);
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE actions_id = 4"), 1);
  ts->click(f.UniBDelete);
  ts->answer(true);
  EXPECT_EQ(count("SELECT COUNT(*) FROM actions WHERE actions_id = 4"), 0);
  EXPECT_EQ(root(f, 4), nullptr);
  EXPECT_EQ(lines(f, 2)[5], "Starts = ");
}

TEST_F(ActionForms, ValuesModeFillsExactNamesAndNeverSaves) {
  // The body mixes exact-case placeholders, a lower-case copy, an unknown name and an employee
  // field.
  exec("UPDATE emailtemplate SET messagebody = '<p>[N_FIRST] [n_first] [NOPE] [E_FIRST]</p>' WHERE emailtemplate_id = 1");
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  testsupport::selectNode(*ts, f.UniTVActions, *root(f, demo::kThankYouActionId));
  ts->selectTab(f.tsEditTemplate);
  ts->click(f.btnToggleView);
  EXPECT_EQ(f.btnToggleView.caption(), "Show Fields");
  EXPECT_FALSE(f.UniBSave.enabled());
  // Values mode replaces only exact upper-case names it knows ([N_FIRST] becomes Alice, [E_FIRST]
  // becomes Dana); [n_first] and [NOPE] stay. Save is disabled in this mode.
  EXPECT_EQ(f.htmlMemo.text(), "<p>Alice [n_first] [NOPE] Dana</p>");
  ts->choose(f.UniLBCustomer, {5});   // "Family Name"
  ts->dblClick(f.UniLBCustomer);
  // A double click in values mode changes nothing stored; switching back restores the
  // placeholders.
  EXPECT_EQ(count("SELECT COUNT(*) FROM emailtemplate WHERE messagebody LIKE '%Alice%'"), 0);
  ts->click(f.btnToggleView);
  EXPECT_EQ(f.htmlMemo.text(), "<p>[N_FIRST] [n_first] [NOPE] [E_FIRST]</p>");
  // In fields mode a double click adds the placeholder line and saves at once.
  ts->dblClick(f.UniLBCustomer);
  // In fields mode, item 5 appends "\n[N_LAST]" to the memo and the template row is written at
  // once.
  EXPECT_EQ(f.htmlMemo.text(), "<p>[N_FIRST] [n_first] [NOPE] [E_FIRST]</p>\n[N_LAST]");
  EXPECT_EQ(count("SELECT COUNT(*) FROM emailtemplate WHERE emailtemplate_id = 1 AND messagebody LIKE '%[N_LAST]'"), 1);
  ts->type(f.htmlMemo, "<p>Edited</p>");
  ts->click(f.UniBSave);
  EXPECT_EQ(count("SELECT COUNT(*) FROM emailtemplate WHERE messagebody = '<p>Edited</p>'"), 1);
}

TEST_F(ActionForms, VisualizerDrawsTheFormsActionsInASandboxedPage) {
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  ts->click(f.UniBVisualize);
  auto& v = ts->form<TUniFVisualize>();
  EXPECT_TRUE(v.showing());
  EXPECT_TRUE(v.UniHTMLFrame1.holdsPage());
  EXPECT_TRUE(v.UniCBExceptions.visible());
  const std::string page = v.UniHTMLFrame1.html();
  // The page is built locally: mermaid node lines indented four spaces, a fill style for A7, and
  // the script taken from /zorv rather than a CDN.
  EXPECT_NE(page.find("    A2[\"Send Quote\"]"), std::string::npos);
  EXPECT_NE(page.find("style A7 fill:#ffe6e6"), std::string::npos);
  EXPECT_NE(page.find("/zorv/mermaid.min.js"), std::string::npos);
  EXPECT_EQ(page.find("cdn"), std::string::npos);
  const std::string frame = TestSession::html(v.UniHTMLFrame1);
  // The frame is sandboxed to scripts only.
  EXPECT_NE(frame.find("sandbox=\"allow-scripts\""), std::string::npos);
  EXPECT_EQ(v.UniMemo1.lines().back(), "Redraw finished");
  // Without exceptions the options are drawn again beside their group, with their follow-ups.
  ts->check(v.UniCBExceptions, false);
  // With exceptions off, options get duplicate nodes (A2_dup, A4_next_dup_2) and no "cancels to"
  // edge is drawn.
  EXPECT_NE(v.UniHTMLFrame1.html().find("A2_dup -->|\"14 days opt\"| A4_next_dup_2"), std::string::npos);
  EXPECT_EQ(v.UniHTMLFrame1.html().find("cancels to"), std::string::npos);
}

TEST_F(ActionForms, NodeClickedEventSelectsTheAction) {
  auto ts = openedActions();
  auto& f = ts->form<TUniFActions>();
  // Unknown, non-numeric and empty ids leave the selection on the last valid action (3); only "6"
  // moves it. Each reply echoes the raw id, and the selected node is expanded every time.
  const std::tuple<const char*, long long> cases[] = {{"3", 3}, {"999", 3}, {"x; drop", 3}, {"", 3}, {"6", 6}};
  for (auto [id, selected] : cases) {
    ts->ajax(f, "nodeClicked", {{"actionid", id}});
    EXPECT_EQ(ts->lastMessage(), std::string("AJAX RECEIVED! ID: ") + id);
    ASSERT_NE(f.UniTVActions.selected(), nullptr);
    EXPECT_EQ(f.UniTVActions.selected()->tag, selected) << id;
    EXPECT_TRUE(f.UniTVActions.selected()->expanded());
  }
  EXPECT_EQ(f.EditName.text(), "Thank-you Email");
}

TEST_F(ActionForms, ToDoListPickerAndProcessing) {
  auto ts = testsupport::openCustomerMaintenance();
  auto& customers = ts->form<TUniFormCustomer>();
  // The to-do list opens from the customer grid's pop-up menu and starts with 4 pending calls.
  ts->rightClick(customers.UniDBGridCustomer, 1, 1, 10, 10);
  ts->click(customers.PMMyCalls);
  auto& calls = ts->form<TUniFMyCalls>();
  ASSERT_TRUE(calls.showing()) << ts->lastMessage();
  EXPECT_EQ(calls.caption(), "Manage To-Do list");
  EXPECT_EQ(calls.UniSPPendingCalls.recordCount(), 4);
  // "Due Date" neither sorts nor re-reads; another title flips the direction.
  ts->titleClick(calls.UniDBGPending, 0);
  EXPECT_EQ(calls.AscDesc, "D");
  ts->titleClick(calls.UniDBGPending, 5);
  EXPECT_EQ(calls.AscDesc, "");
  EXPECT_EQ(calls.SortFieldname, "n_city");
  ts->titleClick(calls.UniDBGPending, 2);
  EXPECT_EQ(calls.AscDesc, "D");
  ASSERT_TRUE(calls.UniSPPendingCalls.locate("customer_id", data::Value(1LL)));
  const int row = calls.UniSPPendingCalls.recNo();
  // A double click on customer 1's row swaps the list for the picker. Choosing its single outcome
  // processes the call, shows the list again and reads it again.
  ts->dblClick(calls.UniDBGPending, row, 1);
  auto& picker = ts->form<TUniFActionPicker>();
  ASSERT_TRUE(picker.showing());
  EXPECT_FALSE(calls.showing());
  ASSERT_EQ(picker.UniQOutcomes.recordCount(), 1);
  EXPECT_EQ(picker.UniQOutcomes.field("A_NAME").asString(), "Follow-up Call");
  ts->clickButton(picker.UniDBGOutcomes, 1, 1);
  EXPECT_TRUE(calls.showing());
  EXPECT_EQ(calls.UniSPPendingCalls.recordCount(), 3);   // read again after the processing
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE customer_id = 1 AND actions_id = 4 AND processed = 'Y'"), 1);

  // "Process an Action" from the customer form, with origin 0.
  ts->click(customers.UniBProcessAction);
  auto& process = ts->form<TUniFProcess>();
  ASSERT_TRUE(process.showing());
  // The customer number is taken from the form's edit and spliced into the count; after processing
  // Intro Call, two processed rows of action 1 must exist for that customer.
  ASSERT_TRUE(process.UniQActions.locate("A_name", data::Value("Intro Call")));
  const std::string customer = process.UniECustNum.text();
  ts->clickButton(process.UniDBGActions, process.UniQActions.recNo(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE customer_id = " + customer +
                  " AND actions_id = 1 AND processed = 'Y'"),
            2);
}

class MassEvent : public ActionForms {
 protected:
  // Opens Mass Event Setup from the customer form's menu and clicks Select, so the customer grid
  // is filled before each test.
  std::unique_ptr<TestSession> opened() {
    auto ts = testsupport::openCustomerMaintenance();
    ts->click(ts->form<TUniFormCustomer>().MMBroadcastEmail);
    auto& m = ts->form<TUniFMassEvent>();
    EXPECT_TRUE(m.showing());
    ts->click(m.UniBSelect);
    return ts;
  }
  static void chooseThankYou(TestSession& ts, TUniFMassEvent& m) {
    // The action is chosen by its id as text.
    ts.choose(m.UniDBLCBAction, std::to_string(demo::kThankYouActionId));
  }
};

TEST_F(MassEvent, BroadcastSendsToTickedCustomersInOrderAndCounts) {
  testsupport::FakeSmtpServer smtp;
  auto ts = opened();
  auto& m = ts->form<TUniFMassEvent>();
  EXPECT_TRUE(m.UniPBottom.visible());
  EXPECT_EQ(m.UniSPFetchCustomers.recordCount(), 8);
  ts->click(m.UniBBroadcast);
  // Broadcast is refused first for no ticked rows, then for no action, and no mail is sent before
  // both are given.
  EXPECT_EQ(ts->lastMessage(), "No customers selected for broadcast.");
  ts->tickRow(m.UniDBGMassMail, 3);
  ts->tickRow(m.UniDBGMassMail, 1);
  ts->click(m.UniBBroadcast);
  EXPECT_EQ(ts->lastMessage(), "You need to select an Action & Action Text");
  EXPECT_TRUE(smtp.mails().empty());
  chooseThankYou(*ts, m);
  EXPECT_EQ(m.UniDBLCBActionText.text(), "Thank you for your time");
  ts->check(m.UniCBTestMode, false);
  ts->click(m.UniBBroadcast);
  // With Test Mode off, both ticked customers get mail over one SMTP connection. Mails follow grid
  // order, not the order of the ticks (3, then 1).
  EXPECT_EQ(ts->lastMessage(), "Broadcast finished.\nSuccessfully processed: 2 of 2 valid customers.");
  ASSERT_EQ(smtp.mails().size(), 2u);
  EXPECT_EQ(smtp.connections(), 1);
  // Grid order (by name): Acme Health Systems, City of Riverton.
  EXPECT_EQ(smtp.mails()[0].to, Texts{"<contact1@customer.example>"});
  EXPECT_EQ(smtp.mails()[1].to, Texts{"<contact3@customer.example>"});
  EXPECT_FALSE(m.UniPProgress.visible());
  // A refused recipient is named and not counted.
  exec("UPDATE customer SET n_email = '' WHERE customer_id = 3");
  // A customer without an e-mail address is listed by name under "Not processed" and is not
  // counted as processed.
  ts->click(m.UniBBroadcast);
  EXPECT_EQ(ts->lastMessage(), "Broadcast finished.\nSuccessfully processed: 1 of 2 valid customers.\nNot processed:\n"
                               "City of Riverton: City of Riverton (customer 3) has no valid e-mail address.");
}

TEST_F(MassEvent, CityListFollowsTheChosenState) {
  auto ts = opened();
  auto& m = ts->form<TUniFMassEvent>();
  // The city list starts bound to "AZ" and empty; choosing TX re-reads it. After Select the
  // fetched list still holds 8 rows.
  EXPECT_EQ(m.UniQCity.paramByName("State").asString(), "AZ");
  EXPECT_TRUE(m.UniQCity.isEmpty());
  ts->choose(m.UniDBLCBState, "TX");
  ASSERT_EQ(m.UniQCity.recordCount(), 1);
  EXPECT_EQ(m.UniQCity.field("N_CITY").asString(), "Austin");
  ts->choose(m.UniDBLCBCity, "Austin");
  ts->click(m.UniBSelect);
  EXPECT_EQ(m.UniSPFetchCustomers.recordCount(), 8);
}

TEST_F(MassEvent, ActionsSharingATextAreChosenByActionAndThePagingSwitches) {
  testsupport::FakeSmtpServer smtp;
  // Action 50 shares template 1 with Thank-you Email, so the same action text shows for both.
  exec("INSERT INTO actions (actions_id, company_id, a_name, a_type, a_emailtemplate, a_timesensitive) "
       "VALUES (50, 1, 'Second Thanks', 'Email', 1, 'No')");
  auto ts = opened();
  auto& m = ts->form<TUniFMassEvent>();
  ts->choose(m.UniDBLCBAction, "50");
  EXPECT_EQ(m.UniDBLCBActionText.text(), "Thank you for your time");
  ts->check(m.UniCBTestMode, false);
  ts->tickRow(m.UniDBGMassMail, 1);
  ts->click(m.UniBBroadcast);
  // The event is recorded under the chosen action 50 and not under action 6, which shares its
  // text.
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE actions_id = 50 AND customer_id = 1"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE actions_id = 6"), 0);
  EXPECT_EQ(m.UniDBGMassMail.pageSize, 0);
  // Paging starts off (pageSize 0); the pop-up item switches it to 50 rows without losing the
  // ticks.
  ts->rightClick(m.UniDBGMassMail, 1, 1, 10, 10);
  ts->click(m.PagedDisplay1);
  EXPECT_EQ(m.UniDBGMassMail.pageSize, 50);
  EXPECT_TRUE(m.UniDBGMassMail.isSelected(m.UniSPFetchCustomers.rowBookmark(1)));   // ticks kept
}

TEST_F(MassEvent, TestModeAndSenderGoToTheChosenEmployee) {
  testsupport::FakeSmtpServer smtp;
  auto ts = opened();
  auto& m = ts->form<TUniFMassEvent>();
  chooseThankYou(*ts, m);
  ts->tickRow(m.UniDBGMassMail, 1);
  ts->choose(m.UniDBLookupComboBox2, std::to_string(demo::kTwoRolesId));
  // Test Mode, ticked at first, sends the mail to the employee from UniDBLookupComboBox2, who is
  // also the sender, and records no customer action.
  ts->choose(m.UniDBLCBEmployee, std::to_string(demo::kAdminId));   // a filter only
  const long long rows = count("SELECT COUNT(*) FROM customer_actions");
  ts->click(m.UniBBroadcast);   // "Test Mode" is ticked at first
  ASSERT_EQ(smtp.mails().size(), 1u);
  EXPECT_EQ(smtp.mails()[0].to, Texts{"<" + std::string(demo::kTwoRolesEmail) + ">"});
  EXPECT_EQ(smtp.mails()[0].from, "<" + std::string(demo::kTwoRolesEmail) + ">");
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions"), rows);
  ts->click(m.UniBTest);
  EXPECT_EQ(ts->lastMessage(), "Test Email sent");
  EXPECT_EQ(smtp.mails().size(), 2u);
  // The fake server refuses the recipient with 550, and the form reports that the mail could not
  // be sent.
  smtp.rcptReply = 550;
  ts->click(m.UniBTest);
  EXPECT_NE(ts->lastMessage().find("could not be sent"), std::string::npos);
}

TEST_F(MassEvent, DripFeedStagesSchedulesAndAborts) {
  auto ts = opened();
  auto& m = ts->form<TUniFMassEvent>();
  ts->click(m.UniBDrip);
  EXPECT_EQ(ts->lastMessage(), "No customers selected for broadcast.");
  ts->tickRow(m.UniDBGMassMail, 1);
  ts->tickRow(m.UniDBGMassMail, 2);
  chooseThankYou(*ts, m);
  // Drip stages one row per ticked customer under a new DripGuid and sets the start date to today.
  ts->click(m.UniBDrip);
  EXPECT_TRUE(m.UniPDrip.visible());
  EXPECT_EQ(m.UniDTPStart.date(), db::localTodayIso());
  EXPECT_EQ(count("SELECT COUNT(*) FROM drip_staging WHERE guid = '" + m.DripGuid + "'"), 2);
  // # Per Day must lie from 1 to 500, so both 0 and 501 are refused. A start date in the past is
  // refused after that.
  for (const char* bad : {"0", "501"}) {
    ts->type(m.UniNENumbPerDay, bad);
    ts->click(m.UniBSetup);
    EXPECT_EQ(ts->lastMessage(), "# Per Day must be a whole number from 1 to 500.");
  }
  ts->type(m.UniNENumbPerDay, "1");
  ts->type(m.UniDTPStart, "2020-01-01");
  ts->click(m.UniBSetup);
  EXPECT_EQ(ts->lastMessage(), "Start On cannot be a day in the past.");
  ts->type(m.UniDTPStart, db::localTodayIso());
  ts->click(m.UniBSetup);
  // Scheduling turns both staged rows into customer actions under the batch guid and hides the
  // panel.
  EXPECT_EQ(ts->lastMessage(), "Actions Scheduled Successfully");
  EXPECT_FALSE(m.UniPDrip.visible());
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE drip_guid = '" + m.DripGuid + "'"), 2);
  // A second feed under a new batch, aborted: nothing stays staged.
  const std::string first = m.DripGuid;
  ts->click(m.UniBDrip);
  EXPECT_NE(m.DripGuid, first);
  // Abort is checked against the whole staging table, so no row of either batch remains.
  ts->click(m.UniBAbort);
  EXPECT_EQ(count("SELECT COUNT(*) FROM drip_staging"), 0);
}

TEST_F(ActionForms, ServerDripPassRunsAtStartAndStopsPromptly) {
  testsupport::FakeSmtpServer smtp;
  // An unprocessed drip row dated in the past, which the runner's first pass should send.
  exec("INSERT INTO customer_actions (company_id, customer_id, actions_id, actiondate, respperson_id, processed, drip_guid) "
       "VALUES (1, 1, 6, '2020-01-01', 1, 'N', 'g-server')");
  {
    // The braces end the runner's life before the final checks. The loop waits up to 200 × 25 ms,
    // 5 s, for the mail, and stop must then return within 5 s.
    DripFeedRunner runner({db_.uri()});
    for (int i = 0; i < 200 && smtp.mails().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    const auto t0 = std::chrono::steady_clock::now();
    runner.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  }
  // Exactly one mail and one processed row: the pass sent the row once.
  EXPECT_EQ(smtp.mails().size(), 1u);
  EXPECT_EQ(count("SELECT COUNT(*) FROM customer_actions WHERE drip_guid = 'g-server' AND processed = 'Y'"), 1);
}

}  // namespace
