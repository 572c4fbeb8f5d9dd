// One run of the image-processing stage (stage thread throughout).
#include "pipeline/sdkipstagerun.h"

#include <vector>

#include "framework/sdkdrvr.h"
#include "framework/sdkscanctl.h"
#include "pipeline/sdkdrain.h"
#include "include/sdk.h"
#include "win32/sync.h"

namespace {

// Takes a stream of scan messages, collects each window into a kit image held by the manager, and
// sends the result through a bridge module to the output queue. SetUp opens the bridge and makes
// the chains, then Run feeds OnMessage, whose four states follow a window from its start through
// attributes and data to the tags that trail it. Tags that are not image attributes wait in a
// parked queue until the image has gone out. A handler that returns false ends the loop, and End
// turns whatever it left in the current message into the single closing message.
constexpr uint16_t kAttributeTags[] = {256, 257, 258, 259, 262, 266, 274, 277, 284, 286, 287, 292, 4922};
constexpr uint16_t kKitSourceTags[] = {277, 258, 262, 284};
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagWidth = 256;
constexpr uint16_t kTagLength = 257;
constexpr uint16_t kTagSamples = 277;
constexpr uint16_t kTagBits = 258;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint32_t kEmptyDataSize = 8192;

bool IsAttributeTag(uint16_t tag) {
  for (uint16_t t : kAttributeTags)
    if (t == tag) return true;
  return false;
}

bool IsTag(long type) { return type == SDK_MSG_TAG_LONG || type == SDK_MSG_TAG_ASCII || type == SDK_MSG_TAG_RAT; }

// Valid only for messages that IsTag accepts; the cast is unchecked, so callers test the type
// first.
uint16_t TagOf(const SDKMsgC& msg) { return static_cast<const SDKMsgTagC&>(msg).tag; }

long LongValueOf(const SDKMsgC& msg) { return static_cast<const SDKMsgTagLongC&>(msg).value; }

template <class T>
std::unique_ptr<T> As(SDKMsgPtr msg) {
  return std::unique_ptr<T>(static_cast<T*>(msg.release()));
}

}  // namespace

// Keeps references to the link and its settings, so the link must outlive the run. The manager may
// be null here; SetUp tests it.
SDKImageStageRunC::SDKImageStageRunC(SDKDriverBaseC& driver, SDKImageStageLinkC& link)
    : driver_(driver), link_(link), manager_(driver.GetIPManager()), settings_(link.settings) {
  target_ = {0, link.output};
}

SDKImageStageRunC::~SDKImageStageRunC() = default;

void SDKImageStageRunC::Run() {
  if (SetUp()) {
    try {
      // OnMessage takes ownership of each message, so a handler that ends the loop on a message
      // moves it into current_ for End to judge.
      while (OnMessage(Next())) {
      }
    } catch (...) {
      manager_->SetServiceState(IP_SERVICE_END);
      // Replaces whatever current_ held, so End reports the caught failure as the run's last
      // message. The code has to be fetched inside the handler, while the exception is still
      // active.
      current_ = SDKMsgPtr(SDKNew<SDKMsgErrorC>(SDKCaughtCode()));
    }
  }
  End();
}

bool SDKImageStageRunC::SetUp() {
  // Without a start event the run begins at once.
  if (link_.startEvent) {
    while (WaitForSingleObject(link_.startEvent->Get(), INFINITE) != WAIT_OBJECT_0) {
    }
  }
  if (!manager_) {
    current_ = SDKMsgPtr(SDKNew<SDKMsgErrorC>(SDK_ERR_OUT_OF_MEMORY));
    return false;
  }
  const long opened = LkOpenModule(SDKMiniFilterFunc, nullptr, &bridge_, 1);
  if (opened < 0) {
    // The failure is shown to the user here and current_ stays empty, so End closes the output
    // with ScanDone instead of an error.
    SDKErrorMessageBox(nullptr, opened);
    return false;
  }
  LkConnectModule(&bridge_, 0, &target_);
  // With processing off no chain flag is set, so each window later takes the kit source path and
  // detection is skipped.
  if (!settings_.processingOn) {
    manager_->SetServiceState(IP_SERVICE_BEGIN_PLAIN);
    return true;
  }
  try {
    PrepareChains();
  } catch (...) {
    // Whatever PrepareChains threw, the reader sees this one set-up code.
    current_ = SDKMsgPtr(SDKNew<SDKMsgErrorC>(SDK_ERR_IMAGE_STAGE_SETUP));
    return false;
  }
  return true;
}

