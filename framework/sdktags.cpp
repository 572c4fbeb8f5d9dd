// The tag base: registration, the index table and entry selection, the
// window rules, defaults and the conveniences over value 0.
#include "include/sdktags.h"

#include <cstdint>
#include <cstring>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"

SDKTagBaseC::SDKTagBaseC(SDKDriverBaseC& driver) : driver_(driver) { driver_.AddTag(this); }

SDKTagBaseC::~SDKTagBaseC() = default;

void SDKTagBaseC::Init() {
  const std::span<const char* const> names = GetIndexTags();
  if (names.size() > SDK_MAX_INDEX_TAGS) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  std::vector<SDKIndexDescriptor> table;
  long entries = 1;
  bool byWindow = false;
  for (const char* name : names) {
    SDKTagBaseC* indexTag = driver_.GetTagByName(name);
    const std::unique_ptr<SDKChoiceBaseC> choice = indexTag->FreshChoice();
    const long first = choice->GetLong(SDK_ITEM_FIRST);
    const int64_t radix = int64_t{choice->GetLong(SDK_ITEM_LAST)} - first + 1;
    // An index tag must span at least one value, and the entries of all
    // combinations must stay countable.
    if (radix < 1 || entries * radix > SDK_MAX_VALUE_COUNT) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    entries *= static_cast<long>(radix);
    const SDKIndexDescriptor d{static_cast<long>(radix), first, choice->GetCount(), indexTag};
    if (indexTag->GetNumber() == SDK_TAG_WINDOW) byWindow = true;
    table.push_back(d);
  }
  indexTable_ = std::move(table);
  entryCount_ = entries;
  indexedByWindow_ = byWindow;
}

long SDKTagBaseC::GetEntryIndex() {
  long entry = 0;
  for (size_t k = indexTable_.size(); k-- > 0;) {
    const SDKIndexDescriptor& d = indexTable_[k];
    const long digit = d.tag->GetLong(0) - d.first;
    // A raw write can leave an index tag outside its span: such a value
    // selects no stored entry.
    if (digit < 0 || digit >= d.radix) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    entry = entry * d.radix + digit;
  }
  return entry;
}

bool SDKTagBaseC::IsWindowShared() {
  SDKTagBaseC* window = driver_.GetWindowTag();
  return indexedByWindow_ && window && window->GetLong(0) == 0;
}

bool SDKTagBaseC::IsReadOnly() {
  SDKTagBaseC* window = driver_.GetWindowTag();
  return !indexedByWindow_ && window && window->GetLong(0) != 0;
}

bool SDKTagBaseC::IsDisabledNow() { return !driver_.IsAllValuesMode() && !IsEnabled(); }

std::unique_ptr<SDKChoiceBaseC> SDKTagBaseC::FreshChoice() {
  std::unique_ptr<SDKChoiceBaseC> choice = CreateChoice();
  if (!choice) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return choice;
}

long SDKTagBaseC::GetDefaultLong(uint16_t k) { return FreshChoice()->GetDefaultLong(k); }

void SDKTagBaseC::GetDefaultRat(SDKRatC& out, uint16_t k) { out = FreshChoice()->GetDefaultRat(k); }

long SDKTagBaseC::GetDefaultCount() { return FreshChoice()->GetDefaultCount(); }

void SDKTagBaseC::GetDefaultAscii(uint16_t size, char* buffer) {
  if (size == 0) return;
  CopyStringBounded(buffer, FreshChoice()->GetDefaultText(), size);
}

void SDKTagBaseC::SetDefault() {
  const SDKAllValuesScopeC allValues(driver_);
  try {
    SDKTagIndexIterC(*this, SDKTagIndexIterC::kEveryCombination).ForEachApplyDefaults();
  } catch (const SDKErrorC&) {
    // A default that cannot be applied leaves the entries done so far; the
    // start and the host's default message go on with the other tags.
  }
}

SDKRatC SDKTagBaseC::GetRat() {
  SDKRatC value;
  GetRat(value, 0);
  return value;
}

void SDKTagBaseC::SetLongAll(long v) {
  const long count = GetCount();
  for (long i = 0; i < count; ++i) SetLong(i, v);
}

void SDKTagBaseC::SetRatAll(long numerator, long denominator) {
  const long count = GetCount();
  for (long i = 0; i < count; ++i) SetRat(i, numerator, denominator);
}
