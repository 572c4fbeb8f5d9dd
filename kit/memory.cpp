// Memory blocks (1 and 3) and buffers (2 and 4). Both come from one heap and
// are zero-filled, so the flag (1: zero-filled) needs nothing more, and
// either release takes either. A failed allocation answers null, which every
// caller tests.
#include <atomic>
#include <cstdlib>

#include "lk1.h"

namespace {

// Successful allocations left before the failure switch makes every
// allocation fail; -1 while the switch is off. Any thread allocates, so it is
// atomic.
std::atomic<long> successes_left{-1};

bool AllocationAllowed() {
  long left = successes_left.load();
  while (left >= 0) {
    if (left == 0) return false;
    if (successes_left.compare_exchange_weak(left, left - 1)) break;
  }
  return true;
}

void* Allocate(long size) {
  if (size < 0 || !AllocationAllowed()) return nullptr;
  return std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1);
}

}  // namespace

LK1_API void* LkAllocBlock(long size, long /*flag*/) { return Allocate(size); }
LK1_API void* LkAllocBuffer(long size, long /*flag*/) { return Allocate(size); }
LK1_API void LkFreeBlock(void* block) { std::free(block); }
LK1_API void LkFreeBuffer(void* buffer) { std::free(buffer); }

LK1_API void LkFailAllocationsAfter(long successes) { successes_left.store(successes < 0 ? -1 : successes); }
