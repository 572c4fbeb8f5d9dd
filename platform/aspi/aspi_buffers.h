// The transfer buffers of GetASPI32Buffer: page-aligned blocks up to a limit
// that a test can lower to play a manager that refuses large buffers.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>

#include "aspi/aspi.h"

namespace zefwin {

class AspiBuffers {
 public:
  static AspiBuffers& Instance();

  // Null when the size is 0 or above the limit, or memory runs out.
  BYTE* Allocate(uint32_t bytes, bool zeroFill);
  // False for a block this did not give, or gave and took back already.
  bool Free(BYTE* block);
  void SetLimit(uint32_t bytes);
  // The limit goes back to kDefaultAspiBufferLimit; granted blocks stay valid.
  void ResetLimit();

 private:
  AspiBuffers() = default;

  std::mutex lock_;  // guards both: any thread may ask or give back
  uint32_t limit_ = kDefaultAspiBufferLimit;
  std::set<BYTE*> granted_;
};

}  // namespace zefwin
