/*
 * Sets up the program's server module and answers the tile editor's warehouse-plan endpoints
 * before the framework sees a request. The constructor copies settings into the module's fields,
 * prepares three queries on the module's own connection, and hooks creation, which adds two MIME
 * types, and the per-request command. The command hook claims plan GET, layout GET and plan POST
 * paths, checks the caller's logged-in tenants, reads the id and dispatches. Each handler holds
 * warehouseLock because the queries are shared, closes its query on every path, and answers JSON
 * with errors as an "error" member.
 */
#include "server/server_module.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace {

// Set by the constructor and cleared by that module's destructor; UniServerModule() throws while
// it is null.
TUniServerModule* instance = nullptr;

using Json = nlohmann::ordered_json;

// Matched anywhere in the path with find, not only as a prefix.
const char* const kPlanGet = "/files/tile-editor/warehouseplan/GET/";
const char* const kLayoutGet = "/files/tile-editor/warehouselayout/GET/";
const char* const kPlanPost = "/files/tile-editor/warehouseplan/POST/";

// Bodies always come from the serializer: quotes, backslashes and control characters stay valid
// JSON and invalid UTF-8 is replaced.
std::string text(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
// The fixed bodies, written with one space after each colon and comma as pages expect them.
std::string errorBody(const std::string& message) { return "{\"error\": " + text(Json(message)) + "}"; }

// Appends a JSON string of `s`: plain printable ASCII as it is, anything else through the
// serializer (escapes, and replacement of invalid UTF-8).
void appendJsonString(std::string& out, const std::string& s) {
  // Printable ASCII without quote or backslash needs no escaping: "A-12" is written as "A-12" in
  // quotes, while a tab or a non-ASCII byte goes through the serializer.
  const bool plain = std::all_of(s.begin(), s.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7F && c != '"' && c != '\\';
  });
  if (!plain) {
    out += text(Json(s));
    return;
  }
  out += '"';
  out += s;
  out += '"';
}

void answer(http::Response& res, int status, std::string body) {
  res.status = status;
  res.setContent(std::move(body), "application/json");
}

// The id after the first "/GET/": a whole number that fits, else 0.
int idAfterGet(const std::string& path) {
  const auto at = path.find("/GET/");
  if (at == std::string::npos) return 0;
  const std::string t = path.substr(at + 5);
  // More than ten digits cannot fit an int, and the limit keeps v inside long long. For example
  // "/GET/42" gives 42, while "/GET/", "/GET/42/" and "/GET/4294967296" give 0.
  if (t.empty() || t.size() > 10) return 0;
  long long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v > INT_MAX ? 0 : static_cast<int>(v);
}

// The first `n` characters of UTF-8 text, never cutting one in two.
std::string firstChars(const std::string& s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    // Skips one lead byte and then its continuation bytes of the form 10xxxxxx; for "éa" with n 1
    // this stops after both bytes of é.
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++count;
  }
  return s.substr(0, i);
}

}  // namespace

// The integer member `name` of a JSON object text: a number, or a string holding an integer;
// `def` for anything else (invalid JSON, no object, no such member, another type).
int ExtractJsonInt(const std::string& json, const std::string& name, int def) {
  // Parsing without exceptions: invalid text yields a discarded value instead of throwing.
  const Json j = Json::parse(json, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains(name)) return def;
  const Json& v = j[name];
  if (v.is_number_integer()) {
    const long long n = v.get<long long>();
    // An integer outside int range gives def rather than a truncated value.
    return n < INT_MIN || n > INT_MAX ? def : static_cast<int>(n);
  }
  if (v.is_string()) {
    const std::string t = v.get<std::string>();
    size_t pos = 0;
    try {
      const long long n = std::stoll(t, &pos);
      // stoll skips leading whitespace and accepts a sign; pos rejects trailing text, so "12"
      // gives 12 and "12abc" gives def, while "" and "abc" throw and give def.
      if (pos != t.size() || n < INT_MIN || n > INT_MAX) return def;
      return static_cast<int>(n);
    } catch (const std::exception&) {
      return def;
    }
  }
  return def;
}

TUniServerModule& UniServerModule() {
  if (!instance) throw std::logic_error("the server module has not been created");
  return *instance;
}

