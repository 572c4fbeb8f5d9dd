// The JPEG stage: a JPEG window is collected whole, its header is made to
// match the window's tags and carry a JFIF APP0 segment, and it goes on.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "include/sdkcmd.h"
#include "include/sdkfixq.h"
#include "pipeline/sdkfixstage.h"

namespace {

// Marker codes: the byte after 0xFF.
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kTemporary = 0x01;
constexpr uint8_t kFrameBaseline = 0xC0;
constexpr uint8_t kFirstRestart = 0xD0;
constexpr uint8_t kLastRestart = 0xD7;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApp0 = 0xE0;

// Bytes loaded ahead before each segment is looked for.
constexpr uint32_t kLookAhead = 24;

// The baseline frame header up to its samples per line.
enum FrameField : size_t { kFrameMarker, kFrameLength, kFramePrecision, kFrameLines, kFrameSamples };
constexpr SDKCmdFieldC kFrameHeader[] = {
    {SDKCmdFieldType::Word, 2, 0, "Marker"}, {SDKCmdFieldType::Word, 2, 0, "Length"},
    {SDKCmdFieldType::Byte, 1, 0, "P"},      {SDKCmdFieldType::Word, 2, 0, "Y"},
    {SDKCmdFieldType::Word, 2, 0, "X"},      {SDKCmdFieldType::End},
};
static_assert(SDKCmdDescriptionIsSound(kFrameHeader));
constexpr uint32_t kFrameHeaderBytes = 9;

// The JFIF APP0 segment the stage writes: version 1.02, dots per inch, no
// thumbnail.
constexpr uint8_t kJfifIdentifier[5] = {'J', 'F', 'I', 'F', 0};
enum App0Field : size_t {
  kApp0Marker,
  kApp0Length,
  kApp0Identifier,
  kApp0Version,
  kApp0Units,
  kApp0XDensity,
  kApp0YDensity
};
constexpr SDKCmdFieldC kJfifApp0[] = {
    {SDKCmdFieldType::Word, 2, 0, "Marker", 0xFFE0},
    {SDKCmdFieldType::Word, 2, 0, "Length", 16},
    {SDKCmdFieldType::Bytes, 5, 0, "Identifier", 0, kJfifIdentifier},
    {SDKCmdFieldType::Word, 2, 0, "Version", 0x0102},
    {SDKCmdFieldType::Byte, 1, 0, "Units", 1},
    {SDKCmdFieldType::Word, 2, 0, "XDensity"},
    {SDKCmdFieldType::Word, 2, 0, "YDensity"},
    {SDKCmdFieldType::Byte, 1, 0, "XThumbnail"},
    {SDKCmdFieldType::Byte, 1, 0, "YThumbnail"},
    {SDKCmdFieldType::End},
};
static_assert(SDKCmdDescriptionIsSound(kJfifApp0));

// Markers that stand alone, without a length.
bool HasLength(uint8_t code) {
  return code != kTemporary && code != kStartOfImage && code != kEndOfImage &&
         (code < kFirstRestart || code > kLastRestart);
}

uint32_t BigEndian16(const uint8_t* bytes) { return uint32_t{bytes[0]} << 8 | bytes[1]; }

// A JPEG field of 16 bits takes a tag's value when there is one that fits.
bool FitsField(long value) { return value > 0 && value <= 0xFFFF; }

}  // namespace

class SDKJPEGStageC {
 public:
  explicit SDKJPEGStageC(SDKScanQueueC& gate) : core_(gate, SDKFixDataKind<SDK_FIX_JPEG_DATA_SIZE>) {}

  template <class Below>
  SDKMsgC* Get(Below below) {
    return SDKFixRun(
        core_, below, [this](SDKMsgPtr msg) { return Reshape(std::move(msg)); }, [this] { ForgetWindow(); });
  }

 private:
  // Where a segment lies in the buffer: its fill bytes from `begin`, its
  // marker at `marker`, up to `end`.
  struct Segment {
    uint32_t begin;
    uint32_t marker;
    uint32_t end;
  };

  SDKMsgC* Reshape(SDKMsgPtr msg);
  void StartWindow();
  void Rewrite();
  void WriteSegment(const Segment& segment, bool& app0Written);
  void WriteApp0();
  bool NextSegment(Segment& segment);
  bool Load(uint32_t bytes, bool dropping);
  void ForgetWindow();

