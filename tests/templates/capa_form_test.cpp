// CAPA Maintenance driven as a user would, on a fresh deployment database per test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_quality.h"
#include "session/dates.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "templates/capa_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
using web::NavButton;
namespace demo = db::demo;

// Each test gets its own deployment database. Members are initialised in declaration order, so db_
// exists before databases_ is built from its uri. conn_ reads the tables directly, which shows
// what the form actually wrote rather than what its datasets still hold.
class CapaFormTest : public ::testing::Test {
 protected:
  // The direct connection is opened in SetUp, after db_ and databases_ have both been constructed
  // as members.
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // The demo admin handed over (or a session of nobody), with CAPA Maintenance opened from the hub.
  std::unique_ptr<TestSession> open(bool tenant = true) {
    // The session starts on the hub form. The guid is added only for a tenant session, so
    // open(false) yields a session with no tenant behind it.
    http::Params p{{"form", "Other"}};
    if (tenant) p.emplace("guid", demo::kHandOverGuid);
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>(std::move(p)));
    auto& hub = ts->form<TBrindlework>();
    // With a tenant the CAPA button is clicked as a user would. Without one, its onClick handler
    // is called inside run instead of through a simulated click.
    if (tenant)
      ts->click(hub.CAPA);
    else
      ts->run([&] { hub.CAPA.onClick(); });
    return ts;
  }
  static TUniFCAPA& capa(TestSession& ts) { return ts.form<TUniFCAPA>(); }

  // Reads one column of one CAPA row. It returns "<null>" both when no row has that id and when
  // the value is NULL, so callers cannot tell the two apart. The id is bound, but col is pasted
  // into the SQL text, so only literal column names belong there.
  std::string column(int capaId, const std::string& col) {
    const auto rs = conn_->select("SELECT " + col + " FROM capa WHERE capa_id = :id", {{"id", capaId}});
    if (rs.rows.empty() || rs.rows[0][0].isNull()) return "<null>";
    return rs.rows[0][0].asString();
  }
  // Expects a query that yields at least one row with an integer first column. An empty result
  // would index past rows.
  int64_t count(const std::string& sql) { return conn_->select(sql).rows[0][0].asInt64(); }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

// The list page shows the tenant's CAPAs in capa id order, each as id, checklist name, date and
// closed flag. The detail dataset is not opened yet.
TEST_F(CapaFormTest, ListsTheTenantsCapasWithTheirChecklists) {
  auto ts = open();
  auto& f = capa(*ts);
  ASSERT_TRUE(f.showing());
  EXPECT_EQ(f.caption(), "CAPA Maintenance");
  EXPECT_EQ(f.UniPCCAPA.activePage(), &f.UniTSList);
  // This is an ASSERT so the row-by-row comparison below runs only when the count already matches.
  ASSERT_EQ(f.UniSPAllCAPA.recordCount(), demo::kCapasCompany1);
  std::vector<std::string> rows;
  for (f.UniSPAllCAPA.first(); !f.UniSPAllCAPA.eof(); f.UniSPAllCAPA.next())
    rows.push_back(f.UniSPAllCAPA.field("capa_id").asString() + " " +
                   f.UniSPAllCAPA.field("checklist_name").asString() + " " +
                   f.UniSPAllCAPA.field("capadate").asString() + " " + f.UniSPAllCAPA.field("closed").asString());
  EXPECT_EQ(rows, (std::vector<std::string>{"1 Monthly Safety Inspection 2026-10-05 N",
                                            "2 R2 Internal Audit 2026-11-12 N",
                                            "3 Monthly Safety Inspection 2026-08-20 Y"}));
  std::vector<std::string> titles;
  for (const auto& c : f.UniDBGAllCAPA.columns()) titles.push_back(c.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"CAPA ID", "Checklist Name", "Date", "Closed?"}));
  // The employee lookups list the tenant's active employees only.
  EXPECT_EQ(f.UniQRespperson.recordCount(), 3);
  // The detail table stays closed while the list page is active. Selecting the detail tab is what
  // opens it.
  EXPECT_FALSE(f.UniTCapaDetail.active());

  // A session without a tenant lists nothing.
  auto nobody = open(false);
  // A session without a guid opens the same form but lists no rows at all.
  EXPECT_EQ(capa(*nobody).UniSPAllCAPA.recordCount(), 0);
}

