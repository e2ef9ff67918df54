/*
 * Converts between decimal amount text and integer cents, with no floating point on the text path.
 * parseCents scans the text once, digit by digit. problem turns its outcome into a message.
 * centsOf combines the two for database values and raises on bad text. formatCents writes cents
 * back as text that parseCents reads again.
 */
#include "database/money.h"

#include <cmath>

namespace db::money {

Parse parseCents(std::string_view text, int64_t& cents) {
  cents = 0;
  text = data::trimmed(text);
  if (text.empty()) return Parse::Empty;
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int64_t units = 0, fraction = 0;
  int intDigits = 0, fracDigits = 0;
  bool point = false, tooLarge = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      if (point) {
        if (++fracDigits <= 2) fraction = fraction * 10 + (c - '0');
      } else {
        ++intDigits;
        // The bound is tested before multiplying, so units never grows past 999999999999 times 10
        // plus a digit. Leading zeros keep units at 0 and are never too large.
        if (units > kMaxCents / 100) tooLarge = true;
        else units = units * 10 + (c - '0');
      }
    } else {
      return Parse::NotNumber;
    }
  }
  // A lone "." or a bare sign has no digits at all.
  if (intDigits + fracDigits == 0) return Parse::NotNumber;
  if (fracDigits > 2) return Parse::TooManyDecimals;
  // "1234.5" gives fraction 5, then 50, so cents is 123450.
  if (fracDigits == 1) fraction *= 10;
  if (tooLarge || units > kMaxCents / 100) return Parse::TooLarge;
  cents = units * 100 + fraction;
  if (negative) cents = -cents;
  return Parse::Ok;
}

std::string problem(Parse p, const char* what) {
  switch (p) {
    case Parse::Ok:
    case Parse::Empty: return {};
    case Parse::TooManyDecimals: return std::string(what) + " has at most two decimals.";
    case Parse::TooLarge: return std::string(what) + " is too large.";
    case Parse::NotNumber: break;
  }
  return std::string(what) + " is not a number.";
}

std::string formatCents(int64_t cents) {
  const bool negative = cents < 0;
  // Negating in unsigned arithmetic also handles the most negative int64_t without signed
  // overflow. For example, -5 becomes a = 5 and formats as "-0.05".
  const uint64_t a = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string frac = std::to_string(a % 100);
  if (frac.size() < 2) frac.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(a / 100) + "." + frac;
}

int64_t centsOf(const data::Value& v, const char* what) {
  if (v.isNull()) return 0;
  // A whole number such as 7 is 7 units, which is 700 cents.
  if (v.holdsInt()) return v.asInt64() * 100;
  if (v.holdsFloat()) {
    const double d = v.asFloat();
    if (!std::isfinite(d) || std::fabs(d) * 100 > static_cast<double>(kMaxCents))
      throw data::DatabaseError(std::string(what) + " is out of range.");
    // The range test above runs first, so llround never gets a value beyond kMaxCents.
    return std::llround(d * 100);
  }
  int64_t cents = 0;
  const std::string wrong = problem(parseCents(v.asString(), cents), what);
  if (!wrong.empty()) throw data::DatabaseError(wrong);
  return cents;
}

int64_t percentOf(int64_t cents, int64_t percentHundredths) {
  // cents * percent / 10000, half up; 128-bit so a large amount cannot overflow.
  const __int128 p = static_cast<__int128>(cents) * percentHundredths;
  // Adding 5000 before the truncating division rounds a non-negative product half up. For example,
  // 33.33 % of 100.00 is 10000 * 3333 = 33330000, plus 5000, divided by 10000, giving 3333 cents
  // (33.33).
  return static_cast<int64_t>((p + 5000) / 10000);
}

}  // namespace db::money