  SDKFixCoreC core_;
  bool windowStart_ = false;
  bool collecting_ = false;
  bool enabled_ = false;
  long imageWidth_ = 0;  // 0: not given
  long imageLength_ = 0;
  long compression_ = SDK_COMPRESSION_NONE;
  long xResolutionNumerator_ = 0;
  long xResolutionDenominator_ = 1;
  SDKQueueC collected_;
  SDKQueueC held_;
  std::vector<uint8_t> buffer_;  // the collected bytes being parsed
  uint32_t readPos_ = 0;
};

void SDKFixJPEGQueueC::ClearRun() {
  while (!SDKQueueC::IsEmpty()) delete SDKMaxByteQueueC::Get(0, nullptr, 0);
  SDKDeferErrorQueueC::ClearStage();
  SDKFixLineOrderQueueC::ClearStage();
  SDKFixPhotometricQueueC::ClearStage();
  SDKFixPackQueueC::ClearStage();
  SDKFixMirrorQueueC::ClearStage();
  SDKConvert8to4C::ClearStage();
  SDKFixPaletteQueueC::ClearStage();
  SDKFixJPEGQueueC::ClearStage();
}

// While a window is collected, its data waits in the collected queue and
// every other message in the held queue, until the window ends.
SDKMsgC* SDKJPEGStageC::Reshape(SDKMsgPtr msg) {
  switch (msg->GetType()) {
    case SDK_MSG_WINDOW_START:
      if (collecting_) {
        // A window that never ended: what it has goes on before the next.
        Rewrite();
        StartWindow();
        core_.Ready().Put(msg.release());
        return nullptr;
      }
      StartWindow();
      return msg.release();
    case SDK_MSG_TAG_LONG: {
      const auto& tag = static_cast<const SDKMsgTagLongC&>(*msg);
      if (tag.tag == SDK_TAG_IMAGE_WIDTH) imageWidth_ = tag.value;
      if (tag.tag == SDK_TAG_IMAGE_LENGTH) imageLength_ = tag.value;
      if (tag.tag == SDK_TAG_COMPRESSION) compression_ = tag.value;
      if (tag.tag == SDK_TAG_FIX_JPEG) enabled_ = tag.value != 0;
      break;
    }
    case SDK_MSG_TAG_RAT: {
      const auto& tag = static_cast<const SDKMsgTagRatC&>(*msg);
      if (tag.tag == SDK_TAG_X_RESOLUTION) {
        xResolutionNumerator_ = tag.numerator;
        xResolutionDenominator_ = tag.denominator;
      }
      break;
    }
    case SDK_MSG_DATA:
      if (windowStart_) {
        windowStart_ = false;
        collecting_ = compression_ == SDK_COMPRESSION_JPEG && enabled_;
      }
      if (!collecting_) return msg.release();
      collected_.Put(msg.release());
      return nullptr;
    case SDK_MSG_WINDOW_DONE:
    case SDK_MSG_ERROR:
    case SDK_MSG_SCAN_DONE:
      if (!collecting_) return msg.release();
      held_.Put(msg.release());
      Rewrite();
      return nullptr;
    default:
      break;
  }
  if (!collecting_) return msg.release();
  held_.Put(msg.release());
  return nullptr;
}

void SDKJPEGStageC::StartWindow() {
  ForgetWindow();
  windowStart_ = true;
  enabled_ = false;
  imageWidth_ = 0;
  imageLength_ = 0;
  compression_ = SDK_COMPRESSION_NONE;
  xResolutionNumerator_ = 0;
  xResolutionDenominator_ = 1;
}

// The collected window goes into the ready queue: its segments as
// rewritten, the rest of its bytes, the data not parsed and the held
// messages, in this order.
void SDKJPEGStageC::Rewrite() {
  collecting_ = false;
  buffer_.clear();
  readPos_ = 0;
  bool app0Written = false;
  Segment segment{};
  while (NextSegment(segment)) {
    const uint8_t code = buffer_[segment.marker + 1];
    WriteSegment(segment, app0Written);
    if (code == kStartOfScan) break;  // what follows is entropy-coded data
  }
  SDKFixOutputC& output = core_.Output();
  output.Append(buffer_.data() + readPos_, static_cast<uint32_t>(buffer_.size() - readPos_));
  output.Flush();
  SDKQueueC& ready = core_.Ready();
  while (SDKMsgC* data = SDKTakeIfAny(collected_)) ready.Put(data);
  while (SDKMsgC* held = SDKTakeIfAny(held_)) ready.Put(held);
  std::vector<uint8_t>().swap(buffer_);
  readPos_ = 0;
}

