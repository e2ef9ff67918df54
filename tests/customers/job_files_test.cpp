// A job's files in Customer Maintenance: the job folder, uploads into it, the file list by kind,
// the job-number post to a local stand-in for the companion service, and the folder kept off the
// public /files/ address.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "customers/customer_form.h"
#include "database/demo/demo.h"
#include "server/server_module.h"
#include "server/settings.h"
#include "session/hub_form.h"
#include "session/main_module.h"
#include "tests/support/deployment_db.h"
#include "tests/customers/open_customers.h"
#include "tests/support/test_session.h"

namespace {

using testsupport::TestSession;
namespace demo = db::demo;
namespace fs = std::filesystem;

// Streams the whole file in binary mode into a string. A file that cannot be opened gives an empty
// string, so a missing upload fails the comparison instead of throwing.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Each test gets its own temporary folder and a local HTTP server that records what is posted to
// the job-number path. Server settings are pointed at the test database, that folder and that
// server, and TearDown puts everything back.
class JobFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name go into the folder name so concurrent runs and successive tests
    // never share it. For example, pid 4321 in test Foo gives "zorv-jobfiles-4321-Foo" under the
    // system temp directory.
    dir_ = fs::temp_directory_path() / ("zorv-jobfiles-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes anything left by an earlier run with the same pid and test name, so the existence
    // checks start from an empty tree.
    fs::remove_all(dir_);
    // Only the files root is created here. The Events/<job> folders must be made by the form,
    // which the tests check.
    fs::create_directories(dir_ / "files");
    // The handler stores every body and the last Content-Type, and answers with the current
    // status_. A test can therefore set status_ before a send to make that post fail.
    server_.Post("/brevane/readjobno.asmx/Portjson", [this](const httplib::Request& req, httplib::Response& res) {
      bodies_.push_back(req.body);
      contentType_ = req.get_header_value("Content-Type");
      res.status = status_;
      res.set_content("{\"d\":\"ok\"}", "application/json");
    });
    // Binding first makes the port known before listening starts, so jobnoUrl can be built from it
    // below. listen_after_bind then serves on its own thread.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // The whole settings struct is kept so TearDown restores every field, not just the ones
    // changed here.
    saved_ = serverSettings();
    ServerSettings s = saved_;
    // Production and sandbox both point at the test database, so either choice by the session
    // reads the deployment data.
    s.productionDb = s.sandboxDb = db_.uri();
    s.filesFolder = (dir_ / "files").string();
    // This path must match the one registered on the handler above, or every post gets a 404.
    s.jobnoUrl = "http://127.0.0.1:" + std::to_string(port_) + "/brevane/readjobno.asmx/Portjson";
    setServerSettings(s);
  }
  void TearDown() override {
    // Stop comes before join because listen_after_bind returns only after the server is stopped.
    // Joining first would block forever.
    server_.stop();
    thread_.join();
    setServerSettings(saved_);
    fs::remove_all(dir_);
  }

  // Opens Customer Maintenance moved to the first company matching "Acme", then shows the events
  // tab where jobs are listed.
  std::unique_ptr<TestSession> openEvents() {
    auto ts = testsupport::openCustomerMaintenance("Acme");
    ts->selectTab(form(*ts).UniTSEvents);
    return ts;
  }
  static TUniFormCustomer& form(TestSession& ts) { return ts.form<TUniFormCustomer>(); }
  // Clicks the row of job 1002 (jobs 1003, 1002, 1001, newest first) and opens its files.
  void openJobFiles(TestSession& ts) {
    auto& f = form(ts);
    ts.cellClick(f.UniDBGridEvents, 2, 1);
    // An ASSERT failing inside a void helper returns only from the helper. The calling test goes
    // on, and its own checks fail after that.
    ASSERT_EQ(f.SelectedJob, 1002);
    // Showing the uploaded-files tab with a job selected is what creates the job folder.
    ts.selectTab(f.UniTSUploaded);
  }

  fs::path dir_;
  testsupport::TestDatabase db_ = testsupport::deploymentDatabase();
  ServerSettings saved_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  // The handler reads this on every request. It stays 200 unless a test changes it.
  int status_ = 200;
  std::vector<std::string> bodies_;
  std::string contentType_;
};

