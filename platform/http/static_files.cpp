/*
 * Maps a decoded URL path onto a regular file below a root folder in two stages: a textual check
 * of the characters and segments, then a comparison of canonical paths, so links leading outside
 * are refused too.
 */
#include "platform/http/static_files.h"

#include <algorithm>
#include <system_error>

namespace http {

namespace fs = std::filesystem;

std::optional<fs::path> resolveInside(const fs::path& root, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  if (relative.front() == '/') return std::nullopt;
  if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos ||
      relative.find(':') != std::string_view::npos)
    return std::nullopt;
  // Walks the slash-separated segments. "a//b" fails on its empty middle segment, while a trailing
  // slash leaves a final empty segment that passes here.
  size_t start = 0;
  while (start <= relative.size()) {
    size_t slash = relative.find('/', start);
    std::string_view seg = relative.substr(start, slash == std::string_view::npos ? relative.npos : slash - start);
    if (seg == ".." || seg == "." || (seg.empty() && slash != std::string_view::npos)) return std::nullopt;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::error_code ec;
  fs::path base = fs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  fs::path candidate = fs::weakly_canonical(base / fs::path(std::string(relative)), ec);
  if (ec) return std::nullopt;
  // Symbolic links are resolved above, so a link out of the folder fails this check too.
  auto [rootEnd, candIt] = std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
  // Compares whole path components, so the root /srv/www rejects /srv/www2/x even though the two
  // strings share a prefix.
  if (rootEnd != base.end()) return std::nullopt;
  if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
  return candidate;
}

}  // namespace http
