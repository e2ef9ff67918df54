// The flowchart library (Mermaid, from the npm package pinned in package.json) and our script
// that draws a page's diagram with it, served by the server itself.
#pragma once

#include <filesystem>

#include "platform/http/server.h"

namespace web {

// GET /zorv/mermaid.min.js and /zorv/zmermaid.js.
void installMermaidRoutes(http::Server& server, const std::filesystem::path& webRoot);

// The script tags a diagram page includes, library first.
const char* mermaidScriptTags();

}  // namespace web
