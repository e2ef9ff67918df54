// The framework behind its HTTP routes: session cookies and page tokens, forged and ended
// sessions, one event at a time per session and sessions in parallel, downloads, pushes, the
// hook, the session time-out, planted cookies, resent events, the bound on sessions nobody
// logged in to, and the headers of every answer.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "platform/web/application.h"
#include "platform/web/links.h"
#include "platform/web/server_module.h"
#include "tests/web/test_forms.h"

namespace fs = std::filesystem;
using namespace webtest;

namespace {

// What a test needs to act as one browser: the session cookie's value, the page's token and the
// page itself.
struct Browser {
  std::string key, token, page;
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main module and main form are registered before the server starts, because each new
    // session builds from them.
    web::registerMainModule<TTestModule>();
    web::registerMainForm<TTestMain>();
    dir = fs::temp_directory_path() / ("zorv-runtime-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    server = std::make_unique<web::ServerModule>();
    server->bindAddress = "127.0.0.1";
    server->port = 0;
    server->filesFolderPath = dir / "files";
    server->cacheFolderPath = dir / "cache";
    server->tempFolderPath = dir / "temp";
    server->httpThreads = 32;
    // onCreate adds the gltf type that StaticFilesWithAddedTypes expects.
    server->onCreate = [this] { server->mimeTable().add("gltf", "model/gltf+json"); };
    // start binds the port asked for (0 means any free one) and returns the one it got.
    port = server->start();
  }
  void TearDown() override {
    // The server module is destroyed before its folders are removed.
    server.reset();
    fs::remove_all(dir);
  }

  httplib::Client client() {
    httplib::Client c("127.0.0.1", port);
    // A ten-second read timeout makes a stuck answer fail the test instead of hanging it.
    c.set_read_timeout(10, 0);
    return c;
  }

  // Loads the start page and pulls the session key from Set-Cookie and the token from
  // data-session. If there is no answer it returns an empty Browser.
  Browser open(const std::string& query = "") {
    auto r = client().Get(("/" + query).c_str());
    EXPECT_TRUE(r);
    Browser b;
    if (!r) return b;
    EXPECT_EQ(r->status, 200);
    std::smatch m;
    std::string cookie = r->get_header_value("Set-Cookie");
    if (std::regex_search(cookie, m, std::regex("zorv_sid=([0-9a-f]+)"))) b.key = m[1];
    if (std::regex_search(r->body, m, std::regex("data-session=\"([0-9a-f]+)\""))) b.token = m[1];
    b.page = r->body;
    return b;
  }

  // A session is found only by its token and key together; without a match this throws.
  TTestMain& mainOf(const Browser& b) {
    auto s = server->sessions().find(b.token, b.key);
    if (!s) throw std::runtime_error("no session");
    return *static_cast<TTestMain*>(s->mainForm());
  }

  // Sends an event the way the page does: the session header, the cookie and HX-Request. An empty
  // token or key means the browser's own is used.
  httplib::Result post(const Browser& b, httplib::Params fields, const std::string& token = "", const std::string& key = "") {
    httplib::Headers h = {{"X-Zorv-Session", token.empty() ? b.token : token},
                          {"Cookie", "zorv_sid=" + (key.empty() ? b.key : key)},
                          {"HX-Request", "true"}};
    return client().Post("/event", h, fields);
  }

