// Arithmetic on binary strings: texts of '0' and '1', most significant digit first, unsigned, of
// any length (the empty text counts as zero). The wallet turns key words into such numbers and
// adds and subtracts them without any size limit.
//
// Two families:
//  - TrimLeadingZeros, AddBinaryStrings, SubtractBinaryStrings validate their operands and return
//    trimmed results; they raise BinaryCalcError with the user-facing message.
//  - StringToBinary and WalletAddBinaryStrings neither validate nor trim: stored group keys and
//    HyperKeys were built with them and keep their leading zeros, so they must stay as they are.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace finance {

class BinaryCalcError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kInvalidBinary = "Invalid binary string: contains non-binary characters";
inline constexpr const char* kMinuendSmaller = "Subtraction error: Minuend is smaller than subtrahend";
inline constexpr const char* kUnexpectedBorrow = "Subtraction error: Unexpected borrow";

// S without its leading '0' characters; "0" for an empty or all-zero S. Other characters pass.
std::string TrimLeadingZeros(std::string_view s);
// A + B, validated and trimmed.
std::string AddBinaryStrings(std::string_view a, std::string_view b);
// A - B, validated and trimmed. The length and character-order comparisons come before any
// character is validated, so their message wins over the invalid-character one.
std::string SubtractBinaryStrings(std::string_view a, std::string_view b);

// Eight digits per UTF-16 unit of the (UTF-8) text: bit 7 down to bit 0 of the unit; the high
// byte of a unit is dropped. "A" gives 01000001, a blank 00100000.
std::string StringToBinary(std::string_view utf8);
// A + B as the wallet form adds: each character counts as its decimal digit value ('2' counts 2),
// any other character raises BinaryCalcError "'x' is not a valid integer value". Not trimmed:
// the length is the longer operand's, plus one for a final carry.
std::string WalletAddBinaryStrings(std::string_view a, std::string_view b);

// The UTF-16 code units of a UTF-8 text (invalid bytes count as U+FFFD).
std::u16string Utf16Units(std::string_view utf8);

}  // namespace finance
