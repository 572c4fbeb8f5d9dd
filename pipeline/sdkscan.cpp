// The scan thread and window sequencing: one thread per scan run holds the
// device, walks pages, sides and windows through the device's scan
// operations and turns what they give into pipeline messages in the scan
// queue, ending with exactly one final message. The host thread starts it
// with the run's filters and joins them all at the run's end.
#include <thread>

#include "framework/sdkdrvr.h"
#include "framework/sdkscanctl.h"
#include "framework/sdkstdtags.h"
#include "pipeline/sdkcaught.h"
#include "win32/sync.h"
#include "win32/thread.h"

namespace {

// How long the host waits for the scan thread to end, before and again
// after it has stopped the scan queue.
constexpr DWORD kJoinMs = 10000;
// Releases of the window gate at the run's end: one per pending window and
// a few more, when the count is believable.
constexpr long kMostPendingReleased = 100;
constexpr long kExtraReleases = 5;
constexpr long kSideEndValue = 1;

// Scan thread.
DWORD WINAPI ScanThreadProc(LPVOID driver) {
  static_cast<SDKDriverBaseC*>(driver)->ScanThread();
  return 0;
}

bool IsDuplexType(long scanType) {
  return scanType == SDK_SCAN_TYPE_DUPLEX || scanType == SDK_SCAN_TYPE_BACK_THEN_FRONT;
}

// Runs `call`; whatever it raises is dropped.
template <class Call>
void Ignoring(Call call) {
  try {
    call();
  } catch (...) {
    // The operation's failure does not change the run.
  }
}

}  // namespace

// What one scan run's loop keeps besides the driver's window sequencing.
struct SDKDriverBaseC::ScanPass {
  long mode = 0;
  bool stopToDevice = false;
  bool stopPassed = false;
  bool cancelPassed = false;
  bool windowOpen = false;
  bool paperWaitRetry = false;
  bool multiPage = false;
};

// ---------------------------------------------------------------------------
// Starting and ending the run's threads (host thread)

void SDKDriverBaseC::StartRunThreads() {
  SDKScanStateC& s = scan_;
  try {
    StartImageStageThread();
    s.filters.StartThread();
    s.scanThread = CreateThread(nullptr, 0, ScanThreadProc, this, 0, nullptr);
    if (!s.scanThread) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
  } catch (...) {
    // The stage and the filters that started wait for a run that does not
    // come: the stop ends their wait, and they end.
    s.scanQueue.Stop();
    SignalImageStageStart();
    s.filters.WaitThread();
    JoinImageStageThread();
    throw;
  }
}

void SDKDriverBaseC::JoinScanThread() {
  SDKScanStateC& s = scan_;
  if (!s.scanThread) return;
  if (WaitForSingleObject(s.scanThread, kJoinMs) != WAIT_OBJECT_0) {
    s.scanQueue.Stop();
    if (WaitForSingleObject(s.scanThread, kJoinMs) != WAIT_OBJECT_0) SDKThrow(SDK_ERR_QUEUE_TIMEOUT);
  }
  CloseHandle(s.scanThread);
  s.scanThread = nullptr;
}

void SDKDriverBaseC::WaitScanEnd() {
  SDKScanStateC& s = scan_;
  if (!IsStopRequested()) RequestCancel();
  const long pending = s.scanQueue.GetPendingWindows();
  if (pending >= 0 && pending <= kMostPendingReleased) {
    for (long i = 0; i < pending + kExtraReleases; ++i) s.scanQueue.ReleaseWindow();
  }
  // Nothing reads the scan queue any more: a writer over its budget goes on.
  s.scanQueue.SetMaxBytes(0xFFFFFFFFu);
  JoinScanThread();
  JoinImageStageThread();
  const long joined = s.filters.WaitThread();
  if (joined < 0) SDKThrow(joined);
  s.cancelRequested = false;
  s.scanQueue.ResetPendingWindows();
  // The snapshots go on this thread, once nothing else can read them.
  if (s.snapshotTaken) DropAllTagSnapshots();
  s.snapshotTaken = false;
}

