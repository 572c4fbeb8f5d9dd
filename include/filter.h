// Kit image-pipe filters: filters that send each window through the kit
// runtime's image pipe, so that it leaves them with the image attributes
// they ask for.
//
//   CZefmFilter         collects a window into a kit image and, at its end,
//                       reads it back through the kit's source element as
//                       the attributes it asks for
//   CCompressionFilter  asks for one Compression; windows that have it
//                       already pass untouched
//   CPipeSpecFilter     asks for what a pipe specification names: the
//                       window turned by its Orientation, and optionally a
//                       Compression
//
// The filters of one driver share the driver's CLockManager: a filter holds
// it from a window's first data until that window is done, so only one
// window at a time is inside the kit runtime. It is never held while a
// filter waits for its input outside a window, nor once a filter's handler
// has failed. A window without data passes as it came.
//
// A window leaves the filter as: its WindowStart and the tags that came with
// it, as they came; then at the WindowDone the attributes the kit's source
// answers (TagLong 277, 258, 262, 284, 259, 256, 257) and TagRat 282 and 283
// with the window's XResolution; the window's bytes as the source delivers
// them, in data messages of at most CZEFM_PIECE_SIZE bytes; the WindowDone.
// A failed kit call (an image that cannot be made or read, an element that
// cannot be opened) ends the run downstream with an Error of its code; the
// rest of the run is dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "include/newfilt.h"
#include "include/sdkmsg.h"
#include "kit/lk1.h"

// The most bytes of one data message that a filter reads back from the kit.
constexpr uint32_t CZEFM_PIECE_SIZE = 8192;

class CZefmFilter : public CFilter {
 public:
  // `lock` is the driver's, shared with its other kit image-pipe filters.
  explicit CZefmFilter(CLockManager& lock);
  ~CZefmFilter() override;

  // Filter thread: the message loop; a window still open when it ends is
  // closed and the lock given back.
  void Run() override;
  // Filter thread: the first data of a window takes the lock and makes the
  // window's kit image; every data message is appended to it and deleted.
  long OnData(std::unique_ptr<SDKMsgDataBaseC> msg) override;
  // Filter thread: a window left open (its side ended inside it) is
  // dropped; the window attributes are unset; then the base behaviour.
  long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) override;
  // Filter thread: runs the window's image through the kit's source element
  // and sends out what it delivers (see above), then the WindowDone.
  long OnWindowDone(SDKMsgPtr msg) override;

  // Filter thread, with the lock held: asks the source element for the
  // window attributes. A failed element message raises its code.
  virtual void SetOutputAttributes(const LkModuleRecord& element);
  // Filter thread, with the lock held: called once the window's image is
  // complete, before it is read back; a negative answer is the window's
  // failure. The base answers 0.
  virtual long PrepareWindowEnd();

 protected:
  // What the filter asks of every window; CFILTER_UNSET leaves the word to
  // the window's own attribute. Host thread, before the thread starts, or
  // the filter thread.
  void RequestAttribute(CFilterAttribute which, int32_t value) { requested_[which] = value; }
  // Filter thread: the kit image of the current window; null outside a
  // window's data.
  void* WindowImage() const { return image_.get(); }

 private:
  struct ImageRelease {
    void operator()(void* image) const { LkReleaseImage(image); }
  };
  using KitImage = std::unique_ptr<void, ImageRelease>;

  // Filter thread, each.
  void StartImage();
  void FillWindowAttributes();
  void ConvertWindow();
  void ForwardOutputTags(const LkModuleRecord& source);
  void ForwardOutputData(LkModuleRecord& source);
  // Releases the window's image and the lock, when held.
  void CloseWindow();

  int32_t requested_[CFILTER_ATTRIBUTE_COUNT];
  int32_t window_[CFILTER_ATTRIBUTE_COUNT];
  CLockManager& lock_;
  // Filter thread only.
  bool newWindow_ = true;
  bool lockHeld_ = false;
  KitImage image_;
};

class CCompressionFilter : public CZefmFilter {
 public:
  CCompressionFilter(CLockManager& lock, long targetCompression);

  // Filter thread: a window whose Compression is the target passes
  // unchanged, without lock and without kit image.
  long OnData(std::unique_ptr<SDKMsgDataBaseC> msg) override;
  long OnWindowDone(SDKMsgPtr msg) override;

 private:
  bool PassesUnchanged() const;

  long target_;
};

class CPipeSpecFilter : public CZefmFilter {
 public:
  // `spec` names one turning element: "ZEFROT" keeps the window's
  // Compression, "ZEFROT,n" delivers Compression n (1 to 65535); names are
  // matched without regard to case. Anything else raises -4501.
  CPipeSpecFilter(CLockManager& lock, const char* spec);

  // Filter thread: the window's Orientation (274) says how far its data is
  // turned; it is kept and deleted, since the window leaves upright.
  long OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) override;
  // Filter thread: a window without Orientation is upright.
  long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) override;
};