TUniServerModule::TUniServerModule(const ServerSettings& settings) : uniconn(settings.serverDb()) {
  // Points at the most recently constructed module.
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
  // Relative folders are resolved against the working directory at construction.
  filesFolderPath = std::filesystem::absolute(settings.filesFolder);
  cacheFolderPath = std::filesystem::absolute(settings.cacheFolder);
  tempFolderPath = std::filesystem::absolute(settings.tempFolder);
  if (!settings.webRoot.empty()) webRoot = settings.webRoot;
  UniFSKeys1.GoogleMapsKey = settings.mapsApiKey;
  // The GET and POST queries share one SQL; only POST gets keyFields, because only it edits and
  // posts rows.
  for (data::Query* q : {&dbWarehouseLocationGET, &dbWarehouseLocationPOST})
    q->setSql("select * from SCLocation where sclocation_id = :sclocation_id");
  dbWarehouseLocationPOST.keyFields = "sclocation_id";
  // The placed items with their location's tenant, so that another tenant's cells stay hidden.
  dbWarehouseCellGET.setSql(
      "select item_barcode,item_name,cellno,sc.company_id from item i,sclocation sc\n"
      "        where i.sclocation_id2 = sc.sclocation_id\n"
      "        and (i.sclocation_id = :sclocation_id) and (i.cellno > 0) and i.company_id = sc.company_id "
      "order by cellno");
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
  const std::string& path = ARequestInfo.path;
  const bool planGet = ARequestInfo.method == "GET" && path.find(kPlanGet) != std::string::npos;
  // A path holding both markers counts as a plan GET, never as both.
  const bool layoutGet = !planGet && ARequestInfo.method == "GET" && path.find(kLayoutGet) != std::string::npos;
  const bool planPost = ARequestInfo.method == "POST" && path.find(kPlanPost) != std::string::npos;
  // Other requests go to the framework with Handled left as it was.
  if (!planGet && !layoutGet && !planPost) return;
  Handled = true;
  // The tile-editor page runs in a frame of a logged-in session and sends its cookie by itself.
  const std::set<int> tenants = loggedInTenants(ARequestInfo);
  // The login check comes before reading the id, so a caller with no tenant gets 401 even for a
  // malformed path.
  if (tenants.empty()) return answer(AResponseInfo, 401, errorBody("Not logged in"));
  if (planPost) return postPlan(ARequestInfo.body, tenants, AResponseInfo);
  const int id = idAfterGet(path);
  // Covers every id idAfterGet rejects, since it returns 0 for each of them.
  if (id <= 0) return answer(AResponseInfo, 400, errorBody("Invalid sclocation_id"));
  if (planGet) return getPlan(id, tenants, AResponseInfo);
  getLayout(id, tenants, AResponseInfo);
}

void TUniServerModule::getPlan(int id, const std::set<int>& tenants, http::Response& res) {
  // Requests arrive on several HTTP threads and the query object is shared, so each request holds
  // the lock from parameter to close.
  std::lock_guard lock(warehouseLock);
  try {
    dbWarehouseLocationGET.close();
    dbWarehouseLocationGET.paramByName("sclocation_id").setAsInteger(id);
    dbWarehouseLocationGET.open();
    // Another tenant's location is as good as missing.
    if (dbWarehouseLocationGET.isEmpty() || !tenants.count(dbWarehouseLocationGET.field("company_id").asInteger())) {
      dbWarehouseLocationGET.close();
      return answer(res, 404, errorBody("Location not found"));
    }
    auto size = [&](const char* field, int def) {
      const data::Value& v = dbWarehouseLocationGET.field(field).value();
      // Null or zero falls back: totalcolumns 0, totalrows 12 and null levels give width 10, depth
      // 12 and height 3.
      return v.isNull() || v.asInt64() == 0 ? def : static_cast<int>(v.asInt64());
    };
    const int width = size("totalcolumns", 10), depth = size("totalrows", 10), height = size("warehouse_levels", 3);
    const std::string stored = dbWarehouseLocationGET.field("warehouse_json_data").asString();
    // The values are copied out first, so the query can be closed before answering.
    dbWarehouseLocationGET.close();
    // A stored plan is returned as its saved text; only an empty value or "{}" gets the generated
    // default with no objects.
    if (!stored.empty() && stored != "{}") return answer(res, 200, stored);
    Json plan;
    plan["version"] = "1.0";
    plan["room"] = Json{{"width", width}, {"depth", depth}, {"height", height}};
    plan["objects"] = Json::array();
    answer(res, 200, text(plan));
  } catch (const std::exception& e) {
    dbWarehouseLocationGET.close();
    answer(res, 500, errorBody(e.what()));
  }
}

