// The index combination iterator. Index tags are set through their public
// SetLong, so a disabled index tag follows only in all-values mode: the
// callers that walk every combination set that mode.
#include "include/sdktags.h"

void SDKTagIndexIterC::StartAt(size_t k) {
  const std::span<const SDKIndexDescriptor> table = tag_.GetIndexTable();
  for (; k < table.size(); ++k) {
    saved_[k] = table[k].tag->GetLong(0);
    if (remembered_ <= k) remembered_ = k + 1;
    position_[k] = 0;
    SetToPosition(k);
  }
}

void SDKTagIndexIterC::SetToPosition(size_t k) {
  SDKTagBaseC& indexTag = *tag_.GetIndexTable()[k].tag;
  const long item = indexTag.FreshChoice()->GetLong(position_[k]);
  indexTag.SetLong(0, item);
}

void SDKTagIndexIterC::PutBack() {
  const std::span<const SDKIndexDescriptor> table = tag_.GetIndexTable();
  for (size_t k = 0; k < remembered_; ++k) table[k].tag->SetLong(0, saved_[k]);
}

void SDKTagIndexIterC::Begin() {
  if (Walks()) StartAt(0);
}

bool SDKTagIndexIterC::Next() {
  if (!Walks()) return false;
  const std::span<const SDKIndexDescriptor> table = tag_.GetIndexTable();
  for (size_t k = table.size(); k-- > 0;) {
    if (++position_[k] < table[k].itemCount) {
      SetToPosition(k);
      StartAt(k + 1);
      return true;
    }
    table[k].tag->SetLong(0, saved_[k]);
  }
  return false;
}

void SDKTagIndexIterC::ForEach(const std::function<void()>& visit) {
  try {
    Begin();
    do {
      visit();
    } while (Next());
  } catch (...) {
    PutBack();
    throw;
  }
}
