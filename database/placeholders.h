// The placeholders of e-mail templates: a customer or employee field name in square brackets,
// such as [N_FIRST], replaced by that field's value when a message is sent or a template is shown
// with values.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace db {

struct PlaceholderField {
  const char* label;   // as the field lists show it
  const char* name;    // the placeholder's name: the column, in capitals
};

// The customer's and the employee's fields a template may name, in the lists' order.
const std::vector<PlaceholderField>& customerPlaceholders();
const std::vector<PlaceholderField>& employeePlaceholders();

// `text` with every [NAME] whose NAME (exact letter case) is a key of `values` replaced by the
// value, HTML-escaped. One pass: a value that itself holds "[...]" is never replaced again.
std::string fillPlaceholders(const std::string& text, const std::map<std::string, std::string>& values);

}  // namespace db
