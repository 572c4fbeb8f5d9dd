// The kit's standard settings that say which part of the page the other
// settings apply to and how the image is turned: the window and sub-window
// selection with their counts, the length units, and the orientations.
//
// Window values: 0 both sides at once, n > 0 front window n, -n back window
// n. Orientations: 1 portrait, 2 landscape, 3 180 degrees, 4 270 degrees.
// Only ScanOrientation and DataOrientation hold orientations; the page,
// feed and total orientations are views of the two.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/sdkstdtags.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"

// Source flags that give the scanner more than one window.
constexpr long SDK_SOURCE_WINDOWS = 0x380;
constexpr uint32_t SDK_TAG_SNAP_COORDS_INTERNAL = 0x100010;
constexpr uint32_t SDK_TAG_PAGE_ORIENTATION_INTERNAL = 0xFFFF042B;
constexpr uint32_t SDK_TAG_FEED_ORIENTATION_INTERNAL = 0xFFFF042C;

// DataOrientation value i := v, then ScanOrientation := the orientation v
// names, each through its ordinary write.
void SDKSetOrientationPair(SDKDriverBaseC& driver, long i, long v);

// The name of an orientation value, translated; null outside the names.
const char* SDKOrientationName(SDKDriverBaseC& driver, long value);

class SDKTagWindowC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagWindowC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  // Hidden unless the scanner has windows.
  uint16_t GetNumber() override;
  const char* GetName() override { return "Window"; }
  bool IsPersistent() override { return false; }
  bool IsReadOnly() override { return false; }
  // Every write selects the scan area of the window again.
  void SetValue(long i, long v) override;
  // "Front", "Back", "Both", "Front Window %d", "Back Window %d".
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The scan area (0) or a settings area (n) of the window; its choice comes
// from the driver.
class SDKTagSubWindowC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagSubWindowC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1709; }
  const char* GetName() override { return "SubWindow"; }
  bool IsPersistent() override { return false; }
  // "Scan Area", "Settings Area %d".
  const char* GetChoiceText(long k, uint32_t mask) override;
};

// How many front windows a scan has: 1 up to the largest window.
class SDKTagWindowCountFrontC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagWindowCountFrontC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1708; }
  const char* GetName() override { return "WindowCountFront"; }
  bool IsReadOnly() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class SDKTagWindowCountBackC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagWindowCountBackC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1707; }
  const char* GetName() override { return "WindowCountBack"; }
  bool IsReadOnly() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// How many settings areas a window has: 0 up to the largest sub-window.
class SDKTagSubWindowCountC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagSubWindowCountC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 1711; }
  const char* GetName() override { return "SubWindowCount"; }
  bool IsReadOnly() override { return false; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The unit lengths are shown in: 0 pixels, 1 inches, 2 centimetres, 3
// points; its choice comes from the driver.
class SDKTagUnitsC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagUnitsC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 296; }
  const char* GetName() override { return "Units"; }
  bool IsReadOnly() override { return false; }
};

// Whether the preview's area snaps to the unit's grid; hidden but saved.
class SDKTagSnapCoordsC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagSnapCoordsC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint32_t GetInternalNumber() override { return SDK_TAG_SNAP_COORDS_INTERNAL; }
  const char* GetName() override { return "SnapCoords"; }
  bool IsPersistent() override { return true; }
  bool IsReadOnly() override { return false; }
};

// The orientation the scanner scans in; its choice comes from the driver.
// A stored write resets the scan area.
class SDKTagScanOrientationC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagScanOrientationC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 275; }
  const char* GetName() override { return "ScanOrientation"; }
  void SetValue(long i, long v) override;
  const char* GetChoiceText(long k, uint32_t mask) override;
};

// The orientation of the data delivered: it follows ScanOrientation unless
// the kit turns images, and is never turned for 2- and 3-bit gray. A
// stored write resets the scan area.
class SDKTagDataOrientationC : public SDKCheckedTagLongC {
 public:
  explicit SDKTagDataOrientationC(SDKDriverBaseC& driver) : SDKCheckedTagLongC(driver) {}
  uint16_t GetNumber() override { return 276; }
  const char* GetName() override { return "DataOrientation"; }
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The page's orientation: DataOrientation, narrowed by its lists; a write
// sets both held orientations.
class SDKTagPageOrientationC : public SDKLongViewTagC {
 public:
  explicit SDKTagPageOrientationC(SDKDriverBaseC& driver) : SDKLongViewTagC(driver) {}
  uint32_t GetInternalNumber() override { return SDK_TAG_PAGE_ORIENTATION_INTERNAL; }
  const char* GetName() override { return "PageOrientation"; }
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) override;
};

// The turn from the scanned to the delivered image: ((d - s) AND 3) + 1;
// a write sets ScanOrientation.
class SDKTagFeedOrientationC : public SDKLongViewTagC {
 public:
  explicit SDKTagFeedOrientationC(SDKDriverBaseC& driver) : SDKLongViewTagC(driver) {}
  uint32_t GetInternalNumber() override { return SDK_TAG_FEED_ORIENTATION_INTERNAL; }
  const char* GetName() override { return "FeedOrientation"; }
  long GetValue(long i) override;
  void SetValue(long i, long v) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) override;
};

// Page and feed orientation in one code, 1 to 8: (page - 1) * 4 + feed.
class SDKTagTotalOrientationC : public SDKLongViewTagC {
 public:
  explicit SDKTagTotalOrientationC(SDKDriverBaseC& driver) : SDKLongViewTagC(driver) {}
  const char* GetName() override { return "TotalOrientation"; }
  // -4502 for a driver without PageOrientation or FeedOrientation.
  long GetValue(long i) override;
  void SetValue(long i, long v) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
  void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) override;
};
