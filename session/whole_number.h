// Whole numbers typed or shown as text.
#pragma once

#include <string_view>

#include "platform/data/value.h"

// The non-negative whole number of `text` (blanks around it allowed); false for anything else
// (signs, decimals, letters, more than 18 digits).
inline bool wholeNumber(std::string_view text, long long& out) {
  const auto v = data::wholeNumber(text);
  if (v) out = *v;
  return v.has_value();
}
