/*
 * Reads the Mermaid library and the page's diagram script from the web root once and serves each
 * from memory under a fixed /zorv/ path, together with the two script tags that pages include to
 * load them.
 */
#include "platform/web/mermaid.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace web {

void installMermaidRoutes(http::Server& server, const std::filesystem::path& webRoot) {
  auto load = [&](const std::filesystem::path& p) {
    std::ifstream in(webRoot / p, std::ios::binary);
    // A missing file throws at installation, so the server does not run without both scripts.
    if (!in) throw std::runtime_error("missing browser file " + (webRoot / p).string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::make_shared<std::string>(ss.str());
  };
  auto serve = [](std::shared_ptr<std::string> body) {
    return [body](const http::Request&, http::Response& res) {
      res.setContent(*body, "text/javascript; charset=utf-8");
      res.setHeader("Cache-Control", "max-age=3600");
    };
  };
  server.route("GET", "/zorv/mermaid.min.js", serve(load("node_modules/mermaid/dist/mermaid.min.js")));
  server.route("GET", "/zorv/zmermaid.js", serve(load("platform/web/assets/zmermaid.js")));
}

const char* mermaidScriptTags() {
  return "<script src=\"/zorv/mermaid.min.js\"></script>\n<script src=\"/zorv/zmermaid.js\"></script>";
}

}  // namespace web
