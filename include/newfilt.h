// Filters: stages of the image pipeline between the scan queue and the host
// queue, each on a thread of its own. A filter takes pipeline messages from
// its input queue, hands each by type to a handler and puts what it passes
// on into its output queue.
//
//   CLockManager    a lock that filters share around a common resource
//   CBaseFilter     queues and thread of a stage
//   CFilter         the message loop, the handlers and the image attributes
//                   of the current window
//   CFilterNode     one member of a group with the queue it writes to
//   CFilterGrouper  a chain of filters that runs as one stage
//   CFilterManager  the driver's group, with the run's error word
//   CMainFilter     runs the image-processing stage inside the group
//
// Queues between filters: each link queue is written by the member that
// owns it and read by the next member (or the host); it has no byte limit,
// so a Put never blocks. A filter thread blocks while its input is empty,
// which a message or a stop of that queue ends, and on a lock that another
// filter holds, which that filter's end releases at the latest.
//
// The end of a run: every run ends downstream with exactly one final message
// (ScanDone, or an Error other than a side's end). A filter that leaves its
// loop early (a handler's -1 or -2, a failure, a stop) sends an Error in
// place of the final message when it has not sent one, then takes and
// deletes its input up to the run's end, so that no stage upstream is left
// waiting for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "include/sdk.h"
#include "include/sdkmsg.h"
#include "include/sdkqueue.h"
#include "win32/types.h"


// What a handler answers.
constexpr long CFILTER_GO_ON = 0;
constexpr long CFILTER_DISCARD_RUN = -1;  // the handler has ended the run downstream; drop the rest of it
constexpr long CFILTER_END_THREAD = -2;

// How long a join waits for a filter thread, before and again after it has
// stopped the filter's queues.
constexpr DWORD CFILTER_JOIN_MS = 10000;

class CFilterManager;

// One auto-reset event, created signalled: each Unlock lets exactly one
// Lock through. A Lock waits without limit; the holder unlocks at the
// latest when its thread ends, which a stop of its input brings about.
class CLockManager {
 public:
  // -4500 when the stand-in has no event left to give.
  CLockManager();
  virtual ~CLockManager() = default;
  CLockManager(const CLockManager&) = delete;
  CLockManager& operator=(const CLockManager&) = delete;

  // Any thread.
  virtual void Lock();
  virtual void Unlock();

 private:
  SDKHandleC event_;
};

class CBaseFilter {
 public:
  CBaseFilter() = default;
  // The owner joins the thread first (WaitThread); a handle still held is closed.
  virtual ~CBaseFilter();
  CBaseFilter(const CBaseFilter&) = delete;
  CBaseFilter& operator=(const CBaseFilter&) = delete;

  // Filter thread: the stage's body.
  virtual void Run() = 0;
  // Host thread: starts the thread that runs Run, with the filter's queues
  // open again (a join of the last run may have stopped them). A thread
  // already started is told in a box and left alone: a second reader of the
  // same queue would tear the run apart. -4500 when no thread can be made.
  virtual void StartThread();
  // Host thread: joins the thread and closes its handle. A thread that has
  // not ended within CFILTER_JOIN_MS has its queues stopped, which ends
  // every wait it can be in, and is waited for once more as long. 0 when
  // joined (or none was started); -4410 when it still runs, with the handle
  // kept for a later join.
  virtual long WaitThread();
  // Filter thread: the next message of the input queue (SDKQueueC::Get), or
  // null without an input queue.
  virtual SDKMsgPtr GetMessage(long timeoutMs, SDKAbortProc abort, long third);
  // Filter thread: passes `msg` on to the output queue; without one it is
  // deleted. A null message (its allocation failed) raises -4500.
  virtual void Forward(SDKMsgPtr msg);
  // Host thread, while no thread runs.
  virtual void SetInputQueue(SDKQueueC* queue);
  virtual void SetOutputQueue(SDKQueueC* queue);

