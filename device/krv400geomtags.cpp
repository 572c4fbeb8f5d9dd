// The rules of the page geometry settings.
#include "device/krv400geomtags.h"

#include <span>
#include <string_view>
#include <vector>

#include "device/krv400.h"
#include "framework/sdkcaps.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkstdtags.h"
#include "framework/sdktext.h"

namespace {

// Decides which page sizes, resolutions and orientations the settings offer, and what the scan
// area shows while it is disabled. The choices are built from the driver's present state: the
// source picked by ScanType, the Crop setting, the device's capabilities and a flag for a
// simulated device. KRV400SourceLimits gives the page size, custom size and resolution choices one
// common view of the source. Some calls also write: building the page sizes sets the kit's maximum
// width and length, and setting the page orientation changes the feed orientation.
const SDKLongC kAllTurns[] = {1, 2, 3, 4};
const SDKLongC kHalfTurn[] = {1, 3};
const SDKLongC kPageTurn[] = {1, 2};
const SDKLongC kNoTurn[] = {1};

}  // namespace

// The two capabilities are independent, so their four combinations pick one of the four lists. The
// default, 1, is in each of them. The lists have static storage, so the span stays valid after
// this returns.
std::unique_ptr<SDKChoiceBaseC> KRV400ScanOrientationTagC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const bool kitTurns = d.GetCapabilities().kitOrientation;
  const bool pageTurns = d.CanTurnPage();
  std::span<const SDKLongC> items = kNoTurn;
  if (kitTurns && pageTurns)
    items = kAllTurns;
  else if (kitTurns)
    items = kHalfTurn;
  else if (pageTurns)
    items = kPageTurn;
  return std::make_unique<SDKChoiceListLongC>(items, 1, GetValueLists());
}

namespace {

constexpr long kFlatbed = 2;

// A page size in inches, kept as exact ratios so that comparing with the scanner's limits involves
// no rounding. Metric sizes are tenths of a millimetre over 254: A4's width is 2100/254, about
// 8.27 inches.
struct PageC {
  const char* name;
  SDKRatC width;
  SDKRatC length;
};

// The driver's page sizes, in the order of the capability table's page list.
const PageC kPages[] = {
    {"A4 - 210 x 297 mm", SDKRatC(2100, 254), SDKRatC(2970, 254)},
    {"A5 - 148 x 210 mm", SDKRatC(1480, 254), SDKRatC(2100, 254)},
    {"A6 - 105 x 148 mm", SDKRatC(1050, 254), SDKRatC(1480, 254)},
    {"B5 (ISO) - 176 x 250 mm", SDKRatC(1760, 254), SDKRatC(2500, 254)},
    {"B5 (JIS) - 182 x 257 mm", SDKRatC(1820, 254), SDKRatC(2570, 254)},
    {"B6 (ISO) - 125 x 176 mm", SDKRatC(1250, 254), SDKRatC(1760, 254)},
    {"B6 (JIS) - 128 x 182 mm", SDKRatC(1280, 254), SDKRatC(1820, 254)},
    {"Executive - 7.25 x 10.5 in", SDKRatC(725, 100), SDKRatC(105, 10)},
    {"Legal - 8.5 x 14 in", SDKRatC(85, 10), SDKRatC(14, 1)},
    {"Letter - 8.5 x 11 in", SDKRatC(85, 10), SDKRatC(11, 1)},
    {"Postcard - 100 x 148 mm", SDKRatC(1000, 254), SDKRatC(1480, 254)},
    {SDK_PAGE_CUSTOM, SDKRatC(), SDKRatC()},
};
constexpr const char* kScannerMaximum = "Scanner's Maximum";

// What a simulated device takes: a Letter page.
const SDKRatC kSimulatedWidth(85, 10);
const SDKRatC kSimulatedLength(11, 1);
// Without a reported feeder minimum the flatbed takes pages from this size.
const SDKRatC kResolutionFloor(50);
const SDKRatC kFlatbedResolutionCeiling(1200);
const SDKRatC kFeederResolutionCeiling(600);
const SDKRatC kResolutionDefaultCeiling(300);
// While the scanner crops, the extent along the feed is the longest page.
const SDKRatC kCroppedLength(14);

constexpr const char* kFeedNames[] = {"Feed: Top edge first", "Feed: Left edge first", "Feed: Bottom edge first",
                                      "Feed: Right edge first"};

// A page list that keeps its items.
class PageListC : private SDKHeldItemsC<SDKAsciiChoiceItemC>, public SDKChoiceListAsciiC {
 public:
  // The held items are the first base because bases are built in the order they are declared:
  // `held` must exist before the list base receives it. Swapping the bases would hand over a
  // vector that is not yet constructed.
  PageListC(std::vector<SDKAsciiChoiceItemC> items, const SDKAsciiChoiceItemC& defaultItem,
            const SDKTextListsC* lists)
      : SDKHeldItemsC<SDKAsciiChoiceItemC>{std::move(items)}, SDKChoiceListAsciiC(held, defaultItem, lists) {}
};

// Width and length each travel as one packed long, numerator and denominator together.
SDKAsciiChoiceItemC PageItem(const char* name, const SDKRatC& width, const SDKRatC& length) {
  return SDKAsciiChoiceItemC(name, static_cast<long>(SDKPackRatio(width.numerator, width.denominator)),
                             static_cast<long>(SDKPackRatio(length.numerator, length.denominator)));
}

// Both helpers return a reference to one of their arguments, so a result must be copied before a
// temporary argument goes away; the callers here store it by value.
const SDKRatC& Smaller(const SDKRatC& a, const SDKRatC& b) { return SDKCompareRat(a, b) <= 0 ? a : b; }
const SDKRatC& Larger(const SDKRatC& a, const SDKRatC& b) { return SDKCompareRat(a, b) >= 0 ? a : b; }
bool Cropping(KRV400DriverC& d) { return d.Crop.GetLong() != 0; }

}  // namespace

