// Reading a stage's input to the end of its run, for a stage that ended
// early: its writer must not be left waiting.
#pragma once

#include "include/sdkmsg.h"
#include "include/sdkqueue.h"

// Stage thread: takes and deletes messages up to the one that ends the run;
// a stopped queue ends it too.
inline void SDKDrainToRunEnd(SDKQueueC& queue) {
  try {
    for (;;) {
      SDKMsgPtr msg(queue.Get(0, nullptr, 0));
      if (msg && SDKEndsRun(*msg)) return;
    }
  } catch (const SDKErrorC&) {
    // A stopped queue has nothing more to give.
  }
}
