/*
 * Looks up a content type by file extension in a table of common web types. Extensions are stored
 * and looked up in lower case. add and typeFor lock the same mutex, so entries can be added while
 * other threads look types up.
 */
#include "platform/http/mime.h"

#include <cctype>

namespace http {

// Goes through unsigned char because std::tolower is undefined for negative char values.
static std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

MimeTable::MimeTable() {
  types_ = {
      {"html", "text/html; charset=utf-8"}, {"htm", "text/html; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},   {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"json", "application/json"},         {"txt", "text/plain; charset=utf-8"},
      {"csv", "text/csv; charset=utf-8"},   {"xml", "application/xml"},
      {"png", "image/png"},                 {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},               {"gif", "image/gif"},
      {"svg", "image/svg+xml"},             {"ico", "image/x-icon"},
      {"webp", "image/webp"},               {"bmp", "image/bmp"},
      {"pdf", "application/pdf"},           {"zip", "application/zip"},
      {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"xls", "application/vnd.ms-excel"},
      {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"woff", "font/woff"},                {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},                  {"wasm", "application/wasm"},
      {"mp4", "video/mp4"},                 {"webm", "video/webm"},
  };
}

// Assignment overwrites any existing entry for the lower-cased extension.
void MimeTable::add(std::string ext, std::string type) {
  std::lock_guard lock(mu_);
  types_[lowerAscii(ext)] = std::move(type);
}

// Only the last path component counts ('/' or '\' separate), and the extension follows its last
// dot. For example, "a.v2/Report.TAR.GZ" looks up "gz". "Makefile" or a name ending in '.' falls
// through to application/octet-stream.
std::string MimeTable::typeFor(std::string_view fileName) const {
  size_t slash = fileName.find_last_of("/\\");
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  size_t dot = fileName.rfind('.');
  if (dot != std::string_view::npos) {
    std::lock_guard lock(mu_);
    auto it = types_.find(lowerAscii(fileName.substr(dot + 1)));
    if (it != types_.end()) return it->second;
  }
  return "application/octet-stream";
}

}  // namespace http
