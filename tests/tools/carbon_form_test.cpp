// The carbon footprint calculator driven as a logged-in user against a local stand-in for the AI
// service: stored calculations, four answers stored once, failures, a second click, closing the
// form or ending the session mid-run, bad input and tenant isolation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "database/demo/demo.h"
#include "database/demo/demo_carbon.h"
#include "platform/net/background_tasks.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "stock/process_stock_form.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tests/tools/fake_ai_server.h"
#include "tools/carbon_form.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TestSession;
namespace demo = db::demo;

// Template 3 is company 1's and has no stored calculation, so sending from it asks the AI service.
constexpr int kFreshTemplate = 3;   // company 1's, nothing stored

// SetUp points the server settings at the local fake AI server with the key "server-key", and
// TearDown restores the saved settings.
class CarbonFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = serverSettings();
    ServerSettings s = saved_;
    s.aiUrl = fake_.url();
    s.aiKey = "server-key";
    setServerSettings(s);
  }
  void TearDown() override {
    // Background requests are joined before the settings are restored, so no request that is still
    // running outlives this test's settings.
    net::joinBackgroundTasks();
    setServerSettings(saved_);
  }

  // loggedIn signs in as company 1's admin and opens no further form.
  std::unique_ptr<TestSession> loggedIn() {
    auto ts = std::make_unique<TestSession>(TestSession::with<TUniMainModule, TBrindlework>());
    auto& login = ts->form<TUniFormLogin>();
    ts->type(login.UniEUserName, demo::kAdminEmail);
    ts->type(login.UniEPassword, demo::kPassword);
    ts->click(login.btnLogin);
    return ts;
  }

  // openFor is called inside run like any direct call on a form, with the template id, the name
  // shown and true.
  TUniCarbonForm& open(TestSession& ts, int templateId, const std::string& name = "Widget") {
    auto& f = ts.form<TUniCarbonForm>();
    ts.run([&] { f.openFor(templateId, name, true); });
    return f;
  }

  // Waits (bounded) for the run in progress, then ticks once.
  static void finish(TestSession& ts, TUniCarbonForm& f) {
    // run gives the run in progress; it is empty when no run has been started or the run is
    // already over.
    auto run = f.run();
    ASSERT_TRUE(run);
    // finish polls every 5 ms for up to 15 s; the single tick of UniTimer1 afterwards lets the
    // form collect the answers and store them.
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (!run->allDone() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(run->allDone());
    ts.tick(f.UniTimer1);
  }

  // stored returns the rows in insertion order, and tests index its columns by position, from
  // highval at 0 to carbon_footprint at 8.
  data::RowSet stored(int templateId) {
    data::Connection c(db_.uri());
    return c.select("SELECT highval, medval, lowval, recycleval, highval_calc, description, uom, company_id, "
                    "carbon_footprint FROM carbon_calculation WHERE itemtemplate_id = :t ORDER BY carbon_calculation_id",
                    {{"t", templateId}});
  }

  // fake_ records every request it receives, with its prompt and Authorization header, for the
  // tests to inspect through seen.
  testsupport::FakeAiServer fake_;
  ServerSettings saved_;
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

// The demo template already has a stored calculation, so Send only shows it: no run starts and the
// fake server receives nothing.
TEST_F(CarbonFormTest, AStoredCalculationIsShownWithoutAsking) {
  auto ts = loggedIn();
  auto& f = open(*ts, demo::kCarbonTemplate);
  EXPECT_EQ(f.caption(), "Carbon Footprint Calculator");
  EXPECT_TRUE(f.modal());
  ts->click(f.UniButtonSend);
  EXPECT_EQ(ts->lastMessage(), "");
  EXPECT_EQ(f.UniMemoMedCalc.text(), "1995-2010 US manufacturing, average grid: about 380 kg CO2e per unit.");
  EXPECT_EQ(f.UniMemoRecycleCalc.text(), "Recycled feedstock and renewable energy: about 60 kg CO2e per unit.");
  EXPECT_EQ(f.UniEFootprint.text(), "380");
  EXPECT_TRUE(f.UniLFootprint.visible());
  EXPECT_FALSE(f.run());
  EXPECT_TRUE(fake_.seen().empty());
  // The configured key never reaches the browser.
  EXPECT_EQ(TestSession::html(f).find("server-key"), std::string::npos);
}

TEST_F(CarbonFormTest, FourAnswersAreStoredOnceForTheTemplateAndTheCompany) {
  auto ts = loggedIn();
  auto& f = open(*ts, kFreshTemplate, "Original name");
  ts->type(f.UniEditDesc, "Edited \"name\" \u00e9");
  ts->click(f.UniButtonSend);
  // While the run is in progress the timer is enabled and the progress bar reads "Sent to AI".
  EXPECT_TRUE(f.UniTimer1.enabled());
  EXPECT_EQ(f.UniProgressBar1.text(), "Sent to AI");
  finish(*ts, f);
  EXPECT_EQ(ts->lastMessage(), "Calculations completed and data inserted into ZORV.");
  EXPECT_FALSE(f.UniTimer1.enabled());
  EXPECT_EQ(f.UniProgressBar1.position(), 100);
  EXPECT_EQ(f.UniProgressBar1.text(), "Carbon Evauation Complete");
  // Four requests arrive, one per scenario, each with the server key and the edited description.
  const auto seen = fake_.seen();
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& r : seen) {
    EXPECT_EQ(r.authorization, "Bearer server-key");
    EXPECT_NE(r.prompt.find("Edited \"name\" \u00e9"), std::string::npos);   // the edited text is sent
  }
  EXPECT_NE(f.UniMemoLowCalc.text().find("Value: 42"), std::string::npos);   // whole answers on the tabs
  const auto rows = stored(kFreshTemplate);
  ASSERT_EQ(rows.rows.size(), 1u);
  const auto& r = rows.rows[0];
  // Columns 0 to 3 are the high, medium, low and recycle values, all 42 from the fake server's
  // default answer.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r[i].asFloat(), 42.0);
  EXPECT_EQ(r[4].asString().rfind("steps for What is a realis", 0), 0u);   // the explanation only
  EXPECT_EQ(r[5].asString(), "Original name");                              // what the form was shown with
  EXPECT_EQ(r[6].asString(), f.UniEditUOM.text());                          // the template's unit
  EXPECT_EQ(r[7].asInteger(), 1);
  EXPECT_EQ(r[8].asFloat(), 42.0);
  EXPECT_FALSE(f.run());   // stored once: the run is over

  // Reopened: the stored row is shown; Recalculate asks again and adds a row.
  ts->click(f.UniButtonSend);
  EXPECT_TRUE(f.UniEFootprint.visible());
  EXPECT_EQ(fake_.seen().size(), 4u);
  // With Recalculate ticked it asks again and adds a second row rather than replacing the first.
  ts->check(f.UniCBRecalculate);
  ts->click(f.UniButtonSend);
  finish(*ts, f);
  EXPECT_EQ(stored(kFreshTemplate).rows.size(), 2u);
}

