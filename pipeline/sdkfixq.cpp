// What the fix-up stages share.
#include <algorithm>
#include <cstring>

#include "include/sdkpack.h"
#include "pipeline/sdkfixstage.h"

// Holds a stage's reshaped data between reading and handing up. Window messages enter Reshape,
// which follows attributes, lets the stage decide at the window's first data and passes on what it
// leaves alone. Bytes a stage writes gather in SDKFixOutputC, which moves each full message to the
// ready queue, the queue SDKFixRun empties before it reads from below. SDKFixCoreC ends windows
// and drops the rest of a failed run.
SDKMsgC* SDKTakeIfAny(SDKQueueC& queue) { return queue.IsEmpty() ? nullptr : queue.Get(0, nullptr, 0); }

void SDKDeleteAll(SDKQueueC& queue) {
  while (SDKMsgC* msg = SDKTakeIfAny(queue)) delete msg;
}

uint32_t SDKFixInRange(long value, uint32_t low, uint32_t high) {
  // Negatives are tested before the cast: with a 32-bit long, -1 would become 4294967295 and pass
  // a high of UINT32_MAX.
  if (value < 0 || static_cast<unsigned long>(value) < low || static_cast<unsigned long>(value) > high) {
    SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  return static_cast<uint32_t>(value);
}

uint32_t SDKFixLineBytes(uint32_t pixels, uint32_t bitsPerPixel) {
  // The product is taken in 64 bits so it cannot wrap before the limit check, and part bytes round
  // up: 10 pixels of 3 bits are 30 bits, so 4 bytes.
  const uint64_t bytes = (uint64_t{pixels} * bitsPerPixel + 7) / 8;
  if (bytes > SDKPackC::kMaxLineBytes) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<uint32_t>(bytes);
}

// ---------------------------------------------------------------------------
// SDKFixOutputC

void SDKFixOutputC::SetLimit(uint32_t bytes) {
  // At least 1, so Free always has room to give and Append always advances.
  limit_ = std::clamp<uint32_t>(bytes, 1, kind_.capacity);
  if (count_ >= limit_) Flush();
}

uint8_t* SDKFixOutputC::Reserve(uint32_t n) {
  if (n == 0 || n > limit_) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Discard leaves count_ as it was, so the count means something only while filling_ is set; Free
  // zeroes it for a new message.
  if (filling_ && count_ + n > limit_) Flush();
  uint32_t room = 0;
  return Free(room);
}

uint8_t* SDKFixOutputC::Free(uint32_t& room) {
  if (filling_ && count_ >= limit_) Flush();
  if (!filling_) {
    filling_.reset(kind_.make());
    if (!filling_) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
    count_ = 0;
  }
  room = limit_ - count_;
  return filling_->GetData() + count_;
}

void SDKFixOutputC::Commit(uint32_t n) {
  count_ += n;
  if (count_ >= limit_) Flush();
}

void SDKFixOutputC::Append(const uint8_t* bytes, uint32_t n) {
  while (n > 0) {
    uint32_t room = 0;
    uint8_t* out = Free(room);
    const uint32_t k = std::min(room, n);
    std::memcpy(out, bytes, k);
    Commit(k);
    bytes += k;
    n -= k;
  }
}

void SDKFixOutputC::SetLines(uint32_t lineBytes, uint32_t maxLines) {
  lineBytes_ = lineBytes;
  if (lineBytes <= kind_.capacity) {
    // The limit is a whole number of lines: a capacity of 1000 and lines of 300 bytes give 3
    // lines, a limit of 900.
    SetLimit(std::clamp<uint32_t>(kind_.capacity / lineBytes, 1, std::max<uint32_t>(maxLines, 1)) * lineBytes);
    wideLine_.clear();
  } else {
    SetLimit(kind_.capacity);
    // A non-empty wideLine_ is also what tells BeginLine and EndLine that lines are built aside.
    wideLine_.resize(lineBytes);
  }
}

void SDKFixOutputC::EndLine() {
  if (wideLine_.empty()) {
    Commit(lineBytes_);
  } else {
    Append(wideLine_.data(), lineBytes_);
  }
}

void SDKFixOutputC::Flush() {
  if (filling_ && count_ > 0) {
    filling_->SetByteCount(count_);
    ready_.Put(filling_.release());
  }
  filling_.reset();
  count_ = 0;
}

// ---------------------------------------------------------------------------
// SDKFixCoreC

SDKMsgC* SDKFixCoreC::Fail(long code) {
  // Clearing comes first, so no output made before the failure follows the Error up.
  Clear();
  SDKMsgC* error = SDKNew<SDKMsgErrorC>(code);
  // Without a message to end the run the reader is told by the throw, and
  // nothing is dropped: it then reads the run's own end.
  if (!error) SDKThrow(code);
  dropping_ = true;
  return error;
}

bool SDKFixCoreC::Drops(SDKMsgC* msg) {
  if (!dropping_) return false;
  const SDKMsgPtr dropped(msg);
  // The reader never sees this WindowDone, so its window is released here.
  if (msg->GetType() == SDK_MSG_WINDOW_DONE) gate_.ReleaseWindow();
  if (SDKEndsRun(*msg)) dropping_ = false;
  return true;
}

SDKMsgC* SDKFixCoreC::Close(SDKMsgPtr end) {
  if (SDKEndsRun(*end)) {
    output_.Discard();
  } else {
    output_.Flush();
  }
  ready_.Put(end.release());
  return nullptr;
}

void SDKFixCoreC::Clear() {
  SDKDeleteAll(ready_);
  output_.Discard();
  dropping_ = false;
}

// ---------------------------------------------------------------------------
// SDKFixAttrsC

void SDKFixAttrsC::Follow(const SDKMsgC& msg) {
  // Values stay until a later tag replaces them, also across windows.
  if (msg.GetType() != SDK_MSG_TAG_LONG) return;
  const auto& tag = static_cast<const SDKMsgTagLongC&>(msg);
  switch (tag.tag) {
    case SDK_TAG_SAMPLES_PER_PIXEL:
      samplesPerPixel = tag.value;
      break;
    case SDK_TAG_BITS_PER_SAMPLE:
      bitsPerSample = tag.value;
      break;
    case SDK_TAG_COMPRESSION:
      compression = tag.value;
      break;
    case SDK_TAG_PHOTOMETRIC:
      photometric = tag.value;
      break;
    case SDK_TAG_PLANAR_CONFIGURATION:
      planar = tag.value;
      break;
    case SDK_TAG_IMAGE_WIDTH:
      imageWidth = tag.value;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// SDKFixWindowStageC

SDKMsgC* SDKFixWindowStageC::Reshape(SDKMsgPtr msg) {
  attrs_.Follow(*msg);
  switch (msg->GetType()) {
    case SDK_MSG_TAG_LONG:
      if (TakeTag(static_cast<const SDKMsgTagLongC&>(*msg))) return nullptr;
      return msg.release();
    case SDK_MSG_WINDOW_START:
      // The decision waits for data, because the tags it depends on may still follow the window's
      // start.
      windowStart_ = true;
      OnWindowStart();
      return msg.release();
    case SDK_MSG_DATA:
      break;
    case SDK_MSG_WINDOW_DONE:
    case SDK_MSG_ERROR:
    case SDK_MSG_SCAN_DONE:
      EndWindow();
      return core_.Close(std::move(msg));
    default:
      return msg.release();
  }
  if (windowStart_) {
    windowStart_ = false;
    active_ = Decide();
  }
  if (!active_) return msg.release();
  // Tags that Decide put into the ready queue still precede this data, since SDKFixRun queues a
  // returned message behind them.
  return ReshapeData(std::move(msg));
}

void SDKFixWindowStageC::EndWindow() {
  active_ = false;
  OnWindowEnd();
}
