// List choices of whole numbers, rationals and text items, and their
// narrowing against a tag's value lists.
#include <cstring>

#include "include/sdkchoic.h"
#include "include/sdk.h"

// Narrows the items to those the lists keep, in their original order, and then makes sure the
// default is one of them.
template <class T>
template <class Lists, class AsListValue>
void SDKChoiceListC<T>::Restrict(const Lists* lists, AsListValue asListValue) {
  // Without wishes there is nothing to narrow, and an empty list has no
  // middle item to fall back on.
  if (!lists || lists->IsEmpty() || items_.empty()) return;
  std::vector<T> kept;
  bool defaultKept = false;
  for (const T& item : items_) {
    // The conversion gives each item the type the lists compare.
    if (!lists->Keeps(asListValue(item))) continue;
    kept.push_back(item);
    if (item == default_) defaultKept = true;
  }
  // A choice never ends up empty: if all of four items are refused, index 4 / 2 = 2 keeps the
  // third, which also becomes the default.
  if (kept.empty()) kept.push_back(items_[items_.size() / 2]);
  // This also replaces a default that was not among the items to begin with. It must run before
  // the move below empties kept.
  if (!defaultKept) default_ = kept.front();
  // Replaced only after the loop, since items_ may already view owned_; items_ must then be
  // pointed at the new storage.
  owned_ = std::move(kept);
  items_ = owned_;
}

SDKChoiceListLongC::SDKChoiceListLongC(std::span<const SDKLongC> items, long defaultValue,
                                       const SDKNumberListsC* lists)
    : SDKChoiceListC(items, defaultValue) {
  // Number lists hold rationals, so whole numbers are converted for the comparison.
  Restrict(lists, [](const SDKLongC& v) { return SDKRatC(v); });
}

SDKChoiceListRatC::SDKChoiceListRatC(std::span<const SDKRatC> items, long defaultNumerator,
                                     long defaultDenominator, const SDKNumberListsC* lists)
    : SDKChoiceListC(items, SDKRatC(defaultNumerator, defaultDenominator)) {
  Restrict(lists, [](const SDKRatC& v) { return v; });
}

SDKChoiceListRatC::SDKChoiceListRatC(std::vector<SDKRatC> items, const SDKRatC& defaultValue)
    : SDKChoiceListC(std::move(items), defaultValue) {}

SDKChoiceListAsciiC::SDKChoiceListAsciiC(std::span<const SDKAsciiChoiceItemC> items,
                                         const SDKAsciiChoiceItemC& defaultItem, const SDKTextListsC* lists)
    : SDKChoiceListC(items, defaultItem) {
  Restrict(lists, [](const SDKAsciiChoiceItemC& v) { return v; });
}

long SDKChoiceListAsciiC::GetTextLength(long i) const {
  if (i < 0 || i >= GetCount()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<long>(strlen(Item(i).Text()));
}

// Counts the terminating null, so "A4" gives 3.
long SDKChoiceListAsciiC::GetDefaultCount() const { return static_cast<long>(strlen(default_.Text())) + 1; }

// Looks the text up by exact, case-sensitive match, null counting as empty, and answers the first
// hit's two numbers. No match gives 0 for both, so an item whose first is 0 cannot be told from a
// miss.
long SDKChoiceListAsciiC::FindText(const char* text, long* second) const {
  const char* wanted = text ? text : "";
  for (const SDKAsciiChoiceItemC& item : items_) {
    if (strcmp(item.Text(), wanted) != 0) continue;
    if (second) *second = item.second;
    return item.first;
  }
  if (second) *second = 0;
  return 0;
}
