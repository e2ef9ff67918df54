// Whole numbers typed or shown as text.
#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "platform/data/value.h"

// The non-negative whole number of `text` (blanks around it allowed); false for anything else
// (signs, decimals, letters, more than 18 digits).
inline bool wholeNumber(std::string_view text, long long& out) {
  const auto v = data::wholeNumber(text);
  if (v) out = *v;
  return v.has_value();
}

// A number typed into an edit (blank counts as 0); nothing when the text is no number.
inline std::optional<double> typedNumber(std::string_view text) {
  const std::string_view t = data::trimmed(text);
  if (t.empty()) return 0.0;
  double d = 0;
  const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}
