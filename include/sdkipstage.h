// The image-processing stage of a scan run: what the page start builds for
// it and what the stage thread reads.
//
// The stage takes every pipeline message of the run from its input queue,
// collects each window in the image-processing manager's kit image, sends
// it through the kit's module chain (unchanged through the kit's source
// element, or through the outside component's filters) and turns what
// comes out, through the chained-module bridge, into the messages of its
// output queue; detections and the window's other tags follow, then the
// window's WindowDone. It runs on a thread of its own or as the main filter
// of the filter group (CMainFilter), for one run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/ipmgr.h"
#include "include/newfilt.h"
#include "include/sdkfixq.h"  // the side and data tags the stage sends
#include "include/sdkqueue.h"

class SDKDriverBaseC;

// The stage's settings, taken on the host thread from the run's snapshot
// when the run is built, so that the stage thread never reads a live
// setting the host may change.
struct SDKImageStageSettingsC {
  bool processingOn = false;
  long filterEnabled = 0;
  std::string filterParameters;
  long barcodeEnabled = 0;
  std::string barcodeParameters;
  std::vector<long> barcodeTypes;  // the values of the bar-code type list (1692)
  long patchcodeEnabled = 0;
  std::string patchcodeParameters;
  IPGeometryC geometry;
};

// What the page start and the stage share for one run. The queues and
// events are set by the host thread before the stage starts.
struct SDKImageStageLinkC {
  // Host thread: new start and done events, manual reset, not signalled.
  void CreateEvents();

  SDKQueueC* input = nullptr;
  SDKQueueC* output = nullptr;
  // Set by the scan thread when it starts; null: the stage does not wait.
  std::unique_ptr<SDKHandleC> startEvent;
  // Set by the stage as its last act.
  std::unique_ptr<SDKHandleC> doneEvent;
  SDKImageStageSettingsC settings;
  // The stage the main filter runs, while it is in the filter group.
  std::unique_ptr<CImageProcessingStage> filterStage;
  // A stage on its own thread writes this queue, which the host reads.
  SDKQueueC ownOutput;
  HANDLE thread = nullptr;  // owned: closed once joined
  bool ownThread = false;
  bool mainFilterAdded = false;
};

// Tags the stage reads and writes.
constexpr uint16_t SDK_TAG_FILTER_PARAMETERS = 0x1520;
constexpr uint16_t SDK_TAG_FILTER_ENABLED = 0x1521;
constexpr uint16_t SDK_TAG_BARCODE_TYPES = 1692;
// The kit source element's set-up message and its words.
constexpr long SDK_KIT_SOURCE_SETUP = 0x7654;
constexpr long SDK_KIT_SOURCE_SETUP_P1 = 0x3210;
constexpr long SDK_KIT_SOURCE_SETUP_P2 = 0x8000;
// The buffer of a transfer through the kit's module chain.
constexpr long SDK_KIT_TRANSFER_SIZE = 8192;
// The error that ends a stage whose component chains could not be made.
constexpr long SDK_ERR_IMAGE_STAGE_SETUP = -4614;
