// CFilterKitImage: the device filter that turns each page for the feed
// orientation. It collects a window's data into a kit image pipe with the
// window's attributes, and at the window's end reads the page back through
// the kit's source module "FROMZEFM", asked to deliver it upright.
//
// The turn is the window's own Orientation (274) when the scan gives one,
// else the feed orientation the filter was made with; a TagLong 274 is kept
// and deleted, since the page leaves the filter upright and nothing after
// it may turn it again. At the window's end the filter sends on the
// ImageWidth and ImageLength the module answers for the turned page (one
// and three quarter turns exchange them), the page's bytes in pieces of at
// most 8,192 bytes, then the WindowDone. A window without data passes as it
// came.
//
// A failed pipe write, module opening or read is reported downstream
// (FilterErrorNotify) and the device filters pass the rest of the run
// unchanged; the window's end still goes on.
#pragma once

#include <memory>

#include "device/devfilter.h"
#include "kit/lk1.h"

class CFilterKitImage : public KRV400DeviceFilterC {
 public:
  // `feedOrientation` is 1 to 4: 2, 3 and 4 ask for one, two and three
  // quarter turns clockwise.
  CFilterKitImage(CFilterManager& group, long feedOrientation);

  // Filter thread, each.
  long OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) override;
  long OnData(std::unique_ptr<SDKMsgDataBaseC> msg) override;
  long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) override;
  long OnWindowDone(SDKMsgPtr msg) override;

 private:
  struct PipeRelease {
    void operator()(void* pipe) const { LkReleaseImage(pipe); }
  };
  using Pipe = std::unique_ptr<void, PipeRelease>;

  // The window's attributes into the pipe, at its first data.
  void DescribePipe();
  // With the filter lock held: the page read back through "FROMZEFM"; a
  // failure's code, or 0.
  long ReadBackPage();
  // The page's attributes to the module, and on to the next filter the
  // size the module answers for the turned page.
  void AskModule(const LkModuleRecord& module);
  // The module's pieces on as data messages; a failure's code, or 0.
  long ForwardPieces(LkModuleRecord& module);

  const long feedOrientation_;
  long turn_;
  bool firstData_ = true;
  Pipe pipe_;
};
