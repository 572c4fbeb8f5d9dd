// Range choices: items counted and computed from the minimum, maximum and
// step, and narrowed into a list of the kept values.
#include <cstdint>
#include <limits>

#include "include/sdk.h"
#include "include/sdkchoic.h"

namespace {

// A step of 0 spreads this many steps over the range.
constexpr long kStepsOfAnyStep = 1200;

}  // namespace

SDKChoiceRangeC::SDKChoiceRangeC(const SDKRatC& minimum, const SDKRatC& maximum, const SDKRatC& step,
                                 const SDKRatC& defaultValue, long defaultCount, const SDKNumberListsC* lists)
    : minimum_(minimum), maximum_(maximum), step_(step), default_(defaultValue), defaultCount_(defaultCount) {
  Restrict(lists);
}

long SDKChoiceRangeC::GetCount() const {
  if (narrowed_) return narrowed_->GetCount();
  if (step_.numerator == 0) return kStepsOfAnyStep + 1;
  const long steps = maximum_.Subtract(minimum_).Divide(step_).ToLong();
  // A maximum below the minimum leaves no items; a count beyond 32 bits
  // stays at the largest.
  if (steps < 0) return 0;
  return steps == std::numeric_limits<int32_t>::max() ? steps : steps + 1;
}

SDKRatC SDKChoiceRangeC::GetRat(long i) const {
  if (narrowed_) return narrowed_->GetRat(i);
  if (IsStepIndex(i)) return step_;
  return ValueAt(ItemPosition(i, GetCount()));
}

SDKRatC SDKChoiceRangeC::ValueAt(long k) const {
  if (step_.numerator == 0)
    return minimum_.Add(maximum_.Subtract(minimum_).Multiply(SDKRatC(k, kStepsOfAnyStep)));
  if (step_.denominator == 1 && minimum_.denominator == 1) {
    // Whole-number stepping; the item lies within the range, so it fits.
    const int64_t value = int64_t{step_.numerator} * k + minimum_.numerator;
    return SDKRatC(static_cast<long>(value));
  }
  return minimum_.Add(step_.Multiply(SDKRatC(k)));
}

void SDKChoiceRangeC::Restrict(const SDKNumberListsC* lists) {
  if (!lists || lists->IsEmpty()) return;
  const long count = GetCount();
  if (count <= 0 || count > SDK_MAX_NARROWED_RANGE) return;
  std::vector<SDKRatC> kept;
  bool defaultKept = false;
  for (long k = 0; k < count; ++k) {
    const SDKRatC value = ValueAt(k);
    if (!lists->Keeps(value)) continue;
    kept.push_back(value);
    if (value == default_) defaultKept = true;
  }
  if (kept.empty()) kept.push_back(ValueAt(count / 2));
  if (!defaultKept) default_ = kept.front();
  narrowed_ = std::make_unique<SDKChoiceListRatC>(std::move(kept), default_);
}
