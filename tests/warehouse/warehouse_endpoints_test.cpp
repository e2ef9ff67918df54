// The warehouse-plan endpoints over loopback, answered for a browser with a logged-in session of
// the location's tenant, and the editor and viewer forms around the tile-editor page.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/demo/demo.h"
#include "server/server_module.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/server_databases.h"
#include "tests/support/test_session.h"
#include "tools/warehouse_editor_form.h"
#include "tools/warehouse_viewer_form.h"

namespace {

namespace fs = std::filesystem;
namespace demo = db::demo;
using testsupport::TestSession;

// The two GET prefixes take the sclocation id as the last path segment, so a URL is built by
// appending the id. A bare prefix is answered 400 like any bad id. The same prefix behind another
// leading path ("/some/prefix") still reaches the plan handler.
constexpr const char* kPlan = "/files/tile-editor/warehouseplan/GET/";
constexpr const char* kLayout = "/files/tile-editor/warehouselayout/GET/";
constexpr const char* kPost = "/files/tile-editor/warehouseplan/POST/";

class WarehouseEndpointsTest : public ::testing::Test {
 protected:
  // Each test starts its own server on port 0. get() and post() connect to the port that start()
  // returns, so no test depends on a fixed port. The files, cache and temp folders all sit under
  // this test's own directory.
  void SetUp() override {
    conn_ = std::make_unique<data::Connection>(db_.uri());
    // The name joins the process id and the test name, so two test processes, or two tests in one
    // run, never share a folder.
    dir_ = fs::temp_directory_path() / ("zorv-wh-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "files");
    ServerSettings s;
    s.bindAddress = "127.0.0.1";
    s.port = 0;
    s.filesFolder = (dir_ / "files").string();
    s.cacheFolder = (dir_ / "cache").string();
    s.tempFolder = (dir_ / "temp").string();
    s.productionDb = db_.uri();
    sm_ = std::make_unique<TUniServerModule>(s);
    port_ = sm_->start();
    // A browser logged in to the demo tenant, another to the second tenant, one not logged in.
    demoBrowser_ = sm_->sessions().create({}, "demo-browser-key");
    // Sessions are registered under fixed keys, which get() and post() send back as the zorv_sid
    // cookie. Only the tenant set here tells the two logged-in browsers apart.
    demoBrowser_->setTenant(demo::kCompanyId);
    otherBrowser_ = sm_->sessions().create({}, "other-browser-key");
    otherBrowser_->setTenant(demo::kOtherCompanyId);
    // This session has no tenant. The cases show it is refused with 401, just like a request
    // without a cookie or with a key that no session has.
    anonymous_ = sm_->sessions().create({}, "anonymous-key");
  }
  // The server is destroyed before its folders are removed, so nothing still serves from or writes
  // into them when remove_all runs.
  void TearDown() override {
    sm_.reset();
    fs::remove_all(dir_);
  }

  // get() and post() return a default Answer (status 0, empty body and type) when no response came
  // back at all. A failed connection then shows up as a status mismatch.
  struct Answer {
    int status = 0;
    std::string body, type;
  };
  // A fresh client per call lets the concurrency test call this from several threads. An empty key
  // sends no Cookie header at all, which is how the cases model a browser without a session.
  Answer get(const std::string& path, const std::string& key = "demo-browser-key") {
    httplib::Client c("127.0.0.1", port_);
    httplib::Headers h;
    if (!key.empty()) h.emplace("Cookie", "zorv_sid=" + key);
    auto r = c.Get(path, h);
    if (!r) return {};
    return {r->status, r->body, r->get_header_value("Content-Type")};
  }
  Answer post(const std::string& body, const std::string& key = "demo-browser-key", const std::string& path = kPost) {
    httplib::Client c("127.0.0.1", port_);
    httplib::Headers h;
    if (!key.empty()) h.emplace("Cookie", "zorv_sid=" + key);
    auto r = c.Post(path, h, body, "application/json");
    if (!r) return {};
    return {r->status, r->body, r->get_header_value("Content-Type")};
  }
  // Reads the column straight from the database, bypassing the endpoints. "<null>" marks SQL NULL,
  // so a location never written can be told from one holding an empty string. at(0) throws if the
  // id has no row.
  std::string stored(int id) {
    const auto rs = conn_->select("SELECT warehouse_json_data FROM sclocation WHERE sclocation_id = :id", {{"id", id}});
    return rs.rows.at(0).at(0).isNull() ? "<null>" : rs.rows[0][0].asString();
  }

  // Members are built in declaration order, so the deployment database exists before SetUp opens
  // conn_ on its URI and gives the server the same URI as its production database.
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  std::unique_ptr<data::Connection> conn_;
  fs::path dir_;
  std::unique_ptr<TUniServerModule> sm_;
  int port_ = 0;
  std::shared_ptr<web::Session> demoBrowser_, otherBrowser_, anonymous_;
};

TEST_F(WarehouseEndpointsTest, GetPlanAnswersTheStoredOrTheDefaultPlan) {
  // Location 4 gets an empty string rather than NULL. The "empty, no size" case thereby checks
  // that an empty stored plan also falls back to the default 10 by 10 by 3 room.
  conn_->execute("UPDATE sclocation SET warehouse_json_data = '' WHERE sclocation_id = 4");
  struct Case {
    std::string path;
    std::string key;
    int status;
    std::string body;
  };
  const std::string dflt = R"({"version":"1.0","room":{"width":10,"depth":10,"height":3},"objects":[]})";
  // Only a positive id within int range is valid: letters, 0, -2, a value past int range and a
  // missing id all give 400. An unknown id and another tenant's id give the same 404, so the
  // answer does not show that location 3 exists. Location 1's width 10, depth 8, height 3 match
  // the cols=10, rows=8, levels=3 that the editor puts in its iframe URL.
  const Case cases[] = {
      {std::string(kPlan) + "1", "demo-browser-key", 200,
       R"({"version":"1.0","room":{"width":10,"depth":8,"height":3},"objects":[]})"},   // stored "{}"
      {std::string(kPlan) + "2", "demo-browser-key", 200,
       R"({"version":"1.0","room":{"width":6,"depth":5,"height":2},"objects":[]})"},    // none stored
      {std::string(kPlan) + "4", "demo-browser-key", 200, dflt},                        // empty, no size
      {"/some/prefix" + std::string(kPlan) + "2", "demo-browser-key", 200,
       R"({"version":"1.0","room":{"width":6,"depth":5,"height":2},"objects":[]})"},
      {std::string(kPlan) + "abc", "demo-browser-key", 400, R"({"error": "Invalid sclocation_id"})"},
      {std::string(kPlan) + "0", "demo-browser-key", 400, R"({"error": "Invalid sclocation_id"})"},
      {std::string(kPlan) + "-2", "demo-browser-key", 400, R"({"error": "Invalid sclocation_id"})"},
      {std::string(kPlan) + "99999999999", "demo-browser-key", 400, R"({"error": "Invalid sclocation_id"})"},
      {std::string(kPlan), "demo-browser-key", 400, R"({"error": "Invalid sclocation_id"})"},
      {std::string(kPlan) + "999", "demo-browser-key", 404, R"({"error": "Location not found"})"},
      {std::string(kPlan) + "3", "demo-browser-key", 404, R"({"error": "Location not found"})"},   // other tenant
      {std::string(kPlan) + "3", "other-browser-key", 200, dflt},
      {std::string(kPlan) + "2", "", 401, R"({"error": "Not logged in"})"},
      {std::string(kPlan) + "2", "anonymous-key", 401, R"({"error": "Not logged in"})"},
      {std::string(kPlan) + "2", "forged-key", 401, R"({"error": "Not logged in"})"},
  };
  // Every answer, errors included, must carry application/json.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " as " + c.key);
    const Answer a = get(c.path, c.key);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, c.body);
    EXPECT_EQ(a.type, "application/json");
  }
}

