// The listener over loopback: static files and their types, paths that try to leave the folder,
// the hook that answers before the routes, cookies as the browser sent them, large bodies, the
// headers every answer carries, and idle connections that hold no thread.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/http/listener.h"
#include "platform/http/server.h"
#include "platform/http/static_files.h"

namespace fs = std::filesystem;

namespace {

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("zorv-http-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "files" / "models");
    write(root / "files" / "index.html", "<p>hello</p>");
    write(root / "files" / "models" / "tile.gltf", "{\"asset\":{}}");
    // The explicit length 3 keeps the leading zero byte; built from the literal alone, the string
    // would stop at that byte and the file would be empty. The upper-case extension is expected to
    // match the lower-case "bin" type registered below.
    write(root / "files" / "models" / "tile.BIN", std::string("\x00\x01\x02", 3));
    // This file lies outside the folder that is served, so its text turning up in any answer means
    // a path got out of the folder.
    write(root / "secret.txt", "do not serve");
    // The link sits inside the served folder but points at the file outside it; the refusal test
    // expects it to answer 404 like any other way out.
    fs::create_symlink(root / "secret.txt", root / "files" / "link.txt");
    // The extra types are registered before serveFolder and start, so every request already sees
    // them.
    server.mime().add("gltf", "model/gltf+json");
    server.mime().add("bin", "model/gltf-binary");
    server.serveFolder("/files/", root / "files");
    server.route("GET", "/hello", [](const http::Request&, http::Response& res) { res.setContent("route", "text/plain"); });
    // Port 0 lets the system pick a free port; bind returns the port it got, which client() then
    // uses. Binding has to come before start.
    port = server.bind("127.0.0.1", 0);
    server.start();
  }
  void TearDown() override {
    // The server is stopped before its folder is removed.
    server.stop();
    fs::remove_all(root);
  }
  // Binary mode writes the bytes exactly as given, including the zero byte of tile.BIN.
  static void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  // Each call builds a new client for the port bound in SetUp.
  httplib::Client client() { return httplib::Client("127.0.0.1", port); }

  fs::path root;
  http::Server server;
  int port = 0;
};

// Each static file must answer 200 with the type chosen from its extension, html with a charset
// added, and its exact bytes.
TEST_F(HttpServerTest, ServesFilesWithTheirTypes) {
  struct Case {
    const char* path;
    const char* type;
    std::string body;
  } cases[] = {
      {"/files/index.html", "text/html; charset=utf-8", "<p>hello</p>"},
      {"/files/models/tile.gltf", "model/gltf+json", "{\"asset\":{}}"},
      {"/files/models/tile.BIN", "model/gltf-binary", std::string("\x00\x01\x02", 3)},
  };
  auto c = client();
  for (auto& k : cases) {
    auto r = c.Get(k.path);
    // ASSERT ends the case at once when no answer came at all, since the checks below read through
    // r.
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, 200) << k.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.path;
    EXPECT_EQ(r->body, k.body) << k.path;
  }
}

