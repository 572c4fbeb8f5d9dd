// The settings of the image kind and its tone: brightness and contrast
// with their automatic switches and the switch over both, threshold, JPEG
// quality, dropout colour, the scanner's bits per pixel, unsharp masking
// and gamma. The output kind is the kit's judgement of the image format.
#pragma once

#include <functional>
#include <memory>

#include "device/krv400tags.h"
#include "framework/sdkbritags.h"
#include "framework/sdkstdtags.h"

// A brightness or contrast level: not while gamma tables shape the tone
// (nor, for a manual level, while its automatic switch is on); it then
// reads 128.
template <class Standard>
class KRV400LevelTagC : public KRV400TagC<Standard> {
 public:
  // `autoSwitch` is the level's automatic switch; null for the host's
  // combined setting, which only gamma disables.
  KRV400LevelTagC(SDKDriverBaseC& driver, const KRV400TagRowC& row, SDKTagBaseC* autoSwitch)
      : KRV400TagC<Standard>(driver, row), autoSwitch_(autoSwitch) {}
  bool IsEnabled() override;
  void GetDisabledValue(SDKLongC& out) override { out = 128; }

 private:
  SDKTagBaseC* autoSwitch_;
};

// The automatic brightness or contrast switch: for black and white only.
template <class Standard>
class KRV400AutoLevelTagC : public KRV400TagC<Standard> {
 public:
  using KRV400TagC<Standard>::KRV400TagC;
  bool IsEnabled() override;
};

// Both automatic switches at once: it reads 1 while either is on. It needs
// the maker's image library, which turns the scanner's gray into black and
// white, and is off in an instance that serves a remote client.
class KRV400AutoBrightnessContrastTagC : public KRV400TagC<SDKLongViewTagC> {
 public:
  using KRV400TagC::KRV400TagC;
  bool IsEnabled() override;
  long GetValue(long i) override;
  void SetValue(long i, long v) override;

 protected:
  void ForEachShown(const std::function<void(SDKTagBaseC&)>& act) override;
};

// The black-and-white threshold: the scanner's range, or 0 to 255.
class KRV400ThresholdTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The JPEG quality: the scanner's range and default, or 1 to 100 with 50.
// Black and white without the automatic switch is scanned raw.
class KRV400JpegQualityTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The colour left out of the scan: none, then the colours the scanner
// drops for the output kind; not for colour output.
class KRV400DropoutColorTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;
  const char* GetChoiceText(long k, uint32_t mask) override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// The bits per pixel the scanner delivers.
class KRV400ScannerBitsPerPixelTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// Unsharp masking: not for black and white.
class KRV400UnsharpMaskTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;
};

// The user's gamma tables: while the scanner takes one and the automatic
// switch is off.
class KRV400GammaTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;
};

// Whether one gamma table is sent: {0, 1} while the scanner takes it, {0}
// otherwise.
class KRV400GammaDownloadTagC : public KRV400LongTagC {
 public:
  KRV400GammaDownloadTagC(SDKDriverBaseC& driver, const KRV400TagRowC& row, uint8_t table)
      : KRV400LongTagC(driver, row), table_(table) {}
  bool IsEnabled() override;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  bool TableTaken();
  uint8_t table_;
};
