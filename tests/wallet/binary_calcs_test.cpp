// Binary-string arithmetic: the fixed edge cases, then seeded random operands against GMP.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "finance/binary_calcs.h"

namespace {

using namespace finance;

// An exact big number from a binary string ("" counts as 0).
struct Mpz {
  mpz_t v;
  Mpz() { mpz_init(v); }
  explicit Mpz(const std::string& bits) {
    mpz_init(v);
    // The empty string is skipped, so the value stays at the 0 that mpz_init gives; this matches
    // the functions under test, which treat "" as 0.
    if (!bits.empty()) mpz_set_str(v, bits.c_str(), 2);
  }
  ~Mpz() { mpz_clear(v); }
  std::string bits() const {
    // With a null buffer, mpz_get_str allocates the text through GMP's allocator. A value of 0
    // gives "0", so Mpz("").bits() and Mpz("000").bits() are both "0", the same as
    // TrimLeadingZeros.
    char* s = mpz_get_str(nullptr, 2, v);
    std::string out(s);
    void (*freefunc)(void*, size_t);
    // The text is released through GMP's own free function, with the size GMP allocated: the
    // digits plus the terminator.
    mp_get_memory_functions(nullptr, nullptr, &freefunc);
    freefunc(s, out.size() + 1);
    return out;
  }
};

// Runs f and returns the BinaryCalcError message, or "" when nothing is thrown, so "" means
// success and both tables compare error strings directly. Other exception types propagate out of
// the test.
std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const BinaryCalcError& e) {
    return e.what();
  }
  return "";
}