// Any ScanType other than 2 means the feeder. The flatbed has no minimum of its own here: it takes
// the feeder minimum in use, while its maximum and resolution come from the flatbed fields.
KRV400SourceLimitsC KRV400SourceLimits(KRV400DriverC& driver) {
  const KRV400CapabilitiesC& caps = driver.GetDeviceCapabilities();
  if (driver.ScanType.GetLong() == kFlatbed)
    return {caps.feederMinWidthInUse, caps.feederMinLengthInUse, caps.flatbedAreaWidth, caps.flatbedAreaLength,
            caps.flatbedMaxResolution, true};
  return {caps.feederMinWidth, caps.feederMinLength, caps.feederMaxWidth, caps.feederMaxLength,
          caps.feederMaxResolution, false};
}

bool KRV400PageSizeTagC::IsReadOnly() { return Cropping(KRV400Device(*this)) || KRV400TagC::IsReadOnly(); }

std::unique_ptr<SDKChoiceBaseC> KRV400PageSizeTagC::CreateOwnChoice() {
  KRV400DriverC& d = KRV400Device(*this);
  const KRV400SourceLimitsC limits = KRV400SourceLimits(d);
  const bool simulated = d.GetStateFlag() != 0;
  const SDKRatC maxWidth = simulated ? kSimulatedWidth : limits.maxWidth;
  const SDKRatC maxLength = simulated ? kSimulatedLength : limits.maxLength;
  SDKCapabilitiesC& caps = d.GetCapabilities();
  // Set before the cropping branch, so the kit's limits follow the present source whichever list
  // is returned.
  caps.maxWidth = maxWidth;
  caps.maxLength = maxLength;
  if (Cropping(d)) {
    // Process-wide, made by the first build while cropping (a thread-safe static).
    static const SDKAsciiChoiceItemC cropped = PageItem(kScannerMaximum, maxWidth, maxLength);
    return std::make_unique<PageListC>(std::vector<SDKAsciiChoiceItemC>{cropped}, cropped, GetValueLists());
  }
  std::vector<SDKAsciiChoiceItemC> items;
  for (const PageC& page : kPages) {
    // The custom entry is known by its name, and its zero sizes in the table are placeholders: the
    // real ones come from the two custom size settings.
    const bool custom = std::string_view(page.name) == SDK_PAGE_CUSTOM;
    const SDKRatC width = custom ? d.CustomPageSizeWidthInch.GetRat() : page.width;
    const SDKRatC length = custom ? d.CustomPageSizeLengthInch.GetRat() : page.length;
    // A page as large as the limit still fits. On the simulated 8.5 x 11 device Letter stays,
    // while A4 (2970/254, about 11.69 long) and Legal (14) drop out. The custom page skips the
    // test and is listed even when it is larger than the source.
    if (!custom && (SDKCompareRat(length, maxLength) > 0 || SDKCompareRat(width, maxWidth) > 0)) continue;
    items.push_back(PageItem(page.name, width, length));
  }
  items.push_back(PageItem(kScannerMaximum, maxWidth, maxLength));
  return std::make_unique<PageListC>(std::move(items), caps.defaultPageSize, GetValueLists());
}

template <class Standard>
bool KRV400CustomPageSizeTagC<Standard>::IsEnabled() {
  // Unlike the area settings below, this one also keeps the kit's own condition.
  return Standard::IsEnabled() && !Cropping(KRV400Device(*this));
}

template <class Standard>
std::unique_ptr<SDKChoiceBaseC> KRV400CustomPageSizeTagC<Standard>::CreateOwnChoice() {
  KRV400DriverC& d = KRV400Device(*this);
  const SDKRatC one(1);
  if (d.GetStateFlag()) {
    // The simulated range runs from 1 inch to the Letter extent in steps of 1, with that extent as
    // the default: 11 for the length, 8.5 for the width.
    const SDKRatC& most = length_ ? kSimulatedLength : kSimulatedWidth;
    return std::make_unique<SDKChoiceRangeC>(one, most, one, most, 1, this->GetValueLists());
  }
  SDKRatC step;
  SDKRatC first;
  {
    // The kit's own choice gives the step and the default.
    const std::unique_ptr<SDKChoiceBaseC> kit = KRV400TagC<Standard>::CreateOwnChoice();
    // Only these two values are taken from the kit's choice; its range is dropped in favour of the
    // source's limits. The values are copied out because the choice is destroyed at the end of
    // this block.
    step = kit->GetRat(SDK_ITEM_STEP);
    first = kit->GetDefaultRat(0);
  }
  const KRV400SourceLimitsC limits = KRV400SourceLimits(d);
  return std::make_unique<SDKChoiceRangeC>(length_ ? limits.minLength : limits.minWidth,
                                           length_ ? limits.maxLength : limits.maxWidth, step, first, 1,
                                           this->GetValueLists());
}