TEST_F(CarbonFormTest, OneFailedScenarioStoresNothingAndSaysWhy) {
  // Only the prompt that starts with the low scenario's question gets a 401 reply; the other three
  // answer "Value: 9".
  fake_.setHandler([](const testsupport::SeenRequest& req, httplib::Response& res) {
    if (req.prompt.rfind("What is a realistic best-practice", 0) == 0) {
      res.status = 401;
      res.set_content("{}", "application/json");
      return;
    }
    res.set_content(testsupport::FakeAiServer::completion("Value: 9\nExplanation: fine"), "application/json");
  });
  auto ts = loggedIn();
  auto& f = open(*ts, kFreshTemplate);
  ts->click(f.UniButtonSend);
  finish(*ts, f);
  // Nothing is stored even though three scenarios succeeded; the message names each failed
  // scenario with its error.
  EXPECT_EQ(ts->lastMessage(), "Nothing was stored. These scenarios have no estimate:\nLow: API Error: Unauthorized (401)");
  EXPECT_FALSE(f.UniTimer1.enabled());
  EXPECT_EQ(f.UniMemoHighCalc.text(), "Value: 9\nExplanation: fine");
  EXPECT_EQ(f.UniMemoRecycleCalc.text(), "Value: 9\nExplanation: fine");
  EXPECT_EQ(f.UniMemoLowCalc.text(), "API Error: Unauthorized (401)");
  EXPECT_TRUE(stored(kFreshTemplate).rows.empty());
}

