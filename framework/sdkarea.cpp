// The scan-area arithmetic: the limits of the area in inches and pixels
// for the current page size, orientation and resolution, its alignment,
// its pixel position and extent, and the same in the scanner's frame.
// Rationals are compared by their cross products in 64 bits; pixel sums
// are made in 64 bits and kept within 32.
//
// Divisors that come from the capabilities are guarded: an alignment below
// 1 counts as 1, a sample of 0 bits is stored in 1 bit; an extent that
// would be negative is 0.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "framework/sdkareamath.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkrestags.h"
#include "framework/sdkstdtags.h"

namespace {

// Turns the area settings in inches into aligned pixels that respect both the page and the
// scanner. The inch limits feed the pixel limits, these bound the position and extent of the area,
// and the scanner's frame is reached last by swapping axes and mirroring. Axis 1 runs across and
// uses the X resolution; the other axis uses Y. The parity of the two orientations tells whether
// an axis lies across the scanner. Results are computed afresh from the current settings and
// capabilities; the only state changed here is the reset guard and the four inch settings.
constexpr long kAcross = 1;
constexpr long kBitsPerByte = 8;
// The page fits sideways with 5 % to spare.
const SDKRatC kTurnSpare(105, 100);

// Clamps before the cast, so a sum beyond 32 bits ends at the limit and does not wrap to the other
// sign.
long Fit(int64_t v) {
  return static_cast<long>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
}

// Keeps the divisions in the align functions from dividing by 0.
long Step(long alignment) { return alignment > 0 ? alignment : 1; }

// Returns a reference to one of its arguments, so a result built from a temporary must be copied
// within the same statement.
const SDKRatC& Larger(const SDKRatC& a, const SDKRatC& b) { return SDKCompareRat(a, b) >= 0 ? a : b; }

long Orientation(SDKDriverBaseC& d, SDKOptionalTag slot) { return SDKValueOr(d.GetOptionalTag(slot), 1); }

SDKRatC Resolution(SDKDriverBaseC& d, long axis) {
  return SDKRequiredTag(d.GetStartTag(axis == kAcross ? SDKStartTag::XResolution : SDKStartTag::YResolution)).GetRat();
}

// A pixel limit in inches at the resolution; 0 for no limit.
SDKRatC PixelsAsInches(long pixels, const SDKRatC& resolution) {
  return pixels == 0 ? SDKRatC() : SDKRatC(pixels).Divide(resolution);
}

}  // namespace

SDKRatC SDKDriverBaseC::GetMinWidth() { return caps_.minWidth; }

SDKRatC SDKDriverBaseC::GetMinLength() { return caps_.minLength; }

bool SDKDriverBaseC::CanTurnPage() {
  SDKTagBaseC* page = GetStartTag(SDKStartTag::PageSize);
  if (!page || !page->IsEnabled()) return false;
  SDKRatC length;
  SDKFindPageDimensions(*page, nullptr, &length);
  // With a maximum width of 12 inches the limit is 12.6, so a page 12.5 inches long can be turned
  // and one of 13 inches cannot.
  return SDKCompareRat(caps_.maxWidth.Multiply(kTurnSpare), length) >= 0;
}

long SDKDriverBaseC::GetStorageBits() {
  const long b = SDKRequiredTag(GetStartTag(SDKStartTag::BitsPerSample)).GetLong(0);
  // Widths are rounded up to 4, 8 or 16 bits: 3 becomes 4, 6 becomes 8 and 12 becomes 16. A 0
  // passes through, and AlignmentInPixels raises it to 1 before dividing.
  if (b <= 2 || b == 4) return b;
  if (b == 3) return 4;
  return b <= 8 ? 8 : 16;
}

namespace {

// An alignment of the capabilities in pixels: n >= 0 pixels, or -n bytes
// at the storage width of a sample.
long AlignmentInPixels(long v, SDKDriverBaseC& d) {
  if (v >= 0) return v;
  const int64_t bits = std::max(d.GetStorageBits(), 1L);
  // An alignment of -4 bytes is 32 pixels at 1 bit and 4 pixels at 8 bits. At 16 bits, -1 would
  // give 8 / 16 = 0, so the result is held at 1 or more. The negation is made in 64 bits because
  // the lowest 32-bit value has no positive counterpart.
  return Fit(std::max<int64_t>(kBitsPerByte * -int64_t{v} / bits, 1));
}

long AlignmentIndex(long index) {
  if (index != 0 && index != 1) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return index;
}

}  // namespace