  fs::path dir;
  std::unique_ptr<web::ServerModule> server;
  int port = 0;
};

TEST_F(RuntimeTest, ANewSessionGetsAStrictHttpOnlyCookieAndAPageToken) {
  auto r = client().Get("/?guid=abc&form=Mainform");
  ASSERT_TRUE(r);
  std::string cookie = r->get_header_value("Set-Cookie");
  // The whole cookie line is matched: a 32-hex-digit key, Path=/, HttpOnly and SameSite=Strict,
  // with nothing more.
  EXPECT_TRUE(std::regex_search(cookie, std::regex("^zorv_sid=[0-9a-f]{32}; Path=/; HttpOnly; SameSite=Strict$"))) << cookie;
  EXPECT_TRUE(std::regex_search(r->body, std::regex("data-session=\"[0-9a-f]{32}\""))) << r->body.substr(0, 400);
  EXPECT_NE(r->body.find("<title>ZORV Lite</title>"), std::string::npos);
  EXPECT_NE(r->body.find("/zorv/htmx.min.js"), std::string::npos);
  auto js = client().Get("/zorv/htmx.min.js");
  ASSERT_TRUE(js);
  EXPECT_EQ(js->status, 200);
  // More than 10000 bytes only shows that a real script came back, not an error page.
  EXPECT_GT(js->body.size(), 10000u);
  // The screen-picture library is served from the server too, never from an outside host.
  auto h2c = client().Get("/zorv/html2canvas.min.js");
  ASSERT_TRUE(h2c);
  EXPECT_EQ(h2c->status, 200);
  EXPECT_NE(h2c->body.find("html2canvas 1.4.1"), std::string::npos);
  // The start URL's parameters reach the session module.
  Browser b;
  std::smatch m;
  std::regex_search(cookie, m, std::regex("zorv_sid=([0-9a-f]+)"));
  b.key = m[1];
  std::regex_search(r->body, m, std::regex("data-session=\"([0-9a-f]+)\""));
  b.token = m[1];
  auto s = server->sessions().find(b.token, b.key);
  ASSERT_TRUE(s);
  // The query from the start URL is kept on the session, and guid reaches the main module.
  EXPECT_EQ(s->urlParam("form"), "Mainform");
  EXPECT_EQ(static_cast<TTestModule&>(s->mainModule()).guid, "abc");
}

TEST_F(RuntimeTest, EventsChangeOnlyTheirSession) {
  Browser a = open(), b = open();
  ASSERT_NE(a.token, b.token);
  auto& fa = mainOf(a);
  // _c names the control, _e the event, and the other fields carry input values by control id.
  auto r = post(a, {{"_c", fa.btnGo.id()}, {"_e", "click"}, {fa.UniEName.id(), "Ann"}});
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("Hello Ann"), std::string::npos);
  EXPECT_NE(r->body.find("hx-swap-oob"), std::string::npos);
  // B's status label stays empty after A's click.
  EXPECT_EQ(mainOf(b).UniLStatus.caption(), "");
}

TEST_F(RuntimeTest, ForgedUnknownOrMismatchedSessionsGetTheEndedPage) {
  Browser a = open(), b = open();
  auto& fa = mainOf(a);
  httplib::Params click = {{"_c", fa.btnGo.id()}, {"_e", "click"}};
  struct Case {
    const char* what;
    std::string token, key;
  } cases[] = {
      {"unknown token", std::string(32, 'a'), a.key},
      {"another browser's cookie", a.token, std::string(32, 'b')},
      {"session B's token with A's cookie", b.token, std::string(32, 'c')},
      {"empty token", "-", a.key},
  };
  for (auto& k : cases) {
    // post falls back to the browser's token when given an empty one, so the "-" marker is turned
    // into a single blank to send a token with no content.
    auto r = post(a, click, k.token == "-" ? " " : k.token, k.key);
    ASSERT_TRUE(r) << k.what;
    // HX-Retarget "body" makes the ended page replace the whole page instead of a fragment.
    EXPECT_EQ(r->get_header_value("HX-Retarget"), "body") << k.what;
    EXPECT_NE(r->body.find("Start a new session"), std::string::npos) << k.what;
    EXPECT_EQ(r->body.find("Hello"), std::string::npos) << k.what;
  }
  EXPECT_EQ(fa.UniLStatus.caption(), "");
  // Without the custom header (a cross-site form post cannot send one) nothing runs either.
  auto r = client().Post("/event", {{"Cookie", "zorv_sid=" + a.key}}, click);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 410);
  EXPECT_EQ(fa.UniLStatus.caption(), "");
}

// Eight threads post 20 clicks each to one session. If handlers never overlap, count ends at 8 ×
// 20 = 160.
TEST_F(RuntimeTest, OneEventOfASessionAtATime) {
  Browser a = open();
  auto& f = mainOf(a);
  std::atomic<int> inside{0};
  std::atomic<bool> overlap{false};
  int count = 0;   // plain: only safe if events never overlap
  f.btnGo.onClick = [&] {
    // fetch_add returns the value before the add, so a non-zero result means another click's
    // handler was still inside.
    if (inside.fetch_add(1) != 0) overlap = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++count;
    inside.fetch_sub(1);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i) post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
    });
  for (auto& t : threads) t.join();
  EXPECT_FALSE(overlap);
  EXPECT_EQ(count, 160);
}

