/*
 * Tests data::Value and the free helpers beside it. The tests cover strict text-to-number
 * conversion that throws ConversionError with the text quoted, and the three parsers for typed
 * input (wholeNumber, signedWholeNumber, decimalNumber) that return an empty optional instead of
 * throwing. They also check float printing that reads back exactly, booleans from text, null
 * defaults, case-insensitive names and field-type predicates. Last, they check that text survives
 * every copy, move and assignment at lengths on both sides of the inline limit, and that equality
 * compares the kind of a value as well as its content.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/data/value.h"

namespace {

using data::ConversionError;
using data::Value;

TEST(Value, TextConvertsToIntegerStrictly) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  // Surrounding spaces and a sign are accepted, and 5000000000 shows that asInt64 goes past 32
  // bits.
  for (const Case& c : {Case{"12", 12}, Case{" 12 ", 12}, Case{"-5", -5}, Case{"+7", 7},
                        Case{"5000000000", 5000000000LL}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Value(c.text).asInt64(), c.expected);
  }
  // Empty or blank text, fractions, exponents, hex and inner spaces are all rejected rather than
  // partly read.
  for (const char* bad : {"12x", "", " ", "1.5", "1e3", "0x10", "12 3"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Value(bad).asInt64(), ConversionError);
  }
}

TEST(Value, WholeNumbersAsTypedOnScreen) {
  struct Case {
    const char* text;
    std::optional<long long> want;
  } cases[] = {
      {"12", 12}, {" 12 ", 12}, {"0", 0}, {"007", 7}, {"999999999999999999", 999999999999999999LL},
      {"", std::nullopt}, {"   ", std::nullopt}, {"-5", std::nullopt}, {"+5", std::nullopt}, {"1.5", std::nullopt},
      {"1 2", std::nullopt}, {"12a", std::nullopt}, {"1000000000000000000", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(data::wholeNumber(c.text), c.want) << '"' << c.text << '"';
}

TEST(Value, SignedWholeNumbersAsTyped) {
  struct Case {
    const char* text;
    std::optional<long long> want;
  } cases[] = {
      {"12", 12}, {" -5 ", -5}, {"+7", 7}, {"0", 0},
      {"", std::nullopt}, {"  ", std::nullopt}, {"1.5", std::nullopt}, {"12a", std::nullopt},
      {"1 2", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(data::signedWholeNumber(c.text), c.want) << '"' << c.text << '"';
}

TEST(Value, DecimalNumberTakesOnlyAWholeFiniteNumber) {
  struct Case {
    const char* text;
    std::optional<double> want;
  };
  // An exponent and a leading plus are accepted. A trailing unit, a comma as decimal point, inf,
  // nan, the overflowing 1e999 and hex all give nullopt.
  const std::vector<Case> cases = {{"12", 12.0},         {" -3.5 ", -3.5},   {"1e3", 1000.0},     {"0", 0.0},
                                   {"", std::nullopt},   {"12kg", std::nullopt}, {"1,5", std::nullopt},
                                   {"inf", std::nullopt}, {"nan", std::nullopt}, {"1e999", std::nullopt},
                                   {"0x10", std::nullopt}, {"+2.5", 2.5}};
  for (const auto& c : cases) EXPECT_EQ(data::decimalNumber(c.text), c.want) << '"' << c.text << '"';
}

TEST(Value, ConversionErrorNamesTheText) {
  try {
    Value("12x").asInteger();
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    // The message quotes the text and names the target kind.
    EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
  }
  try {
    Value("abc").asFloat();
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
  }
}

TEST(Value, IntegerOutsideThirtyTwoBitsIsAnError) {
  EXPECT_EQ(Value(5000000000LL).asInt64(), 5000000000LL);
  // asInteger is limited to 32 bits, whether the value comes from a 64-bit integer or from text.
  EXPECT_THROW(Value(5000000000LL).asInteger(), ConversionError);
  EXPECT_THROW(Value("-3000000000").asInteger(), ConversionError);
}

TEST(Value, FloatsPrintShortestExact) {
  struct Case {
    double v;
    const char* text;
  };
  // Each double prints as the shortest text that reads back to the same bits; 1/3 needs sixteen
  // digits.
  for (const Case& c : {Case{2.5, "2.5"}, Case{3.0, "3"}, Case{0.1, "0.1"}, Case{-0.25, "-0.25"},
                        Case{1.0 / 3.0, "0.3333333333333333"}}) {
    EXPECT_EQ(Value(c.v).asString(), c.text);
    EXPECT_EQ(Value(c.text).asFloat(), c.v) << "reads back";
  }
  // Trailing zeros and surrounding spaces still read as the same number.
  EXPECT_EQ(Value(" 2.50 ").asFloat(), 2.5);
  EXPECT_THROW(Value("nan").asFloat(), ConversionError);
}

TEST(Value, FloatToIntegerRounds) {
  // 2.5 becomes 3, so a half rounds up here rather than being cut off; -2.4 becomes -2.
  EXPECT_EQ(Value(2.5).asInteger(), 3);
  EXPECT_EQ(Value(-2.4).asInteger(), -2);
  // 1e30 lies outside 64 bits, so the conversion throws instead of wrapping.
  EXPECT_THROW(Value(1e30).asInt64(), ConversionError);
}

TEST(Value, BooleansFromTextAndToText) {
  // Case and surrounding spaces do not matter, and single letters and digits count as well as
  // whole words.
  for (const char* t : {"True", "true", "T", "y", "Y", "1", " yes "}) EXPECT_TRUE(Value(t).asBoolean()) << t;
  for (const char* f : {"False", "F", "n", "N", "0", "no"}) EXPECT_FALSE(Value(f).asBoolean()) << f;
  EXPECT_THROW(Value("maybe").asBoolean(), ConversionError);
  EXPECT_EQ(Value(true).asString(), "True");
  EXPECT_EQ(Value(false).asString(), "False");
  // Any integer other than zero reads as true.
  EXPECT_TRUE(Value(2).asBoolean());
}

TEST(Value, NullReadsAsZeroAndEmpty) {
  Value n;
  EXPECT_TRUE(n.isNull());
  EXPECT_EQ(n.asInteger(), 0);
  EXPECT_EQ(n.asFloat(), 0.0);
  EXPECT_FALSE(n.asBoolean());
  EXPECT_EQ(n.asString(), "");
}

TEST(Value, NamesCompareIgnoringAsciiCase) {
  EXPECT_TRUE(data::iequals("Respperson_id", "RESPPERSON_ID"));
  EXPECT_FALSE(data::iequals("abc", "abd"));
  // A string that is a prefix of the other still compares unequal.
  EXPECT_FALSE(data::iequals("abc", "abcd"));
  EXPECT_EQ(data::lower("SCLocation_ID"), "sclocation_id");
}

TEST(Value, TypePredicates) {
  using data::FieldType;
  EXPECT_TRUE(data::isIntegerType(FieldType::AutoInc));
  EXPECT_TRUE(data::isFloatType(FieldType::Currency));
  EXPECT_TRUE(data::isTextType(FieldType::WideMemo));
  EXPECT_TRUE(data::isDateTimeType(FieldType::Time));
  EXPECT_FALSE(data::isTextType(FieldType::Blob));
  EXPECT_STREQ(data::fieldTypeName(FieldType::BCD), "BCD");
}

// Text is kept inside the value up to a length and in an allocation of its own beyond it; copies,
// moves and assignments between every kind must keep each side whole (run under the sanitizers
// or valgrind, a slip here shows as a double free or a leak).
TEST(Value, TextOfEveryLengthSurvivesCopyMoveAndAssignment) {
  // The lengths straddle kInlineText on both sides. The 100000-character case forces a large
  // allocation, and the embedded NUL checks that text is copied by length, not up to a terminator.
  const std::string lengths[] = {"", "a", std::string(Value::kInlineText - 1, 'b'), std::string(Value::kInlineText, 'c'),
                                 std::string(Value::kInlineText + 1, 'd'), std::string(100000, 'e'),
                                 std::string("nul\0inside", 11)};
  // These values cover null, integer, float, boolean, short text and long text, so each assignment
  // below crosses every pair of kinds.
  const Value others[] = {Value(), Value(7), Value(2.5), Value(true), Value("short"), Value(std::string(200, 'z'))};
  for (const std::string& text : lengths) {
    SCOPED_TRACE(text.size());
    const Value v(text);
    ASSERT_TRUE(v.holdsString());
    EXPECT_EQ(v.text(), text);
    EXPECT_EQ(v.asString(), text);

    Value copy(v);
    EXPECT_EQ(copy.text(), text);
    EXPECT_EQ(copy, v);
    Value moved(std::move(copy));
    EXPECT_EQ(moved.text(), text);
    EXPECT_TRUE(copy.isNull());   // NOLINT(bugprone-use-after-move): a moved-from value is null

    for (const Value& other : others) {
      Value target(other);
      target = v;                 // over every kind, short or long text included
      EXPECT_EQ(target.text(), text);
      Value back(v);
      back = other;               // and back again
      EXPECT_EQ(back, other);
      Value stolen(other);
      stolen = Value(text);
      EXPECT_EQ(stolen.text(), text);
    }
    Value self(text);
    const Value& alias = self;
    // Assigning a value to itself through a reference must not free the text it is copying from.
    self = alias;
    EXPECT_EQ(self.text(), text);
    self = std::move(self);       // NOLINT: a value moved onto itself stays as it was
    EXPECT_EQ(self.text(), text);
  }
}

TEST(Value, EqualityTakesTheKindIntoAccount) {
  struct Case {
    Value a, b;
    bool equal;
  };
  const std::string longText(64, 'x');
  // 1 and 1.0 differ, 1 and "1" differ, and "" differs from null, because kind counts as well as
  // content.
  for (const Case& c : {Case{Value(), Value(), true}, Case{Value(1), Value(1), true}, Case{Value(1), Value(1.0), false},
                        Case{Value(1), Value("1"), false}, Case{Value(true), Value(1), false},
                        Case{Value(true), Value(true), true}, Case{Value("ab"), Value("ab"), true},
                        Case{Value("ab"), Value("abc"), false}, Case{Value(longText), Value(longText), true},
                        Case{Value(longText), Value(longText + "y"), false}, Case{Value(""), Value(), false},
                        Case{Value(0.5), Value(0.5), true}}) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.asString() << " / " << c.b.asString();
    // Checking both orders makes sure equality is symmetric across kinds.
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

}  // namespace
