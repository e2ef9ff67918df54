// File extensions to content types, for static files and downloads.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace http {

class MimeTable {
 public:
  MimeTable();   // the common web types
  // `ext` without the dot, any case. Replaces an existing entry.
  void add(std::string ext, std::string type);
  // "application/octet-stream" for an unknown extension.
  std::string typeFor(std::string_view fileName) const;

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::string> types_;
};

}  // namespace http
