// The scan-area settings: choices from the area arithmetic, the pixel views
// of the inch settings, the custom page size and the measure texts.
#include "framework/sdkareatags.h"

#include <algorithm>
#include <cstring>

#include "framework/sdkareamath.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkrestags.h"
#include "framework/sdkstdtags.h"

namespace {

constexpr const char* kAreaIndexTags[] = {"Window", "SubWindow"};
// Custom page sizes: at least an inch (in inches) or 3 cm (in other units),
// stepping by 1/16 inch or 1 mm.
const SDKRatC kInchMinimum(1);
const SDKRatC kCentimetreMinimum(300, 254);
const SDKRatC kInchStep(1, 16);
const SDKRatC kMillimetreStep(10, 254);
// The dots per inch of a pixel text when the driver has no X resolution.
constexpr long kCustomTextDotsPerInch = 300;

SDKStartTag InchSlot(SDKAreaPartC part) {
  if (part.axis == SDK_AXIS_ACROSS) return part.size ? SDKStartTag::ImageWidthInch : SDKStartTag::XPositionInch;
  return part.size ? SDKStartTag::ImageLengthInch : SDKStartTag::YPositionInch;
}

SDKStartTag PixelSlot(SDKAreaPartC part) {
  if (part.axis == SDK_AXIS_ACROSS) return part.size ? SDKStartTag::ImageWidth : SDKStartTag::XPosition;
  return part.size ? SDKStartTag::ImageLength : SDKStartTag::YPosition;
}

SDKTagBaseC& Started(SDKDriverBaseC& d, SDKStartTag slot) { return SDKRequiredTag(d.GetStartTag(slot)); }

SDKRatC ResolutionOf(SDKDriverBaseC& d, long axis) {
  return Started(d, axis == SDK_AXIS_ACROSS ? SDKStartTag::XResolution : SDKStartTag::YResolution).GetRat();
}

long UnitsOf(SDKDriverBaseC& d) { return Started(d, SDKStartTag::Units).GetLong(0); }

// Whether the page is turned a quarter: the orientations differ in their
// lowest bit.
bool IsTurned(SDKDriverBaseC& d) {
  const long s = SDKValueOr(d.GetOptionalTag(SDKOptionalTag::ScanOrientation), 1);
  const long t = SDKValueOr(d.GetOptionalTag(SDKOptionalTag::DataOrientation), 1);
  return ((s ^ t) & 1) != 0;
}

// The scanner's limit on an extent in pixels, and the axis whose resolution
// measures it: the width limit across an unturned page, the length limit
// along it; exchanged on a turned page. 0 is no limit.
struct ImageLimitC {
  long pixels;
  long axis;
};

ImageLimitC ImageLimitOf(SDKDriverBaseC& d, long axis) {
  const SDKCapabilitiesC& c = d.GetCapabilities();
  const bool widthLimit = (axis == SDK_AXIS_ACROSS) != IsTurned(d);
  if (widthLimit) return {c.maxImageWidthPixels, SDK_AXIS_ACROSS};
  return {c.maxImageLengthPixels, SDK_AXIS_ALONG};
}

std::unique_ptr<SDKChoiceBaseC> Range(const SDKRatC& minimum, const SDKRatC& maximum, const SDKRatC& step,
                                      const SDKRatC& defaultValue, const SDKNumberListsC* lists) {
  return std::make_unique<SDKChoiceRangeC>(minimum, maximum, step, defaultValue, 1, lists);
}

const SDKRatC& Smaller(const SDKRatC& a, const SDKRatC& b) { return SDKCompareRat(a, b) <= 0 ? a : b; }

}  // namespace

// ---- Inches ----

std::span<const char* const> SDKTagAreaInchC::GetIndexTags() { return kAreaIndexTags; }

std::unique_ptr<SDKChoiceBaseC> SDKTagAreaInchC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  SDKRatC minimum;
  SDKRatC maximum;
  d.GetAreaLimitsInch(part_.axis, &minimum, &maximum);
  if (!part_.size) return Range(SDKRatC(), maximum.Subtract(minimum), SDKRatC(), SDKRatC(), GetValueLists());
  const SDKRatC position = Started(d, InchSlot({part_.axis, false})).GetRat();
  const SDKRatC left = maximum.Subtract(position);
  SDKRatC top = left;
  const ImageLimitC limit = ImageLimitOf(d, part_.axis);
  const long dotsPerInch = ResolutionOf(d, limit.axis).ToLong();
  if (limit.pixels != 0 && dotsPerInch > 0) top = Smaller(top, SDKRatC(limit.pixels, dotsPerInch));
  // A position beyond the limits leaves the minimum alone.
  if (SDKCompareRat(top, minimum) < 0) top = minimum;
  return Range(minimum, top, SDKRatC(), left, GetValueLists());
}

const char* SDKTagAreaInchC::GetValueText(long i, uint32_t) {
  SDKDriverBaseC& d = GetDriver();
  const long unit = UnitsOf(d);
  if (unit == SDK_UNIT_PIXELS) return Started(d, PixelSlot(part_)).GetValueText(i, 0);
  SDKRatC inches;
  GetRat(inches, i);
  return SDKInchesToText(inches, unit);
}

void SDKTagAreaInchC::SetText(const char* text, uint32_t) {
  SDKDriverBaseC& d = GetDriver();
  const SDKRatC inches = SDKTextToInches(text ? text : "", UnitsOf(d), ResolutionOf(d, part_.axis));
  SetRat(0, inches.numerator, inches.denominator);
}