// The paths try dot segments, encoded dots and slashes, a backslash, a doubled or encoded leading
// slash, the symlink, a folder and a missing file. Every one must give 404.
TEST_F(HttpServerTest, RefusesPathsLeavingTheFolder) {
  auto c = client();
  for (const char* path : {"/files/../secret.txt", "/files/%2e%2e/secret.txt", "/files/%2E%2E%2Fsecret.txt",
                           "/files/models/..%2f..%2fsecret.txt", "/files//etc/passwd", "/files/%2fetc%2fpasswd",
                           "/files/..%5csecret.txt", "/files/link.txt", "/files/models", "/files/nothing.html"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    // The body is checked apart from the status, so an answer that says 404 but still carries the
    // outside file also fails.
    EXPECT_EQ(r->body.find("do not serve"), std::string::npos) << path;
  }
}

// resolveInside accepts only a plain relative path of forward-slash segments that names an
// existing file. "a/../a/f.txt" is refused even though it ends up back inside, as are "./", a
// doubled slash, a trailing slash, a drive prefix, an empty path and a missing file.
TEST(ResolveInside, TableOfPaths) {
  fs::path root = fs::temp_directory_path() / ("zorv-resolve-" + std::to_string(::getpid()));
  fs::create_directories(root / "a");
  std::ofstream(root / "a" / "f.txt") << "x";
  struct Case {
    const char* rel;
    bool ok;
  } cases[] = {{"a/f.txt", true},   {"a/../a/f.txt", false}, {"./a/f.txt", false}, {"/a/f.txt", false},
               {"a\\f.txt", false}, {"C:/a/f.txt", false},   {"a//f.txt", false},  {"a/", false},
               {"", false},         {"a/missing", false}};
  // Only whether a path came back is compared, not which path.
  for (auto& k : cases) EXPECT_EQ(http::resolveInside(root, k.rel).has_value(), k.ok) << k.rel;
  fs::remove_all(root);
}

// The /hello route set up in SetUp answers "route", so the body "hooked" shows that the hook ran
// first and kept the route from running.
TEST_F(HttpServerTest, HookAnswersBeforeRoutesAndFiles) {
  int seen = 0;
  server.setHook([&seen](const http::Request& req, http::Response& res, bool& handled) {
    ++seen;
    // find rather than equality, so a prefixed path such as /x/api/warehouse still matches.
    if (req.method == "POST" && req.path.find("/api/warehouse") != std::string::npos) {
      res.status = 201;
      // The answer reports the request body's length: the post below sends "12345", so the body
      // reads 5.
      res.setContent("{\"ok\":true,\"body\":" + std::to_string(req.body.size()) + "}", "application/json");
      handled = true;
    } else if (req.path == "/hello") {
      res.setContent("hooked", "text/plain");
      handled = true;
    }
  });
  auto c = client();
  auto a = c.Post("/x/api/warehouse", "12345", "application/json");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->status, 201);
  EXPECT_EQ(a->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(a->body, "{\"ok\":true,\"body\":5}");
  auto b = c.Get("/hello");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->body, "hooked");
  // A request the hook leaves alone reaches the framework, without what the hook may have set.
  auto f = c.Get("/files/index.html");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, "<p>hello</p>");
  // Three requests and three calls: the hook also runs for the file request it leaves alone.
  EXPECT_EQ(seen, 3);
}

// The handler's exception message contains "secret"; the 500 answer must not repeat any of it.
TEST_F(HttpServerTest, AFailingHandlerAnswers500WithoutDetails) {
  // The route is added after the server has started, and it is expected to be reachable at once.
  server.route("GET", "/boom", [](const http::Request&, http::Response&) { throw std::runtime_error("SELECT secret FROM t"); });
  auto r = client().Get("/boom");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->body.find("secret"), std::string::npos);
}

// Cookies echoed as "name=value" lines, so a test sees what the program would see.
void echoCookies(http::Server& server) {
  // The echo lets each case compare the parsed cookies as text, one name=value line per cookie.
  server.route("GET", "/cookies", [](const http::Request& req, http::Response& res) {
    std::string out;
    // The expected bodies list names in sorted order, for example _loginname before zorv_sid
    // because '_' sorts before 'z'.
    for (auto& [k, v] : req.cookies()) out += k + "=" + v + "\n";
    res.setContent(out, "text/plain");
  });
}

// A cookie header is split at its real separators before values are percent-decoded, so an encoded
// separator stays inside its value and never starts a new cookie.
TEST_F(HttpServerTest, CookieValuesCannotPlantOtherCookies) {
  echoCookies(server);
  // 32 characters, the length of a session key, so a planted cookie would look like a real one.
  const std::string key(32, 'a');
  struct Case {
    const char* what;
    std::string header;
    std::string cookies;
  } cases[] = {
      {"encoded separator in a value", "_loginname=x%3B%20zorv_sid%3D" + key, "_loginname=x; zorv_sid=" + key + "\n"},
      {"encoded separator without blank", "_loginname=x%3Bzorv_sid%3D" + key, "_loginname=x;zorv_sid=" + key + "\n"},
      {"encoded separator after the real one", "zorv_sid=" + std::string(32, 'b') + "; _loginname=a%3B%20zorv_sid%3D" + key,
       "_loginname=a; zorv_sid=" + key + "\nzorv_sid=" + std::string(32, 'b') + "\n"},
      {"a name sent twice keeps its first value", "zorv_sid=first; zorv_sid=" + key, "zorv_sid=first\n"},
      {"encoded name is not a name", "zorv%5Fsid=" + key, "zorv%5Fsid=" + key + "\n"},
      {"separators without blanks and a quoted value", "a=1;b=\"two%20words\";;c", "a=1\nb=two words\n"},
      {"encoded line break stays in its value", "_loginname=x%0D%0ASet-Cookie:%20zorv_sid=" + key,
       "_loginname=x\r\nSet-Cookie: zorv_sid=" + key + "\n"},
  };
  auto c = client();
  for (auto& k : cases) {
    // Worked case: "_loginname=x%3B%20zorv_sid%3Daaa…" is a single pair, and its value decodes to
    // "x; zorv_sid=aaa…", so no zorv_sid entry appears. The other rows check that a repeated name
    // keeps its first value, that an encoded name is not decoded, that quotes are removed, and
    // that the empty segment and the bare "c" are dropped.
    auto r = c.Get("/cookies", {{"Cookie", k.header}});
    ASSERT_TRUE(r) << k.what;
    EXPECT_EQ(r->body, k.cookies) << k.what;
  }
}

