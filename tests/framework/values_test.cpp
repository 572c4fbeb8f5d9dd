// Values: rational construction and arithmetic, and the measure texts.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "include/sdk.h"
#include "include/sdktype.h"
#include "test_tags.h"

namespace {

using zeftest::RaisedCode;

// Pins down the exact numerator and denominator that SDKRatC leaves after construction and
// arithmetic, then the conversion between inches and measure texts in both directions. Raw sets
// the fields directly and so gets past the reduction in the two-argument constructor, which lets
// tests use unreduced or zero-denominator operands. ExpectFields compares the fields one by one,
// because operator== treats 1/2 and 500000/1000000 as equal and would hide a missing reduction.
// The expected limits rely on a 32-bit long.
SDKRatC Raw(long n, long d) {
  SDKRatC r;
  r.numerator = n;
  r.denominator = d;
  return r;
}

void ExpectFields(const SDKRatC& r, long n, long d, const std::string& what) {
  EXPECT_EQ(r.numerator, n) << what;
  EXPECT_EQ(r.denominator, d) << what;
}

// A zero denominator becomes 1, and signs stay on the part they came with. A denominator that is
// too large after reduction loses decimal digits from both parts: 1/3000001 becomes 0/300000, so a
// small value can end as zero.
TEST(RationalTest, ConstructionReducesAndBoundsTheDenominator) {
  struct Case {
    long n, d, wantN, wantD;
  } cases[] = {
      {6, 0, 6, 1},
      {0, 7, 0, 1},
      {0, -7, 0, -1},
      {3, -6, 1, -2},
      {-2, 4, -1, 2},
      {1, 3000001, 0, 300000},
      {2000000, 4000001, 200000, 400000},  // not reduced again after the tens
      {300, 1000000, 3, 10000},
      {LONG_MIN, -1, LONG_MIN, -1},
      {LONG_MIN, LONG_MIN, -1, -1},  // the sign stays where it was
      {LONG_MIN, 2, -1073741824, 1},
      {LONG_MAX, LONG_MAX, 1, 1},
  };
  for (const Case& c : cases)
    ExpectFields(SDKRatC(c.n, c.d), c.wantN, c.wantD, std::to_string(c.n) + "/" + std::to_string(c.d));
}

// The one-argument constructor and copying keep the fields as they are; 4/2 stays 4/2.
TEST(RationalTest, AWholeNumberAndCopiesAreNotNormalised) {
  ExpectFields(SDKRatC(LONG_MIN), LONG_MIN, 1, "n/1");
  const SDKRatC copy = Raw(4, 2);
  ExpectFields(copy, 4, 2, "copy");
}

// Results that outgrow 32 bits are halved in both parts until they fit. For Add,
// 2999949/999966000289 halves nine times to 5859/1953058594, then drops four decimal digits to
// 0/195305. AddCommon keeps the shared denominator and gets the exact 3/999983. INT32_MIN -
// INT32_MAX halves -4294967295/1 to -2147483647/0, whose zero denominator becomes 1.
TEST(RationalTest, ArithmeticIsNormalisedAndFitsIn32Bits) {
  struct Case {
    const char* what;
    SDKRatC result;
    long wantN, wantD;
  } cases[] = {
      {"300/1 + 1/3", SDKRatC(300, 1).Add(SDKRatC(1, 3)), 901, 3},
      {"1/2 x 2/3", SDKRatC(1, 2).Multiply(SDKRatC(2, 3)), 1, 3},
      {"1/2 / 0/1", SDKRatC(1, 2).Divide(SDKRatC(0, 1)), 1, 1},
      {"3/4 - 1/4", SDKRatC(3, 4).Subtract(SDKRatC(1, 4)), 1, 2},
      {"1/999983 + 2/999983 (Add)", SDKRatC(1, 999983).Add(SDKRatC(2, 999983)), 0, 195305},
      {"1/999983 + 2/999983 (AddCommon)", SDKRatC(1, 999983).AddCommon(SDKRatC(2, 999983)), 3, 999983},
      {"2^40 / 2^41 halves to 1/2", Raw(1 << 20, 1 << 20).Multiply(Raw(1 << 20, 1 << 21)), 1, 2},
      {"INT32_MIN / -1", SDKRatC(LONG_MIN).Divide(SDKRatC(-1)), LONG_MIN, -1},
      {"INT32_MIN - INT32_MAX", SDKRatC(LONG_MIN).Subtract(SDKRatC(LONG_MAX)), -2147483647, 1},
      {"cross products past 64 bits", Raw(LONG_MIN, LONG_MIN).Add(Raw(LONG_MIN, LONG_MIN)), 2, 1},
  };
  for (const Case& c : cases) ExpectFields(c.result, c.wantN, c.wantD, c.what);
}

TEST(RationalTest, OperandsStayUnchanged) {
  const SDKRatC a = Raw(4, 2);
  const SDKRatC b = Raw(6, 3);
  (void)a.Add(b);
  (void)a.Divide(b);
  ExpectFields(a, 4, 2, "a");
  ExpectFields(b, 6, 3, "b");
}

// 65536 x 65536 is 2^32, which is 0 in 32 bits and would equal the other product, 0 x 1. ToLong
// truncates toward zero, takes a zero denominator as 1 and caps 2147483648, the true value of
// LONG_MIN/-1, at LONG_MAX.
TEST(RationalTest, EqualityAndWholeValueUseSixtyFourBits) {
  EXPECT_TRUE(Raw(1, 2) == Raw(500000, 1000000));
  EXPECT_TRUE(Raw(LONG_MAX, 1) == Raw(LONG_MAX, 1));
  EXPECT_FALSE(Raw(LONG_MAX, 2) == Raw(LONG_MAX - 1, 2));
  EXPECT_FALSE(Raw(65536, 1) == Raw(0, 65536));  // 32-bit products would wrap to equal
  EXPECT_EQ(Raw(-7, 2).ToLong(), -3);
  EXPECT_EQ(Raw(7, 0).ToLong(), 7);
  EXPECT_EQ(Raw(LONG_MIN, -1).ToLong(), LONG_MAX);
}

// 17/2 is written as a mixed number, but 5/3 and 4/3 become decimals with five places, while 1/3
// stays a fraction.
TEST(MeasureTextTest, InchesShowInTheUnit) {
  struct Case {
    SDKRatC value;
    long unit;
    const char* want;
  } cases[] = {
      {SDKRatC(17, 2), SDK_UNIT_INCHES, "8 1/2\""},
      {SDKRatC(8, 1), SDK_UNIT_INCHES, "8\""},
      {SDKRatC(5, 3), SDK_UNIT_INCHES, "1.66667\""},
      {SDKRatC(4, 3), SDK_UNIT_INCHES, "1.33333\""},
      {SDKRatC(1, 3), SDK_UNIT_INCHES, "1/3\""},
      {SDKRatC(1, 1), SDK_UNIT_CENTIMETRES, "2.54cm"},
      {SDKRatC(1, 1), SDK_UNIT_POINTS, "72pt"},
      {Raw(3, 0), SDK_UNIT_INCHES, "3\""},
  };
  for (const Case& c : cases) EXPECT_STREQ(SDKInchesToText(c.value, c.unit), c.want) << c.want;
}

// A pixel count needs a resolution, and SDKInchesToText takes none, unlike SDKTextToInches.
TEST(MeasureTextTest, PixelsAndUnknownUnitsHaveNoText) {
  for (long unit : {SDK_UNIT_PIXELS, 4L, -1L})
    EXPECT_EQ(RaisedCode([&] { SDKInchesToText(SDKRatC(1, 1), unit); }), SDK_ERR_NOT_SUPPORTED) << unit;
}

// A unit in the text overrides the default unit: "72 pt" is one inch even with centimetres as
// default. 21cm is 21/2.54, or 1050/127. At 300 dpi, "300pi" is one inch and a bare "600" in
// pixels is two. Numbers are capped at 200000000, so "1/99999999999" becomes 1/200000000 and then
// 0/200000 once the denominator is bounded. Text without a number reads as 0/1.
TEST(MeasureTextTest, TextsReadBackAsInches) {
  const SDKRatC dpi300(300, 1);
  struct Case {
    const char* text;
    long defaultUnit;
    long wantN, wantD;
  } cases[] = {
      {"8.5", SDK_UNIT_INCHES, 17, 2},
      {"21cm", SDK_UNIT_INCHES, 1050, 127},
      {"8 1/2\"", SDK_UNIT_INCHES, 17, 2},
      {"  8 1/2 in", SDK_UNIT_INCHES, 17, 2},
      {"300pi", SDK_UNIT_INCHES, 1, 1},
      {"600", SDK_UNIT_PIXELS, 2, 1},
      {"72 pt", SDK_UNIT_CENTIMETRES, 1, 1},
      {"3/4", SDK_UNIT_INCHES, 3, 4},
      {"5/0", SDK_UNIT_INCHES, 5, 1},
      {"8 cm", SDK_UNIT_INCHES, 400, 127},
      {"1.123456789", SDK_UNIT_INCHES, 17554, 15625},  // eight fraction digits at most
      {"300000000", SDK_UNIT_CENTIMETRES, 200000000, 1},      // capped, no unit applied
      {"1/99999999999", SDK_UNIT_INCHES, 0, 200000},          // a huge denominator stays bounded
      {"inch", SDK_UNIT_INCHES, 0, 1},
      {"", SDK_UNIT_INCHES, 0, 1},
  };
  for (const Case& c : cases)
    ExpectFields(SDKTextToInches(c.text, c.defaultUnit, dpi300), c.wantN, c.wantD, c.text);
}

// A second number after a space has to be a fraction, whereas a unit may follow the space, as in
// "8 cm". The text is refused rather than read as 8 or 81.
TEST(MeasureTextTest, AMixedNumberNeedsItsSlash) {
  for (const char* text : {"8 1", "8 1 cm", "8 1\""})
    EXPECT_EQ(RaisedCode([&] { SDKTextToInches(text, SDK_UNIT_INCHES, SDKRatC(300, 1)); }),
              SDK_ERR_NOT_SUPPORTED)
        << text;
}

}  // namespace