TEST_F(WarehouseEndpointsTest, GetLayoutListsThePlacedItemsByCell) {
  // The name gets a double quote, a backslash and a tab, so the layout's desc field exercises JSON
  // escaping.
  conn_->execute("UPDATE item SET item_name = :n WHERE item_barcode = 'DMM00062'", {{"n", "Drive \"A\" \\ slot\t"}});
  const Answer a = get(std::string(kLayout) + "1");
  EXPECT_EQ(a.status, 200);
  const auto j = nlohmann::json::parse(a.body);   // well formed despite the quote, backslash and tab
  ASSERT_EQ(j.size(), 4u);
  // The raw text of the first element pins the key order (name, desc, cell) and the escapes for
  // quote, backslash and tab. A parsed comparison would not show these.
  EXPECT_EQ(a.body.substr(0, a.body.find('}') + 1),
            R"([{"name":"DMM00062","desc":"Drive \"A\" \\ slot\t","cell":2})");
  std::vector<int> cells;
  for (const auto& i : j) cells.push_back(i["cell"].get<int>());
  // Cells come back in ascending order: 2, 4, 11, 13.
  EXPECT_EQ(cells, (std::vector<int>{2, 4, 11, 13}));
  // An existing location without placed items, another tenant's location, a bad id.
  EXPECT_EQ(get(std::string(kLayout) + "2").status, 404);
  // Location 2 exists but has no placed items. The layout route answers it with the same 404 as a
  // location that does not exist.
  EXPECT_EQ(get(std::string(kLayout) + "2").body, R"({"error": "Location not found"})");
  EXPECT_EQ(get(std::string(kLayout) + "1", "other-browser-key").status, 404);
  EXPECT_EQ(get(std::string(kLayout) + "x").body, R"({"error": "Invalid sclocation_id"})");
  EXPECT_EQ(get(std::string(kLayout) + "1", "").status, 401);
}