// Clicking grid row 2 and switching to the detail tab shows CAPA 2. Its fields can change only
// after the navigator's Edit button, and each control is bound to a distinct column.
TEST_F(CapaFormTest, DetailEditsOnlyAfterEditAndEachControlWritesItsOwnColumn) {
  auto ts = open();
  auto& f = capa(*ts);
  ts->cellClick(f.UniDBGAllCAPA, 2);
  ts->selectTab(f.UniTSDetail);
  ASSERT_TRUE(f.UniTCapaDetail.active());
  EXPECT_EQ(f.UniDBECapaID.text(), "2");
  EXPECT_EQ(f.UniECapaFrom.text(), "R2 Internal Audit");
  EXPECT_EQ(f.UniDBECapaName.text(), "Data wipe log gaps");
  // No edit without the navigator: typing leaves the row as stored.
  ts->type(f.UniDBEAuditor, "Someone Else");
  // Without Edit the dataset stays in Browse, so typing is lost and the control keeps showing the
  // stored auditor.
  EXPECT_EQ(f.UniTCapaDetail.state(), data::DatasetState::Browse);
  EXPECT_EQ(f.UniDBEAuditor.text(), "Riley Morgan");

  ts->click(f.UniDBNavigator1, NavButton::Edit);
  // The quotes and tags check that the title is stored exactly as typed, with nothing escaped or
  // stripped, as the check after Save confirms.
  ts->type(f.UniDBECapaName, "Wipe log \"gaps\" <b>found</b>");
  ts->choose(f.UniDBCBAuditType, "3rd Party Audit");
  ts->choose(f.UniDBCBActionItems, "Y");
  // Each lookup is chosen by the employee id as a string. The same table is reused after Save to
  // check the column it writes.
  struct Pick {
    web::DBLookupComboBox* lookup;
    const char* column;
    int employee;
  };
  const Pick picks[] = {{&f.UniDBLCBCorrectionResp, "correctionresp", demo::kAdminId},
                        {&f.UniDBLCBCorrectiveResp, "correctiveresp", demo::kTwoRolesId},
                        {&f.UniDBLCBCompleted, "completedresp", demo::kRestrictedId},
                        {&f.UniDBLCBApproved, "approvedresp", demo::kAdminId},
                        {&f.UniDBLCBVerified, "verifiedresp", demo::kTwoRolesId}};
  for (const auto& p : picks) ts->choose(*p.lookup, std::to_string(p.employee));
  struct Day {
    web::DBDatePicker* picker;
    const char* column;
    const char* date;
  };
  // Dates are typed in ISO form. After Save, only the first ten characters of each stored value
  // are compared, since the column may carry a time part.
  const Day days[] = {{&f.UniDBDTCorrectionDate, "correctiondate", "2026-11-13"},
                      {&f.UniDBDTEffectiveDate, "correctioneffectivedate", "2026-11-14"},
                      {&f.UniDBDTCompletedDate, "completeddate", "2026-11-15"},
                      {&f.UniDBDTApprovedDate, "approveddate", "2026-11-16"},
                      {&f.UniDBDTVerifiedDate, "verifieddate", "2026-11-17"}};
  for (const auto& d : days) ts->type(*d.picker, d.date);
  // Each HTML display opens the notes editor on its own column.
  struct Note {
    web::DBHtmlDisplay* display;
    const char* column;
  };
  const Note notes[] = {{&f.UniDBHTMLFinding, "statementoffinding"}, {&f.UniDBHTMLEvidence, "objectiveevidence"},
                        {&f.UniDBHTMLCorrection, "correction"},      {&f.UniDBHTMLRootCause, "rootcause"},
                        {&f.UniDBHTMLCorrective, "correctiveaction"}, {&f.UniDBHTMLVerified, "verified"}};
  // Every HTML display opens the one shared notes panel, with its editor's field link switched to
  // that display's column. Done hides the panel and the display shows the new HTML. SCOPED_TRACE
  // names the column of any failure.
  for (const auto& n : notes) {
    SCOPED_TRACE(n.column);
    ts->click(*n.display);
    ASSERT_TRUE(f.UniPNotes.visible());
    EXPECT_EQ(f.UniDBHTMLNotes.link.fieldName(), n.column);
    ts->type(f.UniDBHTMLNotes, std::string("<p>") + n.column + "</p>");
    ts->click(f.UniBDone);
    EXPECT_FALSE(f.UniPNotes.visible());
    EXPECT_EQ(n.display->html(), std::string("<p>") + n.column + "</p>");
  }
  // The edits are still held in the dataset, so before Save the database shows the old title.
  EXPECT_EQ(column(2, "capa_title"), "Data wipe log gaps");   // cached until saved

  // Save applies the pending changes without any message and closes the form.
  ts->click(f.UniBSave);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  EXPECT_FALSE(f.showing());
  EXPECT_EQ(column(2, "capa_title"), "Wipe log \"gaps\" <b>found</b>");
  EXPECT_EQ(column(2, "auditor"), "Riley Morgan");
  EXPECT_EQ(column(2, "typeofaudit"), "3rd Party Audit");
  EXPECT_EQ(column(2, "actionitems"), "Y");
  for (const auto& p : picks) EXPECT_EQ(column(2, p.column), std::to_string(p.employee)) << p.column;
  for (const auto& d : days) EXPECT_EQ(column(2, d.column).substr(0, 10), d.date) << d.column;
  for (const auto& n : notes) EXPECT_EQ(column(2, n.column), std::string("<p>") + n.column + "</p>");
  // The other rows stay as they were.
  EXPECT_EQ(column(1, "capa_title"), "Blocked fire exit");
  EXPECT_EQ(column(demo::kOtherTenantCapaId, "capa_title"), "Yard fence damage");

  // Opened again, the saved row shows.
  auto& hub = ts->form<TBrindlework>();
  ts->click(hub.CAPA);
  auto& again = capa(*ts);
  ts->cellClick(again.UniDBGAllCAPA, 2);
  ts->selectTab(again.UniTSDetail);
  EXPECT_EQ(again.UniDBCBAuditType.text(), "3rd Party Audit");
  EXPECT_EQ(again.UniDBLCBCompleted.keyValue(), std::to_string(demo::kRestrictedId));
}

