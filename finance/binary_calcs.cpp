/*
 * Works out arithmetic on binary digit strings. Both operands are walked from the right with
 * digitAt, which pads the shorter one with '0'; the result is built backwards and then reversed.
 * Addition carries and subtraction borrows one digit at a time. Utf16Units decodes UTF-8 into
 * UTF-16 units, which StringToBinary spells as eight bits each.
 */
#include "finance/binary_calcs.h"

#include <algorithm>

namespace finance {

namespace {

bool isBit(char c) { return c == '0' || c == '1'; }

// Digit i from the right, '0' beyond the operand.
char digitAt(std::string_view s, size_t i) { return i < s.size() ? s[s.size() - 1 - i] : '0'; }

}  // namespace

std::string TrimLeadingZeros(std::string_view s) {
  const size_t first = s.find_first_not_of('0');
  // Empty or all-zero text gives "0", so a result is never empty.
  if (first == std::string_view::npos) return "0";
  return std::string(s.substr(first));
}

std::string AddBinaryStrings(std::string_view a, std::string_view b) {
  const size_t n = std::max(a.size(), b.size());
  std::string out;
  out.reserve(n + 1);
  int carry = 0;
  for (size_t i = 0; i < n; ++i) {
    const char x = digitAt(a, i), y = digitAt(b, i);
    // Each position is checked as the loop reaches it; padding beyond the shorter operand is '0'
    // and always passes.
    if (!isBit(x) || !isBit(y)) throw BinaryCalcError(kInvalidBinary);
    const int s = (x - '0') + (y - '0') + carry;
    out.push_back(static_cast<char>('0' + s % 2));
    carry = s / 2;
  }
  // A final carry adds a digit: "11" + "1" gives 0, 0, then 1, reversed to "100".
  if (carry) out.push_back('1');
  std::reverse(out.begin(), out.end());
  return TrimLeadingZeros(out);
}

std::string SubtractBinaryStrings(std::string_view a, std::string_view b) {
  // Equal lengths compare as text, which orders like numbers because '0' sorts before '1': "10" <
  // "11".
  if (a.size() < b.size() || (a.size() == b.size() && a < b)) throw BinaryCalcError(kMinuendSmaller);
  std::string out;
  out.reserve(a.size());
  int borrow = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = digitAt(a, i), y = digitAt(b, i);
    if (!isBit(x) || !isBit(y)) throw BinaryCalcError(kInvalidBinary);
    int d = (x - '0') - (y - '0') - borrow;
    borrow = d < 0 ? 1 : 0;
    // "101" - "11": 1-1 = 0; 0-1 = -1 gives 1 with a borrow; 1-0-1 = 0. The result "010" reversed
    // trims to "10".
    if (d < 0) d += 2;
    out.push_back(static_cast<char>('0' + d));
  }
  if (borrow) throw BinaryCalcError(kUnexpectedBorrow);
  std::reverse(out.begin(), out.end());
  return TrimLeadingZeros(out);
}

std::u16string Utf16Units(std::string_view s) {
  std::u16string out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = 0xFFFD;
    size_t len = 1;
    // The lead byte sets the length: 0xxxxxxx is one byte, 110xxxxx two, 1110xxxx three, 11110xxx
    // four. Any other byte gets length 0 and becomes U+FFFD.
    if (c < 0x80) cp = c;
    else if ((c >> 5) == 0x6) len = 2, cp = c & 0x1F;
    else if ((c >> 4) == 0xE) len = 3, cp = c & 0x0F;
    else if ((c >> 3) == 0x1E) len = 4, cp = c & 0x07;
    else len = 0;
    if (len > 1) {
      bool ok = i + len <= s.size();
      for (size_t k = 1; ok && k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) ok = false;
        else cp = (cp << 6) | (cc & 0x3F);
      }
      // A truncated or broken sequence consumes only its lead byte, so decoding resumes at the
      // next byte.
      if (!ok) cp = 0xFFFD, len = 1;
    }
    if (len == 0) len = 1, cp = 0xFFFD;
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // Above U+FFFF a surrogate pair is written: U+1F600 leaves 0xF600, which gives 0xD83D and
      // then 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string StringToBinary(std::string_view utf8) {
  std::string out;
  for (char16_t u : Utf16Units(utf8))
    for (int bit = 7; bit >= 0; --bit) out.push_back((u >> bit) & 1 ? '1' : '0');
  return out;
}

std::string WalletAddBinaryStrings(std::string_view a, std::string_view b) {
  auto value = [](char c) -> unsigned {
    if (c < '0' || c > '9') throw BinaryCalcError("'" + std::string(1, c) + "' is not a valid integer value");
    return static_cast<unsigned>(c - '0');
  };
  size_t i = a.size(), j = b.size();
  unsigned carry = 0;
  std::string out;
  out.reserve(std::max(i, j) + 1);
  while (i > 0 || j > 0 || carry > 0) {
    unsigned s = carry;
    // Reads from the right: "2" + "0" sums to 2, giving digit '0' with carry 1, then '1', so the
    // result is "10".
    if (i > 0) s += value(a[--i]);
    if (j > 0) s += value(b[--j]);
    out.push_back(static_cast<char>('0' + s % 2));
    carry = s / 2;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace finance