void SDKDriverBaseC::RequestCancel() { scan_.cancelRequested = true; }

void SDKDriverBaseC::RequestStop() { scan_.stopRequested = true; }

void SDKDriverBaseC::AfterScanCleanup() {
  SDKTagBaseC* window = GetWindowTag();
  if (window && window->GetNumber() == SDK_TAG_WINDOW) window->SetLong(0, 0);
  if (SDKTagBaseC* cleanup = FindTag(SDK_TAG_SCAN_CLEANUP)) cleanup->SetLong(0, 0);
}

// ---------------------------------------------------------------------------
// The scan thread

void SDKDriverBaseC::ScanThread() {
  // Time critical when the system grants it; the run goes on without.
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
  SetScanThread(std::this_thread::get_id());
  bool locked = false;
  bool raised = false;
  long error = 0;
  try {
    OnScanThreadStart();
    SignalImageStageStart();
    LockRemote(true);
    LockedCall();
    locked = true;
    DoScan(scan_.pageBudget, scan_.mode);
  } catch (...) {
    raised = true;
    error = SDKCaughtCode();
  }
  // Again after a failed start: the stage must read the run's end.
  SignalImageStageStart();
  PutFinalMessage(error, raised);
  AwaitImageStageDone();
  SetScanning(false);
  Ignoring([this] { OnScanThreadEnd(); });
  SetScanThread({});
  Ignoring([this] { LockRemote(false); });
  if (locked) Ignoring([this] { Unlock(); });
}

void SDKDriverBaseC::PutFinalMessage(long error, bool raised) {
  if (raised && error == 0) return;  // the run has put its own end
  try {
    PutToScanQueue(raised ? static_cast<SDKMsgC*>(SDKNew<SDKMsgErrorC>(error)) : SDKNew<SDKMsgScanDoneC>());
  } catch (...) {
    // No final message could be made or queued: a stop ends the reader's
    // wait in its place.
    scan_.scanQueue.Stop();
  }
}

void SDKDriverBaseC::OnScanThreadStart() {}

void SDKDriverBaseC::OnScanThreadEnd() {}

void SDKDriverBaseC::PutToScanQueue(SDKMsgC* msg) { scan_.scanQueue.Put(msg); }

void SDKDriverBaseC::LowerRemainingSides(long sides) {
  // Never below 0: a negative count would mean no limit.
  long& remaining = scan_.remainingSides;
  if (remaining > 0) remaining = remaining > sides ? remaining - sides : 0;
}

bool SDKDriverBaseC::IsSingleWindow() {
  SDKTagBaseC* window = GetWindowTag();
  return !window || window->FreshChoice()->GetCount() == 1;
}

// ---------------------------------------------------------------------------
// The device's scan operations: the kit's do nothing

void SDKDriverBaseC::BeginScan(long) {}
void SDKDriverBaseC::EndScan(long) {}
bool SDKDriverBaseC::CheckPaper(long) { return true; }
void SDKDriverBaseC::BeginWindow(long) {}
void SDKDriverBaseC::EndWindow(long) {}
void SDKDriverBaseC::OnWindowFinished(long) {}
void SDKDriverBaseC::OnDataError(long) {}
void SDKDriverBaseC::GetNextDataBlock(std::unique_ptr<SDKMsgC>&, long) {}
void SDKDriverBaseC::AcquireWindowImage(std::unique_ptr<SDKMsgC>&, long) {}
void SDKDriverBaseC::OnCancelRequested(long) {}
void SDKDriverBaseC::OnStopRequested(long) {}

// ---------------------------------------------------------------------------
// The page and window loop (scan thread)

