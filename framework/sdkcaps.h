// The driver's capability fields: what the capability set-up makes of the
// configured model's section of the capability table. Every list the
// standard settings offer (modes, depths, compressions, page sizes, scan
// types, resolutions) and every limit they keep to (scan area, alignment,
// queues) is read from here, so that one kit serves any scanner whose driver
// supplies a table.
//
// Written by the capability set-up on the host thread at the driver start
// (page sizes and area limits again whenever the page lists are rebuilt);
// read by the settings and the scan side afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "include/sdkchoic.h"
#include "include/sdktype.h"

// A list with a fixed capacity: an item past the capacity is not kept.
template <class T, size_t N>
class SDKCapListC {
 public:
  // False when the list is full and the item was not kept.
  bool Append(const T& item) {
    if (count_ == N) return false;
    items_[count_++] = item;
    return true;
  }
  void Clear() { count_ = 0; }
  size_t Count() const { return count_; }
  std::span<const T> Items() const { return {items_.data(), count_}; }

 private:
  std::array<T, N> items_{};
  size_t count_ = 0;
};

// Image kinds, the index of every per-kind field.
constexpr size_t SDK_KIND_BITONAL = 0;
constexpr size_t SDK_KIND_GRAY = 1;
constexpr size_t SDK_KIND_COLOUR = 2;
constexpr size_t SDK_KIND_COUNT = 3;

// Sample counts of the two depth lists.
constexpr size_t SDK_ONE_SAMPLE = 0;
constexpr size_t SDK_THREE_SAMPLES = 1;

// Resolution sets: the X choices per kind, then the Y choices per kind.
constexpr size_t SDK_RESOLUTION_SET_COUNT = 6;
constexpr long SDK_RESOLUTION_RANGE = 0;  // items: default, minimum, maximum, step
constexpr long SDK_RESOLUTION_LIST = 1;   // items: default, then the values
constexpr long SDK_RESOLUTION_FOLLOWS_X = 2;  // in a Y set: Y follows X

// Palette mode codes; bits 0-7 are the bits per sample, 8-15 the samples.
constexpr long SDK_MODE_PALETTE_FROM_1BIT = 0x03030104;
constexpr long SDK_MODE_PALETTE_FROM_2BIT = 0x06030108;
constexpr long SDK_MODE_PALETTE_FROM_COLOUR = 0x0C030108;
constexpr long SDK_MODE_PALETTE_TWO_SAMPLES = 0x00020108;

struct SDKResolutionSetC {
  long kind = 0;
  long count = 0;
  std::vector<SDKRatC> items;
};

struct SDKCapabilitiesC {
  // Bit n-1 per one-sample depth n, bit 16+n-1 per three-sample depth n
  // (but 2), bits 30 and 31 for 2- or 4-bit colour, bit 29 for 1-bit colour.
  uint32_t modeMask = 0;
  SDKCapListC<long, 2> samplesPerPixelList;
  std::array<SDKCapListC<long, 12>, 2> depthList;
  std::array<SDKCapListC<long, 12>, 2> basicDepthList;
  SDKCapListC<long, 25> modeList;
  long paletteModeCount = 0;
  SDKCapListC<long, 25> basicModeList;
  std::array<SDKCapListC<long, 10>, SDK_KIND_COUNT> compressionList;
  bool hasColour1Bit = false;
  bool hasColour2Bit = false;
  bool hasPaletteSource = false;
  bool hasGrayJpeg = false;
  bool hasG4 = false;
  bool hasBitonalJbig = false;
  bool hasGrayJbig = false;
  bool hasJpeg = false;
  std::array<long, SDK_KIND_COUNT> photometric{};
  long fillOrder = 0;
  // {name, value k + 1, 0}.
  std::vector<SDKAsciiChoiceItemC> ditherList;
  SDKCapListC<long, 3> planarList;
  bool chunkyNative = false;
  bool gray4From8 = false;
  long paletteFlags = 0;

  // {name, width, length} with each measure in inches packed by
  // SDKPackRatio; the last entry is the scanner's maximum.
  std::vector<SDKAsciiChoiceItemC> pageSizeList;
  SDKAsciiChoiceItemC defaultPageSize;
  SDKRatC minWidth;
  SDKRatC maxWidth;
  SDKRatC minLength;
  SDKRatC maxLength;
  // 0 = no limit.
  long minWidthPixels = 0;
  long maxWidthPixels = 0;
  long minLengthPixels = 0;
  long maxLengthPixels = 0;
  long maxImageWidthPixels = 0;
  long maxImageLengthPixels = 0;
  // Per axis, 0 across and 1 along the feed; -n means n bytes.
  std::array<long, 2> positionAlign{};
  std::array<long, 2> sizeAlign{};
  long lineAlignment = 0;

  bool kitOrientation = false;
  long areaFollowsOrientation = 0;
  long positionUnmirrored = 0;
  long filterFlags = 0;
  long ipFlags = 0;
  long ipLimited = 0;
  long ipParameter = 0;
  bool ipExtraFlag = false;

  long brightnessMax = 0;
  std::array<long, 3> brightnessPresets{};
  long contrastMax = 0;

  std::array<SDKResolutionSetC, SDK_RESOLUTION_SET_COUNT> resolutionSets;
  std::array<SDKRatC, SDK_KIND_COUNT> previewResolution;
  std::array<long, SDK_KIND_COUNT> previewMode{};

  long maxQueuedWindows = 0;
  long maxQueuedBytes = 0;
  long sourceFlags = 0;
  long deviceSourceParameter = 0;
  SDKCapListC<long, 8> scanTypeList;
  uint32_t sourceCapabilities = 0;
  bool alternateMirror = false;
  bool feederAndFlatbed = false;
  SDKRatC platenLength;
  bool jpegFixUp = false;
};

// A rational packed into one word: the numerator in bits 0-15, the
// denominator in bits 16-31. A pair that does not fit is reduced, and when
// it still does not fit, scaled to the nearest pair that does.
uint32_t SDKPackRatio(long numerator, long denominator);
