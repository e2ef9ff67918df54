// The program's server module: the framework's settings for this program, the MIME additions for
// the tile editor's 3-D models, the HTTP-command hook in front of the framework, and the
// connection of the warehouse-plan endpoints.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/data/connection.h"
#include "platform/data/dataset.h"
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
  // The warehouse-plan endpoints' queries on that connection; requests use them one at a time.
  data::Query dbWarehouseLocationGET{&uniconn}, dbWarehouseLocationPOST{&uniconn}, dbWarehouseCellGET{&uniconn};
  std::mutex warehouseLock;
  // The largest plan a POST stores.
  size_t maxPlanBytes = 4 * 1024 * 1024;

  void UniGUIServerModuleCreate();
  // Called for every request before the framework; the warehouse-plan endpoints answer here.
  void UniGUIServerModuleHTTPCommand(const http::Request& ARequestInfo, http::Response& AResponseInfo, bool& Handled);

 private:
  void getPlan(int id, const std::set<int>& tenants, http::Response& res);
  void getLayout(int id, const std::set<int>& tenants, http::Response& res);
  void postPlan(const std::string& body, const std::set<int>& tenants, http::Response& res);
};

TUniServerModule& UniServerModule();

// The integer member `name` of a JSON object text: a number, or a string holding an integer;
// `def` for anything else (invalid JSON, no object, no such member, another type).
int ExtractJsonInt(const std::string& json, const std::string& name, int def);
