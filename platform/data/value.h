// Values and field types shared by connections, parameters and fields.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace data {

// Real field types: grids format by them and the spreadsheet export types its cells by them.
enum class FieldType {
  Unknown,
  SmallInt, Integer, LargeInt, AutoInc,   // whole numbers
  Boolean,
  Float, Currency, BCD,                   // Currency and BCD: fixed decimals
  Date, Time, DateTime,                   // held as ISO text: "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS"
  String, WideString, Memo, WideMemo,     // text (memo: no declared size)
  Blob,
};

bool isIntegerType(FieldType t);
bool isFloatType(FieldType t);      // Float, Currency, BCD
bool isTextType(FieldType t);       // String, WideString, Memo, WideMemo
bool isDateTimeType(FieldType t);   // Date, Time, DateTime
const char* fieldTypeName(FieldType t);

// Raised when a value cannot be read as the asked type, with the text the user sees,
// e.g. "'12x' is not a valid integer value".
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Any database error (the message is the backend's, prefixed by nothing).
class DatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A nullable scalar. Dates and times are held as ISO text; the owning field or parameter carries
// the declared type.
class Value {
 public:
  Value() = default;                           // null
  Value(std::nullptr_t) {}
  Value(int v) : v_(int64_t{v}) {}
  Value(long v) : v_(int64_t{v}) {}
  Value(long long v) : v_(int64_t{v}) {}
  Value(unsigned v) : v_(int64_t{v}) {}
  Value(double v) : v_(v) {}
  Value(bool v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(std::string_view v) : v_(std::string(v)) {}
  Value(const char* v) : v_(std::string(v)) {}

  bool isNull() const { return v_.index() == 0; }
  bool holdsInt() const { return v_.index() == 1; }
  bool holdsFloat() const { return v_.index() == 2; }
  bool holdsBool() const { return v_.index() == 3; }
  bool holdsString() const { return v_.index() == 4; }

  // Conversions. Null reads as 0, 0.0, false and "". Text converts strictly (surrounding blanks
  // allowed); a text that is no number raises ConversionError. Floats print shortest-exact
  // ("2.5", "3", "0.1"). Booleans read "True"/"False", "Y"/"N", "T"/"F", "1"/"0" in any case.
  int64_t asInt64() const;
  int asInteger() const;            // raises ConversionError when out of 32-bit range
  double asFloat() const;
  bool asBoolean() const;
  std::string asString() const;     // booleans print "True"/"False"

  bool operator==(const Value& o) const { return v_ == o.v_; }

  const std::variant<std::monostate, int64_t, double, bool, std::string>& raw() const { return v_; }

 private:
  std::variant<std::monostate, int64_t, double, bool, std::string> v_;
};

// Case-insensitive ASCII helpers used for field, parameter and procedure names.
bool iequals(std::string_view a, std::string_view b);
std::string lower(std::string_view s);
// Without leading and trailing blanks (space, tab, CR, LF).
std::string_view trimmed(std::string_view s);
// The non-negative whole number of `text` (blanks around it allowed); nothing for anything else
// (signs, decimals, letters, more than 18 digits).
std::optional<long long> wholeNumber(std::string_view text);
// A whole number as typed, a sign allowed ("-3", "+7"; blanks around it allowed); nothing for
// anything else (decimals, letters, out of range).
std::optional<long long> signedWholeNumber(std::string_view text);
// The finite number of `text` as typed into a number box ("12", "-3.5", "1e3"; blanks around it
// allowed, a leading "+" too); nothing for anything else ("12kg", "1,5", "0x10", "inf", "").
std::optional<double> decimalNumber(std::string_view text);

// Shortest text that reads back as the same double ("2.5", "3", "0.1").
std::string formatFloat(double d);

}  // namespace data