 protected:
  // Filter thread: ends this filter's part of the run after its loop. A
  // failure, or an end before any final message went out (-4433), is
  // recorded in the group's error word, and an Error with that code goes
  // out unless a final message has gone out already.
  void EndOutput(long failure);
  // Filter thread: takes and deletes the input up to the run's end.
  void DrainInput();

  SDKQueueC* input_ = nullptr;   // used, not owned
  SDKQueueC* output_ = nullptr;  // used, not owned

 private:
  friend class CFilterManager;

  // Filter thread: the kit runtime's thread work around Run.
  static DWORD WINAPI ThreadProc(LPVOID filter);
  bool Joined(DWORD timeoutMs) const;

  HANDLE thread_ = nullptr;
  CFilterManager* errorGroup_ = nullptr;  // the group whose error word this filter's failures go to
  // Filter thread only, reset before it starts.
  bool endSent_ = false;   // a final message went out
  bool endTaken_ = false;  // the input's final message was taken
};

// The image attributes a filter keeps of the current window, in this order.
enum CFilterAttribute : int {
  CFILTER_SAMPLES_PER_PIXEL,
  CFILTER_BITS_PER_SAMPLE,
  CFILTER_PHOTOMETRIC,
  CFILTER_PLANAR_CONFIGURATION,
  CFILTER_COMPRESSION,
  CFILTER_X_POSITION,
  CFILTER_Y_POSITION,
  CFILTER_IMAGE_WIDTH,
  CFILTER_IMAGE_LENGTH,
  CFILTER_ORIENTATION,
  CFILTER_RATIO_1000_NUMERATOR,  // the rational of tag 0x1000
  CFILTER_RATIO_1000_DENOMINATOR,
  CFILTER_RATIO_1001_NUMERATOR,  // the rational of tag 0x1001
  CFILTER_RATIO_1001_DENOMINATOR,
  CFILTER_X_RESOLUTION_NUMERATOR,
  CFILTER_X_RESOLUTION_DENOMINATOR,
  CFILTER_ATTRIBUTE_COUNT
};

// An attribute that no tag message of the window has given.
constexpr int32_t CFILTER_UNSET = 0x0BCDABCD;

class CFilter : public CBaseFilter {
 public:
  CFilter();

  // Filter thread: takes messages and dispatches them until a handler
  // answers -1 or -2, a failure or a stop, then ends the run (see above).
  void Run() override;

  // Filter thread: hands `msg` (not null) to the handler of its type and
  // answers what the handler answers; a message of no known type is passed
  // on (0).
  virtual long Dispatch(SDKMsgPtr msg);
  // Filter thread, each: forwards the message or deletes it and answers
  // CFILTER_GO_ON, CFILTER_DISCARD_RUN or CFILTER_END_THREAD.
  // Keeps 256, 257, 258, 259, 262, 277 and 284 as attributes; forwards.
  virtual long OnTagLong(std::unique_ptr<SDKMsgTagLongC> msg);
  // Keeps 282 as the XResolution; forwards.
  virtual long OnTagRat(std::unique_ptr<SDKMsgTagRatC> msg);
  virtual long OnTagAscii(std::unique_ptr<SDKMsgTagAsciiC> msg);
  virtual long OnBardataReady(SDKMsgPtr msg);
  virtual long OnEndorserDataStart(SDKMsgPtr msg);
  virtual long OnEndorserDataReady(SDKMsgPtr msg);
  virtual long OnData(std::unique_ptr<SDKMsgDataBaseC> msg);
  // Sets every attribute unset; forwards.
  virtual long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> msg);
  virtual long OnWindowDone(SDKMsgPtr msg);
  virtual long OnNextPage(SDKMsgPtr msg);
  // Forwards; the run is over (-2).
  virtual long OnScanDone(SDKMsgPtr msg);
  // Forwards; a side's end goes on (0), any other error ends the run (-2).
  virtual long OnError(std::unique_ptr<SDKMsgErrorC> msg);

  // Filter thread, or any thread once the filter's thread has ended.
  int32_t GetAttribute(CFilterAttribute which) const { return attributes_[which]; }

 protected:
  // Filter thread: the body of every handler that only passes the message on.
  long ForwardDefault(SDKMsgPtr msg);

 private:
  void ResetAttributes();

  int32_t attributes_[CFILTER_ATTRIBUTE_COUNT];
};

