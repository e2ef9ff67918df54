/*
 * Holds the request accessors, cookie parsing, response header editing and the percent-decoding
 * shared by queries, form bodies and cookies. Header lookups go through the case-insensitive
 * multimap, so a lookup of "cookie" finds a "Cookie" entry. Parameters keep every repeated name;
 * the single-value accessors return an empty string when the name is absent.
 */
#include "platform/http/http.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace http {

// strcasecmp ignores ASCII case, so "Content-Type" and "content-type" are one key.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::string Request::header(std::string_view name) const {
  auto it = headers.find(std::string(name));
  return it == headers.end() ? std::string() : it->second;
}

bool Request::hasParam(std::string_view name) const { return params.count(std::string(name)) > 0; }

std::string Request::param(std::string_view name) const {
  auto it = params.find(std::string(name));
  return it == params.end() ? std::string() : it->second;
}

std::vector<std::string> Request::paramValues(std::string_view name) const {
  std::vector<std::string> out;
  // equal_range yields a repeated name's values in insertion order, so "?t=1&t=2" gives {"1",
  // "2"}.
  auto [b, e] = params.equal_range(std::string(name));
  for (auto it = b; it != e; ++it) out.push_back(it->second);
  return out;
}

static std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::map<std::string, std::string> Request::cookies() const {
  std::map<std::string, std::string> out;
  auto [b, e] = headers.equal_range("Cookie");
  for (auto it = b; it != e; ++it) {
    // The header is split into cookies first and each value decoded after, so an encoded ';' in
    // a value stays inside that value instead of starting another cookie.
    std::string_view rest = it->second;
    // For a=1; b="x%3By"; =z the loop yields a → "1" and b → "x;y" (quotes stripped, then
    // decoded). It skips "=z" because its name is empty.
    while (!rest.empty()) {
      size_t sep = rest.find(';');
      std::string_view part = trim(rest.substr(0, sep));
      rest = sep == std::string_view::npos ? std::string_view() : rest.substr(sep + 1);
      size_t eq = part.find('=');
      if (eq == std::string_view::npos || eq == 0) continue;
      std::string_view value = trim(part.substr(eq + 1));
      // Strips one pair of surrounding double quotes before decoding.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // emplace into a std::map does nothing for a name already present, which is how the earlier
      // value wins. plusIsSpace is false, so '+' stays '+' in cookie values.
      out.emplace(std::string(trim(part.substr(0, eq))), urlDecode(value, false));
    }
  }
  return out;
}

// Parses every Cookie header again on each call; call cookies() once when several are needed.
std::string Request::cookie(std::string_view name) const {
  auto all = cookies();
  auto it = all.find(std::string(name));
  return it == all.end() ? std::string() : it->second;
}

// Replaces the value of the first header whose name matches ignoring case and keeps its position.
// Any later header of that name stays.
void Response::setHeader(std::string name, std::string value) {
  for (auto& [n, v] : headers)
    if (strcasecmp(n.c_str(), name.c_str()) == 0) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

void Response::addHeader(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
}

void Response::setContent(std::string content, std::string type) {
  body = std::move(content);
  contentType = std::move(type);
}

static int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An escape needs two hex digits after '%'. "%41" becomes "A", while "%zz" or a trailing "%4" is
// copied unchanged. '+' becomes a space only when plusIsSpace is set.
std::string urlDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%' && i + 2 < s.size()) {
      int h = hexValue(s[i + 1]), l = hexValue(s[i + 2]);
      if (h >= 0 && l >= 0) {
        out.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    out.push_back(plusIsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

// Empty pieces from "&&" or a trailing '&' are skipped. A piece without '=' gets an empty value,
// so "a&b=2" yields a → "" and b → "2". Decoding comes after splitting, so "%26" inside a value
// does not split it.
void parseQuery(std::string_view query, Params& out) {
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string key = urlDecode(part.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : urlDecode(part.substr(eq + 1), true);
    out.emplace(std::move(key), std::move(value));
  }
}

}  // namespace http
