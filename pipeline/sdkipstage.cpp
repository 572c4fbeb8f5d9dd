// The image-processing stage's place in the driver: the pipe text, the
// stage's settings and its thread body.
#include "include/sdkipstage.h"

#include "framework/sdkdrvr.h"
#include "include/ipcomp.h"
#include "pipeline/sdkipstagerun.h"
#include "win32/sync.h"
#include "win32/thread.h"

namespace {

// The stage as the main filter of the filter group runs it.
class ImageStageFilter final : public CImageProcessingStage {
 public:
  explicit ImageStageFilter(SDKDriverBaseC& driver) : driver_(driver) {}
  // Main filter thread: the driver's stage body.
  void ImageProcessingThread() override { driver_.ImageProcessingThread(); }

 private:
  SDKDriverBaseC& driver_;
};

long LongOf(SDKTagBaseC* tag, long otherwise) { return tag ? tag->GetLong(0) : otherwise; }

std::string TextOf(SDKTagBaseC* tag) {
  const char* text = tag ? tag->GetAscii() : nullptr;
  return text ? text : "";
}

}  // namespace

void SDKImageStageLinkC::CreateEvents() {
  startEvent = std::make_unique<SDKHandleC>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  doneEvent = std::make_unique<SDKHandleC>(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

SDKImageStageLinkC& SDKDriverBaseC::GetImageStage() {
  if (!imageStage_) imageStage_ = std::make_unique<SDKImageStageLinkC>();
  return *imageStage_;
}

void SDKDriverBaseC::PrepareImageStage() {
  SDKImageStageSettingsC& s = GetImageStage().settings;
  s = SDKImageStageSettingsC{};
  s.processingOn = IsImageProcessingOn();
  s.filterEnabled = LongOf(GetOptionalTag(SDKOptionalTag::FilterEnabled), 0);
  s.filterParameters = TextOf(FindTag(SDK_TAG_FILTER_PARAMETERS));
  s.barcodeEnabled = LongOf(FindTagByName("BarcodeEnabled"), 0);
  s.barcodeParameters = TextOf(FindTagByName("BarcodeParameters"));
  if (SDKTagBaseC* types = FindTag(SDK_TAG_BARCODE_TYPES))
    for (long i = 0; i < types->GetCount(); ++i) s.barcodeTypes.push_back(types->GetLong(i));
  s.patchcodeEnabled = LongOf(FindTagByName("PatchcodeEnabled"), 0);
  s.patchcodeParameters = TextOf(FindTagByName("PatchcodeParameters"));
  IPGeometryC& g = s.geometry;
  g.deskew = LongOf(FindTagByName("Deskew"), 0);
  g.deskewFillColor = LongOf(FindTagByName("DeskewFillColor"), 0);
  g.deskewDirection = LongOf(FindTagByName("DeskewDirection"), 0);
  g.blackBorderRemoval = LongOf(FindTagByName("BlackBorderRemoval"), 0);
  g.colourThreshold = LongOf(FindTagByName("BlackBorderColorThreshold"), 97);
  g.colourContrast = LongOf(FindTagByName("BlackBorderColorContrast"), 100);
  g.greyThreshold = LongOf(FindTagByName("BlackBorderGreyThreshold"), 70);
  g.greyContrast = LongOf(FindTagByName("BlackBorderGreyContrast"), 100);
}

void SDKDriverBaseC::ImageProcessingThread() {
  const bool withCom = GetImageStage().settings.processingOn;
  std::unique_ptr<CIPComScopeC> com;
  if (withCom) com = std::make_unique<CIPComScopeC>();
  try {
    RunImageProcessing();
  } catch (...) {
    // The run has put its end downstream; the thread only ends.
  }
}

void SDKDriverBaseC::RunImageProcessing() {
  SDKImageStageLinkC& link = GetImageStage();
  SDKImageStageRunC run(*this, link);
  run.Run();
}

void SDKDriverBaseC::ResetImageStage() {
  SDKImageStageLinkC& link = GetImageStage();
  // Nothing of an earlier run's stage is left for the scan thread to signal
  // or wait on: its queues went with the earlier filters.
  link.ownThread = false;
  link.mainFilterAdded = false;
  link.input = nullptr;
  link.output = nullptr;
  link.startEvent.reset();
  link.doneEvent.reset();
}

void SDKDriverBaseC::AddMainFilter() {
  SDKImageStageLinkC& link = GetImageStage();
  link.mainFilterAdded = true;
  CFilterManager& filters = GetFilterManager();
  link.input = filters.TailQueue();
  link.filterStage = std::make_unique<ImageStageFilter>(*this);
  AddFilter(std::make_unique<CMainFilter>(*link.filterStage));
  link.output = filters.TailQueue();
  link.CreateEvents();
}

namespace {

// How long the host waits for the stage's thread, before and again after it
// has stopped the stage's input.
constexpr DWORD kJoinMs = 10000;

// The stage's own thread.
DWORD WINAPI ImageProcessingThreadProc(LPVOID driver) {
  static_cast<SDKDriverBaseC*>(driver)->ImageProcessingThread();
  return 0;
}

}  // namespace

SDKQueueC* SDKDriverBaseC::BuildImageStage(SDKQueueC* first) {
  SDKImageStageLinkC& link = GetImageStage();
  const char* spec = GetPipeSpec();
  if (!spec || !*spec) return first;
  PrepareImageStage();
  if (GetFilterManager().Count() > 0) {
    if (!link.mainFilterAdded) AddMainFilter();
    return GetFilterManager().TailQueue();
  }
  link.input = first;
  link.output = &link.ownOutput;
  link.ownOutput.ClearStop();
  link.CreateEvents();
  link.ownThread = true;
  return link.output;
}

void SDKDriverBaseC::StartImageStageThread() {
  SDKImageStageLinkC& link = GetImageStage();
  if (!link.ownThread) return;
  link.thread = CreateThread(nullptr, 0, ImageProcessingThreadProc, this, 0, nullptr);
  if (!link.thread) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
}

void SDKDriverBaseC::SignalImageStageStart() {
  SDKImageStageLinkC& link = GetImageStage();
  if (link.startEvent) SetEvent(link.startEvent->Get());
}

void SDKDriverBaseC::AwaitImageStageDone() {
  SDKImageStageLinkC& link = GetImageStage();
  if (!link.doneEvent || !link.input) return;
  try {
    while (!link.input->WaitOrStop(link.doneEvent->Get(), INFINITE)) {
    }
  } catch (const SDKErrorC&) {
    // The stage's input was stopped: the run is over without it.
  }
}

void SDKDriverBaseC::JoinImageStageThread() {
  SDKImageStageLinkC& link = GetImageStage();
  if (!link.thread) return;
  if (WaitForSingleObject(link.thread, kJoinMs) != WAIT_OBJECT_0) {
    if (link.input) link.input->Stop();
    if (WaitForSingleObject(link.thread, kJoinMs) != WAIT_OBJECT_0) SDKThrow(SDK_ERR_QUEUE_TIMEOUT);
  }
  CloseHandle(link.thread);
  link.thread = nullptr;
  link.ownThread = false;
}