long SDKDriverBaseC::GetPositionAlign(long index) {
  return AlignmentInPixels(caps_.positionAlign[static_cast<size_t>(AlignmentIndex(index))], *this);
}

long SDKDriverBaseC::GetSizeAlign(long index) {
  return AlignmentInPixels(caps_.sizeAlign[static_cast<size_t>(AlignmentIndex(index))], *this);
}

void SDKDriverBaseC::GetAreaLimitsInch(long axis, SDKRatC* min, SDKRatC* max) {
  const long s = Orientation(*this, SDKOptionalTag::ScanOrientation);
  const long d = Orientation(*this, SDKOptionalTag::DataOrientation);
  // Equal orientations leave axis 1 across the scanner. A quarter turn between them, such as 2 and
  // 1, flips the parity and exchanges the width and length limits.
  const bool across = ((s ^ d ^ axis) & 1) == 1;
  SDKRatC low = across ? Larger(PixelsAsInches(caps_.minWidthPixels, Resolution(*this, kAcross)), caps_.minWidth)
                       : Larger(PixelsAsInches(caps_.minLengthPixels, Resolution(*this, 0)), caps_.minLength);
  SDKRatC width;
  SDKRatC length;
  SDKFindPageDimensions(SDKRequiredTag(GetStartTag(SDKStartTag::PageSize)), &width, &length);
  // The page side depends on the data orientation alone, unlike the scanner side above:
  // orientation 2 makes axis 1 take the page length.
  SDKRatC high = ((d ^ axis) & 1) == 1 ? length : width;
  const SDKRatC& scanner = across ? caps_.maxWidth : caps_.maxLength;
  // A scanner maximum of 0 means no limit, so the page side stands.
  if (scanner.numerator > 0 && SDKCompareRat(scanner, high) < 0) high = scanner;
  // The maximum wins when the two cross, so callers get a minimum that is not above it.
  if (SDKCompareRat(low, high) > 0) low = high;
  if (min) *min = low;
  if (max) *max = high;
}

void SDKDriverBaseC::GetAreaLimitsPixels(long axis, long* min, long* max, long* sizeStep, long* positionStep) {
  const SDKRatC resolution = Resolution(*this, axis);
  SDKRatC minInches;
  SDKRatC maxInches;
  GetAreaLimitsInch(axis, &minInches, &maxInches);
  // The minimum is rounded up and the maximum down, so whole pixels do not leave the inch limits.
  long low = std::max(SDKCeilRat(minInches.Multiply(resolution)), 1L);
  long high = SDKFloorRat(maxInches.Multiply(resolution));
  const long s = Orientation(*this, SDKOptionalTag::ScanOrientation);
  const long d = Orientation(*this, SDKOptionalTag::DataOrientation);
  bool across = false;
  // With 0 the axes are taken as they are; with 1 they follow the orientations. Other values leave
  // both axes on the length limits.
  if (caps_.areaFollowsOrientation == 0)
    across = axis == kAcross;
  else if (caps_.areaFollowsOrientation == 1)
    across = ((d ^ s ^ axis) & 1) == 1;
  const long index = across ? 0 : 1;
  low = std::max(low, across ? caps_.minWidthPixels : caps_.minLengthPixels);
  const long scannerMax = across ? caps_.maxWidthPixels : caps_.maxLengthPixels;
  if (scannerMax != 0 && scannerMax < high) high = scannerMax;
  const long size = Step(GetSizeAlign(index));
  // With a step of 32, limits of 5 and 1700 become 32 and 1696. The crossing check must follow,
  // since rounding towards each other can make them cross.
  low = SDKAlignUp(low, size);
  high = SDKAlignDown(high, size);
  if (low > high) low = high;
  if (min) *min = low;
  if (max) *max = high;
  if (sizeStep) *sizeStep = size;
  if (positionStep) *positionStep = Step(GetPositionAlign(index));
}

