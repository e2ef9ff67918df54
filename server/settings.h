// Deployment settings of the server: where the databases are, the folders, the port and the
// companion hosts. Each comes from a command-line option, else an environment variable, else
// its default; the README's "Settings" section lists them.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/web/links.h"

struct ServerSettings {
  std::string bindAddress = "0.0.0.0";
  int port = 8070;
  std::string filesFolder = "files";
  std::string cacheFolder = "cache";
  std::string tempFolder = "temp";
  std::string productionDb = "sqlite:data/zorv.sqlite";
  std::string sandboxDb = "sqlite:data/zorv_demo.sqlite";
  std::string serverModuleDb;   // the server module's own connection; empty: productionDb
  web::CompanionHosts companionHosts;
  std::string mapsApiKey;       // the map control's key
  // The maps' background: a tile URL template ({z}/{x}/{y}; {key} becomes mapsApiKey) and the
  // attribution its licence asks for; empty: markers on a plain background. The driving
  // directions come from a routing service of the usual /route/v1/driving API at routingUrl.
  std::string mapTiles;
  std::string mapAttribution;
  std::string routingUrl;
  // The tile template with the key put in.
  std::string mapTileUrl() const {
    std::string t = mapTiles;
    for (size_t at = t.find("{key}"); at != std::string::npos; at = t.find("{key}", at + mapsApiKey.size()))
      t.replace(at, 5, mapsApiKey);
    return t;
  }
  // The AI chat-completions service of the carbon calculator: the full endpoint URL and the
  // key (server configuration only; it never reaches a browser).
  std::string aiUrl = "https://api.x.ai/v1/chat/completions";
  std::string aiKey;
  // Token wallet: the key-word list, the folder of the wallets' key files (never served over
  // HTTP) and the token's public web site (its "/wallet" page holds the instructions).
  std::string wordList = "words3000.txt";
  std::string keyFilesFolder = "keyfiles";
  std::string tokenSite = "https://www.cindermint.example";
  // The code that opens the incident portal's Setup page to tenants other than the maker's own;
  // empty: never opened by a code.
  std::string incidentSetupCode;
  // Where "Download Files" posts a job number; empty: the central companion host's service.
  std::string jobnoUrl;
  // The token's exchange bridge: base URL of its JSON requests (scheme, host and port), and the
  // URL of its order removal (empty: the same scheme and host on the default port). No base URL:
  // nothing is sent.
  std::string exchangeUrl;
  std::string exchangeRemoveUrl;
  // Sign-in: Google's endpoints and client, the corporate identity provider, the callback host.
  std::string googleTokenUrl = "https://oauth2.googleapis.com/token";
  std::string googleUserInfoUrl = "https://www.googleapis.com/oauth2/v2/userinfo";
  std::string googleClientId;
  std::string googleClientSecret;
  std::string corporateAuthorizeUrl = "https://sso.velmor.example/as/authorization.oauth2";
  std::string ssoCallbackHost = "sso.zorv.example";
  // Outgoing e-mail (actions with a template, broadcasts): smtp:// (STARTTLS) or smtps:// URL,
  // its log-in and the sender address. No URL: nothing is sent.
  std::string smtpUrl;
  std::string smtpUser;
  std::string smtpPassword;
  std::string smtpFrom;
  int sessionTimeoutMinutes = 1000;
  int httpThreads = 128;
  std::string webRoot;          // folder holding node_modules/; empty: found from the program
  bool demo = false;            // create the embedded databases with demo data when missing
  bool testForms = false;       // start sessions on the framework's check form (browser tests only)
  // The start URL's form parameter may also name forms that no menu shows (browser tests only).
  bool testHiddenForms = false;
  bool help = false;

  std::string jobNumberUrl() const {
    return jobnoUrl.empty() ? "https://" + companionHosts.central + "/brevane/readjobno.asmx/Portjson" : jobnoUrl;
  }
  const std::string& serverDb() const { return serverModuleDb.empty() ? productionDb : serverModuleDb; }
};

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using EnvLookup = std::function<const char*(const char*)>;

// Throws SettingsError for an unknown option or a bad value.
ServerSettings parseServerSettings(int argc, const char* const* argv, const EnvLookup& env);
std::string serverSettingsUsage();

// The settings of this process (set once at start; tests may set their own).
const ServerSettings& serverSettings();
void setServerSettings(ServerSettings s);