// One member of a group: the filter and the link queue it writes to.
class CFilterNode {
 public:
  // The link queue has no byte limit.
  explicit CFilterNode(std::unique_ptr<CFilter> filter);
  // Deletes the filter (joined by its group), then the link queue with the
  // messages left in it.
  virtual ~CFilterNode() = default;
  CFilterNode(const CFilterNode&) = delete;
  CFilterNode& operator=(const CFilterNode&) = delete;

  CFilter& Filter() { return *filter_; }
  SDKMaxByteQueueC& LinkQueue() { return link_; }
  CFilterNode* Next() { return next_.get(); }

 private:
  friend class CFilterGrouper;

  SDKMaxByteQueueC link_;  // declared first: it outlives the filter that writes to it
  std::unique_ptr<CFilter> filter_;
  std::unique_ptr<CFilterNode> next_;
};

// A chain of filters that runs as one stage: the first member reads the
// group's input, each further member the link queue of the one before, and
// the last one writes to the group's output when the group has one, else to
// its own link queue (the tail queue).
class CFilterGrouper : public CFilter {
 public:
  CFilterGrouper() = default;
  // Deletes every member (see DeleteAll); a member whose thread outlives
  // every join is kept, with the whole chain, rather than freed under it.
  ~CFilterGrouper() override;

  // Host thread: the kit runtime's thread preparation, then every member's
  // thread in list order; an empty group runs its own loop between its
  // input and its output.
  void StartThread() override;
  // Host thread: joins every member's thread in list order (and the group's
  // own); the first failure of WaitThread is answered, after every member
  // has been joined.
  long WaitThread() override;
  // Host thread: store the queue and pass it on to the first member (input)
  // or the last member (output).
  void SetInputQueue(SDKQueueC* queue) override;
  void SetOutputQueue(SDKQueueC* queue) override;

  // Host thread, while no member thread runs: appends `filter` (owned from
  // here on). -4500 for a null filter (its allocation failed).
  virtual void AddFilter(std::unique_ptr<CFilter> filter);
  // Host thread: joins every member thread, then deletes every member. The
  // members stay when a thread still runs (-4410 is raised).
  virtual void DeleteAll();
  virtual long Count() const;
  // The queue the last member writes to when the group has no output of its
  // own, or the group's input when it has no members: the one the host reads.
  virtual SDKQueueC* TailQueue() const;

 protected:
  CFilterNode* Head() const { return head_.get(); }

 private:
  CFilterNode* Last() const;

  std::unique_ptr<CFilterNode> head_;
};

// The driver's group. Its error word holds the run's error: a filter that
// fails stores its code, the others do their own processing only while it
// is 0, and every start of the threads (a new run) clears it.
class CFilterManager : public CFilterGrouper {
 public:
  CFilterManager() = default;
  ~CFilterManager() override = default;

  // Host thread: clears the error word and makes it the one that the
  // members' failures go to; starts the members' threads, and nothing when
  // the group is empty.
  void StartThread() override;

  // Any thread.
  virtual void SetError(long code);
  virtual long GetError() const;

 private:
  std::atomic<long> error_{0};  // atomic: written by a failing filter thread, read by the others and the host
};

// The image-processing stage as the main filter runs it: the driver's
// stage body, which reads and writes the stage's own queues.
class CImageProcessingStage {
 public:
  virtual ~CImageProcessingStage() = default;
  // Main filter thread: the whole stage for one run.
  virtual void ImageProcessingThread() = 0;
};

// Runs the driver's image-processing stage on a filter thread of the group.
class CMainFilter : public CFilter {
 public:
  explicit CMainFilter(CImageProcessingStage& driver) : driver_(driver) {}

  // Filter thread: the driver's stage body.
  void Run() override { driver_.ImageProcessingThread(); }

 private:
  CImageProcessingStage& driver_;
};
