// Text lengths as the user counts them on screen.
#pragma once

#include <cstddef>
#include <string_view>

// Characters, not bytes, of UTF-8 text: "ÄÖÜ" is 3. Search boxes and filters start at a length
// the user counts on screen.
inline size_t charCount(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
