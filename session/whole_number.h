// Whole numbers typed or shown as text.
#pragma once

#include <string_view>

#include "platform/data/value.h"

// The non-negative whole number of `text` (blanks around it allowed); false for anything else
// (signs, decimals, letters, more than 18 digits).
inline bool wholeNumber(std::string_view text, long long& out) {
  const std::string_view t = data::trimmed(text);
  if (t.empty() || t.size() > 18) return false;
  long long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}
