// The settings of the paper source, the feeder's functions and the
// consumable parts. What the feeder offers comes from the scanner's
// capability reply; ScanType 2 is the flatbed.
#pragma once

#include <array>
#include <memory>

#include "device/krv400tags.h"
#include "framework/sdkscanctl.h"

// The source: the kit's list of the driver's scan types when the scanner
// has a sheet feeder, else the flatbed alone; the items read as the kit
// names them ("Flatbed", "Feeder", "Duplex", ...).
class KRV400ScanTypeTagC : public KRV400TagC<SDKTagScanTypeC> {
 public:
  using KRV400TagC::KRV400TagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// Feeder and MaxPages offer one value of the kit's, taken when the first
// driver of the process builds the choice and kept from then on.
class KRV400FeederTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

class KRV400MaxPagesTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// A page limit for scanning ahead turns scanning ahead off.
class KRV400ScanAheadMaxPagesTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  void SetValue(long i, long v) override;

 protected:
  // 0 to the kit's maximum page count.
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;
};

// A switch of the feeder's functions, enabled while the scanner offers it
// for the present source.
class KRV400FeederSwitchTagC : public KRV400LongTagC {
 public:
  enum class FunctionC { Crop, Deskew, OverScan, DoubleFeed, PaperThickness, PaperEnd };
  KRV400FeederSwitchTagC(SDKDriverBaseC& driver, const KRV400TagRowC& row, FunctionC function)
      : KRV400LongTagC(driver, row), function_(function) {}
  bool IsEnabled() override;
  // Deskew reads 1 while the page is cropped: cropping straightens it.
  void GetDisabledValue(SDKLongC& out) override;
  // The paper thickness reads "Standard" and "Thin".
  const char* GetChoiceText(long k, uint32_t mask) override;

 private:
  FunctionC function_;
};

// The mirror of Crop: it stores nothing of its own.
class KRV400DetectPageSizeTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;
  long GetValue(long i) override;
  void SetValue(long i, long v) override;
};

// Resets the consumable counters from the About page, while it shows a
// scanner with a sheet feeder.
class KRV400ClearCounterTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;
};

// Shows the roller's text of the module's string table.
class KRV400RollerTextTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  const char* GetValueText(long i, uint32_t mask) override;

 private:
  std::string text_;
};

// A number setting that shows a text the driver puts in it, in red.
class StringHoldingLongTagBaseC : public KRV400LongTagC {
 public:
  static constexpr size_t kTextSize = 128;
  using KRV400LongTagC::KRV400LongTagC;
  // At most kTextSize - 1 characters are kept.
  void SetHeldText(const char* text);
  const char* GetValueText(long, uint32_t) override { return held_.data(); }
  uint32_t GetTextColor() override { return 0x000000FF; }

 private:
  std::array<char, kTextSize> held_{};
};
