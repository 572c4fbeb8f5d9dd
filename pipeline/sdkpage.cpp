// The page state machine and the scan start: ZEF_DRV_SPAGE and ZEF_DRV_STACK
// build a scan run when none goes (snapshot, pipeline, threads) and wait on
// the host queue for the next window. Host thread only.
#include <algorithm>
#include <thread>

#include "framework/sdkdrvr.h"
#include "framework/sdkscanctl.h"
#include "win32/clock.h"

namespace {

constexpr long kHostThirdArgument = 16;  // what the host thread passes as Get's unused third argument
constexpr long kAskForFeederPage = 0x1;  // bit of ZEF_DRV_STACK's p1

// Feed modes and window-end modes under which a page check outside a run
// cannot tell whether a page comes.
bool FeedModeAsksDevice(long feedMode) { return feedMode != 2 && feedMode != 4 && feedMode != 5 && feedMode != 6; }
bool WindowEndModeAsksDevice(long mode) { return mode == 0 || mode == 1; }

// The calling host thread reads and writes the scan snapshot for the
// scope's life, as the scan thread does.
class ScanSideScope {
 public:
  explicit ScanSideScope(SDKDriverBaseC& driver) : driver_(driver) { driver_.SetScanThread(std::this_thread::get_id()); }
  ~ScanSideScope() { driver_.SetScanThread({}); }
  ScanSideScope(const ScanSideScope&) = delete;
  ScanSideScope& operator=(const ScanSideScope&) = delete;

