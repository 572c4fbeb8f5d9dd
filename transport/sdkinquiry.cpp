// Matching a device's INQUIRY data against a model's pattern and mask.
#include <cstdio>

#include "include/sdkdev.h"

bool SDKInquiryMatches(std::span<const uint8_t> data, const char* hex, const char* mask, long length) {
  if (!mask) return true;
  const std::string pattern = hex ? hex : "";
  for (long i = 0; i < length && mask[i] != '\0'; ++i) {
    if (mask[i] != '1') continue;
    const size_t at = static_cast<size_t>(i);
    // Mask position i stands for data byte i and pattern characters 2i and 2i+1, so position 3
    // compares characters 6 and 7. Running out of either is a mismatch.
    if (at >= data.size() || 2 * at + 1 >= pattern.size()) return false;
    char digits[3];
    // Upper-case digits: a lower-case pattern never matches A to F.
    std::snprintf(digits, sizeof digits, "%02X", data[at]);
    if (pattern.compare(2 * at, 2, digits) != 0) return false;
  }
  return true;
}
