// Replies of the scanner command protocol as a test scripts them, and the
// values the driver reads from them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "device/krv400tokens.h"
#include "support/raised_code.h"
#include "include/sdk.h"
#include "include/sdktype.h"

namespace zeftest {

// A 64-byte reply header: the word, the length's type letter and its seven
// digits, then the token text, NUL-padded.
inline std::vector<uint8_t> ReplyHeader(std::string_view word, char letter = 'x', std::string_view digits = "0000000",
                                        std::string_view tokens = "") {
  std::string text = std::string(word) + letter + std::string(digits) + std::string(tokens);
  text.resize(KRV_REPLY_HEADER_SIZE, '\0');
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline std::vector<uint8_t> AsBytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

inline std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A rational as the driver keeps it: reduced.
inline void ExpectRational(const SDKRatC& value, long numerator, long denominator, const char* what) {
  EXPECT_EQ(value.numerator, numerator) << what;
  EXPECT_EQ(value.denominator, denominator) << what;
}

// A rational field and the reduced value it should hold.
struct RationalExpectation {
  const char* what;
  const SDKRatC& value;
  long numerator;
  long denominator;
};

inline void ExpectRationals(std::initializer_list<RationalExpectation> expected) {
  for (const RationalExpectation& e : expected) ExpectRational(e.value, e.numerator, e.denominator, e.what);
}

}  // namespace zeftest
