/*
 * Builds a ServerSettings from environment variables and the command line, and prints usage text.
 * Both are driven by one table of options, so an entry added there is parsed and listed at once.
 * parseServerSettings applies the environment first and then argv, so a command-line value
 * overrides the same option's variable. Each value passes through the entry's setter.
 * setServerSettings stores the result under a mutex, and serverSettings hands it out.
 */
#include "server/settings.h"

#include <algorithm>
#include <mutex>

namespace {

// One entry of the option table: set takes a value and stores it, while on turns a switch on. Each
// entry in options() fills exactly one of the two, and the parser and the usage text branch on
// whether set is null. A null env means the option comes only from the command line.
struct Option {
  const char* flag;
  const char* env;
  const char* help;
  std::function<void(ServerSettings&, const std::string&)> set;   // null for switches
  std::function<void(ServerSettings&)> on;
};

// Accepts only text that std::stoi reads to its end as 0 to 65535. "8080" gives 8080; "80x" stops
// after 2 of 3 characters and "70000" is above 65535, so both throw. stoi's own exceptions are
// caught and fall through to the same SettingsError.
int toPort(const std::string& v, const char* what) {
  try {
    size_t used = 0;
    int p = std::stoi(v, &used);
    if (used == v.size() && p >= 0 && p <= 65535) return p;
  } catch (...) {
  }
  throw SettingsError(std::string(what) + ": not a port number: " + v);
}

// Same check as toPort with the range n > 0, so "0", "-5" or an empty text end in a SettingsError
// naming the option.
int toPositive(const std::string& v, const char* what) {
  try {
    size_t used = 0;
    int n = std::stoi(v, &used);
    if (used == v.size() && n > 0) return n;
  } catch (...) {
  }
  throw SettingsError(std::string(what) + ": not a positive number: " + v);
}

// Only these four exact lowercase texts count; "TRUE" or "0" leaves the switch as it was. An
// environment variable can therefore turn a switch on but never off.
bool truthy(const std::string& v) { return v == "1" || v == "true" || v == "yes" || v == "on"; }

// Built once, on the first call; its order is the order of the usage text.
const std::vector<Option>& options() {
  static const std::vector<Option> all = {
      {"--port", "ZORV_PORT", "HTTP port (8070)", [](ServerSettings& s, const std::string& v) { s.port = toPort(v, "--port"); }, nullptr},
      {"--bind", "ZORV_BIND", "address to listen on (0.0.0.0)", [](ServerSettings& s, const std::string& v) { s.bindAddress = v; }, nullptr},
      {"--files", "ZORV_FILES_DIR", "static files folder (files)", [](ServerSettings& s, const std::string& v) { s.filesFolder = v; }, nullptr},
      {"--cache", "ZORV_CACHE_DIR", "cache folder (cache)", [](ServerSettings& s, const std::string& v) { s.cacheFolder = v; }, nullptr},
      {"--temp", "ZORV_TEMP_DIR", "temporary folder (temp)", [](ServerSettings& s, const std::string& v) { s.tempFolder = v; }, nullptr},
      {"--db", "ZORV_DB", "production database (sqlite:data/zorv.sqlite)", [](ServerSettings& s, const std::string& v) { s.productionDb = v; }, nullptr},
      {"--sandbox-db", "ZORV_SANDBOX_DB", "sandbox database (sqlite:data/zorv_demo.sqlite)", [](ServerSettings& s, const std::string& v) { s.sandboxDb = v; }, nullptr},
      {"--server-db", "ZORV_SERVER_DB", "server module's database (the production one)", [](ServerSettings& s, const std::string& v) { s.serverModuleDb = v; }, nullptr},
      {"--companion-domain", "ZORV_COMPANION_DOMAIN", "domain of the tenant companion hosts", [](ServerSettings& s, const std::string& v) { s.companionHosts.domain = v; }, nullptr},
      {"--companion-central", "ZORV_COMPANION_CENTRAL", "central companion host", [](ServerSettings& s, const std::string& v) { s.companionHosts.central = v; }, nullptr},
      {"--companion-keys", "ZORV_COMPANION_KEYS", "key-file companion host", [](ServerSettings& s, const std::string& v) { s.companionHosts.keyFile = v; }, nullptr},
      {"--word-list", "ZORV_WORD_LIST", "key-word list of the token wallet (words3000.txt)", [](ServerSettings& s, const std::string& v) { s.wordList = v; }, nullptr},
      {"--key-files", "ZORV_KEY_FILES_DIR", "folder of the wallets' key files, not served (keyfiles)", [](ServerSettings& s, const std::string& v) { s.keyFilesFolder = v; }, nullptr},
      {"--token-site", "ZORV_TOKEN_SITE", "the token's public web site (https://www.cindermint.example)", [](ServerSettings& s, const std::string& v) { s.tokenSite = v; }, nullptr},
      {"--incident-setup-code", "ZORV_INCIDENT_SETUP_CODE", "code that opens the incident portal's Setup page (none)", [](ServerSettings& s, const std::string& v) { s.incidentSetupCode = v; }, nullptr},
      {"--exchange-url", "ZORV_EXCHANGE_URL", "base URL of the token's exchange bridge, port included (none)", [](ServerSettings& s, const std::string& v) { s.exchangeUrl = v; }, nullptr},
      {"--exchange-remove-url", "ZORV_EXCHANGE_REMOVE_URL", "the bridge's order-removal URL (its host, default port, /remove_order)", [](ServerSettings& s, const std::string& v) { s.exchangeRemoveUrl = v; }, nullptr},
      {"--maps-key", "ZORV_MAPS_KEY", "map control API key", [](ServerSettings& s, const std::string& v) { s.mapsApiKey = v; }, nullptr},
      {"--map-tiles", "ZORV_MAP_TILES", "tile URL template of the maps, {z}/{x}/{y}; {key} is the maps key (none)", [](ServerSettings& s, const std::string& v) { s.mapTiles = v; }, nullptr},
      {"--map-attribution", "ZORV_MAP_ATTRIBUTION", "attribution text of the map tiles", [](ServerSettings& s, const std::string& v) { s.mapAttribution = v; }, nullptr},
      {"--routing-url", "ZORV_ROUTING_URL", "base URL of the driving-directions service (none)", [](ServerSettings& s, const std::string& v) { s.routingUrl = v; }, nullptr},
      {"--ai-url", "ZORV_AI_URL", "AI chat-completions endpoint (https://api.x.ai/v1/chat/completions)", [](ServerSettings& s, const std::string& v) { s.aiUrl = v; }, nullptr},
      {"--ai-key", "ZORV_AI_KEY", "AI service key (empty)", [](ServerSettings& s, const std::string& v) { s.aiKey = v; }, nullptr},
      {"--jobno-url", "ZORV_JOBNO_URL", "address the job-number post goes to", [](ServerSettings& s, const std::string& v) { s.jobnoUrl = v; }, nullptr},
      {"--google-token-url", "ZORV_GOOGLE_TOKEN_URL", "Google OAuth token endpoint", [](ServerSettings& s, const std::string& v) { s.googleTokenUrl = v; }, nullptr},
      {"--google-userinfo-url", "ZORV_GOOGLE_USERINFO_URL", "Google user-info endpoint", [](ServerSettings& s, const std::string& v) { s.googleUserInfoUrl = v; }, nullptr},
      {"--google-client-id", "ZORV_GOOGLE_CLIENT_ID", "Google OAuth client id", [](ServerSettings& s, const std::string& v) { s.googleClientId = v; }, nullptr},
      {"--google-client-secret", "ZORV_GOOGLE_CLIENT_SECRET", "Google OAuth client secret", [](ServerSettings& s, const std::string& v) { s.googleClientSecret = v; }, nullptr},
      {"--corporate-authorize-url", "ZORV_CORPORATE_AUTHORIZE_URL", "corporate sign-on authorize endpoint", [](ServerSettings& s, const std::string& v) { s.corporateAuthorizeUrl = v; }, nullptr},
      {"--sso-callback-host", "ZORV_SSO_CALLBACK_HOST", "host of the sign-in callback service", [](ServerSettings& s, const std::string& v) { s.ssoCallbackHost = v; }, nullptr},
      {"--smtp-url", "ZORV_SMTP_URL", "mail server, smtp://host:port (STARTTLS) or smtps://host:port (none: no e-mail)", [](ServerSettings& s, const std::string& v) { s.smtpUrl = v; }, nullptr},
      {"--smtp-user", "ZORV_SMTP_USER", "mail server log-in (none)", [](ServerSettings& s, const std::string& v) { s.smtpUser = v; }, nullptr},
      {"--smtp-password", "ZORV_SMTP_PASSWORD", "mail server password (none)", [](ServerSettings& s, const std::string& v) { s.smtpPassword = v; }, nullptr},
      {"--smtp-from", "ZORV_SMTP_FROM", "sender address of mail with no employee's address", [](ServerSettings& s, const std::string& v) { s.smtpFrom = v; }, nullptr},
      {"--session-timeout", "ZORV_SESSION_TIMEOUT", "idle minutes before a session ends (1000)", [](ServerSettings& s, const std::string& v) { s.sessionTimeoutMinutes = toPositive(v, "--session-timeout"); }, nullptr},
      {"--threads", "ZORV_HTTP_THREADS", "connections served at once (128)", [](ServerSettings& s, const std::string& v) { s.httpThreads = toPositive(v, "--threads"); }, nullptr},
      {"--web-root", "ZORV_WEB_ROOT", "folder holding node_modules/ (found from the program)", [](ServerSettings& s, const std::string& v) { s.webRoot = v; }, nullptr},
      {"--demo", "ZORV_DEMO", "create the embedded databases with demo data when missing", nullptr, [](ServerSettings& s) { s.demo = true; }},
      {"--test-forms", nullptr, "sessions open the framework's check form (browser tests)", nullptr, [](ServerSettings& s) { s.testForms = true; }},
      {"--test-hidden-forms", nullptr, "the start URL may also open forms no menu shows (browser tests)", nullptr, [](ServerSettings& s) { s.testHiddenForms = true; }},
      {"--help", nullptr, "this text", nullptr, [](ServerSettings& s) { s.help = true; }},
  };
  return all;
}

// mu guards current, the settings the process runs with; current holds the ServerSettings defaults
// until setServerSettings replaces it.
std::mutex mu;
ServerSettings current;

}  // namespace