// The member templates are defined in this file, so a further Standard needs its own line here or
// its users will not link.
template class KRV400CustomPageSizeTagC<SDKTagCustomPageSizeWidthInchC>;
template class KRV400CustomPageSizeTagC<SDKTagCustomPageSizeLengthInchC>;

std::unique_ptr<SDKChoiceBaseC> KRV400XResolutionTagC::CreateOwnChoice() {
  KRV400DriverC& d = KRV400Device(*this);
  if (d.GetStateFlag()) return KRV400TagC::CreateOwnChoice();
  const KRV400CapabilitiesC& caps = d.GetDeviceCapabilities();
  const KRV400SourceLimitsC limits = KRV400SourceLimits(d);
  // The limits narrow the scanner's range and never widen it. A feeder scanner reporting 30 to
  // 1200 is offered 50 to 600; with a source resolution of 600 the default is 300, with 200 it
  // stays 200.
  const SDKRatC minimum = Larger(caps.mainScanResolutionMin, kResolutionFloor);
  const SDKRatC maximum =
      Smaller(caps.mainScanResolutionMax, limits.flatbed ? kFlatbedResolutionCeiling : kFeederResolutionCeiling);
  const SDKRatC first = Smaller(limits.resolution, kResolutionDefaultCeiling);
  return std::make_unique<SDKChoiceRangeC>(minimum, maximum, SDKRatC(1), first, 1, GetValueLists());
}

// Page orientation 1 gives the feed orientation back its default. Any other value sets it to 1
// throughout, but only if the page can turn; otherwise the feed orientation keeps what it had.
void KRV400PageOrientationTagC::SetValue(long i, long v) {
  KRV400TagC::SetValue(i, v);
  KRV400DriverC& d = KRV400Device(*this);
  if (v == 1)
    d.FeedOrientation.SetDefault();
  else if (d.CanTurnPage())
    d.FeedOrientation.SetLongAll(1);
}

bool KRV400FeedOrientationTagC::IsEnabled() { return GetDriver().GetCapabilities().kitOrientation; }

const char* KRV400FeedOrientationTagC::GetChoiceText(long k, uint32_t mask) {
  // Only a zero mask gets the driver's edge names; other masks get the kit's text.
  if (mask != 0) return KRV400TagC::GetChoiceText(k, mask);
  const long v = FreshChoice()->GetLong(k);
  // `k` is a place in the list and `v` the value found there, which runs from 1: value 3 reads
  // kFeedNames[2], the bottom edge. A value outside the names falls back to the kit's text instead
  // of reading past the array.
  if (v < 1 || v > static_cast<long>(std::size(kFeedNames))) return KRV400TagC::GetChoiceText(k, mask);
  return SDKTranslateText(kFeedNames[v - 1]);
}

template <class Standard>
bool KRV400AreaInchTagC<Standard>::IsEnabled() {
  return !Cropping(KRV400Device(*this));
}

template <class Standard>
bool KRV400AreaInchTagC<Standard>::IsReadOnly() {
  return Cropping(KRV400Device(*this)) || KRV400TagC<Standard>::IsReadOnly();
}

// Position settings stop at 0; only the two extents go on to the page. For a Legal page (8.5 x 14)
// with orientation 2 the length setting shows 8.5 and the width setting 14.
template <class Standard>
void KRV400AreaInchTagC<Standard>::GetDisabledValue(SDKRatC& out) {
  out = SDKRatC(0);
  if (!part_.size) return;
  KRV400DriverC& d = KRV400Device(*this);
  SDKRatC width;
  SDKRatC length;
  SDKFindPageDimensions(d.PageSize, &width, &length);
  const long orientation = d.PageOrientation.GetLong();
  const bool upright = orientation == 1 || orientation == 3;
  // The length tag shows the page's length while it stands upright, the
  // width tag while it lies sideways; cropping makes that one the longest.
  const bool showsLength = (part_.axis == SDK_AXIS_ALONG) == upright;
  out = showsLength ? length : width;
  // Cropping replaces the extent along the feed only; the other one still shows the selected page.
  if (Cropping(d) && showsLength) out = kCroppedLength;
}

template class KRV400AreaInchTagC<SDKTagXPositionInchC>;
template class KRV400AreaInchTagC<SDKTagYPositionInchC>;
template class KRV400AreaInchTagC<SDKTagImageWidthInchC>;
template class KRV400AreaInchTagC<SDKTagImageLengthInchC>;

// A unit of 0 turns snapping off.
bool KRV400SnapCoordsTagC::IsEnabled() { return KRV400Device(*this).Units.GetLong() != 0; }
