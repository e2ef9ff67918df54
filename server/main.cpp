// ZORV Lite: one process that is its own web server. Runs until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <sys/resource.h>

#include <cstring>

#include "database/demo/demo.h"
#include "database/demo/generate.h"
#include "database/procedures.h"
#include "platform/data/connection.h"
#include "platform/net/background_tasks.h"
#include "platform/net/http_client.h"
#include "platform/net/smtp_client.h"
#include "platform/web/links.h"
#include "platform/web/map.h"
#include "server/drip_feed.h"
#include "server/registrations.h"
#include "server/server_module.h"
#include "server/settings.h"

int main(int argc, char** argv) {
  // "zorv generate --uri URI --items N --tenants T" fills a database for benchmarks and exits.
  if (argc > 1 && std::strcmp(argv[1], "generate") == 0) return db::generateMain(argc - 1, argv + 1);

  ServerSettings settings;
  try {
    settings = parseServerSettings(argc, argv, [](const char* name) { return std::getenv(name); });
  } catch (const SettingsError& e) {
    std::fprintf(stderr, "zorv: %s\n\n%s", e.what(), serverSettingsUsage().c_str());
    return 2;
  }
  if (settings.help) {
    std::fputs(serverSettingsUsage().c_str(), stdout);
    return 0;
  }
  setServerSettings(settings);
  web::setCompanionHosts(settings.companionHosts);
  web::setMapTiles({settings.mapTileUrl(), settings.mapAttribution});
  net::initHttpClient();
  net::setMailSettings({settings.smtpUrl, settings.smtpUser, settings.smtpPassword, settings.smtpFrom});

  // Every session holds a database connection and every idle browser connection a descriptor:
  // the soft limit (often 1024) is raised to what the system allows this process.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Every thread started from here on inherits the blocked signals; main waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  try {
    if (settings.demo) db::ensureDemoDatabases(settings.productionDb, settings.sandboxDb);
    // Sessions call the deployment database's procedures from their first request on.
    db::registerProcedures();
    registerApplicationClasses(settings);
    TUniServerModule serverModule(settings);
    int port = serverModule.start();
    std::printf("ZORV Lite listening on http://%s:%d/\n", settings.bindAddress.c_str(), port);
    std::fflush(stdout);
    DripFeedRunner dripFeed({settings.productionDb, settings.sandboxDb});
    int sig = 0;
    sigwait(&stopSignals, &sig);
    std::printf("ZORV Lite stopping (signal %d)\n", sig);
    std::fflush(stdout);
    dripFeed.stop();
    serverModule.stop();
    // Ending the sessions cancelled their outgoing requests; their threads end promptly.
    net::joinBackgroundTasks();
    // The sessions' connections were handed back to the pool: they end with the server.
    data::closeIdleConnections();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zorv: %s\n", e.what());
    return 1;
  }
  return 0;
}
