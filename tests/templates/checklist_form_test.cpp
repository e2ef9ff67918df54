// Run Checklists driven as a user would, opened from Maintain Stock, on a fresh deployment
// database per test; and its procedures' tenant checks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/demo/demo.h"
#include "database/demo/demo_checklists.h"
#include "stock/process_stock_form.h"
#include "templates/checklist_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/logged_in.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;

// Same layout as the CAPA fixture: a fresh database per test, the server registry built from its
// uri, and a direct connection for checks.
class ChecklistFormTest : public ::testing::Test {
 protected:
  void SetUp() override { conn_ = std::make_unique<data::Connection>(db_.uri()); }

  // The demo admin logged in, with Run Checklists opened from Maintain Stock.
  std::unique_ptr<TestSession> open() {
    // Logs the demo admin in and opens Run Checklists from Maintain Stock. The clear drops the
    // messages from logging in and opening, so later checks see only what the test caused.
    auto ts = testsupport::loggedInSession(demo::kAdminEmail);
    ts->click(ts->form<TUniFormProcessStock>().RunChecklist1);
    ts->clear();
    return ts;
  }
  static TUniFChecklist& form(TestSession& ts) { return ts.form<TUniFChecklist>(); }

  // Item names of the built rows, in the order the form placed them.
  static std::vector<std::string> titles(const TUniFChecklist& f) {
    std::vector<std::string> out;
    for (const auto& r : f.FRows) out.push_back(r.EdtItemName->text());
    return out;
  }
  int64_t count(const std::string& sql) { return conn_->select(sql).rows[0][0].asInt64(); }
  // results and capas count whole tables, including rows of both companies.
  int64_t results() { return count("SELECT COUNT(*) FROM checklist_results"); }
  int64_t capas() { return count("SELECT COUNT(*) FROM capa"); }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
  std::unique_ptr<data::Connection> conn_;
};

// An extra option row with blanks around it shows up trimmed in item 2's list. An item with no
// option rows gets a single "(no options defined)" entry. Each row is built read-only, with an
// empty result and IgnoreFirstChange set.
TEST_F(ChecklistFormTest, BuildsOneRowPerItemWithItsTrimmedOptions) {
  // Options are typed by people: blanks around them are not part of the result.
  conn_->execute("INSERT INTO checklists_detail (company_id, checklist_id, checklist_items_id, options) "
                 "VALUES (1, 1, 2, '  Missing ')");
  auto ts = open();
  auto& f = form(*ts);
  ASSERT_TRUE(f.showing());
  // The caption is fixed text followed by the logged-in user's full name, spelt exactly as the
  // form shows it.
  EXPECT_EQ(f.caption(), "Running ChecKlist for " + ts->mainModule<TUniMainModule>().UserRecord.FullName);
  EXPECT_FALSE(f.UniPChecklistItem.visible());
  // The checklist lookup holds only the two checklists of the admin's company.
  EXPECT_EQ(f.UniQCheckLists.recordCount(), 2);   // the tenant's two, not the other company's

  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kSafetyChecklistId));
  ASSERT_EQ(f.FRows.size(), 3u);
  EXPECT_EQ(titles(f), (std::vector<std::string>{"Fire exits", "Fire extinguishers", "Forklift daily check"}));
  EXPECT_EQ(f.FRows[0].EdtInstructions->text(), "Every fire exit is clear and its sign is lit.");
  const std::vector<std::vector<std::string>> options = {
      {"Pass", "Fail", "N/A"}, {"Pass", "Fail", "Missing"}, {"(no options defined)"}};
  for (size_t i = 0; i < f.FRows.size(); ++i) {
    const auto& row = f.FRows[i];
    EXPECT_EQ(row.CCBCResult->items(), options[i]) << i;
    EXPECT_TRUE(row.EdtItemName->readOnly());
    EXPECT_TRUE(row.EdtInstructions->readOnly());
    EXPECT_EQ(row.CCBCResult->text(), "");
    EXPECT_TRUE(row.IgnoreFirstChange);
    EXPECT_TRUE(row.Panel->visible());
  }
  EXPECT_EQ(f.FRows[2].ChecklistItemsID, demo::kNoOptionsItemId);
  // The rendered panel of the first row carries all four captions of a row.
  const std::string html = TestSession::html(*f.FRows[0].Panel);
  for (const char* caption : {"Checklist Item", "Instructions", "Checklist Item Result", "Select Result"})
    EXPECT_NE(html.find(caption), std::string::npos) << caption;
}

