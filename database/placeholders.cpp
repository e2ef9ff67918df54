/*
 * Lists the fields a template may name and fills [NAME] placeholders in one left-to-right scan.
 * Each bracket pair found is either replaced by its HTML-escaped value or copied unchanged. Output
 * is built only from the template, so replaced values are never scanned again.
 */
#include "database/placeholders.h"

#include "platform/web/html.h"

namespace db {

const std::vector<PlaceholderField>& customerPlaceholders() {
  // Built once, on the first call, and shared by every later caller.
  static const std::vector<PlaceholderField> all = {
      {"Customer #", "CUSTOMER_ID"}, {"Full Name", "CUSTOMER_NAME"}, {"Salutation", "N_SAL"},
      {"First Name", "N_FIRST"},     {"Initial", "N_INITIAL"},       {"Family Name", "N_LAST"},
      {"Job Title", "N_TITLE"},      {"Company", "N_COMPANY"},       {"Address 1", "N_ADD1"},
      {"Address 2", "N_ADD2"},       {"City", "N_CITY"},             {"State", "N_STATE"},
      {"Zip", "N_ZIP"},              {"Switchboard", "N_PHONE"},     {"Email", "N_EMAIL"},
      {"Lead From", "N_LEADFROM"},   {"Status", "N_STATUS"}};
  return all;
}

const std::vector<PlaceholderField>& employeePlaceholders() {
  static const std::vector<PlaceholderField> all = {
      {"Employee #", "RESPPERSON_ID"}, {"Sal", "E_SAL"},         {"First Name", "E_FIRST"},
      {"Family Name", "E_LAST"},       {"Job Title", "E_TITLE"}, {"Nickname", "E_NICK"},
      {"Address 1", "E_ADD1"},         {"Address 2", "E_ADD2"},  {"City", "E_CITY"},
      {"State", "E_STATE"},            {"Zip", "E_ZIP"},         {"Cellphone", "E_MOBILE"},
      {"Landline", "E_PHONE"},         {"Email", "E_EMAIL"},     {"Full Name", "RESPPERSON_NAME"}};
  return all;
}

std::string fillPlaceholders(const std::string& text, const std::map<std::string, std::string>& values) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t open = text.find('[', pos);
    // With no further "[", the rest of the text is copied unchanged after the loop.
    if (open == std::string::npos) break;
    const size_t close = text.find(']', open + 1);
    // An unclosed "[" stops the scan, so it and the rest are copied as written.
    if (close == std::string::npos) break;
    // The innermost bracket before the close: "[[N_FIRST]" keeps its first "[".
    const size_t inner = text.rfind('[', close);
    // Copies everything before the innermost "[", including any earlier unmatched "[".
    out.append(text, pos, inner - pos);
    // The name is the exact text between the brackets; "[ N_FIRST ]" matches no key.
    auto it = values.find(text.substr(inner + 1, close - inner - 1));
    if (it != values.end()) out += web::escapeHtml(it->second);
    else out.append(text, inner, close - inner + 1);
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace db
