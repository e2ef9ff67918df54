// Links to the companion web application's pages, and the script that opens them.
//
// Every link is "https://" + host + "/" + page + "?" + keys. Query values are URL-encoded and the
// whole URL is written into the script as an escaped string literal, so no value (a barcode with a
// quote, a stored URL with "</script>") can end the string or the script element.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace web {

// Deployment settings: the maker's web domain and the two fixed hosts of that domain.
struct CompanionHosts {
  std::string domain = "zorv.example";          // tenant hosts are "<Database>.<domain>"
  std::string central = "portal.zorv.example";
  std::string keyFile = "keys.zorv.example";
};
void setCompanionHosts(CompanionHosts hosts);   // once at start, before sessions run
const CompanionHosts& companionHosts();

// Query keys in order; keys are fixed texts of the program, values are encoded.
using QueryKeys = std::vector<std::pair<std::string, std::string>>;

std::string urlEncode(std::string_view value);

// `database` is the session record's Database ("Zorv", "Demo", or empty after a hand-over login).
std::string tenantUrl(std::string_view database, std::string_view page, const QueryKeys& keys);
std::string centralUrl(std::string_view page, const QueryKeys& keys);
std::string keyFileUrl(std::string_view page, const QueryKeys& keys);

// A single-quoted JavaScript string literal holding `s`, safe inside an HTML script element.
std::string jsString(std::string_view s);

// "window.open('<url>', '_blank');" for a URL built above or one that comes whole from the
// database. A URL whose scheme is not http or https (javascript:, data:, ...) opens a blank page
// instead: stored links are data, never script.
std::string openUrlScript(std::string_view url);

}  // namespace web