ServerSettings parseServerSettings(int argc, const char* const* argv, const EnvLookup& env) {
  ServerSettings s;
  // Any variable that is set goes through the setter, even an empty one, so an empty ZORV_PORT
  // fails as not a port number. Entries with no env are skipped here.
  for (auto& o : options()) {
    if (!o.env) continue;
    const char* v = env(o.env);
    if (!v) continue;
    if (o.set) o.set(s, v);
    else if (truthy(v)) o.on(s);
  }
  // argv[0] is skipped. An option takes its value after the first '=' ("--map-tiles=a=b" gives
  // "a=b") or else from the next argument, which is taken as is even when it starts with "--".
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool hasValue = false;
    if (auto eq = arg.find('='); eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasValue = true;
    }
    const Option* match = nullptr;
    // No break, so the last entry with this flag would win; the table's flags are all different,
    // so at most one matches.
    for (auto& o : options())
      if (arg == o.flag) match = &o;
    if (!match) throw SettingsError("unknown option " + arg);
    if (match->set) {
      if (!hasValue) {
        // A value option as the last argument has nothing left to read, so "--port" alone is an
        // error.
        if (i + 1 >= argc) throw SettingsError(arg + " needs a value");
        value = argv[++i];
      }
      match->set(s, value);
    } else {
      // Switches reject any '=' part, so "--demo=1" fails although ZORV_DEMO=1 turns demo on.
      if (hasValue) throw SettingsError(arg + " takes no value");
      match->on(s);
    }
  }
  // help is only recorded; parsing goes on, and a bad later argument still throws.
  return s;
}

// Pads each option's name column to the longest name plus two spaces, then adds the help and any
// variable in brackets. For example, "  --port VALUE" is padded and followed by "HTTP port (8070)
// [ZORV_PORT]".
std::string serverSettingsUsage() {
  auto name = [](const Option& o) { return std::string("  ") + o.flag + (o.set ? " VALUE" : ""); };
  size_t width = 0;
  for (auto& o : options()) width = std::max(width, name(o).size());
  std::string out = "Usage: zorv [options]\n";
  for (auto& o : options()) {
    std::string line = name(o);
    // width is at least every name's size, so resize only pads and never cuts a name.
    line.resize(width + 2, ' ');
    out += line + o.help + (o.env ? std::string(" [") + o.env + "]" : std::string()) + "\n";
  }
  return out;
}

const ServerSettings& serverSettings() {
  std::lock_guard lock(mu);
  return current;
}

// Taken by value and moved in, so a temporary passes without a further copy.
void setServerSettings(ServerSettings s) {
  std::lock_guard lock(mu);
  current = std::move(s);
}