// Choosing a checklist destroys the previous rows' controls: the old panel's name no longer finds
// a control. Choosing the same checklist again rebuilds its rows, so earlier answers are gone.
TEST_F(ChecklistFormTest, ChoosingAChecklistReplacesTheRows) {
  auto ts = open();
  auto& f = form(*ts);
  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kSafetyChecklistId));
  ts->choose(*f.FRows[0].CCBCResult, {"Pass"});
  const std::string oldPanel = f.FRows[0].Panel->name();

  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kAuditChecklistId));
  EXPECT_EQ(titles(f), (std::vector<std::string>{"Wipe certificates", "Scale calibration"}));
  EXPECT_EQ(f.findControl(oldPanel), nullptr);
  EXPECT_EQ(f.FRows[1].CCBCResult->items(), (std::vector<std::string>{"Current", "Expired"}));

  // The same checklist again: its rows come back empty.
  ts->choose(*f.FRows[0].CCBCResult, {"All found"});
  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kAuditChecklistId));
  ASSERT_EQ(f.FRows.size(), 2u);
  EXPECT_EQ(f.FRows[0].CCBCResult->text(), "");
  EXPECT_TRUE(f.FRows[0].IgnoreFirstChange);
}

// The first change of a row leaves the focus where it is, because IgnoreFirstChange swallows it.
// Each later change moves the focus on, to the next row's result or, from the last row, to Submit.
TEST_F(ChecklistFormTest, LaterChangesMoveTheFocusOnToSubmit) {
  auto ts = open();
  auto& f = form(*ts);
  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kSafetyChecklistId));
  struct Case {
    size_t row;
    std::vector<std::string> ticked;
    const web::Control* focusAfter;   // nullptr: where it was
  };
  // before holds the focus after the previous case; a null focusAfter means the focus is expected
  // to stay there. Trace: case 0 keeps no focus, case 1 moves to row 1, cases 2 to 4 stay on row
  // 1, and case 5 moves to Submit.
  const web::Control* before = nullptr;
  const std::vector<Case> cases = {
      {0, {"Pass"}, nullptr},                        // first change of the row: stays
      {0, {"Pass", "N/A"}, f.FRows[1].CCBCResult},   // next row's result
      {1, {"Fail"}, nullptr},
      {0, {"Fail"}, f.FRows[1].CCBCResult},
      {2, {"(no options defined)"}, nullptr},
      {2, {}, &f.UniBSubmit},                        // from the last row to the button
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    ts->choose(*f.FRows[cases[i].row].CCBCResult, cases[i].ticked);
    const web::Control* expected = cases[i].focusAfter ? cases[i].focusAfter : before;
    EXPECT_EQ(f.focused(), expected) << "case " << i;
    before = f.focused();
  }
}