long SDKDriverBaseC::GetAreaPixels(long axis, bool size) {
  const bool across = axis == kAcross;
  const SDKRatC position =
      SDKRequiredTag(GetStartTag(across ? SDKStartTag::XPositionInch : SDKStartTag::YPositionInch)).GetRat();
  const SDKRatC extent =
      SDKRequiredTag(GetStartTag(across ? SDKStartTag::ImageWidthInch : SDKStartTag::ImageLengthInch)).GetRat();
  const SDKRatC resolution = Resolution(*this, axis);
  const long positionPixels = SDKFloorRat(position.Multiply(resolution));
  const long sizePixels = SDKFloorRat(extent.Multiply(resolution));
  long minPixels;
  long maxPixels;
  long sizeStep;
  long positionStep;
  GetAreaLimitsPixels(axis, &minPixels, &maxPixels, &sizeStep, &positionStep);
  const long aligned = SDKAlignDown(positionPixels, positionStep);
  if (!size) return aligned;
  // What the position lost to its alignment is added to the extent.
  int64_t n = int64_t{sizePixels} + (positionPixels - aligned);
  // Position 100 at step 32 becomes 96, so an extent of 200 grows to 204, and to 208 at a size
  // step of 8. The far edge therefore stays covered.
  n = SDKAlignUp(std::max<int64_t>(n, minPixels), sizeStep);
  // Trimming to the maximum comes last and wins over the minimum extent. With a maximum of 300,
  // position 96 leaves 204, which a step of 8 cuts to 200.
  if (aligned + n > maxPixels) n = SDKAlignDown(int64_t{maxPixels} - aligned, sizeStep);
  return Fit(std::max<int64_t>(n, 0));
}

long SDKDriverBaseC::GetDeviceAreaPixels(long axis, bool size) {
  if (caps_.positionUnmirrored == 1) return GetAreaPixels(axis, size);
  const long s = Orientation(*this, SDKOptionalTag::ScanOrientation);
  const long d = Orientation(*this, SDKOptionalTag::DataOrientation);
  const long deviceAxis = ((d ^ s ^ axis) & 1) == 1 ? 1 : 0;
  // For the quarter turns it applies to, the alternate rule exchanges which axis is mirrored. With
  // s = 2 and d = 1 the difference is 3 in place of 1.
  long difference = caps_.alternateMirror && s % 2 == d - 1 ? (s + 1) % 4 - d + 1 : s - d;
  if (axis == kAcross) difference = -difference;
  // These are the differences equal to 2 or 3 modulo 4: -2 and 2 are the same half turn, -1 and 3
  // the same quarter turn.
  const bool mirrored = difference == -2 || difference == -1 || difference == 2 || difference == 3;
  // An extent is the same from either edge, so mirroring matters only for the position.
  if (size) return GetAreaPixels(deviceAxis, true);
  const long position = GetAreaPixels(deviceAxis, false);
  if (!mirrored) return position;
  // Measured from the opposite edge.
  const long extent = GetAreaPixels(deviceAxis, true);
  long maxPixels;
  long positionStep;
  GetAreaLimitsPixels(deviceAxis, nullptr, &maxPixels, nullptr, &positionStep);
  // With a maximum of 1000, position 100 and extent 300, 600 pixels remain on the other side; a
  // step of 32 makes that 576.
  return SDKAlignDown(std::max<int64_t>(int64_t{maxPixels} - position - extent, 0), positionStep);
}

namespace {

// The numerator and denominator with the sign on the numerator.
std::pair<int64_t, int64_t> Signed(const SDKRatC& r) {
  int64_t n = r.numerator;
  // A denominator of 0 counts as 1, so the rounding functions can divide by it.
  int64_t d = r.denominator == 0 ? 1 : r.denominator;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  return {n, d};
}

}  // namespace

long SDKFloorRat(const SDKRatC& r) {
  const auto [n, d] = Signed(r);
  return Fit(n / d);
}

long SDKCeilRat(const SDKRatC& r) {
  const auto [n, d] = Signed(r);
  // Adding d - 1 lifts any remainder to the next whole number: 7/2 gives 8 / 2 = 4, while 6/2
  // stays 3.
  return Fit((n + d - 1) / d);
}

long SDKAlignDown(int64_t v, long step) {
  const int64_t z = Step(step);
  return Fit(v / z * z);
}

long SDKAlignUp(int64_t v, long step) {
  const int64_t z = Step(step);
  return Fit((v + z - 1) / z * z);
}

void SDKDriverBaseC::ResetAreaInchTags() {
  // A SetDefault that leads back here returns at once, so the reset cannot call itself without
  // end.
  if (resettingArea_) return;
  resettingArea_ = true;
  try {
    for (SDKStartTag slot : {SDKStartTag::XPositionInch, SDKStartTag::YPositionInch, SDKStartTag::ImageWidthInch,
                             SDKStartTag::ImageLengthInch})
      if (SDKTagBaseC* tag = GetStartTag(slot)) tag->SetDefault();
  } catch (...) {
    // Cleared before the error goes on; a flag left set would turn every later reset into a no-op.
    resettingArea_ = false;
    throw;
  }
  resettingArea_ = false;
}