// rawCookieHeaders reads only the head's header lines, up to the blank line. It matches the name
// Cookie in any letter case, trims the blanks around the value and leaves the value encoded. The
// request-line query, X-Cookie and the text after the blank line are all ignored.
TEST(RawCookieHeaders, TakesTheHeaderLinesOfTheHeadOnly) {
  std::string head = "GET /?Cookie:%20x HTTP/1.1\r\nHost: h\r\ncookie:  a=1%3B  \r\nX-Cookie: no\r\nCOOKIE: b=2\r\n\r\nCookie: body";
  EXPECT_EQ(http::Listener::rawCookieHeaders(head), (std::vector<std::string>{"a=1%3B", "b=2"}));
}

// A form body below the limit is parsed in full. One at the limit gets 413 with the fixed text,
// and the connection stays usable afterwards.
TEST_F(HttpServerTest, FormsUpToTheLimitAreReadLargerOnesRefusedWithAReason) {
  server.route("POST", "/form", [](const http::Request& req, http::Response& res) {
    res.setContent(std::to_string(req.param("memo").size()) + " " + req.param("_e"), "text/plain");
  });
  auto c = client();
  // Keep-alive sends every case over one connection, so the last case shows that a refusal does
  // not close it.
  c.set_keep_alive(true);
  struct Case {
    size_t size;
    int status;
    std::string body;
  } cases[] = {
      {9000, 200, "9000 change"},
      {300000, 200, "300000 change"},
      {server.options().maxFormBytes, 413, http::kTooLargeText},
      {9000, 200, "9000 change"},   // the connection serves on after a refusal
  };
  for (auto& k : cases) {
    // CJK text: three bytes each, nine once encoded.
    std::string memo;
    while (memo.size() < k.size) memo += "\xE6\xBC\xA2";
    // The fill loop can overshoot, so the memo is trimmed to a whole number of three-byte
    // characters: for a size of 10 the loop builds 12 bytes and resize keeps 9.
    memo.resize(k.size - k.size % 3);
    // Params are sent URL-encoded, so each three-byte character becomes nine bytes and the body is
    // about three times the memo: 300000 bytes of memo send roughly 900000.
    auto r = c.Post("/form", httplib::Params{{"memo", memo}, {"_e", "change"}});
    ASSERT_TRUE(r) << k.size;
    EXPECT_EQ(r->status, k.status) << k.size;
    // Successful cases compare against memo.size(), which the trim above may have made smaller
    // than k.size.
    if (k.status == 200) EXPECT_EQ(r->body, std::to_string(memo.size()) + " change");
    else EXPECT_EQ(r->body, k.body);
  }
}

