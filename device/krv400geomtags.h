// The settings of the page, the scan area, the resolution and the
// orientations.
#pragma once

#include <memory>

#include "device/krv400tags.h"
#include "framework/sdkareatags.h"
#include "framework/sdkrestags.h"
#include "framework/sdkwintags.h"
#include "include/sdktype.h"

// The orientations the scanner scans in: the quarter turns when the kit
// turns images and the page may turn, the half turn with the kit alone,
// the page turned alone, or none.
class KRV400ScanOrientationTagC : public KRV400TagC<SDKTagScanOrientationC> {
 public:
  using KRV400TagC::KRV400TagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// What the present source can take, in inches: the flatbed when ScanType
// is 2, else the feeder.
struct KRV400SourceLimitsC {
  SDKRatC minWidth;
  SDKRatC minLength;
  SDKRatC maxWidth;
  SDKRatC maxLength;
  SDKRatC resolution;  // the source's resolution
  bool flatbed = false;
};
KRV400SourceLimitsC KRV400SourceLimits(KRV400DriverC& driver);

// The pages of the page-size table that fit the source, "Custom" always,
// and the source's whole area as "Scanner's Maximum"; that one alone while
// the scanner crops the page. Building it sets the kit's maximum scan
// width and length.
class KRV400PageSizeTagC : public KRV400TagC<SDKTagPageSizeC> {
 public:
  using KRV400TagC::KRV400TagC;
  bool IsReadOnly() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The custom page's width or length: from the source's minimum to its
// maximum, and not while the scanner crops the page.
template <class Standard>
class KRV400CustomPageSizeTagC : public KRV400TagC<Standard> {
 public:
  KRV400CustomPageSizeTagC(SDKDriverBaseC& driver, const KRV400TagRowC& row, bool length)
      : KRV400TagC<Standard>(driver, row), length_(length) {}
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  bool length_;
};

// The source's resolutions: at least 50 and at most 1200 on the flatbed or
// 600 on the feeder, within the scanner's range; the default at most 300.
class KRV400XResolutionTagC : public KRV400TagC<SDKTagXResolutionC> {
 public:
  using KRV400TagC::KRV400TagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// A page turned sideways has the scanner feed it upright.
class KRV400PageOrientationTagC : public KRV400TagC<SDKTagPageOrientationC> {
 public:
  using KRV400TagC::KRV400TagC;
  void SetValue(long i, long v) override;
};

// Only while the kit turns images; the edges' names.
class KRV400FeedOrientationTagC : public KRV400TagC<SDKTagFeedOrientationC> {
 public:
  using KRV400TagC::KRV400TagC;
  bool IsEnabled() override;
  void GetDisabledValue(SDKLongC& out) override { out = 1; }
  const char* GetChoiceText(long k, uint32_t mask) override;
};

// The scan area in inches is the detected page while the scanner crops:
// then the position reads 0 and the extent the page, the length up to
// 14 inches.
template <class Standard>
class KRV400AreaInchTagC : public KRV400TagC<Standard> {
 public:
  KRV400AreaInchTagC(SDKDriverBaseC& driver, const KRV400TagRowC& row, SDKAreaPartC part)
      : KRV400TagC<Standard>(driver, row), part_(part) {}
  bool IsEnabled() override;
  bool IsReadOnly() override;
  void GetDisabledValue(SDKRatC& out) override;

 private:
  SDKAreaPartC part_;
};

// Grid snapping needs a unit other than pixels.
class KRV400SnapCoordsTagC : public KRV400TagC<SDKTagSnapCoordsC> {
 public:
  using KRV400TagC::KRV400TagC;
  bool IsEnabled() override;
};
