// Kit image-pipe filters: each window through a kit image and the kit's
// source element, under the driver's lock.
#include "include/filter.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <utility>

#include "include/sdk.h"
#include "include/sdktiff.h"

namespace {

// The kit element that delivers an image, and the mode word of its reads.
constexpr const char* kSourceElement = "FROMZEFM";
constexpr long kReadMode = 42;
// A kit attribute of images and sources that these filters always clear.
constexpr uint16_t kTagKitClear = 0x500;
constexpr uint16_t kTagXPosition = 286;
constexpr uint16_t kTagYPosition = 287;
constexpr uint16_t kTagKitRational1 = 0x1000;
constexpr uint16_t kTagKitRational2 = 0x1001;
// The kit's answer past the last byte of a window.
constexpr long kNoMoreData = -4522;

struct AttributeTag {
  uint16_t tag;
  CFilterAttribute attribute;
};

// The attributes that describe a window's image to the kit, in the order set.
constexpr AttributeTag kImageTags[] = {
    {SDK_TAG_SAMPLES_PER_PIXEL, CFILTER_SAMPLES_PER_PIXEL},
    {SDK_TAG_BITS_PER_SAMPLE, CFILTER_BITS_PER_SAMPLE},
    {SDK_TAG_PHOTOMETRIC, CFILTER_PHOTOMETRIC},
    {SDK_TAG_PLANAR_CONFIGURATION, CFILTER_PLANAR_CONFIGURATION},
    {SDK_TAG_COMPRESSION, CFILTER_COMPRESSION},
};
constexpr AttributeTag kImageSizeTags[] = {
    {SDK_TAG_IMAGE_WIDTH, CFILTER_IMAGE_WIDTH},
    {SDK_TAG_IMAGE_LENGTH, CFILTER_IMAGE_LENGTH},
};
// What a source is asked for after the resolutions.
constexpr AttributeTag kPlacementTags[] = {
    {kTagXPosition, CFILTER_X_POSITION},
    {kTagYPosition, CFILTER_Y_POSITION},
    {SDK_TAG_IMAGE_WIDTH, CFILTER_IMAGE_WIDTH},
    {SDK_TAG_IMAGE_LENGTH, CFILTER_IMAGE_LENGTH},
};
// The attributes read back from the source and sent on, in this order.
constexpr uint16_t kOutputTags[] = {SDK_TAG_SAMPLES_PER_PIXEL,    SDK_TAG_BITS_PER_SAMPLE, SDK_TAG_PHOTOMETRIC,
                                    SDK_TAG_PLANAR_CONFIGURATION, SDK_TAG_COMPRESSION,     SDK_TAG_IMAGE_WIDTH,
                                    SDK_TAG_IMAGE_LENGTH};

// What a window attribute is when neither the filter nor the window gives it.
constexpr int32_t DefaultAttribute(int which) {
  switch (which) {
    case CFILTER_SAMPLES_PER_PIXEL:
    case CFILTER_BITS_PER_SAMPLE:
    case CFILTER_COMPRESSION:
    case CFILTER_PLANAR_CONFIGURATION:
      return 1;
    case CFILTER_PHOTOMETRIC:
    case CFILTER_X_POSITION:
    case CFILTER_Y_POSITION:
      return 0;
    case CFILTER_IMAGE_WIDTH:
    case CFILTER_IMAGE_LENGTH:
      return 1000;
    default:
      return 1;
  }
}

// The plain code of a kit answer, which may carry a module id in its low half.
long PlainCode(long answer) { return SDKIsPlainCode(answer) ? answer : SDKStatusCode(answer); }

void Check(long answer) {
  if (answer < 0) SDKThrow(PlainCode(answer));
}

long Send(const LkModuleRecord& element, uint16_t code, long p1, void* p2) {
  if (!element.entry) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return element.entry(element.context, code, p1, p2);
}

void SendLong(const LkModuleRecord& element, uint16_t tag, int32_t value) {
  Check(Send(element, ZEF_TAG_SET_LONG, tag, reinterpret_cast<void*>(static_cast<intptr_t>(value))));
}

void SendRational(const LkModuleRecord& element, uint16_t tag, int32_t numerator, int32_t denominator) {
  long pair[2] = {numerator, denominator};
  Check(Send(element, ZEF_TAG_SET_RATIONAL, tag, pair));
}

// The XResolution as a kit image takes it: whole dots per inch in the low
// half, denominator 1 in the high half. -4501 for a value that does not fit.
int32_t PackedResolution(int32_t numerator, int32_t denominator) {
  const int64_t value = denominator == 0 ? numerator : int64_t{numerator} / denominator;
  if (value < 0 || value > 0xFFFF) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<int32_t>(0x10000 | value);
}

// A kit element opened by name, closed with the object.
class KitElement {
 public:
  explicit KitElement(const char* name) { Check(LkOpenModule(nullptr, name, &record_, 0)); }
  ~KitElement() {
    if (record_.entry) LkCloseModule(&record_);
  }
  KitElement(const KitElement&) = delete;
  KitElement& operator=(const KitElement&) = delete;