// ---- Pixels ----

std::span<const char* const> SDKTagAreaPixelsC::GetIndexTags() { return kAreaIndexTags; }

SDKTagBaseC& SDKTagAreaPixelsC::Inches() { return Started(GetDriver(), InchSlot(part_)); }

long SDKTagAreaPixelsC::GetValue(long) { return GetDriver().GetAreaPixels(part_.axis, part_.size); }

long SDKTagAreaPixelsC::GetLongNoCache(long) { return GetDriver().GetDeviceAreaPixels(part_.axis, part_.size); }

void SDKTagAreaPixelsC::SetValue(long, long v) {
  const SDKRatC inches = SDKRatC(v).Divide(ResolutionOf(GetDriver(), part_.axis));
  Inches().SetRat(0, inches.numerator, inches.denominator);
}


std::unique_ptr<SDKChoiceBaseC> SDKTagAreaPixelsC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  long minimum;
  long maximum;
  long sizeStep;
  long positionStep;
  d.GetAreaLimitsPixels(part_.axis, &minimum, &maximum, &sizeStep, &positionStep);
  if (!part_.size) {
    const long top = SDKAlignUp(int64_t{maximum} - minimum, positionStep);
    return Range(SDKRatC(), SDKRatC(top), SDKRatC(positionStep), SDKRatC(), GetValueLists());
  }
  const long position = Started(d, PixelSlot({part_.axis, false})).GetLong(0);
  long top = SDKAlignUp(int64_t{maximum} - position, sizeStep);
  const long limit = SDKAlignDown(ImageLimitOf(d, part_.axis).pixels, sizeStep);
  if (limit != 0) top = std::min(top, limit);
  top = std::max(top, minimum);
  return Range(SDKRatC(minimum), SDKRatC(top), SDKRatC(sizeStep), SDKRatC(top), GetValueLists());
}

// ---- Custom page size ----

namespace {

// The unit of the custom page size's texts: inches for pixels, and for a
// driver without "Units".
long CustomUnit(SDKDriverBaseC& d) {
  const long unit = SDKValueOr(d.GetStartTag(SDKStartTag::Units), SDK_UNIT_INCHES);
  return unit == SDK_UNIT_PIXELS ? SDK_UNIT_INCHES : unit;
}

// Set while one custom size asks whether it is enabled: a question that this
// leads to answers false. One flag per thread, as dialogs and stages ask.
thread_local bool askingEnabled = false;

}  // namespace

bool SDKTagCustomPageSizeC::IsEnabled() {
  if (askingEnabled) return false;
  SDKTagBaseC* page = GetDriver().GetStartTag(SDKStartTag::PageSize);
  if (!page) return false;
  askingEnabled = true;
  try {
    auto* pageSize = dynamic_cast<SDKTagPageSizeC*>(page);
    const bool custom = pageSize ? pageSize->IsCustom() : strcmp(page->GetAscii(), SDK_PAGE_CUSTOM) == 0;
    askingEnabled = false;
    return custom;
  } catch (...) {
    askingEnabled = false;
    throw;
  }
}

std::unique_ptr<SDKChoiceBaseC> SDKTagCustomPageSizeC::CreateOwnChoice() {
  SDKDriverBaseC& d = GetDriver();
  const bool inches = CustomUnit(d) == SDK_UNIT_INCHES;
  const SDKRatC driverMinimum = length_ ? d.GetMinLength() : d.GetMinWidth();
  const SDKRatC minimum = driverMinimum.ToLong() >= 1 ? driverMinimum : (inches ? kInchMinimum : kCentimetreMinimum);
  const SDKCapabilitiesC& c = d.GetCapabilities();
  const SDKRatC maximum = length_ ? c.maxLength : c.maxWidth;
  const SDKRatC& step = inches ? kInchStep : kMillimetreStep;
  // The first value of the grid that ends at the maximum and lies above the
  // minimum: k steps below the maximum, k the steps that still stay above.
  const SDKRatC steps = maximum.Subtract(minimum).Divide(step);
  const long k = SDKCompareRat(steps, SDKRatC()) > 0 ? SDKCeilRat(steps) - 1 : 0;
  const SDKRatC start = maximum.Subtract(SDKRatC(k).Multiply(step));
  return Range(start, maximum, step, maximum, GetValueLists());
}

const char* SDKTagCustomPageSizeC::GetValueText(long i, uint32_t) {
  SDKRatC inches;
  GetRat(inches, i);
  return SDKInchesToText(inches, CustomUnit(GetDriver()));
}

const char* SDKTagCustomPageSizeC::GetChoiceText(long k, uint32_t) {
  return SDKInchesToText(FreshChoice()->GetRat(k), CustomUnit(GetDriver()));
}

void SDKTagCustomPageSizeC::SetText(const char* text, uint32_t) {
  SDKDriverBaseC& d = GetDriver();
  SDKTagBaseC* x = d.GetStartTag(SDKStartTag::XResolution);
  const SDKRatC dotsPerInch = x ? x->GetRat() : SDKRatC(kCustomTextDotsPerInch);
  const SDKRatC value = SDKTextToInches(text ? text : "", CustomUnit(d), dotsPerInch);
  SetRat(0, value.numerator, value.denominator);
}
