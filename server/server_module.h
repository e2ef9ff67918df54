// The program's server module: the framework's settings for this program, the MIME additions for
// the tile editor's 3-D models, the HTTP-command hook in front of the framework, and the
// connection of the warehouse-plan endpoints.
#pragma once

#include <memory>
#include <string>

#include "platform/data/connection.h"
#include "platform/http/http.h"
#include "platform/web/server_module.h"
#include "server/settings.h"

// Keys of outside services the forms read.
struct TUniFSKeys {
  std::string GoogleMapsKey;
};

class TUniServerModule : public web::ServerModule {
 public:
  explicit TUniServerModule(const ServerSettings& settings);
  ~TUniServerModule() override;

  TUniFSKeys UniFSKeys1;
  // Separate from every session's connection; connects when first used.
  data::Connection uniconn;

  void UniGUIServerModuleCreate();
  // Called for every request before the framework; the warehouse-plan endpoints answer here.
  void UniGUIServerModuleHTTPCommand(const http::Request& ARequestInfo, http::Response& AResponseInfo, bool& Handled);
};

TUniServerModule& UniServerModule();
