// The Google sign-in callback against a local stand-in for Google's token and user-info endpoints.
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "server/settings.h"
#include "session/hub_form.h"
#include "session/login_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;

class GoogleSignIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // Records the form body and answers 400 invalid_grant to any code but good-code. Otherwise it
    // issues an access token containing a space, so the test can see it reach the user-info call
    // decoded.
    server_.Post("/token", [this](const httplib::Request& req, httplib::Response& res) {
      tokenBody_ = req.body;
      if (req.get_param_value("code") != "good-code") {
        res.status = 400;
        res.set_content(R"({"error":"invalid_grant"})", "application/json");
        return;
      }
      res.set_content(R"({"access_token":"tok 1","token_type":"Bearer"})", "application/json");
    });
    // Records the access_token query value and answers with userInfo_, which a test may replace
    // before its callback runs.
    server_.Get("/oauth2/v2/userinfo", [this](const httplib::Request& req, httplib::Response& res) {
      userInfoToken_ = req.get_param_value("access_token");
      res.set_content(userInfo_, "application/json");
    });
    // bind_to_any_port picks a free port before the thread listens, and the loop waits for
    // is_running so no request comes before the listener.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Server settings are process-wide, so the saved copy is restored in TearDown; both databases
    // point at the one test database.
    saved_ = serverSettings();
    ServerSettings s = saved_;
    s.productionDb = db_.uri();
    s.sandboxDb = db_.uri();
    const std::string base = "http://127.0.0.1:" + std::to_string(port_);
    s.googleTokenUrl = base + "/token";
    s.googleUserInfoUrl = base + "/oauth2/v2/userinfo";
    s.googleClientId = "client-1";
    s.googleClientSecret = "secret&1";
    setServerSettings(s);
  }
  void TearDown() override {
    // stop() must come before join(), because listen_after_bind returns only once the server is
    // stopped.
    server_.stop();
    thread_.join();
    setServerSettings(saved_);
  }

  // A session whose start URL is the sign-in callback; the login form's creation handles it.
  TFUserRecord& callback(std::unique_ptr<TestSession>& ts, const std::string& code) {
    // The callback is handled while the session is created, so the returned record already holds
    // the outcome.
    ts = std::make_unique<TestSession>(
        TestSession::with<TUniMainModule, TBrindlework>({{"code", code}, {"oauth2callback", "google"}}));
    return ts->mainModule<TUniMainModule>().UserRecord;
  }

  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  ServerSettings saved_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string tokenBody_, userInfoToken_;
  std::string userInfo_ = R"({"email":"ann@zorv.example","verified_email":true})";
};

TEST_F(GoogleSignIn, StoresTheEmailAndTheSignInType) {
  std::unique_ptr<TestSession> ts;
  auto& r = callback(ts, "good-code");
  EXPECT_EQ(r.UserName, "ann@zorv.example");
  EXPECT_EQ(r.logintype, 1);
  EXPECT_FALSE(r.LoggedIn);   // no login follows
  EXPECT_EQ(userInfoToken_, "tok 1");
  // The body is form-encoded. The client secret's reserved character must arrive percent-encoded,
  // and the redirect URI, the server's own callback address, arrives as one encoded value.
  EXPECT_NE(tokenBody_.find("client_secret=secret%261"), std::string::npos) << tokenBody_;
  EXPECT_NE(tokenBody_.find("grant_type=authorization_code"), std::string::npos);
  EXPECT_NE(tokenBody_.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A8099%2Fsso%2Fcallback%3Foauth2callback%3Dgoogle"),
            std::string::npos);
  EXPECT_TRUE(ts->messages().empty());
}

TEST_F(GoogleSignIn, FailuresLeaveNoUserAndShowNothing) {
  {
    std::unique_ptr<TestSession> ts;
    auto& r = callback(ts, "bad-code");   // the token endpoint refuses
    EXPECT_EQ(r.UserName, "");
    EXPECT_EQ(r.logintype, 0);
    EXPECT_TRUE(ts->messages().empty());
  }
  {
    userInfo_ = "not json";
    std::unique_ptr<TestSession> ts;
    auto& r = callback(ts, "good-code");
    EXPECT_EQ(r.UserName, "");
    EXPECT_EQ(r.logintype, 0);
    EXPECT_TRUE(ts->messages().empty());
  }
}

TEST_F(GoogleSignIn, UnreachableEndpointCountsAsFailure) {
  ServerSettings s = serverSettings();
  // Port 1 on the loopback address is used where the test expects no listener, so the token
  // request fails to connect.
  s.googleTokenUrl = "http://127.0.0.1:1/token";
  setServerSettings(s);
  std::unique_ptr<TestSession> ts;
  auto& r = callback(ts, "good-code");
  EXPECT_EQ(r.logintype, 0);
  EXPECT_EQ(r.UserName, "");
}

}  // namespace
