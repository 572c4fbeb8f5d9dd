// Transfers (35), as lk1.h tells; they run on the caller's thread.
#include <iterator>

#include "failure.h"
#include "lk1.h"

namespace {

// SourceElement reads the buffer size from the low 16 bits of a long, so 0x10000 would arrive as
// 0.
constexpr long kMaxBuffer = 0xFFFF;

constexpr uint16_t kOpenLevels[] = {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE};
// The mirror image of kOpenLevels; the start index in Run relies on that order.
constexpr uint16_t kCloseLevels[] = {ZEF_DRV_EZONE, ZEF_DRV_EPAGE, ZEF_DRV_ESTACK};
constexpr int kLevels = static_cast<int>(std::size(kOpenLevels));

class Transfer {
 public:
  Transfer(const LkModuleRecord& first, void* buffer, long size) : first_(first), buffer_(buffer), size_(size) {}

  long Run() {
    long result = 0;
    int opened = 0;
    for (uint16_t code : kOpenLevels) {
      LkModuleRecord level{};  // the first module's record for the level; not needed here
      result = Send(code, 0, &level);
      if (result < 0) break;
      ++opened;
    }
    if (opened == kLevels) result = ReadWindow();
    // Closes only the levels that opened, innermost first: with 2 of 3 opened, i starts at 1 and
    // sends ZEF_DRV_EPAGE, then ZEF_DRV_ESTACK.
    for (int i = kLevels - opened; i < kLevels; ++i) {
      const long answer = Send(kCloseLevels[i], 0, nullptr);
      // Keeps the first failure, while the remaining levels are still closed.
      if (result >= 0 && answer < 0) result = answer;
    }
    return result < 0 ? result : 0;
  }

 private:
  long Send(uint16_t code, long p1, void* p2) { return first_.entry(first_.context, code, p1, p2); }

  long ReadWindow() {
    const long forwarded = Send(ZEF_DRV_FORWARD, 0, nullptr);
    if (forwarded < 0) return forwarded;
    for (;;) {
      const long answer = Send(ZEF_DRV_DATA, size_, buffer_);
      if (answer > 0) continue;
      // The end of the data comes as 0 or as a status with the code kNoMoreData; both count as
      // success.
      return (answer == 0 || lk::CodeOf(answer) == lk::kNoMoreData) ? 0 : answer;
    }
  }

  const LkModuleRecord first_;
  void* const buffer_;
  const long size_;
};

}  // namespace

LK1_API long LkRunTransfer(void* chainRecord, void* buffer, long size) {
  if (!chainRecord || !buffer || size < 1 || size > kMaxBuffer) return SDK_ERR_NOT_SUPPORTED;
  // A copy, so the run does not depend on the caller's record staying unchanged.
  const LkModuleRecord first = *static_cast<const LkModuleRecord*>(chainRecord);
  if (!first.entry || !first.context) return SDK_ERR_NOT_SUPPORTED;
  return Transfer(first, buffer, size).Run();
}
