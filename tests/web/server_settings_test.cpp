// Deployment settings from options and environment, and the program's server module.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "server/server_module.h"
#include "server/settings.h"

namespace {

// Builds settings as a real command line would give them: a program name is put in front, so the
// parser's first argument is skipped like argv[0]. The lookup lambda answers names from env
// instead of the process environment, and gives nullptr for any name not in the map. The returned
// pointers point into env, so they stay valid only for the duration of this call.
ServerSettings parse(std::vector<const char*> args, std::map<std::string, std::string> env = {}) {
  args.insert(args.begin(), "zorv");
  return parseServerSettings(static_cast<int>(args.size()), args.data(), [&env](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  });
}

TEST(ServerSettings, DefaultsEnvironmentAndOptions) {
  auto d = parse({});
  EXPECT_EQ(d.port, 8070);
  EXPECT_EQ(d.productionDb, "sqlite:data/zorv.sqlite");
  EXPECT_EQ(d.sandboxDb, "sqlite:data/zorv_demo.sqlite");
  // With no database given, serverDb() falls back to the production database.
  EXPECT_EQ(d.serverDb(), "sqlite:data/zorv.sqlite");
  EXPECT_EQ(d.filesFolder, "files");
  EXPECT_FALSE(d.demo);

  // Here the environment alone sets port, database, demo flag and companion domain.
  auto e = parse({}, {{"ZORV_PORT", "9000"}, {"ZORV_DB", "postgresql:///zorv"}, {"ZORV_DEMO", "1"},
                      {"ZORV_COMPANION_DOMAIN", "acme.example"}});
  EXPECT_EQ(e.port, 9000);
  EXPECT_EQ(e.serverDb(), "postgresql:///zorv");
  EXPECT_TRUE(e.demo);
  EXPECT_EQ(e.companionHosts.domain, "acme.example");

  // An option wins over the environment; both spellings of a value work.
  auto o = parse({"--port=9100", "--server-db", "sqlite:old.sqlite", "--demo"}, {{"ZORV_PORT", "9000"}});
  EXPECT_EQ(o.port, 9100);
  // The server-db option leaves productionDb at its default; serverDb() returns the option's value
  // in preference to productionDb.
  EXPECT_EQ(o.productionDb, "sqlite:data/zorv.sqlite");
  EXPECT_EQ(o.serverDb(), "sqlite:old.sqlite");
  EXPECT_TRUE(o.demo);
}

TEST(ServerSettings, TokenWalletSettings) {
  auto d = parse({});
  EXPECT_EQ(d.wordList, "words3000.txt");
  EXPECT_EQ(d.keyFilesFolder, "keyfiles");
  EXPECT_EQ(d.tokenSite, "https://www.cindermint.example");
  // Both spellings are used: a separate value and "=value". The key-files option wins over its
  // environment value, while the token site is set only by the environment.
  auto o = parse({"--word-list", "/srv/words.txt", "--key-files=/srv/keys"}, {{"ZORV_TOKEN_SITE", "https://t.example"},
                                                                               {"ZORV_KEY_FILES_DIR", "/env/keys"}});
  EXPECT_EQ(o.wordList, "/srv/words.txt");
  EXPECT_EQ(o.keyFilesFolder, "/srv/keys");
  EXPECT_EQ(o.tokenSite, "https://t.example");
}

TEST(ServerSettings, MailSettings) {
  auto d = parse({});
  EXPECT_EQ(d.smtpUrl, "");
  // The user option beats the environment's user; the password and sender come only from the
  // environment.
  auto o = parse({"--smtp-url", "smtps://mail.example:465", "--smtp-user=ann"},
                 {{"ZORV_SMTP_PASSWORD", "s3cret"}, {"ZORV_SMTP_FROM", "noreply@zorv.example"},
                  {"ZORV_SMTP_USER", "env-user"}});
  EXPECT_EQ(o.smtpUrl, "smtps://mail.example:465");
  EXPECT_EQ(o.smtpUser, "ann");
  EXPECT_EQ(o.smtpPassword, "s3cret");
  EXPECT_EQ(o.smtpFrom, "noreply@zorv.example");
}

TEST(ServerSettings, BadInputIsRefused) {
  // Each case must throw SettingsError: a port with trailing letters, a port too large, an unknown
  // option, an option left without its value, a flag given a value, and a zero session timeout.
  // Streaming args[0] names the failing case in the test output.
  for (auto args : std::vector<std::vector<const char*>>{
           {"--port", "80x"}, {"--port", "70000"}, {"--nope"}, {"--db"}, {"--demo=1"}, {"--session-timeout", "0"}})
    EXPECT_THROW(parse(args), SettingsError) << args[0];
  // Environment values are checked as strictly as options: a negative port is refused rather than
  // ignored.
  EXPECT_THROW(parse({}, {{"ZORV_PORT", "-1"}}), SettingsError);
}

TEST(ServerSettings, HelpKeepsEveryOptionApartFromItsDescription) {
  std::istringstream usage(serverSettingsUsage());
  std::string line;
  // The first line is a heading and is skipped, not matched.
  std::getline(usage, line);
  int options = 0;
  size_t column = 0;
  while (std::getline(usage, line)) {
    std::smatch m;
    // Each option line must be two spaces, the option, an optional " VALUE", at least two spaces,
    // then the description. An option that runs into its text with a single space fails the match.
    ASSERT_TRUE(std::regex_match(line, m, std::regex("  (--[a-z-]+)( VALUE)?  +(\\S.*)"))) << line;
    // The descriptions start in one column.
    size_t at = static_cast<size_t>(m.position(3));
    if (column == 0) column = at;
    EXPECT_EQ(at, column) << line;
    ++options;
  }
  // Twenty is a lower bound, so adding options keeps this passing.
  EXPECT_GE(options, 20);
  EXPECT_TRUE(std::regex_search(serverSettingsUsage(), std::regex("--google-userinfo-url VALUE  +Google user-info endpoint")));
}

TEST(ServerModule, SettingsTableMimeAdditionsAndHook) {
  namespace fs = std::filesystem;
  // The process id keeps concurrent runs from sharing one folder.
  fs::path dir = fs::temp_directory_path() / ("zorv-sm-" + std::to_string(::getpid()));
  fs::create_directories(dir / "files");
  std::ofstream(dir / "files" / "tile.bin") << "\x01\x02";
  ServerSettings s;
  s.bindAddress = "127.0.0.1";
  // Port 0 lets start() pick a free port and return it.
  s.port = 0;
  s.filesFolder = (dir / "files").string();
  s.cacheFolder = (dir / "cache").string();
  s.tempFolder = (dir / "temp").string();
  s.productionDb = "sqlite:" + (dir / "z.sqlite").string();
  {
    TUniServerModule sm(s);
    // Constructing the module makes it the instance UniServerModule() returns.
    EXPECT_EQ(&UniServerModule(), &sm);
    EXPECT_EQ(sm.title, "ZORV Lite");
    EXPECT_EQ(sm.sessionTimeout, std::chrono::minutes(1000));
    EXPECT_FALSE(sm.SSL);
    EXPECT_FALSE(sm.uniconn.connected());   // connects on first use only
    int port = sm.start();
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/files/tile.bin");
    ASSERT_TRUE(r);
    // A .bin file is served with the glTF binary type from the module's own MIME additions.
    // typeFor matches extensions regardless of case, as "a.GLTF" shows.
    EXPECT_EQ(r->get_header_value("Content-Type"), "model/gltf-binary");
    EXPECT_EQ(sm.mimeTable().typeFor("a.GLTF"), "model/gltf+json");
  }
  fs::remove_all(dir);
}

}  // namespace