TEST(BinaryCalcs, EdgeCases) {
  struct Case {
    char op;   // 't' trim, '+' add, '-' subtract, 'w' wallet add
    const char *a, *b, *result, *error;
  };
  // The error column decides first: "" means the result column is checked. In '-' "0001" "11", the
  // minuend is not shorter, but 1 < 3 leaves a borrow. "ab" "ba" fails the character comparison
  // before any digit is read; "ba" "ab" passes it and then meets a non-bit. Wallet add keeps
  // "0001" + "1" as "0010", reads "2" as the value 2, and gives "" for "" + "".
  const Case cases[] = {
      {'t', "", "", "0", ""},
      {'t', "000", "", "0", ""},
      {'t', "0010", "", "10", ""},
      {'t', "00ab", "", "ab", ""},
      {'+', "", "", "0", ""},
      {'+', "1", "1", "10", ""},
      {'+', "0011", "1", "100", ""},
      {'+', "", "101", "101", ""},
      {'+', "12", "1", "", kInvalidBinary},
      {'-', "", "", "0", ""},
      {'-', "10", "10", "0", ""},
      {'-', "100", "1", "11", ""},
      {'-', "1", "01", "", kMinuendSmaller},
      {'-', "01", "10", "", kMinuendSmaller},
      {'-', "0001", "11", "", kUnexpectedBorrow},
      {'-', "ab", "ba", "", kMinuendSmaller},
      {'-', "ba", "ab", "", kInvalidBinary},
      {'w', "01", "1", "10", ""},
      {'w', "0", "", "0", ""},
      {'w', "", "", "", ""},
      {'w', "2", "", "10", ""},
      {'w', "0001", "1", "0010", ""},
      {'w', "1a", "1", "", "'a' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.op) + " " + c.a + " " + c.b);
    std::string got;
    const std::string err = errorOf([&] {
      switch (c.op) {
        case 't': got = TrimLeadingZeros(c.a); break;
        case '+': got = AddBinaryStrings(c.a, c.b); break;
        case '-': got = SubtractBinaryStrings(c.a, c.b); break;
        default: got = WalletAddBinaryStrings(c.a, c.b); break;
      }
    });
    EXPECT_EQ(err, c.error);
    // The empty C string in the error column marks a case that must succeed.
    if (!*c.error) {
      EXPECT_EQ(got, c.result);
    }
  }
}

TEST(BinaryCalcs, StringToBinaryTakesTheLowByteOfEachUnit) {
  EXPECT_EQ(StringToBinary(""), "");
  EXPECT_EQ(StringToBinary("A"), "01000001");
  EXPECT_EQ(StringToBinary(" "), "00100000");
  EXPECT_EQ(StringToBinary("\xC3\xA9"), "11101001");       // é U+00E9
  EXPECT_EQ(StringToBinary("\xE2\x82\xAC"), "10101100");   // € U+20AC: its high byte is dropped
  EXPECT_EQ(StringToBinary("\xF0\x9F\x98\x80").size(), 16u);  // outside the BMP: two units
  EXPECT_EQ(StringToBinary("ab").size(), 16u);
}

uint64_t seed() {
  // Setting ZORV_TEST_SEED to a printed seed replays a failing run. The value is read as base 10,
  // and text that is no number gives 0.
  if (const char* s = std::getenv("ZORV_TEST_SEED")) return std::strtoull(s, nullptr, 10);
  return std::random_device{}();
}

std::string randomBits(std::mt19937_64& rng, size_t maxLen) {
  // The length is drawn from 0..maxLen. For a third of the non-empty strings, 0 to 5 zeros are
  // then put in front, so a string can be up to maxLen + 5 long and have leading zeros over any
  // bit pattern.
  std::uniform_int_distribution<size_t> len(0, maxLen), zeros(0, 5);
  std::string s(len(rng), '0');
  for (auto& c : s) c = static_cast<char>('0' + (rng() & 1));
  if (!s.empty() && rng() % 3 == 0) s.insert(0, std::string(zeros(rng), '0'));   // leading zeros
  return s;
}

TEST(BinaryCalcs, PropertiesAgainstGmp) {
  const uint64_t s = seed();
  std::cout << "binary-string property seed (ZORV_TEST_SEED): " << s << "\n";
  std::mt19937_64 rng(s);
  for (int i = 0; i < 3000; ++i) {
    // Every hundredth case (i = 0, 100, ...) allows up to 5000 bits, to push carries and borrows
    // through long runs. The rest stay at 400 for speed.
    const size_t maxLen = i % 100 == 0 ? 5000 : 400;
    const std::string a = randomBits(rng, maxLen), b = randomBits(rng, maxLen);
    SCOPED_TRACE("seed " + std::to_string(s) + " case " + std::to_string(i));
    Mpz x(a), y(b), sum, diff;
    mpz_add(sum.v, x.v, y.v);
    ASSERT_EQ(AddBinaryStrings(a, b), sum.bits());
    ASSERT_EQ(TrimLeadingZeros(a), Mpz(a).bits());

    // The wallet's add keeps leading zeros: same value, longer operand's length or one more.
    const std::string w = WalletAddBinaryStrings(a, b);
    ASSERT_EQ(Mpz(w).bits(), sum.bits());
    // For example, "0011" + "1" gives "0100" (4 = longer), while "11" + "1" gives "100" (longer +
    // 1, starting with '1').
    const size_t longer = std::max(a.size(), b.size());
    ASSERT_TRUE(w.size() == longer || (w.size() == longer + 1 && w[0] == '1')) << w.size() << " vs " << longer;

    // Subtraction: the length and character order decide first, then a borrow left over.
    std::string expectError;
    // Equal-length strings of '0' and '1' compare by characters in numeric order. A longer minuend
    // with leading zeros passes this check, yet can be smaller in value, as "0001" - "11" is, and
    // that case is expected to end in a leftover borrow.
    if (a.size() < b.size() || (a.size() == b.size() && a < b)) expectError = kMinuendSmaller;
    else if (mpz_cmp(x.v, y.v) < 0) expectError = kUnexpectedBorrow;
    std::string got;
    const std::string err = errorOf([&] { got = SubtractBinaryStrings(a, b); });
    ASSERT_EQ(err, expectError);
    if (expectError.empty()) {
      mpz_sub(diff.v, x.v, y.v);
      ASSERT_EQ(got, diff.bits());
    }

    // A character that is no bit: the add refuses it; the subtraction's comparisons still win.
    if (!a.empty()) {
      std::string bad = a;
      // One position of a copy of a becomes '2', 'x' or a blank, so bad keeps a's length.
      bad[rng() % bad.size()] = "2x "[rng() % 3];
      ASSERT_EQ(errorOf([&] { AddBinaryStrings(bad, b); }), kInvalidBinary);
      ASSERT_EQ(errorOf([&] { AddBinaryStrings(b, bad); }), kInvalidBinary);
      // The comparison uses std::string order on the damaged text: a blank sorts below '0' and 'x'
      // sorts above '1'. So the same damage can make the subtraction stop at kMinuendSmaller
      // before any digit is checked.
      const bool smaller = bad.size() < b.size() || (bad.size() == b.size() && bad < b);
      ASSERT_EQ(errorOf([&] { SubtractBinaryStrings(bad, b); }), smaller ? kMinuendSmaller : kInvalidBinary);
    }
  }
}

TEST(BinaryCalcs, WalletAddCountsEachDigitByItsValue) {
  const uint64_t s = seed();
  std::cout << "wallet-add seed (ZORV_TEST_SEED): " << s << "\n";
  std::mt19937_64 rng(s);
  for (int i = 0; i < 500; ++i) {
    // Operands are 0 to 29 decimal digits. Wallet add must turn any digit into bits; the edge
    // cases show "2" giving "10".
    std::string a(rng() % 30, '0'), b(rng() % 30, '0');
    for (auto& c : a) c = static_cast<char>('0' + rng() % 10);
    for (auto& c : b) c = static_cast<char>('0' + rng() % 10);
    // Value: the sum of digit x 2^position over both operands.
    Mpz expect, term;
    for (const std::string* op : {&a, &b})
      for (size_t p = 0; p < op->size(); ++p) {
        mpz_ui_pow_ui(term.v, 2, p);
        // Position p counts from the rightmost character, so for "21" the sum is 1 x 2^0 + 2 x 2^1
        // = 5. Empty operands add nothing and leave expect at 0.
        mpz_mul_ui(term.v, term.v, static_cast<unsigned long>((*op)[op->size() - 1 - p] - '0'));
        mpz_add(expect.v, expect.v, term.v);
      }
    const std::string w = WalletAddBinaryStrings(a, b);
    ASSERT_EQ(w.find_first_not_of("01"), std::string::npos) << w;
    ASSERT_EQ(Mpz(w).bits(), expect.bits()) << a << " + " << b << " seed " << s;
  }
}

}  // namespace
