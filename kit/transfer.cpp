// Transfers (35): the runtime plays the host of a module chain. Through the
// record it is given (a kit element, or a driver's own chain record, whose
// routing function reaches the driver's entry), it opens a stack, a page
// and a zone (ZEF_DRV_NSTACK, _NPAGE, _NZONE), sends ZEF_DRV_FORWARD, reads
// the window with ZEF_DRV_DATA into the buffer until the first module has no
// more (-4522, plain or as a status, or 0 bytes), and ends the levels it
// opened (ZEF_DRV_EZONE, _EPAGE, _ESTACK). What the modules pass on reaches
// the next module of each as host messages; the bytes read stay in the
// buffer only until the next read. Answers 0, or the first failure: a
// module's answer as it was given, or -4501 for a missing record or buffer
// or a size outside 1 to 65535 (the byte count of ZEF_DRV_DATA is 16 bits).
// Runs on the caller's thread.
#include <iterator>

#include "failure.h"
#include "lk1.h"

namespace {

constexpr long kMaxBuffer = 0xFFFF;

constexpr uint16_t kOpenLevels[] = {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE};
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
    for (int i = kLevels - opened; i < kLevels; ++i) {
      const long answer = Send(kCloseLevels[i], 0, nullptr);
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
  const LkModuleRecord first = *static_cast<const LkModuleRecord*>(chainRecord);
  if (!first.entry || !first.context) return SDK_ERR_NOT_SUPPORTED;
  return Transfer(first, buffer, size).Run();
}
