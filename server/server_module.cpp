#include "server/server_module.h"

#include <stdexcept>

namespace {
TUniServerModule* instance = nullptr;
}

TUniServerModule& UniServerModule() {
  if (!instance) throw std::logic_error("the server module has not been created");
  return *instance;
}

TUniServerModule::TUniServerModule(const ServerSettings& settings) : uniconn(settings.serverDb()) {
  instance = this;
  title = "ZORV Lite";
  bindAddress = settings.bindAddress;
  port = settings.port;
  SSL = false;
  sessionTimeout = std::chrono::minutes(settings.sessionTimeoutMinutes);
  ajaxTimeout = std::chrono::milliseconds(30000000);
  keepAliveSeconds = 12000;
  connectionErrorText = "Connection Error";
  retryingText = "Retrying...";
  httpThreads = settings.httpThreads;
  filesFolderPath = std::filesystem::absolute(settings.filesFolder);
  cacheFolderPath = std::filesystem::absolute(settings.cacheFolder);
  tempFolderPath = std::filesystem::absolute(settings.tempFolder);
  if (!settings.webRoot.empty()) webRoot = settings.webRoot;
  UniFSKeys1.GoogleMapsKey = settings.mapsApiKey;
  onCreate = [this] { UniGUIServerModuleCreate(); };
  onHTTPCommand = [this](const http::Request& req, http::Response& res, bool& handled) {
    UniGUIServerModuleHTTPCommand(req, res, handled);
  };
}

TUniServerModule::~TUniServerModule() {
  stop();
  if (instance == this) instance = nullptr;
}

void TUniServerModule::UniGUIServerModuleCreate() {
  mimeTable().add("gltf", "model/gltf+json");
  mimeTable().add("bin", "model/gltf-binary");
}

void TUniServerModule::UniGUIServerModuleHTTPCommand(const http::Request& ARequestInfo, http::Response& AResponseInfo,
                                                     bool& Handled) {
  // The warehouse-plan endpoints come here; every other request is the framework's.
}
