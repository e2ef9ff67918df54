// Serving a folder: mapping a request path onto a file inside it and nowhere else.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace http {

// The file that `relative` (a decoded URL path below the folder's URL) names inside `root`.
// Nothing when the path leaves the folder: a ".." or "." segment, an absolute path, a drive or
// backslash, a NUL, or a symbolic link pointing outside. Also nothing when the file does not
// exist or is not a regular file.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view relative);

}  // namespace http