void TUniServerModule::getLayout(int id, const std::set<int>& tenants, http::Response& res) {
  std::lock_guard lock(warehouseLock);
  try {
    dbWarehouseCellGET.close();
    dbWarehouseCellGET.paramByName("sclocation_id").setAsInteger(id);
    dbWarehouseCellGET.open();
    // The array is written member by member in the fixed order; each text goes through the
    // serializer, so quotes, backslashes, control characters and bad UTF-8 come out valid.
    std::string items = "[";
    data::Field& barcode = dbWarehouseCellGET.field("item_barcode");
    data::Field& name = dbWarehouseCellGET.field("item_name");
    data::Field& cell = dbWarehouseCellGET.field("cellno");
    data::Field& company = dbWarehouseCellGET.field("company_id");
    for (dbWarehouseCellGET.first(); !dbWarehouseCellGET.eof(); dbWarehouseCellGET.next()) {
      // Rows whose location belongs to a tenant the caller is not logged into are skipped.
      if (!tenants.count(static_cast<int>(company.value().asInt64()))) continue;
      // Size above 1 means an element already follows "[", so a comma is needed.
      if (items.size() > 1) items += ',';
      items += "{\"name\":";
      appendJsonString(items, barcode.asString());
      items += ",\"desc\":";
      appendJsonString(items, name.asString());
      items += ",\"cell\":";
      items += std::to_string(cell.value().asInt64());
      items += '}';
    }
    items += ']';
    dbWarehouseCellGET.close();
    // An empty array gives 404, so a location with no visible placed items answers like a missing
    // one.
    if (items.size() == 2) return answer(res, 404, errorBody("Location not found"));
    answer(res, 200, std::move(items));
  } catch (const std::exception& e) {
    dbWarehouseCellGET.close();
    answer(res, 500, errorBody(e.what()));
  }
}

void TUniServerModule::postPlan(const std::string& body, const std::set<int>& tenants, http::Response& res) {
  const char* step = "reading request body";
  // Checked before parsing or locking, so an oversized body costs no database work.
  if (body.size() > maxPlanBytes)
    return answer(res, 413, errorBody("The plan is larger than " + std::to_string(maxPlanBytes) + " bytes."));
  step = "extracting sclocation_id";
  const int id = ExtractJsonInt(body, "sclocation_id", 0);
  if (id <= 0) {
    Json out;
    out["error"] = "Invalid or missing sclocation_id";
    // "..." is added even when the body is shorter than 100 characters.
    out["jsonReceived"] = firstChars(body, 100) + "...";
    return answer(res, 400, text(out));
  }
  std::lock_guard lock(warehouseLock);
  try {
    step = "opening database";
    dbWarehouseLocationPOST.close();
    dbWarehouseLocationPOST.paramByName("sclocation_id").setAsInteger(id);
    dbWarehouseLocationPOST.open();
    step = "locating record";
    // found also requires the location's tenant to be the caller's; otherwise nothing is written
    // and the answer is 404.
    const bool found = dbWarehouseLocationPOST.locate("sclocation_id", data::Value(static_cast<long long>(id))) &&
                       tenants.count(dbWarehouseLocationPOST.field("company_id").asInteger());
    if (found) {
      step = "updating existing record";
      dbWarehouseLocationPOST.edit();
      // The whole body is stored, sclocation_id member included, and getPlan later returns it
      // unchanged.
      dbWarehouseLocationPOST.field("warehouse_json_data").setAsString(body);
      dbWarehouseLocationPOST.post();
    }
    step = "closing database";
    dbWarehouseLocationPOST.close();
    if (!found) return answer(res, 404, errorBody("Location not found - cannot create new SCLocation"));
    answer(res, 200, "{\"success\": true, \"action\": \"updated\"}");
  } catch (const std::exception& e) {
    // A pending edit is cancelled before the query is closed, so nothing half-edited is left on
    // the query when the next request opens it.
    if (dbWarehouseLocationPOST.state() == data::DatasetState::Edit) dbWarehouseLocationPOST.cancel();
    dbWarehouseLocationPOST.close();
    Json out;
    out["error"] = e.what();
    out["step"] = step;
    // Tells a database error from any other exception for the page, alongside the step that
    // failed.
    out["class"] = dynamic_cast<const data::DatabaseError*>(&e) ? "EDatabaseError" : "Exception";
    answer(res, 500, text(out));
  }
}