  LkModuleRecord& Record() { return record_; }

 private:
  LkModuleRecord record_{};
};

struct ReaderClose {
  void operator()(void* reader) const { LkCloseReader(reader); }
};

// The Compression that a pipe specification asks for: 0 for the window's
// own. -4501 for a specification that is not one turning element.
long PipeSpecCompression(const char* spec) {
  constexpr char kTurn[] = "ZEFROT";
  constexpr size_t kTurnLength = sizeof kTurn - 1;
  if (!spec || std::strlen(spec) < kTurnLength) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  for (size_t i = 0; i < kTurnLength; ++i) {
    if (std::toupper(static_cast<unsigned char>(spec[i])) != kTurn[i]) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  const char* rest = spec + kTurnLength;
  if (*rest == '\0') return 0;
  if (*rest++ != ',' || *rest == '\0') SDKThrow(SDK_ERR_NOT_SUPPORTED);
  long compression = 0;
  for (; *rest; ++rest) {
    if (!std::isdigit(static_cast<unsigned char>(*rest))) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    compression = compression * 10 + (*rest - '0');
    if (compression > 0xFFFF) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  if (compression == 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return compression;
}

}  // namespace

// ---------------------------------------------------------------------------
// CZefmFilter

CZefmFilter::CZefmFilter(CLockManager& lock) : lock_(lock) {
  for (int32_t& word : requested_) word = CFILTER_UNSET;
  for (int32_t& word : window_) word = CFILTER_UNSET;
}

CZefmFilter::~CZefmFilter() { CloseWindow(); }

void CZefmFilter::Run() {
  CFilter::Run();
  CloseWindow();
}

void CZefmFilter::CloseWindow() {
  image_.reset();
  newWindow_ = true;
  if (lockHeld_) {
    lockHeld_ = false;
    lock_.Unlock();
  }
}

long CZefmFilter::OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) {
  CloseWindow();
  for (int32_t& word : window_) word = CFILTER_UNSET;
  return CFilter::OnWindowStart(std::move(msg));
}

void CZefmFilter::StartImage() {
  lock_.Lock();
  lockHeld_ = true;
  void* image = nullptr;
  Check(LkCreateImage(&image));
  image_.reset(image);
  // Attributes no tag gave are left to the kit rather than set to the unset mark.
  auto describe = [&](const AttributeTag& kept) {
    const int32_t value = GetAttribute(kept.attribute);
    if (value != CFILTER_UNSET) LkSetImageAttribute(image, kept.tag, value);
  };
  for (const AttributeTag& kept : kImageTags) describe(kept);
  LkSetImageAttribute(image, kTagKitClear, 0);
  const int32_t numerator = GetAttribute(CFILTER_X_RESOLUTION_NUMERATOR);
  if (numerator != CFILTER_UNSET) {
    const int32_t resolution = PackedResolution(numerator, GetAttribute(CFILTER_X_RESOLUTION_DENOMINATOR));
    LkSetImageAttribute(image, SDK_TAG_X_RESOLUTION, resolution);
    LkSetImageAttribute(image, SDK_TAG_Y_RESOLUTION, resolution);
  }
  for (const AttributeTag& kept : kImageSizeTags) describe(kept);
  newWindow_ = false;
}

long CZefmFilter::OnData(std::unique_ptr<SDKMsgDataBaseC> msg) {
  try {
    if (newWindow_) StartImage();
    const uint32_t count = msg->GetByteCount();
    if (count > INT32_MAX) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    Check(LkWriteImageBytes(image_.get(), msg->GetData(), static_cast<long>(count)));
  } catch (...) {
    CloseWindow();
    throw;
  }
  return CFILTER_GO_ON;
}

long CZefmFilter::OnWindowDone(SDKMsgPtr msg) {
  if (newWindow_) return ForwardDefault(std::move(msg));  // a window without data: nothing to convert
  try {
    LkFinishImage(image_.get());
    Check(PrepareWindowEnd());
    FillWindowAttributes();
    ConvertWindow();
  } catch (...) {
    CloseWindow();
    throw;
  }
  CloseWindow();
  return ForwardDefault(std::move(msg));
}

long CZefmFilter::PrepareWindowEnd() { return 0; }

void CZefmFilter::FillWindowAttributes() {
  for (int which = 0; which < CFILTER_ATTRIBUTE_COUNT; ++which) {
    int32_t value = requested_[which];
    if (value == CFILTER_UNSET) value = GetAttribute(static_cast<CFilterAttribute>(which));
    if (value == CFILTER_UNSET) value = DefaultAttribute(which);
    window_[which] = value;
  }
}

void CZefmFilter::SetOutputAttributes(const LkModuleRecord& element) {
  for (const AttributeTag& asked : kImageTags) SendLong(element, asked.tag, window_[asked.attribute]);
  SendLong(element, kTagKitClear, 0);
  const int32_t xNumerator = window_[CFILTER_X_RESOLUTION_NUMERATOR];
  const int32_t xDenominator = window_[CFILTER_X_RESOLUTION_DENOMINATOR];
  SendRational(element, SDK_TAG_X_RESOLUTION, xNumerator, xDenominator);
  SendRational(element, SDK_TAG_Y_RESOLUTION, xNumerator, xDenominator);
  for (const AttributeTag& asked : kPlacementTags) SendLong(element, asked.tag, window_[asked.attribute]);
  // The kit's own rationals only when they say more than 1.
  const struct {
    uint16_t tag;
    CFilterAttribute numerator, denominator;
  } ratios[] = {{kTagKitRational1, CFILTER_RATIO_1000_NUMERATOR, CFILTER_RATIO_1000_DENOMINATOR},
                {kTagKitRational2, CFILTER_RATIO_1001_NUMERATOR, CFILTER_RATIO_1001_DENOMINATOR}};
  for (const auto& ratio : ratios) {
    if (window_[ratio.numerator] != window_[ratio.denominator]) {
      SendRational(element, ratio.tag, window_[ratio.numerator], window_[ratio.denominator]);
    }
  }
  SendLong(element, SDK_TAG_ORIENTATION, window_[CFILTER_ORIENTATION]);
}

void CZefmFilter::ConvertWindow() {
  KitElement source(kSourceElement);
  Check(LkConnectModule(&source.Record(), 0, image_.get()));
  SetOutputAttributes(source.Record());
  ForwardOutputTags(source.Record());
  ForwardOutputData(source.Record());
}

void CZefmFilter::ForwardOutputTags(const LkModuleRecord& source) {
  for (uint16_t tag : kOutputTags) {
    long value = 0;
    const long answer = Send(source, ZEF_TAG_GET_LONG, tag, &value);
    // An attribute the source does not have is not sent; a source that
    // cannot make its output fails the window.
    if (answer != 0 && PlainCode(answer) == SDK_ERR_NO_SUCH_TAG) continue;
    Check(answer);
    Forward(SDKMsgPtr(SDKNew<SDKMsgTagLongC>(tag, value)));
  }
  const int32_t xNumerator = window_[CFILTER_X_RESOLUTION_NUMERATOR];
  const int32_t xDenominator = window_[CFILTER_X_RESOLUTION_DENOMINATOR];
  Forward(SDKMsgPtr(SDKNew<SDKMsgTagRatC>(SDK_TAG_X_RESOLUTION, xNumerator, xDenominator)));
  Forward(SDKMsgPtr(SDKNew<SDKMsgTagRatC>(SDK_TAG_Y_RESOLUTION, xNumerator, xDenominator)));
}

void CZefmFilter::ForwardOutputData(LkModuleRecord& source) {
  void* opened = nullptr;
  Check(LkOpenReader(&source, &opened));
  std::unique_ptr<void, ReaderClose> reader(opened);
  for (;;) {
    std::unique_ptr<SDKMsgDataC<CZEFM_PIECE_SIZE>> piece(SDKNew<SDKMsgDataC<CZEFM_PIECE_SIZE>>());
    if (!piece) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
    const long count = LkRead(reader.get(), piece->GetData(), CZEFM_PIECE_SIZE, kReadMode);
    if (count < 0) {
      if (PlainCode(count) == kNoMoreData) return;
      SDKThrow(PlainCode(count));
    }
    if (count == 0) return;                             // a reader with nothing left
    piece->SetByteCount(static_cast<uint32_t>(count));  // -4501 past the piece
    Forward(std::move(piece));
  }
}

// ---------------------------------------------------------------------------
// CCompressionFilter

CCompressionFilter::CCompressionFilter(CLockManager& lock, long targetCompression)
    : CZefmFilter(lock), target_(targetCompression) {
  RequestAttribute(CFILTER_COMPRESSION, static_cast<int32_t>(targetCompression));
}

bool CCompressionFilter::PassesUnchanged() const { return GetAttribute(CFILTER_COMPRESSION) == target_; }

long CCompressionFilter::OnData(std::unique_ptr<SDKMsgDataBaseC> msg) {
  if (PassesUnchanged()) return ForwardDefault(std::move(msg));
  return CZefmFilter::OnData(std::move(msg));
}

long CCompressionFilter::OnWindowDone(SDKMsgPtr msg) {
  if (PassesUnchanged()) return ForwardDefault(std::move(msg));
  return CZefmFilter::OnWindowDone(std::move(msg));
}

// ---------------------------------------------------------------------------
// CPipeSpecFilter

CPipeSpecFilter::CPipeSpecFilter(CLockManager& lock, const char* spec) : CZefmFilter(lock) {
  const long compression = PipeSpecCompression(spec);
  if (compression) RequestAttribute(CFILTER_COMPRESSION, static_cast<int32_t>(compression));
}

long CPipeSpecFilter::OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) {
  if (msg->tag != SDK_TAG_ORIENTATION) return CZefmFilter::OnTagLong(std::move(msg));
  RequestAttribute(CFILTER_ORIENTATION, static_cast<int32_t>(msg->value));
  return CFILTER_GO_ON;
}

long CPipeSpecFilter::OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) {
  RequestAttribute(CFILTER_ORIENTATION, CFILTER_UNSET);
  return CZefmFilter::OnWindowStart(std::move(msg));
}