// A's handler waits until B's has seen it running. If one session's event blocked every other
// session, B would wait out its five seconds and bSawA would stay false.
TEST_F(RuntimeTest, DifferentSessionsRunInParallel) {
  Browser a = open(), b = open();
  std::mutex mu;
  std::condition_variable cv;
  bool aRunning = false, bSawA = false;
  mainOf(a).btnGo.onClick = [&] {
    std::unique_lock lock(mu);
    aRunning = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return bSawA; });
  };
  mainOf(b).btnGo.onClick = [&] {
    std::unique_lock lock(mu);
    bSawA = cv.wait_for(lock, std::chrono::seconds(5), [&] { return aRunning; });
    cv.notify_all();
  };
  // A posts from its own thread while B posts from the test thread, so both events are in flight
  // together.
  std::thread ta([&] { post(a, {{"_c", mainOf(a).btnGo.id()}, {"_e", "click"}}); });
  post(b, {{"_c", mainOf(b).btnGo.id()}, {"_e", "click"}});
  ta.join();
  EXPECT_TRUE(bSawA);   // B's handler ran while A's was still running
}

TEST_F(RuntimeTest, DownloadsAreServedOnceWithTheirName) {
  Browser a = open();
  auto& f = mainOf(a);
  // The explicit length keeps the bytes after the embedded zero byte.
  std::string bytes("PK\x03\x04 binary \xff\x00 end", 18);
  f.btnGo.onClick = [&] { web::Session::current()->download("Stock Register.xlsx", bytes); };
  auto r = post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  ASSERT_TRUE(r);
  std::smatch m;
  // The link comes back HTML-escaped, with &amp; between its parameters; the next line turns it
  // back into a URL.
  ASSERT_TRUE(std::regex_search(r->body, m, std::regex("(/download\\?s=[0-9a-f]+&amp;d=[0-9a-f]+)")));
  std::string url = std::regex_replace(m[1].str(), std::regex("&amp;"), "&");
  httplib::Headers cookie = {{"Cookie", "zorv_sid=" + a.key}};
  auto d = client().Get(url.c_str(), cookie);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->status, 200);
  EXPECT_EQ(d->body, bytes);
  EXPECT_EQ(d->get_header_value("Content-Type"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  EXPECT_NE(d->get_header_value("Content-Disposition").find("filename=\"Stock Register.xlsx\""), std::string::npos);
  // A download is served once: a second fetch of the same link gets 404.
  auto again = client().Get(url.c_str(), cookie);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 404);
  // The right link with an unknown cookie gets 410.
  auto other = client().Get(url.c_str(), {{"Cookie", "zorv_sid=" + std::string(32, 'e')}});
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 410);
}

TEST_F(RuntimeTest, CookiesSetByHandlersAreSentAndReadBack) {
  Browser a = open();
  auto& f = mainOf(a);
  f.btnGo.onClick = [&] { web::Session::current()->setCookie("_loginname", "ann@example.com", {.path = "/", .days = 365}); };
  auto r = post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  ASSERT_TRUE(r);
  // 365 days × 86400 s = 31536000 for Max-Age. A handler's cookie gets SameSite=Strict but no
  // HttpOnly.
  EXPECT_EQ(r->get_header_value("Set-Cookie"), "_loginname=ann@example.com; Path=/; SameSite=Strict; Max-Age=31536000");
  std::string seen;
  f.btnGo.onClick = [&] { seen = web::Session::current()->cookie("_pwd"); };
  // The cookie is sent raw with %3B in its value, and the handler reads it decoded as "x;y".
  client().Post("/event", {{"X-Zorv-Session", a.token}, {"Cookie", "zorv_sid=" + a.key + "; _pwd=x%3By"}},
                httplib::Params{{"_c", f.btnGo.id()}, {"_e", "click"}});
  EXPECT_EQ(seen, "x;y");
}