void SDKDriverBaseC::DoScan(long pages, long mode) {
  SDKScanStateC& s = scan_;
  ScanPass pass;
  pass.mode = mode;
  pass.stopToDevice = (GetLongIfPresent(SDK_TAG_FEEDER, 0, 0) & SDK_FEEDER_STOPS_DEVICE) != 0;
  s.batchEnd = false;
  s.emptySide = false;
  while (!s.sideQueue.IsEmpty()) delete s.sideQueue.Get(0, nullptr, 0);
  s.remainingSides = pages;
  auto prepare = [&] {
    SuspendTagCache();
    PrepareScanSource(mode, pass);
    pass.multiPage = s.remainingSides == SDK_NO_LIMIT || s.remainingSides > SidesPerPage();
    s.feedMode = GetLongIfPresent(SDK_TAG_FEED_MODE, 0, 0);
  };
  prepare();
  for (;;) {
    long runError = 0;
    try {
      while (ScanWindows(pass)) prepare();
    } catch (...) {
      runError = SDKCaughtCode();
    }
    if (pass.windowOpen) Ignoring([&] { EndWindow(mode); });
    pass.windowOpen = false;
    Ignoring([&] { EndScan(mode); });
    if (IsCancelRequested()) SDKThrow(SDK_ERR_CANCELLED);
    if (s.batchEnd) {
      PutToScanQueue(SDKNew<SDKMsgErrorC>(SDK_ERR_PAPER_OUT, true));
      SDKThrow(0);  // the run's end is queued
    }
    if (IsStopRequested() && s.remainingSides != 0 && runError == 0) SDKThrow(SDK_ERR_PAPER_OUT);
    if (s.emptySide && !pass.multiPage) {
      // A page that gave an empty side is scanned again.
      if (runError != 0) SDKThrow(runError);
      s.remainingSides = SidesPerPage();
      continue;
    }
    if (runError != 0) SDKThrow(runError);
    return;
  }
}

void SDKDriverBaseC::PrepareScanSource(long mode, ScanPass& pass) {
  SDKScanStateC& s = scan_;
  long scanType = SDKValueOr(GetOptionalTag(SDKOptionalTag::ScanType), SDK_SCAN_TYPE_AUTOMATIC);
  const long feeder = GetLongIfPresent(SDK_TAG_FEEDER, 0, 0);
  if (scanType == SDK_SCAN_TYPE_FEEDER && pass.paperWaitRetry) {
    // The feeder stayed empty: a stack has no page, a page comes from the
    // flatbed. The retry is spent: a flatbed that reports no paper ends
    // the run rather than being asked for ever.
    if (mode & SDK_SCAN_MODE_STACK) SDKThrow(SDK_ERR_PAPER_OUT);
    scanType = SDK_SCAN_TYPE_FLATBED;
    pass.paperWaitRetry = false;
  }
  if (scanType == SDK_SCAN_TYPE_AUTOMATIC) {
    const bool hasFeeder = (feeder & SDK_FEEDER_PRESENT) != 0;
    const bool hasFlatbed = (feeder & SDK_FEEDER_FLATBED) != 0;
    if (!hasFeeder) {
      if (hasFlatbed) scanType = SDK_SCAN_TYPE_FLATBED;
    } else if (!hasFlatbed) {
      scanType = SDK_SCAN_TYPE_FEEDER;
    } else if (!(feeder & SDK_FEEDER_CHOOSES_SOURCE)) {
      s.remainingSides = 1;
    } else if (feeder & SDK_FEEDER_PAPER_UNCHECKED) {
      pass.paperWaitRetry = true;
      scanType = SDK_SCAN_TYPE_FEEDER;
    } else {
      bool paper = false;
      try {
        paper = CheckPaper(mode);
      } catch (const SDKErrorC& e) {
        if (e.code != SDK_ERR_PAPER_OUT) throw;
      }
      if (paper)
        scanType = SDK_SCAN_TYPE_FEEDER;
      else if (mode & SDK_SCAN_MODE_STACK)
        SDKThrow(SDK_ERR_PAPER_OUT);
      else
        scanType = SDK_SCAN_TYPE_FLATBED;
    }
  }
  if (scanType == SDK_SCAN_TYPE_FLATBED) s.remainingSides = 1;
  SetLong(SDK_TAG_SCAN_TYPE, 0, scanType);
  s.duplex = IsDuplexType(scanType);
  s.front = scanType != SDK_SCAN_TYPE_BACK_THEN_FRONT && scanType != SDK_SCAN_TYPE_BACK_ONLY;
  s.currentWindow = IsSingleWindow() ? 0 : (s.front ? 1 : -1);
  if (SDKTagBaseC* window = GetWindowTag()) window->SetLong(0, s.currentWindow);
  // Both sides of every page.
  if (s.duplex && s.remainingSides != SDK_NO_LIMIT) s.remainingSides = (s.remainingSides + 1) & ~1L;
}