TEST_F(HttpServerTest, EveryAnswerCarriesTheDefaultHeaders) {
  // The default headers are set after start and must still reach every answer.
  server.setDefaultHeaders({{"X-Frame-Options", "SAMEORIGIN"}, {"Cache-Control", "no-store"}});
  server.route("GET", "/cached", [](const http::Request&, http::Response& res) {
    res.setContent("x", "text/plain");
    // The handler's own Cache-Control takes the place of the default rather than adding a second
    // one; the count check below would catch a duplicate.
    res.setHeader("Cache-Control", "max-age=60");
  });
  server.route("GET", "/stream", [](const http::Request&, http::Response& res) {
    res.contentType = "text/event-stream";
    // The stream writes one event and then always returns false, which ends it; a streamed answer
    // must still carry the default headers.
    res.stream = [](const http::StreamWrite& w) { return w("data: x\n\n") && false; };
  });
  struct Case {
    const char* path;
    int status;
    const char* cache;
  } cases[] = {
      {"/hello", 200, "no-store"}, {"/files/index.html", 200, "no-store"}, {"/files/none", 404, "no-store"},
      {"/nowhere", 404, "no-store"}, {"/cached", 200, "max-age=60"}, {"/stream", 200, "no-store"},
  };
  auto c = client();
  for (auto& k : cases) {
    auto r = c.Get(k.path);
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, k.status) << k.path;
    EXPECT_EQ(r->get_header_value("X-Frame-Options"), "SAMEORIGIN") << k.path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), k.cache) << k.path;
    // Exactly one Cache-Control line, so a default is never sent alongside a handler's or the
    // listener's own.
    EXPECT_EQ(r->get_header_value_count("Cache-Control"), 1u) << k.path;
  }
  // The listener's own refusals too.
  auto bad = c.Post("/form", std::string(server.options().maxBodyBytes + 1, 'x'), "application/octet-stream");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 413);
  EXPECT_EQ(bad->get_header_value("X-Frame-Options"), "SAMEORIGIN");
}

// Connections left open between requests must not each hold a worker thread, and the number kept
// open must stay within maxIdleConnections.
TEST(HttpListener, IdleConnectionsHoldNoThreadAndAreBounded) {
  http::ServerOptions opt;
  opt.threads = 2;
  opt.keepAliveSeconds = 60;
  opt.maxIdleConnections = 4;
  // Two threads, a one-minute keep-alive and at most four idle connections: eight idle clients
  // outnumber both the threads and that limit.
  http::Server server(opt);
  server.route("GET", "/n", [](const http::Request&, http::Response& res) { res.setContent("n", "text/plain"); });
  int port = server.bind("127.0.0.1", 0);
  server.start();
  // Eight clients keep their connection open after one request each: with a thread per idle
  // connection the two threads would be taken and the next client would wait a minute.
  std::vector<std::unique_ptr<httplib::Client>> idle;
  for (int i = 0; i < 8; ++i) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    auto r = c->Get("/n");
    ASSERT_TRUE(r) << i;
    idle.push_back(std::move(c));
  }
  // The late client runs on its own thread with a five-second read timeout, so if the threads were
  // held it fails within the timeout instead of waiting out the minute.
  auto late = std::async(std::launch::async, [port] {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(5, 0);
    auto r = c.Get("/n");
    return r && r->body == "n";
  });
  EXPECT_TRUE(late.get());
  // Idle connections are trimmed in the background, so the loop polls for up to 100 × 10 ms = 1 s
  // before the bound is checked.
  for (int i = 0; i < 100 && server.idleConnections() > opt.maxIdleConnections; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_LE(server.idleConnections(), opt.maxIdleConnections);
  // A parked connection serves its next request.
  auto again = idle.back()->Get("/n");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, "n");
  server.stop();
}

// 200 clients each connect on their own thread at the same moment against 16 server threads, and
// every one must get its answer.
TEST(HttpListener, ABurstOfClientsConnectingAtOnceIsServed) {
  http::ServerOptions opt;
  opt.threads = 16;
  http::Server server(opt);
  server.route("GET", "/n", [](const http::Request&, http::Response& res) { res.setContent("n", "text/plain"); });
  int port = server.bind("127.0.0.1", 0);
  server.start();
  std::vector<std::future<bool>> all;
  for (int i = 0; i < 200; ++i)
    all.push_back(std::async(std::launch::async, [port] {
      httplib::Client c("127.0.0.1", port);
      auto r = c.Get("/n");
      return r && r->body == "n";
    }));
  int ok = 0;
  // Counts the clients that got "n" back; all 200 must succeed.
  for (auto& f : all) ok += f.get() ? 1 : 0;
  EXPECT_EQ(ok, 200);
  server.stop();
}

}  // namespace