TEST_F(JobFilesTest, WithoutAChosenJobThePageRefusesAndGoesBack) {
  auto ts = openEvents();
  auto& f = form(*ts);
  EXPECT_EQ(f.UniTSEventList.caption(), "Event List");
  ts->selectTab(f.UniTSUploaded);
  EXPECT_EQ(ts->lastMessage(), "You have to select a Job before transferring files");
  EXPECT_EQ(f.UniPCEvents.activePage(), &f.UniTSEventList);
  // The refusal happens before any folder is made, so not even the Events level exists.
  EXPECT_FALSE(fs::exists(dir_ / "files" / "Events"));
}

TEST_F(JobFilesTest, UploadsLandInTheJobFolderAndAreListedByKind) {
  auto ts = openEvents();
  auto& f = form(*ts);
  openJobFiles(*ts);
  const fs::path job = dir_ / "files" / "Events" / "1002";
  ASSERT_TRUE(fs::is_directory(job));
  // The path shown is relative to the files folder and ends in a slash. The absolute server path
  // must not appear anywhere in the tab's HTML.
  EXPECT_EQ(f.UniECurrentPath.text(), "Events/1002/");
  // No server folder reaches the browser.
  EXPECT_EQ(TestSession::html(f.UniTSUploaded).find(dir_.string()), std::string::npos);

  // Mixed-case extensions check that matching by kind ignores case. data.csv matches none of the
  // kind boxes.
  const std::pair<const char*, const char*> files[] = {{"notes.txt", "hello"},   {"REPORT.PDF", "%PDF"},
                                                       {"photo.JPG", "jpg"},     {"sheet.xlsx", "xlsx"},
                                                       {"letter.Docx", "docx"},  {"data.csv", "csv"}};
  for (const auto& [name, bytes] : files) ts->upload(f.UniUploadFiles, name, bytes);
  EXPECT_EQ(readAll(job / "notes.txt"), "hello");
  EXPECT_EQ(readAll(job / "REPORT.PDF"), "%PDF");
  // Only the txt kind starts checked, so of six uploads just notes.txt is listed.
  EXPECT_EQ(f.UniListBoxFiles.items(), (std::vector<std::string>{"notes.txt"}));
  for (web::CheckBox* kind : {&f.UniCBXlsx, &f.UniCBJpg, &f.UniCBDocx, &f.UniCBPdf}) ts->check(*kind);
  // The exact order is fixed, so a change in how the listing is built shows up here. data.csv is
  // still absent.
  EXPECT_EQ(f.UniListBoxFiles.items(),
            (std::vector<std::string>{"sheet.xlsx", "notes.txt", "photo.JPG", "letter.Docx", "REPORT.PDF"}));
  ts->check(f.UniCBTxt, false);
  // Unchecking txt removes notes.txt: five names minus one gives four.
  EXPECT_EQ(f.UniListBoxFiles.items().size(), 4u);
}

TEST_F(JobFilesTest, UploadedNamesKeepOnlyASafeBaseNameInsideTheJobFolder) {
  auto ts = openEvents();
  auto& f = form(*ts);
  openJobFiles(*ts);
  const fs::path job = dir_ / "files" / "Events" / "1002";
  struct Case {
    const char* sent;
    const char* stored;   // "" : refused
  };
  // Directory parts are stripped for both separators, keeping what follows the last one.
  // "<b>bold</b>; 'q'.txt" has its last '/' inside "</b>", so "b>; 'q'.txt" is stored. "..", a
  // trailing slash and a newline leave no usable name and are refused.
  const Case cases[] = {{"../../escape.txt", "escape.txt"},
                        {"..\\..\\windows.txt", "windows.txt"},
                        {"/etc/passwd.txt", "passwd.txt"},
                        {"<b>bold</b>; 'q'.txt", "b>; 'q'.txt"},
                        {"..", ""},
                        {"dir/", ""},
                        {"bad\nname.txt", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    // Clearing the last message makes each case's message check see only its own upload.
    ts->clear();
    ts->upload(f.UniUploadFiles, c.sent, "x");
    if (*c.stored) {
      EXPECT_TRUE(fs::exists(job / c.stored));
      EXPECT_EQ(ts->lastMessage(), "");
    } else {
      EXPECT_NE(ts->lastMessage().find("cannot be used"), std::string::npos);
    }
  }
  // The stripped "../../escape.txt" must exist only inside the job folder, never at any level
  // above it.
  EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "files" / "escape.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "files" / "Events" / "escape.txt"));
  // The stored name with '>' must reach the list box entity-encoded, and no raw "<b>" may appear.
  const std::string html = TestSession::html(f.UniListBoxFiles);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("b&gt;; "), std::string::npos);
}

