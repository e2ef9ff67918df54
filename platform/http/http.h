// Requests and responses as the rest of the program sees them. The listener library stays inside
// server.cpp, so forms, the server module's hook and tests include only this small header.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace http {

struct CaseInsensitiveLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
// Query parameters, form fields of a url-encoded or multipart body; a name may repeat.
using Params = std::multimap<std::string, std::string>;

struct UploadedFile {
  std::string field;         // form field name
  std::string fileName;      // as the browser sent it; never used as a path
  std::string contentType;
  std::string content;
};

struct Request {
  std::string method;        // "GET", "POST", ...
  std::string path;          // decoded, without the query
  std::string target;        // as received: path and query, still encoded
  std::string body;
  std::string remoteAddr;
  Headers headers;
  Params params;
  std::vector<UploadedFile> files;

  std::string header(std::string_view name) const;          // "" when absent
  bool hasParam(std::string_view name) const;
  std::string param(std::string_view name) const;           // first value, "" when absent
  std::vector<std::string> paramValues(std::string_view name) const;
  // Cookies of the Cookie header as the browser sent it: split at ';', then each value
  // percent-decoded; a name sent twice keeps its first value.
  std::map<std::string, std::string> cookies() const;
  std::string cookie(std::string_view name) const;
};

// Writes one piece of a streamed body; false once the client has gone.
using StreamWrite = std::function<bool(std::string_view)>;

struct Response {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;   // may repeat (Set-Cookie)
  // A streamed body (server-sent events): called again and again while it returns true.
  std::function<bool(const StreamWrite&)> stream;

  void setHeader(std::string name, std::string value);        // replaces one of that name
  void addHeader(std::string name, std::string value);
  void setContent(std::string content, std::string type);
};

std::string urlDecode(std::string_view s, bool plusIsSpace);
// Parses "a=1&b=2" (url-encoded) into `out`.
void parseQuery(std::string_view query, Params& out);

}  // namespace http
