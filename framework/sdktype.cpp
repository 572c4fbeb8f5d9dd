// Rational arithmetic. Everything is done in 64 bits so that no input traps
// (INT32_MIN / -1) and no comparison of large values goes wrong.
#include "include/sdktype.h"

#include <cstdint>
#include <limits>
#include <utility>

namespace {

constexpr int64_t kMaxDenominator = 1000000;

bool FitsIn32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

int64_t Gcd(int64_t a, int64_t b) {
  while (b != 0) {
    const int64_t r = a % b;
    a = b;
    b = r;
  }
  return a < 0 ? -a : a;
}

// Halves both, truncating toward zero, until each fits in 32 bits, then
// builds the normalised rational.
SDKRatC Fit(int64_t n, int64_t d) {
  while (!FitsIn32(n) || !FitsIn32(d)) {
    n /= 2;
    d /= 2;
  }
  return SDKRatC(static_cast<long>(n), static_cast<long>(d));
}

// a.n * b.d + sign * b.n * a.d over a.d * b.d. The products fit in 64 bits;
// their sum only nearly always: when it would not, all three are halved
// first, as the fitting would do anyway.
SDKRatC Sum(const SDKRatC& a, const SDKRatC& b, int sign) {
  int64_t left = int64_t{a.numerator} * b.denominator;
  int64_t right = sign * (int64_t{b.numerator} * a.denominator);
  int64_t d = int64_t{a.denominator} * b.denominator;
  int64_t n;
  if (__builtin_add_overflow(left, right, &n)) {
    left /= 2;
    right /= 2;
    d /= 2;
    n = left + right;
  }
  return Fit(n, d);
}

}  // namespace

SDKRatC::SDKRatC(long n, long d) {
  int64_t num = n;
  int64_t den = d == 0 ? 1 : d;
  const int64_t g = Gcd(num, den);
  num /= g;
  den /= g;
  while (den > kMaxDenominator) {
    num /= 10;
    den /= 10;
  }
  numerator = static_cast<long>(num);
  denominator = static_cast<long>(den);
}

SDKRatC SDKRatC::Subtract(const SDKRatC& b) const { return Sum(*this, b, -1); }

SDKRatC SDKRatC::Add(const SDKRatC& b) const { return Sum(*this, b, 1); }

SDKRatC SDKRatC::AddCommon(const SDKRatC& b) const {
  if (denominator == b.denominator) return Fit(int64_t{numerator} + b.numerator, denominator);
  return Add(b);
}

SDKRatC SDKRatC::Multiply(const SDKRatC& b) const {
  return Fit(int64_t{numerator} * b.numerator, int64_t{denominator} * b.denominator);
}

SDKRatC SDKRatC::Divide(const SDKRatC& b) const {
  return Fit(int64_t{numerator} * b.denominator, int64_t{denominator} * b.numerator);
}

long SDKRatC::ToLong() const {
  const int64_t q = int64_t{numerator} / (denominator == 0 ? 1 : denominator);
  if (q > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<long>(q);
}

double SDKRatC::ToDouble() const {
  return static_cast<double>(numerator) / (denominator == 0 ? 1 : denominator);
}

bool SDKRatC::operator==(const SDKRatC& b) const {
  return int64_t{numerator} * b.denominator == int64_t{b.numerator} * denominator;
}

int SDKCompareRat(const SDKRatC& a, const SDKRatC& b) {
  const int64_t ad = a.denominator == 0 ? 1 : a.denominator;
  const int64_t bd = b.denominator == 0 ? 1 : b.denominator;
  const int64_t left = int64_t{a.numerator} * bd;
  const int64_t right = int64_t{b.numerator} * ad;
  const int sign = (ad < 0) != (bd < 0) ? -1 : 1;
  return left < right ? -sign : (left > right ? sign : 0);
}

SDKAsciiC& SDKAsciiC::operator=(const char* text) {
  // The source may be this value's own text: copy before replacing it.
  std::optional<std::string> copy;
  if (text) copy.emplace(text);
  text_ = std::move(copy);
  return *this;
}
