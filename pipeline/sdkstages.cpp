// The pre and post stages: pass every message of a run on unchanged,
// checking on the way that they come in the order of the scan pipeline.
// Both run on a stage thread of their own.
#include "framework/sdkdrvr.h"
#include "include/sdkmsg.h"
#include "pipeline/sdkdrain.h"

namespace {

enum class State { Outside, Attributes, Data, AfterWindow };
enum class Act { Forward, Drop, OutOfOrder, End };

struct Step {
  Act act;
  State next;
};

// The message kinds the table tells apart.
enum Kind { kStart, kDone, kLong, kData, kError, kScanDone, kOtherTag, kNextPage, kOther, kKinds };

Kind KindOf(long type) {
  switch (type) {
    case SDK_MSG_WINDOW_START: return kStart;
    case SDK_MSG_WINDOW_DONE: return kDone;
    case SDK_MSG_TAG_LONG: return kLong;
    case SDK_MSG_DATA: return kData;
    case SDK_MSG_ERROR: return kError;
    case SDK_MSG_SCAN_DONE: return kScanDone;
    case SDK_MSG_TAG_ASCII:
    case SDK_MSG_TAG_RAT: return kOtherTag;
    case SDK_MSG_NEXTPAGE: return kNextPage;
    default: return kOther;
  }
}

constexpr Step F(State next) { return {Act::Forward, next}; }
constexpr Step D(State next) { return {Act::Drop, next}; }
constexpr Step kBad{Act::OutOfOrder, State::Outside};
constexpr Step kEnd{Act::End, State::Outside};
constexpr State O = State::Outside, A = State::Attributes, Da = State::Data, W = State::AfterWindow;

// By state, then kind. A ScanDone always ends the stage: it is the run's
// last message, and nothing would follow it to wait for.
constexpr Step kTable[4][kKinds] = {
    //  start  done   long   data   error scan  ascii/rat nextpage other
    {F(A), kBad, kBad, kBad, kEnd, kEnd, D(A), D(A), D(A)},        // outside a window
    {kBad, kBad, F(A), F(Da), kEnd, kEnd, F(A), D(Da), D(Da)},     // attributes
    {kBad, F(W), kBad, F(Da), kEnd, kEnd, D(Da), D(Da), D(Da)},    // data
    {D(O), D(O), F(W), D(O), kEnd, kEnd, F(W), F(O), D(O)},        // after a window
};

// A message out of order ends the stage with Error -4433 downstream, and
// the rest of the run is read and dropped so that the writer is not left
// waiting.
void PassStage(SDKDriverBaseC& driver, SDKDriverBaseC::StageQueues& q) {
  State state = State::Outside;
  SDKMsgPtr current;
  bool outOfOrder = false;
  try {
    for (;;) {
      SDKMsgPtr msg(q.input->Get(0, nullptr, 0));
      if (!msg) continue;
      const Step step = kTable[static_cast<int>(state)][KindOf(msg->GetType())];
      if (step.act == Act::End) {
        current = std::move(msg);
        break;
      }
      if (step.act == Act::OutOfOrder) {
        outOfOrder = true;
        break;
      }
      if (step.act == Act::Forward) q.output->Put(msg.release());
      state = step.next;
    }
  } catch (const SDKErrorC&) {
    // The input was stopped: the run is over.
  }
  try {
    if (outOfOrder) {
      q.output->Put(SDKNew<SDKMsgErrorC>(SDK_ERR_OUT_OF_ORDER));
      driver.RequestCancel();
      SDKDrainToRunEnd(*q.input);
    } else if (current) {
      q.output->Put(current.release());
    }
  } catch (...) {
    // Nothing could be queued: the reader's wait ends with the stop.
    q.output->Stop();
  }
}

}  // namespace

void SDKDriverBaseC::PreStageThread() { PassStage(*this, preStage_); }

void SDKDriverBaseC::PostStageThread() { PassStage(*this, postStage_); }
