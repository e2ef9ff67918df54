// The incident portal as logged-in users drive it, and its procedures: the list and its flags,
// reporting an issue, the Setup page and its access, the detail's flags, comment logs, work,
// status and closing, for the session's company only.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "database/demo/bulk.h"
#include "database/demo/demo.h"
#include "database/demo/demo_dashboard.h"
#include "incidents/incident_portal_form.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/support/tree_chart_actions.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;
using Ids = std::vector<int>;

// Drives the incident portal form through TestSession objects that log in and open it from the
// hub's menu, and calls its stored procedures directly on a fresh deployment database. Each test
// gets its own database, and databases_ registers that database's URI for the server. listed and
// recOf read the form's issue dataset in grid order. value reads single values through its own
// connection, so each check looks at the database directly rather than through the form. The
// remaining tests cover filters, sorting, the add panel, Setup access, detail flags, comment logs,
// labour, closing and status. Calls made with another company's id must return or change nothing.
class IncidentPortal : public ::testing::Test {
 protected:
  // Logged in as `email`, the portal opened from the hub's menu.
  std::unique_ptr<TestSession> opened(const std::string& email = demo::kAdminEmail) {
    auto ts = testsupport::loggedInSession(email);
    auto& item = ts->form<TBrindlework>().IncidentReporting2;
    ts->run([&] { item.onClick(); });
    // A failed check here is recorded, but the session is still returned to the test.
    EXPECT_TRUE(ts->form<TMainFormActivity>().showing());
    return ts;
  }
  static TMainFormActivity& portal(TestSession& ts) { return ts.form<TMainFormActivity>(); }
  // Returns an empty list when the dataset is not active. Records are numbered from 1.
  static Ids listed(TMainFormActivity& f) {
    Ids out;
    auto& ds = f.UniSPIssues;
    if (!ds.active()) return out;
    const int col = ds.field("issues_id").index();
    for (int r = 1; r <= ds.recordCount(); ++r) out.push_back(static_cast<int>(ds.rowValue(r, col).asInt64()));
    return out;
  }
  // Returns the 1-based record number of an issue in the current list, or 0 when it is not listed.
  static int recOf(TMainFormActivity& f, int issue) {
    Ids ids = listed(f);
    for (size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == issue) return static_cast<int>(i) + 1;
    return 0;
  }
  std::string value(const std::string& sql) {
    data::Connection c(db_.uri());
    auto rs = c.select(sql);
    return rs.rows.empty() ? std::string("<none>") : rs.rows[0][0].asString();
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  // Declared after db_, so it is built from a database that already exists.
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(IncidentPortal, OpensWithTheCompanysOpenIssuesAndTheGreeting) {
  auto ts = opened();
  auto& f = portal(*ts);
  EXPECT_EQ(f.caption(), "Brindlework Incident Reporting Portal");
  // The greeting uses the logged-in admin's first name.
  EXPECT_EQ(f.UniLabelWelcome.caption(), "Welcome back Dana!");
  // With Show Everything ticked, the filter lookups start disabled.
  EXPECT_TRUE(f.UniCBEverything.checked());
  EXPECT_FALSE(f.UniDBLookupSeverity.enabled());
  // Open issues only, highest number first, with the last row current.
  EXPECT_EQ(listed(f), (Ids{3, 2, 1}));
  EXPECT_EQ(f.UniSPIssues.recNo(), 3);   // the last row is current
  EXPECT_TRUE(f.UniTSSetup.tabVisible());
  // The memo log lists the parameters sent to the list procedure, one per line.
  EXPECT_EQ(f.UniMemoLog.lines().at(2), "Open or Closed = O");
  EXPECT_EQ(f.UniMemoLog.lines().at(9), "Company ID = 1");

  // The start-up route opens it too.
  auto routed = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>({{"form", "MainActivity"}}));
  EXPECT_EQ(routed->shownForms().back(), "TMainFormActivity");
}

TEST_F(IncidentPortal, ListProcedureFlagsAndTenant) {
  data::Connection c(db_.uri());
  struct Query {
    // The defaults select every status, not only the user's own issues, and Show Everything, for
    // company 1 over the last 90 days, sorted by issues_id ascending.
    std::string itemtype = "A", raisedbyme = "F", showeverything = "T";
    int company = 1, person = demo::kAdminId, scope = 0, type = 0, severity = 0;
    std::string allScope = "Y", allSeverity = "Y", allType = "Y", sortby = "issues_id", ascdesc = "";
    std::string from = db::isoDateFromToday(-90), to = db::isoDateFromToday(0);
  };
  // Builds a default Query and lets each case change only what it tests.
  auto q = [](auto fn) {
    Query r;
    fn(r);
    return r;
  };
  // Turns off Show Everything and all three All flags, so the scope, type and severity codes
  // actually filter.
  auto codes = [](Query& r, int scope, int type, int severity) {
    r.showeverything = "F";
    r.scope = scope;
    r.type = type;
    r.severity = severity;
    r.allScope = r.allType = r.allSeverity = "N";
  };
  struct Case {
    const char* name;
    Query k;
    Ids ids;
  };
  const Case cases[] = {
      {"open", q([](Query& r) { r.itemtype = "O"; }), {1, 2, 3}},
      {"closed", q([](Query& r) { r.itemtype = "C"; }), {4}},
      {"all", {}, {1, 2, 3, 4}},
      {"no such status letter", q([](Query& r) { r.itemtype = "X"; }), {}},
      {"raised by me", q([](Query& r) { r.raisedbyme = "T"; }), {1, 3, 4}},
      {"raised by the other employee", q([](Query& r) { r.raisedbyme = "T"; r.person = demo::kTwoRolesId; }), {2}},
      {"code filters apply without everything", q([&](Query& r) { codes(r, 3, 1, 1); }), {1}},
      {"an All flag lifts its filter", q([&](Query& r) { codes(r, 3, 1, 1); r.allType = "Y"; r.type = 4; }), {1}},
      {"scope alone", q([&](Query& r) { codes(r, 2, 0, 0); r.allType = r.allSeverity = "Y"; }), {3, 4}},
      {"everything ignores the codes", q([&](Query& r) { codes(r, 2, 0, 0); r.showeverything = "T"; }), {1, 2, 3, 4}},
      {"sorted by severity name descending", q([](Query& r) { r.sortby = "Severity"; r.ascdesc = "D"; }), {1, 4, 2, 3}},
      {"a sort field not offered sorts by number", q([](Query& r) { r.sortby = "issues_id; drop table issues"; }), {1, 2, 3, 4}},
      {"from after to", q([](Query& r) { r.from = db::isoDateFromToday(0); r.to = db::isoDateFromToday(-10); }), {}},
      {"another tenant", q([](Query& r) { r.company = 2; }), {5, 6}},
  };
  for (const auto& [name, k, expectedIds] : cases) {
    // A new StoredProc per case, prepared before any parameter is set, so no value carries over
    // from the previous case.
    data::StoredProc sp(&c, "Usp_Fetch_issues;1");
    sp.prepare();
    sp.paramByName("fromdate").setAsString(k.from);
    sp.paramByName("todate").setAsString(k.to);
    sp.paramByName("itemtype").setAsString(k.itemtype);
    sp.paramByName("raisedbyme").setAsString(k.raisedbyme);
    sp.paramByName("showeverything").setAsString(k.showeverything);
    sp.paramByName("respperson_id").setAsInteger(k.person);
    sp.paramByName("scope").setAsInteger(k.scope);
    sp.paramByName("issuetype").setAsInteger(k.type);
    sp.paramByName("severity").setAsInteger(k.severity);
    sp.paramByName("company_id").setAsInteger(k.company);
    sp.paramByName("AllScope").setAsString(k.allScope);
    sp.paramByName("AllSeverity").setAsString(k.allSeverity);
    sp.paramByName("AllType").setAsString(k.allType);
    sp.paramByName("sortby").setAsString(k.sortby);
    sp.paramByName("ascdesc").setAsString(k.ascdesc);
    sp.execProc();
    Ids ids;
    // Column 0 of each result row is the issue number.
    for (int r = 1; r <= sp.recordCount(); ++r) ids.push_back(static_cast<int>(sp.rowValue(r, 0).asInt64()));
    EXPECT_EQ(ids, expectedIds) << name;
  }
}

TEST_F(IncidentPortal, StatusBoxesMustLeaveOneTicked) {
  auto ts = opened();
  auto& f = portal(*ts);
  // With Closed unticked, unticking Open would leave no status. The form refuses, shows a message
  // and keeps the list.
  ts->check(f.UniCBOpen, false);   // the last one, with Show Everything ticked
  EXPECT_EQ(ts->lastMessage(), "You must select Open or Closed Status");
  EXPECT_EQ(listed(f), (Ids{3, 2, 1}));   // the list stays as it was
  ts->clear();
  // Unticking Show Everything only enables the lookups, with no message and no reload.
  ts->check(f.UniCBEverything, false);   // only enables the lookups
  EXPECT_TRUE(f.UniDBLookupSeverity.enabled());
  EXPECT_EQ(ts->lastMessage(), "");
  ts->check(f.UniCBEverything, true);
  // Ticking it again while no status is ticked repeats the refusal.
  EXPECT_EQ(ts->lastMessage(), "You must select Open or Closed Status");
  ts->check(f.UniCBClosed, true);
  EXPECT_EQ(listed(f), (Ids{4}));
  ts->check(f.UniCBOpen, true);
  // With both statuses ticked, the list shows issues 4 down to 1.
  EXPECT_EQ(listed(f), (Ids{4, 3, 2, 1}));
}

TEST_F(IncidentPortal, TitleClicksSortExceptTheNumber) {
  auto ts = opened();
  auto& f = portal(*ts);
  // A click on the number column sets AscDesc to "D", and the list stays in descending number
  // order.
  ts->titleClick(f.UniDBGridIssues, 0);
  EXPECT_EQ(f.AscDesc, "D");
  EXPECT_EQ(listed(f), (Ids{3, 2, 1}));
  // The first click on Severity sorts by severity name ascending and resets AscDesc. A second
  // click on the same column reverses the order.
  ts->titleClick(f.UniDBGridIssues, 2);   // Severity, ascending now
  EXPECT_EQ(f.SortFieldname, "Severity");
  EXPECT_EQ(f.AscDesc, "");
  EXPECT_EQ(listed(f), (Ids{3, 2, 1}));   // Light, Moderate, Severe
  ts->titleClick(f.UniDBGridIssues, 2);
  EXPECT_EQ(listed(f), (Ids{1, 2, 3}));
  // The sort stays for later loads.
  ts->click(f.UniBShowIssues);
  EXPECT_EQ(listed(f), (Ids{1, 2, 3}));
}

TEST_F(IncidentPortal, ReportNewAddIssueAndCancel) {
  auto ts = opened();
  auto& f = portal(*ts);
  // New shows the add panel, hides Show Issues, unticks Show Everything so the severity lookup can
  // be used, and presets the description text.
  ts->click(f.UniButtonNew);
  EXPECT_TRUE(f.UniPanelAddIssue.visible());
  EXPECT_FALSE(f.UniBShowIssues.visible());
  EXPECT_FALSE(f.UniCBEverything.checked());
  EXPECT_TRUE(f.UniDBLookupSeverity.enabled());
  EXPECT_EQ(f.UniIssueDescription.text(), TMainFormActivity::kDescribeText);
  const std::string before = value("SELECT COUNT(*) FROM issues");
  // A description of spaces only is refused with a message, and no row is added.
  ts->type(f.UniIssueDescription, "   ");
  ts->click(f.UniBAddIssue);
  EXPECT_EQ(ts->lastMessage(), "Please describe the issue.");
  EXPECT_EQ(value("SELECT COUNT(*) FROM issues"), before);

  ts->choose(f.UniDBLookupSeverity, "2");
  // Markup, ampersands and quotes are stored exactly as typed.
  ts->type(f.UniIssueDescription, "Label printer prints <b>twice</b> & 'quotes'");
  ts->click(f.UniBAddIssue);
  EXPECT_FALSE(f.UniPanelAddIssue.visible());
  EXPECT_TRUE(f.UniBShowIssues.visible());
  EXPECT_TRUE(f.UniCBEverything.checked());
  const std::string id = value("SELECT MAX(issues_id) FROM issues");
  EXPECT_EQ(value("SELECT issuedescription FROM issues WHERE issues_id = " + id), "Label printer prints <b>twice</b> & 'quotes'");
  EXPECT_EQ(value("SELECT issueseverity_id FROM issues WHERE issues_id = " + id), "2");
  EXPECT_EQ(value("SELECT ticketstatus FROM issues WHERE issues_id = " + id), "Open");
  // Adding an issue also writes an incident_detail row for the session's company. The panel then
  // closes and the list reloads with the new issue first.
  EXPECT_EQ(value("SELECT company_id FROM incident_detail WHERE issues_id = " + id), "1");
  EXPECT_EQ(listed(f).front(), std::stoi(id));

  // The untouched default text is sent as it is; Cancel writes nothing.
  ts->click(f.UniButtonNew);
  // The preset text is not treated as blank: it is stored as the description.
  ts->click(f.UniBAddIssue);
  EXPECT_EQ(value("SELECT issuedescription FROM issues WHERE issues_id = (SELECT MAX(issues_id) FROM issues)"),
            TMainFormActivity::kDescribeText);
  const std::string count = value("SELECT COUNT(*) FROM issues");
  ts->click(f.UniButtonNew);
  // Cancel closes the panel without writing a row.
  ts->click(f.UniButtonCancel);
  EXPECT_EQ(value("SELECT COUNT(*) FROM issues"), count);
  EXPECT_FALSE(f.UniPanelAddIssue.visible());
}

TEST_F(IncidentPortal, SetupIsOpenToTheMakerAndToTheDeploymentsCodeOnly) {
  struct Case {
    const char* name;
    std::string setting;
    std::vector<std::string> typed;
    bool visible, entryLeft;
  } cases[] = {
      {"right code", "4711", {"4711"}, true, false},
      {"wrong twice then right", "4711", {"0000", "1234", "4711"}, true, false},
      {"three wrong codes end the entry", "4711", {"0000", "1111", "2222"}, false, false},
      {"no code set never opens", "", {"0000"}, false, true},
  };
  for (const auto& c : cases) {
    // The setup code lives in the server settings, which are replaced before each case's session
    // is opened.
    ServerSettings s = serverSettings();
    s.incidentSetupCode = c.setting;
    setServerSettings(s);
    auto ts = opened(demo::kOtherAdminEmail);
    auto& f = portal(*ts);
    EXPECT_FALSE(f.UniTSSetup.tabVisible()) << c.name;
    // For a user whose Setup tab is hidden, a click on the top panel shows the code entry.
    ts->click(f.UniPanelTop);
    EXPECT_TRUE(f.UniEAccessCode.visible()) << c.name;
    for (auto& code : c.typed)
      if (f.UniEAccessCode.visible()) ts->type(f.UniEAccessCode, code);
    EXPECT_EQ(f.UniTSSetup.tabVisible(), c.visible) << c.name;
    EXPECT_EQ(f.UniEAccessCode.visible(), c.entryLeft) << c.name;
    // After three wrong codes, later clicks on the top panel no longer show the entry. With no
    // code configured, the entry stays visible and no code opens Setup.
    if (!c.visible && !c.entryLeft) {
      ts->click(f.UniPanelTop);
      EXPECT_FALSE(f.UniEAccessCode.visible()) << c.name;
    }
  }
}

TEST_F(IncidentPortal, SetupGridsEditTheSharedCodeTables) {
  auto ts = opened();
  auto& f = portal(*ts);
  ts->selectTab(f.UniTSSetup);
  EXPECT_EQ(f.UniLabelParam.caption(), "Current Selection is Scope");
  // A cell click in a Setup grid makes its table the current selection and shows that in the
  // label.
  ts->cellClick(f.UniGridType, 4, 1);
  EXPECT_EQ(f.UniLabelParam.caption(), "Current Selection is Issue Type");
  // The chosen table's titles turn green, the others' titles and every grid's rows keep theirs.
  for (const auto& c : f.UniGridType.columns()) EXPECT_EQ(c.titleColor, web::colors::Green) << c.fieldName;
  for (const auto& c : f.UniGridSeverity.columns()) EXPECT_EQ(c.titleColor, web::Color::none()) << c.fieldName;
  EXPECT_EQ(f.UniGridType.fontColor(), web::Color::none());
  EXPECT_EQ(f.UniGridType.columns().at(0).pickList.size(), 4u);
  // Editing a cell writes the new description to issuetype at once.
  ts->editCell(f.UniGridType, 4, 1, "Figures to correct");
  EXPECT_EQ(value("SELECT issuetype_description FROM issuetype WHERE issuetype_id = 4"), "Figures to correct");
  ts->cellClick(f.UniGridSeverity, 1, 0);
  EXPECT_EQ(f.UniLabelParam.caption(), "Current Selection is Issue Severity");
}

TEST_F(IncidentPortal, ExportAndChartPictureDownloads) {
  auto ts = opened();
  auto& f = portal(*ts);
  ts->click(f.UniBExcel);
  ASSERT_EQ(ts->downloads().size(), 1u);
  EXPECT_EQ(ts->downloads()[0].fileName, "PerformanceData.xlsx");
  // The workbook is a zip archive, so its bytes start with "PK".
  EXPECT_EQ(ts->downloads()[0].bytes.substr(0, 2), "PK");
  ts->selectTab(f.UniTSGraph);
  // Saving the chart waits for the client to send the picture back. The PNG download appears only
  // after sendChartImage delivers it.
  ts->click(f.UniBSaveGraph);
  testsupport::sendChartImage(*ts, f.UniChart1, testsupport::tinyPngBase64());
  ASSERT_EQ(ts->downloads().size(), 2u);
  EXPECT_EQ(ts->downloads()[1].fileName, "DashboardChart.png");
  EXPECT_EQ(ts->downloads()[1].contentType, "image/png");
}

TEST_F(IncidentPortal, DetailFlagsFollowTheRowAndStoreAtOnce) {
  auto ts = opened();
  auto& f = portal(*ts);
  ts->selectTab(f.UniTSDetail);
  const web::Color green = web::colors::Green, black = web::colors::Black;
  ts->cellClick(f.UniDBGridIssues, recOf(f, 1), 1);
  EXPECT_EQ(f.UniDBEIssueNo.text(), "1");
  EXPECT_TRUE(f.UniDBCBAssigned.checked());
  // A ticked flag is shown in green and an unticked one in black. The closed flag is red while
  // unticked.
  EXPECT_EQ(f.UniDBCBAssigned.fontColor(), green);
  EXPECT_FALSE(f.UniDBCBProgramming.checked());
  EXPECT_EQ(f.UniDBCBProgramming.fontColor(), black);
  EXPECT_FALSE(f.UniCBClosedFlag.checked());
  EXPECT_EQ(f.UniCBClosedFlag.fontColor(), web::colors::Red);
  // Issue 3's task_assigned holds a lowercase "y", and only "Y" ticks the box.
  ts->cellClick(f.UniDBGridIssues, recOf(f, 3), 1);   // task_assigned "y": not ticked, black
  EXPECT_FALSE(f.UniDBCBAssigned.checked());
  EXPECT_EQ(f.UniDBCBAssigned.fontColor(), black);

  ts->check(f.UniDBCBAssigned, true);
  // Ticking writes "Y" straight to incident_detail, and unticking writes "N".
  EXPECT_EQ(value("SELECT task_assigned FROM incident_detail WHERE issues_id = 3"), "Y");
  EXPECT_EQ(f.UniDBCBAssigned.fontColor(), green);
  ts->check(f.UniDBCBProgramming, true);
  // Ticking Programming records a time_fixed value.
  EXPECT_NE(value("SELECT time_fixed FROM incident_detail WHERE issues_id = 3"), "");
  ts->check(f.UniDBCBAssigned, false);
  EXPECT_EQ(value("SELECT task_assigned FROM incident_detail WHERE issues_id = 3"), "N");
  EXPECT_EQ(f.UniDBCBAssigned.fontColor(), black);

  // A closed issue ticks " Closed"; the open one after it unticks it again.
  ts->check(f.UniCBClosed, true);
  ts->cellClick(f.UniDBGridIssues, recOf(f, 4), 1);
  EXPECT_TRUE(f.UniCBClosedFlag.checked());
  EXPECT_EQ(f.UniCBClosedFlag.fontColor(), green);
  ts->cellClick(f.UniDBGridIssues, recOf(f, 2), 1);
  EXPECT_FALSE(f.UniCBClosedFlag.checked());
}

TEST_F(IncidentPortal, CommentsAppendBelowAfterAnEmptyLineAndKeepConcurrentText) {
  auto a = opened();
  auto b = opened(demo::kTwoRolesEmail);
  auto& fa = portal(*a);
  auto& fb = portal(*b);
  // Both sessions open issue 2's detail before either of them adds a comment.
  for (auto* t : {a.get(), b.get()}) {
    auto& f = portal(*t);
    t->selectTab(f.UniTSDetail);
    t->cellClick(f.UniDBGridIssues, recOf(f, 2), 1);
  }
  const std::string earlier = "The grade should be printed under the barcode.";
  EXPECT_EQ(fa.UniDBMemoCustComments.text(), earlier);
  a->click(fa.UniBAddComment);
  EXPECT_TRUE(fa.UniMemoCustEntry.visible());
  // Adding with an empty entry leaves the stored comments unchanged.
  a->click(fa.UniButtonAddComment);   // blank: nothing added
  EXPECT_EQ(value("SELECT customer_comments FROM incident_detail WHERE issues_id = 2"), earlier);
  a->type(fa.UniMemoCustEntry, "From Dana");
  b->click(fb.UniBAddComment);
  b->type(fb.UniMemoCustEntry, "From Riley");
  a->click(fa.UniButtonAddComment);
  // b's entry was opened before a saved, yet a's comment survives. Each new comment follows the
  // stored log after a blank line, with a "New comment added on" header and the author's name.
  b->click(fb.UniButtonAddComment);   // b's memo was read before a's comment: a's stays
  const std::string stored = value("SELECT customer_comments FROM incident_detail WHERE issues_id = 2");
  ASSERT_EQ(stored.rfind(earlier + "\n\nNew comment added on ", 0), 0u) << stored;
  EXPECT_NE(stored.find(" by Dana     From Dana\n\nNew comment added on "), std::string::npos) << stored;
  EXPECT_NE(stored.find(" by Riley     From Riley"), std::string::npos) << stored;
  // b's memo shows the stored log with both comments, and a's entry hides after adding.
  EXPECT_EQ(fb.UniDBMemoCustComments.text(), stored);
  EXPECT_FALSE(fa.UniMemoCustEntry.visible());
  // The maker's side goes to its own log.
  a->click(fa.UniBAddNewRSComment);
  a->type(fa.UniMemoRSEntry, "Looking at it");
  a->click(fa.UniBAddRSComment);
  EXPECT_NE(value("SELECT brindlwork_comments FROM incident_detail WHERE issues_id = 2").find("Looking at it"), std::string::npos);
}

TEST_F(IncidentPortal, StartWorkAsksAndRecordsLabourWithANote) {
  auto ts = opened();
  auto& f = portal(*ts);
  // From the list page: the detail page was never opened.
  ts->rightClick(f.UniDBGridIssues, recOf(f, 2), 1, 40, 50);
  EXPECT_TRUE(f.UniPopupMenu1.open());
  ts->click(f.Programming1);
  EXPECT_EQ(ts->confirmations().back(), "Start Programming for Issue 2");
  // Declining the confirmation writes neither a labour row nor a log note.
  ts->answer(false);
  EXPECT_EQ(value("SELECT COUNT(*) FROM issues_labour"), "0");
  EXPECT_EQ(value("SELECT brindlwork_comments FROM incident_detail WHERE issues_id = 2"), "");
  ts->click(f.Programming1);
  ts->answer(true);
  // A confirmed start writes a labour row for the issue and the company, and starts the maker's
  // log with a note naming the work and the user.
  EXPECT_EQ(value("SELECT work_type FROM issues_labour WHERE issues_id = 2"), "Programming");
  EXPECT_EQ(value("SELECT issuetype_id FROM issues_labour WHERE issues_id = 2"), "2");
  EXPECT_EQ(value("SELECT company_id FROM issues_labour WHERE issues_id = 2"), "1");
  const std::string log = value("SELECT brindlwork_comments FROM incident_detail WHERE issues_id = 2");
  EXPECT_EQ(log.rfind("Programming work started on ", 0), 0u) << log;
  EXPECT_NE(log.find(" by Dana Demo Unless actively renewed this activity will terminate in 60 minutes."), std::string::npos) << log;
  ts->click(f.UserSupport1);
  EXPECT_EQ(ts->confirmations().back(), "Start User Support Session for Issue 2");
  ts->answer(true);
  // A second start adds another labour row and appends its note after a blank line.
  EXPECT_NE(value("SELECT brindlwork_comments FROM incident_detail WHERE issues_id = 2")
                .find("\n\nUser Support work started on "),
            std::string::npos);
  EXPECT_EQ(value("SELECT COUNT(*) FROM issues_labour"), "2");

  // The labour procedure takes no issue of another company.
  data::Connection c(db_.uri());
  data::StoredProc sp(&c, "add_issue_labour;1");
  sp.prepare();
  sp.paramByName("respperson_id").setAsInteger(demo::kOtherAdminId);
  sp.paramByName("issues_id").setAsInteger(2);
  sp.paramByName("issuestype").setAsInteger(1);
  sp.paramByName("work_type").setAsString("Programming");
  sp.paramByName("company_id").setAsInteger(demo::kOtherCompanyId);
  sp.paramByName("issues_labour_id").setAsInteger(0);
  sp.execProc();
  // Issue 2 belongs to company 1, so a call made as the other company returns id 0 and adds no
  // row.
  EXPECT_EQ(sp.paramByName("issues_labour_id").asInteger(), 0);
  EXPECT_EQ(value("SELECT COUNT(*) FROM issues_labour"), "2");
}

TEST_F(IncidentPortal, CloseActsOnTheChosenRowOfTheCompanyOnly) {
  auto ts = opened();
  auto& f = portal(*ts);
  EXPECT_EQ(f.CurrentIssue, 0);
  // Closing with no issue chosen (CurrentIssue 0) only shows a message. The closed count stays at
  // its starting 2.
  ts->click(f.CloseIncident1);   // nothing chosen yet
  EXPECT_EQ(ts->lastMessage(), "Please choose an issue first.");
  EXPECT_EQ(value("SELECT COUNT(*) FROM issues WHERE ticketstatus = 'Closed'"), "2");
  // A right-click alone makes that row's issue the current one.
  ts->rightClick(f.UniDBGridIssues, recOf(f, 2), 1, 10, 10);
  EXPECT_EQ(f.CurrentIssue, 2);
  ts->click(f.CloseIncident1);
  EXPECT_EQ(value("SELECT ticketstatus FROM issues WHERE issues_id = 2"), "Closed");
  EXPECT_EQ(value("SELECT closedby FROM incident_detail WHERE issues_id = 2"), std::to_string(demo::kAdminId));
  // The closed issue drops out of the open list and closedby records the admin.
  EXPECT_EQ(listed(f), (Ids{3, 1}));
  // Another tenant's issue number closes nothing.
  data::Connection c(db_.uri());
  data::StoredProc sp(&c, "UNIGUI_close_incident");
  sp.prepare();
  sp.paramByName("issues_id").setAsInteger(demo::kOtherIssueId);
  sp.paramByName("respperson_id").setAsInteger(demo::kAdminId);
  sp.paramByName("company_id").setAsInteger(demo::kCompanyId);
  // Passing another tenant's issue number with company 1 leaves issue 5 open.
  sp.execProc();
  EXPECT_EQ(value("SELECT ticketstatus FROM issues WHERE issues_id = 5"), "Open");
}

TEST_F(IncidentPortal, StatusUpdateOfIssue57) {
  {
    // The issue is inserted through a connection that goes out of scope before the portal opens,
    // so the form's first load lists issue 57.
    data::Connection c(db_.uri());
    c.execute("INSERT INTO issues (issues_id, company_id, respperson_id, issuedescription, ticketstatus, status) "
              "VALUES (57, 1, 1, 'Fifty-seven', 'Open', 'Open')");
    c.execute("INSERT INTO incident_detail (company_id, issues_id) VALUES (1, 57)");
  }
  auto ts = opened();
  auto& f = portal(*ts);
  ts->cellClick(f.UniDBGridIssues, recOf(f, 57), 1);
  // The status menu item writes the new status, and the dataset stays on issue 57 with the new
  // value.
  ts->click(f.WaitForCust);
  EXPECT_EQ(value("SELECT status FROM issues WHERE issues_id = 57"), "Waiting for Customer");
  EXPECT_EQ(f.UniSPIssues.field("issues_id").asInteger(), 57);
  EXPECT_EQ(f.UniSPIssues.field("status").asString(), "Waiting for Customer");
  ts->click(f.WaitingforBrindlework1);
  EXPECT_EQ(value("SELECT status FROM issues WHERE issues_id = 57"), "Waiting for Brindlework");
  // Only the chosen issue changes: issue 5 keeps "Open".
  EXPECT_EQ(value("SELECT status FROM issues WHERE issues_id = 5"), "Open");
}

}  // namespace
