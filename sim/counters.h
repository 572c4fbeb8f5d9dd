// The consumable counters a scanner keeps, reported by RESA.
#pragma once

#include <cstdint>

namespace krvsim {

// A counter is reported in seven decimal digits; it stops at the largest.
inline constexpr uint32_t kMaxCounter = 9999999;

struct Counters {
  uint32_t glass = 0;    // pages scanned on the flatbed
  uint32_t simplex = 0;  // sheets fed for one side
  uint32_t duplex = 0;   // sheets fed for both sides
  uint32_t roller = 0;   // sheets through the feed roller since its reset
  bool operator==(const Counters&) const = default;
};

inline void Count(uint32_t& counter) {
  if (counter < kMaxCounter) ++counter;
}

}  // namespace krvsim