TEST_F(RuntimeTest, ProgressIsPushedOverTheEventStream) {
  Browser a = open();
  auto& f = mainOf(a);
  std::mutex mu;
  std::condition_variable cv;
  bool streamOpen = false;
  std::string received;
  f.btnGo.onClick = [&] {
    for (int i = 1; i <= 3; ++i) {
      f.UniProgress.setText("step " + std::to_string(i));
      // Each synchronize pushes the current state to the open event stream.
      f.session().synchronize();
    }
  };
  std::thread reader([&] {
    auto c = client();
    // The reader returns false once "step 3" has arrived, which ends the stream so the thread can
    // be joined.
    c.Get(("/push?s=" + a.token).c_str(), {{"Cookie", "zorv_sid=" + a.key}}, [&](const char* data, size_t len) {
      std::lock_guard lock(mu);
      streamOpen = true;
      received.append(data, len);
      cv.notify_all();
      return received.find("step 3") == std::string::npos;
    });
  });
  {
    std::unique_lock lock(mu);
    // The click waits, for up to five seconds, until the stream has delivered data, so the pushes
    // cannot go out before anyone listens.
    cv.wait_for(lock, std::chrono::seconds(5), [&] { return streamOpen; });
  }
  post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  reader.join();
  EXPECT_NE(received.find("event: push\ndata: <div hx-swap-oob=\"true\" id=\"" + f.UniProgress.id() + "\""), std::string::npos);
  EXPECT_LT(received.find("step 1"), received.find("step 3"));
}

TEST_F(RuntimeTest, TheHookSeesEveryRequestFirst) {
  std::vector<std::string> seen;
  std::mutex mu;
  server->onHTTPCommand = [&](const http::Request& req, http::Response& res, bool& handled) {
    {
      std::lock_guard lock(mu);
      seen.push_back(req.method + " " + req.path);
    }
    if (req.path.find("/getwarehouselocation") != std::string::npos) {
      res.setContent("[]", "application/json");
      handled = true;
    }
  };
  Browser a = open();
  auto j = client().Get("/x/getwarehouselocation?id=1");
  ASSERT_TRUE(j);
  EXPECT_EQ(j->body, "[]");
  EXPECT_EQ(j->get_header_value("Content-Type"), "application/json");
  post(a, {{"_c", "page"}, {"_e", "resize"}});
  // The hook records each request with its path only, in order: the page, the request it answered
  // itself, and the event it passed on.
  EXPECT_EQ(seen, (std::vector<std::string>{"GET /", "GET /x/getwarehouselocation", "POST /event"}));
}

TEST_F(RuntimeTest, StaticFilesWithAddedTypes) {
  fs::create_directories(dir / "files");
  std::ofstream(dir / "files" / "tile.gltf") << "{}";
  auto r = client().Get("/files/tile.gltf");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Content-Type"), "model/gltf+json");
  // An encoded dot segment that would lead back into the same folder is refused anyway.
  auto bad = client().Get("/files/%2e%2e/files/tile.gltf");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 404);
}

TEST_F(RuntimeTest, IdleSessionsEndAndTheirBrowserIsToldSo) {
  // journal is shared across tests, so it is cleared before this session is opened.
  journal().lines.clear();
  Browser a = open("?guid=idle");
  auto& f = mainOf(a);
  std::string id = f.btnGo.id();
  // A 1 ms time-out and a 5 ms sleep leave the session idle past its limit; expireIdle returns how
  // many sessions it ended.
  server->sessions().setTimeout(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server->sessions().expireIdle(), 1);
  // Ending a session calls the module's before-destroy with its guid before the main form is
  // destroyed.
  EXPECT_EQ(journal().lines, (std::vector<std::string>{"before-destroy idle", "main destroyed"}));
  auto r = post(a, {{"_c", id}, {"_e", "click"}});
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("Your session has ended"), std::string::npos);
}