// Save with no edit in progress writes nothing, shows no message and closes the form.
TEST_F(CapaFormTest, SaveAndCloseWithoutChangesJustCloses) {
  auto ts = open();
  auto& f = capa(*ts);
  ts->selectTab(f.UniTSDetail);
  ts->click(f.UniBSave);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  EXPECT_FALSE(f.showing());
}

// Inserting on the detail page and then switching back to the list posts and applies the new row.
// It gets the session's company, today's date and closed "N", and the list is refreshed and
// positioned on it.
TEST_F(CapaFormTest, ANewCapaBelongsToTheTenantAndShowsInTheList) {
  auto ts = open();
  auto& f = capa(*ts);
  const int64_t before = count("SELECT count(*) FROM capa");
  ts->selectTab(f.UniTSDetail);
  ts->click(f.UniDBNavigator1, NavButton::Insert);
  ts->type(f.UniDBECapaName, "Spill kit missing");
  ts->choose(f.UniDBCBAuditType, "Compliance Audit");
  // Leaving the detail page saves the new row; the list stands on it.
  ts->selectTab(f.UniTSList);
  EXPECT_TRUE(ts->messages().empty()) << ts->lastMessage();
  EXPECT_FALSE(f.UniTCapaDetail.active());
  EXPECT_EQ(count("SELECT count(*) FROM capa"), before + 1);
  const auto rs = conn_->select(
      "SELECT capa_id, company_id, capa_date, closed FROM capa WHERE capa_title = 'Spill kit missing'");
  ASSERT_EQ(rs.rows.size(), 1u);
  // The new id is larger than every demo id, so it did not reuse or overwrite an existing row.
  EXPECT_GT(rs.rows[0][0].asInt64(), demo::kOtherTenantCapaId);
  EXPECT_EQ(rs.rows[0][1].asInt64(), demo::kCompanyId);
  // isoToday gives today's date in ISO form, which is compared with the date part of capa_date.
  EXPECT_EQ(rs.rows[0][2].asString().substr(0, 10), isoToday());
  EXPECT_EQ(rs.rows[0][3].asString(), "N");
  EXPECT_EQ(f.UniSPAllCAPA.recordCount(), demo::kCapasCompany1 + 1);
  EXPECT_EQ(f.UniSPAllCAPA.field("capa_id").value().asInt64(), rs.rows[0][0].asInt64());
  // The other rows are untouched: the new one took no existing id.
  EXPECT_EQ(column(1, "capa_title"), "Blocked fire exit");
}