 private:
  SDKDriverBaseC& driver_;
};

template <class T>
std::unique_ptr<T> TakeAs(std::unique_ptr<SDKMsgC>& msg) {
  T* typed = dynamic_cast<T*>(msg.get());
  if (typed) msg.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

void SDKDriverBaseC::PreparePageStart() {}

void SDKDriverBaseC::BuildFilterChain() {}

void SDKDriverBaseC::AddFilter(std::unique_ptr<CFilter> filter) { scan_.filters.AddFilter(std::move(filter)); }

long SDKDriverBaseC::GetLongIfPresent(uint16_t number, long index, long defaultValue) {
  SDKTagBaseC* tag = FindTag(number);
  return tag ? tag->GetLong(index) : defaultValue;
}

std::unique_ptr<SDKMsgC> SDKDriverBaseC::TakeHostMessage() {
  try {
    return std::unique_ptr<SDKMsgC>(scan_.hostQueue->Get(0, scan_.abort, kHostThirdArgument));
  } catch (const SDKErrorC&) {
    StopScan();
    throw;
  }
}

bool SDKDriverBaseC::ApplyIfTag(std::unique_ptr<SDKMsgC>& msg, bool forward) {
  if (auto tag = TakeAs<SDKMsgTagLongC>(msg)) {
    ApplyTagLongMsg(std::move(tag), forward);
  } else if (auto text = TakeAs<SDKMsgTagAsciiC>(msg)) {
    ApplyTagAsciiMsg(std::move(text), forward);
  } else if (auto rational = TakeAs<SDKMsgTagRatC>(msg)) {
    ApplyTagRatMsg(std::move(rational), forward);
  } else {
    return false;
  }
  return true;
}

void SDKDriverBaseC::RefuseMessage(const SDKMsgC& msg) {
  // The run's threads end before the state allows a new run: after its own
  // end they are only joined, before it the run is stopped and drained.
  if (SDKEndsRun(msg))
    WaitScanEnd();
  else
    StopScan();
  scan_.pageState = SDK_PAGE_IDLE;
  SDKThrow(SDK_ERR_OUT_OF_ORDER);
}

void SDKDriverBaseC::BuildScanRun(bool fromPageStart) {
  SDKScanStateC& s = scan_;
  // A thread that outlived an earlier join is joined before anything of
  // its run is touched.
  if (s.scanThread) WaitScanEnd();
  SnapshotAllTags();
  s.snapshotTaken = true;
  SetScanning(true);
  s.paperOutEarly = false;
  s.mode = fromPageStart ? SDK_SCAN_MODE_PAGE : SDK_SCAN_MODE_STACK;
  try {
    {
      const ScanSideScope scanSide(*this);
      PreparePageStart();
    }
    const SDKCapabilitiesC& caps = GetCapabilities();
    s.scanQueue.ClearRun();
    s.scanQueue.ClearStop();
    s.scanQueue.SetMaxWindows(std::max(1L, caps.maxQueuedWindows));
    s.scanQueue.SetMaxBytes(static_cast<uint32_t>(caps.maxQueuedBytes));

    s.scanAhead = true;
    s.pageBudget = 1;
    if (SDKTagBaseC* scanAhead = FindTag(SDK_TAG_SCAN_AHEAD)) {
      if (scanAhead->GetLong(0) == 1) {
        if (SDKTagBaseC* maxPages = FindTag(SDK_TAG_SCAN_AHEAD_MAX_PAGES)) {
          const long pages = maxPages->GetLong(0);
          s.pageBudget = pages == 0 ? SDK_NO_LIMIT : pages;
        }
      } else {
        s.scanAhead = false;
      }
    }

    s.drainedWindows = 0;
    s.cancelRequested = false;
    s.stopRequested = false;
    s.current.reset();
    s.deferredError = 0;

    s.filters.DeleteAll();
    s.filters.SetInputQueue(&s.scanQueue);
    ResetImageStage();
    BuildFilterChain();
    SDKQueueC* afterStage = BuildImageStage(&s.scanQueue);
    s.hostQueue = s.filters.Count() > 0 ? s.filters.TailQueue() : afterStage;
    StartRunThreads();
  } catch (...) {
    SetScanning(false);
    DropAllTagSnapshots();
    s.snapshotTaken = false;
    throw;
  }
  s.pageState = SDK_PAGE_SCANNING;
}

void SDKDriverBaseC::StartPage(bool fromPageStart) {
  SDKScanStateC& s = scan_;
  if (s.pageState == SDK_PAGE_WINDOW) return;
  for (;;) {
    if (s.pageState == SDK_PAGE_IDLE) {
      BuildScanRun(fromPageStart);
      fromPageStart = false;
    }
    if (s.pageState != SDK_PAGE_SCANNING) SDKThrow(SDK_ERR_OUT_OF_ORDER);
    for (;;) {
      std::unique_ptr<SDKMsgC> msg = TakeHostMessage();
      const long type = msg->GetType();
      if (type == SDK_MSG_WINDOW_START) {
        s.pageState = SDK_PAGE_WINDOW;
        return;
      }
      if (type == SDK_MSG_NEXTPAGE) continue;
      if (type == SDK_MSG_TAG_LONG) {
        const auto* tag = dynamic_cast<const SDKMsgTagLongC*>(msg.get());
        const bool pageEnd = tag && tag->tag == SDK_TAG_PAGE_END && tag->value != 0;
        if (!ApplyIfTag(msg, true)) RefuseMessage(*msg);
        if (pageEnd && !s.scanAhead) {
          // Reported at once; the run stays in state 1 and goes on.
          s.paperOutEarly = true;
          SDKThrow(SDK_ERR_PAPER_OUT);
        }
        continue;
      }
      if (ApplyIfTag(msg, true)) continue;
      if (type == SDK_MSG_SCAN_DONE) {
        WaitScanEnd();
        s.pageState = SDK_PAGE_IDLE;
        AfterScanCleanup();
        if (fromPageStart) break;  // a run begun ahead has ended: this page gets a run of its own
        return;
      }
      const auto* error = dynamic_cast<const SDKMsgErrorC*>(msg.get());
      if (!error) RefuseMessage(*msg);
      const long code = error->code;
      const bool stale = code == SDK_ERR_PAPER_OUT && error->flag != fromPageStart &&
                         static_cast<long>(GetMessageTime() - error->tick) >
                             GetLongIfPresent(SDK_TAG_NOPAGE_TIMEOUT, 0, SDK_NOPAGE_TIMEOUT_DEFAULT);
      msg.reset();
      WaitScanEnd();
      s.pageState = SDK_PAGE_IDLE;
      AfterScanCleanup();
      if (stale) break;  // a paper-out of long ago: a new run looks again
      if (code == SDK_ERR_PAPER_OUT) SetLastPageTime(GetTickCount());
      SDKThrow(code);
    }
  }
}

long SDKDriverBaseC::CheckPaperOutsideRun() {
  SDKScanStateC& s = scan_;
  SnapshotAllTags();
  bool paper = true;
  long failure = 0;
  try {
    const ScanSideScope scanSide(*this);
    paper = CheckPaper(SDK_SCAN_MODE_CHECK);
  } catch (const SDKErrorC& e) {
    if (e.code == SDK_ERR_PAPER_OUT)
      paper = false;
    else
      failure = e.code;
  }
  DropAllTagSnapshots();
  // What the check put into the scan queue: only settings belong there.
  while (!s.scanQueue.IsEmpty()) {
    std::unique_ptr<SDKMsgC> msg(s.scanQueue.Get(0, s.abort, kHostThirdArgument));
    if (!ApplyIfTag(msg, true)) {
      s.pageState = SDK_PAGE_IDLE;
      SDKThrow(SDK_ERR_OUT_OF_ORDER);
    }
  }
  if (failure != 0) SDKThrow(failure);
  if (!paper) SetLastPageTime(GetTickCount());
  return paper ? 2 : 1;
}

long SDKDriverBaseC::CheckNextPage(long flags) {
  SDKScanStateC& s = scan_;
  for (;;) {
    const long feeder = GetLongIfPresent(SDK_TAG_FEEDER, 0, 0);
    if (!(flags & kAskForFeederPage) || !(feeder & SDK_FEEDER_PRESENT)) return 0;
    const long timeout = GetLongIfPresent(SDK_TAG_NOPAGE_TIMEOUT, 0, SDK_NOPAGE_TIMEOUT_DEFAULT);
    // Unsigned: right across the wrap of the tick count.
    if (GetTickCount() - GetLastPageTime() < static_cast<DWORD>(std::max(0L, timeout))) return 1;
    if (s.pageState == SDK_PAGE_IDLE && !(feeder & SDK_FEEDER_PAPER_UNCHECKED) &&
        WindowEndModeAsksDevice(GetLongIfPresent(SDK_TAG_WINDOW_END_MODE, 0, 0)) &&
        GetLongIfPresent(SDK_TAG_WINDOW_END_MODE_2, 0, 0) == 0 &&
        FeedModeAsksDevice(GetLongIfPresent(SDK_TAG_FEED_MODE, 0, 0)))
      return CheckPaperOutsideRun();
    if (s.pageState == SDK_PAGE_IDLE || s.pageState == SDK_PAGE_SCANNING) {
      try {
        StartPage(false);
      } catch (const SDKErrorC& e) {
        if (e.code == SDK_ERR_PAPER_OUT) return 1;
        throw;
      }
      if (s.pageState == SDK_PAGE_IDLE) continue;
    }
    if (s.pageState == SDK_PAGE_WINDOW) return 2;
    SDKThrow(SDK_ERR_OUT_OF_ORDER);
  }
}
