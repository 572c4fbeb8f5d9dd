// The window, unit and orientation settings.
#include "framework/sdkwintags.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"

namespace {

constexpr uint16_t kNoNumber = 0;
constexpr long kBackWindow = -1;
constexpr long kBothSides = 0;
constexpr long kFrontWindow = 1;

// By orientation value, 1 first.
constexpr const char* kOrientationNames[] = {
    "Portrait",       "Landscape",       "180-Degrees",       "270-Degrees",
    "Top edge first", "Left edge first", "Bottom edge first", "Right edge first",
    "Top edge first", "Left edge first", "Bottom edge first", "Right edge first",
};

SDKTagBaseC& ScanOrientation(SDKDriverBaseC& d) {
  return SDKRequiredTag(d.GetOptionalTag(SDKOptionalTag::ScanOrientation));
}

SDKTagBaseC& DataOrientation(SDKDriverBaseC& d) {
  return SDKRequiredTag(d.GetOptionalTag(SDKOptionalTag::DataOrientation));
}

// 2- and 3-bit gray is never turned after scanning.
bool IsNeverTurned(SDKDriverBaseC& d) {
  const long bits = SDKRequiredTag(d.GetStartTag(SDKStartTag::BitsPerSample)).GetLong(0);
  return SDKRequiredTag(d.GetStartTag(SDKStartTag::SamplesPerPixel)).GetLong(0) == 1 && (bits == 2 || bits == 3);
}

// The largest and smallest item of a setting's choice.
std::pair<long, long> ItemSpan(SDKTagBaseC& tag) {
  // Item 0 seeds both ends and the others are compared in turn, so items may stand in any order; a
  // range from -1 to 1 gives {1, -1}.
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  long largest = choice->GetLong(0);
  long smallest = largest;
  for (long k = 1; k < choice->GetCount(); ++k) {
    largest = std::max(largest, choice->GetLong(k));
    smallest = std::min(smallest, choice->GetLong(k));
  }
  return {largest, smallest};
}

std::unique_ptr<SDKChoiceBaseC> CountRange(long first, long last, const SDKNumberListsC* lists) {
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(first), SDKRatC(last), SDKRatC(1), SDKRatC(first), 1, lists);
}

// Quarter turns from one orientation to the other, as 1 to 4. The mask also wraps negative
// differences: from 4 to 1 is -3, masked 1, result 2. Turn(Turn(s, d), d) gives back s for s from
// 1 to 4, which setting the feed orientation relies on.
long Turn(long from, long to) { return ((to - from) & 3) + 1; }

}  // namespace

void SDKSetOrientationPair(SDKDriverBaseC& driver, long i, long v) {
  DataOrientation(driver).SetLong(i, v);
  // This has to come last: without kitOrientation the data setting hands v on to the scan setting
  // unreduced, and this line brings it to 1 to 4, so that 6 ends as 2.
  ScanOrientation(driver).SetLong(0, ((v - 1) & 3) + 1);
}

const char* SDKOrientationName(SDKDriverBaseC& driver, long value) {
  if (value < 1 || value > static_cast<long>(std::size(kOrientationNames))) return nullptr;
  thread_local std::string text;
  return SDKFormatTranslated(driver, text, kOrientationNames[value - 1], {});
}

long SDKDriverBaseC::GetTotalOrientation() {
  return Turn(SDKValueOr(GetOptionalTag(SDKOptionalTag::ScanOrientation), 1),
              SDKValueOr(GetOptionalTag(SDKOptionalTag::DataOrientation), 1));
}

namespace {

// The orientation's name, or the value as a number outside the names.
const char* OrientationText(SDKTagBaseC& tag, long k, uint32_t mask) {
  const char* name = SDKOrientationName(tag.GetDriver(), tag.FreshChoice()->GetLong(k));
  // The qualified name picks the base class text; a plain call would reach the override that
  // called here and recurse without end.
  return name ? name : tag.SDKTagBaseC::GetChoiceText(k, mask);
}

}  // namespace

// ---- Window and sub-window ----

uint16_t SDKTagWindowC::GetNumber() {
  // Number 0 keeps the setting out of lookups by number, while GetTagByName still finds it.
  return GetDriver().GetCapabilities().sourceFlags & SDK_SOURCE_WINDOWS ? SDK_TAG_WINDOW : kNoNumber;
}

std::unique_ptr<SDKChoiceBaseC> SDKTagWindowC::CreateOwnChoice() {
  if (GetDriver().GetCapabilities().sourceFlags & SDK_SOURCE_WINDOWS)
    return std::make_unique<SDKChoiceRangeC>(SDKRatC(kBackWindow), SDKRatC(kFrontWindow), SDKRatC(1),
                                             SDKRatC(kBothSides), 1, GetValueLists());
  return std::make_unique<SDKChoiceOneLongC>(kBothSides);
}

