// The tag registry: every tag of the driver in construction order, found by
// host number and by name, and the operations that walk all tags.
#include <atomic>

#include "framework/sdkdrvr.h"

namespace {

// Index of the entry found last. Shared by every driver of the module and
// written by whichever thread looks a tag up, hence atomic; it is only a
// hint, trusted after the entry it names has been compared.
std::atomic<long> lookupCache{0};

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsFolded(const char* a, const char* b) {
  for (; *a && FoldCase(*a) == FoldCase(*b); ++a, ++b) {
  }
  return FoldCase(*a) == FoldCase(*b);
}

}  // namespace

void SDKDriverBaseC::AddTag(SDKTagBaseC* tag) { tags_.push_back(SDKTagEntry{tag, 0}); }

SDKTagBaseC* SDKDriverBaseC::GetTag(uint16_t number) {
  const long cached = lookupCache.load(std::memory_order_relaxed);
  if (number != 0 && cached >= 0 && static_cast<size_t>(cached) < tags_.size() && tags_[cached].number == number)
    return tags_[cached].tag;
  for (size_t i = 0; i < tags_.size(); ++i) {
    if (number != 0 && tags_[i].number == number) {
      lookupCache.store(static_cast<long>(i), std::memory_order_relaxed);
      return tags_[i].tag;
    }
  }
  SDKThrow(SDK_ERR_NO_SUCH_TAG);
}

// Number 0 is what hidden entries carry: it names no tag.
SDKTagBaseC* SDKDriverBaseC::FindTag(uint16_t number) const {
  if (number == 0) return nullptr;
  for (const SDKTagEntry& entry : tags_)
    if (entry.number == number) return entry.tag;
  return nullptr;
}

SDKTagBaseC* SDKDriverBaseC::GetTagByName(const char* name) const {
  SDKTagBaseC* tag = FindTagByName(name);
  if (!tag) SDKThrow(SDK_ERR_NO_SUCH_TAG);
  return tag;
}

SDKTagBaseC* SDKDriverBaseC::FindTagByName(const char* name) const {
  if (!name) return nullptr;
  for (const SDKTagEntry& entry : tags_)
    if (EqualsFolded(entry.tag->GetName(), name)) return entry.tag;
  return nullptr;
}

long SDKDriverBaseC::CountNumberedTags() const {
  long count = 0;
  for (const SDKTagEntry& entry : tags_)
    if (entry.number != 0) ++count;
  return count;
}

uint16_t SDKDriverBaseC::GetNumberedTag(long i) const {
  for (const SDKTagEntry& entry : tags_)
    if (entry.number != 0 && i-- == 0) return entry.number;
  SDKThrow(SDK_ERR_NOT_SUPPORTED);
}

void SDKDriverBaseC::SnapshotAllTags() {
  for (const SDKTagEntry& entry : tags_) entry.tag->SnapshotValues();
}

void SDKDriverBaseC::DropAllTagSnapshots() {
  for (const SDKTagEntry& entry : tags_) entry.tag->DropSnapshot();
}

void SDKDriverBaseC::SuspendTagCache() {
  for (const SDKTagEntry& entry : tags_) entry.tag->SetCacheEnabled(false);
  tagCacheOn_ = false;
}

void SDKDriverBaseC::ResumeTagCache() {
  for (const SDKTagEntry& entry : tags_) {
    entry.tag->SetCacheEnabled(true);
    entry.tag->InvalidateCache();
  }
  tagCacheOn_ = true;
}