TEST_F(RuntimeTest, AHostileCookieHeaderCannotPlantTheSessionCookie) {
  const std::string planted = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string header;
    std::string loginName;   // as the session reads it back
  } cases[] = {
      {"encoded separator and blank", "_loginname=x%3B%20zorv_sid%3D" + planted, "x; zorv_sid=" + planted},
      {"encoded separator only", "_loginname=x%3Bzorv_sid%3D" + planted, "x;zorv_sid=" + planted},
      {"encoded line break", "_loginname=x%0D%0Azorv_sid%3D" + planted, "x\r\nzorv_sid=" + planted},
      {"encoded name", "_loginname=x; zorv%5Fsid=" + planted, "x"},
      {"quoted value", "_loginname=\"x%3B zorv_sid=" + planted + "\"", "x; zorv_sid=" + planted},
  };
  for (auto& k : cases) {
    auto r = client().Get("/", {{"Cookie", k.header}});
    ASSERT_TRUE(r) << k.what;
    std::string cookie = r->get_header_value("Set-Cookie");
    std::smatch m;
    // The session key is always newly made: the planted value is never taken over.
    ASSERT_TRUE(std::regex_search(cookie, m, std::regex("zorv_sid=([0-9a-f]{32})"))) << k.what;
    EXPECT_NE(m[1], planted) << k.what;
    ASSERT_TRUE(std::regex_search(r->body, m, std::regex("data-session=\"([0-9a-f]+)\""))) << k.what;
    // The token of the new page combined with the planted key finds no session.
    auto s = server->sessions().find(m[1], planted);
    EXPECT_FALSE(s) << k.what;
  }
  // A remembered name holding "; " comes back whole.
  Browser a = open();
  auto& f = mainOf(a);
  f.btnGo.onClick = [&] { web::Session::current()->setCookie("_loginname", "ann; zorv_sid=" + planted, {.path = "/", .days = 365}); };
  auto set = post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  ASSERT_TRUE(set);
  // What the browser stores and sends back, as the Set-Cookie header carried it.
  std::string stored = "_loginname=" + web::urlEncode("ann; zorv_sid=" + planted);
  EXPECT_EQ(stored, "_loginname=ann%3B%20zorv_sid%3D" + planted);
  std::string seen;
  f.btnGo.onClick = [&] { seen = web::Session::current()->cookie("_loginname"); };
  client().Post("/event", {{"X-Zorv-Session", a.token}, {"Cookie", "zorv_sid=" + a.key + "; " + stored}},
                httplib::Params{{"_c", f.btnGo.id()}, {"_e", "click"}});
  EXPECT_EQ(seen, "ann; zorv_sid=" + planted);
}

// An event carrying a _seq number runs once. A resend of the last one run gets that answer again,
// and a late lower number that has not yet run still runs.
TEST_F(RuntimeTest, AResentEventRunsOnceAndGetsTheSameAnswer) {
  Browser a = open();
  auto& f = mainOf(a);
  int runs = 0;
  f.btnGo.onClick = [&] { f.UniLStatus.setCaption("run " + std::to_string(++runs)); };
  auto click = [&](const char* seq) {
    auto r = post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}, {"_seq", seq}});
    return r ? r->body : std::string("no answer");
  };
  struct Step {
    const char* seq;
    int runs;        // after the step
    bool answered;   // the answer carries the label
  } steps[] = {
      {"1", 1, true}, {"1", 1, true},    // resent: the same answer, nothing run
      {"3", 2, true}, {"2", 3, true},    // the second arrives late: it has not run, so it runs
      {"2", 3, true},                    // a resend of the last one run: its answer again
      {"3", 3, false}, {"1", 3, false},  // run already, not the last: nothing to answer
      {"4", 4, true},
  };
  std::string previous;
  for (auto& st : steps) {
    // Traced: 1 runs (1), 1 again repeats the answer, 3 runs (2), late 2 runs (3), 2 again repeats
    // its answer, 3 and 1 were run but not last so get no label, and 4 runs (4).
    std::string body = click(st.seq);
    EXPECT_EQ(runs, st.runs) << st.seq;
    EXPECT_EQ(body.find(f.UniLStatus.id()) != std::string::npos, st.answered) << st.seq << body;
  }
  // Events without a number (other clients) run every time.
  post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  // Four numbered runs plus the two without a number make 6.
  EXPECT_EQ(runs, 6);
}

