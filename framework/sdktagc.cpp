// Typed tags: the live and snapshot banks, their save stacks, raw access to
// the values of the current entry, and the typed choices and defaults.
#include <cstring>
#include <utility>

#include "framework/sdkdrvr.h"
#include "include/sdk.h"
#include "include/sdktags.h"

// Keeps a tag's values in banks of entries, each entry holding a run of values. A value access
// narrows down in steps: SelectedBank picks the live or snapshot bank by thread, CurrentEntry
// picks the entry by GetEntryIndex, and ValueAt picks the value. Init must come first, since
// without a live bank the selection and the snapshot throw SDK_ERR_OUT_OF_ORDER. The typed classes
// below build their choices on this storage and fill an entry from its choice's defaults.
template <class T>
void SDKTagC<T>::Init() {
  SDKTagBaseC::Init();
  // Every fresh entry holds one fresh value.
  live_ = std::make_unique<Bank>(static_cast<size_t>(GetEntryCount()), Entry(1));
}

template <class T>
void SDKTagC<T>::SnapshotValues() {
  if (!live_) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  // Replaces an earlier snapshot whole. The saved snapshot banks are not touched here;
  // DropSnapshot empties them.
  snapshot_ = std::make_unique<Bank>(*live_);
}

template <class T>
void SDKTagC<T>::DropSnapshot() {
  snapshot_.reset();
  // Banks saved from this snapshot must go with it, or a later restore could bring back values of
  // a former scan. The live stack stays.
  snapshotSaved_.clear();
}

// The scan-side thread of a scanning driver works on the snapshot; every
// other thread, and the scan side outside a scan, on the live bank.
template <class T>
bool SDKTagC<T>::UsesSnapshot() const {
  const SDKDriverBaseC& driver = GetDriver();
  // Without a snapshot even the scan thread falls back to the live bank.
  return snapshot_ && driver.IsScanning() && driver.IsScanThreadCurrent();
}

template <class T>
typename SDKTagC<T>::Bank& SDKTagC<T>::SelectedBank() {
  if (UsesSnapshot()) return *snapshot_;
  if (!live_) SDKThrow(SDK_ERR_OUT_OF_ORDER);  // not initialised yet
  return *live_;
}

template <class T>
std::vector<typename SDKTagC<T>::Bank>& SDKTagC<T>::SelectedStack() {
  // Uses the same test as SelectedBank, so a bank saved from the snapshot is never restored into
  // the live one.
  return UsesSnapshot() ? snapshotSaved_ : liveSaved_;
}

template <class T>
void SDKTagC<T>::SaveValue() {
  // Saves all entries, not just the current one. Copying first lets an uninitialised tag throw
  // before the stack changes.
  Bank copy = SelectedBank();
  SelectedStack().push_back(std::move(copy));
}

template <class T>
void SDKTagC<T>::RestoreValue() {
  std::vector<Bank>& stack = SelectedStack();
  if (stack.empty()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Saves nest: after saving A and then B, the first restore brings back B and the second A.
  SelectedBank() = std::move(stack.back());
  stack.pop_back();
}

template <class T>
void SDKTagC<T>::FlushValue() {
  std::vector<Bank>& stack = SelectedStack();
  if (stack.empty()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Forgets the latest save and leaves the present values alone.
  stack.pop_back();
}

template <class T>
void SDKTagC<T>::SetCount(long n) {
  // A count of 0 is allowed and leaves the entry empty, after which ValueAt throws for every
  // index.
  if (n < 0 || n > SDK_MAX_VALUE_COUNT) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  CurrentEntry().resize(static_cast<size_t>(n));
}

template <class T>
typename SDKTagC<T>::Entry& SDKTagC<T>::CurrentEntry() {
  Bank& bank = SelectedBank();
  const long entry = GetEntryIndex();
  if (entry < 0 || static_cast<size_t>(entry) >= bank.size()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return bank[static_cast<size_t>(entry)];
}

template <class T>
T& SDKTagC<T>::ValueAt(long i) {
  Entry& entry = CurrentEntry();
  if (i < 0 || static_cast<size_t>(i) >= entry.size()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // The reference holds only until the entry is resized or its bank replaced.
  return entry[static_cast<size_t>(i)];
}

// The member templates are defined in this source file, so a further value type needs its own line
// here to link.
template class SDKTagC<SDKLongC>;
template class SDKTagC<SDKRatC>;
template class SDKTagC<SDKAsciiC>;

// ---- Whole numbers ----

std::unique_ptr<SDKChoiceBaseC> SDKTagLongC::CreateChoice() {
  return std::make_unique<SDKChoiceAnyLongC>(*this, GetValue(0), 1);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagLongC::CreateDisabledChoice() {
  return std::make_unique<SDKChoiceOneLongC>(GetDisabledLong());
}

long SDKTagLongC::GetDisabledLong() {
  SDKLongC value;
  GetDisabledValue(value);
  return value;
}

void SDKTagLongC::ApplyEntryDefaults() {
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  const long count = choice->GetDefaultCount();
  // Sizes the entry before the values are written, as ValueAt refuses an index beyond the count.
  SetCount(count);
  for (long k = 0; k < count; ++k) SetLong(k, choice->GetDefaultLong(k));
}

// ---- Rationals ----

void SDKTagRatC::SetRatRaw(long i, long numerator, long denominator) {
  SDKRatC& value = ValueAt(i);
  // Stores the pair as given, even with a denominator of 0, which ForceRat reads as 1.
  value.numerator = numerator;
  value.denominator = denominator;
}

std::unique_ptr<SDKChoiceBaseC> SDKTagRatC::CreateChoice() {
  SDKRatC value;
  GetRatValue(value, 0);
  return std::make_unique<SDKChoiceAnyRatC>(*this, value, 1);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagRatC::CreateDisabledChoice() {
  SDKRatC value;
  GetDisabledRat(value);
  return std::make_unique<SDKChoiceOneRatC>(value);
}

void SDKTagRatC::ApplyEntryDefaults() {
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  const long count = choice->GetDefaultCount();
  SetCount(count);
  for (long k = 0; k < count; ++k) {
    const SDKRatC value = choice->GetDefaultRat(k);
    SetRat(k, value.numerator, value.denominator);
  }
}

// ---- Texts ----

const char* SDKTagAsciiC::GetAsciiRaw() {
  Entry& entry = CurrentEntry();
  return entry.empty() ? "" : entry.front().Text();
}

void SDKTagAsciiC::SetAsciiRaw(const char* text) {
  Entry& entry = CurrentEntry();
  // A count of 0 may have emptied the entry, and front() needs a value to exist.
  if (entry.empty()) entry.resize(1);
  entry.front() = text;
}

// Counts characters plus the terminating zero, not stored values: "abc" gives 4 and an empty text
// 1.
long SDKTagAsciiC::GetCount() { return static_cast<long>(strlen(GetAscii())) + 1; }

std::unique_ptr<SDKChoiceBaseC> SDKTagAsciiC::CreateChoice() {
  return std::make_unique<SDKChoiceAnyAsciiC>(*this, GetAsciiValue(), 1);
}

std::unique_ptr<SDKChoiceBaseC> SDKTagAsciiC::CreateDisabledChoice() {
  return std::make_unique<SDKChoiceOneAsciiC>(GetDisabledAscii());
}

// The temporary choice lives until the whole statement ends, so its text is still there while
// SetAscii runs.
void SDKTagAsciiC::ApplyEntryDefaults() { SetAscii(FreshChoice()->GetDefaultText()); }