bool SDKDriverBaseC::ScanWindows(ScanPass& pass) {
  SDKScanStateC& s = scan_;
  s.morePages = true;
  for (;;) {
    ResumeTagCache();
    try {
      BeginScan(pass.mode);
      SuspendTagCache();
      break;
    } catch (const SDKErrorC& e) {
      SuspendTagCache();
      if (e.code == SDK_ERR_SIDE_ENDED && !IsCancelRequested()) continue;
      if (e.code == SDK_ERR_PAPER_OUT && pass.paperWaitRetry) return true;
      throw;
    }
  }
  while (s.morePages && s.remainingSides != 0) {
    if (ScanWindow(pass)) return true;
    if (AtPageBoundary() &&
        (s.batchEnd || (!pass.stopToDevice && (IsCancelRequested() || IsStopRequested()))))
      break;
  }
  return false;
}

bool SDKDriverBaseC::AtPageBoundary() {
  const long window = scan_.currentWindow;
  if (window == 0 || window == 1) return true;
  // A back window that comes first is the page's first.
  const long scanType = SDKValueOr(GetOptionalTag(SDKOptionalTag::ScanType), 0);
  return window == -1 && (scanType == SDK_SCAN_TYPE_BACK_THEN_FRONT || scanType == SDK_SCAN_TYPE_BACK_ONLY);
}

void SDKDriverBaseC::PassRequestsOn(ScanPass& pass, bool inData) {
  if (IsCancelRequested() && !pass.cancelPassed) {
    pass.cancelPassed = true;
    if (!inData) pass.paperWaitRetry = false;
    try {
      OnCancelRequested(pass.mode);
    } catch (const SDKErrorC& e) {
      if (e.code < 0) throw;
    }
  }
  if (IsStopRequested() && !pass.stopPassed && pass.stopToDevice) {
    pass.stopPassed = true;
    const bool retry = pass.paperWaitRetry;
    pass.paperWaitRetry = false;
    try {
      OnStopRequested(pass.mode);
    } catch (const SDKErrorC& e) {
      // Between windows a failed stop changes nothing; inside the data it
      // ends the run.
      if (!inData) return;
      if (e.code == SDK_ERR_PAPER_OUT) SDKThrow(retry ? SDK_ERR_OUT_OF_ORDER : SDK_ERR_PAPER_OUT);
      if (e.code < 0) throw;
    }
  }
}