void SDKImageStageRunC::PrepareChains() {
  CIPManager& m = *manager_;
  const SDKImageStageSettingsC& s = settings_;
  m.SetServiceState(IP_SERVICE_BEGIN);
  filterChainOn_ = s.filterEnabled != 0;
  // At this point the flag reflects the filter setting alone. Geometry may turn it on further
  // down, and the manager then still has null filter parameters.
  m.SetIPSettings(filterChainOn_ ? s.filterParameters.c_str() : nullptr);
  if (s.barcodeEnabled != 0) {
    m.SetBarcodeSettings(s.barcodeParameters.c_str());
    m.ApplyOperationList(s.barcodeTypes);
    detectionOn_ = true;
  } else {
    // The manager comes from the driver and not from this run, so a disabled feature is switched
    // off explicitly instead of being left as it was.
    m.SetBarcodeSettings(nullptr);
    m.ClearOperations();
  }
  if (s.patchcodeEnabled != 0) {
    m.SetPatchcodeSettings(true, s.patchcodeParameters.c_str());
    detectionOn_ = true;
  } else {
    m.SetPatchcodeSettings(false, nullptr);
  }
  const IPGeometryC& g = s.geometry;
  m.SetGeometrySettings(g.deskew, g.deskewFillColor, g.deskewDirection, g.blackBorderRemoval, g.colourThreshold,
                        g.colourContrast, g.greyThreshold, g.greyContrast);
  // Geometry needs both chains, because ProcessWindow sends bitonal images to the processing chain
  // and others to the geometry chain. With the filter off and deskew 1, a 1-bit window still runs
  // through the processing chain and an 8-bit one through the geometry chain.
  if (g.deskew != 0 || g.blackBorderRemoval != 0) geometryOn_ = filterChainOn_ = true;
  if (filterChainOn_) processingChain_ = m.CreateProcessingChain(false);
  if (geometryOn_) geometryChain_ = m.CreateProcessingChain(true);
  if (detectionOn_) detectionChain_ = m.CreateDetectionChain();
}

SDKMsgPtr SDKImageStageRunC::Next() {
  SDKMsgPtr msg(link_.input->Get(0, nullptr, 0));
  // Remembered so that DrainInput does not wait for a second end that will not come. A null
  // message passes through, and OnMessage raises on it.
  if (msg && SDKEndsRun(*msg)) inputEnded_ = true;
  return msg;
}

bool SDKImageStageRunC::OnMessage(SDKMsgPtr msg) {
  if (!msg) SDKThrow(SDK_ERR_OUT_OF_ORDER);
  switch (state_) {
    case State::Outside:
      return Outside(std::move(msg));
    case State::Attributes:
      return Attributes(std::move(msg));
    case State::Data:
      return InData(std::move(msg));
    case State::AfterWindow:
      return AfterWindow(std::move(msg));
  }
  return false;
}

// Does not return, which is why Attributes and InData can finish on a call to it without a return
// value.
void SDKImageStageRunC::OutOfOrder(SDKMsgPtr msg) {
  msg.reset();
  SDKThrow(SDK_ERR_OUT_OF_ORDER);
}

void SDKImageStageRunC::Put(SDKMsgC* msg) { link_.output->Put(msg); }

// Parked tags outlive a state change: those that arrive before a window start go out with the
// window that follows.
void SDKImageStageRunC::Park(SDKMsgPtr msg) { parked_.Put(msg.release()); }

bool SDKImageStageRunC::StartWindow(SDKMsgPtr msg) {
  if (manager_->NewImage() < 0) {
    // The WindowStart becomes the current message. As it is not an error, End closes the run with
    // ScanDone.
    current_ = std::move(msg);
    return false;
  }
  windowHadData_ = false;
  state_ = State::Attributes;
  return true;
}

bool SDKImageStageRunC::Outside(SDKMsgPtr msg) {
  const long type = msg->GetType();
  if (type == SDK_MSG_WINDOW_START) return StartWindow(std::move(msg));
  if (IsTag(type)) {
    if (TagOf(*msg) != SDK_TAG_SCAN_TYPE) Park(std::move(msg));
    return true;
  }
  // Outside a window every error ends the run, even SDK_ERR_SIDE_ENDED, which the two in-window
  // states survive.
  if (type == SDK_MSG_ERROR || type == SDK_MSG_SCAN_DONE) {
    current_ = std::move(msg);
    return false;
  }
  if (type == SDK_MSG_WINDOW_DONE || type == SDK_MSG_DATA) OutOfOrder(std::move(msg));
  // Bar-code data ready, NextPage and the endorser messages outside a
  // window start nothing; they go on as they came.
  Put(msg.release());
  return true;
}