TEST_F(JobFilesTest, DownloadFilesPostsTheJobNumberAsJson) {
  auto ts = openEvents();
  auto& f = form(*ts);
  openJobFiles(*ts);
  ts->clear();
  ts->click(f.UniBDownload);
  // The body is checked right after click returns, so the post has already completed by then.
  ASSERT_EQ(bodies_.size(), 1u);
  // The job number is sent as a JSON number, not a quoted string.
  EXPECT_EQ(bodies_[0], "{\"jobno\":1002}");
  EXPECT_EQ(contentType_, "application/json; charset=utf-8");
  EXPECT_EQ(ts->lastMessage(), "");

  struct Case {
    const char* job;
    int status;
    const char* message;   // start of the message; "" : none
  };
  // Texts that are not whole numbers are refused before any request is made. A valid number
  // answered with 500 is sent once and the status is reported.
  const Case cases[] = {{"12a", 200, "The job number must be a whole number, not \"12a\"."},
                        {"1 OR 1=1", 200, "The job number must be a whole number"},
                        {"", 200, "The job number must be a whole number"},
                        {"1002", 500, "Error sending request: the server answered with status 500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    // Set before the call so the handler answers this case's request with it.
    status_ = c.status;
    bodies_.clear();
    ts->clear();
    // Calls the sender directly with arbitrary text, skipping the grid's selected job.
    ts->run([&] { f.SendJobNoToEndpoint(c.job); });
    // rfind(prefix, 0) == 0 is a starts-with test, so only the start of each message is fixed.
    EXPECT_EQ(ts->lastMessage().rfind(c.message, 0), 0u) << ts->lastMessage();
    // Refused inputs send nothing; only the 500 case reaches the server.
    EXPECT_EQ(bodies_.size(), c.status == 200 ? 0u : 1u);
  }

  // Nothing listens: the transport's failure is shown.
  ServerSettings s = serverSettings();
  // The test expects nothing to listen on loopback port 1, so the connection itself fails.
  s.jobnoUrl = "http://127.0.0.1:1/brevane/readjobno.asmx/Portjson";
  setServerSettings(s);
  ts->clear();
  ts->click(f.UniBDownload);
  EXPECT_EQ(ts->lastMessage().rfind("Error sending request: ", 0), 0u);
  // Something must follow the prefix, meaning the transport's own reason is included.
  EXPECT_GT(ts->lastMessage().size(), std::string("Error sending request: ").size());
}

// A real server module is started with a file inside a job folder and another at the files root.
// Only the root file may be fetched under /files/.
TEST_F(JobFilesTest, JobFoldersAreNotServedUnderFiles) {
  fs::create_directories(dir_ / "files" / "Events" / "1002");
  std::ofstream(dir_ / "files" / "Events" / "1002" / "secret.txt") << "private";
  std::ofstream(dir_ / "files" / "public.txt") << "public";
  ServerSettings s = serverSettings();
  s.bindAddress = "127.0.0.1";
  // Port 0 lets start() pick a free port and return it.
  s.port = 0;
  // Cache and temp go inside dir_ so TearDown removes them with the rest.
  s.cacheFolder = (dir_ / "cache").string();
  s.tempFolder = (dir_ / "temp").string();
  TUniServerModule sm(s);
  const int port = sm.start();
  httplib::Client c("127.0.0.1", port);
  // The root file is served, showing /files/ works at all. The refusals below are therefore about
  // the job folder.
  auto ok = c.Get("/files/public.txt");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  // A dot segment, a percent-encoded 'E' and a ".." segment all name the same secret file. Each
  // must get a non-200 answer without the file's content.
  for (const char* path : {"/files/Events/1002/secret.txt", "/files/./Events/1002/secret.txt",
                           "/files/%45vents/1002/secret.txt", "/files/x/../Events/1002/secret.txt"}) {
    SCOPED_TRACE(path);
    auto r = c.Get(path);
    ASSERT_TRUE(r);
    EXPECT_NE(r->status, 200);
    EXPECT_EQ(r->body.find("private"), std::string::npos);
  }
}

}  // namespace
