// The listener over loopback: static files and their types, paths that try to leave the folder,
// and the hook that answers before the routes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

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
    write(root / "files" / "models" / "tile.BIN", std::string("\x00\x01\x02", 3));
    write(root / "secret.txt", "do not serve");
    fs::create_symlink(root / "secret.txt", root / "files" / "link.txt");
    server.mime().add("gltf", "model/gltf+json");
    server.mime().add("bin", "model/gltf-binary");
    server.serveFolder("/files/", root / "files");
    server.route("GET", "/hello", [](const http::Request&, http::Response& res) { res.setContent("route", "text/plain"); });
    port = server.bind("127.0.0.1", 0);
    server.start();
  }
  void TearDown() override {
    server.stop();
    fs::remove_all(root);
  }
  static void write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
  httplib::Client client() { return httplib::Client("127.0.0.1", port); }

  fs::path root;
  http::Server server;
  int port = 0;
};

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
    ASSERT_TRUE(r) << k.path;
    EXPECT_EQ(r->status, 200) << k.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), k.type) << k.path;
    EXPECT_EQ(r->body, k.body) << k.path;
  }
}

TEST_F(HttpServerTest, RefusesPathsLeavingTheFolder) {
  auto c = client();
  for (const char* path : {"/files/../secret.txt", "/files/%2e%2e/secret.txt", "/files/%2E%2E%2Fsecret.txt",
                           "/files/models/..%2f..%2fsecret.txt", "/files//etc/passwd", "/files/%2fetc%2fpasswd",
                           "/files/..%5csecret.txt", "/files/link.txt", "/files/models", "/files/nothing.html"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_EQ(r->body.find("do not serve"), std::string::npos) << path;
  }
}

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
  for (auto& k : cases) EXPECT_EQ(http::resolveInside(root, k.rel).has_value(), k.ok) << k.rel;
  fs::remove_all(root);
}

TEST_F(HttpServerTest, HookAnswersBeforeRoutesAndFiles) {
  int seen = 0;
  server.setHook([&seen](const http::Request& req, http::Response& res, bool& handled) {
    ++seen;
    if (req.method == "POST" && req.path.find("/api/warehouse") != std::string::npos) {
      res.status = 201;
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
  EXPECT_EQ(seen, 3);
}

TEST_F(HttpServerTest, AFailingHandlerAnswers500WithoutDetails) {
  server.route("GET", "/boom", [](const http::Request&, http::Response&) { throw std::runtime_error("SELECT secret FROM t"); });
  auto r = client().Get("/boom");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->body.find("secret"), std::string::npos);
}

}  // namespace