TEST_F(WarehouseEndpointsTest, PostStoresTheWholeBodyOfTheTenantsLocationOnly) {
  // The body carries its own sclocation_id plus keys the server need not know. The checks below
  // show it is stored and served back byte for byte, not re-serialised.
  const std::string plan = R"({"sclocation_id": 2, "room": {"width": 6}, "objects": [{"n": "a\"b"}]})";
  Answer a = post(plan);
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, R"({"success": true, "action": "updated"})");
  EXPECT_EQ(stored(2), plan);
  EXPECT_EQ(get(std::string(kPlan) + "2").body, plan);
  // An id as a string holding an integer.
  const std::string asText = R"({"sclocation_id": "2", "objects": []})";
  // A string holding an integer is accepted as the id, and the whole body again replaces the
  // stored text.
  EXPECT_EQ(post(asText).status, 200);
  EXPECT_EQ(stored(2), asText);

  // Counted before the failing posts, so the end of the test can show that none of them, the 404s
  // in particular, created an sclocation row.
  const int64_t locations = conn_->select("SELECT count(*) FROM sclocation").rows[0][0].asInt64();
  struct Case {
    std::string body, key;
    int status;
    std::string answer;
  };
  // This body is 131 characters, so the echoed jsonReceived excerpt is cut to its first 100,
  // followed by "...".
  const std::string longBody = "{objects: [" + std::string(120, 'x');
  std::string accents;   // 150 two-byte characters: the excerpt ends on a character boundary
  // 150 two-byte characters make 300 bytes. The excerpt keeps 100 characters, which is 200 bytes,
  // so the limit counts characters.
  for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
  // The excerpt always ends with "...", even for short bodies. Quotes inside it are escaped so the
  // error answer stays valid JSON, which the loop checks with accept(). An id of 0 or "2x" gives
  // 400; an unknown id or another tenant's id gives a 404 that creates nothing.
  const Case cases[] = {
      {"not json", "demo-browser-key", 400,
       R"({"error":"Invalid or missing sclocation_id","jsonReceived":"not json..."})"},
      {R"({"objects": []})", "demo-browser-key", 400,
       R"({"error":"Invalid or missing sclocation_id","jsonReceived":"{\"objects\": []}..."})"},
      {longBody, "demo-browser-key", 400,
       R"({"error":"Invalid or missing sclocation_id","jsonReceived":")" + longBody.substr(0, 100) + R"(..."})"},
      {accents, "demo-browser-key", 400,
       R"({"error":"Invalid or missing sclocation_id","jsonReceived":")" + accents.substr(0, 200) + R"(..."})"},
      {R"({"sclocation_id": 0})", "demo-browser-key", 400,
       R"({"error":"Invalid or missing sclocation_id","jsonReceived":"{\"sclocation_id\": 0}..."})"},
      {R"({"sclocation_id": "2x"})", "demo-browser-key", 400,
       R"({"error":"Invalid or missing sclocation_id","jsonReceived":"{\"sclocation_id\": \"2x\"}..."})"},
      {R"({"sclocation_id": 999})", "demo-browser-key", 404,
       R"({"error": "Location not found - cannot create new SCLocation"})"},
      {R"({"sclocation_id": 3})", "demo-browser-key", 404,
       R"({"error": "Location not found - cannot create new SCLocation"})"},
      {R"({"sclocation_id": 2})", "", 401, R"({"error": "Not logged in"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 30));
    a = post(c.body, c.key);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.body, c.answer);
    EXPECT_TRUE(nlohmann::json::accept(a.body));
  }
  // After all the refused posts, location 2 still holds the last good body, the other tenant's
  // location 3 is still NULL, and the row count is unchanged.
  EXPECT_EQ(stored(2), asText);
  EXPECT_EQ(stored(3), "<null>");
  EXPECT_EQ(conn_->select("SELECT count(*) FROM sclocation").rows[0][0].asInt64(), locations);

  // A body over the limit is refused and nothing is stored.
  sm_->maxPlanBytes = 1000;
  // This body is over 2000 bytes against a limit of 1000. The limit was changed after the server
  // started, so it is read per request; the refusal is 413 and the stored plan stays as it was.
  a = post(R"({"sclocation_id": 2, "pad": ")" + std::string(2000, 'p') + "\"}");
  EXPECT_EQ(a.status, 413);
  EXPECT_EQ(stored(2), asText);
}