// Collects what the kit image must know before its first data. WindowDone or ScanDone here is out
// of order, so a window needs data or a side-ended error to get past this state.
bool SDKImageStageRunC::Attributes(SDKMsgPtr msg) {
  const long type = msg->GetType();
  if (type == SDK_MSG_TAG_LONG) {
    const uint16_t tag = TagOf(*msg);
    if (IsAttributeTag(tag)) {
      manager_->SetImageAttribute(tag, LongValueOf(*msg));
      // Kept as well as set on the image, because RunThroughKitSource sends the compression
      // separately from the other tags.
      if (tag == kTagCompression) compression_ = LongValueOf(*msg);
    } else if (tag == SDK_TAG_FIX_UNCOMPRESSED) {
      dataUncompressed_ = true;
    } else {
      Park(std::move(msg));
    }
    return true;
  }
  if (type == SDK_MSG_TAG_RAT) {
    const auto& rat = static_cast<const SDKMsgTagRatC&>(*msg);
    if (rat.tag == kTagXResolution || rat.tag == kTagYResolution)
      manager_->SetImageAttribute(rat.tag, static_cast<long>(SDKPackRatio(rat.numerator, rat.denominator)));
    else
      Park(std::move(msg));
    return true;
  }
  if (type == SDK_MSG_TAG_ASCII) {
    Park(std::move(msg));
    return true;
  }
  if (type == SDK_MSG_DATA) {
    windowHadData_ = true;
    WriteData(std::move(msg));
    state_ = State::Data;
    return true;
  }
  if (type == SDK_MSG_ERROR) {
    // Only this code leaves the run alive: the side is closed with a substitute window and the
    // loop goes on. Any other error ends the run.
    if (SDKErrorCode(*msg) == SDK_ERR_SIDE_ENDED) {
      EndSide(std::move(msg), false);
      return true;
    }
    current_ = std::move(msg);
    return false;
  }
  OutOfOrder(std::move(msg));
}

void SDKImageStageRunC::WriteData(SDKMsgPtr msg) {
  const SDKMsgDataBaseC* data = SDKAsData(msg.get());
  manager_->WriteImageData(data->GetData(), static_cast<long>(data->GetByteCount()));
}

bool SDKImageStageRunC::InData(SDKMsgPtr msg) {
  const long type = msg->GetType();
  if (type == SDK_MSG_DATA) {
    WriteData(std::move(msg));
    return true;
  }
  if (IsTag(type)) {
    // Attributes are no longer set on the image once data has begun. Tag 274, for example, is
    // parked here and reaches the bridge after the image, while in Attributes it would go to the
    // manager.
    const uint16_t tag = TagOf(*msg);
    // The size of the data is the kit image's own.
    if (!(type == SDK_MSG_TAG_LONG && (tag == kTagWidth || tag == kTagLength))) Park(std::move(msg));
    return true;
  }
  if (type == SDK_MSG_WINDOW_DONE) {
    msg.reset();
    // The image must be complete before ProcessWindow reads its attributes and passes it on.
    manager_->EndImage();
    return ProcessWindow();
  }
  if (type == SDK_MSG_ERROR) {
    if (SDKErrorCode(*msg) == SDK_ERR_SIDE_ENDED) {
      EndSide(std::move(msg), true);
      return true;
    }
    current_ = std::move(msg);
    return false;
  }
  OutOfOrder(std::move(msg));
}

// Closes a side that broke off, without processing its image. The reader gets a WindowStart, the
// parked tags, a side-end tag and the error, all put straight on the output and not through the
// bridge. If data had begun, a cut tag and a data message of 0 bytes come first.
void SDKImageStageRunC::EndSide(SDKMsgPtr error, bool inData) {
  manager_->EndImage();
  Put(SDKNew<SDKMsgWindowStartC>(1u));
  if (inData) {
    Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_FIX_SIDE_CUT, 0));
    auto* empty = SDKNew<SDKMsgDataC<kEmptyDataSize>>();
    if (empty) empty->SetByteCount(0);
    Put(empty);
  }
  while (!parked_.IsEmpty()) {
    SDKMsgPtr msg(parked_.Get(0, nullptr, 0));
    // Dropped because a side-end tag of value 1 is added after the loop, so the reader sees just
    // one.
    if (msg->GetType() == SDK_MSG_TAG_LONG && TagOf(*msg) == SDK_TAG_SIDE_END) continue;
    Put(msg.release());
  }
  Put(SDKNew<SDKMsgTagLongC>(SDK_TAG_SIDE_END, 1));
  Put(error.release());
  state_ = State::AfterWindow;
}

