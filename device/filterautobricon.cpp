/*
 * Turns collected 8-bit gray pages into packed 1-bit pages, through the Kobla library when its
 * context was made and by a plain threshold otherwise. The base class collects the page, calling
 * SetupVector at the first data and ProcessPage at the window's end under the filter lock.
 * contextMade_ decides both which path Binarise takes and whether the destructor has a context to
 * end.
 */
#include "device/filterautobricon.h"

#include <cstdint>
#include <span>

#include "include/sdktiff.h"

namespace {

constexpr uint32_t kParameterVersion = 1;
constexpr uint16_t kGrayBits = 8;
constexpr uint16_t kBitonalBits = 1;
constexpr long kPixelsPerByte = 8;
// The brightness setting whose threshold is fixed, and that threshold.
constexpr long kFixedBrightness = -3;
constexpr uint8_t kFixedThreshold = 128;

// Counts a partly used byte as a whole one: 1,700 pixels fill 212 bytes with 4 left over, so a
// line takes 213.
long BitonalBytesPerLine(long width) { return width / kPixelsPerByte + (width % kPixelsPerByte != 0 ? 1 : 0); }

uint8_t FallbackThreshold(long brightness, long manualBrightness) {
  if (brightness == kFixedBrightness) return kFixedThreshold;
  // The cast keeps the low byte of the negated setting: 100 gives 156, -100 gives 100 and 0 gives
  // 0.
  return static_cast<uint8_t>(0u - static_cast<uint32_t>(manualBrightness));
}

// `gray` holds whole lines of `width` pixels and `bits` room for as many
// lines of packed bits.
void ThresholdPage(std::span<const uint8_t> gray, uint32_t width, uint8_t threshold, std::span<uint8_t> bits) {
  size_t out = 0;
  uint8_t byte = 0;
  uint32_t bit = 0;
  uint32_t x = 0;
  for (const uint8_t pixel : gray) {
    if (pixel > threshold) byte |= static_cast<uint8_t>(0x80u >> bit);
    ++bit;
    ++x;
    // A line's end also writes out a partly filled byte, so each line starts on a new byte: at
    // width 10 the second byte holds two pixels and six zero bits.
    if (bit == kPixelsPerByte || x == width) {
      bits[out++] = byte;
      byte = 0;
      bit = 0;
      if (x == width) x = 0;
    }
  }
}

}  // namespace

CFilterAutoBrightnessContrast::CFilterAutoBrightnessContrast(CFilterManager& group, ImageHelperLibC* library)
    : KRV400PageFilterC(group), library_(library) {
  parameters_.version = kParameterVersion;
  if (!library_) return;
  // Taken here and in the destructor because neither runs under the lock that OnWindowDone holds
  // around Binarise.
  DeviceFilterScopeC lock;
  contextMade_ = library_->DDEBinNew(&parameters_, 0) == maker::kKoblaOk;
}

CFilterAutoBrightnessContrast::~CFilterAutoBrightnessContrast() {
  // Only a context of its own: the process has one, which another driver's
  // filter may hold.
  if (!contextMade_) return;
  DeviceFilterScopeC lock;
  library_->DDEBinDelete();
}

long CFilterAutoBrightnessContrast::OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) {
  switch (msg->tag) {
    case KRV_TAG_FILTER_BRIGHTNESS:
      brightness_ = msg->value;
      return CFILTER_GO_ON;
    case KRV_TAG_FILTER_BRIGHTNESS_MANUAL:
      manualBrightness_ = msg->value;
      return CFILTER_GO_ON;
    case SDK_TAG_BITS_PER_SAMPLE:
      msg->value = kBitonalBits;
      break;
    default:
      break;
  }
  return CFilter::OnTagLong(std::move(msg));
}

bool CFilterAutoBrightnessContrast::SetupVector() {
  const long width = WindowAttribute(CFILTER_IMAGE_WIDTH);
  const long length = WindowAttribute(CFILTER_IMAGE_LENGTH);
  if (!SetupPages(width, BitonalBytesPerLine(width), length)) return false;
  // SetupPages has refused negative sizes by now, so the casts keep the values.
  const auto w = static_cast<uint32_t>(width);
  const auto l = static_cast<uint32_t>(length);
  pair_ = maker::ImagePairRecord{{w, l, w, kGrayBits},
                                 {w, l, static_cast<uint32_t>(BitonalBytesPerLine(width)), kBitonalBits}};
  parameters_.resolution = static_cast<uint32_t>(WindowResolution());
  return true;
}

bool CFilterAutoBrightnessContrast::Binarise() {
  if (!contextMade_) {
    ThresholdPage(input_.Bytes(), pair_.input.width, FallbackThreshold(brightness_, manualBrightness_),
                  {output_.Data(), output_.Bytes().size()});
    return true;
  }
  const int32_t result = library_->DDEBinDo(input_.Data(), output_.Data(), &pair_);
  if (result == maker::kKoblaOk) return true;
  FilterErrorNotify(KoblaErrorCode(result));
  library_->DDEBinDelete();
  // Keeps the destructor from ending the context a second time.
  contextMade_ = false;
  return false;
}

void CFilterAutoBrightnessContrast::ProcessPage() {
  if (Binarise()) PutBufferFromVecToData(output_.Bytes());
}