void SDKTagWindowC::SetValue(long i, long v) {
  // The window is stored before the sub-window goes back to 0, so the reset already runs under the
  // new window.
  SetLongRaw(i, v);
  if (SDKTagBaseC* subWindow = GetDriver().GetOptionalTag(SDKOptionalTag::SubWindow)) subWindow->SetLong(0, 0);
}

const char* SDKTagWindowC::GetChoiceText(long k, uint32_t) {
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  const long v = choice->GetLong(k);
  thread_local std::string text;
  SDKDriverBaseC& d = GetDriver();
  // A choice of one item reads "Front" even when its value is 0, as for a source without windows,
  // so this test must stand before the one for "Both".
  if (choice->GetCount() == 1 || v == kFrontWindow) return SDKFormatTranslated(d, text, "Front", {});
  if (v == kBackWindow) return SDKFormatTranslated(d, text, "Back", {});
  if (v == kBothSides) return SDKFormatTranslated(d, text, "Both", {});
  if (v > kFrontWindow) return SDKFormatTranslated(d, text, "Front Window %d", {v});
  // Here v is -2 or less, and -2 reads "Back Window 2". Widening before the minus sign keeps the
  // smallest 32-bit value from overflowing.
  return SDKFormatTranslated(d, text, "Back Window %d", {-int64_t{v}});
}

const char* SDKTagSubWindowC::GetChoiceText(long k, uint32_t) {
  const long v = FreshChoice()->GetLong(k);
  thread_local std::string text;
  if (v == 0) return SDKFormatTranslated(GetDriver(), text, "Scan Area", {});
  return SDKFormatTranslated(GetDriver(), text, "Settings Area %d", {v});
}

// ---- Window counts ----

std::unique_ptr<SDKChoiceBaseC> SDKTagWindowCountFrontC::CreateOwnChoice() {
  SDKTagBaseC* window = GetDriver().GetWindowTag();
  // The largest window item is the highest front window: a choice up to 3 allows counts 1 to 3.
  // The floor of 1 keeps the range valid when that item is 0 or less.
  const long last = window ? std::max(ItemSpan(*window).first, 1L) : 1;
  return CountRange(1, last, GetValueLists());
}

std::unique_ptr<SDKChoiceBaseC> SDKTagWindowCountBackC::CreateOwnChoice() {
  SDKTagBaseC* window = GetDriver().GetWindowTag();
  // Back windows are negative, so the smallest item is negated: -2 allows counts 1 and 2.
  const long last = window ? std::max(-ItemSpan(*window).second, 1L) : 1;
  return CountRange(1, last, GetValueLists());
}

std::unique_ptr<SDKChoiceBaseC> SDKTagSubWindowCountC::CreateOwnChoice() {
  SDKTagBaseC* subWindow = GetDriver().GetOptionalTag(SDKOptionalTag::SubWindow);
  const long last = subWindow ? std::max(ItemSpan(*subWindow).first, 0L) : 0;
  return CountRange(0, last, GetValueLists());
}

// ---- Scan and data orientation ----

void SDKTagScanOrientationC::SetValue(long i, long v) {
  SetLongRaw(i, v);
  GetDriver().ResetAreaInchTags();
}

const char* SDKTagScanOrientationC::GetChoiceText(long k, uint32_t mask) { return OrientationText(*this, k, mask); }

std::unique_ptr<SDKChoiceBaseC> SDKTagDataOrientationC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  // The single item is what the scan setting holds at this moment, so a choice built earlier goes
  // stale when that setting changes.
  if (!d.GetCapabilities().kitOrientation || IsNeverTurned(d))
    return std::make_unique<SDKChoiceOneLongC>(ScanOrientation(d).GetLong(0));
  return std::make_unique<SDKComputedListLongC>(std::vector<SDKLongC>{1, 2}, 1, GetValueLists());
}

long SDKTagDataOrientationC::GetValue(long i) {
  SDKDriverBaseC& d = GetDriver();
  if (!d.GetCapabilities().kitOrientation) return ScanOrientation(d).GetLong(0);
  return GetLongRaw(i);
}

void SDKTagDataOrientationC::SetValue(long i, long v) {
  SDKDriverBaseC& d = GetDriver();
  if (!d.GetCapabilities().kitOrientation) {
    SDKTagBaseC& scan = ScanOrientation(d);
    // Only a differing value is passed on, because setting the scan orientation also resets the
    // area settings.
    if (scan.GetLong(i) != v) scan.SetLong(i, v);
  }
  SetLongRaw(i, v);
  d.ResetAreaInchTags();
}

const char* SDKTagDataOrientationC::GetChoiceText(long k, uint32_t mask) { return OrientationText(*this, k, mask); }

// ---- Page orientation ----

std::unique_ptr<SDKChoiceBaseC> SDKTagPageOrientationC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  std::vector<SDKLongC> items{1};
  if (d.GetCapabilities().kitOrientation || d.CanTurnPage()) items.push_back(2);
  return std::make_unique<SDKComputedListLongC>(std::move(items), 1, SDKNarrowingOf(&DataOrientation(d)));
}

