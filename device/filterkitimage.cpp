/*
 * Collects each window's data in a kit image pipe and reads the page back, turned, through a kit
 * source module. The first data block makes the pipe and DescribePipe labels it; at the window's
 * end ReadBackPage opens the module, connects the pipe, has AskModule set the attributes and the
 * turn, and lets ForwardPieces send the result on. The module is closed before the pipe is
 * released, and both happen before the WindowDone goes on. Failures end in FilterErrorNotify,
 * after which data blocks pass through unchanged.
 */
#include "device/filterkitimage.h"

#include <cstdint>

#include "include/sdktiff.h"

namespace {

constexpr char kSourceModule[] = "FROMZEFM";
constexpr long kUpright = 1;
constexpr long kReadMode = 42;
constexpr uint16_t kTagXPosition = 286;
constexpr uint16_t kTagYPosition = 287;
// The module's reads end with this code.
constexpr long kNoMoreData = -4522;
// A resolution attribute of a kit image holds the numerator in its low 16
// bits and the denominator in its high 16 bits.
constexpr uint32_t kWholeRational = 0x10000;
constexpr uint32_t kNumeratorMask = 0xFFFF;

// The plain code of a failed answer, whether it came plain or as a module's
// status.
long PlainCode(long answer) { return SDKIsPlainCode(answer) ? answer : SDKStatusCode(answer); }

// Calls the module through its own entry. What p2 means depends on the code: SetLong passes the
// value itself in it, while the rational and get requests pass an address.
long Send(const LkModuleRecord& module, uint16_t code, long p1, void* p2) {
  return module.entry(module.context, code, p1, p2);
}

long SetLong(const LkModuleRecord& module, uint16_t tag, long value) {
  return Send(module, ZEF_TAG_SET_LONG, tag, reinterpret_cast<void*>(value));
}

// A module opened for one scope, closed on every way out.
struct OpenModule {
  OpenModule() = default;
  ~OpenModule() {
    // The record starts zeroed, so an entry that was never filled in means there is nothing to
    // close.
    if (record.entry) LkCloseModule(&record);
  }
  OpenModule(const OpenModule&) = delete;
  OpenModule& operator=(const OpenModule&) = delete;
  LkModuleRecord record{};
};

struct ReaderClose {
  void operator()(void* reader) const { LkCloseReader(reader); }
};

}  // namespace

CFilterKitImage::CFilterKitImage(CFilterManager& group, long feedOrientation)
    : KRV400DeviceFilterC(group), feedOrientation_(feedOrientation), turn_(feedOrientation) {}

long CFilterKitImage::OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg) {
  firstData_ = true;
  // Goes back to the feed orientation, so an Orientation tag of the previous window does not turn
  // this one.
  turn_ = feedOrientation_;
  pipe_.reset();
  return CFilter::OnWindowStart(std::move(msg));
}

long CFilterKitImage::OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg) {
  if (msg->tag != SDK_TAG_ORIENTATION) return CFilter::OnTagLong(std::move(msg));
  // Read only at the window's end, so a tag that comes after the first data still counts, and the
  // last of several wins.
  turn_ = msg->value;
  return CFILTER_GO_ON;
}

void CFilterKitImage::DescribePipe() {
  void* pipe = pipe_.get();
  // At 300 dpi this gives 0x0001012C: denominator 1 above, numerator 300 below. The mask keeps a
  // larger numerator from spilling into the denominator.
  const long resolution = static_cast<long>(kWholeRational | (static_cast<uint32_t>(WindowResolution()) & kNumeratorMask));
  LkSetImageAttribute(pipe, SDK_TAG_SAMPLES_PER_PIXEL, WindowAttribute(CFILTER_SAMPLES_PER_PIXEL));
  LkSetImageAttribute(pipe, SDK_TAG_BITS_PER_SAMPLE, WindowAttribute(CFILTER_BITS_PER_SAMPLE));
  LkSetImageAttribute(pipe, SDK_TAG_PHOTOMETRIC, WindowAttribute(CFILTER_PHOTOMETRIC));
  LkSetImageAttribute(pipe, SDK_TAG_COMPRESSION, WindowAttribute(CFILTER_COMPRESSION));
  LkSetImageAttribute(pipe, SDK_TAG_PLANAR_CONFIGURATION, WindowAttribute(CFILTER_PLANAR_CONFIGURATION));
  LkSetImageAttribute(pipe, SDK_TAG_X_RESOLUTION, resolution);
  LkSetImageAttribute(pipe, SDK_TAG_Y_RESOLUTION, resolution);
  LkSetImageAttribute(pipe, SDK_TAG_IMAGE_WIDTH, WindowAttribute(CFILTER_IMAGE_WIDTH));
  LkSetImageAttribute(pipe, SDK_TAG_IMAGE_LENGTH, WindowAttribute(CFILTER_IMAGE_LENGTH));
  // The pipe is labelled upright whatever turn_ says; the turn is asked of the module alone, in
  // AskModule.
  LkSetImageAttribute(pipe, SDK_TAG_ORIENTATION, kUpright);
}

