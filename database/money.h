// Money as integer cents. Typed and stored amounts are decimal text with at most two decimals;
// they are read without floating point, added as integers and written back as decimal text, so
// 0.10 three times is 0.30 exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/value.h"

namespace db::money {

// The largest amount a NUMERIC(14,2) column holds, in cents.
inline constexpr int64_t kMaxCents = 999'999'999'999'99;

enum class Parse { Ok, Empty, NotNumber, TooManyDecimals, TooLarge };

// Reads "1234.56", "-0.5", ".25", "  7 " (blanks around are allowed) into cents. Empty text is
// Parse::Empty with cents 0; a text with three or more decimals is TooManyDecimals; anything
// else that is not a plain decimal number (exponents, grouping, currency signs) is NotNumber.
Parse parseCents(std::string_view text, int64_t& cents);

// What is wrong with a parsed text, as a message naming `what` ("The amount is not a number.");
// "" for Ok and Empty.
std::string problem(Parse p, const char* what);

// "1234.56", "-0.05", "0.00".
std::string formatCents(int64_t cents);

// The cents of a stored or passed value: text is parsed as above, a whole number counts as units,
// a floating value (what a NUMERIC column reads back as) is rounded to the nearest cent. Raises
// data::DatabaseError naming `what` for text that is no amount.
int64_t centsOf(const data::Value& v, const char* what);

// `percentHundredths` (33.33 % = 3333) of `cents`, rounded half up to the cent; both not negative.
int64_t percentOf(int64_t cents, int64_t percentHundredths);

}  // namespace db::money
