// The 8-to-4 stage: 8-bit gray into 4-bit gray.
#include "include/sdkfixq.h"
#include "pipeline/sdkfixstage.h"

class SDK8to4StageC final : public SDKFixWindowStageC {
 public:
  explicit SDK8to4StageC(SDKScanQueueC& gate) : SDKFixWindowStageC(gate, SDKFixDataKind<SDK_FIX_DATA_SIZE>) {}

 private:
  bool TakeTag(const SDKMsgTagLongC& tag) override;
  void OnWindowStart() override;
  bool Decide() override;
  SDKMsgC* ReshapeData(SDKMsgPtr data) override;

  bool enabled_ = false;
  uint32_t width_ = 0;
  uint32_t pixel_ = 0;  // pixels of the current line done
  bool half_ = false;   // an output byte waits for its low nibble
  uint8_t byte_ = 0;
};

bool SDK8to4StageC::TakeTag(const SDKMsgTagLongC& tag) {
  if (tag.tag != SDK_TAG_FIX_8TO4) return false;
  enabled_ = tag.value != 0;
  return true;
}

void SDK8to4StageC::OnWindowStart() {
  half_ = false;
  Output().Discard();
}

bool SDK8to4StageC::Decide() {
  const SDKFixAttrsC& attrs = Attrs();
  if (!enabled_ || attrs.samplesPerPixel != 1 || attrs.bitsPerSample != 8 ||
      attrs.compression != SDK_COMPRESSION_NONE) {
    return false;
  }
  width_ = SDKFixInRange(attrs.imageWidth, 1, SDK_FIX_MAX_WIDTH);
  Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_BITS_PER_SAMPLE, 4));
  Output().SetLimit(Output().GetCapacity());
  pixel_ = 0;
  half_ = false;
  return true;
}

// The high nibble of each pixel; a byte left half at a line's end goes out
// as it is, one left half at a message's end waits for the next message.
SDKMsgC* SDK8to4StageC::ReshapeData(SDKMsgPtr msg) {
  const SDKMsgDataBaseC& data = *SDKAsData(msg.get());
  SDKFixCursorC out(Output());
  const uint8_t* in = data.GetData();
  const uint32_t count = data.GetByteCount();
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t nibble = in[i] >> 4;
    if (half_) {
      out.Put(static_cast<uint8_t>(byte_ | nibble));
    } else {
      byte_ = static_cast<uint8_t>(nibble << 4);
    }
    half_ = !half_;
    if (++pixel_ == width_) {
      pixel_ = 0;
      if (half_) out.Put(byte_);
      half_ = false;
    }
  }
  out.Done();
  return nullptr;
}

template class SDKFixLevelC<SDKFixMirrorQueueC, SDK8to4StageC>;
