// The mirror stage: lines reversed, and cut or widened to another width.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "include/sdkfixq.h"
#include "pipeline/sdkfixstage.h"

namespace {

constexpr uint32_t kMaxPixelBits = 64;

// The pixels of `bits` bits (1, 2 or 4) in a byte in reverse order.
constexpr std::array<uint8_t, 256> ReversedPixels(uint32_t bits) {
  std::array<uint8_t, 256> table{};
  const uint32_t mask = (1u << bits) - 1;
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t reversed = 0;
    for (uint32_t shift = 0; shift < 8; shift += bits) reversed |= ((byte >> shift) & mask) << (8 - bits - shift);
    table[byte] = static_cast<uint8_t>(reversed);
  }
  return table;
}
constexpr std::array<uint8_t, 256> kReversed1 = ReversedPixels(1);
constexpr std::array<uint8_t, 256> kReversed2 = ReversedPixels(2);
constexpr std::array<uint8_t, 256> kReversed4 = ReversedPixels(4);

const std::array<uint8_t, 256>& ReversedTable(uint32_t bits) {
  return bits == 1 ? kReversed1 : bits == 2 ? kReversed2 : kReversed4;
}

// Depths whose pixels can be mirrored: within a byte, or whole bytes.
bool CanMirror(uint32_t pixelBits) {
  return pixelBits == 1 || pixelBits == 2 || pixelBits == 4 || (pixelBits % 8 == 0 && pixelBits <= kMaxPixelBits);
}

}  // namespace

class SDKMirrorStageC final : public SDKFixWindowStageC {
 public:
  explicit SDKMirrorStageC(SDKScanQueueC& gate) : SDKFixWindowStageC(gate, SDKFixDataKind<SDK_FIX_DATA_SIZE>) {}

 private:
  bool TakeTag(const SDKMsgTagLongC& tag) override;
  bool Decide() override;
  SDKMsgC* ReshapeData(SDKMsgPtr data) override;
  void OnWindowEnd() override;
  void EmitLine(const uint8_t* in);
  void WriteLine(const uint8_t* in, uint8_t* out) const;

  bool mirror_ = false;   // kept across windows
  long outputWidth_ = 0;  // 0: as input; until the window's end
  uint32_t pixelBits_ = 0;
  uint32_t inLine_ = 0;
  uint32_t outLine_ = 0;
  uint32_t linePos_ = 0;       // bytes of the current input line gathered in line_
  std::vector<uint8_t> line_;  // an input line that spans messages
};

bool SDKMirrorStageC::TakeTag(const SDKMsgTagLongC& tag) {
  if (tag.tag == SDK_TAG_FIX_MIRROR) {
    mirror_ = tag.value != 0;
    return true;
  }
  if (tag.tag == SDK_TAG_FIX_OUTPUT_WIDTH) {
    outputWidth_ = tag.value;
    return true;
  }
  return false;
}

void SDKMirrorStageC::OnWindowEnd() {
  outputWidth_ = 0;
  linePos_ = 0;
}

// At the window's first data: whether the window's lines change, and how
// long they are. A depth whose pixels cannot be mirrored passes unchanged.
bool SDKMirrorStageC::Decide() {
  const SDKFixAttrsC& attrs = Attrs();
  if (attrs.compression != SDK_COMPRESSION_NONE) return false;
  const bool resize = outputWidth_ != 0 && outputWidth_ != attrs.imageWidth;
  if (!mirror_ && !resize) return false;
  if (attrs.samplesPerPixel != 1 && attrs.planar != SDK_PLANAR_CHUNKY) return false;
  const uint64_t pixelBits = uint64_t(SDKFixInRange(attrs.samplesPerPixel, 1, kMaxPixelBits)) *
                             SDKFixInRange(attrs.bitsPerSample, 1, kMaxPixelBits);
  if (pixelBits > kMaxPixelBits || !CanMirror(static_cast<uint32_t>(pixelBits))) return false;
  pixelBits_ = static_cast<uint32_t>(pixelBits);
  const uint32_t width = SDKFixInRange(attrs.imageWidth, 1, SDK_FIX_MAX_WIDTH);
  const uint32_t outputWidth = outputWidth_ == 0 ? width : SDKFixInRange(outputWidth_, 1, SDK_FIX_MAX_WIDTH);
  inLine_ = SDKFixLineBytes(width, pixelBits_);
  outLine_ = SDKFixLineBytes(outputWidth, pixelBits_);
  if (resize) Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_IMAGE_WIDTH, outputWidth));

  // A message holds as many whole lines as fit both ways.
  Output().SetLines(outLine_, Output().GetCapacity() / std::max(inLine_, outLine_));
  line_.resize(inLine_);
  linePos_ = 0;
  return true;
}

// Input lines are taken in order across messages; a line that lies whole
// in a message is read in place, one that spans messages is gathered first.
SDKMsgC* SDKMirrorStageC::ReshapeData(SDKMsgPtr msg) {
  const SDKMsgDataBaseC& data = *SDKAsData(msg.get());
  const uint8_t* bytes = data.GetData();
  uint32_t left = data.GetByteCount();
  while (left > 0) {
    if (linePos_ == 0 && left >= inLine_) {
      EmitLine(bytes);
      bytes += inLine_;
      left -= inLine_;
      continue;
    }
    const uint32_t take = std::min(inLine_ - linePos_, left);
    std::memcpy(line_.data() + linePos_, bytes, take);
    linePos_ += take;
    bytes += take;
    left -= take;
    if (linePos_ == inLine_) {
      EmitLine(line_.data());
      linePos_ = 0;
    }
  }
  return nullptr;
}

void SDKMirrorStageC::EmitLine(const uint8_t* in) {
  WriteLine(in, Output().BeginLine());
  Output().EndLine();
}

// Whole bytes are mirrored, so the pad bits at the end of an input line
// come first in the output line. A shorter output line cuts the tail; the
// bytes past the input line in a longer one are 0.
void SDKMirrorStageC::WriteLine(const uint8_t* in, uint8_t* out) const {
  const uint32_t inLine = inLine_;
  const uint32_t n = std::min(inLine, outLine_);
  const uint32_t pixelBits = pixelBits_;
  if (!mirror_) {
    std::memcpy(out, in, n);
  } else if (pixelBits < 8) {
    const std::array<uint8_t, 256>& reversed = ReversedTable(pixelBits);
    for (uint32_t j = 0; j < n; ++j) out[j] = reversed[in[inLine - 1 - j]];
  } else if (pixelBits == 8) {
    for (uint32_t j = 0; j < n; ++j) out[j] = in[inLine - 1 - j];
  } else {
    const uint32_t pixelBytes = pixelBits / 8;
    const uint8_t* from = in + inLine;
    for (uint32_t j = 0; j < n; j += pixelBytes) {
      from -= pixelBytes;
      std::memcpy(out + j, from, pixelBytes);
    }
  }
  if (outLine_ > n) std::memset(out + n, 0, outLine_ - n);
}

template class SDKFixLevelC<SDKFixPackQueueC, SDKMirrorStageC>;
