// The pack stage: line-planar colour into interleaved pixels, or the
// device's lines without their pad bytes.
#include <algorithm>
#include <cstring>

#include "include/sdkfixq.h"
#include "include/sdkpack.h"
#include "pipeline/sdkfixstage.h"

namespace {

constexpr uint32_t kMaxBitsPerSample = 16;
constexpr uint32_t kMaxLineAlignment = 65536;
constexpr uint32_t kMaxSamples = 4;
constexpr uint32_t kPlanes = 3;

}  // namespace

class SDKPackStageC final : public SDKFixWindowStageC {
 public:
  explicit SDKPackStageC(SDKScanQueueC& gate) : SDKFixWindowStageC(gate, SDKFixDataKind<SDK_FIX_DATA_SIZE>) {}

 private:
  enum class Mode { Interleave, StripPad };

  bool TakeTag(const SDKMsgTagLongC& tag) override;
  bool Decide() override;
  SDKMsgC* ReshapeData(SDKMsgPtr data) override;
  void OnWindowEnd() override;
  void DecideInterleave();
  void Interleave(const SDKMsgDataBaseC& data);
  void StartLine();
  void StripPad(SDKMsgDataBaseC& data);

  long lineAlignment_ = 1;
  Mode mode_ = Mode::StripPad;
  uint32_t bits_ = 0;
  uint32_t lineBytes_ = 0;  // an interleaved line, or the kept bytes of a device line
  uint32_t padBytes_ = 0;
  uint32_t linePos_ = 0;  // where the walk is in the current device line
  uint32_t plane_ = 0;
  uint8_t* line_ = nullptr;  // the interleaved line being written
  SDKPackC pack_;
};

bool SDKPackStageC::TakeTag(const SDKMsgTagLongC& tag) {
  if (tag.tag != SDK_TAG_FIX_LINE_ALIGNMENT) return false;
  lineAlignment_ = tag.value;
  return true;
}

// Interleave line-planar colour; strip the pad bytes of uncompressed lines
// whose length is no multiple of the alignment; else pass.
bool SDKPackStageC::Decide() {
  const SDKFixAttrsC& attrs = Attrs();
  if (attrs.compression != SDK_COMPRESSION_NONE) return false;
  if (attrs.samplesPerPixel == 3 && attrs.planar == SDK_PLANAR_LINE_BY_LINE) {
    DecideInterleave();
    return true;
  }
  if (lineAlignment_ == 0 || lineAlignment_ == 1) return false;
  const uint32_t alignment = SDKFixInRange(lineAlignment_, 2, kMaxLineAlignment);
  const uint32_t planes =
      attrs.planar == SDK_PLANAR_LINE_BY_LINE ? 1 : SDKFixInRange(attrs.samplesPerPixel, 1, kMaxSamples);
  const uint32_t bits = SDKFixInRange(attrs.bitsPerSample, 1, kMaxBitsPerSample);
  const uint32_t lineBytes = SDKFixLineBytes(SDKFixInRange(attrs.imageWidth, 1, SDK_FIX_MAX_WIDTH), bits * planes);
  const uint32_t pad = alignment - lineBytes % alignment;
  if (pad == alignment) return false;
  lineBytes_ = lineBytes;
  padBytes_ = pad;
  linePos_ = 0;
  mode_ = Mode::StripPad;
  return true;
}

void SDKPackStageC::DecideInterleave() {
  const SDKFixAttrsC& attrs = Attrs();
  const uint32_t width = SDKFixInRange(attrs.imageWidth, 1, SDK_FIX_MAX_WIDTH);
  bits_ = SDKFixInRange(attrs.bitsPerSample, 1, kMaxBitsPerSample);
  const uint32_t alignment = SDKFixInRange(lineAlignment_, 0, kMaxLineAlignment);
  lineBytes_ = SDKFixLineBytes(width, bits_ * kPlanes);
  pack_.Reset();
  pack_.Setup(width, bits_, alignment, lineBytes_);
  pack_.SetInputLayout(0, 0);
  Output().SetLines(lineBytes_, UINT32_MAX);
  Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_PLANAR_CONFIGURATION, SDK_PLANAR_CHUNKY));
  plane_ = 0;
  line_ = nullptr;
  mode_ = Mode::Interleave;
}

SDKMsgC* SDKPackStageC::ReshapeData(SDKMsgPtr data) {
  if (mode_ == Mode::Interleave) {
    Interleave(*SDKAsData(data.get()));
    return nullptr;
  }
  StripPad(*SDKAsData(data.get()));
  return data.release();
}

// The repacker keeps its place across messages; each of the three plane
// lines it completes lands in its place of the interleaved line.
void SDKPackStageC::Interleave(const SDKMsgDataBaseC& data) {
  pack_.SetInput(data.GetData(), data.GetByteCount());
  for (;;) {
    if (!line_) StartLine();
    pack_.SetOutputLayout(plane_ * bits_, 2 * bits_);
    if (pack_.Run() == SDKPackC::kNeedInput) return;
    if (++plane_ < kPlanes) continue;
    Output().EndLine();
    plane_ = 0;
    line_ = nullptr;
  }
}

void SDKPackStageC::StartLine() {
  line_ = Output().BeginLine();
  // The repacker ORs samples in; only 8-bit planes are stored whole.
  if (bits_ != 8) std::memset(line_, 0, lineBytes_);
  pack_.SetOutput(line_);
}

// Keeps each line's bytes, moved down over the pad bytes dropped before them.
void SDKPackStageC::StripPad(SDKMsgDataBaseC& data) {
  uint8_t* bytes = data.GetData();
  const uint32_t count = data.GetByteCount();
  const uint32_t period = lineBytes_ + padBytes_;
  uint32_t from = 0;
  uint32_t to = 0;
  while (from < count) {
    const uint32_t left = count - from;
    if (linePos_ < lineBytes_) {
      const uint32_t keep = std::min(lineBytes_ - linePos_, left);
      if (to != from) std::memmove(bytes + to, bytes + from, keep);
      to += keep;
      from += keep;
      linePos_ += keep;
    } else {
      const uint32_t skip = std::min(period - linePos_, left);
      from += skip;
      linePos_ += skip;
    }
    if (linePos_ == period) linePos_ = 0;
  }
  data.SetByteCount(to);
}

// An interleaved line begun is dropped with its window.
void SDKPackStageC::OnWindowEnd() {
  line_ = nullptr;
  plane_ = 0;
}

template class SDKFixLevelC<SDKFixPhotometricQueueC, SDKPackStageC>;