TEST_F(RuntimeTest, SessionsNobodyLoggedInToAreFewAndShortLived) {
  // At most three sessions without a login; the ?login=1 session below is not counted against
  // that.
  server->sessions().setMaxAnonymous(3);
  Browser member = open("?login=1");
  std::vector<Browser> visitors;
  for (int i = 0; i < 5; ++i) {
    visitors.push_back(open("?guid=v" + std::to_string(i)));
    // Two milliseconds apart, so the order of creation is clear and the oldest visitors are the
    // ones removed.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The oldest visitors went to make room; the logged-in session is not counted and stays.
  EXPECT_EQ(server->sessions().anonymousCount(), 3u);
  EXPECT_EQ(server->sessions().count(), 4u);
  EXPECT_TRUE(server->sessions().find(member.token, member.key));
  // Visitors 0 and 1 were removed to make room for 3 and 4.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(static_cast<bool>(server->sessions().find(visitors[i].token, visitors[i].key)), i >= 2) << i;
  // Idle visitors end at their short time-out while the member's session goes on.
  server->sessions().setAnonymousTimeout(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Only the three visitors end at the short anonymous time-out.
  EXPECT_EQ(server->sessions().expireIdle(), 3);
  EXPECT_TRUE(server->sessions().find(member.token, member.key));
}

// A start that fails answers 500 with a general message and keeps no session.
TEST_F(RuntimeTest, AFailedStartShowsNoDatabaseDetails) {
  auto r = client().Get("/?fail=1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(r->body.find("The session could not be started"), std::string::npos);
  // None of these database or path fragments may appear in the page.
  for (const char* secret : {"postgresql", "sa@", "db.internal", "5432", "/srv/zorv", "sqlite"})
    EXPECT_EQ(r->body.find(secret), std::string::npos) << secret;
  EXPECT_EQ(server->sessions().count(), 0u);
}

TEST_F(RuntimeTest, EveryAnswerCarriesTheSecurityHeaders) {
  Browser a = open();
  auto& f = mainOf(a);
  f.btnGo.onClick = [&] { f.session().download("a.txt", "x"); };
  auto clicked = post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}});
  ASSERT_TRUE(clicked);
  std::smatch m;
  // The pattern accepts the link with &amp; or with a plain &.
  ASSERT_TRUE(std::regex_search(clicked->body, m, std::regex("/download\\?s=[0-9a-f]+&amp;d=[0-9a-f]+|/download\\?s=[0-9a-f]+&d=[0-9a-f]+")));
  std::string download = std::regex_replace(m.str(), std::regex("&amp;"), "&");
  fs::create_directories(dir / "files");
  std::ofstream(dir / "files" / "a.html") << "<p>a</p>";
  auto c = client();
  httplib::Headers browser = {{"Cookie", "zorv_sid=" + a.key}};
  std::vector<std::pair<std::string, httplib::Result>> answers;
  answers.emplace_back("page", c.Get("/"));
  answers.emplace_back("event", post(a, {{"_c", f.btnGo.id()}, {"_e", "click"}}));
  // An unknown token of 32 'f's gets the ended page.
  answers.emplace_back("ended", post(a, {{"_c", "x"}, {"_e", "click"}}, std::string(32, 'f')));
  // A 5u << 20 = 5 MiB field is refused with 413 and the fixed too-large text, checked at index 3
  // below.
  answers.emplace_back("too large", post(a, {{"_c", "x"}, {"_e", "change"}, {"m", std::string(5u << 20, 'x')}}));
  answers.emplace_back("script", c.Get("/zorv/zorv.js"));
  answers.emplace_back("static file", c.Get("/files/a.html"));
  answers.emplace_back("404", c.Get("/nothing"));
  answers.emplace_back("download", c.Get(download.c_str(), browser));
  std::string stream;
  // The stream is read only until its first data arrives; its headers are not checked.
  c.Get(("/push?s=" + a.token).c_str(), browser, [&](const char* d, size_t n) {
    stream.append(d, n);
    return false;
  });
  // The push stream for an unknown session, whose answer is checked like the others.
  answers.emplace_back("event stream", c.Get(("/push?s=" + std::string(32, 'f')).c_str(), browser));
  for (auto& [what, r] : answers) {
    ASSERT_TRUE(r) << what;
    std::string csp = r->get_header_value("Content-Security-Policy");
    EXPECT_NE(csp.find("script-src 'self' 'unsafe-eval';"), std::string::npos) << what;
    EXPECT_NE(csp.find("connect-src 'self'"), std::string::npos) << what;
    EXPECT_NE(csp.find("frame-src 'self'"), std::string::npos) << what;
    EXPECT_NE(csp.find("object-src 'none'"), std::string::npos) << what;
    EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff") << what;
    EXPECT_EQ(r->get_header_value("X-Frame-Options"), "SAMEORIGIN") << what;
    EXPECT_EQ(r->get_header_value("Referrer-Policy"), "same-origin") << what;
    // Exactly one Cache-Control on each answer.
    EXPECT_EQ(r->get_header_value_count("Cache-Control"), 1u) << what;
  }
  EXPECT_EQ(answers[3].second->status, 413);
  EXPECT_EQ(answers[3].second->body, http::kTooLargeText);
  // The page runs no inline script, which the policy would block.
  const std::string& page = answers[0].second->body;
  EXPECT_EQ(page.find("onsubmit"), std::string::npos);
  // The pattern matches a bare <script> tag, or one with attributes and content inside it; a
  // script loaded by src with nothing between the tags does not match.
  EXPECT_EQ(std::regex_search(page, std::regex("<script>|<script [^>]*>[^<]")), false);
}

}  // namespace
