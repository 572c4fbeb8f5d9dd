// CFilterPreImage: the first of the two black-and-white filters. It runs
// each window's 8-bit gray page through the Kotrun image filter of the
// maker's libraries, which removes specks, and sends the filtered page on.
//
// A window's first data opens a Kotrun processor for the page's geometry
// (ImageWidth, ImageLength and XResolution as the window's tags gave them)
// and sizes the input and output pages; its data fill the input page; its
// end processes the page and sends it on in pieces, then the WindowDone. A
// window without data passes as it came.
//
// Failures are reported downstream (FilterErrorNotify) and stop the device
// filters' work for the rest of the run: a processor that cannot be opened
// (the block that met it goes on unchanged), data past the page's end, a
// processing or closing failure. A failed processing drops the page.
#pragma once

#include <memory>

#include "device/devfilter.h"
#include "maker/maker_libs.h"

class CFilterPreImage : public KRV400PageFilterC {
 public:
  // `library` is the driver's holder of the maker's libraries; null plays
  // libraries that are not there.
  CFilterPreImage(CFilterManager& group, ImageHelperLibC* library);
  // Closes a processor that a window left open.
  ~CFilterPreImage() override;

  // Filter thread, each.
  long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) override;

 protected:
  // Opens the processor and sizes both pages.
  bool SetupVector() override;
  // Processes the page and sends it on.
  void ProcessPage() override;
  // Closes the processor a halted run left open.
  void EndPage() override { CloseProcessor(); }

 private:
  // Closes the processor, when one is open, and answers its result.
  int32_t CloseProcessor();

  ImageHelperLibC* library_;
  maker::GeometryRecord geometry_{};
  maker::ScanRecord scan_{};
  maker::KotrunProcessor* processor_ = nullptr;  // open from a window's first data to its end
  maker::ImageRecord inputRecord_{};
  maker::ImageRecord outputRecord_{};
};