long CFilterKitImage::OnData(std::unique_ptr<SDKMsgDataBaseC> msg) {
  if (IsHalted()) return ForwardDefault(std::move(msg));
  if (firstData_) {
    firstData_ = false;
    void* pipe = nullptr;
    const long made = LkCreateImage(&pipe);
    // Owned before the result is looked at, so a handle left by a failed call is released as well.
    pipe_.reset(pipe);
    if (made != 0) {
      FilterErrorNotify(PlainCode(made));
      // The block is dropped here, and later ones pass on unchanged because the run is now halted.
      return CFILTER_GO_ON;
    }
    DescribePipe();
  }
  const long written = LkWriteImageBytes(pipe_.get(), msg->GetData(), static_cast<long>(msg->GetByteCount()));
  if (written < 0) FilterErrorNotify(PlainCode(written));
  return CFILTER_GO_ON;
}

void CFilterKitImage::AskModule(const LkModuleRecord& module) {
  long resolution[2] = {WindowResolution(), 1};
  SetLong(module, SDK_TAG_SAMPLES_PER_PIXEL, WindowAttribute(CFILTER_SAMPLES_PER_PIXEL));
  SetLong(module, SDK_TAG_BITS_PER_SAMPLE, WindowAttribute(CFILTER_BITS_PER_SAMPLE));
  SetLong(module, SDK_TAG_PHOTOMETRIC, WindowAttribute(CFILTER_PHOTOMETRIC));
  SetLong(module, SDK_TAG_COMPRESSION, WindowAttribute(CFILTER_COMPRESSION));
  SetLong(module, SDK_TAG_PLANAR_CONFIGURATION, WindowAttribute(CFILTER_PLANAR_CONFIGURATION));
  Send(module, ZEF_TAG_SET_RATIONAL, SDK_TAG_X_RESOLUTION, resolution);
  Send(module, ZEF_TAG_SET_RATIONAL, SDK_TAG_Y_RESOLUTION, resolution);
  SetLong(module, kTagXPosition, 0);
  SetLong(module, kTagYPosition, 0);
  SetLong(module, SDK_TAG_IMAGE_WIDTH, WindowAttribute(CFILTER_IMAGE_WIDTH));
  SetLong(module, SDK_TAG_IMAGE_LENGTH, WindowAttribute(CFILTER_IMAGE_LENGTH));
  // Must come before the size queries below, whose answers are to be those of the turned page.
  SetLong(module, SDK_TAG_ORIENTATION, turn_);
  // A quarter turn exchanges the page's width and length: what comes next
  // learns the size of the page it receives.
  for (const uint16_t tag : {SDK_TAG_IMAGE_WIDTH, SDK_TAG_IMAGE_LENGTH}) {
    // With a quarter turn, a page 1,700 wide and 2,200 long should be answered as 2,200 by 1,700.
    // A query that fails sends no tag for that size.
    long value = 0;
    if (Send(module, ZEF_TAG_GET_LONG, tag, &value) == 0) Forward(SDKMsgPtr(SDKNew<SDKMsgTagLongC>(tag, value)));
  }
}

long CFilterKitImage::ForwardPieces(LkModuleRecord& module) {
  void* opened = nullptr;
  const long answer = LkOpenReader(&module, &opened);
  if (answer != 0) return PlainCode(answer);
  // Closes the reader when this method returns, which is before ReadBackPage's OpenModule closes
  // the module it reads from.
  const std::unique_ptr<void, ReaderClose> reader(opened);
  long failure = 0;
  for (;;) {
    auto* piece = SDKNew<SDKMsgDataC<KRV_FILTER_PIECE_SIZE>>();
    if (!piece) {
      failure = SDK_ERR_OUT_OF_MEMORY;
      break;
    }
    // Takes ownership before the read, so a piece that stays empty or fails is deleted on the way
    // out of the loop.
    SDKMsgPtr owned(piece);
    const long read = LkRead(reader.get(), piece->GetData(), KRV_FILTER_PIECE_SIZE, kReadMode);
    // A read of no bytes has nothing more to give either.
    if (read == 0) break;
    if (read < 0) {
      // The module's end code counts as a normal end and leaves failure at 0; other negative
      // answers are kept for the caller. Pieces sent before a failure are not taken back.
      if (PlainCode(read) != kNoMoreData) failure = PlainCode(read);
      break;
    }
    piece->SetByteCount(static_cast<uint32_t>(read));
    Forward(std::move(owned));
  }
  return failure;
}

long CFilterKitImage::ReadBackPage() {
  OpenModule module;
  long failure = LkOpenModule(nullptr, kSourceModule, &module.record, 0);
  // Connects only if the opening succeeded, so the first failure is the one returned.
  if (failure == 0) failure = LkConnectModule(&module.record, 0, pipe_.get());
  if (failure != 0) return PlainCode(failure);
  AskModule(module.record);
  return ForwardPieces(module.record);
}

long CFilterKitImage::OnWindowDone(SDKMsgPtr msg) {
  DeviceFilterScopeC lock;
  // A window without data has no pipe, and a halted run has an incomplete one or none, so neither
  // is read back.
  if (!IsHalted() && !firstData_ && pipe_) {
    const long failure = ReadBackPage();
    if (failure != 0) FilterErrorNotify(failure);
  }
  // Frees the page before the window's end goes on, whether or not the page was read back.
  pipe_.reset();
  return ForwardDefault(std::move(msg));
}