// Eight threads each make ten rounds, so 40 posts, 40 plan reads and 80 layout reads overlap.
// Every answer must be complete JSON with status 200.
TEST_F(WarehouseEndpointsTest, ConcurrentRequestsAreAnsweredWholeAndOnePlanIsStored) {
  std::vector<std::string> posted;
  // Each writer's body differs by its "writer" value, so the final stored text matches exactly one
  // post.
  for (int t = 0; t < 8; ++t)
    posted.push_back(R"({"sclocation_id": 2, "objects": [], "writer": )" + std::to_string(t) + "}");
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        // The parity of i + t alternates posts and reads within a thread and between neighbours.
        // Thread 0 starts with a read and thread 1 with a post, so both kinds are in flight at
        // once.
        const Answer a = (i + t) % 2 ? post(posted[static_cast<size_t>(t)]) : get(std::string(kPlan) + "2");
        if (a.status != 200 || !nlohmann::json::accept(a.body)) ++bad;
        const Answer l = get(std::string(kLayout) + "1");
        if (l.status != 200 || !nlohmann::json::accept(l.body)) ++bad;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
  // The stored plan must equal one posted body whole; text mixed from two writers would match
  // none.
  EXPECT_NE(std::find(posted.begin(), posted.end(), stored(2)), posted.end());
}

// "-3" comes back as -3, so rejecting non-positive ids is left to the caller, which answers 400
// for 0. A fraction, null, a missing key, a non-object, non-JSON text and a number past int range
// all give the default.
TEST(ExtractJsonInt, ReadsNumbersAndIntegerStringsElseTheDefault) {
  const std::pair<std::string, int> cases[] = {
      {R"({"sclocation_id": 7})", 7},        {R"({"sclocation_id": "7"})", 7},
      {R"({"sclocation_id": "7a"})", -1},    {R"({"sclocation_id": 7.5})", -1},
      {R"({"sclocation_id": null})", -1},    {R"({"other": 7})", -1},
      {R"([7])", -1},                        {"not json", -1},
      {R"({"sclocation_id": 99999999999})", -1}, {R"({"sclocation_id": "-3"})", -3},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ExtractJsonInt(text, "sclocation_id", -1), expected) << text;
}

// ---------------------------------------------------------------- forms and the session's tenant

class WarehouseFormsTest : public ::testing::Test {
 protected:
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  testsupport::ServerDatabases databases_{db_.uri()};
};

TEST_F(WarehouseFormsTest, EditorAndViewerFrameThePageForTheEmployeesLocation) {
  TestSession ts(TestSession::with<TUniMainModule, TBrindlework>());
  // A session starts with tenant 0; only the login sets it to the demo company.
  EXPECT_EQ(ts.session().tenant(), 0);
  auto& login = ts.form<TUniFormLogin>();
  ts.type(login.UniEUserName, demo::kAdminEmail);
  ts.type(login.UniEPassword, demo::kPassword);
  ts.click(login.btnLogin);
  EXPECT_EQ(ts.session().tenant(), demo::kCompanyId);
  auto& hub = ts.form<TBrindlework>();
  ts.click(hub.mnuWarehouseEdit);
  auto& editor = ts.form<TWareHouseEditor>();
  EXPECT_TRUE(editor.maximized());
  EXPECT_EQ(editor.caption(), "Warehouse Layout Editor - Main Warehouse - Location: 1");
  // Ampersands in the src are written as &amp; inside the HTML attribute. rows, cols and levels
  // carry location 1's 8, 10 and 3.
  EXPECT_EQ(editor.unhtmlfrm1.html(),
            "<iframe src=\"/files/tile-editor/index.html?sclocation_id=1&amp;rows=8&amp;cols=10&amp;levels=3\" "
            "style=\"width:100%;height:100%;border:none;\"></iframe>");
  ts.click(hub.mnuWarehouseView);
  auto& viewer = ts.form<TfrmWareHouseViewer>();
  EXPECT_EQ(viewer.caption(), "Warehouse Viewer - Main Warehouse - Location: 1");
  // The viewer frames the same page, with mode=viewer as the last query parameter.
  EXPECT_NE(viewer.unhtmlfrm1.html().find("&amp;mode=viewer\""), std::string::npos);
}

}  // namespace
