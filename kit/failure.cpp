/*
 * Converts between plain failure codes and statuses that also carry a module id.
 */
#include "failure.h"

#include "win32/memory.h"

namespace lk {

void CountAllocation() {
  if (zefwin::AllocationMustFail()) throw std::bad_alloc();
}

long Status(long answer, uint16_t moduleId) {
  if (answer >= 0 || !SDKIsPlainCode(answer)) return answer;
  // For module 5, -4501 (0xFFFFEE6B) becomes 0xEE6B0005, which is still negative.
  return static_cast<long>((static_cast<uint32_t>(answer) << 16) | moduleId);
}

long CodeOf(long answer) {
  if (answer >= 0) return 0;
  return SDKIsPlainCode(answer) ? answer : SDKStatusCode(answer);
}

}  // namespace lk