bool SDKDriverBaseC::ScanWindow(ScanPass& pass) {
  SDKScanStateC& s = scan_;
  s.endOfSide = false;
  s.expectData = true;
  bool sideDone = false;
  PassRequestsOn(pass, false);

  ResumeTagCache();
  const bool wasEmptySide = s.emptySide;
  s.emptySide = false;
  pass.windowOpen = true;
  try {
    BeginWindow(pass.mode);
  } catch (const SDKErrorC& e) {
    if (e.code == SDK_ERR_SIDE_ENDED) SDKThrow(SDK_ERR_OUT_OF_ORDER);
    if (e.code == SDK_ERR_PAPER_OUT && pass.paperWaitRetry) return true;
    throw;
  }
  if (!wasEmptySide) PutToScanQueue(SDKNew<SDKMsgWindowStartC>(1));
  if (s.expectData) {
    try {
      PostImageTags(pass.mode);
    } catch (const SDKErrorC& e) {
      if (e.code == SDK_ERR_PAPER_OUT) SDKThrow(pass.paperWaitRetry ? SDK_ERR_OUT_OF_ORDER : SDK_ERR_PAPER_OUT);
      throw;
    }
  }
  if (s.endOfSide) {
    // A side-control operation ended the side before its data.
    if (!s.emptySide) {
      LowerRemainingSides(SidesPerPage());
      PutToScanQueue(SDKNew<SDKMsgErrorC>(SDK_ERR_SIDE_ENDED));
    }
    sideDone = true;
    s.expectData = false;
  }
  ScanWindowData(pass, sideDone);

  pass.windowOpen = false;
  EndWindow(pass.mode);
  pass.paperWaitRetry = false;
  SuspendTagCache();
  if (!sideDone) {
    // May wait at the window gate until the host has taken an earlier window.
    PutToScanQueue(SDKNew<SDKMsgWindowDoneC>());
    NextWindow(pass.mode);
  } else {
    LowerRemainingSides(SidesPerPage());
  }
  if (s.currentWindow == 0 || s.currentWindow == 1) {
    FlushSideQueue();
    s.duplex = SDKValueOr(GetOptionalTag(SDKOptionalTag::ScanType), 0) == SDK_SCAN_TYPE_DUPLEX;
  }
  if (!s.emptySide && ((s.morePages && s.remainingSides != 0) || s.batchEnd))
    PutToScanQueue(SDKNew<SDKMsgNextPageC>());
  Ignoring([&] { OnWindowFinished(pass.mode); });
  return false;
}

void SDKDriverBaseC::ScanWindowData(ScanPass& pass, bool& sideDone) {
  SDKScanStateC& s = scan_;
  bool first = true;
  while (s.expectData) {
    PassRequestsOn(pass, true);
    std::unique_ptr<SDKMsgC> block;
    long code = 0;
    try {
      if (first)
        AcquireWindowImage(block, pass.mode);
      else
        GetNextDataBlock(block, pass.mode);
    } catch (const SDKErrorC& e) {
      code = e.code;
    }
    first = false;
    // What the device handed back goes before its error.
    if (block) PutToScanQueue(block.release());
    if (code == SDK_ERR_NO_MORE_DATA) {
      s.expectData = false;
    } else if (code == SDK_ERR_SIDE_ENDED) {
      PutToScanQueue(SDKNew<SDKMsgErrorC>(SDK_ERR_SIDE_ENDED));
      sideDone = true;
      s.expectData = false;
    } else if (code != 0) {
      SDKThrow(code);
    }
  }
}

void SDKDriverBaseC::NextWindow(long) {
  SDKScanStateC& s = scan_;
  SDKTagBaseC* windowTag = GetWindowTag();
  long w = windowTag ? windowTag->GetLong(0) : 0;
  SuspendTagCache();
  const bool duplex = IsDuplexType(SDKValueOr(GetOptionalTag(SDKOptionalTag::ScanType), 0));
  if (w >= 1) {
    SDKTagBaseC* count = FindTagByName("WindowCountFront");
    if (w + 1 > (count ? count->GetLong(0) : 1)) {
      LowerRemainingSides(1);
      w = duplex ? -1 : 1;
    } else {
      ++w;
    }
  } else if (w <= -1) {
    SDKTagBaseC* count = FindTagByName("WindowCountBack");
    if (w - 1 < -(count ? count->GetLong(0) : 1)) {
      LowerRemainingSides(1);
      w = duplex ? 1 : -1;
    } else {
      --w;
    }
  } else {
    LowerRemainingSides(1);
  }
  s.front = w >= 0;
  if (IsSingleWindow()) w = 0;
  if (windowTag) windowTag->SetLong(0, w);
  s.currentWindow = w;
  PutToScanQueue(SDKNew<SDKMsgTagLongC>(SDK_TAG_WINDOW, w == 1 ? 0 : w));
}

