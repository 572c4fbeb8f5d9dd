// The chained-module bridge: lets a pipeline stage sit at the end of a
// chain of the kit runtime's image modules.
//
// SDKMiniFilterFunc is the entry of a callback module of the kit runtime
// (LkOpenModule with flag 1). Connecting that module to a target
// {0, queue} hands the target to the bridge as ZEF_DRV_SDRIVER; from then on
// every host message that the chain sends it becomes the matching pipeline
// message in that queue, and then goes on to the kit's default handling.
#pragma once

#include <cstdint>

#include "include/sdkqueue.h"
#include "kit/lk1.h"
#include "pipeline/sdkscanstate.h"  // the bar-code and endorser host messages

// The record a stage connects the bridge to.
struct SDKMiniTargetC {
  uint32_t zero;  // always 0
  SDKQueueC* queue;
};

// The largest data message the bridge makes: a ZEF_DRV_DATA block is cut
// into pieces of this many bytes.
constexpr uint32_t SDK_MINI_PIECE_SIZE = 4096;

// A page ends in the chain.
constexpr uint16_t ZEF_DRV_NEXTPAGE = 0x534;

// Runs on the thread that runs the kit transfer (the image stage's).
// Answers 0 for the messages it keeps to itself, else the kit's default
// handling's answer; a message that cannot be made (-4500) is answered
// with its code and goes no further.
long SDKMiniFilterFunc(void* instance, long code, long p1, void* p2);

// Closes a bridge module; its target is forgotten first, so that no later
// message can reach a queue that has gone.
void SDKCloseMiniFilter(LkModuleRecord& bridge);
