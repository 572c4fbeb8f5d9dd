// "Kotrun.dll": opens and closes speck-filter processors.
#include <algorithm>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "entries.h"
#include "kotrun_processor.h"

namespace {

using maker::KotrunDespeckler;

// The processors open in this process. Locked: two drivers in one process
// may open and close processors from different threads.
std::mutex openLock;
// Owns the processors. Callers hold plain pointers, which stay good when the vector grows because
// only the unique_ptrs move.
std::vector<std::unique_ptr<KotrunDespeckler>> openProcessors;

}  // namespace

int32_t IMGFLT_InitDDEBin(const maker::GeometryRecord* geometry, const maker::ScanRecord* scan,
                          maker::KotrunProcessor** processor) {
  if (!geometry || !scan || !processor) return maker::kKotrunBadParameter;
  if (const int32_t result = KotrunDespeckler::CheckGeometry(*geometry, *scan); result != maker::kKotrunOk) {
    return result;
  }
  try {
    auto opened = std::make_unique<KotrunDespeckler>(
        maker::PlaneShape{geometry->inputWidth, geometry->inputLength, geometry->inputBytesPerLine});
    std::lock_guard lock(openLock);
    // If the list cannot grow, opened still owns the processor and frees it, and *processor is not
    // written.
    openProcessors.push_back(std::move(opened));
    *processor = openProcessors.back().get();
  } catch (const std::bad_alloc&) {
    return maker::kKotrunNoMemory;
  }
  return maker::kKotrunOk;
}

int32_t IMGFLT_CloseDDEBin(maker::KotrunProcessor* processor) {
  // Declared outside the locked block, so the processor is destroyed after the lock is released.
  // The lock does not cover Process, so no call of it may still be running on this processor.
  std::unique_ptr<KotrunDespeckler> closing;
  {
    std::lock_guard lock(openLock);
    auto found = std::find_if(openProcessors.begin(), openProcessors.end(),
                              [processor](const auto& open) { return open.get() == processor; });
    // Only addresses are compared, so a pointer that is not in the list is never followed.
    if (found == openProcessors.end()) return maker::kKotrunInternal;
    closing = std::move(*found);
    openProcessors.erase(found);
  }
  return maker::kKotrunOk;
}
