// Measure texts: a length in inches shown in the user's unit, and a text
// typed by the user read back as inches.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "include/sdk.h"
#include "include/sdktype.h"

namespace {

constexpr char kInchMark = '"';
// A whole part beyond this reads as exactly this many inches.
constexpr long kMaxWhole = 200000000;
// Fraction digits stop when the denominator reaches this (eight digits).
constexpr long kMaxFractionDenominator = 100000000;
constexpr size_t kTextSize = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

void SkipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t') ++p;
}

// Reads decimal digits. A number beyond the whole-part limit stays at the
// limit (its further digits are still consumed), so no text overflows.
long ReadNumber(const char*& p) {
  long n = 0;
  for (; IsDigit(*p); ++p) n = n > kMaxWhole ? n : n * 10 + (*p - '0');
  return n > kMaxWhole ? kMaxWhole : n;
}

bool IsPowerOfTwo(long d) {
  const uint32_t u = static_cast<uint32_t>(d);
  return u != 0 && (u & (u - 1)) == 0;
}

void FormatInches(const SDKRatC& v, char* text) {
  const long whole = v.ToLong();
  const SDKRatC fraction = v.Subtract(SDKRatC(whole));
  if (fraction.numerator == 0)
    snprintf(text, kTextSize, "%ld%c", whole, kInchMark);
  else if (whole == 0)
    snprintf(text, kTextSize, "%ld/%ld%c", fraction.numerator, fraction.denominator, kInchMark);
  else if (IsPowerOfTwo(fraction.denominator))
    snprintf(text, kTextSize, "%ld %ld/%ld%c", whole, fraction.numerator, fraction.denominator, kInchMark);
  else
    snprintf(text, kTextSize, "%g%c", v.ToDouble(), kInchMark);
}

// The number part of a measure text: whole, decimal, fraction or mixed.
SDKRatC ReadValue(const char*& p, bool& capped) {
  long whole = 0;
  for (; IsDigit(*p); ++p) {
    const long next = whole * 10 + (*p - '0');
    if (next > kMaxWhole) {
      capped = true;
      return SDKRatC(kMaxWhole);
    }
    whole = next;
  }
  if (*p == '.') {
    ++p;
    long num = 0;
    long den = 1;
    for (; IsDigit(*p) && den < kMaxFractionDenominator; ++p) {
      num = num * 10 + (*p - '0');
      den *= 10;
    }
    return SDKRatC(whole).AddCommon(SDKRatC(num, den));
  }
  if (*p == '/') {
    ++p;
    return SDKRatC(whole, ReadNumber(p));
  }
  if (*p == ' ' || *p == '\t') {
    SkipBlanks(p);
    if (!IsDigit(*p)) return SDKRatC(whole);
    const long num = ReadNumber(p);
    if (*p != '/') SDKThrow(SDK_ERR_NOT_SUPPORTED);
    ++p;
    return SDKRatC(whole).AddCommon(SDKRatC(num, ReadNumber(p)));
  }
  return SDKRatC(whole);
}

long ReadUnit(const char* p, long defaultUnit) {
  if (*p == kInchMark || strncmp(p, "in", 2) == 0) return SDK_UNIT_INCHES;
  if (strncmp(p, "cm", 2) == 0) return SDK_UNIT_CENTIMETRES;
  if (strncmp(p, "pt", 2) == 0) return SDK_UNIT_POINTS;
  if (strncmp(p, "pi", 2) == 0) return SDK_UNIT_PIXELS;
  return defaultUnit;
}

}  // namespace

const char* SDKInchesToText(const SDKRatC& inches, long unit) {
  // One buffer per thread: dialogs and stage threads may both format lengths.
  thread_local char text[kTextSize];
  // A stored value may carry a zero denominator, which reads as 1.
  SDKRatC v = inches;
  if (v.denominator == 0) v.denominator = 1;
  switch (unit) {
    case SDK_UNIT_INCHES:
      FormatInches(v, text);
      break;
    case SDK_UNIT_CENTIMETRES:
      snprintf(text, kTextSize, "%gcm", v.ToDouble() * 2.54);
      break;
    case SDK_UNIT_POINTS:
      snprintf(text, kTextSize, "%gpt", v.ToDouble() * 72.0);
      break;
    default:
      SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  return text;
}

SDKRatC SDKTextToInches(const char* text, long defaultUnit, const SDKRatC& dotsPerInch) {
  const char* p = text ? text : "";
  SkipBlanks(p);
  bool capped = false;
  const SDKRatC value = ReadValue(p, capped);
  if (capped) return value;
  SkipBlanks(p);
  switch (ReadUnit(p, defaultUnit)) {
    case SDK_UNIT_PIXELS:
      return value.Divide(dotsPerInch);
    case SDK_UNIT_CENTIMETRES:
      return value.Multiply(SDKRatC(100, 254));
    case SDK_UNIT_POINTS:
      return value.Multiply(SDKRatC(1, 72));
    default:
      return value;
  }
}