void SDKJPEGStageC::WriteSegment(const Segment& segment, bool& app0Written) {
  SDKFixOutputC& output = core_.Output();
  uint8_t* marker = buffer_.data() + segment.marker;
  const uint8_t code = marker[1];
  const uint32_t length = segment.end - segment.marker;

  if (code == kApp0) {
    if (!app0Written) {
      // The stream's own APP0, whatever its length, gives way to the stage's.
      output.Append(buffer_.data() + segment.begin, segment.marker - segment.begin);
      WriteApp0();
      app0Written = true;
      return;
    }
    // A second JFIF header would contradict the first; other APP0 segments stay.
    const uint32_t identifierAt = 4;
    if (length >= identifierAt + sizeof kJfifIdentifier &&
        std::memcmp(marker + identifierAt, kJfifIdentifier, sizeof kJfifIdentifier) == 0) {
      return;
    }
  } else if (code != kStartOfImage && !app0Written) {
    WriteApp0();
    app0Written = true;
  }
  if (code == kFrameBaseline && length > kFrameHeaderBytes) {
    SDKCmdC frame(kFrameHeader);
    frame.Init("frame header");
    frame.Assign(std::span<const uint8_t>(marker, kFrameHeaderBytes));
    if (FitsField(imageLength_)) frame.Set(kFrameLines, static_cast<uint32_t>(imageLength_));
    if (FitsField(imageWidth_)) frame.Set(kFrameSamples, static_cast<uint32_t>(imageWidth_));
    std::memcpy(marker, frame.GetBuffer(), kFrameHeaderBytes);
  }
  output.Append(buffer_.data() + segment.begin, segment.end - segment.begin);
}

// Both densities are the horizontal resolution, in whole dots per inch.
void SDKJPEGStageC::WriteApp0() {
  SDKCmdC app0(kJfifApp0);
  app0.Init("JFIF APP0");
  const long density = xResolutionDenominator_ > 0 ? xResolutionNumerator_ / xResolutionDenominator_ : 0;
  const uint32_t fitted = static_cast<uint32_t>(std::clamp<long>(density, 0, 0xFFFF));
  app0.Set(kApp0XDensity, fitted);
  app0.Set(kApp0YDensity, fitted);
  core_.Output().Append(app0.GetBuffer(), app0.GetLength());
}

// The next marker segment from the read position on, with the fill bytes
// before it; false at entropy-coded data or where the collected data ends
// before the segment does (the read position then stays).
bool SDKJPEGStageC::NextSegment(Segment& segment) {
  Load(kLookAhead, true);
  const uint32_t from = readPos_;
  uint32_t at = from;
  for (;;) {
    if (!Load(at - from + 2, false)) return false;
    if (buffer_[at] != kMarker || buffer_[at + 1] != kMarker) break;
    ++at;
  }
  if (buffer_[at] != kMarker) return false;
  const uint8_t code = buffer_[at + 1];
  uint32_t end = at + 2;
  if (HasLength(code)) {
    if (!Load(at - from + 4, false)) return false;
    const uint32_t length = BigEndian16(buffer_.data() + at + 2);
    if (length < 2 || !Load(at - from + 2 + length, false)) return false;
    end += length;
  }
  segment = {from, at, end};
  readPos_ = end;
  return true;
}

// Makes `bytes` bytes from the read position on loaded, taking collected
// messages in turn; false when they run out first. Dropping discards the
// bytes before the read position as messages are added.
bool SDKJPEGStageC::Load(uint32_t bytes, bool dropping) {
  while (buffer_.size() - readPos_ < bytes) {
    const SDKMsgPtr next(SDKTakeIfAny(collected_));
    if (!next) return false;
    if (dropping) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + readPos_);
      readPos_ = 0;
    }
    const SDKMsgDataBaseC& data = *SDKAsData(next.get());
    buffer_.insert(buffer_.end(), data.GetData(), data.GetData() + data.GetByteCount());
  }
  return true;
}

void SDKJPEGStageC::ForgetWindow() {
  SDKDeleteAll(collected_);
  SDKDeleteAll(held_);
  std::vector<uint8_t>().swap(buffer_);
  readPos_ = 0;
  collecting_ = false;
}

template class SDKFixLevelC<SDKFixPaletteQueueC, SDKJPEGStageC>;
