// Text lengths and numbers as the user types them on screen.
#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Characters, not bytes, of UTF-8 text: "ÄÖÜ" is 3. Search boxes and filters start at a length
// the user counts on screen.
inline size_t charCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// A whole number typed into a search box; anything else is no number (and finds nothing).
inline std::optional<long long> wholeNumber(std::string_view s) {
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}
