// What the driver keeps of its scan runs: the page state that the host's
// page messages move through, the pipeline between the scan queue and the
// host queue, the scan thread, the stop requests, and the window
// sequencing of the run in progress.
//
// One scan run: a page start in page state 0 snapshots the settings, builds
// the pipeline (the scan queue with its fix-up stages, then the filter
// group) and starts one thread per filter and the scan thread. The scan
// thread writes the scan queue; the host thread alone reads the host queue
// (the scan queue, or the group's tail queue when it has filters). The run
// ends downstream with exactly one final message (ScanDone, or an Error
// other than a side's end), after which the host joins the threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "include/newfilt.h"
#include "include/sdkfixq.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "win32/types.h"

// Page states.
constexpr long SDK_PAGE_IDLE = 0;      // no scan run
constexpr long SDK_PAGE_SCANNING = 1;  // a run goes, no window is open on the host side
constexpr long SDK_PAGE_WINDOW = 2;    // the host has taken a window's start
constexpr long SDK_PAGE_DATA = 3;      // the host reads a window's data

// Scan modes, passed to every device scan operation.
constexpr long SDK_SCAN_MODE_CHECK = 0;       // a paper check outside any run
constexpr long SDK_SCAN_MODE_STACK = 0x1000;  // a run started while answering ZEF_DRV_STACK
constexpr long SDK_SCAN_MODE_PAGE = 0x2000;   // a run started by ZEF_DRV_SPAGE

// Pages or sides without limit.
constexpr long SDK_NO_LIMIT = -1;

// The window has no more data: the end of AcquireWindowImage's and
// GetNextDataBlock's data, and ZEF_DRV_DATA's answer after the window.
constexpr long SDK_ERR_NO_MORE_DATA = -4522;

// Host messages that carry the scan's bar-code and endorser events down
// the chain, and the colour map's values.
constexpr uint16_t SDK_MSG_BARDATA_READY = 0x631;
constexpr uint16_t SDK_MSG_ENDORSER_START = 0x673;
constexpr uint16_t SDK_MSG_ENDORSER_READY = 0x674;
constexpr uint16_t SDK_MSG_SET_ARRAY = 0x371;

// Settings that a driver may define; the scan engine reads them only where
// it finds them.
constexpr uint16_t SDK_TAG_FEED_MODE = 1447;        // how a side ends (the side-control operations)
constexpr uint16_t SDK_TAG_WINDOW_END_MODE = 4192;  // what the end of a window does
constexpr uint16_t SDK_TAG_WINDOW_END_MODE_2 = 4193;
constexpr uint16_t SDK_TAG_PAGE_END = 5925;      // not 0: the feeder ran out of paper
constexpr uint16_t SDK_TAG_SCAN_CLEANUP = 5955;  // set to 0 after every run

// Whether a message ends a run: ScanDone, or an Error other than a side's
// end.
inline bool SDKEndsRun(const SDKMsgC& msg) {
  if (msg.GetType() == SDK_MSG_SCAN_DONE) return true;
  const auto* error = dynamic_cast<const SDKMsgErrorC*>(&msg);
  return error && error->code != SDK_ERR_SIDE_ENDED;
}

// The driver's scan members. Each says which threads touch it.
struct SDKScanStateC {
  // ---- Host thread ----
  long pageState = SDK_PAGE_IDLE;
  bool paperOutEarly = false;  // a page end was reported as -4401 while the run goes on
  bool scanAhead = true;
  long drainedWindows = 0;     // windows released while a run was stopped
  SDKQueueC* hostQueue = nullptr;
  // The message being copied to the host, or an Error waiting to be
  // reported, and the byte offset into it.
  std::unique_ptr<SDKMsgC> current;
  uint32_t offset = 0;
  // An error that met a ZEF_DRV_DATA after it had copied bytes: the next
  // ZEF_DRV_DATA reports it.
  long deferredError = 0;
  SDKAbortProc abort = nullptr;  // the host's yield procedure
  HANDLE scanThread = nullptr;   // owned: closed once joined
  bool snapshotTaken = false;    // the run's snapshot is still in the tags

  // ---- Host thread before the scan thread starts; read by it ----
  long mode = SDK_SCAN_MODE_PAGE;
  long pageBudget = 1;  // SDK_NO_LIMIT: every page the feeder holds

  // ---- Any thread: the requests are set by either side and read by both ----
  std::atomic<bool> cancelRequested{false};
  std::atomic<bool> stopRequested{false};

  // ---- Scan thread, while a run goes; reset at the start of each run ----
  long remainingSides = 0;  // SDK_NO_LIMIT: no limit
  bool duplex = false;
  bool front = true;
  long currentWindow = 0;
  long feedMode = 0;
  bool morePages = false;
  bool endOfSide = false;
  bool expectData = false;
  bool emptySide = false;
  bool batchEnd = false;

  // ---- Queues and filters, built for each run by the host thread ----
  // The scan queue: written by the scan thread, read by the first filter or
  // the host thread, which runs the fix-up stages inside its Get.
  SDKFixJPEGQueueC scanQueue;
  // Messages of another side kept back by the scan thread until its window
  // comes (the side-control operations); scan thread only.
  SDKQueueC sideQueue;
  CFilterManager filters;
  CLockManager lockManager;
};
