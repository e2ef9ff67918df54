/*
 * Implements Value's storage and conversions, along with the number-reading and ASCII case
 * helpers. A Value is a 32-byte buffer whose last byte holds a tag. Text of up to 30 bytes sits
 * inline with its length in byte 30; longer text is a heap array whose pointer and length are
 * stored at offsets 0 and 8. Each conversion switches on the tag, and text is parsed strictly with
 * from_chars. Failures go through notA, which raises ConversionError with the message shown to the
 * user. decimalNumber uses the same parseFloat as asFloat, so typed numbers are read the same way.
 */
#include "platform/data/value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace data {

bool isIntegerType(FieldType t) {
  return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt ||
         t == FieldType::AutoInc;
}
bool isFloatType(FieldType t) {
  return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD;
}
bool isTextType(FieldType t) {
  return t == FieldType::String || t == FieldType::WideString || t == FieldType::Memo ||
         t == FieldType::WideMemo;
}
bool isDateTimeType(FieldType t) {
  return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

const char* fieldTypeName(FieldType t) {
  switch (t) {
    case FieldType::Unknown: return "Unknown";
    case FieldType::SmallInt: return "SmallInt";
    case FieldType::Integer: return "Integer";
    case FieldType::LargeInt: return "LargeInt";
    case FieldType::AutoInc: return "AutoInc";
    case FieldType::Boolean: return "Boolean";
    case FieldType::Float: return "Float";
    case FieldType::Currency: return "Currency";
    case FieldType::BCD: return "BCD";
    case FieldType::Date: return "Date";
    case FieldType::Time: return "Time";
    case FieldType::DateTime: return "DateTime";
    case FieldType::String: return "String";
    case FieldType::WideString: return "WideString";
    case FieldType::Memo: return "Memo";
    case FieldType::WideMemo: return "WideMemo";
    case FieldType::Blob: return "Blob";
  }
  return "Unknown";
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<long long> wholeNumber(std::string_view text) {
  const std::string_view t = trimmed(text);
  // With at most 18 digits v cannot overflow, since 18 nines is below 2^63. Leading zeros count
  // toward the limit.
  if (t.empty() || t.size() > 18) return std::nullopt;
  long long v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<long long> signedWholeNumber(std::string_view text) {
  const std::string t(trimmed(text));
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  // errno is reset because strtoll sets it only on overflow. The end check rejects trailing text
  // such as "12x".
  errno = 0;
  const long long n = std::strtoll(t.c_str(), &end, 10);
  if (end != t.c_str() + t.size() || errno == ERANGE) return std::nullopt;
  return n;
}

namespace {

[[noreturn]] void notA(std::string_view text, const char* what) {
  throw ConversionError("'" + std::string(text) + "' is not a valid " + what + " value");
}

bool parseInt(std::string_view s, int64_t& out) {
  s = trimmed(s);
  // from_chars does not accept a leading '+', so it is removed first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool parseFloat(std::string_view s, double& out) {
  s = trimmed(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // isfinite rejects "inf" and "nan", which from_chars would otherwise accept for a double.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

int64_t roundToInt(double d, const Value& v) {
  // 9.2233720368547758e18 is 2^63; anything at or beyond it cannot fit. llround rounds halves away
  // from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
    notA(v.asString(), "integer");
  return static_cast<int64_t>(std::llround(d));
}

}  // namespace

// Read the way the number boxes are read everywhere else: no hex, no "inf"/"nan", no trailing text.
std::optional<double> decimalNumber(std::string_view text) {
  double d = 0;
  if (!parseFloat(text, d)) return std::nullopt;
  return d;
}

std::string formatFloat(double d) {
  char buf[32];
  // to_chars without a format gives the shortest round-trip text: 0.1 gives "0.1" and 3.0 gives
  // "3".
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, d);
  if (ec != std::errc()) return std::to_string(d);
  return std::string(buf, p);
}

namespace {

// Copies n <= 32 bytes with two overlapping fixed-size moves: short cells are the bulk of every
// result, and a call into the library per cell costs more than the copy.
void copyShort(char* to, const char* from, size_t n) {
  // The two overlapping moves cover every n from 16 to 32: n=20 copies bytes 0–15 and then 4–19.
  // n=0 copies nothing.
  if (n >= 16) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
  }
}

}  // namespace

void Value::setText(std::string_view v) {
  // Up to 30 bytes are stored inline, with the length in buf_[30] and the tag in buf_[31].
  if (v.size() <= kInlineText) {
    copyShort(buf_, v.data(), v.size());
    buf_[kLenAt] = static_cast<char>(v.size());
    buf_[kTagAt] = kShortText;
    return;
  }
  // setText overwrites the buffer without releasing it, and it is called only from constructors
  // and copyFrom. The heap copy has no terminator; its length is kept at offset 8.
  char* p = new char[v.size()];
  std::memcpy(p, v.data(), v.size());
  put(p, kLongText);
  put(v.size(), kLongText, 8);
}

void Value::copyFrom(const Value& o) {
  // Long text is deep-copied so each Value owns its own array; every other tag is copied bitwise.
  if (o.tag() == kLongText) setText(o.text());
  else std::memcpy(buf_, o.buf_, sizeof buf_);
}

bool Value::operator==(const Value& o) const {
  switch (tag()) {
    case kNull: return o.isNull();
    case kInt: return o.holdsInt() && get<int64_t>() == o.get<int64_t>();
    case kFloat: return o.holdsFloat() && get<double>() == o.get<double>();
    case kBool: return o.holdsBool() && get<bool>() == o.get<bool>();
    // Short and long text compare by content through text(), so the storage form never affects
    // equality.
    default: return o.holdsString() && text() == o.text();
  }
}

int64_t Value::asInt64() const {
  switch (tag()) {
    case kNull: return 0;
    case kInt: return get<int64_t>();
    case kFloat: return roundToInt(get<double>(), *this);
    case kBool: return get<bool>() ? 1 : 0;
    default: {
      int64_t out = 0;
      // " 42 " reads as 42, while "4.0" and "12x" raise "'12x' is not a valid integer value".
      if (parseInt(text(), out)) return out;
      notA(text(), "integer");
    }
  }
}

int Value::asInteger() const {
  int64_t v = asInt64();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    notA(asString(), "integer");
  return static_cast<int>(v);
}

double Value::asFloat() const {
  switch (tag()) {
    case kNull: return 0.0;
    // Integers beyond 2^53 lose precision as doubles.
    case kInt: return static_cast<double>(get<int64_t>());
    case kFloat: return get<double>();
    case kBool: return get<bool>() ? 1.0 : 0.0;
    default: {
      double out = 0;
      if (parseFloat(text(), out)) return out;
      notA(text(), "floating point");
    }
  }
}

bool Value::asBoolean() const {
  switch (tag()) {
    case kNull: return false;
    case kInt: return get<int64_t>() != 0;
    case kFloat: return get<double>() != 0.0;
    case kBool: return get<bool>();
    default: {
      // Anything outside these words, for example "2", raises ConversionError.
      std::string_view t = trimmed(text());
      for (const char* yes : {"true", "t", "y", "yes", "1"})
        if (iequals(t, yes)) return true;
      for (const char* no : {"false", "f", "n", "no", "0"})
        if (iequals(t, no)) return false;
      notA(text(), "boolean");
    }
  }
}

std::string Value::asString() const {
  switch (tag()) {
    case kNull: return {};
    case kInt: {
      char buf[24];
      auto [p, ec] = std::to_chars(buf, buf + sizeof buf, get<int64_t>());
      return std::string(buf, p);
    }
    case kFloat: return formatFloat(get<double>());
    case kBool: return get<bool>() ? "True" : "False";
    default: return std::string(text());
  }
}

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII letters are folded; bytes of 128 and above must match exactly.
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

}  // namespace data