bool SDKImageStageRunC::ProcessWindow() {
  const long samples = manager_->GetImageAttribute(kTagSamples);
  const long bits = manager_->GetImageAttribute(kTagBits);
  const bool bitonal = samples == 1 && bits == 1;
  // Three samples of 8 bits are not bitonal, so they use the geometry chain, or the kit source if
  // geometry is off, even when the filter is on. One sample of 1 bit uses the processing chain if
  // that is on. A missing chain also falls back to the kit source.
  if (geometryOn_ && !bitonal && geometryChain_)
    RunThroughComponent(*geometryChain_.get());
  else if (filterChainOn_ && bitonal && processingChain_)
    RunThroughComponent(*processingChain_.get());
  else if (!RunThroughKitSource())
    return false;
  // Detection runs on the window's own kit image, not on the processed result. Its reports and the
  // parked tags must precede WindowDone to belong to this window.
  if (detectionOn_ && detectionChain_) Detect();
  while (!parked_.IsEmpty()) {
    SDKMsgPtr msg(parked_.Get(0, nullptr, 0));
    SendTagToBridge(*msg);
  }
  Put(SDKNew<SDKMsgWindowDoneC>());
  state_ = State::AfterWindow;
  return true;
}

CIPRef<IPipeImage> SDKImageStageRunC::ProcessWith(IImageFilterChain& chain) {
  CIPRef<IImageSource> source = IPCreate<IImageSource>(CLSID_ImageSource, IID_IImageSource);
  IPCheck(source->Attach(manager_->GetImage()), IID_IImageSource);
  CIPRef<IPipeImage> image = IPQuery<IPipeImage>(source.get(), IID_IPipeImage);
  // A fresh worker does the processing; the chain passed in only supplies its settings text.
  CIPRef<IImageFilterChain> worker = IPCreate<IImageFilterChain>(CLSID_ImageFilterChain, IID_IImageFilterChain);
  CIPBstrC settings;
  IPCheck(chain.GetSettings(settings.Put()), IID_IImageFilterChain);
  IPCheck(worker->SetSettings(settings.Get()), IID_IImageFilterChain);
  CIPRef<IPipeImage> result;
  IPCheck(worker->Process(image.get(), result.put()), IID_IImageFilterChain);
  IPCheckPointer(result.get(), IID_IPipeImage);
  return result;
}

void SDKImageStageRunC::TransferToBridge(LkModuleRecord& module) {
  module.entry(module.context, ZEF_DRV_SETNEXT, reinterpret_cast<long>(&bridge_), nullptr);
  std::vector<uint8_t> buffer(SDK_KIT_TRANSFER_SIZE);
  const long result = LkRunTransfer(&module, buffer.data(), SDK_KIT_TRANSFER_SIZE);
  // The link is removed before the result is tested, so a failed transfer does not leave the
  // module pointing at the bridge.
  module.entry(module.context, ZEF_DRV_SETNEXT, 0, nullptr);
  if (result < 0) SDKThrow(result);
}

void SDKImageStageRunC::RunThroughComponent(IImageFilterChain& chain) {
  CIPRef<IPipeImage> result = ProcessWith(chain);
  void* record = nullptr;
  IPCheck(result->GetModuleRecord(&record), IID_IPipeImage);
  IPCheckPointer(record, IID_IPipeImage);
  auto& module = *static_cast<LkModuleRecord*>(record);
  try {
    TransferToBridge(module);
  } catch (...) {
    // The record is closed on both paths, while the result image that supplied it is still held.
    LkCloseModule(&module);
    throw;
  }
  LkCloseModule(&module);
}

