// CFilterAutoBrightnessContrast: the second of the two black-and-white
// filters. It turns each window's 8-bit gray page into a 1-bit page with
// the Kobla binarisation of the maker's libraries, at the brightness and
// contrast Kobla chooses itself; without a Kobla context it applies a fixed
// threshold instead. Its windows leave it with BitsPerSample 1, and the
// scan's private brightness tags end here.
//
// The Kobla context is made with the filter and ended with it; the
// parameter record it was given stays at the filter's address for that
// whole time, as Kobla reads it again at every page.
//
// Without a Kobla context the threshold is 128 for brightness -3, else the
// low byte of minus the manual brightness; a pixel above it is white (its
// bit set), the line's first pixel in a byte's top bit.
//
// A window's first data sizes the gray input page (width x length) and the
// output page ((width + 7) / 8 bytes a line); its end turns the page and
// sends it on in pieces, then the WindowDone. A window without data passes
// as it came. A Kobla failure drops the page, ends the context and is
// reported downstream (FilterErrorNotify), as data past the page's end
// are; the device filters then pass the rest of the run unchanged.
#pragma once

#include <memory>

#include "device/devfilter.h"
#include "maker/maker_libs.h"

class CFilterAutoBrightnessContrast : public KRV400PageFilterC {
 public:
  // Host thread: makes the Kobla context. `library` is the driver's holder
  // of the maker's libraries; null plays libraries that are not there.
  CFilterAutoBrightnessContrast(CFilterManager& group, ImageHelperLibC* library);
  // Ends the Kobla context, whether or not it was made.
  ~CFilterAutoBrightnessContrast() override;

  // Filter thread, each.
  // BitsPerSample becomes 1; the private brightness tags are kept and
  // deleted.
  long OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) override;

 protected:
  // Sizes both pages and completes the records for Kobla.
  bool SetupVector() override;
  // Binarises the page and sends it on.
  void ProcessPage() override;

 private:
  // The page into the output page; false when Kobla failed, which is
  // reported.
  bool Binarise();

  ImageHelperLibC* library_;
  maker::ParameterRecord parameters_{};
  maker::ImagePairRecord pair_{};
  long brightness_ = 0;
  long manualBrightness_ = 0;
  bool contextMade_ = false;
};
