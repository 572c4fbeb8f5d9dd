// The handlers of the host's tag messages: reads, writes, defaults and the
// save stacks, by tag number.
#include <algorithm>

#include "framework/sdkdrvr.h"

namespace {

constexpr long kFirstFrontWindow = 1;
constexpr long kFirstBackWindow = -1;

// Runs `op` on every tag; an error of one tag does not stop the others.
template <class Op>
void ForEachTagOnItsOwn(const std::vector<SDKTagEntry>& tags, Op op) {
  for (const SDKTagEntry& entry : tags) {
    try {
      op(*entry.tag);
    } catch (const SDKErrorC&) {
      // That tag had nothing to act on (an empty save stack); the next follows.
    }
  }
}

}  // namespace

long SDKDriverBaseC::GetLong(uint16_t lo, uint16_t index) {
  if (lo == 0) return GetNumberedTag(index);
  return GetTag(lo)->GetLong(index);
}

SDKRatC SDKDriverBaseC::GetRational(uint16_t lo, uint16_t index) {
  SDKRatC value;
  GetTag(lo)->GetRat(value, index);
  return value;
}

long SDKDriverBaseC::GetLength(uint16_t lo) {
  if (lo == 0) return CountNumberedTags();
  return GetTag(lo)->GetCount();
}

uint16_t SDKDriverBaseC::GetType(uint16_t lo) { return static_cast<uint16_t>(GetTag(lo)->GetType()); }

long SDKDriverBaseC::GetLongDef(uint16_t lo, uint16_t k) { return GetTag(lo)->GetDefaultLong(k); }

SDKRatC SDKDriverBaseC::GetRationalDef(uint16_t lo, uint16_t k) {
  SDKRatC value;
  GetTag(lo)->GetDefaultRat(value, k);
  return value;
}

void SDKDriverBaseC::SelectFirstBackWindow() { windowTag_->SetLong(0, kFirstBackWindow); }

void SDKDriverBaseC::SelectFirstFrontWindow() { windowTag_->SetLong(0, kFirstFrontWindow); }

// A value the host sets for the first front window also becomes the value
// of the first back window.
template <class Write>
void SDKDriverBaseC::WriteForHost(SDKTagBaseC& tag, Write write) {
  write();
  if (!windowTag_ || windowTag_->GetLong(0) != kFirstFrontWindow) return;
  const std::span<const SDKIndexDescriptor> table = tag.GetIndexTable();
  const bool hasBackWindows = std::any_of(table.begin(), table.end(), [this](const SDKIndexDescriptor& d) {
    return d.tag == windowTag_ && d.first < 0;
  });
  if (!hasBackWindows) return;
  SelectFirstBackWindow();
  try {
    write();
  } catch (...) {
    SelectFirstFrontWindow();
    throw;
  }
  SelectFirstFrontWindow();
}

void SDKDriverBaseC::SetLong(uint16_t lo, uint16_t index, long value) {
  SDKTagBaseC* tag = FindTag(lo);
  if (tag) WriteForHost(*tag, [&] { tag->SetLong(index, value); });
}

void SDKDriverBaseC::SetRational(uint16_t lo, uint16_t index, const long* pair) {
  SDKTagBaseC* tag = FindTag(lo);
  if (!tag) return;
  if (!pair) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const SDKRatC value(pair[0], pair[1]);
  WriteForHost(*tag, [&] { tag->SetRat(index, value.numerator, value.denominator); });
}

void SDKDriverBaseC::SetLength(uint16_t lo, long count) {
  if (SDKTagBaseC* tag = FindTag(lo)) tag->SetCount(count);
}

void SDKDriverBaseC::SetDefault(uint16_t lo) {
  if (lo == 0) {
    for (const SDKTagEntry& entry : tags_) entry.tag->SetDefault();
  } else if (SDKTagBaseC* tag = FindTag(lo)) {
    tag->SetDefault();
  }
}

void SDKDriverBaseC::SaveValue(uint16_t lo) {
  if (lo == 0)
    ForEachTagOnItsOwn(tags_, [](SDKTagBaseC& tag) { tag.SaveValue(); });
  else
    GetTag(lo)->SaveValue();
}

void SDKDriverBaseC::RestoreValue(uint16_t lo) {
  if (lo == 0)
    ForEachTagOnItsOwn(tags_, [](SDKTagBaseC& tag) { tag.RestoreValue(); });
  else
    GetTag(lo)->RestoreValue();
}

void SDKDriverBaseC::FlushValue(uint16_t lo) {
  if (lo == 0)
    ForEachTagOnItsOwn(tags_, [](SDKTagBaseC& tag) { tag.FlushValue(); });
  else
    GetTag(lo)->FlushValue();
}
