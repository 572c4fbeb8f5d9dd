// What the device's filters share: the run's error word, through which one
// failing filter makes every device filter pass the rest of the run
// unchanged; the process-wide filter lock around the maker's libraries and
// the kit's image modules; whole pages held in memory and sent on in
// pieces; and the error codes of the maker's libraries.
//
// Each device filter runs on its own filter thread (newfilt.h). A page is
// collected from a window's data, processed at the window's end with the
// filter lock held, and sent on before the window's end goes on.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "device/krv400imagelib.h"
#include "device/krv400tokens.h"
#include "include/newfilt.h"

// The scan's private tags that carry "Brightness" and "BrightnessManual" to
// the black-and-white filter, which keeps them and sends them no further.
constexpr uint16_t KRV_TAG_FILTER_BRIGHTNESS = 30578;
constexpr uint16_t KRV_TAG_FILTER_BRIGHTNESS_MANUAL = 30579;

// The error code of a result of "IMGFLT_InitDDEBin" or "IMGFLT_CloseDDEBin",
// of the Kotrun processor's Process, and of "DDEBinDo"; 0 for success.
long KotrunErrorCode(int32_t result);
long KotrunProcessErrorCode(int32_t result);
long KoblaErrorCode(int32_t result);

// The most bytes of one data message that a device filter sends.
constexpr uint32_t KRV_FILTER_PIECE_SIZE = 8192;
// The largest page a device filter holds; a window announcing more is
// refused before anything is allocated.
constexpr uint64_t KRV_FILTER_MAX_PAGE_BYTES = uint64_t{256} << 20;

// DeviceFilterLockC held for one scope.
class DeviceFilterScopeC {
 public:
  DeviceFilterScopeC() { DeviceFilterLock().Lock(1); }
  ~DeviceFilterScopeC() { DeviceFilterLock().Unlock(1); }
  DeviceFilterScopeC(const DeviceFilterScopeC&) = delete;
  DeviceFilterScopeC& operator=(const DeviceFilterScopeC&) = delete;
};

class KRV400DeviceFilterC : public CFilter {
 public:
  // `group` is the driver's filter group that holds the filter.
  explicit KRV400DeviceFilterC(CFilterManager& group) : group_(group) {}

 protected:
  // Filter thread, each.
  // Whether a device filter has failed in this run: the filters' own work
  // stops and every message passes unchanged.
  bool IsHalted() const { return group_.GetError() != 0; }
  // An attribute of the current window as its tag messages gave it; 0 for
  // one they did not give.
  long WindowAttribute(CFilterAttribute which) const;
  // The window's XResolution in whole dots per inch; 0 when not given.
  long WindowResolution() const;
  // Records `code` in the run's error word and sends an Error with it on.
  void FilterErrorNotify(long code);
  // Sends `bytes` on as data messages of KRV_FILTER_PIECE_SIZE bytes, the
  // last one shorter. -4500 when a message cannot be made.
  void PutBufferFromVecToData(std::span<const uint8_t> bytes);

 private:
  CFilterManager& group_;
};

// A page held in memory: sized once per window, zero-filled, and filled in
// order from the window's data.
class KRV400PageBufferC {
 public:
  // Filter thread: `size` zero bytes, nothing filled yet. -4501 for a size
  // above KRV_FILTER_MAX_PAGE_BYTES; -4500 when the memory cannot be had.
  void Setup(uint64_t size);
  // Filter thread: appends `bytes` after those filled; false, with nothing
  // appended, when they would run past the page's end.
  bool CopyIn(std::span<const uint8_t> bytes);
  // Filter thread: the memory goes back; the page is empty.
  void Release();

  uint8_t* Data() { return bytes_.data(); }
  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t filled_ = 0;
};

// The page's size in bytes from the window's attributes, which come from
// outside: -4501 for a negative width or length.
uint64_t KRV400PageBytes(long bytesPerLine, long length);

// A device filter that holds each window's page: the window's first data
// sets the page up, each data block is appended to the input page and
// deleted. Data past the input page's end are reported (-4501). While the
// run's error word is set, data pass unchanged. At the window's end the
// page is processed and sent on with the filter lock held, both pages are
// released and the WindowDone goes on.
class KRV400PageFilterC : public KRV400DeviceFilterC {
 public:
  using KRV400DeviceFilterC::KRV400DeviceFilterC;

  // Filter thread, each.
  long OnData(std::unique_ptr<SDKMsgDataBaseC> msg) final;
  long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) override;
  long OnWindowDone(SDKMsgPtr msg) final;

 protected:
  // Filter thread, at the window's first data: opens what the page needs
  // and sizes the pages; false when that failed and was reported (the
  // block then goes on unchanged).
  virtual bool SetupVector() = 0;
  // Filter thread, at the end of a window that brought data while the run
  // has not halted: turns the input page into what it sends on.
  virtual void ProcessPage() = 0;
  // Filter thread, at every window's end after ProcessPage: ends what the
  // page opened.
  virtual void EndPage() {}
  // Sizes the input and output pages from their line sizes and the
  // window's length, which come from outside; false, with both released
  // and the failure reported, when either cannot be had.
  bool SetupPages(long inputBytesPerLine, long outputBytesPerLine, long length);

  KRV400PageBufferC input_;
  KRV400PageBufferC output_;

 private:
  bool CopyInVecFromDataMsg(const SDKMsgDataBaseC& msg);

  bool firstData_ = true;
};
