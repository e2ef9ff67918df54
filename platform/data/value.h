// Values and field types shared by connections, parameters and fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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
//
// A value is 32 bytes. Text of up to kInlineText bytes (names, codes, dates, most addresses) is
// kept inside it: a result of 100,000 rows costs no allocation per text cell, and freeing it none
// either. Longer text is kept in one allocation of its own.
class Value {
 public:
  static constexpr size_t kInlineText = 30;

  Value() noexcept { buf_[kTagAt] = kNull; }   // null
  Value(std::nullptr_t) noexcept : Value() {}
  Value(int v) noexcept { setInt(v); }
  Value(long v) noexcept { setInt(v); }
  Value(long long v) noexcept { setInt(v); }
  Value(unsigned v) noexcept { setInt(v); }
  Value(double v) noexcept { put(v, kFloat); }
  Value(bool v) noexcept { put(v, kBool); }
  Value(std::string_view v) { setText(v); }
  Value(const std::string& v) { setText(v); }
  Value(const char* v) { setText(std::string_view(v)); }

  Value(const Value& o) { copyFrom(o); }
  Value(Value&& o) noexcept {
    std::memcpy(buf_, o.buf_, sizeof buf_);
    o.buf_[kTagAt] = kNull;
  }
  Value& operator=(const Value& o) {
    if (this != &o) {
      Value copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  Value& operator=(Value&& o) noexcept {
    if (this != &o) {
      release();
      std::memcpy(buf_, o.buf_, sizeof buf_);
      o.buf_[kTagAt] = kNull;
    }
    return *this;
  }
  ~Value() { release(); }

  bool isNull() const { return tag() == kNull; }
  bool holdsInt() const { return tag() == kInt; }
  bool holdsFloat() const { return tag() == kFloat; }
  bool holdsBool() const { return tag() == kBool; }
  bool holdsString() const { return tag() == kShortText || tag() == kLongText; }

  // The value as it is held, without conversion: for holdsInt(), holdsFloat(), holdsBool() and
  // holdsString() values (anything else reads 0, 0.0, false and "").
  int64_t intValue() const { return holdsInt() ? get<int64_t>() : 0; }
  double floatValue() const { return holdsFloat() ? get<double>() : 0.0; }
  bool boolValue() const { return holdsBool() && get<bool>(); }
  std::string_view text() const {
    if (tag() == kShortText) return {buf_, static_cast<unsigned char>(buf_[kLenAt])};
    if (tag() == kLongText) return {get<const char*>(), get<size_t>(8)};
    return {};
  }

  // Conversions. Null reads as 0, 0.0, false and "". Text converts strictly (surrounding blanks
  // allowed); a text that is no number raises ConversionError. Floats print shortest-exact
  // ("2.5", "3", "0.1"). Booleans read "True"/"False", "Y"/"N", "T"/"F", "1"/"0" in any case.
  int64_t asInt64() const;
  int asInteger() const;            // raises ConversionError when out of 32-bit range
  double asFloat() const;
  bool asBoolean() const;
  std::string asString() const;     // booleans print "True"/"False"

  // Equal when held the same way with the same content (1 and 1.0 differ, as "1" and 1 do).
  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

 private:
  enum Tag : char { kNull, kInt, kFloat, kBool, kShortText, kLongText };
  static constexpr size_t kLenAt = kInlineText, kTagAt = kInlineText + 1;
  alignas(8) char buf_[kInlineText + 2];

  Tag tag() const { return static_cast<Tag>(buf_[kTagAt]); }
  template <class T>
  T get(size_t at = 0) const {
    T v;
    std::memcpy(&v, buf_ + at, sizeof v);
    return v;
  }
  template <class T>
  void put(T v, Tag t, size_t at = 0) {
    std::memcpy(buf_ + at, &v, sizeof v);
    buf_[kTagAt] = t;
  }
  void setInt(int64_t v) { put(v, kInt); }
  void setText(std::string_view v);
  void copyFrom(const Value& o);
  void release() noexcept {
    if (tag() == kLongText) delete[] get<char*>();
  }
};
static_assert(sizeof(Value) == 32);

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
