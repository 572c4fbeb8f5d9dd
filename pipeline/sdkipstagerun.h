// One run of the image-processing stage: its set-up, its window loop and
// its end. Everything here runs on the stage thread.
#pragma once

#include <memory>

#include "include/filtmini.h"
#include "include/ipcomp.h"
#include "include/ipmgr.h"
#include "include/sdkipstage.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "kit/lk1.h"

class SDKDriverBaseC;

class SDKImageStageRunC {
 public:
  SDKImageStageRunC(SDKDriverBaseC& driver, SDKImageStageLinkC& link);
  ~SDKImageStageRunC();
  SDKImageStageRunC(const SDKImageStageRunC&) = delete;
  SDKImageStageRunC& operator=(const SDKImageStageRunC&) = delete;

  // The whole run: set-up, windows, end; the output ends with exactly one
  // final message, the input is read to its end, and the done event is set.
  void Run();

 private:
  enum class State { Outside, Attributes, Data, AfterWindow };

  // False when the stage ends before its first message (the current
  // message is then the end's).
  bool SetUp();
  void PrepareChains();
  // Takes the next message; one that ends the run ends the loop.
  SDKMsgPtr Next();
  // False ends the loop with the current message.
  bool OnMessage(SDKMsgPtr msg);
  bool Outside(SDKMsgPtr msg);
  bool Attributes(SDKMsgPtr msg);
  bool InData(SDKMsgPtr msg);
  bool AfterWindow(SDKMsgPtr msg);
  // A window's start: a new kit image; false when there is none.
  bool StartWindow(SDKMsgPtr msg);
  void WriteData(SDKMsgPtr msg);
  void EndSide(SDKMsgPtr error, bool inData);
  // After WindowDone: through the component or the kit source, detections,
  // parked tags, WindowDone. False when the kit source cannot be opened.
  bool ProcessWindow();
  void RunThroughComponent(IImageFilterChain& chain);
  bool RunThroughKitSource();
  void Detect();
  // The result image of a chain worker with the chain's settings text on
  // the window's kit image.
  CIPRef<IPipeImage> ProcessWith(IImageFilterChain& chain);
  // Sends a module's output through the bridge; a failed transfer raises.
  void TransferToBridge(LkModuleRecord& module);
  // A tag message as its set message to the bridge.
  void SendTagToBridge(const SDKMsgC& msg);
  void Park(SDKMsgPtr msg);
  [[noreturn]] static void OutOfOrder(SDKMsgPtr msg);
  void Put(SDKMsgC* msg);
  void End();
  void DrainInput();

  SDKDriverBaseC& driver_;
  SDKImageStageLinkC& link_;
  CIPManager* manager_;
  const SDKImageStageSettingsC& settings_;
  SDKQueueC parked_;
  LkModuleRecord bridge_{};
  SDKMiniTargetC target_{};
  CIPRef<IImageFilterChain> processingChain_;
  CIPRef<IImageFilterChain> geometryChain_;
  CIPRef<IImageFilterChain> detectionChain_;
  bool filterChainOn_ = false;
  bool geometryOn_ = false;
  bool detectionOn_ = false;
  bool dataUncompressed_ = false;
  bool windowHadData_ = false;
  bool inputEnded_ = false;
  long compression_ = 1;
  State state_ = State::Outside;
  SDKMsgPtr current_;
};
