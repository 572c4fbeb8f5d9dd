// The synthetic scanning device of the scan engine's tests.
#include "scan_device.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "include/sdk.h"
#include "pipeline/sdkscanstate.h"
#include "win32/clock.h"

namespace zeftest {

namespace {

// The device plays a scan from prepared sheets: BeginWindow picks a side, AcquireWindowImage
// queues its size, and GetNextDataBlock hands out its data until none is left. The window, block
// and offset counters link these calls, so they must come in that order. Calls are recorded under
// a lock, and a configured fault or an earlier cancel request ends an operation by throwing.
constexpr DWORD kHourMilliseconds = 60 * 60 * 1000;
constexpr uint32_t kBlockRoom = 65536;  // the data messages of the device

}  // namespace

Bytes PatternBytes(size_t count, uint8_t seed) {
  Bytes bytes(count);
  // The term i / 251 breaks the 256-byte period of i * 7. With seed 10, byte 251 is 10 + 1757 + 1
  // = 1768, which is stored as 232.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return bytes;
}

ScanSheet SheetOf(size_t bytes, uint8_t seed) {
  const long width = 100;
  // The length is rounded up: 250 bytes at width 100 give 3 lines, the last one only partly backed
  // by data.
  const long length = static_cast<long>((bytes + width - 1) / width);
  return ScanSheet{ScanSide{width, length, PatternBytes(bytes, seed)},
                   ScanSide{width, length, PatternBytes(bytes, static_cast<uint8_t>(seed + 128))}};
}

std::vector<std::string> ScanDevice::Calls() const {
  const std::lock_guard<std::mutex> hold(*callsLock_);
  return calls_;
}

void ScanDevice::ClearCalls() {
  const std::lock_guard<std::mutex> hold(*callsLock_);
  calls_.clear();
}

void ScanDevice::Record(std::string call) {
  const std::lock_guard<std::mutex> hold(*callsLock_);
  calls_.push_back(std::move(call));
}

void ScanDevice::FailAt(ScanStep step, int block) {
  if (!fault || fault->step != step) return;
  // BeginScan runs before the first window, with window_ at -1, so the fault's window is not
  // compared there.
  if (step != ScanStep::BeginScan && fault->window != window_) return;
  if (step == ScanStep::LaterBlock && fault->block != block) return;
  SDKThrow(fault->code);
}

// The unsigned subtraction may wrap, and later tick differences still come out as an hour.
void ScanDevice::OpenDevice() { SetLastPageTime(GetTickCount() - kHourMilliseconds); }

void ScanDevice::InitCapabilities() {
  TestDriver::InitCapabilities();
  SDKCapabilitiesC& caps = GetCapabilities();
  caps.sourceCapabilities = static_cast<uint32_t>(sources);
  caps.scanTypeList.Clear();
  for (long type : scanTypes) caps.scanTypeList.Append(type);
  caps.maxQueuedWindows = windowLimit;
  caps.maxQueuedBytes = byteLimit;
}

bool ScanDevice::CheckPaper(long) {
  Record("CheckPaper");
  return !sheets.empty();
}

void ScanDevice::BeginScan(long) {
  Record("BeginScan");
  cancelled_ = false;
  // BeginWindow counts up first, so the first window of the run is 0.
  window_ = -1;
  FailAt(ScanStep::BeginScan);
  if (sheets.empty() && !ScansFlatbed()) SDKThrow(SDK_ERR_PAPER_OUT);
}

bool ScanDevice::ScansFlatbed() { return GetLong(SDK_TAG_SCAN_TYPE, 0) == SDK_SCAN_TYPE_FLATBED; }

void ScanDevice::EndScan(long) {
  Record("EndScan");
  if (during) during("EndScan", window_, 0);
}

void ScanDevice::BeginWindow(long) {
  ++window_;
  if (during) during("BeginWindow", window_, 0);
  const bool back = GetWindowTag()->GetLong(0) < 0;
  Record(back ? "BeginWindow back" : "BeginWindow front");
  FailAt(ScanStep::BeginWindow);
  // The check follows the callback, so a cancel requested from within it already stops this
  // window.
  if (cancelled_) SDKThrow(SDK_ERR_CANCELLED);
  if (!back && ScansFlatbed()) {
    current_ = flatbed;
  } else if (!back) {
    if (sheets.empty()) SDKThrow(SDK_ERR_PAPER_OUT);
    // The sheet leaves the feeder with its front; a back window finds it in current_, so it must
    // follow its front.
    current_ = std::move(sheets.front());
    sheets.pop_front();
  }
  // The pointer refers into current_ and is good until the next front window replaces the
  // contents.
  side_ = back ? &current_.back : &current_.front;
}

void ScanDevice::EndWindow(long) { Record("EndWindow"); }

void ScanDevice::AcquireWindowImage(std::unique_ptr<SDKMsgC>&, long) {
  Record("Acquire");
  if (during) during("Acquire", window_, 0);
  FailAt(ScanStep::FirstBlock);
  offset_ = 0;
  block_ = 0;
  GetScanQueue().Put(new SDKMsgTagLongC(SDK_TAG_IMAGE_WIDTH, side_->width));
  GetScanQueue().Put(new SDKMsgTagLongC(SDK_TAG_IMAGE_LENGTH, side_->length));
}

void ScanDevice::GetNextDataBlock(std::unique_ptr<SDKMsgC>& block, long) {
  ++block_;
  if (during) during("Block", window_, block_);
  FailAt(ScanStep::LaterBlock, block_);
  if (cancelled_) SDKThrow(SDK_ERR_CANCELLED);
  // The end is reported by a throw on the call after the last block. A side of 150000 bytes gives
  // blocks of 65536, 65536 and 18928, and the fourth call throws without being recorded.
  if (offset_ >= side_->data.size()) SDKThrow(SDK_ERR_NO_MORE_DATA);
  Record("Block " + std::to_string(block_));
  // The smallest of the set size, the message's room and the rest of the side keeps the copy
  // within both buffers.
  const size_t n = std::min<size_t>({blockSize, kBlockRoom, side_->data.size() - offset_});
  auto msg = std::make_unique<SDKMsgDataC<kBlockRoom>>();
  memcpy(msg->GetData(), side_->data.data() + offset_, n);
  msg->SetByteCount(static_cast<uint32_t>(n));
  offset_ += n;
  block = std::move(msg);
}

void ScanDevice::OnCancelRequested(long) {
  Record("Cancel");
  // Only the flag is set here; the next BeginWindow or GetNextDataBlock throws.
  cancelled_ = true;
}

void ScanDevice::OnStopRequested(long) { Record("Stop"); }

}  // namespace zeftest
