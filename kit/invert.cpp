#include "lk1.h"

namespace {
// The most one call takes; callers hand longer runs over in pieces.
constexpr long kMaxInvert = 32767;
}  // namespace

// Inverts every bit of count bytes from source into destination, which is
// either source itself or does not overlap it. A count outside 1 to 32767
// inverts nothing.
LK1_API void LkInvertBytes(void* destination, const void* source, long count) {
  if (count < 1 || count > kMaxInvert || !destination || !source) return;
  unsigned char* to = static_cast<unsigned char*>(destination);
  const unsigned char* from = static_cast<const unsigned char*>(source);
  for (long i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(~from[i]);
}
