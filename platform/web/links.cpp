/*
 * Builds https URLs to the companion hosts held in one process-wide CompanionHosts, with
 * percent-encoded query values. tenantUrl puts the database name in front of the configured domain
 * as a host label, centralUrl and keyFileUrl use their fixed hosts, and all three go through
 * build. jsString quotes text as a single-quoted JavaScript literal, and openUrlScript uses it to
 * open a link in a new window only for http, https or relative URLs.
 */
#include "platform/web/links.h"

#include <cctype>
#include <mutex>

namespace web {

namespace {
CompanionHosts& hostsStore() {
  // A function-local static, created on first use.
  static CompanionHosts h;
  return h;
}

std::string build(std::string_view host, std::string_view page, const QueryKeys& keys) {
  std::string url = "https://";
  url += host;
  url += '/';
  url += page;
  url += '?';
  bool firstKey = true;
  for (const auto& [k, v] : keys) {
    if (!firstKey) url += '&';
    firstKey = false;
    url += k;
    url += '=';
    url += urlEncode(v);
  }
  return url;
}

bool allowedScheme(std::string_view url) {
  // Relative links have no scheme; a scheme is letters up to the first ':' before any '/', '?', '#'.
  size_t colon = url.find(':');
  size_t stop = url.find_first_of("/?#");
  // No colon, or a '/', '?' or '#' before it, means a relative link: "list?t=a:b" passes.
  if (colon == std::string_view::npos || (stop != std::string_view::npos && stop < colon)) return true;
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    // Whitespace and control characters are dropped and letters lower-cased, so "HTTPS" passes and
    // a scheme split by a tab is read joined up.
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) continue;
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return scheme == "http" || scheme == "https";
}
}  // namespace

void setCompanionHosts(CompanionHosts hosts) { hostsStore() = std::move(hosts); }
const CompanionHosts& companionHosts() { return hostsStore(); }

std::string urlEncode(std::string_view value) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    // Unreserved characters stay, and every other byte becomes %XX in upper-case hex: '/' becomes
    // %2F and a space %20.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string tenantUrl(std::string_view database, std::string_view page, const QueryKeys& keys) {
  std::string host(database);
  host += '.';
  // The database name goes into the host unencoded.
  host += companionHosts().domain;
  return build(host, page, keys);
}

std::string centralUrl(std::string_view page, const QueryKeys& keys) {
  return build(companionHosts().central, page, keys);
}

std::string keyFileUrl(std::string_view page, const QueryKeys& keys) {
  return build(companionHosts().keyFile, page, keys);
}

std::string jsString(std::string_view s) {
  std::string out = "'";
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      // Written as \x22 so the literal can also sit inside a double-quoted HTML attribute.
      case '"': out += "\\x22"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Kept out so the literal cannot close a script element or open a comment or entity.
      case '<': out += "\\x3C"; break;
      case '>': out += "\\x3E"; break;
      case '&': out += "\\x26"; break;
      default:
        // Other control bytes become \xNN, so 0x01 becomes \x01.
        if (c < 0x20) {
          static const char* hex = "0123456789ABCDEF";
          out += "\\x";
          out += hex[c >> 4];
          out += hex[c & 15];
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end a line in older script engines.
          out += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          // Skips the two bytes of the sequence already written as the escape.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '\'';
  return out;
}

std::string openUrlScript(std::string_view url) {
  // Any other scheme is replaced by about:blank, so the new window opens empty.
  std::string_view target = allowedScheme(url) ? url : std::string_view("about:blank");
  return "window.open(" + jsString(target) + ", '_blank');";
}

}  // namespace web