// Switching from the detail tab to the list posts the edit and applies it to the table at once.
TEST_F(CapaFormTest, LeavingTheDetailPagePostsAnEditInProgress) {
  auto ts = open();
  auto& f = capa(*ts);
  ts->selectTab(f.UniTSDetail);
  ts->click(f.UniDBNavigator1, NavButton::Edit);
  ts->type(f.UniDBEAuditor, "Auditor Two");
  ts->selectTab(f.UniTSList);
  EXPECT_EQ(column(1, "auditor"), "Auditor Two");
  // Cancel Updates drops what was posted but not applied.
  ts->selectTab(f.UniTSDetail);
  ts->click(f.UniDBNavigator1, NavButton::Edit);
  ts->type(f.UniDBEAuditor, "Dropped");
  // Post only caches the change. CancelUpdates drops that cache before Save, so the table keeps
  // "Auditor Two".
  ts->click(f.UniDBNavigator1, NavButton::Post);
  ts->click(f.UniDBNavigator1, NavButton::CancelUpdates);
  ts->click(f.UniBSave);
  EXPECT_EQ(column(1, "auditor"), "Auditor Two");
}

TEST_F(CapaFormTest, NothingIsWrittenWithoutATenant) {
  auto ts = open(false);
  auto& f = capa(*ts);
  const int64_t before = count("SELECT count(*) FROM capa");
  // The tab is set in code, and the test then calls the page-change handler itself so the detail
  // dataset opens as it would on a user's tab switch.
  ts->run([&] { f.UniPCCAPA.setActivePage(f.UniTSDetail); f.UniPCCAPAChange(); });
  ts->run([&] { f.UniTCapaDetail.insert(); f.UniTCapaDetail.field("capa_title").setAsString("Nobody's"); });
  ts->click(f.UniBSave);
  // Save is refused with a login message, and the row count is unchanged.
  EXPECT_EQ(ts->lastMessage(), "Please log in first.");
  EXPECT_EQ(count("SELECT count(*) FROM capa"), before);
}

// Generate CAPA Form opens exactly one URL, carrying the current CAPA's id (3) and the tenant's
// company id (1).
TEST_F(CapaFormTest, GenerateCapaFormOpensTheTenantPageOfTheCurrentCapa) {
  auto ts = open();
  auto& f = capa(*ts);
  ts->cellClick(f.UniDBGAllCAPA, 3);
  ts->selectTab(f.UniTSDetail);
  ts->click(f.UniBGenCAPA);
  ASSERT_EQ(ts->openedUrls().size(), 1u);
  // A hand-over session has no database name: the tenant host starts with the bare domain.
  EXPECT_EQ(ts->openedUrls()[0], "https://.zorv.example/capaform.asp?id=3&cid=1");
}

// Markup written straight into the database is rendered inside a frame with an empty sandbox
// attribute and escaped as text. Neither a raw script tag nor an img tag reaches the page.
TEST_F(CapaFormTest, TheHtmlDisplayKeepsMarkupInItsSandboxedFrame) {
  conn_->execute("UPDATE capa SET statementoffinding = '<script>alert(1)</script><img src=x onerror=alert(2)>' "
                 "WHERE capa_id = 1");
  auto ts = open();
  auto& f = capa(*ts);
  ts->selectTab(f.UniTSDetail);
  const std::string html = TestSession::html(f.UniDBHTMLFinding);
  EXPECT_NE(html.find("sandbox=\"\""), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;"), std::string::npos);
}

}  // namespace
