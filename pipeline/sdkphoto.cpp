// The photometric stage: inverts the window's bytes in place where the
// host must read 0 as white in gray and as black in colour.
#include <algorithm>

#include "include/sdkfixq.h"
#include "kit/lk1.h"
#include "pipeline/sdkfixstage.h"

namespace {

constexpr uint32_t kMaxInvertCall = 32767;  // the most the kit's invert takes in one call
constexpr uint32_t kInvertPiece = 16384;

void InvertInPlace(uint8_t* bytes, uint32_t count) {
  if (count <= kMaxInvertCall) {
    LkInvertBytes(bytes, bytes, static_cast<long>(count));
    return;
  }
  for (uint32_t done = 0; done < count; done += kInvertPiece) {
    LkInvertBytes(bytes + done, bytes + done, static_cast<long>(std::min(kInvertPiece, count - done)));
  }
}

}  // namespace

class SDKPhotometricStageC final : public SDKFixWindowStageC {
 public:
  explicit SDKPhotometricStageC(SDKScanQueueC& gate) : SDKFixWindowStageC(gate, SDKFixDataKind<SDK_FIX_DATA_SIZE>) {}

 private:
  bool Decide() override;
  SDKMsgC* ReshapeData(SDKMsgPtr data) override;
};

// Whether to invert, and the interpretation the host is told before the
// window's first data: colour reads 0 as black, gray 0 as white.
bool SDKPhotometricStageC::Decide() {
  const SDKFixAttrsC& attrs = Attrs();
  if (attrs.compression != SDK_COMPRESSION_NONE) return false;
  bool invert = false;
  long photometric = attrs.photometric;
  if (attrs.samplesPerPixel == 3) {
    invert = photometric == SDK_PHOTOMETRIC_WHITE_IS_ZERO;
    photometric = SDK_PHOTOMETRIC_RGB;
  } else if (photometric == SDK_PHOTOMETRIC_BLACK_IS_ZERO) {
    invert = true;
    photometric = SDK_PHOTOMETRIC_WHITE_IS_ZERO;
  }
  if (invert || attrs.samplesPerPixel != 1) Ready().Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_PHOTOMETRIC, photometric));
  return invert;
}

SDKMsgC* SDKPhotometricStageC::ReshapeData(SDKMsgPtr data) {
  SDKMsgDataBaseC& bytes = *SDKAsData(data.get());
  InvertInPlace(bytes.GetData(), bytes.GetByteCount());
  return data.release();
}

template class SDKFixLevelC<SDKFixLineOrderQueueC, SDKPhotometricStageC>;