long SDKTagPageOrientationC::GetValue(long i) { return DataOrientation(GetDriver()).GetLong(i); }

// The page value is read from the data orientation but written to both settings. Writing 2 makes
// data and scan 2, which puts the feed orientation back to 1, as Turn(2, 2) is 1.
void SDKTagPageOrientationC::SetValue(long i, long v) { SDKSetOrientationPair(GetDriver(), i, v); }

const char* SDKTagPageOrientationC::GetChoiceText(long k, uint32_t mask) { return OrientationText(*this, k, mask); }

void SDKTagPageOrientationC::ForEachShown(const std::function<void(SDKTagBaseC&)>& act) {
  act(DataOrientation(GetDriver()));
}

// ---- Feed orientation ----

std::unique_ptr<SDKChoiceBaseC> SDKTagFeedOrientationC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  if (IsNeverTurned(d)) return std::make_unique<SDKChoiceOneLongC>(1);
  const long data = DataOrientation(d).GetLong(0);
  const std::unique_ptr<SDKChoiceBaseC> scans = ScanOrientation(d).FreshChoice();
  // Turn answers 1 to 4, so slot 0 stays unused, and scan items that lead to the same turn merge.
  // With data 1, scan items 1 and 2 mark 1 and 4.
  bool marked[5] = {};
  for (long k = 0; k < scans->GetCount(); ++k) marked[Turn(scans->GetLong(k), data)] = true;
  std::vector<SDKLongC> items;
  for (long feed : {1, 2, 4, 3})
    if (marked[feed]) items.push_back(feed);
  return std::make_unique<SDKComputedListLongC>(std::move(items), GetValueLists());
}

long SDKTagFeedOrientationC::GetValue(long i) {
  SDKDriverBaseC& d = GetDriver();
  return Turn(ScanOrientation(d).GetLong(0), DataOrientation(d).GetLong(i));
}

void SDKTagFeedOrientationC::SetValue(long i, long v) {
  SDKDriverBaseC& d = GetDriver();
  // Solves the reading for the scan side and leaves data alone: with data 1, feed 4 stores scan 2,
  // and Turn(2, 1) reads back as 4.
  ScanOrientation(d).SetLong(0, Turn(v, DataOrientation(d).GetLong(i)));
}

void SDKTagFeedOrientationC::ForEachShown(const std::function<void(SDKTagBaseC&)>& act) {
  act(ScanOrientation(GetDriver()));
}

// ---- Total orientation ----

std::unique_ptr<SDKChoiceBaseC> SDKTagTotalOrientationC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const bool turns = d.CanTurnPage();
  // Feed can only be 1 in both cases, as without kitOrientation data follows scan. The totals with
  // feed 1 are 1 and 5.
  if (IsNeverTurned(d) || !d.GetCapabilities().kitOrientation) {
    if (!turns) return std::make_unique<SDKChoiceOneLongC>(1);
    return std::make_unique<SDKComputedListLongC>(std::vector<SDKLongC>{1, 5}, GetValueLists());
  }
  // Page 1 with feed 1 or 3, and page 2 with feed 2 or 4: the totals that leave the scan
  // orientation at 1 or 3. Total 6 is data 2 with feed 2, hence scan Turn(2, 2) = 1.
  if (!turns) return std::make_unique<SDKComputedListLongC>(std::vector<SDKLongC>{1, 3, 6, 8}, GetValueLists());
  return std::make_unique<SDKChoiceRangeC>(SDKRatC(1), SDKRatC(8), SDKRatC(1), SDKRatC(1), 1, GetValueLists());
}

long SDKTagTotalOrientationC::GetValue(long i) {
  SDKDriverBaseC& d = GetDriver();
  const long page = d.GetTagByName("PageOrientation")->GetLong(i);
  // Each page orientation spans four feed turns: page 2 with feed 3 is 4 + 3 = 7.
  return (page - 1) * 4 + d.GetTagByName("FeedOrientation")->GetLong(i);
}

void SDKTagTotalOrientationC::SetValue(long i, long v) {
  SDKDriverBaseC& d = GetDriver();
  SDKTagBaseC& page = *d.GetTagByName("PageOrientation");
  SDKTagBaseC& feed = *d.GetTagByName("FeedOrientation");
  // Page goes first because setting it also sets the scan side and so puts feed back to 1; the
  // other way round the feed part would be lost. Total 6 splits into page 9 / 4 = 2 and feed 9 % 4
  // + 1 = 2.
  page.SetLong(i, (v + 3) / 4);
  feed.SetLong(i, (v + 3) % 4 + 1);
}

void SDKTagTotalOrientationC::ForEachShown(const std::function<void(SDKTagBaseC&)>& act) {
  // The total stores nothing itself, so the two settings it is worked out from are passed on
  // instead.
  act(DataOrientation(GetDriver()));
  act(ScanOrientation(GetDriver()));
}