// Several ticked options are stored in one result joined with ";". Unanswered rows are skipped,
// and a CAPA row is added only when the CAPA box is ticked.
TEST_F(ChecklistFormTest, SubmitStoresTheAnsweredRowsInFull) {
  const int64_t capasBefore = capas();
  auto ts = open();
  auto& f = form(*ts);
  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kAuditChecklistId));
  // All three options: longer than a short result column would hold.
  ts->choose(*f.FRows[0].CCBCResult, {"All found", "Some missing", "None found"});
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->messages(), (std::vector<std::string>{"Checklist results saved successfully."}));
  auto rs = conn_->select(
      "SELECT checklist_id, checklist_items_id, result, respperson_id, company_id, comments FROM checklist_results");
  ASSERT_EQ(rs.rows.size(), 1u);
  EXPECT_EQ(rs.rows[0][0].asInteger(), demo::kAuditChecklistId);
  EXPECT_EQ(rs.rows[0][1].asInteger(), 4);
  EXPECT_EQ(rs.rows[0][2].asString(), "All found;Some missing;None found");
  EXPECT_EQ(rs.rows[0][3].asInteger(), demo::kAdminId);
  EXPECT_EQ(rs.rows[0][4].asInteger(), demo::kCompanyId);
  EXPECT_EQ(rs.rows[0][5].asString(), "");
  EXPECT_EQ(capas(), capasBefore);   // no CAPA asked for

  // The rows keep their answers: submitting again stores them again.
  ts->clear();
  ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kSafetyChecklistId));
  ts->choose(*f.FRows[2].CCBCResult, {"(no options defined)"});
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "Checklist results saved successfully.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM checklist_results WHERE checklist_items_id = 3 "
                  "AND result = '(no options defined)'"),
            1);
  EXPECT_EQ(results(), 2);   // the unanswered rows are skipped
}

