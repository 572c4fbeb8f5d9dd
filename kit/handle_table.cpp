#include "handle_table.h"

#include <atomic>
#include <cstdint>

namespace lk {

long NextHandle() {
  // Taken by every thread that makes an object: atomic. The count wraps
  // within 31 bits and skips 0.
  static std::atomic<uint32_t> count{0};
  for (;;) {
    const uint32_t handle = (count.fetch_add(1) + 1) & 0x7FFFFFFFu;
    if (handle) return static_cast<long>(handle);
  }
}

}  // namespace lk