// ---------------------------------------------------------------------------
// Side control (scan thread, inside a device operation)

void SDKDriverBaseC::PostSideEndTag(bool toScanQueueOnBack) {
  SDKTagBaseC* window = GetWindowTag();
  const bool onBack = window && window->GetLong(0) < 0;
  SDKMsgC* msg = SDKNew<SDKMsgTagLongC>(SDK_TAG_SIDE_END, kSideEndValue);
  if (onBack == toScanQueueOnBack)
    PutToScanQueue(msg);
  else
    scan_.sideQueue.Put(msg);
}

void SDKDriverBaseC::EndOfSide() {
  SDKScanStateC& s = scan_;
  switch (s.feedMode) {
    case 1:
      PostSideEndTag(true);
      return;
    case 2:
      PostSideEndTag(false);
      s.endOfSide = true;
      return;
    case 3:
      PostSideEndTag(true);
      s.batchEnd = true;
      return;
    case 4:
      PostSideEndTag(false);
      s.endOfSide = true;
      s.batchEnd = true;
      return;
    case 5:
      PostSideEndTag(false);
      SDKThrow(SDK_ERR_SIDE_ENDED);
    case 6:
      PostSideEndTag(false);
      s.morePages = false;
      s.batchEnd = true;
      SDKThrow(SDK_ERR_SIDE_ENDED);
    default:
      return;
  }
}

void SDKDriverBaseC::ApplyWindowEndMode() {
  SDKScanStateC& s = scan_;
  switch (GetLongIfPresent(SDK_TAG_WINDOW_END_MODE, 0, 1)) {
    case 2:
      s.expectData = false;
      s.endOfSide = true;
      s.emptySide = true;
      return;
    case 3:
      s.batchEnd = true;
      return;
    case 4:
      while (!s.sideQueue.IsEmpty()) PutToScanQueue(s.sideQueue.Get(0, nullptr, 0));
      SDKThrow(SDK_ERR_PAPER_OUT);
    default:
      return;
  }
}

void SDKDriverBaseC::CompleteSides() {
  const long expected = SDKValueOr(GetOptionalTag(SDKOptionalTag::ScanType), 0) == SDK_SCAN_TYPE_DUPLEX ? 2 : 1;
  if (scan_.remainingSides == expected) return;
  PutToScanQueue(SDKNew<SDKMsgWindowStartC>(1));
  PutToScanQueue(SDKNew<SDKMsgTagLongC>(SDK_TAG_SIDE_END, kSideEndValue));
  PutToScanQueue(SDKNew<SDKMsgErrorC>(SDK_ERR_SIDE_ENDED));
  PutToScanQueue(SDKNew<SDKMsgNextPageC>());
}

void SDKDriverBaseC::FlushSideQueue() {
  SDKQueueC& side = scan_.sideQueue;
  while (!side.IsEmpty()) {
    std::unique_ptr<SDKMsgC> msg(side.Get(0, nullptr, 0));
    if (const auto* tag = dynamic_cast<const SDKMsgTagLongC*>(msg.get())) {
      if (SDKTagBaseC* own = FindTag(tag->tag)) own->SetLong(0, tag->value);
    } else if (const auto* text = dynamic_cast<const SDKMsgTagAsciiC*>(msg.get())) {
      if (SDKTagBaseC* own = FindTag(text->tag)) own->SetAscii(text->GetText());
    } else if (const auto* rational = dynamic_cast<const SDKMsgTagRatC*>(msg.get())) {
      if (SDKTagBaseC* own = FindTag(rational->tag)) own->SetRat(0, rational->numerator, rational->denominator);
    } else {
      continue;  // only settings are kept for the other side
    }
    PutToScanQueue(msg.release());
  }
}
