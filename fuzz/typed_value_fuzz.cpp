// Arbitrary bytes as the typed numbers of a reply: every offset read as a
// short and as a wide value, which never reads past the text and stays
// within what its digits can hold.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "device/krv400tokens.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// The largest magnitude `digits` digits of base 16 hold.
long Largest(size_t digits) { return (1L << (4 * digits)) - 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (size_t offset = 0; offset <= size; ++offset) {
    for (const size_t digits : {KRV_SHORT_VALUE_DIGITS, KRV_WIDE_VALUE_DIGITS}) {
      const long value = DeviceTypedValue(text, offset, digits);
      Require(value >= -Largest(digits) && value <= Largest(digits));
      if (offset + 1 < size && NumberBaseOfTypeLetter(text[offset]) == 10)
        Require(value == ReadDeviceNumber(text.substr(offset + 1), digits, 10));
    }
  }
  return 0;
}