bool SDKImageStageRunC::RunThroughKitSource() {
  LkModuleRecord source{};
  const long opened = LkOpenModule(nullptr, "FROMZEFM", &source, 0);
  if (opened < 0) {
    SDKErrorMessageBox(nullptr, opened);
    return false;
  }
  try {
    LkConnectModule(&source, 0, manager_->GetImage());
    for (uint16_t tag : kKitSourceTags)
      source.entry(source.context, ZEF_TAG_SET_LONG, tag,
                   reinterpret_cast<void*>(manager_->GetImageAttribute(tag)));
    // Once the data is flagged as uncompressed, the recorded scheme no longer applies: with
    // compression_ 4 and the flag set, the source is told 1.
    source.entry(source.context, ZEF_TAG_SET_LONG, kTagCompression,
                 reinterpret_cast<void*>(dataUncompressed_ ? 1 : compression_));
    // Linked already here so that the bridge is in place for the set-up message. TransferToBridge
    // links it again and unlinks it afterwards.
    source.entry(source.context, ZEF_DRV_SETNEXT, reinterpret_cast<long>(&bridge_), nullptr);
    source.entry(source.context, SDK_KIT_SOURCE_SETUP, SDK_KIT_SOURCE_SETUP_P1,
                 reinterpret_cast<void*>(SDK_KIT_SOURCE_SETUP_P2));
    TransferToBridge(source);
  } catch (...) {
    LkCloseModule(&source);
    throw;
  }
  LkCloseModule(&source);
  return true;
}

void SDKImageStageRunC::Detect() {
  CIPRef<IPipeImage> result = ProcessWith(*detectionChain_.get());
  manager_->ReportDetections(*result.get(), bridge_);
}

void SDKImageStageRunC::SendTagToBridge(const SDKMsgC& msg) {
  const uint16_t tag = TagOf(msg);
  switch (msg.GetType()) {
    case SDK_MSG_TAG_LONG:
      bridge_.entry(bridge_.context, ZEF_TAG_SET_LONG, tag, reinterpret_cast<void*>(LongValueOf(msg)));
      break;
    case SDK_MSG_TAG_ASCII:
      bridge_.entry(bridge_.context, ZEF_TAG_SET_ASCII, tag,
                    const_cast<char*>(static_cast<const SDKMsgTagAsciiC&>(msg).GetText()));
      break;
    case SDK_MSG_TAG_RAT: {
      const auto& rat = static_cast<const SDKMsgTagRatC&>(msg);
      // Lives on the stack, so the pointer handed to the bridge is valid only during the call.
      long pair[2] = {rat.numerator, rat.denominator};
      bridge_.entry(bridge_.context, ZEF_TAG_SET_RATIONAL, tag, pair);
      break;
    }
    default:
      break;
  }
}

// The window stays open for late tags, which go directly to the bridge since the image is already
// out. The first message that is neither a tag nor an end releases the image.
bool SDKImageStageRunC::AfterWindow(SDKMsgPtr msg) {
  const long type = msg->GetType();
  if (IsTag(type)) {
    SendTagToBridge(*msg);
    return true;
  }
  if (type == SDK_MSG_ERROR || type == SDK_MSG_SCAN_DONE) {
    current_ = std::move(msg);
    return false;
  }
  if (type == SDK_MSG_NEXTPAGE) bridge_.entry(bridge_.context, ZEF_DRV_NEXTPAGE, 0, nullptr);
  manager_->ReleaseImage();
  state_ = State::Outside;
  // The next window may follow without a page between them: it starts as
  // outside a window.
  if (type == SDK_MSG_WINDOW_START) return StartWindow(std::move(msg));
  return true;
}

void SDKImageStageRunC::DrainInput() {
  if (inputEnded_) return;
  // The cancel goes first so that the source is asked to stop before the rest of its messages are
  // read away.
  driver_.RequestCancel();
  SDKDrainToRunEnd(*link_.input);
}

void SDKImageStageRunC::End() {
  if (manager_) manager_->SetServiceState(IP_SERVICE_END);
  // Closed before the final message is queued, so nothing from the bridge can follow it.
  SDKCloseMiniFilter(bridge_);
  try {
    // Anything but an error, including an empty current_ or a WindowStart left by StartWindow,
    // ends the output with a new ScanDone.
    if (current_ && current_->GetType() == SDK_MSG_ERROR)
      Put(current_.release());
    else
      Put(SDKNew<SDKMsgScanDoneC>());
  } catch (...) {
    // Nothing could be queued: the reader's wait ends with the stop.
    link_.output->Stop();
  }
  current_.reset();
  DrainInput();
  // Set only after the input has been drained. From here on only the run's own members are
  // touched, not the link.
  if (link_.doneEvent) SetEvent(link_.doneEvent->Get());
  processingChain_ = {};
  geometryChain_ = {};
  detectionChain_ = {};
  while (!parked_.IsEmpty()) delete parked_.Get(0, nullptr, 0);
}