TEST_F(CarbonFormTest, ASecondClickNeverShowsTheFirstRunsAnswers) {
  // The first run's prompts contain FIRST and are answered 400 ms late, so the second click lands
  // while that run is still waiting.
  fake_.setHandler([](const testsupport::SeenRequest& req, httplib::Response& res) {
    const bool first = req.prompt.find("FIRST") != std::string::npos;
    if (first) std::this_thread::sleep_for(400ms);
    res.set_content(testsupport::FakeAiServer::completion(first ? "Value: 1\nExplanation: first" : "Value: 2\nExplanation: second"),
                    "application/json");
  });
  auto ts = loggedIn();
  auto& f = open(*ts, kFreshTemplate, "FIRST");
  ts->click(f.UniButtonSend);
  auto firstRun = f.run();
  ts->type(f.UniEditDesc, "SECOND");
  ts->click(f.UniButtonSend);
  EXPECT_TRUE(firstRun->cancelled());
  finish(*ts, f);
  // 500 ms is longer than the 400 ms delay, so any late answers from the first run would have
  // reached the form by now.
  std::this_thread::sleep_for(500ms);   // the first run's answers would have arrived by now
  EXPECT_FALSE(f.UniTimer1.enabled());
  const auto rows = stored(kFreshTemplate);
  // Only the second run's value, 2, is stored, and the memos show its answer.
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(rows.rows[0][0].asFloat(), 2.0);
  EXPECT_EQ(f.UniMemoHighCalc.text(), "Value: 2\nExplanation: second");
}

TEST_F(CarbonFormTest, ClosingTheFormOrEndingTheSessionMidRunStoresNothing) {
  fake_.holdUntil(5, 30s);   // every request is held
  // run is declared outside the block so it can be checked after the session has been destroyed.
  std::shared_ptr<carbon::CarbonRun> run;
  {
    auto ts = loggedIn();
    auto& f = open(*ts, kFreshTemplate);
    ts->click(f.UniButtonSend);
    run = f.run();
    // Closing the form cancels its run and stops the timer.
    ts->closeForm(f);
    EXPECT_TRUE(run->cancelled());
    EXPECT_FALSE(f.UniTimer1.enabled());
    auto& again = open(*ts, kFreshTemplate);
    ts->check(again.UniCBRecalculate);
    ts->click(again.UniButtonSend);
    run = again.run();
  }   // the session ends with a run in progress
  // Destroying the session cancelled the run started on the reopened form.
  EXPECT_TRUE(run->cancelled());
  // Joining waits for the held requests to end, after which the run reports every request done and
  // nothing has been stored.
  net::joinBackgroundTasks();
  EXPECT_TRUE(run->allDone());
  EXPECT_TRUE(stored(kFreshTemplate).rows.empty());
}

TEST_F(CarbonFormTest, BadInputGivesAMessageAndNoRequest) {
  // Each case sets its own server key and URL and starts a fresh session, so no case's settings
  // carry over to the next.
  struct Case {
    const char* templateText;
    const char* desc;
    const char* serverKey;
    const char* url;
    const char* message;
  };
  // A null url means the fake server's URL, while an empty string means that no AI service is
  // configured.
  const Case cases[] = {
      {"abc", "Widget", "server-key", nullptr, "Item template \"abc\" is not one of your company's templates."},
      {"", "Widget", "server-key", nullptr, "Item template \"\" is not one of your company's templates."},
      {"16", "Widget", "server-key", nullptr,   // company 2's template
       "Item template \"16\" is not one of your company's templates."},
      {"3", "   ", "server-key", nullptr, "Please enter the description to send to the AI."},
      {"3", "Widget", "", nullptr, "Please enter your Grok API Key."},
      {"3", "Widget", "server-key", "", "No AI service is configured on this server."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ServerSettings s = serverSettings();
    s.aiKey = c.serverKey;
    s.aiUrl = c.url ? c.url : fake_.url();
    setServerSettings(s);
    auto ts = loggedIn();
    auto& f = open(*ts, kFreshTemplate);
    // The typed template text replaces the id given to openFor, so it is the typed text that is
    // checked against the company's templates.
    ts->type(f.UniEditItemTemplateID, c.templateText);
    ts->type(f.UniEditDesc, c.desc);
    ts->click(f.UniButtonSend);
    EXPECT_EQ(ts->lastMessage(), c.message);
    EXPECT_FALSE(f.run());
    EXPECT_FALSE(f.UniTimer1.enabled());
  }
  // None of the cases sent a request, so the fake server saw nothing.
  EXPECT_TRUE(fake_.seen().empty());
}

// A key typed on the form replaces the server's key in the Authorization header of every request.
TEST_F(CarbonFormTest, AKeyTypedOnTheFormIsUsedInsteadOfTheServers) {
  auto ts = loggedIn();
  auto& f = open(*ts, kFreshTemplate);
  ts->type(f.UniEditAPIKey, "my-own-key");
  ts->click(f.UniButtonSend);
  finish(*ts, f);
  for (const auto& r : fake_.seen()) EXPECT_EQ(r.authorization, "Bearer my-own-key");
}

}  // namespace