// What one click on "Submit Results" does, by what was answered and whether a CAPA is wanted.
TEST_F(ChecklistFormTest, SubmitOutcomes) {
  struct Case {
    const char* name;
    bool choose;                           // a checklist was chosen
    bool answer;                           // rows 1 and 2 answered
    bool capa;
    bool removeItem;                       // item 2 deleted after the rows were built
    std::vector<std::string> messages;
    int64_t results, newCapas;
  };
  const std::string saved = "Checklist results saved successfully.";
  const std::vector<Case> cases = {
      {"nothing chosen", false, false, true, false, {"No checklist selected."}, 0, 0},
      {"nothing answered", true, false, true, false,
       {"Please select a result for at least one checklist item. Nothing was saved."}, 0, 0},
      {"answered", true, true, false, false, {saved}, 2, 0},
      {"answered with CAPA", true, true, true, false, {saved, "CAPA entry Created"}, 2, 1},
      {"item removed meanwhile", true, true, true, true,
       {"Error saving checklist results:\r\nChecklist item 2 is no longer part of this checklist."}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    conn_->execute("DELETE FROM checklist_results");
    const int64_t capasBefore = capas();
    auto ts = open();
    auto& f = form(*ts);
    if (c.choose) ts->choose(f.UniDBLCBChecklists, std::to_string(demo::kSafetyChecklistId));
    if (c.answer) {
      ts->choose(*f.FRows[0].CCBCResult, {"Pass"});
      ts->choose(*f.FRows[1].CCBCResult, {"Fail"});
    }
    ts->check(f.UniCBCAPA, c.capa);
    // Item 2 is deleted after its row was built. The whole submit then fails with no result
    // stored, even though row 1 alone was valid.
    if (c.removeItem) conn_->execute("DELETE FROM checklist_items WHERE checklist_items_id = 2");
    // Clearing here leaves only the messages of the submit itself.
    ts->clear();
    ts->click(f.UniBSubmit);
    EXPECT_EQ(ts->messages(), c.messages);
    EXPECT_EQ(results(), c.results);
    EXPECT_EQ(capas() - capasBefore, c.newCapas);
    if (c.newCapas) {
      // The newest CAPA, by id, belongs to the admin's company and the chosen checklist, takes the
      // checklist's name as its title, and is open.
      auto rs = conn_->select("SELECT company_id, checklist_id, capa_title, closed FROM capa ORDER BY capa_id DESC");
      EXPECT_EQ(rs.rows[0][0].asInteger(), demo::kCompanyId);
      EXPECT_EQ(rs.rows[0][1].asInteger(), demo::kSafetyChecklistId);
      EXPECT_EQ(rs.rows[0][2].asString(), "Monthly Safety Inspection");
      EXPECT_EQ(rs.rows[0][3].asString(), "N");
    }
  }
}

// A checklist with no items builds no rows, and Submit says so. A company with no checklists at
// all gets a message on opening, and the form is closed again at once.
TEST_F(ChecklistFormTest, EmptyChecklistAndNoChecklists) {
  conn_->execute("INSERT INTO checklist (company_id, checklist_name) VALUES (1, 'Empty list')");
  // count is reused here to read back the id of the checklist just inserted.
  const int empty = static_cast<int>(count("SELECT checklist_id FROM checklist WHERE checklist_name = 'Empty list'"));
  {
    auto ts = open();
    auto& f = form(*ts);
    ts->choose(f.UniDBLCBChecklists, std::to_string(empty));
    EXPECT_TRUE(f.FRows.empty());
    ts->click(f.UniBSubmit);
    EXPECT_EQ(ts->lastMessage(), "No checklist items to submit.");
  }
  conn_->execute("DELETE FROM checklist WHERE company_id = 1");
  auto ts = testsupport::loggedInSession(demo::kAdminEmail);
  ts->click(ts->form<TUniFormProcessStock>().RunChecklist1);
  EXPECT_EQ(ts->lastMessage(), "You do not have any Checklists created");
  ASSERT_FALSE(ts->closedForms().empty());
  EXPECT_EQ(ts->closedForms().back(), "TUniFChecklist");
}

// Ids of another company are refused, whatever the form was given.
TEST_F(ChecklistFormTest, ProceduresKeepToTheEmployeesCompany) {
  using testsupport::callProcedure;
  // Each case pairs a checklist with an item the procedure must refuse. Item 4 belongs to the
  // audit checklist, not to the safety one.
  struct Case {
    const char* name;
    int checklist, item;
  };
  const std::vector<Case> cases = {
      {"other tenant's checklist and item", demo::kOtherTenantChecklistId, demo::kOtherTenantItemId},
      {"own checklist, other tenant's item", demo::kSafetyChecklistId, demo::kOtherTenantItemId},
      {"item of another checklist", demo::kSafetyChecklistId, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(callProcedure(*conn_, "UNIGUI_Add_checklistresults",
                               {{"checklistid", c.checklist}, {"checklistitemid", c.item}, {"comments", ""},
                                {"result", "Pass"}, {"respperson_id", demo::kAdminId}}),
                 data::DatabaseError);
  }
  EXPECT_EQ(results(), 0);
  const int64_t before = capas();
  EXPECT_THROW(callProcedure(*conn_, "UNIGUI_usp_add_capa",
                             {{"checklists_id", demo::kOtherTenantChecklistId}, {"company_id", demo::kCompanyId}}),
               data::DatabaseError);
  EXPECT_EQ(capas(), before);
  // Fetching another tenant's checklist items raises no error; it returns an empty list.
  auto items = callProcedure(*conn_, "UNIGUI_Usp_Fetch_checklistitems_list",
                             {{"checklist_id", demo::kOtherTenantChecklistId}, {"sclocation_id", demo::kMainLocationId},
                              {"company_id", demo::kCompanyId}});
  EXPECT_EQ(items->recordCount(), 0);

  // A hand-made post naming the other company's checklist builds no rows.
  auto ts = open();
  auto& f = form(*ts);
  const std::string other = std::to_string(demo::kOtherTenantChecklistId);
  // A raw change event carrying the other company's checklist id bypasses the lookup's list. No
  // rows are built, and Submit then treats the form as having no checklist chosen.
  ts->post({{"_c", f.UniDBLCBChecklists.id()}, {"_e", "change"}, {f.UniDBLCBChecklists.id(), other}});
  EXPECT_TRUE(f.FRows.empty());
  ts->click(f.UniBSubmit);
  EXPECT_EQ(ts->lastMessage(), "No checklist selected.");
}

}  // namespace
