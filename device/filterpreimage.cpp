/*
 * Keeps at most one Kotrun processor open for the page being filtered. SetupVector opens it and
 * describes both page buffers to it, ProcessPage uses it once and closes it, and the remaining
 * callers of CloseProcessor cover windows that stop halfway. A null processor_ means that none is
 * open, so a second close answers 0 and calls nothing.
 */
#include "device/filterpreimage.h"

#include <utility>

namespace {

constexpr uint16_t kGrayBits = 8;
constexpr uint32_t kScanRecordVersion = 1;

}  // namespace

CFilterPreImage::CFilterPreImage(CFilterManager& group, ImageHelperLibC* library)
    : KRV400PageFilterC(group), library_(library) {}

CFilterPreImage::~CFilterPreImage() { CloseProcessor(); }

int32_t CFilterPreImage::CloseProcessor() {
  if (!processor_) return 0;
  DeviceFilterScopeC lock;
  // Cleared before the library call, so that a close that fails is not tried again on the same
  // processor.
  maker::KotrunProcessor* processor = std::exchange(processor_, nullptr);
  return library_ ? library_->CloseDDEBin(processor) : KRV_KOTRUN_UNAVAILABLE;
}

long CFilterPreImage::OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) {
  // A window that ended without its WindowDone (its side ended early)
  // leaves its processor behind.
  CloseProcessor();
  return KRV400PageFilterC::OnWindowStart(std::move(msg));
}

bool CFilterPreImage::SetupVector() {
  const long width = WindowAttribute(CFILTER_IMAGE_WIDTH);
  const long length = WindowAttribute(CFILTER_IMAGE_LENGTH);
  const auto w = static_cast<uint32_t>(width);
  const auto l = static_cast<uint32_t>(length);
  geometry_ = maker::GeometryRecord{w, l, w, w, l, w, kGrayBits, 0};
  scan_ = maker::ScanRecord{kScanRecordVersion, static_cast<uint32_t>(WindowResolution()), {}};
  int32_t opened = KRV_KOTRUN_UNAVAILABLE;
  if (library_) {
    DeviceFilterScopeC lock;
    opened = library_->InitDDEBin(&geometry_, &scan_, &processor_);
  }
  if (opened != maker::kKotrunOk) {
    processor_ = nullptr;
    FilterErrorNotify(KotrunErrorCode(opened));
    return false;
  }
  if (!SetupPages(width, width, length)) {
    CloseProcessor();
    return false;
  }
  // The records hold the pages' addresses, so they are filled after SetupPages has sized both
  // pages.
  inputRecord_ = maker::ImageRecord{input_.Data(), w, l, w, kGrayBits, 0};
  outputRecord_ = maker::ImageRecord{output_.Data(), w, l, w, kGrayBits, 0};
  return true;
}

void CFilterPreImage::ProcessPage() {
  if (!processor_) return;
  const int32_t processed = processor_->Process(&inputRecord_, &outputRecord_);
  // Closed before either result is looked at, so a failed run leaves nothing open. A processing
  // error takes precedence over a closing error.
  const int32_t closed = CloseProcessor();
  if (processed == maker::kKotrunOk) {
    PutBufferFromVecToData(output_.Bytes());
    if (closed != maker::kKotrunOk) FilterErrorNotify(KotrunErrorCode(closed));
  } else {
    FilterErrorNotify(KotrunProcessErrorCode(processed));
  }
}
