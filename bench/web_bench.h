// Forms and helpers shared by the web benchmarks: a hub-sized form (a main menu of 25 items with
// two sub-menus, panels, labels, a memo, a hidden dashboard) and a loopback client.
#pragma once

#include <httplib.h>

#include <regex>
#include <string>

#include "platform/web/application.h"
#include "platform/web/controls.h"
#include "platform/web/server_module.h"
#include "platform/web/session.h"

namespace webbench {

// A main form sized like the application's hub; sessions of a server set up by startServer open
// it, and btnPing is the control the benchmarks click.
class THubSized : public web::Form {
 public:
  // The member initializers below run before this body, so the menu, panels and button it fills in
  // already exist.
  explicit THubSized(web::Session& s) : Form(s, "THubSized") {
    setCaption("Brindlework");
    setMaximized(true);
    const char* top[] = {"Customer", "Add Stock", "Process Stock", "Process Throughput", "Blanksweep", "Item",
                         "Change Login", "Settings", "Import Worksheet", "CO2 Dashboard", "Custom Reports",
                         "Manage Favourites", "Accounts"};
    int n = 0;
    // The 13 top-level items are named m0 to m12 and disabled; n keeps counting, so the Utilities
    // entries become u13 to u20.
    for (const char* c : top) UniMainMenu.add("m" + std::to_string(n++), c, [this] { ++clicks; }).setEnabled(false);
    auto& wh = UniMainMenu.add("Warehouse1", "&Warehouse");
    wh.add("mnuWarehouseEdit", "&Edit Warehouse...");
    wh.add("mnuWarehouseView", "&View...");
    auto& ut = UniMainMenu.add("Utilities1", "Utilities");
    for (const char* c : {"Setup Wizard", "Cindermint Wallet", "Incident Reporting", "SFA Maintenance", "RMA / Returns",
                          "Add Employee", "CAPA Maintenance", "Route Maintenance"})
      ut.add("u" + std::to_string(n++), c);
    for (int i = 0; i < 12; ++i) make<web::Label>(UniPLeft, "lbl" + std::to_string(i), "Dashboard figure " + std::to_string(i));
    for (int i = 0; i < 4; ++i) make<web::DatePicker>(UniPMiddle, "dtp" + std::to_string(i)).setNow();
    UniPMain.setVisible(false);
    // Each click increments clicks and writes it into the status label, so the answer carries
    // "ping N"; the concurrent benchmark checks both that text and the final count.
    btnPing.onClick = [this] {
      ++clicks;
      UniLStatus.setCaption("ping " + std::to_string(clicks));
    };
  }
  web::MainMenu& UniMainMenu = make<web::MainMenu>("UniMainMenu");
  web::Panel& UniPMain = make<web::Panel>("UniPMain");
  web::Panel& UniPLeft = make<web::Panel>(UniPMain, "UniPLeft");
  web::Panel& UniPMiddle = make<web::Panel>(UniPMain, "UniPMiddle");
  web::Panel& UniPRight = make<web::Panel>(UniPMain, "UniPRight");
  web::Memo& UniMemo1 = make<web::Memo>(UniPRight, "UniMemo1");
  web::Label& UniLStatus = make<web::Label>("UniLStatus");
  web::Button& btnPing = make<web::Button>("btnPing", "Ping");
  // The concurrent-sessions benchmark subtracts this from the events it sent to each session to
  // count lost ones.
  int clicks = 0;
};

// key is the zorv_sid cookie value, token the page's data-session value and buttonId the ping
// button's element id; ping needs all three.
struct OpenSession {
  std::string key, token, buttonId;
};

// GET / on the server: the browser cookie, the page token and the ping button's element id.
inline void tune(httplib::Client& c) {
  // Keeps one connection open across requests and turns off Nagle's delay, so the timing of small
  // requests is not padded by the client.
  c.set_keep_alive(true);
  c.set_tcp_nodelay(true);
  c.set_read_timeout(30, 0);
}

// A failed or non-200 answer returns all three fields empty; a pattern that does not match leaves
// its own field empty, and later pings with it fail.
inline OpenSession openSession(httplib::Client& c) {
  OpenSession s;
  auto r = c.Get("/");
  if (!r || r->status != 200) return s;
  std::smatch m;
  std::string cookie = r->get_header_value("Set-Cookie");
  if (std::regex_search(cookie, m, std::regex("zorv_sid=([0-9a-f]+)"))) s.key = m[1];
  if (std::regex_search(r->body, m, std::regex("data-session=\"([0-9a-f]+)\""))) s.token = m[1];
  if (std::regex_search(r->body, m, std::regex("<button id=\"(c[0-9]+)\"[^>]*>Ping<"))) s.buttonId = m[1];
  return s;
}

// A server on a free loopback port whose sessions open the hub-sized form.
inline int startServer(web::ServerModule& server, const std::string& name, int threads = 64) {
  // Registered on every call, before the server starts, so each new session opens THubSized as its
  // main form.
  web::registerMainForm<THubSized>();
  server.bindAddress = "127.0.0.1";
  // Port 0 asks the system for a free port; start() returns the one bound.
  server.port = 0;
  auto tmp = std::filesystem::temp_directory_path() / name;
  server.filesFolderPath = tmp / "files";
  server.cacheFolderPath = tmp / "cache";
  server.tempFolderPath = tmp / "temp";
  // The default of 64 exceeds the 50 client connections the concurrent benchmark holds open at
  // once.
  server.httpThreads = threads;
  return server.start();
}

// Posts a click on buttonId with the session token header and cookie; the result is empty on a
// transport failure, so callers test it before reading status.
inline httplib::Result ping(httplib::Client& c, const OpenSession& s) {
  return c.Post("/event", {{"X-Zorv-Session", s.token}, {"Cookie", "zorv_sid=" + s.key}, {"HX-Request", "true"}},
                httplib::Params{{"_c", s.buttonId}, {"_e", "click"}});
}

}  // namespace webbench
